#include "src/app/MainDlg.h"

#include <algorithm>
#include <string>

#include "platform/base/trace.h"
#include "platform/kernel/clock.h"
#include "src/netdata/NetworkTable.h"
#include "src/options/LanguageStrings.h"
#include "src/options/OptionsDlg.h"
#include "src/options/Settings.h"
#include "src/res/resource.h"
#include "src/scanner/ScannerDlg.h"
#include "src/wifi/WifiVarn.h"

namespace {

constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 22;
constexpr COLORREF kGradientGrey = RGB(200, 200, 200);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// The tab container's style bits (0x0484): scroll buttons only when needed, a page area, the strip on top.
constexpr DWORD kTabStyle = CTCS_AUTOHIDEBUTTONS | CTCS_CONTAINER | CTCS_TOP;
static_assert(kTabStyle == 0x0484);

struct Placement {
  POINT exit;
  POINT suspend;
  POINT indicator;
};
constexpr Placement kPortrait = {{20, 199}, {160, 199}, {97, 189}};
constexpr Placement kLandscape = {{244, 51}, {244, 136}, {254, 83}};
constexpr int kTabLeft = 4;
constexpr int kTabTop = 6;
constexpr int kTabWidth = 232;
constexpr int kTabHeight = 172;
constexpr int kQvgaStripHeight = 25;  // the tab strip the layout was made for

COLORREF Average(COLORREF a, COLORREF b) {
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

}  // namespace

CMainDlg::CMainDlg(CWnd* parent) : CColoredDlg(IDD_MAIN, parent) {}

CMainDlg::~CMainDlg() = default;

void CMainDlg::DoDataExchange(CDataExchange* dx) {
  CColoredDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_TAB, m_TabContainer);
  DDX_Control(dx, IDC_SUSPEND, m_SuspendButton);
  DDX_Control(dx, IDC_EXIT, m_ExitButton);
}

BOOL CMainDlg::OnInitDialog() {
  CColoredDlg::OnInitDialog();
  g_bMenuOpen = false;

  // The layout is made for QVGA screens that are not square; others are told so and run anyway.
  const int height = GetSystemMetrics(SM_CYSCREEN);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  if (height == width || width < 240 || height < 240)
    MessageBox(u"This program does not support square screen or resolutions below QVGA.", u"Fernwick", MB_OK);

  m_ButtonFont.CreateFont(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"Tahoma");
  const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
  const COLORREF captionText = GetSysColor(COLOR_CAPTIONTEXT);
  SetBackColor(caption);
  SetTextColor(captionText);

  m_TabContainer.ModifyTabStyle(0, WS_VISIBLE | kTabStyle, 0);
  m_TabContainer.MoveWindow(kTabLeft, kTabTop, kTabWidth, kTabHeight, TRUE);
  TAB_COLORS colors{};
  m_TabContainer.GetTabColors(&colors);
  colors.Background = caption;
  colors.TabFace = caption;
  colors.SelectedFace = PaleColor(caption);
  colors.TabText = Average(caption, captionText);
  colors.SelectedText = RGB(0, 0, 0);
  m_TabContainer.SetTabColors(&colors, FALSE);

  // The container owns the pages it is given; a page that could not be created is not given. A
  // page's tab is titled by the string of its own number.
  const auto addPage = [&](auto* page, UINT templateId, int index) -> decltype(page) {
    if (!page->Create(templateId, this)) {
      delete page;
      return nullptr;
    }
    page->SetBackColor(PaleColor(caption));
    page->SetTextColor(RGB(0, 0, 0));
    m_TabContainer.InsertPage(index, g_LanguageStrings.GetString(index).c_str(), page);
    return page;
  };
  m_pScannerPage = addPage(new CScannerDlg, IDD_SCANNER, 0);
  m_pOptionsPage = addPage(new COptionsDlg, IDD_OPTIONS, 1);

  m_ExitButton.SetFaceColor(caption);
  m_ExitButton.SetDownFaceColor(caption);
  m_ExitButton.SetGradientColors(caption, kGradientGrey);
  m_ExitButton.SetLayout(CCustomButton::kGradient);
  m_ExitButton.SetTexts(g_LanguageStrings.GetString(2).c_str(), u"");
  m_ExitButton.SetTextFont(&m_ButtonFont);

  m_SuspendButton.SetFaceColor(caption);
  m_SuspendButton.SetDownFaceColor(caption);
  m_SuspendButton.SetTexts(g_LanguageStrings.GetString(3).c_str(), g_LanguageStrings.GetString(4).c_str());
  m_SuspendButton.SetGradientColors(caption, kGradientGrey);
  m_SuspendButton.SetLayout(CCustomButton::kGradient);
  m_SuspendButton.ModifyStyle(0, BS_PUSHLIKE);  // each tap toggles it
  m_SuspendButton.SetTextFont(&m_ButtonFont);

  FillAdapterList();
  OnAdapterChange();
  LayoutToWorkArea();
  g_NetworkTable.RemoveAll();  // every run starts with an empty table

  m_ScanningImage.LoadBitmap(IDB_SCANNING);
  m_WarningImage.LoadBitmap(IDB_WARNING);

  const UINT period = g_Settings.GetScanPeriod();
  SetTimer(TIMER_SCAN, period);
  SetTimer(TIMER_BLINK, period / 2);
  SetTimer(TIMER_PURGE, PURGE_PERIOD);
  m_BlinkCounter = 0;
  return TRUE;
}

