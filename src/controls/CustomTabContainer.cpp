/*
 * Keeps a list of page windows beside the tabs of the base control and decides which page is on
 * view. Inserting a page adds the window and a tab for it. A click or selection change that the
 * parent reflects back leads to a fresh arrangement, which asks the base control for the page area
 * and takes the page from the selected index.
 */
#include "src/controls/CustomTabContainer.h"

#include <algorithm>

CCustomTabContainer::~CCustomTabContainer() {
  for (CWnd* page : m_Pages) delete page;
  m_Pages.clear();
}

CWnd* CCustomTabContainer::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_Pages[static_cast<std::size_t>(index)] : nullptr;
}

int CCustomTabContainer::InsertPage(int index, LPCWSTR title, CWnd* page) {
  if (page && page->m_hWnd) {
    // A plain child: no pop-up, border, dialog frame or modal frame of its own.
    const DWORD frame = WS_POPUP | WS_CHILD | WS_BORDER | WS_DLGFRAME | DS_MODALFRAME;
    const DWORD style = (page->GetStyle() & ~frame) | WS_CHILD;
    ::SetWindowLong(page->m_hWnd, GWL_STYLE, static_cast<LONG>(style));
  }
  // A position outside the list would leave a gap; such a page goes to the nearer end.
  const int at = std::clamp(index, 0, GetPageCount());
  m_Pages.insert(m_Pages.begin() + at, page);
  const int result = InsertTab(index, title && *title ? title : u"<No title>", 0);
  // The selection stays at -1 until a tab is selected, and SelectTab accepts just an existing tab,
  // so this has to follow the insertion.
  if (GetSelectedIndex() < 0) {
    SelectTab(index, FALSE);
    ArrangePages();
  }
  return result;
}

void CCustomTabContainer::ArrangePages() {
  CRect area;
  if (m_hWnd) {
    GetClientRect(&area);
    SendMessage(TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(static_cast<RECT*>(&area)));
  }
  if (m_Pages.empty() && m_hWnd) {
    CDC* dc = GetDC();
    if (dc) {
      dc->FillSolidRect(&area, m_Colors.Background);
      ReleaseDC(dc);
    }
  }
  const int selected = GetSelectedIndex();
  if (selected < 0 || selected >= GetTabCount()) return;
  CWnd* current = GetPage(selected);
  if (current && current->m_hWnd) current->ShowWindow(SW_HIDE);

  CRect window;
  GetWindowRect(&window);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&window);
  // The area is relative to this control while the pages are children of its parent, so it is
  // moved by the control's position in the parent.
  area.OffsetRect(window.TopLeft());
  for (CWnd* page : m_Pages)
    if (page) page->SetWindowPos(&wndTop, area.left, area.top, area.Width(), area.Height(), SWP_HIDEWINDOW);
  if (current) {
    current->SetWindowPos(&wndTop, area.left, area.top, area.Width(), area.Height(), SWP_SHOWWINDOW);
    current->ShowWindow(SW_SHOW);
  }
}

BOOL CCustomTabContainer::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_REFLECT_BASE + WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // A click is reported before the base control acts on it, so that pass lays out the old page
    // again; the selection change that follows brings up the new one.
    if (header && (header->code == CTCN_SELCHANGE || header->code == CTCN_CLICK)) {
      ArrangePages();
      *result = 0;
      return TRUE;
    }
  }
  return CCustomTabCtrl::OnWndMsg(message, wParam, lParam, result);
}
