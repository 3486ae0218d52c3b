// Lines, shapes and fills, checked at the pixels that matter.
#include <gtest/gtest.h>

#include <vector>

#include "gfx_test_util.h"

namespace {
// Draws lines, shapes, fills and single pixels into small Canvas bitmaps and compares chosen
// pixels with the colour expected there. Many tests also count the pixels that differ from the
// white background, so a stray or missing pixel fails even where no single pixel is checked. Pens
// and brushes go into the DC before drawing, and a stock object takes their place before they are
// deleted. The line tests run from a table, the others stand alone.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
}  // namespace

// One row of the line table. The end point is not listed in `lit`: a line from (1, 1) to (5, 1)
// lights x = 1 to 4.
struct LineCase {
  const char* name;
  POINT from, to;
  std::vector<POINT> lit;  // every pixel the line lights, in order
};

// Printed by name, so that test names stay the same from build to build.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineTest : public ::testing::TestWithParam<LineCase> {};

// Checks the listed pixels one by one, then their number. The count is what catches extra ink, and
// for "point", whose list is empty, it demands that nothing at all is drawn.
TEST_P(LineTest, LightsExactlyThePixelsOfTheDiamondRule) {
  const LineCase& k = GetParam();
  // Widths 0 and 1 must both give a line one pixel thick, with the same pixels lit.
  for (int width : {0, 1}) {
    Canvas c(12, 12);
    HPEN pen = CreatePen(PS_SOLID, width, kRed);
    HGDIOBJ old = SelectObject(c.dc, pen);
    MoveToEx(c.dc, k.from.x, k.from.y, nullptr);
    LineTo(c.dc, k.to.x, k.to.y);
    POINT pos{};
    GetCurrentPositionEx(c.dc, &pos);
    // The current position moves onto the end point although that pixel is not lit, so a following
    // LineTo would start there and light it.
    EXPECT_EQ(pos, k.to);
    for (POINT p : k.lit) EXPECT_EQ(c.At(p.x, p.y), kRed) << k.name << " width " << width << " at " << p.x << "," << p.y;
    EXPECT_EQ(c.CountNot(kWhite), static_cast<int>(k.lit.size())) << k.name;
    EXPECT_EQ(c.At(k.to.x, k.to.y), kWhite) << k.name << ": the end point stays out";
    SelectObject(c.dc, old);
    DeleteObject(pen);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineTest,
    ::testing::Values(LineCase{"horizontal", {1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
                      LineCase{"leftward", {5, 1}, {1, 1}, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
                      LineCase{"vertical", {3, 2}, {3, 6}, {{3, 2}, {3, 3}, {3, 4}, {3, 5}}},
                      LineCase{"diagonal", {0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
                      LineCase{"antidiagonal", {4, 0}, {0, 4}, {{4, 0}, {3, 1}, {2, 2}, {1, 3}}},
                      // Halfway between two pixels the upper one is lit, whichever way the line runs.
                      LineCase{"tie x-major", {0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
                      LineCase{"tie x-major back", {4, 2}, {0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
                      // ... and for steep lines the left one.
                      LineCase{"tie y-major", {0, 0}, {2, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
                      LineCase{"point", {3, 3}, {3, 3}, {}}),
    [](const ::testing::TestParamInfo<LineCase>& param) {
      // Test names may hold only letters, digits and underscores, so "tie x-major back" becomes
      // "tie_x_major_back". Two cases whose names differ only in these characters would collide.
      std::string n = param.param.name;
      for (char& ch : n)
        if (ch == ' ' || ch == '-') ch = '_';
      return n;
    });

TEST(Draw, PolylineDrawsEveryCornerOnce) {
  Canvas c(12, 12);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(c.dc, pen);
  SetROP2(c.dc, R2_XORPEN);  // a pixel drawn twice would cancel out
  // The last point repeats the first to close the square. Each side leaves out its end point,
  // which the next side lights as its start, and the final side stops just short of (2, 2).
  POINT square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}};
  EXPECT_TRUE(Polyline(c.dc, square, 5));
  COLORREF inked = RGB(0, 255, 255);  // white xor red
  for (POINT p : {POINT{2, 2}, POINT{8, 2}, POINT{8, 8}, POINT{2, 8}, POINT{5, 2}, POINT{8, 5}, POINT{5, 8}, POINT{2, 5}})
    EXPECT_EQ(c.At(p.x, p.y), inked) << p.x << "," << p.y;
  EXPECT_EQ(c.At(5, 5), kWhite);
  // Four sides of 6 pixels each: x or y runs from 2 to 7 and the eighth belongs to the next side.
  EXPECT_EQ(c.CountNot(kWhite), 24);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(Draw, FillRectCoversLeftTopInclusiveRightBottomExclusive) {
  Canvas c(12, 12);
  HBRUSH blue = CreateSolidBrush(kBlue);
  RECT r{2, 3, 7, 9};
  EXPECT_EQ(FillRect(c.dc, &r, blue), 1);
  EXPECT_EQ(c.At(2, 3), kBlue);
  EXPECT_EQ(c.At(6, 8), kBlue);
  EXPECT_EQ(c.At(7, 8), kWhite);
  EXPECT_EQ(c.At(6, 9), kWhite);
  EXPECT_EQ(c.At(1, 3), kWhite);
  EXPECT_EQ(c.At(2, 2), kWhite);
  // 5 columns (2 to 6) by 6 rows (3 to 8).
  EXPECT_EQ(c.CountNot(kWhite), 30);
  // Left equals right, so the rectangle holds no pixels and the count must stay at 30.
  RECT empty{5, 5, 5, 9};
  FillRect(c.dc, &empty, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.CountNot(kWhite), 30);
  DeleteObject(blue);
}

TEST(Draw, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  Canvas c(12, 12);
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH blue = CreateSolidBrush(kBlue);
  SelectObject(c.dc, red);
  SelectObject(c.dc, blue);
  // The right and bottom edges are exclusive, so the outline runs through columns 2 and 7 and rows
  // 2 and 5, which leaves 4 x 2 pixels for the brush.
  Rectangle(c.dc, 2, 2, 8, 6);
  EXPECT_EQ(c.At(2, 2), kRed);
  EXPECT_EQ(c.At(7, 5), kRed);
  EXPECT_EQ(c.At(7, 2), kRed);
  EXPECT_EQ(c.At(2, 5), kRed);
  EXPECT_EQ(c.At(3, 3), kBlue);
  EXPECT_EQ(c.At(6, 4), kBlue);
  EXPECT_EQ(c.At(8, 2), kWhite);
  EXPECT_EQ(c.At(2, 6), kWhite);

  // The null brush leaves the inside alone; the null pen fills one pixel less on the right and bottom.
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  // Wipes the surface directly, past the DC, so the selected pen, brush and raster mode play no
  // part and the next count starts from zero.
  GetBitmapSurface(c.bitmap)->Fill(kWhite);
  Rectangle(c.dc, 2, 2, 8, 6);
  EXPECT_EQ(c.At(4, 4), kWhite);
  // The outline of a 6 x 4 block: 2 * 6 + 2 * 4, less the 4 corners counted twice, is 16.
  EXPECT_EQ(c.CountNot(kWhite), 16);
  SelectObject(c.dc, blue);
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  GetBitmapSurface(c.bitmap)->Fill(kWhite);
  Rectangle(c.dc, 2, 2, 8, 6);
  EXPECT_EQ(c.At(2, 2), kBlue);
  EXPECT_EQ(c.At(6, 4), kBlue);
  // With the null pen the fill ends at column 6 and row 4, so column 7 and row 5, where the
  // outline would have been, stay white.
  EXPECT_EQ(c.At(7, 4), kWhite);
  EXPECT_EQ(c.At(6, 5), kWhite);

  // With an exclusive-or pen every outline pixel is drawn once: corners too.
  SelectObject(c.dc, red);
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  SetROP2(c.dc, R2_XORPEN);
  GetBitmapSurface(c.bitmap)->Fill(kWhite);
  Rectangle(c.dc, 2, 2, 8, 6);
  EXPECT_EQ(c.At(2, 2), RGB(0, 255, 255));
  EXPECT_EQ(c.At(7, 5), RGB(0, 255, 255));
  // A corner drawn twice would turn white again and bring the count below 16.
  EXPECT_EQ(c.CountNot(kWhite), 16);
  SetROP2(c.dc, R2_COPYPEN);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  DeleteObject(blue);
}

TEST(Draw, PatternBrushRepeatsFromTheBrushOrigin) {
  Canvas c(8, 8);
  // A 2 x 2 checker: rows "1 0" and "0 1"; 0 bits draw in the text colour, 1 bits in the background.
  const BYTE bits[] = {0x80, 0x00, 0x40, 0x00};
  // Rows of a bitmap made by CreateBitmap are padded to 16 bits, which is why a zero byte follows
  // each byte of pattern.
  HBITMAP pattern = CreateBitmap(2, 2, 1, 1, bits);
  HBRUSH brush = CreatePatternBrush(pattern);
  // The colours are set after the brush was made: a monochrome pattern takes them from the DC at
  // the time of the fill.
  SetTextColor(c.dc, kRed);
  SetBkColor(c.dc, kBlue);
  RECT r{0, 0, 4, 4};
  FillRect(c.dc, &r, brush);
  EXPECT_EQ(c.At(0, 0), kBlue);
  EXPECT_EQ(c.At(1, 0), kRed);
  EXPECT_EQ(c.At(0, 1), kRed);
  EXPECT_EQ(c.At(3, 3), kBlue);
  SetBrushOrgEx(c.dc, 1, 0, nullptr);
  FillRect(c.dc, &r, brush);
  // With the origin at (1, 0), pixel x takes pattern column (x - 1) mod 2. Pixel 0 therefore shows
  // column 1, a 0 bit in row 0, and the two colours swap.
  EXPECT_EQ(c.At(0, 0), kRed);
  EXPECT_EQ(c.At(1, 0), kBlue);
  DeleteObject(brush);
  DeleteObject(pattern);
}

TEST(Draw, PatBltAppliesTheBrushWithTheRasterOperation) {
  Canvas c(8, 8, RGB(0x12, 0x34, 0x56));
  HBRUSH brush = CreateSolidBrush(RGB(0xF0, 0x0F, 0xFF));
  SelectObject(c.dc, brush);
  PatBlt(c.dc, 0, 0, 2, 2, PATCOPY);
  PatBlt(c.dc, 2, 0, 2, 2, PATINVERT);
  PatBlt(c.dc, 4, 0, 2, 2, DSTINVERT);
  PatBlt(c.dc, 6, 0, 2, 2, BLACKNESS);
  PatBlt(c.dc, 0, 2, 2, 2, WHITENESS);
  EXPECT_EQ(c.At(1, 1), RGB(0xF0, 0x0F, 0xFF));
  // Exclusive-or channel by channel: 0x12 ^ 0xF0 = 0xE2, 0x34 ^ 0x0F = 0x3B, 0x56 ^ 0xFF = 0xA9.
  EXPECT_EQ(c.At(3, 1), RGB(0x12 ^ 0xF0, 0x34 ^ 0x0F, 0x56 ^ 0xFF));
  // The complement of the fill colour: 0xFF - 0x12 = 0xED, and likewise for the other two
  // channels.
  EXPECT_EQ(c.At(5, 1), RGB(0xED, 0xCB, 0xA9));
  EXPECT_EQ(c.At(7, 1), RGB(0, 0, 0));
  EXPECT_EQ(c.At(1, 3), RGB(255, 255, 255));
  EXPECT_EQ(c.At(3, 3), RGB(0x12, 0x34, 0x56));
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(PatBlt(c.dc, 0, 4, 2, 2, PATCOPY));  // nothing to paint with
  EXPECT_EQ(c.At(0, 4), RGB(0x12, 0x34, 0x56));
  // SRCCOPY needs a source bitmap, which PatBlt has no way to take, so the call must fail.
  EXPECT_FALSE(PatBlt(c.dc, 0, 4, 2, 2, SRCCOPY));
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
}

TEST(Draw, PixelsOutsideTheBitmapAreInvalid) {
  Canvas c(4, 4);
  EXPECT_EQ(SetPixel(c.dc, 3, 3, kRed), kRed);
  EXPECT_EQ(GetPixel(c.dc, 3, 3), kRed);
  EXPECT_EQ(SetPixel(c.dc, 4, 0, kRed), CLR_INVALID);
  EXPECT_EQ(GetPixel(c.dc, -1, 0), CLR_INVALID);
  // Off the edge, lines and fills are clipped rather than wrapping onto the next row.
  HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
  SelectObject(c.dc, pen);
  MoveToEx(c.dc, -3, 1, nullptr);
  // Starts 3 pixels left of the bitmap and ends beyond its right edge; all four columns of row 1
  // are to be lit and row 2 left alone.
  LineTo(c.dc, 8, 1);
  EXPECT_EQ(c.At(0, 1), kBlue);
  EXPECT_EQ(c.At(3, 1), kBlue);
  EXPECT_EQ(c.At(0, 2), kWhite);
  // A line of a billion pixels costs only the pixels it can reach.
  MoveToEx(c.dc, -(1 << 30), 2, nullptr);
  // The two ends lie 2^31 apart, which does not fit a signed 32-bit int, so this also exercises
  // the arithmetic of the clipping.
  LineTo(c.dc, 1 << 30, 2);
  EXPECT_EQ(c.At(2, 2), kBlue);
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}
