// Test sheets of the primitives and of text, written as PNG into the build tree on every run, to be
// looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gfx_test_util.h"

namespace {

// Paints sheets of shapes, raster operations, frame controls, a chart and text samples, and writes
// them as PNG files to be judged by eye. Apart from the file writes nothing is checked, so a wrong
// picture does not fail a test. The helpers Fill and Label create the brush or font they need and
// delete it again, while the sheets keep longer-lived pens, brushes and fonts and remove them
// after the last use. Sections share one DC, so colours, background mode and selected objects
// carry over from one to the next.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  RECT rc{l, t, r, b};
  FillRect(dc, &rc, brush);
  DeleteObject(brush);
}

// Puts the previous font back but leaves the background mode at TRANSPARENT, so a caller that
// wants filled text cells must set OPAQUE afterwards.
void Label(HDC dc, int x, int y, const char16_t* text, int height = 12) {
  LOGFONTW lf = MakeFont(u"Tahoma", height);
  HFONT f = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, x, y, text, static_cast<int>(std::char_traits<char16_t>::length(text)));
  SelectObject(dc, old);
  DeleteObject(f);
}

}  // namespace

TEST(Screenshots, PrimitivesSheet) {
  Canvas c(240, 320, GetSysColor(COLOR_WINDOW));
  HDC dc = c.dc;
  // Lines: a fan from one point, each ending one pixel short.
  Label(dc, 4, 2, u"Lines, polyline, rectangle, ellipse");
  HPEN pens[3] = {CreatePen(PS_SOLID, 0, RGB(200, 0, 0)), CreatePen(PS_SOLID, 1, RGB(0, 0, 200)),
                  CreatePen(PS_SOLID, 1, RGB(0, 150, 0))};
  // Only this first selection returns the DC's own pen; the later ones return pens of this test.
  HGDIOBJ oldPen = SelectObject(dc, pens[0]);
  // Two sets of nine lines from (10, 60): to the top edge at x = 10 to 58, and to the right edge
  // at y = 60 down to 20.
  for (int i = 0; i <= 8; ++i) {
    MoveToEx(dc, 10, 60, nullptr);
    LineTo(dc, 10 + i * 6, 20);
    MoveToEx(dc, 10, 60, nullptr);
    LineTo(dc, 60, 60 - i * 5);
  }
  SelectObject(dc, pens[1]);
  POINT zig[] = {{70, 60}, {80, 20}, {90, 60}, {100, 20}, {110, 60}};
  Polyline(dc, zig, 5);
  HBRUSH yellow = CreateSolidBrush(RGB(255, 230, 0));
  HGDIOBJ oldBrush = SelectObject(dc, yellow);
  SelectObject(dc, pens[2]);
  Rectangle(dc, 120, 20, 170, 60);
  Ellipse(dc, 178, 20, 234, 60);

  // Fills: solid, pattern, raster operations.
  Label(dc, 4, 66, u"FillRect, pattern brush, PatBlt, BitBlt rops");
  Fill(dc, 10, 82, 40, 112, RGB(0, 90, 180));
  // Eight rows of one pattern byte and one padding byte; 0xAA and 0x55 alternate, so each row is
  // shifted by one pixel against the last.
  const BYTE checker[] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP patternBits = CreateBitmap(8, 8, 1, 1, checker);
  HBRUSH pattern = CreatePatternBrush(patternBits);
  SetTextColor(dc, RGB(120, 0, 120));
  SetBkColor(dc, RGB(255, 255, 255));
  RECT pr{46, 82, 76, 112};
  FillRect(dc, &pr, pattern);
  SelectObject(dc, yellow);
  PatBlt(dc, 82, 82, 30, 30, PATCOPY);
  // Overlaps the square before it by 20 x 20 pixels. Yellow xor yellow gives black there, and on
  // the white sheet yellow gives RGB(0, 25, 255).
  PatBlt(dc, 92, 92, 30, 30, PATINVERT);
  Canvas src(30, 30, RGB(0, 200, 200));
  // The source is magenta on the left half and cyan on the right, so each operation below shows
  // two results.
  Fill(src.dc, 0, 0, 15, 30, RGB(200, 0, 200));
  BitBlt(dc, 130, 82, 30, 30, src.dc, 0, 0, SRCCOPY);
  Fill(dc, 166, 82, 196, 112, RGB(255, 128, 0));
  // Orange and magenta give RGB(200, 0, 0), orange and cyan RGB(0, 128, 0).
  BitBlt(dc, 166, 82, 30, 30, src.dc, 0, 0, SRCAND);
  Fill(dc, 202, 82, 232, 112, RGB(255, 128, 0));
  // Orange xor magenta gives RGB(55, 128, 200), orange xor cyan RGB(255, 72, 200).
  BitBlt(dc, 202, 82, 30, 30, src.dc, 0, 0, SRCINVERT);

  // Transparent transfer: a star on white, white left out.
  Label(dc, 4, 118, u"TransparentImage, glyph strip, frame controls");
  Canvas star(24, 24, RGB(255, 255, 255));
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      // 11.5 is the middle of pixels 0 to 23, so the star sits evenly in its cell.
      double dx = x - 11.5, dy = y - 11.5, a = std::atan2(dy, dx), r = std::hypot(dx, dy);
      // The radius swings between 5 and 11. The absolute cosine of 2.5 times the angle repeats
      // every 72 degrees, which gives five points.
      if (r < 5 + 6 * std::pow(std::fabs(std::cos(2.5 * a)), 3)) SetPixel(star.dc, x, y, RGB(255, 200, 0));
    }
  Fill(dc, 10, 134, 60, 164, RGB(0, 90, 180));
  TransparentImage(dc, 22, 137, 24, 24, star.dc, 0, 0, 24, 24, RGB(255, 255, 255));

  // The tab control's back and forward glyphs through the xor, and, xor sequence on a scroll button.
  const BYTE rows[7][6] = {{0xbd, 0xfb, 0xdf, 0xbd, 0x3c, 0x00}, {0xb9, 0xf3, 0xcf, 0x9d, 0x99, 0x00},
                           {0xb1, 0xe3, 0xc7, 0x8d, 0xc3, 0x00}, {0xa3, 0xc7, 0xe3, 0xc5, 0xe7, 0x00},
                           {0xb1, 0xe3, 0xc7, 0x8d, 0xc3, 0x00}, {0xb9, 0xf3, 0xcf, 0x9d, 0x99, 0x00},
                           {0xbd, 0xfb, 0xdf, 0xbd, 0x3c, 0x00}};
  HBITMAP strip = CreateBitmap(48, 7, 1, 1, rows);
  HDC mono = CreateCompatibleDC(dc);
  HGDIOBJ oldStrip = SelectObject(mono, strip);
  // Byte n of each row is cell n, 8 pixels wide, so the source column is 8 * cell. The second
  // button is drawn pushed.
  for (int cell = 1; cell <= 2; ++cell) {
    RECT button{70 + (cell - 1) * 24, 136, 92 + (cell - 1) * 24, 160};
    DrawFrameControl(dc, &button, DFC_BUTTON, DFCS_BUTTONPUSH | (cell == 2 ? DFCS_PUSHED : 0));
    HDC colour = CreateCompatibleDC(dc);
    HBITMAP cellBitmap = CreateCompatibleBitmap(dc, 8, 7);
    HGDIOBJ oldCell = SelectObject(colour, cellBitmap);
    SetTextColor(colour, GetSysColor(COLOR_BTNTEXT));
    // Expands the cell to colour: 0 bits take the text colour set above, 1 bits the new DC's
    // default background, white.
    BitBlt(colour, 0, 0, 8, 7, mono, 8 * cell, 0, SRCCOPY);
    // For the monochrome SRCAND below, 1 bits must become white, which keeps the target, and 0
    // bits black, which clears it.
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    // Centres the 8 x 7 glyph in the 22 x 24 button: 7 pixels from the left, 8 from the top.
    int gx = button.left + (22 - 8) / 2, gy = button.top + (24 - 7) / 2;
    // For a 1 bit the target is inverted with white, kept, and inverted back. For a 0 bit it is
    // cleared and the last step writes the glyph colour. The order of the three matters.
    BitBlt(dc, gx, gy, 8, 7, colour, 0, 0, SRCINVERT);
    BitBlt(dc, gx, gy, 8, 7, mono, 8 * cell, 0, SRCAND);
    BitBlt(dc, gx, gy, 8, 7, colour, 0, 0, SRCINVERT);
    SelectObject(colour, oldCell);
    DeleteObject(cellBitmap);
    DeleteDC(colour);
  }
  SelectObject(mono, oldStrip);
  DeleteDC(mono);
  DeleteObject(strip);
  RECT check1{124, 140, 140, 156}, check2{146, 140, 162, 156}, radio{168, 140, 184, 156}, arrow{190, 136, 212, 160};
  DrawFrameControl(dc, &check1, DFC_BUTTON, DFCS_BUTTONCHECK);
  DrawFrameControl(dc, &check2, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  DrawFrameControl(dc, &radio, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
  DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLDOWN);
  RECT edge{216, 136, 236, 160};
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);

  // A strip chart as the signal graph draws it: frame, dotted lines, coloured bars, upward units.
  Label(dc, 4, 170, u"Strip chart: frame, dotted grid, bars, vertical text");
  Fill(dc, 4, 186, 236, 300, RGB(0, 0, 0));
  HPEN grid = CreatePen(PS_SOLID, 0, RGB(0, 255, 255));
  SelectObject(dc, grid);
  int left = 46, top = 196, right = 226, bottom = 280;
  // Right and bottom lie one pixel beyond the plot area, so bars ending at `bottom` do not cover
  // the lower line.
  POINT frame[] = {{left, top}, {right + 1, top}, {right + 1, bottom + 1}, {left, bottom + 1}, {left, top}};
  Polyline(dc, frame, 5);
  // (196 + 280) / 2 = 238 and 84 / 4 = 21, so the dotted lines are at y = 217, 238 and 259.
  int middle = (top + bottom) / 2, quarter = (bottom - top) / 4;
  for (int x = left; x < right; x += 4) {
    SetPixel(dc, x, middle - quarter, RGB(0, 255, 255));
    SetPixel(dc, x, middle, RGB(0, 255, 255));
    SetPixel(dc, x, middle + quarter, RGB(0, 255, 255));
  }
  for (int x = left + 1; x < right; x += 2) {
    // The sine keeps v between -95 and -5, within the scale of -100 to 0.
    double v = -100 + 100 * (0.5 + 0.45 * std::sin(x / 17.0));
    double mid = -50;
    // Red turns to yellow up to the middle and yellow to green above it: -75 gives (255, 127, 0),
    // -50 gives (255, 255, 0) and -25 gives (127, 255, 0).
    int red = v > mid ? static_cast<int>(255 * (1 - (v - mid) / (0 - mid))) : 255;
    int green = v > mid ? 255 : static_cast<int>(255 * (v + 100) / (mid + 100));
    HPEN bar = CreatePen(PS_SOLID, 1, RGB(static_cast<BYTE>(red), static_cast<BYTE>(green), 0));
    SelectObject(dc, bar);
    // Maps -100 to `bottom` and 0 to `top`; -50 lands on 280 - 42 = 238, the middle line.
    int y = bottom - static_cast<int>((v + 100) * (bottom - top) / 100.0);
    MoveToEx(dc, x, y, nullptr);
    // Aims one past `bottom`, since the end point is not lit.
    LineTo(dc, x, bottom + 1);
    // The bar's pen must leave the DC before it is deleted.
    SelectObject(dc, grid);
    DeleteObject(bar);
  }
  LOGFONTW axis = MakeFont(u"Tahoma", 14, 300);
  axis.lfPitchAndFamily = FF_SWISS;
  HFONT axisFont = CreateFontIndirect(&axis);
  // Escapement is in tenths of a degree, so 900 makes the text run upwards.
  axis.lfEscapement = 900;
  HFONT unitsFont = CreateFontIndirect(&axis);
  HGDIOBJ oldFont = SelectObject(dc, axisFont);
  SetTextColor(dc, RGB(0, 255, 255));
  SetBkColor(dc, RGB(0, 0, 0));
  // Undoes the TRANSPARENT mode that Label left behind, so the axis text gets a black ground.
  SetBkMode(dc, OPAQUE);
  SIZE size{};
  GetTextExtentPoint32(dc, u"0", 1, &size);
  // Right-aligned by the measured width, ending 4 pixels before the frame.
  TextOut(dc, left - size.cx - 4, top, u"0", 1);
  GetTextExtentPoint32(dc, u"-100", 4, &size);
  TextOut(dc, left - size.cx - 4, bottom - size.cy, u"-100", 4);
  SelectObject(dc, unitsFont);
  GetTextExtentPoint32(dc, u"dBm", 3, &size);
  // The text runs upwards from its start, so starting half its length below the middle centres it.
  TextOut(dc, (4 + left) / 2 - 2, (bottom + top) / 2 + size.cx / 2, u"dBm", 3);
  SelectObject(dc, oldFont);
  DeleteObject(axisFont);
  DeleteObject(unitsFont);

  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HPEN p : pens) DeleteObject(p);
  DeleteObject(grid);
  DeleteObject(yellow);
  DeleteObject(pattern);
  DeleteObject(patternBits);
  EXPECT_TRUE(WritePng(c.bitmap, std::string(GFX_OUTPUT_DIR) + "/gfx_sheet.png"));
  // The frame controls and glyphs three times enlarged.
  Canvas zoom(540, 108);
  // 180 x 36 pixels from (60, 130) fill 540 x 108, a factor of three both ways.
  StretchBlt(zoom.dc, 0, 0, 540, 108, dc, 60, 130, 180, 36, SRCCOPY);
  EXPECT_TRUE(WritePng(zoom.bitmap, std::string(GFX_OUTPUT_DIR) + "/gfx_sheet_zoom.png"));
}

