// Block transfers: raster operations, monochrome conversion, the glyph sequence of the tab control,
// transparent transfers and overlapping copies.
#include <gtest/gtest.h>

#include "gfx_test_util.h"

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

COLORREF Grey(BYTE v) { return RGB(v, v, v); }
}  // namespace

// With pattern 0xF0, source 0xCC and target 0xAA in every channel, any raster operation leaves its
// own code in every channel: a check of all eight bit combinations at once.
TEST(Blit, EveryRasterOperationCombinesPatternSourceAndTarget) {
  struct Case {
    const char* name;
    DWORD rop;
    BYTE expected;
  };
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, 0xCC},       {"SRCPAINT", SRCPAINT, 0xEE},   {"SRCAND", SRCAND, 0x88},
      {"SRCINVERT", SRCINVERT, 0x66},   {"SRCERASE", SRCERASE, 0x44},   {"NOTSRCCOPY", NOTSRCCOPY, 0x33},
      {"NOTSRCERASE", NOTSRCERASE, 0x11}, {"MERGECOPY", MERGECOPY, 0xC0}, {"MERGEPAINT", MERGEPAINT, 0xBB},
      {"PATCOPY", PATCOPY, 0xF0},       {"PATPAINT", PATPAINT, 0xFB},   {"PATINVERT", PATINVERT, 0x5A},
      {"DSTINVERT", DSTINVERT, 0x55},   {"BLACKNESS", BLACKNESS, 0x00}, {"WHITENESS", WHITENESS, 0xFF},
      {"DSPDxax", 0x00E20746, 0xE2},    {"PSDPxax", 0x00B8074A, 0xB8},
  };
  Canvas source(4, 4, Grey(0xCC));
  for (const Case& k : cases) {
    Canvas target(4, 4, Grey(0xAA));
    HBRUSH brush = CreateSolidBrush(Grey(0xF0));
    SelectObject(target.dc, brush);
    EXPECT_TRUE(BitBlt(target.dc, 1, 1, 2, 2, source.dc, 0, 0, k.rop)) << k.name;
    EXPECT_EQ(target.At(1, 1), Grey(k.expected)) << k.name;
    EXPECT_EQ(target.At(2, 2), Grey(k.expected)) << k.name;
    EXPECT_EQ(target.At(0, 0), Grey(0xAA)) << k.name;
    EXPECT_EQ(target.At(3, 3), Grey(0xAA)) << k.name;
    SelectObject(target.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
  }
}

TEST(Blit, MonochromeToColourUsesTextForZeroAndBackgroundForOne) {
  const BYTE bits[] = {0xA0, 0x00, 0x50, 0x00};  // rows "1 0 1 0" and "0 1 0 1"
  HBITMAP mono = CreateBitmap(4, 2, 1, 1, bits);
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mono);
  Canvas c(4, 2);
  SetTextColor(c.dc, kRed);
  SetBkColor(c.dc, kBlue);
  BitBlt(c.dc, 0, 0, 4, 2, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(c.At(0, 0), kBlue);
  EXPECT_EQ(c.At(1, 0), kRed);
  EXPECT_EQ(c.At(0, 1), kRed);
  EXPECT_EQ(c.At(3, 1), kBlue);
  SelectObject(mdc, old);
  DeleteObject(mono);
  DeleteDC(mdc);
}

TEST(Blit, ColourToMonochromeMakesTheSourceBackgroundOne) {
  Canvas colour(3, 1);
  SetPixel(colour.dc, 0, 0, kGreen);
  SetPixel(colour.dc, 1, 0, kRed);
  SetPixel(colour.dc, 2, 0, kWhite);
  SetBkColor(colour.dc, kGreen);
  HDC mdc = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mdc, mono);
  BitBlt(mdc, 0, 0, 3, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mdc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mdc, 1, 0), kBlack);
  EXPECT_EQ(GetPixel(mdc, 2, 0), kBlack);
  SelectObject(mdc, old);
  DeleteObject(mono);
  DeleteDC(mdc);
}

// The tab control's scroll-button glyph: a monochrome cell turned into a colour cell, then laid on the
// target with exclusive-or, and, exclusive-or. Ink takes the glyph colour; every other pixel must
// come out exactly as it was.
TEST(Blit, GlyphSequenceInksOnlyTheZeroBitsAndKeepsEverythingElse) {
  const BYTE rows[7][6] = {{0xbd, 0xfb, 0xdf, 0xbd, 0x3c, 0x00}, {0xb9, 0xf3, 0xcf, 0x9d, 0x99, 0x00},
                           {0xb1, 0xe3, 0xc7, 0x8d, 0xc3, 0x00}, {0xa3, 0xc7, 0xe3, 0xc5, 0xe7, 0x00},
                           {0xb1, 0xe3, 0xc7, 0x8d, 0xc3, 0x00}, {0xb9, 0xf3, 0xcf, 0x9d, 0x99, 0x00},
                           {0xbd, 0xfb, 0xdf, 0xbd, 0x3c, 0x00}};
  HBITMAP strip = CreateBitmap(48, 7, 1, 1, rows);
  const COLORREF glyph = RGB(10, 20, 30);

  Canvas target(20, 12);
  for (int y = 0; y < 12; ++y)  // a background with many colours
    for (int x = 0; x < 20; ++x) SetPixel(target.dc, x, y, RGB(x * 12, y * 20, (x * y) & 0xFF));
  auto before = std::make_shared<Surface>(20, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) before->SetColor(x, y, target.At(x, y));

  HDC monoDc = CreateCompatibleDC(target.dc);
  HGDIOBJ oldMono = SelectObject(monoDc, strip);
  HDC colourDc = CreateCompatibleDC(target.dc);
  HBITMAP cell = CreateCompatibleBitmap(target.dc, 8, 7);
  HGDIOBJ oldColour = SelectObject(colourDc, cell);
  SetTextColor(colourDc, glyph);
  BitBlt(colourDc, 0, 0, 8, 7, monoDc, 8 * 1, 0, SRCCOPY);
  SetBkColor(target.dc, kWhite);
  SetTextColor(target.dc, kBlack);
  const int gx = 5, gy = 3;
  BitBlt(target.dc, gx, gy, 8, 7, colourDc, 0, 0, SRCINVERT);
  BitBlt(target.dc, gx, gy, 8, 7, monoDc, 8 * 1, 0, SRCAND);
  BitBlt(target.dc, gx, gy, 8, 7, colourDc, 0, 0, SRCINVERT);

  int ink = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      bool inCell = x >= gx && x < gx + 8 && y >= gy && y < gy + 7;
      bool isInk = inCell && !(rows[y - gy][1] & (0x80 >> (x - gx)));
      if (isInk) {
        ++ink;
        EXPECT_EQ(target.At(x, y), glyph) << x << "," << y;
      } else {
        EXPECT_EQ(target.At(x, y), before->GetColor(x, y)) << x << "," << y;
      }
    }
  EXPECT_EQ(ink, 15);  // the left-pointing triangle of cell 1

  SelectObject(monoDc, oldMono);
  SelectObject(colourDc, oldColour);
  DeleteObject(cell);
  DeleteObject(strip);
  DeleteDC(monoDc);
  DeleteDC(colourDc);
}

