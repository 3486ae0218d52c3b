#include "platform/host/text/render.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/base/ustring.h"

namespace {

constexpr int kMaxCellColumns = 32;  // a longer cell is cut with an ellipsis
constexpr const char* kEllipsis = "\xE2\x80\xA6";

bool Unsafe(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

struct CharRange {
  char32_t first, last;
};
#include "platform/host/text/char_widths.inc"

template <std::size_t N>
bool In(const CharRange (&table)[N], char32_t c) {
  const auto* it = std::upper_bound(std::begin(table), std::end(table), c,
                                    [](char32_t v, const CharRange& r) { return v < r.first; });
  return it != std::begin(table) && c <= (it - 1)->last;
}

int Width(char32_t c) {
  if (c < 0x300) return 1;
  if (In(kZeroWidth, c)) return 0;
  return In(kWide, c) ? 2 : 1;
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

// A text of `width` columns, cut with an ellipsis or filled with blanks to `columns`; `width`
// becomes the result's.
// The columns taken by the character at s[i], and its length: ASCII, most of what is shown, at once.
int WidthAt(std::string_view s, std::size_t i, std::size_t& length) {
  if (static_cast<unsigned char>(s[i]) < 0x80) {
    length = 1;
    return 1;
  }
  return Width(Next(s, i, length));
}

std::string Pad(std::string_view text, int& width, int columns, bool right) {
  const bool cutting = width > columns;
  std::string fitted;
  if (cutting) {
    fitted = FitColumns(text, columns - 1);
    width = DisplayWidth(fitted) + DisplayWidth(kEllipsis);
    fitted += kEllipsis;
  }
  const std::string_view shown = cutting ? std::string_view(fitted) : text;
  const std::size_t space = static_cast<std::size_t>(std::max(0, columns - width));
  width += static_cast<int>(space);
  std::string out;
  out.reserve(shown.size() + space);
  if (right) out.append(space, ' ');
  out += shown;
  if (!right) out.append(space, ' ');
  return out;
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

// Appends text of `columns` columns, at most `room` of them, to line; false once the line is full.
bool Put(std::string& line, int& used, int width, std::string_view text, int columns, std::string_view sgr) {
  const int room = width - used;
  if (room <= 0) return false;
  const bool cutting = columns > room;
  std::string cut;
  if (cutting) {
    cut = FitColumns(text, room);
    columns = DisplayWidth(cut);
  }
  const std::string_view fitted = cutting ? std::string_view(cut) : text;
  if (!sgr.empty() && !fitted.empty()) {
    line += sgr;
    line += fitted;
    line += "\x1b[0m";
  } else {
    line += fitted;
  }
  used += columns;
  return used < width;
}

bool Put(std::string& line, int& used, int width, std::string_view text, std::string_view sgr) {
  return Put(line, used, width, text, DisplayWidth(text), sgr);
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

namespace {

// Appends TerminalSafe(text) to out; whether all it appended is ASCII (one column a byte).
bool AppendSafe(std::string& out, std::u16string_view text) {
  // Most texts are ASCII, which stays as it is but for its control characters.
  const std::size_t start = out.size();
  out.resize(start + text.size());
  char* to = out.data() + start;
  std::size_t plain = 0;
  // Four at a time while all four are printable (0x20 to 0x7E), each looked at as 15 bits so that
  // no sum carries into the next: c + 0x7FE0 reaches bit 15 from 0x20 on, c + 0x7F81 from 0x7F on.
  constexpr std::uint64_t kLanes = 0x0001000100010001ull, kTop = 0x8000800080008000ull;
  for (; plain + 4 <= text.size(); plain += 4) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + plain, sizeof w);
    if ((w & kTop) || ((w + 0x7FE0 * kLanes) & kTop) != kTop || ((w + 0x7F81 * kLanes) & kTop)) break;
    for (std::size_t k = 0; k < 4; ++k) to[plain + k] = static_cast<char>(text[plain + k]);
  }
  for (; plain < text.size() && text[plain] < 0x80; ++plain) {
    const char16_t c = text[plain];
    to[plain] = c >= 0x20 && c != 0x7F ? static_cast<char>(c) : '?';
  }
  if (plain == text.size()) return true;
  out.resize(start + plain);
  ForEachCodePoint(text.substr(plain), [&](char32_t c) { AppendUtf8(out, Unsafe(c) ? U'?' : c); });
  return false;
}

}  // namespace

std::string TerminalSafe(std::u16string_view text) {
  std::string out;
  AppendSafe(out, text);
  return out;
}

int DisplayWidth(std::string_view utf8) {
  int width = 0;
  for (std::size_t i = 0, n = 0; i < utf8.size(); i += n) width += WidthAt(utf8, i, n);
  return width;
}

std::string FitColumns(std::string_view utf8, int columns) {
  int width = 0;
  std::size_t i = 0;
  for (std::size_t n = 0; i < utf8.size(); i += n) {
    const int w = WidthAt(utf8, i, n);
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

namespace {

// The bottom line: the status at the left, the hint at the right edge; the hint gives way when
// both do not fit.
std::string StatusLine(const std::u16string& statusText, const std::u16string& hintText, int width) {
  const std::string status = TerminalSafe(statusText);
  const std::string hint = TerminalSafe(hintText);
  std::string line;
  int used = 0;
  Put(line, used, width, status, "");
  const int space = width - used - DisplayWidth(hint);
  if (!hint.empty() && space >= 1) Put(line, used, width, std::string(static_cast<std::size_t>(space), ' ') + hint, "");
  else if (!hint.empty() && used + 2 < width) Put(line, used, width, "  " + hint, "");
  return line;
}

// A line in reverse (the heading, the selected row) reaches the right edge.
std::string Reversed(const std::string& line, int used, int width) {
  return "\x1b[7m" + line + "\x1b[7m" + std::string(static_cast<std::size_t>(std::max(0, width - used)), ' ') + "\x1b[0m";
}

}  // namespace

std::vector<std::string> RenderScreen(const ListFrame& frame, int width, int height, TerminalColors colors, int selected,
                                      int scrolled) {
  std::vector<std::string> lines;
  if (width <= 0 || height <= 0) return lines;
  const bool color = colors != TerminalColors::None;
  const int shown = std::min(RowsThatFit(frame.count, height), static_cast<int>(frame.rows.size()));

  std::vector<std::size_t> visible;  // the columns the list shows, less those scrolled off
  for (std::size_t c = 0; c < frame.columns.size(); ++c)
    if (frame.columns[c].width > 0) visible.push_back(c);
  if (visible.size() > 2)
    visible.erase(visible.begin() + 1, visible.begin() + 1 + std::clamp<std::ptrdiff_t>(scrolled, 0, static_cast<std::ptrdiff_t>(visible.size()) - 2));
  // Each shown text, made safe, with the columns it takes: the headings', then the rows'.
  // They are kept one after the other in `made`, which is not added to once they are written.
  std::string made;
  made.reserve(1024);
  struct Shown {
    std::size_t at = 0, size = 0;
    int columns = 0;
  };
  const auto shownOf = [&made](std::u16string_view text) {
    Shown s{made.size()};
    const bool ascii = AppendSafe(made, text);
    s.size = made.size() - s.at;
    s.columns = ascii ? static_cast<int>(s.size) : DisplayWidth(std::string_view(made).substr(s.at, s.size));
    return s;
  };
  std::vector<Shown> headings;
  std::vector<int> widths;
  for (std::size_t c : visible) {
    headings.push_back(shownOf(frame.columns[c].heading));
    widths.push_back(std::min(kMaxCellColumns, headings.back().columns));
  }
  // Row r's k-th shown text at r * visible.size() + k.
  std::vector<Shown> texts;
  texts.reserve(static_cast<std::size_t>(shown) * visible.size());
  made.reserve(made.size() + texts.capacity() * 12);
  for (int r = 0; r < shown; ++r) {
    const auto& row = frame.rows[static_cast<std::size_t>(r)];
    for (std::size_t k = 0; k < visible.size(); ++k) {
      texts.push_back(visible[k] < row.size() ? shownOf(row[visible[k]].text) : Shown{});
      widths[k] = std::min(kMaxCellColumns, std::max(widths[k], texts.back().columns));
    }
  }
  // A cell in the columns of its column, cut or filled.
  // The cell's escapes are `base` and then `own`.
  const auto put = [&](std::string& line, int& used, const Shown& cell, std::size_t k, std::string_view base,
                       std::string_view own) {
    const bool right = frame.columns[visible[k]].right;
    const std::string_view text = std::string_view(made).substr(cell.at, cell.size);
    const int room = width - used;
    // Blanks, the text and blanks, in the cell's escapes when there is anything to colour.
    const auto write = [&](std::size_t before, std::string_view part, std::size_t after) {
      const bool coloured = !(base.empty() && own.empty()) && before + part.size() + after > 0;
      if (coloured) {
        line += base;
        line += own;
      }
      line.append(before, ' ');
      line += part;
      line.append(after, ' ');
      if (coloured) line += "\x1b[0m";
    };
    if (cell.columns == static_cast<int>(cell.size) && cell.columns <= widths[k] && widths[k] > room && room > 0) {
      // An ASCII cell at the right edge, filled and cut there: its first `room` columns.
      const std::size_t space = static_cast<std::size_t>(widths[k] - cell.columns);
      const std::size_t fits = static_cast<std::size_t>(room);
      const std::size_t before = right ? std::min(space, fits) : 0;
      const std::string_view cut = text.substr(0, fits - before);
      write(before, cut, fits - before - cut.size());
      used = width;
      return false;
    }
    if (cell.columns > widths[k] || widths[k] > room || used >= width) {
      int columns = cell.columns;
      const std::string padded = Pad(text, columns, widths[k], right);
      return Put(line, used, width, padded, columns, std::string(base) += own);
    }
    // Whole and uncut, as most cells are: written in place.
    const std::size_t space = static_cast<std::size_t>(widths[k] - cell.columns);
    write(right ? space : 0, text, right ? 0 : space);
    used += widths[k];
    return used < width;
  };
  std::vector<std::pair<COLORREF, std::string>> sgrs;  // the colours met, as escapes
  const auto sgrOf = [&](COLORREF c) -> const std::string& {
    for (const auto& [known, escapes] : sgrs)
      if (known == c) return escapes;
    sgrs.emplace_back(c, Sgr(c, colors));
    return sgrs.back().second;
  };
  // Two spaces between columns when everything fits so, one otherwise.
  int total = 2;
  for (int w : widths) total += w + 2;
  const std::string_view gap = total - 2 <= width ? "  " : " ";

  const int gapColumns = static_cast<int>(gap.size());
  const bool marked = !visible.empty() && visible[0] == 0;  // the mark stands before the first column

  lines.reserve(static_cast<std::size_t>(height));
  std::string line;
  int used = 0;
  Put(line, used, width, "  ", 2, "");
  for (std::size_t k = 0; k < visible.size(); ++k) {
    if (k > 0 && !Put(line, used, width, gap, gapColumns, "")) break;
    if (!put(line, used, headings[k], k, "", "")) break;
  }
  lines.push_back(color ? Reversed(line, used, width) : line);

  for (int r = 0; r < shown && static_cast<int>(lines.size()) < height; ++r) {
    const auto& row = frame.rows[static_cast<std::size_t>(r)];
    const bool chosen = frame.first + r == selected;
    const std::string_view base = chosen && color ? "\x1b[7m" : "";
    line.clear();
    used = 0;
    // Before the first cell: '>' for the selected row without colours, the mark, or blanks.
    const bool mark = marked && !row.empty() && row[0].graphic;
    const std::string_view before = chosen && !color ? (mark ? ">*" : "> ") : mark ? "* " : "  ";
    const std::string_view beforeSgr = !(mark && color) ? base : chosen ? "\x1b[7m\x1b[1;33m" : "\x1b[1;33m";
    Put(line, used, width, before, 2, beforeSgr);
    for (std::size_t k = 0; k < visible.size(); ++k) {
      if (k > 0 && !Put(line, used, width, gap, gapColumns, base)) break;
      const ListCell* cell = visible[k] < row.size() ? &row[visible[k]] : nullptr;
      const std::string_view own = color && cell && cell->ownColor ? std::string_view(sgrOf(cell->color)) : "";
      if (!put(line, used, texts[static_cast<std::size_t>(r) * visible.size() + k], k, base, own)) break;
    }
    lines.push_back(chosen && color ? Reversed(line, used, width) : line);
  }
  const int above = frame.first, below = frame.count - frame.first - shown;
  if ((above > 0 || below > 0) && static_cast<int>(lines.size()) < height - 1) {
    line.clear();
    used = 0;
    const std::string up = above > 0 ? std::to_string(above) + " above" : "";
    const std::string down = below > 0 ? "+" + std::to_string(below) + " more" : "";
    Put(line, used, width, "  " + up + (above > 0 && below > 0 ? ", " : "") + down, "");
    lines.push_back(line);
  }
  if (static_cast<int>(lines.size()) < height) {
    while (static_cast<int>(lines.size()) < height - 1) lines.emplace_back();
    lines.push_back(StatusLine(frame.status, frame.hint, width));
  }
  return lines;
}

namespace {

// Digits three blocks wide and five high, each block two columns.
const char* const kBigGlyphs[11][5] = {
    {"###", "# #", "# #", "# #", "###"}, {" # ", "## ", " # ", " # ", "###"}, {"###", "  #", "###", "#  ", "###"},
    {"###", "  #", "###", "  #", "###"}, {"# #", "# #", "###", "  #", "  #"}, {"###", "#  ", "###", "  #", "###"},
    {"###", "#  ", "###", "# #", "###"}, {"###", "  #", "  #", "  #", "  #"}, {"###", "# #", "###", "# #", "###"},
    {"###", "# #", "###", "  #", "###"}, {"   ", "   ", "###", "   ", "   "}};
constexpr int kBigHeight = 5;
constexpr int kBigAdvance = 8;  // six columns and two between
constexpr const char* kFull = "\xE2\x96\x88";
// One eighth to seven eighths of a cell, from the bottom.
const char* const kEighths[8] = {" ", "\xE2\x96\x81", "\xE2\x96\x82", "\xE2\x96\x83", "\xE2\x96\x84", "\xE2\x96\x85", "\xE2\x96\x86", "\xE2\x96\x87"};

std::string Centred(const std::string& text, int width) {
  return std::string(static_cast<std::size_t>(std::max(0, (width - DisplayWidth(text)) / 2)), ' ') + text;
}

}  // namespace

std::vector<std::string> RenderNetwork(const NetworkView& view, int width, int height, TerminalColors colors) {
  std::vector<std::string> lines;
  if (width <= 0 || height <= 0) return lines;
  const bool color = colors != TerminalColors::None;
  std::string line;
  int used = 0;
  Put(line, used, width, "  " + TerminalSafe(view.name), "");
  lines.push_back(color ? Reversed(line, used, width) : line);

  // The figure as the large view shows it: the signal's number, "--" while out of range.
  std::string figure = TerminalSafe(view.signal);
  if (figure.empty() || figure.find_first_not_of("0123456789") != std::string::npos) figure = "--";
  const int chartMin = 3;
  const bool big = height >= 1 + 1 + kBigHeight + 1 + chartMin + 1 && width >= kBigAdvance * static_cast<int>(figure.size());
  lines.emplace_back();
  if (big) {
    for (int y = 0; y < kBigHeight; ++y) {
      std::string row;
      for (char d : figure) {
        const char* glyph = kBigGlyphs[d == '-' ? 10 : d - '0'][y];
        for (int x = 0; x < 3; ++x) row += glyph[x] == '#' ? std::string(kFull) + kFull : "  ";
        row += "  ";
      }
      row = FitColumns(Centred(row, width + 2), width);
      lines.push_back(color ? "\x1b[1m" + row + "\x1b[0m" : row);
    }
    lines.emplace_back();
  } else if (height >= 3) {
    lines.back() = FitColumns(Centred(figure, width), width);
  }

  // The chart between the figure and the bottom line, a scale of four columns at its left.
  const int chartTop = static_cast<int>(lines.size());
  const int rows = height - 1 - chartTop;
  const int columns = width - 5;
  if (rows >= 1 && columns >= 1) {
    const std::size_t n = std::min(view.history.size(), static_cast<std::size_t>(columns));
    const auto first = view.history.end() - static_cast<std::ptrdiff_t>(n);
    const std::string ink = color ? Sgr(RGB(0, 205, 0), colors) : "";
    for (int r = 0; r < rows; ++r) {
      std::string scale = r == 0 ? "   0" : r == rows - 1 ? "-100" : "    ";
      std::string bars(static_cast<std::size_t>(columns) - n, ' ');
      for (auto it = first; it != view.history.end(); ++it) {
        // Eighths of a row above -100 dBm, the top of the chart being 0 dBm.
        const int level = std::clamp(*it + 100, 0, 100) * rows * 8 / 100;
        const int here = std::clamp(level - (rows - 1 - r) * 8, 0, 8);
        bars += here == 8 ? kFull : kEighths[here];
      }
      lines.push_back(scale + " " + (ink.empty() ? bars : ink + bars + "\x1b[0m"));
    }
  }
  while (static_cast<int>(lines.size()) < height - 1) lines.emplace_back();
  if (static_cast<int>(lines.size()) < height) lines.push_back(StatusLine(view.status, view.hint, width));
  lines.resize(static_cast<std::size_t>(height));
  return lines;
}

std::vector<TextKey> DecodeKeys(std::string_view b) {
  std::vector<TextKey> keys;
  const std::size_t n = b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = b[i];
    if (c == 'q' || c == 'Q' || c == 0x03) keys.push_back(TextKey::Quit);
    else if (c == '\r' || c == '\n') keys.push_back(TextKey::Enter);
    if (c != 0x1b) continue;
    if (i + 1 == n) {
      keys.push_back(TextKey::Escape);  // on its own
      continue;
    }
    const char kind = b[i + 1];
    if (kind != '[' && kind != 'O') continue;  // Alt with a key: nothing here
    std::size_t j = i + 2;
    if (kind == '[' && j < n && b[j] == 'M') {  // a mouse report of the old form: three bytes
      if (j + 1 < n && (b[j + 1] == 96 || b[j + 1] == 97)) keys.push_back(b[j + 1] == 96 ? TextKey::WheelUp : TextKey::WheelDown);
      i = std::min(n - 1, j + 3);
      continue;
    }
    while (j < n && !(b[j] >= 0x40 && b[j] <= 0x7E)) ++j;
    if (j == n) break;
    const std::string_view params = b.substr(i + 2, j - i - 2);
    const char final = b[j];
    i = j;
    if (!params.empty() && params[0] == '<') {  // an SGR mouse report: 64 and 65 are the wheel
      const std::string_view button = params.substr(1, params.find(';') - 1);
      if ((final == 'M') && (button == "64" || button == "65")) keys.push_back(button == "64" ? TextKey::WheelUp : TextKey::WheelDown);
      continue;
    }
    switch (final) {
      case 'A': keys.push_back(TextKey::Up); break;
      case 'B': keys.push_back(TextKey::Down); break;
      case 'C': keys.push_back(TextKey::Right); break;
      case 'D': keys.push_back(TextKey::Left); break;
      case 'H': keys.push_back(TextKey::Home); break;
      case 'F': keys.push_back(TextKey::End); break;
      case '~':
        if (params == "1" || params == "7") keys.push_back(TextKey::Home);
        else if (params == "4" || params == "8") keys.push_back(TextKey::End);
        else if (params == "5") keys.push_back(TextKey::PageUp);
        else if (params == "6") keys.push_back(TextKey::PageDown);
        break;
      default: break;
    }
  }
  return keys;
}

int TerminalScreen::Attr(const std::string& escapes) {
  const auto it = std::find(attrs_.begin(), attrs_.end(), escapes);
  if (it != attrs_.end()) return static_cast<int>(it - attrs_.begin());
  attrs_.push_back(escapes);
  return static_cast<int>(attrs_.size()) - 1;
}

namespace {

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (k) out += digits[--k];
}

}  // namespace

bool TerminalScreen::SameClusters(const Line& a, const Line& b, int column) {
  const Cell& x = a.cells[static_cast<std::size_t>(column)];
  const Cell& y = b.cells[static_cast<std::size_t>(column)];
  return x.attr == y.attr && (x.glyph & 0xFF) == kCluster && (y.glyph & 0xFF) == kCluster &&
         a.clusters[x.glyph >> 8] == b.clusters[y.glyph >> 8];
}

void TerminalScreen::Append(std::string& out, const Line& line, const Cell& cell) {
  if ((cell.glyph & 0xFF) == kCluster) {
    out += line.clusters[cell.glyph >> 8];
    return;
  }
  for (std::uint32_t g = cell.glyph; g; g >>= 8) out += static_cast<char>(g & 0xFF);
}

std::string TerminalScreen::Update(const std::vector<std::string>& lines, int width, int height, bool clear) {
  if (width <= 0 || height <= 0) return {};
  std::string out;
  if (clear || static_cast<int>(cells_.size()) != height || cells_[0].cells.size() != static_cast<std::size_t>(width)) {
    out = "\x1b[0m\x1b[H\x1b[2J";
    cells_.assign(static_cast<std::size_t>(height), Line{std::vector<Cell>(static_cast<std::size_t>(width)), {}});
    lines_.assign(static_cast<std::size_t>(height), std::string());
  }
  static const std::string kBlankLine = " ";
  const Cell blank;
  const auto isBlank = [&](const Cell& c) { return c.glyph == blank.glyph && c.attr == blank.attr; };
  int attr = 0;  // what the terminal has set
  Line& row = row_;
  for (int r = 0; r < height; ++r) {
    const std::string& s = r < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(r)] : kBlankLine;
    std::string& made = lines_[static_cast<std::size_t>(r)];
    if (s == made) continue;  // the same line, the same cells
    made = s;
    // The line as cells: each character in the colour set before it.
    row.cells.assign(static_cast<std::size_t>(width), blank);
    row.clusters.clear();
    std::string sgr;
    int sgrAttr = 0;  // Attr(sgr), once a character stands in it
    bool sgrKnown = true;
    int col = 0;
    for (std::size_t i = 0, n = 0; i < s.size(); i += n) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b >= 0x20 && b < 0x80) {  // printable ASCII, most of a screen: one column, one byte
        if (col >= width) break;
        if (!sgrKnown) {
          sgrAttr = sgr.empty() ? 0 : Attr(sgr);
          sgrKnown = true;
        }
        // The whole run of it, as far as the line has room.
        const std::size_t most = std::min(static_cast<std::size_t>(width - col), s.size() - i);
        const auto* from = reinterpret_cast<const unsigned char*>(s.data() + i);
        Cell* to = row.cells.data() + col;
        n = 0;
        do {
          to[n] = Cell{from[n], sgrAttr};
          ++n;
        } while (n < most && static_cast<unsigned char>(from[n] - 0x20) < 0x60);
        col += static_cast<int>(n);
        continue;
      }
      if (b == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
        std::size_t j = i + 2;
        while (j < s.size() && !(s[j] >= 0x40 && s[j] <= 0x7E)) ++j;
        n = j + 1 - i;
        if (j < s.size() && s[j] == 'm') {
          if (j == i + 2 || s.compare(i, n, "\x1b[0m") == 0) sgr.clear();
          else sgr.append(s, i, n);
          sgrKnown = false;
        }
        continue;
      }
      const int w = WidthAt(s, i, n);
      if (w == 0) {
        int lead = col - 1;
        while (lead > 0 && row.cells[static_cast<std::size_t>(lead)].glyph == 0) --lead;
        if (lead >= 0) {
          Cell& c = row.cells[static_cast<std::size_t>(lead)];
          if ((c.glyph & 0xFF) != kCluster) {
            std::string text;
            Append(text, row, c);
            row.clusters.push_back(std::move(text));
            c.glyph = kCluster | static_cast<std::uint32_t>(row.clusters.size() - 1) << 8;
          }
          row.clusters[c.glyph >> 8].append(s, i, n);
        }
        continue;
      }
      if (col + w > width) break;
      if (!sgrKnown) {
        sgrAttr = sgr.empty() ? 0 : Attr(sgr);
        sgrKnown = true;
      }
      Cell& c = row.cells[static_cast<std::size_t>(col)];
      c.attr = sgrAttr;
      c.glyph = 0;
      bool packed = true;  // no byte that the number cannot stand for
      for (std::size_t k = n; k > 0; --k) {
        const auto byte = static_cast<unsigned char>(s[i + k - 1]);
        packed = packed && byte != 0;
        c.glyph = c.glyph << 8 | byte;
      }
      if (!packed || (c.glyph & 0xFF) == kCluster) {
        row.clusters.push_back(s.substr(i, n));
        c.glyph = kCluster | static_cast<std::uint32_t>(row.clusters.size() - 1) << 8;
      }
      if (w == 2) row.cells[static_cast<std::size_t>(col) + 1] = Cell{0, sgrAttr};
      col += w;
    }
    Line& old = cells_[static_cast<std::size_t>(r)];
    int tail = width;  // from here on the line is blank
    while (tail > 0 && isBlank(row.cells[static_cast<std::size_t>(tail) - 1])) --tail;
    int cursor = -1;  // the column the cursor stands at on this line, when known
    // Without characters with combining marks, equal numbers are equal cells: the unchanged ones
    // are passed over as such.
    const bool plain = row.clusters.empty() && old.clusters.empty();
    for (int c = 0; c < width; ++c) {
      if (plain) {
        while (c < width && row.cells[static_cast<std::size_t>(c)] == old.cells[static_cast<std::size_t>(c)]) ++c;
        if (c == width) break;
      }
      if (Same(row, old, c)) continue;
      // A run of changes, with gaps of up to three unchanged cells written over rather than jumped.
      int start = c;
      if (start > 0 && row.cells[static_cast<std::size_t>(start)].glyph == 0) --start;  // a wide character's right half
      int last = c;
      for (int k = c + 1; k < width && k <= last + 4; ++k)
        if (!Same(row, old, k)) last = k;
      if (cursor != start) {
        out += "\x1b[";
        AppendNumber(out, r + 1);
        out += ';';
        AppendNumber(out, start + 1);
        out += 'H';
      }
      const int end = std::min(last + 1, tail);
      for (int k = start; k < end; ++k) {
        const Cell& cell = row.cells[static_cast<std::size_t>(k)];
        if (cell.glyph == 0) continue;
        if (cell.attr != attr) {
          out += "\x1b[0m";
          out += attrs_[static_cast<std::size_t>(cell.attr)];
          attr = cell.attr;
        }
        Append(out, row, cell);
      }
      if (last + 1 > tail) {
        if (attr != 0) out += "\x1b[0m";
        attr = 0;
        out += "\x1b[K";  // the rest of the line blank
        break;
      }
      cursor = end;
      c = last;
    }
    old.cells.swap(row.cells);
    old.clusters.swap(row.clusters);
  }
  if (attr != 0) out += "\x1b[0m";
  return out;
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
