#include "platform/host/text/list_reader.h"

#include <algorithm>

#include "platform/base/ustring.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/controls/commctrl.h"
#include "platform/ui/window.h"

namespace {

constexpr int kMaxColumns = 64;
constexpr int kMaxCell = 512;
constexpr int kRowHeight = 32;  // the cells' height as the owner sees it

HWND FindIn(HWND h) {
  if (!IsWindowVisible(h)) return nullptr;
  if (IsListView(h)) return h;
  for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (HWND f = FindIn(c)) return f;
  return nullptr;
}

// Who hears of the list's custom drawing, and as whom: asked once a reading.
struct DrawNotifier {
  HWND list;
  UINT_PTR id;
  HWND owner;
};

LRESULT SendCustomDraw(const DrawNotifier& to, NMLVCUSTOMDRAW& cd, DWORD stage) {
  cd.nmcd.hdr.hwndFrom = to.list;
  cd.nmcd.hdr.idFrom = to.id;
  cd.nmcd.hdr.code = NM_CUSTOMDRAW;
  cd.nmcd.dwDrawStage = stage;
  if (!to.owner) return CDRF_DODEFAULT;
  return SendMessage(to.owner, WM_NOTIFY, to.id, reinterpret_cast<LPARAM>(&cd));
}

}  // namespace

bool IsListView(HWND h) { return WideCompareNoCase(GetClassNameString(h), u"SysListView32") == 0; }

HWND FindVisibleListView() {
  HWND desktop = GetDesktopWindow();
  for (HWND t = desktop ? GetWindow(desktop, GW_CHILD) : nullptr; t; t = GetWindow(t, GW_HWNDNEXT))
    if (HWND f = FindIn(t)) return f;
  return nullptr;
}

std::vector<ListColumn> ListColumns(HWND list) {
  std::vector<ListColumn> out;
  for (int i = 0; i < kMaxColumns; ++i) {
    char16_t buffer[kMaxCell] = {};
    LVCOLUMNW col;
    col.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_FMT;
    col.pszText = buffer;
    col.cchTextMax = kMaxCell;
    if (!SendMessage(list, LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col))) break;
    buffer[kMaxCell - 1] = 0;
    ListColumn c;
    c.heading.assign(buffer, WideLength(buffer));
    c.width = std::max(0, col.cx);
    c.right = (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT;
    out.push_back(std::move(c));
  }
  return out;
}

void ReadCellText(HWND list, int item, int column, std::u16string& into) {
  char16_t buffer[kMaxCell];
  buffer[0] = 0;
  LVITEMW it;
  it.iSubItem = column;
  it.pszText = buffer;
  it.cchTextMax = kMaxCell;
  // The answer is the length of what the list copied; a list that points at its own text instead
  // is read up to its terminator.
  const auto copied = static_cast<std::size_t>(
      std::clamp<LRESULT>(SendMessage(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&it)), 0, kMaxCell - 1));
  if (it.pszText == buffer) {
    into.assign(buffer, copied);
    return;
  }
  const char16_t* text = it.pszText ? it.pszText : u"";
  std::size_t n = 0;
  while (n < kMaxCell - 1 && text[n]) ++n;
  into.assign(text, n);
}

std::u16string ListCellText(HWND list, int item, int column) {
  std::u16string text;
  ReadCellText(list, item, column, text);
  return text;
}

std::vector<std::vector<std::u16string>> ListTexts(HWND list) {
  const int columns = std::max<int>(static_cast<int>(ListColumns(list).size()), 1);
  const int count = std::max(0, static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0)));
  std::vector<std::vector<std::u16string>> rows(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < columns; ++c) rows[static_cast<std::size_t>(i)].push_back(ListCellText(list, i, c));
  return rows;
}

std::vector<std::vector<ListCell>> ReadListCells(HWND list, const std::vector<ListColumn>& columns, int first, int count) {
  std::vector<std::vector<ListCell>> rows;
  ReadListCells(list, columns, first, count, rows);
  return rows;
}