void CMainDlg::FillAdapterList() {
  WCHAR adapters[1024] = {};
  DWORD size = sizeof adapters;
  if (!g_WifiVarn.GetAdapters(adapters, size) || size == 0) return;
  if (!m_pOptionsPage) return;
  CComboBox& combo = m_pOptionsPage->m_AdapterList;
  adapters[std::size(adapters) - 1] = 0;
  // The names come comma-separated; the combo box sorts them.
  const std::u16string list(adapters);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(u',', start);
    if (comma == std::u16string::npos) comma = list.size();
    const std::u16string name = list.substr(start, comma - start);
    combo.AddString(name.c_str());
    start = comma + 1;
  }
  combo.SetCurSel(0);  // the list is sorted: the alphabetically first name
  m_pOptionsPage->UpdateData(FALSE);
}

void CMainDlg::OnAdapterChange() {
  // The selected item's text; what is typed into the edit field is not taken.
  CString name;
  if (m_pOptionsPage && m_pOptionsPage->m_AdapterList.m_hWnd) {
    const int selected = m_pOptionsPage->m_AdapterList.GetCurSel();
    if (selected >= 0) m_pOptionsPage->m_AdapterList.GetLBText(selected, name);
  }
  g_Settings.SetStringValue(CSettings::Adapter, name.Str());
}

void CMainDlg::LayoutToWorkArea() {
  RECT work{};
  if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) {
    MoveWindow(&work, TRUE);
    const int width = work.right - work.left;
    const int height = work.bottom - work.top;
    // Landscape needs the room of a QVGA one for its column of buttons beside the tabs.
    const bool landscape = height < width && width >= kLandscape.suspend.x + kButtonWidth;
    const Placement& place = landscape ? kLandscape : kPortrait;
    // Where a side is over 320 the tab strip is taller than QVGA's; the tab container grows by as
    // much of that as the work area has room for below the layout, so that the pages keep their
    // QVGA height, and what stands below it (in portrait) moves down with it.
    const int stripGrowth = m_TabContainer.m_hWnd ? m_TabContainer.GetStripHeight() - kQvgaStripHeight : 0;
    const int lowest = std::max({kTabTop + kTabHeight, place.exit.y + kButtonHeight, place.suspend.y + kButtonHeight,
                                 place.indicator.y + INDICATOR_SIZE});
    const int room = height - lowest;
    const int grow = std::clamp(room, 0, std::max(stripGrowth, 0));
    CRect was;
    m_TabContainer.GetWindowRect(&was);
    m_TabContainer.MoveWindow(kTabLeft, kTabTop, kTabWidth, kTabHeight + grow, TRUE);
    if (was.Height() != kTabHeight + grow) m_TabContainer.ArrangePages();
    const int down = landscape ? 0 : grow;
    // Never outside the work area, on screens smaller than the layout was made for.
    const auto fit = [&](POINT at, int w, int h) {
      return POINT{std::max(0, std::min<int>(at.x, width - w)), std::max(0, std::min<int>(at.y + down, height - h))};
    };
    const POINT exit = fit(place.exit, kButtonWidth, kButtonHeight);
    const POINT suspend = fit(place.suspend, kButtonWidth, kButtonHeight);
    const POINT indicator = fit(place.indicator, INDICATOR_SIZE, INDICATOR_SIZE);
    m_ExitButton.MoveWindow(exit.x, exit.y, kButtonWidth, kButtonHeight, TRUE);
    m_SuspendButton.MoveWindow(suspend.x, suspend.y, kButtonWidth, kButtonHeight, TRUE);
    m_IndicatorX = indicator.x;
    m_IndicatorY = indicator.y;
  }
  Invalidate(TRUE);
  if (GetStyle() & WS_VSCROLL) ModifyStyle(WS_VSCROLL, 0);
}

