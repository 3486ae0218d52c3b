// A program on the platform that shows the program's dialog templates empty, for the resources'
// contact sheet: first the main window's template as it comes, then, a second apart, the main
// window arranged as at start-up in portrait with the scanner page, then with the options page.
// The program's own control classes are not part of this program: plain framed boxes named after
// their class stand in for them. Pages and the main window take the program's colours.
#include "platform/fw/afxwin.h"
#include "platform/host/host.h"
#include "platform/ui/system.h"
#include "src/controls/ColoredDlg.h"
#include "src/res/resource.h"

namespace {

// Where start-up puts things in portrait (pixels); the page area lies below the tab control's
// strip, 25 pixels high on a screen of this size.
constexpr RECT kTabArea{4, 6, 4 + 232, 6 + 172};
constexpr int kTabStrip = 25;
constexpr POINT kExit{20, 199}, kSuspend{160, 199};

LRESULT StandInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  HBRUSH fill = CreateSolidBrush(RGB(236, 236, 240));
  HBRUSH edge = CreateSolidBrush(RGB(96, 96, 110));
  FillRect(dc, &r, fill);
  FrameRect(dc, &r, edge);
  char16_t name[64] = {};
  GetClassName(hwnd, name, 64);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(96, 96, 110));
  RECT text{r.left + 3, r.top + 2, r.right - 3, r.bottom - 2};
  DrawText(dc, name, -1, &text, DT_LEFT | DT_TOP | DT_SINGLELINE);
  EndPaint(hwnd, &ps);
  DeleteObject(fill);
  DeleteObject(edge);
  return 0;
}

class CPage : public CColoredDlg {
 public:
  explicit CPage(UINT id) : CColoredDlg(id) {}
};

class CLayoutDlg : public CColoredDlg {
 public:
  CLayoutDlg() : CColoredDlg(IDD_MAIN) {}

 protected:
  BOOL OnInitDialog() override {
    CColoredDlg::OnInitDialog();
    const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
    SetBackColor(caption);
    SetTextColor(GetSysColor(COLOR_CAPTIONTEXT));
    for (CPage* page : {&scanner_, &options_}) {
      page->Create(page == &scanner_ ? IDD_SCANNER : IDD_OPTIONS, this);
      page->SetBackColor(PaleColor(caption));
      page->SetTextColor(RGB(0, 0, 0));
    }
    SetTimer(1, 1000);
    return TRUE;
  }
  void OnTimer(UINT_PTR id) override {
    if (id != 1) return;
    ++step_;
    if (step_ == 1) Arrange();
    CPage* shown = step_ == 1 ? &scanner_ : &options_;
    CPage* hidden = step_ == 1 ? &options_ : &scanner_;
    hidden->ShowWindow(SW_HIDE);
    shown->SetWindowPos(&CWnd::wndTop, kTabArea.left, kTabArea.top + kTabStrip, kTabArea.right - kTabArea.left,
                        kTabArea.bottom - kTabArea.top - kTabStrip, SWP_SHOWWINDOW);
    if (step_ >= 2) KillTimer(1);
  }

 private:
  void Arrange() {
    RECT work;
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) MoveWindow(&work);
    GetDlgItem(IDC_TAB)->MoveWindow(kTabArea.left, kTabArea.top, kTabArea.right - kTabArea.left,
                                    kTabArea.bottom - kTabArea.top);
    GetDlgItem(IDC_EXIT)->MoveWindow(kExit.x, kExit.y, 60, 22);
    GetDlgItem(IDC_SUSPEND)->MoveWindow(kSuspend.x, kSuspend.y, 60, 22);
    Invalidate();
  }
  CPage scanner_{IDD_SCANNER};
  CPage options_{IDD_OPTIONS};
  int step_ = 0;
};

class CLayoutApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    for (const char16_t* name : {u"CCustomTabCtrl", u"CustomSliderClass", u"OScopeCtrlClass"}) {
      WNDCLASSW wc;
      wc.lpfnWndProc = StandInProc;
      wc.lpszClassName = name;
      RegisterClass(&wc);  // already there when the real control is linked in: that one draws
    }
    CLayoutDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    return TRUE;
  }
};

CLayoutApp theApp;

}  // namespace

int main(int argc, char** argv) { return DeviceMain(argc, argv); }
