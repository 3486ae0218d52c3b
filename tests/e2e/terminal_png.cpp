// Renders a terminal screen captured with its colours (`tmux capture-pane -p -e`) as a PNG, to look
// at what the text host drew: a dark terminal with xterm's sixteen colours, one cell per character
// (two for wide ones), in DejaVu Sans Mono.
//
//   tmux capture-pane -p -e -t PANE | fernwick_terminal_png screen.png
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/ustring.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/png.h"

namespace {

// Entries 0 to 7 are the normal colours and 8 to 15 the bright ones, the order ApplySgr counts on:
// code 31 gives entry 1, and code 91 gives 91 - 90 + 8 = 9.
constexpr COLORREF kPalette[16] = {RGB(0, 0, 0),       RGB(205, 0, 0),     RGB(0, 205, 0),   RGB(205, 205, 0),
                                   RGB(0, 0, 238),     RGB(205, 0, 205),   RGB(0, 205, 205), RGB(229, 229, 229),
                                   RGB(127, 127, 127), RGB(255, 0, 0),     RGB(0, 255, 0),   RGB(255, 255, 0),
                                   RGB(92, 92, 255),   RGB(255, 0, 255),   RGB(0, 255, 255), RGB(255, 255, 255)};
constexpr COLORREF kForeground = RGB(210, 210, 210);
constexpr COLORREF kBackground = RGB(24, 24, 28);

// One column of the screen. A wide character fills two: the first cell holds the character, the
// second has ch 0 and the same colours, so a cell's index in its row is also its column.
struct Cell {
  char32_t ch = U' ';
  COLORREF fg = kForeground, bg = kBackground;
  bool bold = false;
  bool wide = false;
};

// The drawing state that carries over from one character to the next, across line ends too, until
// an escape sequence changes it. Reverse is kept as a flag and the colours are swapped only when a
// cell is made, so code 27 can undo it.
struct Pen {
  COLORREF fg = kForeground, bg = kBackground;
  bool bold = false, reverse = false;
};

// Splits the parameters at semicolons, then applies them to the pen from left to right. An empty
// part counts as 0, so a bare ESC[m resets the pen.
void ApplySgr(Pen& pen, const std::string& params) {
  std::vector<int> codes;
  std::size_t start = 0;
  while (start <= params.size()) {
    const std::size_t end = params.find(';', start);
    const std::string part = params.substr(start, end == std::string::npos ? std::string::npos : end - start);
    codes.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int c = codes[i];
    if (c == 0) pen = Pen{};
    else if (c == 1) pen.bold = true;
    else if (c == 22) pen.bold = false;
    else if (c == 7) pen.reverse = true;
    else if (c == 27) pen.reverse = false;
    else if (c >= 30 && c <= 37) pen.fg = kPalette[c - 30];
    else if (c >= 90 && c <= 97) pen.fg = kPalette[c - 90 + 8];
    else if (c == 39) pen.fg = kForeground;
    else if (c >= 40 && c <= 47) pen.bg = kPalette[c - 40];
    else if (c >= 100 && c <= 107) pen.bg = kPalette[c - 100 + 8];
    else if (c == 49) pen.bg = kBackground;
    else if ((c == 38 || c == 48) && i + 4 < codes.size() && codes[i + 1] == 2) {
      const COLORREF rgb = RGB(static_cast<BYTE>(codes[i + 2]), static_cast<BYTE>(codes[i + 3]), static_cast<BYTE>(codes[i + 4]));
      (c == 38 ? pen.fg : pen.bg) = rgb;
      // Steps over the 2 and the three colour values. With 38;2;10;20;30 the 30 would otherwise be
      // read as a code of its own and turn the text black.
      i += 4;
    }
  }
}

// The answer has to match the columns the terminal gave the character, or the rest of the row
// shifts. U+4E2D lies in the second range, so it takes two cells.
bool Wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x1F300 && c <= 0x1F64F);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fernwick_terminal_png OUT.png < captured-screen\n");
    return 2;
  }
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, stdin)) > 0;) text.append(buf, n);
  const std::u16string wide = Utf8ToUtf16(text);
  std::vector<std::vector<Cell>> screen(1);
  Pen pen;
  std::vector<char32_t> points;
  ForEachCodePoint(wide, [&](char32_t c) { points.push_back(c); });
  for (std::size_t i = 0; i < points.size(); ++i) {
    const char32_t c = points[i];
    if (c == 0x1b && i + 1 < points.size() && points[i + 1] == U'[') {
      std::string params;
      std::size_t j = i + 2;
      while (j < points.size() && ((points[j] >= U'0' && points[j] <= U'9') || points[j] == U';'))
        params.push_back(static_cast<char>(points[j++]));
      if (j < points.size() && points[j] == U'm') ApplySgr(pen, params);
      // Leaves i on the closing character, which the loop's own step then passes: for ESC[31m
      // starting at 0, j ends at 4, on the m.
      i = j;
      continue;
    }
    if (c == U'\n') {
      screen.emplace_back();
      continue;
    }
    Cell cell;
    cell.ch = c;
    cell.fg = pen.reverse ? pen.bg : pen.fg;
    cell.bg = pen.reverse ? pen.fg : pen.bg;
    cell.bold = pen.bold;
    cell.wide = Wide(c);
    screen.back().push_back(cell);
    if (cell.wide) {
      Cell rest = cell;
      rest.ch = 0;
      screen.back().push_back(rest);
    }
  }
  while (!screen.empty() && screen.back().empty()) screen.pop_back();
  std::size_t columns = 0;
  for (const auto& row : screen) columns = std::max(columns, row.size());

  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW lf;
  lf.lfHeight = 16;
  lf.lfWeight = 400;
  WideCopy(lf.lfFaceName, LF_FACESIZE, u"DejaVu Sans Mono");
  HFONT regular = CreateFontIndirect(&lf);
  lf.lfWeight = 700;
  HFONT bold = CreateFontIndirect(&lf);
  SelectObject(dc, regular);
  SIZE m{};
  // The width of M serves as the width of every column, which relies on the font being monospaced.
  GetTextExtentPoint32(dc, u"M", 1, &m);
  const int cw = std::max<int>(1, m.cx), ch = 18;
  // Leaves a margin of 8 pixels on each side: 80 columns of 10 pixels give a width of 816, and 24
  // rows of 18 give a height of 448. With no cells at all the picture is still 16 by 16.
  const int width = static_cast<int>(columns) * cw + 16, height = static_cast<int>(screen.size()) * ch + 16;
  HBITMAP bitmap = CreateSurfaceBitmap(width, height);
  SelectObject(dc, bitmap);
  HBRUSH back = CreateSolidBrush(kBackground);
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, back);
  DeleteObject(back);
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t r = 0; r < screen.size(); ++r) {
    for (std::size_t c = 0; c < screen[r].size(); ++c) {
      const Cell& cell = screen[r][c];
      const int x = 8 + static_cast<int>(c) * cw, y = 8 + static_cast<int>(r) * ch;
      if (cell.bg != kBackground) {
        HBRUSH b = CreateSolidBrush(cell.bg);
        const RECT box{x, y, x + cw, y + ch};
        FillRect(dc, &box, b);
        DeleteObject(b);
      }
      if (cell.ch == 0 || cell.ch == U' ') continue;
      std::u16string glyph;
      if (cell.ch >= 0x10000) {
        // Characters above U+FFFF need a surrogate pair in UTF-16. For U+1F600 the offset is
        // 0xF600, whose upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
        glyph.push_back(static_cast<char16_t>(0xD800 + ((cell.ch - 0x10000) >> 10)));
        glyph.push_back(static_cast<char16_t>(0xDC00 + ((cell.ch - 0x10000) & 0x3FF)));
      } else {
        glyph.push_back(static_cast<char16_t>(cell.ch));
      }
      SelectObject(dc, cell.bold ? bold : regular);
      SetTextColor(dc, cell.fg);
      TextOut(dc, x, y + 1, glyph.c_str(), static_cast<int>(glyph.size()));
    }
  }
  const bool ok = WritePng(dc, argv[1]);
  // The device context goes first, because GDI does not delete a bitmap or font that is still
  // selected into one.
  DeleteDC(dc);
  DeleteObject(bitmap);
  DeleteObject(regular);
  DeleteObject(bold);
  return ok ? 0 : 1;
}
