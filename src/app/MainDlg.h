// The program's only top-level window: a full-screen dialog holding the tab container with the
// scanner and options pages, the Exit and Suspend buttons and the blinking activity indicator. Its
// three timers drive the scan cycle: the scan tick reads the adapter's last list into the network
// table, asks for a fresh scan and refreshes the scanner page; the blink tick flashes the
// indicator; the purge tick drops stale duplicates once a minute.
#pragma once

#include "platform/fw/afxwin.h"
#include "src/controls/BitmapEx.h"
#include "src/controls/ColoredDlg.h"
#include "src/controls/CustomButton.h"
#include "src/controls/CustomTabContainer.h"
#include <string>
#include <vector>

#include "src/wifi/ScanEntry.h"

class CScannerDlg;
class COptionsDlg;

inline constexpr UINT_PTR TIMER_SCAN = 291;
inline constexpr UINT_PTR TIMER_BLINK = 292;
inline constexpr UINT_PTR TIMER_PURGE = 293;
inline constexpr UINT PURGE_PERIOD = 60000;
// The scan tick's buffer holds this many entries at first and grows to the adapter's count.
inline constexpr DWORD SCAN_BUFFER_ENTRIES = 128;
// The indicator's images are this many pixels square.
inline constexpr int INDICATOR_SIZE = 42;

class CMainDlg : public CColoredDlg {
 public:
  explicit CMainDlg(CWnd* parent = nullptr);
  ~CMainDlg() override;

  BOOL OnInitDialog() override;

  // Suspend button: stops the scan and blink timers, or starts them again (the purge runs on).
  void OnSuspend();
  // The options page's adapter list changed: its selected name becomes the "Adapter" setting.
  void OnAdapterChange();
  void OnExit();
  // Fits the window to the work area and places the buttons and the indicator for its shape.
  void LayoutToWorkArea();

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id) override;
  void OnSettingChange(UINT flags, LPCWSTR section) override;

 private:
  void ScanTick(const std::u16string& adapter);
  void BlinkTick(const std::u16string& adapter);
  void FillAdapterList();

  CCustomTabContainer m_TabContainer;
  CScannerDlg* m_pScannerPage = nullptr;
  COptionsDlg* m_pOptionsPage = nullptr;
  bool m_bScanning = true;
  CCustomButton m_SuspendButton;
  CCustomButton m_ExitButton;
  CFont m_ButtonFont;
  DWORD m_BlinkCounter = 0;
  int m_IndicatorX = 0;
  int m_IndicatorY = 0;
  CBitmapEx m_ScanningImage;
  CBitmapEx m_WarningImage;
  // Kept between ticks: once grown to the place's count, a tick allocates nothing.
  std::vector<SCAN_ENTRY> m_ScanEntries = std::vector<SCAN_ENTRY>(SCAN_BUFFER_ENTRIES);
};
