#include "src/scanner/ScannerDlg.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/fw/afx_ctlmenu.h"
#include "src/netdata/NetworkTable.h"
#include "src/netdata/RecordText.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Settings.h"

BOOL g_bMenuOpen = FALSE;

IMPLEMENT_DYNAMIC(CScannerDlg, CColoredDlg)

namespace {

// Language string offsets.
constexpr INT kActiveText = 19;
constexpr INT kTapHintText = 20;
constexpr INT kRestoreHintText = 21;
constexpr INT kMaximizeText = 22;
// The ten headings are consecutive, 23 to 32, in column order, so column 4 takes string 27.
constexpr INT kFirstHeadingText = 23;
constexpr INT kPeerText = 33;
constexpr INT kAccessPointText = 34;
constexpr INT kOpenText = 36;
constexpr INT kHistoryText = 42;

constexpr int kColumnCount = 10;
// In use only until the first paint, when UpdateListFont sets widths from the font size.
constexpr int kCreationWidths[kColumnCount] = {50, 35, 30, 40, 30, 80, 40, 40, 100, 100};
// Column widths at font size 10; column 1 has a rule of its own.
constexpr int kWidthBases[kColumnCount] = {50, 0, 30, 40, 35, 90, 40, 40, 100, 100};

constexpr int kDefaultFontSize = 12;
constexpr int kSmallestFontSize = 10;
constexpr int kLargestFontSize = 20;

CString LanguageText(INT offset) { return CString(g_LanguageStrings.GetString(offset)); }

void AppendCellText(std::u16string& text, const NETWORK_INFO& r, int column) {
  switch (column) {
    case 0:
      text += r.Ssid;
      break;
    case 1:
      if (r.Active == 1) AppendNumber(text, static_cast<int>(std::abs(static_cast<long long>(r.Rssi))));
      else text += u"-----";
      break;
    case 2:
      AppendNumber(text, static_cast<int>(r.Channel));
      break;
    case 3:
      if (r.InfrastructureMode == 0) text += g_LanguageStrings.GetString(kPeerText);
      else if (r.InfrastructureMode == 1) text += g_LanguageStrings.GetString(kAccessPointText);
      else text += u"?";
      break;
    case 4:
      if (r.Security == 0) text += g_LanguageStrings.GetString(kOpenText);
      else text += r.Security == 3 ? u"WPA" : r.Security == 6 ? u"WPA2" : u"WEP";
      break;
    case 5:
      AppendAddress(text, r.MacAddress);
      break;
    case 6:
      AppendNumber(text, static_cast<int>(r.BestRssi));
      break;
    case 7:
      AppendNumber(text, static_cast<int>(r.WorstRssi));
      break;
    case 8:
      AppendDate(text, r.FirstSeen);
      break;
    case 9:
      AppendDate(text, r.LastSeen);
      break;
    default:
      break;
  }
}

// A width computed in double, truncated; kept within what a column can be.
int Truncated(double width) { return static_cast<int>(std::clamp(width, 0.0, 32767.0)); }

}  // namespace

CScannerDlg::CScannerDlg(CWnd* parent) : CColoredDlg(IDD, parent) {}

CScannerDlg::~CScannerDlg() = default;

void CScannerDlg::DoDataExchange(CDataExchange* dx) {
  CColoredDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_LIST, m_List);
  DDX_Text(dx, IDC_STATUS, m_StatusText);
  DDX_Text(dx, IDC_HINT, m_HintText);
  DDX_Control(dx, IDC_OSCOPE, m_Chart);
}

BOOL CScannerDlg::OnInitDialog() {
  CColoredDlg::OnInitDialog();
  SetUpList();
  m_HintText = LanguageText(kTapHintText);
  if (m_Chart.m_hWnd) {
    m_Chart.ShowWindow(SW_HIDE);
    m_Chart.SetLimits(-100.0, 0.0, 1);
    m_Chart.SetUnitsText(u"dBm");
    m_Chart.SetBackColor(PaleColor(GetSysColor(COLOR_ACTIVECAPTION)));
    m_Chart.SetGridColor(RGB(0, 0, 0));
  }
  UpdateData(FALSE);
  return TRUE;
}

void CScannerDlg::SetUpList() {
  if (!m_List.m_hWnd) return;
  for (int column = 0; column < kColumnCount; ++column)
    m_List.InsertColumn(column, LanguageText(kFirstHeadingText + column), LVCFMT_LEFT, kCreationWidths[column]);

  // As wide as the main window's tab control, as high as the list already is; without a tab
  // control beside the page, the list keeps its own width.
  CRect list;
  m_List.GetWindowRect(&list);
  int width = list.Width();
  CWnd* parent = GetParent();
  CWnd* tabs = parent ? parent->GetDlgItem(IDC_TAB) : nullptr;
  if (tabs) {
    CRect tabRect;
    tabs->GetWindowRect(&tabRect);
    width = tabRect.Width();
  }
  // OnListClick converts click positions as if they were the page's own, which holds only while
  // the list sits at 0, 0.
  m_List.MoveWindow(0, 0, width, list.Height());
  if (m_Chart.m_hWnd) m_Chart.MoveWindow(0, 0, width, list.Height());

  DWORD stored = 0;
  g_Settings.GetValue(CSettings::FontSize, stored);
  int size = static_cast<int>(stored);
  if (size < kSmallestFontSize || size > kLargestFontSize) size = kDefaultFontSize;
  SetListFontSize(size);
}

