// What the text host writes: a list view's rows as a terminal screen (a heading line, the rows
// that fit with a count of those that do not, and the page's status texts below), one network
// alone (its name, its signal as a big number and its history as a strip chart), or, for a pipe,
// blocks of tab-separated rows; the keys it reads; and the bytes that bring a terminal from one
// screen to the next. Pure functions of what was read from the list, but for the screen kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/text/list_reader.h"

// What the list showed at one moment.
struct ListFrame {
  bool found = false;  // a visible list view was there
  std::vector<ListColumn> columns;
  std::vector<std::vector<ListCell>> rows;  // rows of the list from `first`, as many as were read
  int first = 0;
  int count = 0;                            // the list's item count
  std::u16string status;                    // the page's left-aligned texts
  std::u16string hint;                      // its right-aligned texts
};
bool operator==(const ListFrame& a, const ListFrame& b);

enum class TerminalColors { None, Basic, Full };

// From the environment as `lookup` (getenv or a stand-in) gives it: none for NO_COLOR or a dumb
// terminal, 24-bit colour for COLORTERM truecolor or 24bit, the 16 basic colours otherwise.
template <typename Lookup>
TerminalColors ColorsFromEnvironment(Lookup lookup);

// The text as UTF-8 that a terminal shows as it is: control characters (C0, DEL, C1), the line
// and paragraph separators and the bidirectional controls become '?'. Names come off the air.
std::string TerminalSafe(std::u16string_view text);
// Terminal columns taken by a UTF-8 text from TerminalSafe: 2 for wide East Asian characters and
// emoji, 0 for combining marks, 1 otherwise.
int DisplayWidth(std::string_view utf8);
// The longest start of `utf8` that takes at most `columns` terminal columns.
std::string FitColumns(std::string_view utf8, int columns);

// The screen's lines (at most `height`, each at most `width` columns, with colour escapes when
// `colors` says so); the caller places them. The row `selected` (an index of the list, -1 for
// none) is shown in reverse, or with '>' before it without colours; `scrolled` columns after the
// first (the name, which stays) are scrolled off to the left.
std::vector<std::string> RenderScreen(const ListFrame& frame, int width, int height, TerminalColors colors,
                                      int selected = -1, int scrolled = 0);
// How many rows a screen of `height` lines shows of `count`.
int RowsThatFit(int count, int height);

// One network alone, as the device's large view and history view show it.
struct NetworkView {
  std::u16string name;
  std::u16string signal;     // the list's signal text: a number while the network is in range
  std::vector<int> history;  // dBm, one a scan, oldest first; -100 for a scan that missed it
  std::u16string status;
  std::u16string hint;
};
// Its name on the top line, the signal as a big number of block characters (or "--"), then the
// history as a strip chart of block characters, one column a scan with the newest at the right,
// from -100 dBm at the bottom to 0 at the top; the status and hint on the bottom line.
std::vector<std::string> RenderNetwork(const NetworkView& view, int width, int height, TerminalColors colors);

// Keys as the host acts on them.
enum class TextKey { Quit, Escape, Enter, Up, Down, PageUp, PageDown, Home, End, Left, Right, WheelUp, WheelDown };
// The keys in what the terminal sent: q and Ctrl-C quit; Escape alone is Escape; the escape
// sequences of the arrows, PgUp, PgDn, Home and End (CSI and SS3 forms), and the mouse wheel as
// SGR mouse reports; anything else is skipped.
std::vector<TextKey> DecodeKeys(std::string_view bytes);

// What the terminal shows, cell by cell, so that a new screen is written as only the cells that
// changed, as curses does.
class TerminalScreen {
 public:
  // The bytes that turn the screen into `lines` (as RenderScreen makes them, at most `width`
  // columns each, the rest of each line blank) on a terminal of that size. With `clear` (the
  // first screen, a new size, a terminal given back and taken again) it starts from a cleared one.
  std::string Update(const std::vector<std::string>& lines, int width, int height, bool clear);

 private:
  // A cell as a number: the UTF-8 bytes of its one character (none: the right half of the wide
  // character before it), or kCluster and the place in its line's `clusters` of a character with
  // combining marks; and the colouring it stands in.
  struct Cell {
    std::uint32_t glyph = ' ';
    int attr = 0;  // the escapes that colour it since the last reset, in attrs_
    bool operator==(const Cell&) const = default;
  };
  struct Line {
    std::vector<Cell> cells;
    std::vector<std::string> clusters;
  };
  static constexpr std::uint32_t kCluster = 0xFF;  // a byte no UTF-8 text starts with
  static bool Same(const Line& a, const Line& b, int column) {
    const Cell& x = a.cells[static_cast<std::size_t>(column)];
    const Cell& y = b.cells[static_cast<std::size_t>(column)];
    if (x.glyph == y.glyph && x.attr == y.attr && (x.glyph & 0xFF) != kCluster) return true;
    return SameClusters(a, b, column);
  }
  // Whether two cells are characters with combining marks, the same in the same colouring.
  static bool SameClusters(const Line& a, const Line& b, int column);
  static void Append(std::string& out, const Line& line, const Cell& cell);
  int Attr(const std::string& escapes);

  std::vector<Line> cells_;
  std::vector<std::string> lines_;         // what made each line of cells_
  std::vector<std::string> attrs_{""};     // the colourings seen, the first none
  Line row_;                                // the line being made, kept for its room
};
// One block of the piped form: each row's cells, sanitised, joined by tabs; then a blank line.
std::string RenderBlock(const std::vector<std::vector<std::u16string>>& rows);

// ---- implementation of the template ---------------------------------------------------------------
template <typename Lookup>
TerminalColors ColorsFromEnvironment(Lookup lookup) {
  auto value = [&](const char* name) {
    const char* v = lookup(name);
    return std::string(v ? v : "");
  };
  if (!value("NO_COLOR").empty()) return TerminalColors::None;
  const std::string term = value("TERM");
  if (term.empty() || term == "dumb") return TerminalColors::None;
  const std::string colorterm = value("COLORTERM");
  if (colorterm == "truecolor" || colorterm == "24bit") return TerminalColors::Full;
  return TerminalColors::Basic;
}
