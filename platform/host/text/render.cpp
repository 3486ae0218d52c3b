#include "platform/host/text/render.h"

#include <algorithm>
#include <climits>

#include "platform/base/ustring.h"

namespace {

constexpr int kMaxCellColumns = 32;  // a longer cell is cut with an ellipsis
constexpr const char* kEllipsis = "\xE2\x80\xA6";
constexpr const char* kMark = "*";

bool Unsafe(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

int Width(char32_t c) {
  if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
      (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
      c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF)
    return 0;
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
      (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
      (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
      (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD))
    return 2;
  return 1;
}

// The code point starting at s[i] and its length in bytes (TerminalSafe's output is well formed).
char32_t Next(std::string_view s, std::size_t i, std::size_t& length) {
  const auto b = static_cast<unsigned char>(s[i]);
  length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (i + length > s.size()) {
    length = 1;
    return 0xFFFD;
  }
  char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return c;
}

std::string Pad(const std::string& text, int columns, bool right) {
  const std::string fitted = DisplayWidth(text) > columns ? FitColumns(text, columns - 1) + kEllipsis : text;
  const std::string space(static_cast<std::size_t>(std::max(0, columns - DisplayWidth(fitted))), ' ');
  return right ? space + fitted : fitted + space;
}

std::string Sgr(COLORREF c, TerminalColors colors) {
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  if (colors == TerminalColors::Full)
    return "\x1b[38;2;" + std::to_string(r) + ";" + std::to_string(g) + ";" + std::to_string(b) + "m";
  // The nearest of xterm's sixteen; black and white would vanish on one background or the other.
  static const int palette[16][3] = {{0, 0, 0},       {205, 0, 0},     {0, 205, 0},   {205, 205, 0},
                                     {0, 0, 238},     {205, 0, 205},   {0, 205, 205}, {229, 229, 229},
                                     {127, 127, 127}, {255, 0, 0},     {0, 255, 0},   {255, 255, 0},
                                     {92, 92, 255},   {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
  int best = 0;
  long bestDistance = LONG_MAX;
  for (int i = 0; i < 16; ++i) {
    const long dr = r - palette[i][0], dg = g - palette[i][1], db = b - palette[i][2];
    const long d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  if (best == 0 || best == 7 || best == 15) return {};
  return "\x1b[" + std::to_string(best < 8 ? 30 + best : 90 + best - 8) + "m";
}

// Appends text of at most `room` columns to line; false once the line is full.
bool Put(std::string& line, int& used, int width, const std::string& text, const std::string& sgr) {
  const int room = width - used;
  if (room <= 0) return false;
  const std::string fitted = DisplayWidth(text) > room ? FitColumns(text, room) : text;
  if (!sgr.empty() && !fitted.empty()) line += sgr + fitted + "\x1b[0m";
  else line += fitted;
  used += DisplayWidth(fitted);
  return used < width;
}

bool SameCell(const ListCell& a, const ListCell& b) {
  return a.text == b.text && a.color == b.color && a.ownColor == b.ownColor && a.graphic == b.graphic &&
         a.skipped == b.skipped;
}

}  // namespace

bool operator==(const ListFrame& a, const ListFrame& b) {
  if (a.found != b.found || a.count != b.count || a.status != b.status || a.hint != b.hint ||
      a.columns.size() != b.columns.size() || a.rows.size() != b.rows.size())
    return false;
  for (std::size_t i = 0; i < a.columns.size(); ++i)
    if (a.columns[i].heading != b.columns[i].heading || a.columns[i].width != b.columns[i].width ||
        a.columns[i].right != b.columns[i].right)
      return false;
  for (std::size_t r = 0; r < a.rows.size(); ++r) {
    if (a.rows[r].size() != b.rows[r].size()) return false;
    for (std::size_t c = 0; c < a.rows[r].size(); ++c)
      if (!SameCell(a.rows[r][c], b.rows[r][c])) return false;
  }
  return true;
}

std::string TerminalSafe(std::u16string_view text) {
  std::u16string clean;
  clean.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c) {
    if (Unsafe(c)) c = U'?';
    if (c >= 0x10000) {
      clean.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      clean.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      clean.push_back(static_cast<char16_t>(c));
    }
  });
  return Utf16ToUtf8(clean);
}

int DisplayWidth(std::string_view utf8) {
  int width = 0;
  for (std::size_t i = 0, n = 0; i < utf8.size(); i += n) width += Width(Next(utf8, i, n));
  return width;
}

std::string FitColumns(std::string_view utf8, int columns) {
  int width = 0;
  std::size_t i = 0;
  for (std::size_t n = 0; i < utf8.size(); i += n) {
    const int w = Width(Next(utf8, i, n));
    if (width + w > columns) break;
    width += w;
  }
  return std::string(utf8.substr(0, i));
}

int RowsThatFit(int count, int height) {
  const int room = std::max(0, height - 2);  // the heading line and the status line
  if (count <= room) return count;
  return std::max(0, room - 1);  // and the line that counts the others
}

std::vector<std::string> RenderScreen(const ListFrame& frame, int width, int height, TerminalColors colors) {
  std::vector<std::string> lines;
  if (width <= 0 || height <= 0) return lines;
  const bool color = colors != TerminalColors::None;
  const int shown = std::min(RowsThatFit(frame.count, height), static_cast<int>(frame.rows.size()));

  std::vector<std::size_t> visible;  // the columns the list shows
  for (std::size_t c = 0; c < frame.columns.size(); ++c)
    if (frame.columns[c].width > 0) visible.push_back(c);
  std::vector<std::string> headings;
  std::vector<int> widths;
  for (std::size_t c : visible) {
    headings.push_back(TerminalSafe(frame.columns[c].heading));
    widths.push_back(std::min(kMaxCellColumns, DisplayWidth(headings.back())));
  }
  std::vector<std::vector<std::string>> texts(static_cast<std::size_t>(shown));
  for (int r = 0; r < shown; ++r) {
    for (std::size_t k = 0; k < visible.size(); ++k) {
      const auto& row = frame.rows[static_cast<std::size_t>(r)];
      texts[static_cast<std::size_t>(r)].push_back(visible[k] < row.size() ? TerminalSafe(row[visible[k]].text) : "");
      widths[k] = std::min(kMaxCellColumns, std::max(widths[k], DisplayWidth(texts[static_cast<std::size_t>(r)].back())));
    }
  }
  // Two spaces between columns when everything fits so, one otherwise.
  int total = 2;
  for (int w : widths) total += w + 2;
  const std::string gap = total - 2 <= width ? "  " : " ";
  const bool marked = !visible.empty() && visible[0] == 0;  // the mark stands before the first column

  std::string line;
  int used = 0;
  Put(line, used, width, "  ", "");
  for (std::size_t k = 0; k < visible.size(); ++k) {
    if (k > 0 && !Put(line, used, width, gap, "")) break;
    if (!Put(line, used, width, Pad(headings[k], widths[k], frame.columns[visible[k]].right), "")) break;
  }
  lines.push_back(color ? "\x1b[7m" + line + std::string(static_cast<std::size_t>(std::max(0, width - used)), ' ') + "\x1b[0m"
                        : line);

  for (int r = 0; r < shown && static_cast<int>(lines.size()) < height; ++r) {
    const auto& row = frame.rows[static_cast<std::size_t>(r)];
    line.clear();
    used = 0;
    const bool mark = marked && !row.empty() && row[0].graphic;
    Put(line, used, width, mark ? std::string(kMark) + " " : "  ", mark && color ? "\x1b[1;33m" : "");
    for (std::size_t k = 0; k < visible.size(); ++k) {
      if (k > 0 && !Put(line, used, width, gap, "")) break;
      const ListCell* cell = visible[k] < row.size() ? &row[visible[k]] : nullptr;
      const std::string sgr = color && cell && cell->ownColor ? Sgr(cell->color, colors) : "";
      if (!Put(line, used, width, Pad(texts[static_cast<std::size_t>(r)][k], widths[k], frame.columns[visible[k]].right), sgr))
        break;
    }
    lines.push_back(line);
  }
  if (shown < frame.count && static_cast<int>(lines.size()) < height - 1) {
    line.clear();
    used = 0;
    Put(line, used, width, "  +" + std::to_string(frame.count - shown) + " more", "");
    lines.push_back(line);
  }
  if (static_cast<int>(lines.size()) < height) {
    // The status at the left, the hint at the right edge; the hint gives way when both do not fit.
    const std::string status = TerminalSafe(frame.status);
    const std::string hint = TerminalSafe(frame.hint);
    line.clear();
    used = 0;
    Put(line, used, width, status, "");
    const int space = width - used - DisplayWidth(hint);
    if (!hint.empty() && space >= 1) Put(line, used, width, std::string(static_cast<std::size_t>(space), ' ') + hint, "");
    else if (!hint.empty() && used + 2 < width) Put(line, used, width, "  " + hint, "");
    while (static_cast<int>(lines.size()) < height - 1) lines.emplace_back();
    lines.push_back(line);
  }
  return lines;
}

std::string RenderBlock(const std::vector<std::vector<std::u16string>>& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += '\t';
      out += TerminalSafe(row[c]);
    }
    out += '\n';
  }
  out += '\n';
  return out;
}