TEST(Screenshots, TextSheet) {
  Canvas c(240, 440, GetSysColor(COLOR_WINDOW));
  HDC dc = c.dc;
  const char16_t* samples[] = {
      u"Scanner Options Exit Suspend",
      u"Vergrößern · Zvětšit · Nejrychlejší",
      u"Gyors · Leggyorsabb · Włącz dźwięk",
      u"Сканер · Настройки · Выход",
      u"Café 안녕하세요 中文网络 😀 ★",
  };
  int y = 2;
  for (LONG height : {12, 16, 22}) {
    for (LONG weight : {FW_NORMAL, FW_BOLD}) {
      LOGFONTW lf = MakeFont(u"Tahoma", height, weight);
      HFONT f = CreateFontIndirect(&lf);
      HGDIOBJ old = SelectObject(dc, f);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, weight == FW_BOLD ? RGB(0, 0, 0) : RGB(0, 60, 140));
      for (const char16_t* s : samples) {
        // Bold shows only the first and last sample. Each height thus takes 7 lines, and y ends at
        // 2 + 7 * (12 + 16 + 22) + 3 * 2 = 358, which leaves room below for the frame and the
        // figure.
        if (weight == FW_BOLD && s != samples[0] && s != samples[4]) continue;
        RECT r{4, y, 236, y + height};
        DrawText(dc, s, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        y += height;
      }
      SelectObject(dc, old);
      DeleteObject(f);
    }
    y += 2;
  }
  // Alignment and word breaks inside a frame; a big bold figure as the large view shows it.
  RECT box{4, y + 2, 120, 438};
  FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  LOGFONTW small = MakeFont(u"Tahoma", 12);
  HFONT sf = CreateFontIndirect(&small);
  HGDIOBJ old = SelectObject(dc, sf);
  // Two pixels inside the frame on every side, so the wrapped text does not touch it.
  RECT inner{6, y + 4, 118, 436};
  SetTextColor(dc, RGB(0, 0, 0));
  DrawText(dc, u"Program language changed. Restart the application for the change to take effect.", -1, &inner,
           DT_WORDBREAK | DT_CENTER);
  SelectObject(dc, old);
  DeleteObject(sf);
  LOGFONTW big = MakeFont(u"Tahoma", 60, FW_BOLD);
  HFONT bf = CreateFontIndirect(&big);
  old = SelectObject(dc, bf);
  RECT figure{120, y, 236, 438};
  SetTextColor(dc, RGB(200, 0, 0));
  // DT_VCENTER works only together with DT_SINGLELINE.
  DrawText(dc, u"-67", -1, &figure, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  SelectObject(dc, old);
  DeleteObject(bf);
  EXPECT_TRUE(WritePng(c.bitmap, std::string(GFX_OUTPUT_DIR) + "/gfx_text.png"));
  // The smallest size four times enlarged, to judge hinting and anti-aliasing.
  Canvas zoom(480, 240);
  // 120 x 60 pixels become 480 x 240; the corner taken holds the beginnings of the 12-high lines.
  StretchBlt(zoom.dc, 0, 0, 480, 240, dc, 0, 0, 120, 60, SRCCOPY);
  EXPECT_TRUE(WritePng(zoom.bitmap, std::string(GFX_OUTPUT_DIR) + "/gfx_text_zoom.png"));
}
