// A memory DC over a colour bitmap, for tests that check pixels; a failing test leaves its image
// beside the test binary.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/gdi.h"
#include "platform/gfx/png.h"

// Owns a memory DC with a colour bitmap selected into it, both made in the constructor and
// released in the destructor. Tests draw through `dc`, while the reading methods go straight to
// the bitmap's surface, so viewport origin and clipping do not affect them. If the current test
// has failed by the time a canvas is destroyed, its image is written out first.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateSurfaceBitmap(width, height);
    old = SelectObject(dc, bitmap);
    GetBitmapSurface(bitmap)->Fill(fill);
  }
  ~Canvas() {
    if (::testing::Test::HasFailure()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "unknown";
      // Parameterised tests have slashes in their names, which would be taken for directories in
      // the file path.
      for (char& c : name)
        if (c == '/') c = '_';
      WritePng(bitmap, std::string(GFX_OUTPUT_DIR) + "/failed_" + name + ".png");
    }
    // The DC's first bitmap goes back in before ours is deleted, so that it is no longer selected
    // at that moment.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // A copy would release the same DC and bitmap a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  COLORREF At(int x, int y) const { return GetBitmapSurface(bitmap)->GetColor(x, y); }
  // Pixels in [l, r) x [t, b) that differ from `background`, and their bounding box.
  int CountNot(COLORREF background, RECT* box = nullptr, RECT area = {0, 0, 1 << 20, 1 << 20}) const {
    auto s = GetBitmapSurface(bitmap);
    int n = 0;
    // Starts inside out, so the first pixel found sets all four sides.
    RECT b{1 << 20, 1 << 20, -1, -1};
    // The area is cut to the surface, so the huge default means the whole bitmap.
    for (int y = std::max(0, area.top); y < std::min(s->Height(), area.bottom); ++y)
      for (int x = std::max(0, area.left); x < std::min(s->Width(), area.right); ++x)
        if (s->GetColor(x, y) != background) {
          ++n;
          b.left = std::min(b.left, static_cast<LONG>(x));
          b.top = std::min(b.top, static_cast<LONG>(y));
          b.right = std::max(b.right, static_cast<LONG>(x + 1));
          b.bottom = std::max(b.bottom, static_cast<LONG>(y + 1));
        }
    // With no pixel found the box is all zeros, not the inside-out start value.
    if (box) *box = n ? b : RECT{};
    return n;
  }

  // The bounding box of the pixels of exactly this colour.
  RECT BoxOf(COLORREF color) const {
    auto s = GetBitmapSurface(bitmap);
    RECT b{1 << 20, 1 << 20, -1, -1};
    bool any = false;
    for (int y = 0; y < s->Height(); ++y)
      for (int x = 0; x < s->Width(); ++x)
        if (s->GetColor(x, y) == color) {
          any = true;
          b.left = std::min(b.left, static_cast<LONG>(x));
          b.top = std::min(b.top, static_cast<LONG>(y));
          b.right = std::max(b.right, static_cast<LONG>(x + 1));
          b.bottom = std::max(b.bottom, static_cast<LONG>(y + 1));
        }
    return any ? b : RECT{};
  }

  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

inline LOGFONTW MakeFont(const char16_t* face, LONG height, LONG weight = FW_NORMAL, LONG escapement = 0) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  // Stops one short of the array's size; the zeroed record then supplies the terminator, even for
  // a name that is too long.
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}
