// Reading a report list view from outside, as a host shows it: its columns, the text of each cell
// (asked of the list, which asks its owner, exactly as its painting does) and the look its owner
// gives each cell through custom drawing (text colour, and whether a graphic was drawn before the
// text). Used by the window dump and the text host.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/ui/messages.h"

struct ListColumn {
  std::u16string heading;
  int width = 0;  // pixels; 0 for a column the list does not show
  bool right = false;
};

struct ListCell {
  std::u16string text;
  COLORREF color = 0;      // the text colour the cell is drawn in
  bool ownColor = false;   // the owner chose a colour other than the list's own text colour
  bool graphic = false;    // the owner drew into the cell and moved its text to the right
  bool skipped = false;    // the owner drew the cell itself: no text of the list's
};

// The list views' class name.
bool IsListView(HWND h);
// The first visible list view in the window tree (topmost window first, depth first), or null.
HWND FindVisibleListView();
std::vector<ListColumn> ListColumns(HWND list);
// One cell's text by LVM_GETITEMTEXTW, at most 511 characters.
std::u16string ListCellText(HWND list, int item, int column);
void ReadCellText(HWND list, int item, int column, std::u16string& into);
// Every row's cell texts, as many cells a row as the list has columns (one when it has none).
std::vector<std::vector<std::u16string>> ListTexts(HWND list);
// The cells of `count` rows from `first`, with their texts and the owner's custom-draw answers.
// The owner's drawing lands in a scratch bitmap, never on the screen.
std::vector<std::vector<ListCell>> ReadListCells(HWND list, const std::vector<ListColumn>& columns, int first, int count);
// The same into `rows`, whose cells (and their texts' room) are used again: as many rows as read.
void ReadListCells(HWND list, const std::vector<ListColumn>& columns, int first, int count,
                   std::vector<std::vector<ListCell>>& rows);