void ReadListCells(HWND list, const std::vector<ListColumn>& columns, int first, int count,
                   std::vector<std::vector<ListCell>>& rows) {
  rows.resize(static_cast<std::size_t>(std::max(0, count)));
  if (count <= 0) return;
  COLORREF listText = static_cast<COLORREF>(SendMessage(list, LVM_GETTEXTCOLOR, 0, 0));
  if (listText == CLR_DEFAULT) listText = GetSysColor(COLOR_WINDOWTEXT);
  COLORREF listBk = static_cast<COLORREF>(SendMessage(list, LVM_GETTEXTBKCOLOR, 0, 0));
  if (listBk == CLR_DEFAULT || listBk == CLR_NONE) listBk = GetSysColor(COLOR_WINDOW);

  // The owner draws into a scratch bitmap that shows nothing: one pixel, clipped away, so that
  // its drawing (the signal bars) costs no more than drawing on a covered window. The cells stand
  // on one row as wide as the columns.
  int total = 0;
  for (const ListColumn& c : columns) total += std::max(0, c.width);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = dc ? CreateCompatibleBitmap(dc, 1, 1) : nullptr;
  HGDIOBJ old = bitmap ? SelectObject(dc, bitmap) : nullptr;
  if (dc) IntersectClipRect(dc, 0, 0, 0, 0);

  const DrawNotifier owner{list, static_cast<UINT_PTR>(GetDlgCtrlID(list)), GetParent(list)};
  NMLVCUSTOMDRAW cd;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = RECT{0, 0, total, kRowHeight};
  const LRESULT listResult = SendCustomDraw(owner, cd, CDDS_PREPAINT);
  for (int item = first; item < first + count; ++item) {
    // Each row's cells are read into those of the reading before, whose texts keep their room.
    std::vector<ListCell>& row = rows[static_cast<std::size_t>(item - first)];
    row.resize(columns.size());
    cd.nmcd.rc = RECT{0, 0, total, kRowHeight};
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
    cd.iSubItem = 0;
    cd.clrText = listText;
    cd.clrTextBk = listBk;
    LRESULT itemResult = CDRF_DODEFAULT;
    if (!(listResult & CDRF_SKIPDEFAULT) && (listResult & CDRF_NOTIFYITEMDRAW))
      itemResult = SendCustomDraw(owner, cd, CDDS_ITEMPREPAINT);
    const bool rowSkipped = (listResult & CDRF_SKIPDEFAULT) || (itemResult & CDRF_SKIPDEFAULT);
    const COLORREF rowText = cd.clrText == CLR_DEFAULT ? listText : cd.clrText;
    const COLORREF rowBk = cd.clrTextBk == CLR_DEFAULT ? listBk : cd.clrTextBk;
    int x = 0;
    for (std::size_t col = 0; col < columns.size(); ++col) {
      ListCell& cell = row[col];
      cell.color = rowText;
      cell.skipped = rowSkipped;
      cell.graphic = false;
      const RECT box{x, 0, x + columns[col].width, kRowHeight};
      x += columns[col].width;
      if (!rowSkipped && (itemResult & CDRF_NOTIFYSUBITEMDRAW)) {
        cd.nmcd.rc = box;
        cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
        cd.iSubItem = static_cast<int>(col);
        cd.clrText = rowText;
        cd.clrTextBk = rowBk;
        const LRESULT cellResult = SendCustomDraw(owner, cd, CDDS_ITEMPREPAINT | CDDS_SUBITEM);
        cell.skipped = (cellResult & CDRF_SKIPDEFAULT) != 0;
        if (cd.clrText != CLR_DEFAULT) cell.color = cd.clrText;
        cell.graphic = cd.nmcd.rc.left > box.left;
      }
      cell.ownColor = cell.color != listText;
      if (cell.skipped) cell.text.clear();
      else ReadCellText(list, item, static_cast<int>(col), cell.text);
    }
  }
  if (old) SelectObject(dc, old);
  if (bitmap) DeleteObject(bitmap);
  if (dc) DeleteDC(dc);
}
