/*
 * Turns calls on the control classes into messages or window calls on the wrapped handle. Each
 * Create passes the platform's class name for its control to CWnd::Create, which does the rest.
 * Text returned as a CString is first fetched into a local buffer. Several list messages use one
 * structure for both request and answer, so its input fields must be set before the send.
 */
#include "platform/fw/afx_ctl.h"

#include <vector>

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CStatic::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_STATIC, text, style, rect, parent, id);
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  // STM_SETIMAGE answers with the image set before, so the caller gets the old bitmap back.
  return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }

BOOL CButton::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_BUTTON, text, style, rect, parent, id);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    // Setting the result and returning TRUE ends the handling here, before CWnd::OnWndMsg. A
    // derived class with its own OnWndMsg must pass this message on, or DrawItem is not reached.
    case WM_REFLECT_BASE + WM_DRAWITEM:
      DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      *result = TRUE;
      return TRUE;
    default:
      return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_COMBOBOX, nullptr, style, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& text) const {
  const int n = GetLBTextLen(index);
  // A negative length is the control's error answer, as for a bad index; the caller then gets an
  // empty string, not its old text.
  if (n < 0) {
    text.Empty();
    return;
  }
  // One extra character for the terminator: a 5-character item needs 6.
  std::vector<char16_t> buffer(static_cast<std::size_t>(n) + 1, u'\0');
  GetLBText(index, buffer.data());
  text = CString(buffer.data(), n);
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_SCROLLBAR, nullptr, style, rect, parent, id);
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO info, UINT mask) const {
  if (!info) return FALSE;
  // Replaces any fMask the caller had set.
  info->fMask = mask;
  return ::GetScrollInfo(m_hWnd, SB_CTL, info);
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_LISTVIEW, nullptr, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int column, LPCWSTR heading, int format, int width, int subItem) {
  LVCOLUMNW c;
  // The mask tells the control which fields to read, so width and sub-item are flagged only when
  // given. A width of 80 with subItem -1 sends format, text and width.
  c.mask = LVCF_FMT | LVCF_TEXT;
  c.fmt = format;
  c.pszText = const_cast<LPWSTR>(heading);
  if (width != -1) {
    c.mask |= LVCF_WIDTH;
    c.cx = width;
  }
  if (subItem != -1) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = subItem;
  }
  return InsertColumn(column, &c);
}

int CListCtrl::GetItemText(int item, int subItem, LPWSTR buffer, int max) const {
  LVITEMW lv;
  lv.iSubItem = subItem;
  lv.pszText = buffer;
  lv.cchTextMax = max;
  return Result(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv)));
}

CString CListCtrl::GetItemText(int item, int subItem) const {
  // The list's own request buffer is 260 characters, so no cell text is longer.
  char16_t buffer[261] = {};
  // The size passed includes the terminator, hence 261 for 260 characters.
  const int n = GetItemText(item, subItem, buffer, 261);
  return CString(buffer, n);
}

BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const {
  if (!rect) return FALSE;
  // LVM_GETITEMRECT reads the wanted part of the item from `left`, then overwrites the rectangle
  // with the answer.
  rect->left = static_cast<LONG>(code);
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::GetSubItemRect(int item, int subItem, int code, CRect& rect) const {
  // Same convention with two inputs: the part goes in `left`, the sub-item in `top`.
  rect.left = code;
  rect.top = subItem;
  return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect)));
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  LVHITTESTINFO info;
  info.pt = point;
  const int item = HitTest(&info);
  if (flags) *flags = info.flags;
  return item;
}
