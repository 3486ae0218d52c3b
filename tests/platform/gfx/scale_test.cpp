// A surface of two pixels a unit: drawing in units lands enlarged, each unit a 2 x 2 block, and text
// is drawn from the font at twice its size.
#include <gtest/gtest.h>

#include "platform/gfx/surface.h"
#include "tests/platform/gfx/gfx_test_util.h"

namespace {

// A canvas whose surface is `scale` pixels a unit.
class ScaledCanvas : public Canvas {
 public:
  ScaledCanvas(int width, int height, int scale) : Canvas(width * scale, height * scale) {
    GetBitmapSurface(bitmap)->SetScale(scale);
    SelectObject(dc, old);  // selected again, so the DC takes the surface's units
    SelectObject(dc, bitmap);
  }
};

// Everything but text: fills, pens, shapes, pixels, a focus rectangle, a frame control and a copy
// of a picture of one pixel a unit.
void DrawScene(HDC dc) {
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
  const RECT fill{3, 4, 20, 15};
  FillRect(dc, &fill, blue);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, red);
  MoveToEx(dc, 1, 30, nullptr);
  LineTo(dc, 37, 21);
  HGDIOBJ oldBrush = SelectObject(dc, blue);
  Rectangle(dc, 22, 2, 38, 12);
  Ellipse(dc, 2, 32, 18, 44);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SetPixel(dc, 39, 39, RGB(0, 160, 0));
  const RECT focus{20, 30, 34, 38};
  DrawFocusRect(dc, &focus);
  RECT check{24, 40, 36, 52};
  DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  HBITMAP picture = CreateSurfaceBitmap(5, 4);
  GetBitmapSurface(picture)->Fill(RGB(250, 200, 0));
  GetBitmapSurface(picture)->SetColor(1, 1, RGB(0, 0, 0));
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ oldPicture = SelectObject(source, picture);
  BitBlt(dc, 5, 46, 5, 4, source, 0, 0, SRCCOPY);
  SelectObject(source, oldPicture);
  DeleteDC(source);
  DeleteObject(picture);
  DeleteObject(red);
  DeleteObject(blue);
}

TEST(Scale, ADrawingOnTwoPixelsAUnitIsTheOneOnOneEnlarged) {
  Canvas one(40, 54);
  ScaledCanvas two(40, 54, 2);
  DrawScene(one.dc);
  DrawScene(two.dc);
  int unlike = 0;
  for (int y = 0; y < 108; ++y)
    for (int x = 0; x < 80; ++x) unlike += two.At(x, y) != one.At(x / 2, y / 2);
  EXPECT_EQ(unlike, 0);
  EXPECT_GT(one.CountNot(RGB(255, 255, 255)), 500) << "the scene drew";
  EXPECT_EQ(GetPixel(two.dc, 39, 39), RGB(0, 160, 0)) << "read back in units";
  EXPECT_EQ(GetDeviceCaps(two.dc, HORZRES), 40);
}

TEST(Scale, ACompatibleBitmapHasTheDCsPixelsAUnitAndSaysItsSizeInUnits) {
  ScaledCanvas two(40, 30, 2);
  HBITMAP copy = CreateCompatibleBitmap(two.dc, 10, 6);
  BITMAP bm{};
  ASSERT_GT(GetObject(copy, sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 10);
  EXPECT_EQ(bm.bmHeight, 6);
  EXPECT_EQ(GetBitmapSurface(copy)->Width(), 20);
  EXPECT_EQ(GetBitmapSurface(copy)->Scale(), 2);
  DeleteObject(copy);
}

TEST(Scale, TextKeepsItsUnitsLayoutAndIsDrawnFromTheFontAtTwiceItsSize) {
  Canvas one(120, 30);
  ScaledCanvas two(120, 30, 2);
  const LOGFONTW log = MakeFont(u"Tahoma", 12, FW_BOLD);
  HFONT font = CreateFontIndirect(&log);
  const std::u16string text = u"HomeNet 5G";
  SIZE a{}, b{};
  for (HDC dc : {one.dc, two.dc}) {
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 4, 6, text.data(), static_cast<int>(text.size()));
  }
  GetTextExtentPoint32(one.dc, text.data(), static_cast<int>(text.size()), &a);
  GetTextExtentPoint32(two.dc, text.data(), static_cast<int>(text.size()), &b);
  EXPECT_EQ(a.cx, b.cx) << "measured in units alike";
  EXPECT_EQ(a.cy, b.cy);
  RECT small{}, big{};
  one.CountNot(RGB(255, 255, 255), &small);
  two.CountNot(RGB(255, 255, 255), &big);
  // The ink stands where the enlarged one does, within a pixel or two of hinting (and of the bold
  // outlines' thickening, rounded at each size) ...
  EXPECT_NEAR(big.left, 2 * small.left, 2);
  EXPECT_NEAR(big.top, 2 * small.top, 3);
  EXPECT_NEAR(big.right, 2 * small.right, 3);
  EXPECT_NEAR(big.bottom, 2 * small.bottom, 2);
  // ... and is not the blocks of the enlarged one: its strokes have edges of single pixels.
  int unlike = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 240; ++x) unlike += two.At(x, y) != one.At(x / 2, y / 2);
  EXPECT_GT(unlike, 50);
  SelectObject(one.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(two.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

}  // namespace
