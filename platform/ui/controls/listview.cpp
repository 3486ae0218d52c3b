// "SysListView32" in report view: a header of columns above rows that the control draws but does not
// store. It keeps only the item count; each cell's text is asked of the parent with LVN_GETDISPINFOW
// when the cell is drawn, so a refresh costs one count update and only visible rows are ever asked.
// Custom drawing (NM_CUSTOMDRAW) lets the parent colour rows and cells, draw into them and narrow a
// cell's text rectangle. Rows scroll vertically by whole rows and horizontally by pixels, with scroll
// bar children or by dragging the rows. Taps report NM_CLICK (the second of a double tap NM_DBLCLK);
// headings do nothing when tapped and nothing is ever sorted or selected.
#include "platform/ui/controls/listview.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/ustring.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/system.h"

namespace ctl {
namespace {

constexpr int kTextMax = 260;       // the buffer each LVN_GETDISPINFOW request gets
constexpr int kForeignTextMax = 1024;  // a handler's own text pointer is read no further
constexpr int kCellPadding = 2;
constexpr int kDragThreshold = 4;
constexpr int kLineWidth = 10;     // one horizontal scroll step
constexpr int kMaxItems = 1000000;      // keeps every row's pixel offset within an int
constexpr int kMaxColumnWidth = 32767;  // and the columns' total width
constexpr UINT_PTR kVBarId = 1;
constexpr UINT_PTR kHBarId = 2;

struct Column {
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  std::u16string text;
  int subItem = 0;
};

struct ListState {
  std::vector<Column> columns;
  int count = 0;
  int top = 0;
  int xOffset = 0;
  HFONT font = nullptr;
  int rowHeight = 0;
  int headerHeight = 0;
  COLORREF textColor = CLR_DEFAULT;
  COLORREF textBkColor = CLR_DEFAULT;
  COLORREF bkColor = CLR_DEFAULT;
  DWORD exStyle = 0;
  HWND vbar = nullptr;
  HWND hbar = nullptr;
  // The press being followed.
  bool pressed = false;
  bool inHeader = false;
  bool dragging = false;
  bool doubleTap = false;  // reported as NM_DBLCLK instead of NM_CLICK
  POINT downPt;
  int downTop = 0;
  int downX = 0;
  int keyRow = -1;  // the row the arrow keys have moved to; Enter taps it
};

struct Geometry {
  RECT client;
  RECT rows;  // the rows' area: below the header, beside and above the bars
  bool vbar = false;
  bool hbar = false;
  int perPage = 0;  // whole rows that fit
  int totalWidth = 0;
};

COLORREF Resolve(COLORREF c, int sys) { return c == CLR_DEFAULT ? GetSysColor(sys) : c; }

void Measure(ListState* st) {
  const int h = std::clamp(FontHeight(st->font), 1, 1000);
  st->rowHeight = h + 2;
  st->headerHeight = h + 4;
}

Geometry GeometryOf(HWND hwnd, const ListState* st) {
  Geometry g;
  GetClientRect(hwnd, &g.client);
  for (const Column& c : st->columns) g.totalWidth += c.cx;
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  const int w = RectWidth(g.client), h = RectHeight(g.client);
  const int header = (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? 0 : st->headerHeight;
  const bool noScroll = (StyleOf(hwnd) & LVS_NOSCROLL) != 0;
  const int row = std::max(1, st->rowHeight);
  // Each bar takes room from the other's direction, so decide twice.
  for (int pass = 0; pass < 2 && !noScroll; ++pass) {
    g.hbar = g.totalWidth > w - (g.vbar ? bar : 0);
    const int avail = h - header - (g.hbar ? bar : 0);
    g.vbar = st->count > std::max(0, avail / row);
  }
  g.rows = RECT{0, header, std::max(0, w - (g.vbar ? bar : 0)), std::max(header, h - (g.hbar ? bar : 0))};
  g.perPage = std::max(0, RectHeight(g.rows) / row);
  return g;
}

int MaxTop(const ListState* st, const Geometry& g) { return std::max(0, st->count - std::max(1, g.perPage)); }
int MaxX(const Geometry& g) { return std::max(0, g.totalWidth - RectWidth(g.rows)); }

void PlaceBar(HWND hwnd, HWND& bar, bool show, bool vertical, const RECT& r, int max, int page, int pos) {
  if (!show) {
    if (bar) ShowWindow(bar, SW_HIDE);
    return;
  }
  if (!bar) {
    bar = CreateWindowEx(0, WC_SCROLLBAR, nullptr, WS_CHILD | (vertical ? SBS_VERT : SBS_HORZ), r.left, r.top,
                         RectWidth(r), RectHeight(r), hwnd,
                         reinterpret_cast<HMENU>(vertical ? kVBarId : kHBarId), nullptr, nullptr);
    if (!bar) return;
  } else {
    MoveWindow(bar, r.left, r.top, RectWidth(r), RectHeight(r), TRUE);
  }
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  si.nMin = 0;
  si.nMax = std::max(0, max);
  si.nPage = static_cast<UINT>(std::max(0, page));
  si.nPos = pos;
  SetScrollInfo(bar, SB_CTL, &si, TRUE);
  if (!IsWindowVisible(bar)) ShowWindow(bar, SW_SHOWNA);
}

// Fits the scroll positions to the content and shows, places and sets the bars.
void UpdateBars(HWND hwnd, ListState* st) {
  const Geometry g = GeometryOf(hwnd, st);
  st->top = std::clamp(st->top, 0, MaxTop(st, g));
  st->xOffset = std::clamp(st->xOffset, 0, MaxX(g));
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  const RECT v{g.rows.right, 0, g.rows.right + bar, g.rows.bottom};
  const RECT h{0, g.rows.bottom, g.rows.right, g.rows.bottom + bar};
  PlaceBar(hwnd, st->vbar, g.vbar, true, v, st->count - 1, g.perPage, st->top);
  PlaceBar(hwnd, st->hbar, g.hbar, false, h, g.totalWidth - 1, RectWidth(g.rows), st->xOffset);
}

// Rows from `from` up to and including `to` (-1: to the bottom).
void InvalidateRows(HWND hwnd, const ListState* st, int from, int to = -1) {
  const Geometry g = GeometryOf(hwnd, st);
  RECT r = g.rows;
  // Rows are clamped to the visible ones before they become pixels.
  const int shown = g.perPage + 1;
  if (from > st->top) r.top = std::min<LONG>(r.bottom, g.rows.top + std::min(from - st->top, shown) * st->rowHeight);
  if (to >= 0)
    r.bottom = std::clamp<LONG>(g.rows.top + std::clamp(to + 1 - st->top, 0, shown) * st->rowHeight, r.top, g.rows.bottom);
  if (r.bottom > r.top) InvalidateRect(hwnd, &r, FALSE);
}

void ScrollTo(HWND hwnd, ListState* st, int top, int x) {
  const Geometry g = GeometryOf(hwnd, st);
  top = std::clamp(top, 0, MaxTop(st, g));
  x = std::clamp(x, 0, MaxX(g));
  if (top == st->top && x == st->xOffset) return;
  const bool horizontal = x != st->xOffset;
  st->top = top;
  st->xOffset = x;
  if (st->vbar) SetScrollPos(st->vbar, SB_CTL, top, TRUE);
  if (st->hbar) SetScrollPos(st->hbar, SB_CTL, x, TRUE);
  RECT r = g.rows;
  if (horizontal) r.top = 0;  // the header moves along
  InvalidateRect(hwnd, &r, FALSE);
}

// ---- texts ------------------------------------------------------------------------------------------

// Asks the owner for the cell's text in `buffer` of `capacity` characters; the text is in `buffer`
// or in the handler's own storage, which the caller reads before it sends another notification.
std::u16string_view AskCellText(HWND hwnd, int item, int subItem, char16_t* buffer, std::size_t capacity) {
  NMLVDISPINFOW info;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = item;
  info.item.iSubItem = subItem;
  info.item.pszText = buffer;
  info.item.cchTextMax = static_cast<int>(capacity);
  Notify(hwnd, LVN_GETDISPINFOW, &info);
  const char16_t* text = info.item.pszText;
  if (!text || text == LPSTR_TEXTCALLBACKW) return {};
  // The buffer is read within its size whatever the handler wrote; a pointer of the handler's own
  // only up to its terminator, and never beyond a generous bound.
  const std::size_t limit = text == buffer ? capacity - 1 : static_cast<std::size_t>(kForeignTextMax);
  std::size_t n = 0;
  while (n < limit && text[n]) ++n;
  return {text, n};
}

// The buffer the cells of one paint are asked in, zero before each request up to where the last
// text ended (its terminator), or whole after an owner answered with storage of its own: clearing
// it whole for every cell was a good part of a cell's cost.
class CellTexts {
 public:
  std::u16string_view Ask(HWND hwnd, int item, int subItem) {
    std::fill_n(buffer_.begin(), used_, u'\0');
    const std::u16string_view text = AskCellText(hwnd, item, subItem, buffer_.data(), buffer_.size());
    // A handler that answers with storage of its own may still have written into the buffer.
    used_ = text.data() == buffer_.data() ? std::min(text.size() + 1, buffer_.size()) : buffer_.size();
    return text;
  }

 private:
  std::array<char16_t, kTextMax> buffer_{};
  std::size_t used_ = 0;
};

// The cell's text into a caller's buffer of `capacity` (> 0) characters, terminated; its length.
// The owner writes there directly, as much as our own buffer would take, rather than into ours to
// be copied again (a terminal reads every cell this way); a text of the handler's own is copied in.
std::size_t CellTextInto(HWND hwnd, int item, int subItem, LPWSTR buffer, int capacity) {
  const auto size = static_cast<std::size_t>(capacity);
  buffer[0] = u'\0';  // an owner that writes nothing leaves the cell empty
  const std::u16string_view text =
      AskCellText(hwnd, item, subItem, buffer, std::min(size, static_cast<std::size_t>(kTextMax)));
  if (text.data() == buffer) {
    buffer[text.size()] = u'\0';
    return text.size();
  }
  WideCopy(buffer, size, text);
  return std::min(text.size(), size - 1);
}

// ---- painting ---------------------------------------------------------------------------------------

UINT ColumnFormat(int fmt) {
  switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
  }
}

// A cell's text inside its padding. The DC is clipped to the band or row the cell is in, and
// DrawText clips to its own rectangle: the text needs no clip of its own.
void DrawCellText(HDC dc, std::u16string_view text, RECT r, UINT align) {
  if (text.empty()) return;
  r.left += kCellPadding;
  r.right -= kCellPadding;
  if (r.right <= r.left) return;
  constexpr UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  DrawText(dc, text.data(), static_cast<int>(text.size()), &r, align | kFormat);
}

// Clips the DC to a band of the list for the life of the object.
class ClipScope {
 public:
  ClipScope(HDC dc, const RECT& r) : dc_(dc), saved_(SaveDC(dc)) { IntersectClipRect(dc, r.left, r.top, r.right, r.bottom); }
  ~ClipScope() { RestoreDC(dc_, saved_); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  HDC dc_;
  int saved_;
};

void PaintHeader(HDC dc, const ListState* st, const Geometry& g) {
  if (g.rows.top <= 0) return;
  RECT band{0, 0, g.rows.right, g.rows.top};
  ClipScope inBand(dc, band);
  FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  HBRUSH line = GetSysColorBrush(COLOR_BTNSHADOW);
  int x = -st->xOffset;
  for (const Column& c : st->columns) {
    const RECT cell{x, 0, x + c.cx, band.bottom - 1};
    x += c.cx;
    if (cell.right <= 0 || cell.left >= band.right) continue;
    RECT text = cell;
    text.left += 2;
    DrawCellText(dc, c.text, text, ColumnFormat(c.fmt));
    RECT sep{cell.right - 1, 2, cell.right, band.bottom - 3};
    FillRect(dc, &sep, line);
  }
  RECT bottom{0, band.bottom - 1, band.right, band.bottom};
  FillRect(dc, &bottom, line);
}

LRESULT SendCustomDraw(HWND hwnd, NMLVCUSTOMDRAW* cd, DWORD stage) {
  cd->nmcd.dwDrawStage = stage;
  return Notify(hwnd, NM_CUSTOMDRAW, cd);
}

// A pre-paint notification whose handler may change the DC (clipped to the row): its changes are
// undone afterwards, and a font it selected with CDRF_NEWFONT comes back in `font` for the
// control's own drawing.
LRESULT SendPrePaint(HWND hwnd, HDC dc, NMLVCUSTOMDRAW* cd, DWORD stage, HFONT* font) {
  SaveDC(dc);
  const LRESULT result = SendCustomDraw(hwnd, cd, stage);
  if (result & CDRF_NEWFONT) *font = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
  RestoreDC(dc, -1);
  return result;
}

// What a row draws, and what its handler draws before it, stays in the row (one clip for the row:
// a clip per cell was a good part of a repaint); post-paint notifications get the paint's DC.
void PaintRow(HWND hwnd, HDC dc, const ListState* st, const Geometry& g, int item, LRESULT listResult, CellTexts& texts) {
  const int y = g.rows.top + (item - st->top) * st->rowHeight;
  const COLORREF defaultText = Resolve(st->textColor, COLOR_WINDOWTEXT);
  const COLORREF defaultBk = st->textBkColor == CLR_DEFAULT ? Resolve(st->bkColor, COLOR_WINDOW) : st->textBkColor;
  RECT rowArea{g.rows.left, y, g.rows.right, y + st->rowHeight};
  std::optional<ClipScope> inRow(std::in_place, dc, rowArea);
  const COLORREF rowFill = Resolve(st->bkColor, COLOR_WINDOW);
  FillSolid(dc, rowArea, rowFill);
  // The cells' texts are drawn over their backgrounds; a handler's change comes undone before them.
  SetBkMode(dc, TRANSPARENT);

  NMLVCUSTOMDRAW cd;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = RECT{-st->xOffset, y, g.totalWidth - st->xOffset, y + st->rowHeight};
  cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
  cd.clrText = defaultText;
  cd.clrTextBk = defaultBk;
  LRESULT itemResult = CDRF_DODEFAULT;
  HFONT rowFont = nullptr;
  if (listResult & CDRF_NOTIFYITEMDRAW) itemResult = SendPrePaint(hwnd, dc, &cd, CDDS_ITEMPREPAINT, &rowFont);
  if (itemResult & CDRF_SKIPDEFAULT) return;
  const COLORREF rowText = cd.clrText == CLR_DEFAULT ? defaultText : cd.clrText;
  const COLORREF rowBk = cd.clrTextBk == CLR_DEFAULT ? defaultBk : cd.clrTextBk;

  int x = -st->xOffset;
  for (const Column& c : st->columns) {
    const RECT cell{x, y, x + c.cx, y + st->rowHeight};
    x += c.cx;
    RECT visible;
    if (!IntersectRect(&visible, &cell, &rowArea)) continue;
    RECT textRect = cell;
    COLORREF text = rowText, bk = rowBk;
    bool postPaint = false;
    HFONT cellFont = rowFont;
    if (itemResult & CDRF_NOTIFYSUBITEMDRAW) {
      cd.nmcd.rc = cell;
      cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
      cd.iSubItem = c.subItem;
      cd.clrText = rowText;
      cd.clrTextBk = rowBk;
      const LRESULT cellResult = SendPrePaint(hwnd, dc, &cd, CDDS_ITEMPREPAINT | CDDS_SUBITEM, &cellFont);
      if (cellResult & CDRF_SKIPDEFAULT) continue;
      // The handler may have narrowed the cell (to draw beside the text); never widened past it.
      IntersectRect(&textRect, &cd.nmcd.rc, &cell);
      if (cd.clrText != CLR_DEFAULT) text = cd.clrText;
      if (cd.clrTextBk != CLR_DEFAULT) bk = cd.clrTextBk;
      postPaint = (cellResult & CDRF_NOTIFYPOSTPAINT) != 0;
    }
    RECT fill;
    if (bk != CLR_NONE && bk != rowFill && IntersectRect(&fill, &textRect, &rowArea)) FillSolid(dc, fill, bk);
    SetTextColor(dc, text);
    {
      FontScope handlersFont(dc, cellFont);
      DrawCellText(dc, texts.Ask(hwnd, item, c.subItem), textRect, ColumnFormat(c.fmt));
    }
    if (postPaint) {
      cd.nmcd.rc = cell;
      inRow.reset();
      SendCustomDraw(hwnd, &cd, CDDS_ITEMPOSTPAINT | CDDS_SUBITEM);
      inRow.emplace(dc, rowArea);
    }
  }
  inRow.reset();
  if (itemResult & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.rc = RECT{-st->xOffset, y, g.totalWidth - st->xOffset, y + st->rowHeight};
    cd.iSubItem = 0;
    SendCustomDraw(hwnd, &cd, CDDS_ITEMPOSTPAINT);
  }
}

void Paint(HWND hwnd, ListState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  const Geometry g = GeometryOf(hwnd, st);
  FontScope font(dc, st->font);
  PaintHeader(dc, st, g);

  NMLVCUSTOMDRAW cd;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = g.client;
  const LRESULT listResult = SendCustomDraw(hwnd, &cd, CDDS_PREPAINT);
  if (!(listResult & CDRF_SKIPDEFAULT)) {
    // Only rows that are both visible and in the area being painted.
    const int row = std::max(1, st->rowHeight);
    const int first = st->top + std::max<int>(0, (ps.rcPaint.top - g.rows.top) / row);
    const int last = std::min(st->count, st->top + (RectHeight(g.rows) + row - 1) / row);
    CellTexts texts;
    for (int item = first; item < last; ++item) {
      if (g.rows.top + (item - st->top) * row >= ps.rcPaint.bottom) break;
      PaintRow(hwnd, dc, st, g, item, listResult, texts);
    }
    const int below = g.rows.top + (std::max(last, st->top) - st->top) * row;
    if (below < g.rows.bottom) FillSolid(dc, RECT{g.rows.left, below, g.rows.right, g.rows.bottom}, Resolve(st->bkColor, COLOR_WINDOW));
  }
  if (listResult & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.rc = g.client;
    SendCustomDraw(hwnd, &cd, CDDS_POSTPAINT);
  }
  if (st->keyRow >= st->top && st->keyRow < st->count && GetFocus() == hwnd && WindowSystem::FocusCuesShown()) {
    const int y = g.rows.top + (st->keyRow - st->top) * std::max(1, st->rowHeight);
    if (y < g.rows.bottom)
      WindowSystem::DrawFocusFrame(dc, RECT{g.rows.left, y, g.rows.right, std::min<LONG>(g.rows.bottom, y + st->rowHeight)});
  }
  if (g.vbar && g.hbar) {
    // The corner between the two bars.
    const RECT corner{g.rows.right, g.rows.bottom, g.client.right, g.client.bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
  EndPaint(hwnd, &ps);
}

// ---- hit testing ------------------------------------------------------------------------------------

// The item and column (by position) under a client point; item -1 when the point is on no row.
void HitTestAt(HWND hwnd, const ListState* st, LVHITTESTINFO* info) {
  const Geometry g = GeometryOf(hwnd, st);
  info->iItem = -1;
  info->iSubItem = 0;
  info->flags = LVHT_NOWHERE;
  const POINT pt = info->pt;
  if (pt.y < g.rows.top) {
    info->flags = LVHT_ABOVE;
    return;
  }
  if (pt.x < 0 || pt.x >= g.rows.right || pt.y >= g.rows.bottom) {
    info->flags = pt.x < 0 ? LVHT_TOLEFT : pt.x >= g.rows.right ? LVHT_TORIGHT : LVHT_BELOW;
    return;
  }
  const int item = st->top + (pt.y - g.rows.top) / std::max(1, st->rowHeight);
  const int x = pt.x + st->xOffset;
  if (item >= st->count || x >= g.totalWidth) return;
  int left = 0;
  for (std::size_t i = 0; i < st->columns.size(); ++i) {
    if (x < left + st->columns[i].cx) {
      info->iSubItem = static_cast<int>(i);
      break;
    }
    left += st->columns[i].cx;
  }
  info->iItem = item;
  info->flags = LVHT_ONITEMLABEL;
}

// ---- messages ---------------------------------------------------------------------------------------

int InsertColumn(HWND hwnd, ListState* st, int index, const LVCOLUMNW* lc) {
  if (!lc || index < 0) return -1;
  Column c;
  const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(index), st->columns.size());
  if (lc->mask & LVCF_FMT) c.fmt = lc->fmt;
  if (lc->mask & LVCF_WIDTH) c.cx = std::clamp(lc->cx, 0, kMaxColumnWidth);
  if ((lc->mask & LVCF_TEXT) && lc->pszText && lc->pszText != LPSTR_TEXTCALLBACKW) c.text = lc->pszText;
  c.subItem = (lc->mask & LVCF_SUBITEM) ? lc->iSubItem : static_cast<int>(at);
  st->columns.insert(st->columns.begin() + static_cast<std::ptrdiff_t>(at), c);
  UpdateBars(hwnd, st);
  InvalidateRect(hwnd, nullptr, FALSE);
  return static_cast<int>(at);
}

BOOL SetColumn(HWND hwnd, ListState* st, WPARAM index, const LVCOLUMNW* lc) {
  if (!lc || index >= st->columns.size()) return FALSE;
  Column& c = st->columns[index];
  if (lc->mask & LVCF_FMT) c.fmt = lc->fmt;
  if (lc->mask & LVCF_WIDTH) c.cx = std::clamp(lc->cx, 0, kMaxColumnWidth);
  if ((lc->mask & LVCF_TEXT) && lc->pszText && lc->pszText != LPSTR_TEXTCALLBACKW) c.text = lc->pszText;
  if (lc->mask & LVCF_SUBITEM) c.subItem = lc->iSubItem;
  UpdateBars(hwnd, st);
  InvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

BOOL GetColumn(const ListState* st, WPARAM index, LVCOLUMNW* lc) {
  if (!lc || index >= st->columns.size()) return FALSE;
  const Column& c = st->columns[index];
  if (lc->mask & LVCF_FMT) lc->fmt = c.fmt;
  if (lc->mask & LVCF_WIDTH) lc->cx = c.cx;
  if ((lc->mask & LVCF_TEXT) && lc->pszText && lc->cchTextMax > 0)
    WideCopy(lc->pszText, static_cast<std::size_t>(lc->cchTextMax), c.text);
  if (lc->mask & LVCF_SUBITEM) lc->iSubItem = c.subItem;
  return TRUE;
}

int HeadingWidth(const ListState* st, const Column& c) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = st->font ? SelectObject(dc, st->font) : nullptr;
  SIZE size{};
  GetTextExtentPoint32(dc, c.text.c_str(), static_cast<int>(c.text.size()), &size);
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx + 4 * kCellPadding + 2;
}

void SetItemCount(HWND hwnd, ListState* st, int count, LPARAM flags) {
  const int old = st->count;
  const RECT before = GeometryOf(hwnd, st).rows;
  st->count = std::clamp(count, 0, kMaxItems);
  UpdateBars(hwnd, st);
  // Owner data may change under any row, so every row is drawn again unless the caller says not;
  // the header only when a bar came or went and changed its width.
  if (flags & LVSICF_NOINVALIDATEALL) {
    InvalidateRows(hwnd, st, std::min(old, st->count));
    return;
  }
  const RECT after = GeometryOf(hwnd, st).rows;
  InvalidateRect(hwnd, EqualRect(&before, &after) ? &after : nullptr, FALSE);
}

BOOL ItemRect(HWND hwnd, const ListState* st, int item, int column, RECT* r) {
  if (!r || item < 0 || item >= st->count) return FALSE;
  const Geometry g = GeometryOf(hwnd, st);
  const int y = g.rows.top + (item - st->top) * st->rowHeight;
  *r = RECT{-st->xOffset, y, g.totalWidth - st->xOffset, y + st->rowHeight};
  if (column < 0) return TRUE;
  if (static_cast<std::size_t>(column) >= st->columns.size()) return FALSE;
  int x = -st->xOffset;
  for (int i = 0; i < column; ++i) x += st->columns[static_cast<std::size_t>(i)].cx;
  r->left = x;
  r->right = x + st->columns[static_cast<std::size_t>(column)].cx;
  return TRUE;
}

// The arrow keys (and page keys, Home, End) move the keyboard's row, scrolling it into view; Enter
// on it is a tap on it: NM_CLICK at the row's left, as the stylus would report it.
void OnKey(HWND hwnd, ListState* st, UINT vk) {
  if (st->count <= 0) return;
  const int perPage = std::max(1, GeometryOf(hwnd, st).perPage);
  const int from = std::clamp(st->keyRow, -1, st->count - 1);
  int to = from;
  switch (vk) {
    case VK_UP: to = from < 0 ? st->top : from - 1; break;
    case VK_DOWN: to = from < 0 ? st->top : from + 1; break;
    case VK_PRIOR: to = from - perPage; break;
    case VK_NEXT: to = from < 0 ? st->top + perPage - 1 : from + perPage; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = st->count - 1; break;
    case VK_RETURN: {
      if (from < 0) return;
      RECT r;
      ItemRect(hwnd, st, from, 0, &r);
      NMITEMACTIVATE click;
      click.iItem = from;
      click.iSubItem = 0;
      click.ptAction = POINT{r.left + 2, (r.top + r.bottom) / 2};
      Notify(hwnd, NM_CLICK, &click);
      return;
    }
    default: return;
  }
  to = std::clamp(to, 0, st->count - 1);
  st->keyRow = to;
  SendMessage(hwnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(to), FALSE);
  if (from >= 0) InvalidateRows(hwnd, st, from, from);
  InvalidateRows(hwnd, st, to, to);
}

void OnScroll(HWND hwnd, ListState* st, UINT message, WORD code, HWND bar) {
  const Geometry g = GeometryOf(hwnd, st);
  const bool vertical = message == WM_VSCROLL;
  const int page = vertical ? std::max(1, g.perPage) : std::max(1, static_cast<int>(RectWidth(g.rows)));
  const int line = vertical ? 1 : kLineWidth;
  const int now = vertical ? st->top : st->xOffset;
  int next = now;
  switch (code) {
    case SB_LINEUP: next = now - line; break;
    case SB_LINEDOWN: next = now + line; break;
    case SB_PAGEUP: next = now - page; break;
    case SB_PAGEDOWN: next = now + page; break;
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: next = vertical ? st->count : g.totalWidth; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS;
      if (bar && GetScrollInfo(bar, SB_CTL, &si)) next = si.nTrackPos;
      break;
    }
    default: return;
  }
  if (vertical) ScrollTo(hwnd, st, next, st->xOffset);
  else ScrollTo(hwnd, st, st->top, next);
}

LRESULT CALLBACK_ListView(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ManageState<ListState>(hwnd, message, wParam, lParam, &result)) {
    if (message == WM_NCCREATE) Measure(StateOf<ListState>(hwnd));
    return result;
  }
  ListState* st = StateOf<ListState>(hwnd);
  if (!st) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      // Nothing the list paints lies under its bars: a repaint of the rows need not repaint them.
      WindowSystem::KeepChildrenOutOfPaint(hwnd);
      UpdateBars(hwnd, st);
      return 0;
    case WM_SIZE:
      UpdateBars(hwnd, st);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      Measure(st);
      UpdateBars(hwnd, st);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);
    case WM_VSCROLL:
    case WM_HSCROLL:
      OnScroll(hwnd, st, message, LOWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT pt = PointOf(lParam);
      const Geometry g = GeometryOf(hwnd, st);
      SetFocus(hwnd);
      SetCapture(hwnd);
      st->pressed = true;
      st->inHeader = pt.y < g.rows.top;
      st->dragging = false;
      st->doubleTap = message == WM_LBUTTONDBLCLK;
      st->downPt = pt;
      st->downTop = st->top;
      st->downX = st->xOffset;
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!st->pressed || st->inHeader) return 0;
      const POINT pt = PointOf(lParam);
      if (!st->dragging && (std::abs(pt.x - st->downPt.x) > kDragThreshold || std::abs(pt.y - st->downPt.y) > kDragThreshold))
        st->dragging = true;
      if (st->dragging) {
        // The rows follow the stylus.
        const int rows = (st->downPt.y - pt.y) / std::max(1, st->rowHeight);
        ScrollTo(hwnd, st, st->downTop + rows, st->downX + (st->downPt.x - pt.x));
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!st->pressed) return 0;
      st->pressed = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      if (st->dragging || st->inHeader) return 0;
      NMITEMACTIVATE click;
      LVHITTESTINFO hit;
      hit.pt = st->downPt;
      HitTestAt(hwnd, st, &hit);
      click.iItem = hit.iItem;
      click.iSubItem = hit.iSubItem;
      click.ptAction = st->downPt;
      Notify(hwnd, st->doubleTap ? NM_DBLCLK : NM_CLICK, &click);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd) st->pressed = false;
      return 0;
    case WM_KEYDOWN:
      OnKey(hwnd, st, static_cast<UINT>(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      // Three rows a notch, as desktop lists scroll.
      ScrollTo(hwnd, st, st->top - static_cast<SHORT>(HIWORD(wParam)) * 3 / WHEEL_DELTA, st->xOffset);
      return 0;
    case LVM_GETITEMCOUNT:
      return st->count;
    case LVM_SETITEMCOUNT:
      SetItemCount(hwnd, st, static_cast<int>(std::min<WPARAM>(wParam, kMaxItems)), lParam);
      return TRUE;
    case LVM_DELETEALLITEMS:
      st->top = 0;
      SetItemCount(hwnd, st, 0, 0);
      return TRUE;
    case LVM_DELETEITEM:
      if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= st->count) return FALSE;
      SetItemCount(hwnd, st, st->count - 1, LVSICF_NOINVALIDATEALL);
      InvalidateRows(hwnd, st, static_cast<int>(wParam));
      return TRUE;
    case LVM_INSERTCOLUMNW:
      return InsertColumn(hwnd, st, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNW:
      return SetColumn(hwnd, st, wParam, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNW:
      return GetColumn(st, wParam, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
      if (wParam >= st->columns.size()) return FALSE;
      st->columns.erase(st->columns.begin() + static_cast<std::ptrdiff_t>(wParam));
      UpdateBars(hwnd, st);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    case LVM_GETCOLUMNWIDTH:
      return wParam < st->columns.size() ? st->columns[wParam].cx : 0;
    case LVM_SETCOLUMNWIDTH: {
      if (wParam >= st->columns.size()) return FALSE;
      Column& c = st->columns[wParam];
      const int width = static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))));
      // The two automatic widths (-1, -2) fit the heading: the cells' texts are not ours to measure.
      c.cx = std::min(width < 0 ? HeadingWidth(st, c) : width, kMaxColumnWidth);
      UpdateBars(hwnd, st);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case LVM_GETITEMTEXTW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (!item || !item->pszText || item->cchTextMax <= 0 || static_cast<int>(wParam) < 0 ||
          static_cast<int>(wParam) >= st->count)
        return 0;
      return static_cast<LRESULT>(CellTextInto(hwnd, static_cast<int>(wParam), item->iSubItem, item->pszText, item->cchTextMax));
    }
    case LVM_GETITEMW: {
      auto* item = reinterpret_cast<LVITEMW*>(lParam);
      if (!item || item->iItem < 0 || item->iItem >= st->count) return FALSE;
      if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0)
        CellTextInto(hwnd, item->iItem, item->iSubItem, item->pszText, item->cchTextMax);
      if (item->mask & LVIF_STATE) item->state = 0;
      return TRUE;
    }
    case LVM_GETTEXTCOLOR:
      return static_cast<LRESULT>(Resolve(st->textColor, COLOR_WINDOWTEXT));
    case LVM_SETTEXTCOLOR:
      st->textColor = static_cast<COLORREF>(lParam);
      return TRUE;
    case LVM_GETTEXTBKCOLOR:
      return static_cast<LRESULT>(st->textBkColor == CLR_DEFAULT ? Resolve(st->bkColor, COLOR_WINDOW) : st->textBkColor);
    case LVM_SETTEXTBKCOLOR:
      st->textBkColor = static_cast<COLORREF>(lParam);
      return TRUE;
    case LVM_GETBKCOLOR:
      return static_cast<LRESULT>(Resolve(st->bkColor, COLOR_WINDOW));
    case LVM_SETBKCOLOR:
      st->bkColor = static_cast<COLORREF>(lParam);
      return TRUE;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = st->exStyle;
      const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
      st->exStyle = (st->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
      return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return static_cast<LRESULT>(st->exStyle);
    case LVM_GETTOPINDEX:
      return st->top;
    case LVM_GETCOUNTPERPAGE:
      return GeometryOf(hwnd, st).perPage;
    case LVM_ENSUREVISIBLE: {
      const int item = static_cast<int>(wParam);
      if (item < 0 || item >= st->count) return FALSE;
      const int perPage = std::max(1, GeometryOf(hwnd, st).perPage);
      if (item < st->top) ScrollTo(hwnd, st, item, st->xOffset);
      else if (item >= st->top + perPage) ScrollTo(hwnd, st, item - perPage + 1, st->xOffset);
      return TRUE;
    }
    case LVM_SCROLL:
      ScrollTo(hwnd, st, st->top + static_cast<int>(lParam) / std::max(1, st->rowHeight),
               st->xOffset + static_cast<int>(wParam));
      return TRUE;
    case LVM_REDRAWITEMS:
      InvalidateRows(hwnd, st, static_cast<int>(wParam), std::max(static_cast<int>(wParam), static_cast<int>(lParam)));
      return TRUE;
    case LVM_UPDATE:
      InvalidateRows(hwnd, st, static_cast<int>(wParam), static_cast<int>(wParam));
      return TRUE;
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      return r ? ItemRect(hwnd, st, static_cast<int>(wParam), r->left == LVIR_BOUNDS ? -1 : 0, r) : FALSE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      return r ? ItemRect(hwnd, st, static_cast<int>(wParam), r->top, r) : FALSE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!info) return -1;
      HitTestAt(hwnd, st, info);
      return info->iItem;
    }
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything but the bars
    case WM_PAINT:
      Paint(hwnd, st);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterListViewClass() {
  RegisterControlClass(WC_LISTVIEW, CALLBACK_ListView, kExtraBytes);
}

}  // namespace ctl
