// What the text host writes: a list view's rows as a terminal screen (a heading line, the rows
// that fit with a count of those that do not, and the page's status texts below) or, for a pipe,
// as blocks of tab-separated rows. Pure functions of what was read from the list.
#pragma once

#include <string>
#include <vector>

#include "platform/host/text/list_reader.h"

// What the list showed at one moment.
struct ListFrame {
  bool found = false;  // a visible list view was there
  std::vector<ListColumn> columns;
  std::vector<std::vector<ListCell>> rows;  // the first rows of the list, as many as were read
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
// `colors` says so); the caller places them.
std::vector<std::string> RenderScreen(const ListFrame& frame, int width, int height, TerminalColors colors);
// How many rows a screen of `height` lines shows of `count`.
int RowsThatFit(int count, int height);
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