void CMainDlg::OnSettingChange(UINT, LPCWSTR) { LayoutToWorkArea(); }

void CMainDlg::OnExit() {
  KillTimer(TIMER_SCAN);
  KillTimer(TIMER_BLINK);
  KillTimer(TIMER_PURGE);
  EndDialog(IDOK);
}

BOOL CMainDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  const HWND from = reinterpret_cast<HWND>(lParam);
  // Ids are checked with their sender: the options page's about button shares the Exit button's id.
  if (code == BN_CLICKED && id == IDC_EXIT && from == m_ExitButton.m_hWnd) {
    OnExit();
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDC_SUSPEND && from == m_SuspendButton.m_hWnd) {
    OnSuspend();
    return TRUE;
  }
  if (code == CBN_SELCHANGE && id == IDC_ADAPTER) {
    OnAdapterChange();
    return TRUE;
  }
  return CColoredDlg::OnCommand(wParam, lParam);
}

void CMainDlg::OnTimer(UINT_PTR id) {
  // The scanner page's pop-up menu runs its own loop, which still delivers these timers: the work
  // waits, and the timer fires again a period later.
  if (g_bMenuOpen) return;
  const UINT period = g_Settings.GetScanPeriod();
  std::u16string adapter;
  g_Settings.GetStringValue(CSettings::Adapter, adapter);
  KillTimer(id);
  switch (id) {
    case TIMER_SCAN:
      ScanTick(adapter);
      SetTimer(TIMER_SCAN, period);
      break;
    case TIMER_BLINK:
      BlinkTick(adapter);
      SetTimer(TIMER_BLINK, period / 2);
      break;
    case TIMER_PURGE:
      Trace("%s: purging stale networks at %u ms.", "CMainDlg::OnTimer", static_cast<unsigned>(GetTickCount()));
      g_NetworkTable.PurgeStale();
      // What a soak watches: the table's own memory, apart from everything else the program holds.
      Trace("%s: the table holds %zu bytes.", "CMainDlg::OnTimer", g_NetworkTable.OwnBytes());
      SetTimer(TIMER_PURGE, PURGE_PERIOD);
      break;
    default:
      break;  // not ours: it stays stopped
  }
}

void CMainDlg::ScanTick(const std::u16string& adapter) {
  DWORD count = 0;
  // This reads what the adapter gathered since the previous request; the request below starts the
  // scan that the next tick reads.
  if (g_WifiVarn.GetBSSIDs(adapter.c_str(), m_ScanEntries, count) && count > 0)
    g_NetworkTable.MergeScan(m_ScanEntries.data(), count);
  g_WifiVarn.RefreshBSSIDs(adapter.c_str());
  if (m_pScannerPage) m_pScannerPage->RefreshList();
}

// The handheld made one argument-less call into its core library here, before the count; this
// platform has no idle timer to hold off, so there is none.
void CMainDlg::BlinkTick(const std::u16string& adapter) {
  ++m_BlinkCounter;
  if (m_BlinkCounter % 2 == 1) {
    CDC* dc = GetDC();
    if (!dc) return;
    CBitmapEx& image = adapter.empty() ? m_WarningImage : m_ScanningImage;
    image.DrawTransparent(dc, m_IndicatorX, m_IndicatorY, kWhite);
    ReleaseDC(dc);
  } else {
    const RECT square = {m_IndicatorX, m_IndicatorY, m_IndicatorX + INDICATOR_SIZE, m_IndicatorY + INDICATOR_SIZE};
    InvalidateRect(&square, TRUE);
  }
}

void CMainDlg::OnSuspend() {
  const UINT period = g_Settings.GetScanPeriod();
  if (m_bScanning) {
    m_bScanning = false;
    KillTimer(TIMER_SCAN);
    KillTimer(TIMER_BLINK);
  } else {
    m_bScanning = true;
    SetTimer(TIMER_SCAN, period);
    SetTimer(TIMER_BLINK, period / 2);
    m_BlinkCounter = 0;
  }
}
