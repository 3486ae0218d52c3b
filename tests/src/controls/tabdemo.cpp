// A small program showing the tab container as the main window uses it, with more pages than the
// strip holds, so that the scroll buttons appear. The tab strip tests run it in the headless host
// and keep its screenshots in the build tree to look at.
#include "platform/fw/afxwin.h"
#include "platform/host/host.h"
#include "src/controls/ColoredDlg.h"
#include "src/controls/CustomTabContainer.h"
#include "tests/src/controls/tabdemo_res.h"

namespace {

class CPageDlg : public CColoredDlg {
 public:
  CPageDlg() : CColoredDlg(IDD_TABPAGE) {}
};

class CTabDemoDlg : public CColoredDlg {
 public:
  CTabDemoDlg() : CColoredDlg(IDD_TABDEMO) {}

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_TABS, m_Tabs); }

  BOOL OnInitDialog() override {
    CColoredDlg::OnInitDialog();
    const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
    const COLORREF captionText = GetSysColor(COLOR_CAPTIONTEXT);
    SetBackColor(caption);
    SetTextColor(captionText);
    RECT work;
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) MoveWindow(&work);

    // Styles, place and colours as the main window sets them.
    m_Tabs.ModifyTabStyle(0, WS_VISIBLE | CTCS_AUTOHIDEBUTTONS | CTCS_CONTAINER | CTCS_TOP, 0);
    m_Tabs.MoveWindow(4, 6, 232, 172, TRUE);
    TAB_COLORS colors;
    m_Tabs.GetTabColors(&colors);
    colors.Background = caption;
    colors.TabFace = caption;
    colors.SelectedFace = PaleColor(caption);
    colors.TabText = RGB((GetRValue(caption) + GetRValue(captionText)) / 2,
                         (GetGValue(caption) + GetGValue(captionText)) / 2,
                         (GetBValue(caption) + GetBValue(captionText)) / 2);
    colors.SelectedText = RGB(0, 0, 0);
    m_Tabs.SetTabColors(&colors, FALSE);

    static const WCHAR* const kTitles[] = {u"Scanner", u"Options", u"Channels", u"History", u"Export", u"About"};
    int index = 0;
    for (const WCHAR* title : kTitles) {
      auto* page = new CPageDlg;
      if (!page->Create(IDD_TABPAGE, this)) {
        delete page;
        continue;
      }
      page->SetBackColor(PaleColor(caption));
      page->SetTextColor(RGB(0, 0, 0));
      CString text;
      text.Format(u"This is the %s page.", title);
      page->SetDlgItemText(IDC_PAGE_TEXT, text);
      m_Tabs.InsertPage(index++, title, page);
    }
    return TRUE;
  }

 private:
  CCustomTabContainer m_Tabs;
};

class CTabDemoApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CTabDemoDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    return TRUE;
  }
};

CTabDemoApp theApp;

}  // namespace

int main(int argc, char** argv) { return DeviceMain(argc, argv); }