TEST(Blit, TransparentImageLeavesKeyColouredPixelsTargetsUntouched) {
  Canvas image(3, 2, kWhite);
  SetPixel(image.dc, 1, 0, kRed);
  SetPixel(image.dc, 2, 1, kBlack);
  Canvas target(5, 4, kGreen);
  SetPixel(target.dc, 1, 1, kBlue);
  EXPECT_TRUE(TransparentImage(target.dc, 1, 1, 3, 2, image.dc, 0, 0, 3, 2, kWhite));
  EXPECT_EQ(target.At(1, 1), kBlue);  // under a white source pixel
  EXPECT_EQ(target.At(2, 1), kRed);
  EXPECT_EQ(target.At(3, 2), kBlack);
  EXPECT_EQ(target.At(1, 2), kGreen);
  EXPECT_EQ(target.CountNot(kGreen), 3);

  // The bitmap itself may be the source, and black may be the key.
  Canvas second(5, 4, kGreen);
  EXPECT_TRUE(TransparentImage(second.dc, 0, 0, 3, 2, image.bitmap, 0, 0, 3, 2, kBlack));
  EXPECT_EQ(second.At(0, 0), kWhite);
  EXPECT_EQ(second.At(1, 0), kRed);
  EXPECT_EQ(second.At(2, 1), kGreen);
}

// Rows of every width from 1 to 40 at odd offsets, key and other pixels mixed: the rows are
// combined several pixels at a time, so the tails after the last whole group must match too.
TEST(Blit, TransparentImageMatchesPixelByPixelForEveryRowWidth) {
  constexpr int kSize = 48;
  Canvas image(kSize, 3, kWhite);
  for (int x = 0; x < kSize; ++x)
    for (int y = 0; y < 3; ++y)
      if ((x * 7 + y * 3) % 5 > 1) SetPixel(image.dc, x, y, RGB(x * 5, y * 80, 255 - x));
  for (int width = 1; width <= 40; ++width) {
    Canvas target(kSize + 4, 5, kGreen);
    ASSERT_TRUE(TransparentImage(target.dc, 3, 1, width, 3, image.dc, 5, 0, width, 3, kWhite));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < kSize + 4; ++x) {
        const bool inside = x >= 3 && x < 3 + width && y >= 1 && y < 4;
        const COLORREF source = inside ? GetPixel(image.dc, x - 3 + 5, y - 1) : kWhite;
        const COLORREF expected = source == kWhite ? kGreen : source;
        ASSERT_EQ(target.At(x, y), expected) << "width " << width << " at " << x << "," << y;
      }
  }
}

TEST(Blit, OverlappingCopyWithinOneBitmapScrollsCleanly) {
  struct Case {
    int dx, dy;
  };
  for (Case k : {Case{-2, 0}, Case{2, 0}, Case{0, -1}, Case{0, 1}}) {
    Canvas c(10, 6);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) SetPixel(c.dc, x, y, RGB(x * 20, y * 40, 7));
    // Copy the block (2, 1)-(8, 5) by (dx, dy).
    BitBlt(c.dc, 2 + k.dx, 1 + k.dy, 6, 4, c.dc, 2, 1, SRCCOPY);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x)
        EXPECT_EQ(c.At(2 + k.dx + x, 1 + k.dy + y), RGB((2 + x) * 20, (1 + y) * 40, 7)) << k.dx << "," << k.dy;
  }
}

TEST(Blit, StretchAndViewportOriginMapPixels) {
  Canvas src(2, 2);
  SetPixel(src.dc, 0, 0, kRed);
  SetPixel(src.dc, 1, 1, kBlue);
  Canvas dst(8, 8);
  SetViewportOrgEx(dst.dc, 2, 2, nullptr);
  EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(dst.At(2, 2), kRed);
  EXPECT_EQ(dst.At(3, 3), kRed);
  EXPECT_EQ(dst.At(4, 4), kBlue);
  EXPECT_EQ(dst.At(5, 5), kBlue);
  EXPECT_EQ(dst.At(4, 2), kWhite);
  EXPECT_EQ(dst.CountNot(kWhite), 8);
}
