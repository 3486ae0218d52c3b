/*
 * Sets up surfaces over their own or borrowed pixels, and turns colour values into pixels on
 * writing and back on reading.
 */
#include "platform/gfx/surface.h"

#include <algorithm>

Surface::Surface(int width, int height, bool monochrome)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      monochrome_(monochrome),
      owned_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u),
      base_(owned_.data()),
      stride_(width_) {}

// Sizes are taken as given and owned_ stays empty; the pixels must outlive the surface.
Surface::Surface(int width, int height, std::uint32_t* pixels, std::ptrdiff_t stride)
    : width_(width), height_(height), monochrome_(false), base_(pixels), stride_(stride) {}

COLORREF Surface::GetColor(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  return PixelToColor(At(x, y));
}

void Surface::SetColor(int x, int y, COLORREF color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint32_t p = ColorToPixel(color);
  // Only exact white gives 0xFFFFFF; any other colour, even 0xFEFEFE, becomes 0.
  if (monochrome_) p = (p == 0xFFFFFF) ? 0xFFFFFF : 0;
  At(x, y) = p;
}

void Surface::Fill(COLORREF color) {
  std::uint32_t p = ColorToPixel(color) & 0xFFFFFF;
  for (int y = 0; y < height_; ++y) std::fill_n(Row(y), width_, p);
}
