// A surface is the pixel store behind every bitmap and every device context: 32 bits a pixel,
// 0x00RRGGBB (blue in the low byte, as a 32-bit device-independent bitmap holds it in memory),
// rows top-down. A monochrome surface holds only 0x000000 (bit 0) and 0xFFFFFF (bit 1).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/wintypes.h"

class Surface {
 public:
  // A zero-filled (black) surface; sizes below 1 become 1.
  Surface(int width, int height, bool monochrome = false);
  // A surface over pixels that someone else owns (a DIB section's bits); stride in pixels, may be
  // negative for bottom-up rows.
  Surface(int width, int height, std::uint32_t* pixels, std::ptrdiff_t stride);

  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Pixels to a device unit in each direction: 2 where the screen draws everything at twice its
  // layout's size, so a drawing made in units lands on it enlarged and its text sharper. Device
  // contexts, blits and text turn units into pixels through it; everything else sees units.
  int Scale() const { return scale_; }
  void SetScale(int scale) { scale_ = scale < 1 ? 1 : scale; }
  int UnitWidth() const { return width_ / scale_; }
  int UnitHeight() const { return height_ / scale_; }
  bool IsMonochrome() const { return monochrome_; }
  // Pixels between the start of one row and the next.
  std::ptrdiff_t Stride() const { return stride_; }

  std::uint32_t* Row(int y) { return base_ + y * stride_; }
  const std::uint32_t* Row(int y) const { return base_ + y * stride_; }
  std::uint32_t& At(int x, int y) { return Row(y)[x]; }
  std::uint32_t At(int x, int y) const { return Row(y)[x]; }

  // Reads and writes in colour values (red in the low byte); outside the surface Get gives
  // CLR_INVALID and Set does nothing.
  COLORREF GetColor(int x, int y) const;
  void SetColor(int x, int y, COLORREF color);
  void Fill(COLORREF color);

 private:
  int width_;
  int height_;
  bool monochrome_;
  int scale_ = 1;
  std::vector<std::uint32_t> owned_;
  std::uint32_t* base_;
  std::ptrdiff_t stride_;
};

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Colour values and pixels swap red and blue.
constexpr std::uint32_t ColorToPixel(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF PixelToColor(std::uint32_t p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}