void CScannerDlg::SetListFontSize(int size) {
  if (size == m_ListFontSize) return;
  m_ListFontSize = size;
  m_FontReady = false;
}

void CScannerDlg::UpdateListFont() {
  if (m_FontReady) return;
  const double f = m_ListFontSize;
  if (m_List.m_hWnd) {
    for (int column = 0; column < kColumnCount; ++column) {
      // At size 14, column 0 gets 14 * 0.1 * 50 = 70 pixels and column 1 gets 35 + 10 = 45.
      const double width = column == 1 ? f * (1.0 / 14) * 35 + 10 : f * 0.1 * kWidthBases[column];
      m_List.SetColumnWidth(column, Truncated(width));
    }
    // The list must let go of the old font before it is deleted, so it falls back to the system
    // font until the new one is set.
    m_List.SendMessage(WM_SETFONT, 0, FALSE);
    m_ListFont.DeleteObject();
    m_ListFont.CreateFont(m_ListFontSize, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"Tahoma");
    m_List.SetFont(&m_ListFont, TRUE);
  }
  m_FontReady = true;
}

void CScannerDlg::RefreshList() {
  int visible = 0, active = 0;
  g_NetworkTable.RebuildList(visible, active);
  if (m_List.m_hWnd) m_List.SetItemCountEx(visible, 0);
  m_StatusText.Format(u"%d/%d ", active, visible);
  m_StatusText += LanguageText(kActiveText);
  // A static control repaints whenever its text is set: the texts go to those whose text they
  // change, so that a scan that leaves the counts as they were repaints neither.
  for (const auto& [id, text] : {std::pair{IDC_STATUS, &m_StatusText}, std::pair{IDC_HINT, &m_HintText}}) {
    CWnd* control = GetDlgItem(id);
    if (control && ::GetWindowTextString(control->m_hWnd) != text->Str()) control->SetWindowText(*text);
  }
  if (m_ViewMode != VIEW_LIST) Invalidate(TRUE);
}

BOOL CScannerDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header && header->idFrom == static_cast<UINT_PTR>(IDC_LIST)) {
    if (header->code == LVN_GETDISPINFOW) {
      OnGetDispInfo(header, result);
      return TRUE;
    }
    if (header->code == NM_CLICK) {
      OnListClick(header, result);
      return TRUE;
    }
  }
  return CColoredDlg::OnNotify(wParam, lParam, result);
}

void CScannerDlg::OnGetDispInfo(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  LVITEMW& item = info->item;
  if (!(item.mask & LVIF_TEXT)) return;
  std::u16string& text = m_CellText;
  text.clear();
  NETWORK_INFO record;  // filled whole by the table when it has the row
  if (g_NetworkTable.GetByIndex(item.iItem, record)) AppendCellText(text, record, item.iSubItem);
  if (item.pszText && item.pszText != LPSTR_TEXTCALLBACKW && item.cchTextMax > 0) {
    const int n = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(item.cchTextMax - 1)));
    std::copy_n(text.data(), n, item.pszText);
    item.pszText[n] = u'\0';
  }
  *result = 0;
}

void CScannerDlg::OnListClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
  if (click->iItem == -1) return;
  NETWORK_INFO record{};
  if (!g_NetworkTable.GetByIndex(click->iItem, record)) return;
  // The id is kept, not the position, because a later rebuild can move the network to another row.
  m_SelectedId = record.Id;

  CMenu menu;
  if (!menu.LoadMenu(IDR_LIST_MENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  // Each insertion goes back to the position just emptied, which keeps position 1 valid for the
  // second entry.
  popup->DeleteMenu(0, MF_BYPOSITION);
  popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_GO_LARGE, LanguageText(kMaximizeText));
  popup->DeleteMenu(1, MF_BYPOSITION);
  popup->InsertMenu(1, MF_BYPOSITION | MF_STRING, ID_HISTORY, LanguageText(kHistoryText));
  popup->DeleteMenu(ID_CONNECT, MF_BYCOMMAND);
  popup->DeleteMenu(ID_DISCONNECT, MF_BYCOMMAND);

  // The list's client area starts at the page's top-left corner.
  POINT at = click->ptAction;
  ClientToScreen(&at);
  // TrackPopupMenu runs its own message loop until the menu closes, so timer messages can still
  // arrive meanwhile; the flag must cover the whole call.
  g_bMenuOpen = TRUE;
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, this);
  g_bMenuOpen = FALSE;
  menu.DestroyMenu();
}

BOOL CScannerDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case ID_GO_LARGE:
      OnGoLarge();
      return TRUE;
    case ID_HISTORY:
      OnHistory();
      return TRUE;
    default:
      return CColoredDlg::OnCommand(wParam, lParam);
  }
}

void CScannerDlg::OnGoLarge() {
  m_ViewMode = VIEW_LARGE;
  m_HintText = LanguageText(kRestoreHintText);
  m_List.ShowWindow(SW_HIDE);
  m_Chart.ShowWindow(SW_HIDE);
  UpdateData(FALSE);
}

void CScannerDlg::OnHistory() {
  m_ViewMode = VIEW_HISTORY;
  m_HintText = LanguageText(kRestoreHintText);
  m_List.ShowWindow(SW_HIDE);
  if (m_Chart.m_hWnd) m_Chart.ClearHistory();
  UpdateData(FALSE);
}

void CScannerDlg::RestoreList() {
  // Read before the mode is overwritten; a call while the list is already showing then skips the
  // full repaint.
  const bool fromView = m_ViewMode != VIEW_LIST;
  m_ViewMode = VIEW_LIST;
  m_HintText = LanguageText(kTapHintText);
  if (m_List.m_hWnd) m_List.DeleteAllItems();
  m_Chart.ShowWindow(SW_HIDE);
  m_List.ShowWindow(SW_SHOW);
  UpdateData(FALSE);
  // The large figure was drawn on the page itself; what the list does not cover is painted afresh.
  if (fromView) Invalidate(TRUE);
}

void CScannerDlg::OnLButtonDown(UINT flags, CPoint point) {
  if (m_ViewMode != VIEW_LIST) RestoreList();
  CColoredDlg::OnLButtonDown(flags, point);
}

void CScannerDlg::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (m_ViewMode != VIEW_LIST && (key == VK_ESCAPE || key == VK_RETURN || key == VK_SPACE)) RestoreList();
  else CColoredDlg::OnKeyDown(key, repeat, flags);
}

// The paint DC is opened and closed at once to mark the page as painted; without it WM_PAINT would
// keep coming. The large view draws through a DC of its own.
void CScannerDlg::OnPaint() {
  { CPaintDC paint(this); }
  // Each view shows its own child and hides the other (a child already so is left alone: no repaint).
  if (m_ViewMode != VIEW_LIST) m_List.ShowWindow(SW_HIDE);
  if (m_ViewMode != VIEW_HISTORY) m_Chart.ShowWindow(SW_HIDE);
  UpdateListFont();
  switch (m_ViewMode) {
    case VIEW_LIST:
      m_List.ShowWindow(SW_SHOW);
      break;
    case VIEW_HISTORY: {
      NETWORK_INFO record{};
      // Each paint in this view adds one value; a network gone from the table adds none, and one
      // missing from the last scan adds -100, the chart's lower limit.
      if (g_NetworkTable.GetById(m_SelectedId, record) && m_Chart.m_hWnd)
        m_Chart.AddValue(record.Active == 1 ? static_cast<double>(record.Rssi) : -100.0);
      m_Chart.ShowWindow(SW_SHOW);
      break;
    }
    case VIEW_LARGE:
      PaintLargeView();
      break;
    default:
      break;
  }
}

void CScannerDlg::PaintLargeView() {
  CDC* dc = GetDC();
  if (!dc) return;
  NETWORK_INFO record{};
  const bool found = g_NetworkTable.GetById(m_SelectedId, record);
  CString figure(u"--");
  if (found && record.Active == 1) figure.Format(u"%d", static_cast<int>(std::abs(static_cast<long long>(record.Rssi))));

  // This is the message a static control sends before it draws, so the colours the page sets for
  // its static texts also apply here.
  SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc->m_hDC), reinterpret_cast<LPARAM>(m_hWnd));
  CRect client;
  GetClientRect(&client);
  CFont big;
  big.CreateFont(100, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                 DEFAULT_QUALITY, DEFAULT_PITCH, u"Tahoma");
  CFont* old = dc->SelectObject(&big);
  // Leaves 20 pixels free at the top for the name and 20 at the bottom, which keeps the figure
  // centred on the page.
  CRect figureRect(client.left, client.top + 20, client.right, client.bottom - 20);
  dc->DrawText(figure, &figureRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

  CFont name;
  name.CreateFont(20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH, u"Tahoma");
  dc->SelectObject(&name);
  if (found) {
    CRect band(client.left, client.top, client.right, client.top + 20);
    // DT_NOPREFIX shows an ampersand in a network name as it is, not as an underline mark.
    dc->DrawText(CString(record.Ssid), &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // Both fonts are local, so the old one goes back in before they are destroyed.
  dc->SelectObject(old);
  ReleaseDC(dc);
}
