// A small program on the platform for the end-to-end tests: one modal dialog with a ticking
// label, a button that asks a question, a check box, a text that follows rotation, and a control
// of a class the program registers, and an owner-data list whose texts come from the dialog. A global object writes "saved.txt" beside the program when
// it is destroyed, which happens only after a normal end.
#include <fstream>

#include "platform/base/ustring.h"
#include "platform/fw/afx_ctl.h"
#include "platform/fw/afxwin.h"
#include "platform/host/host.h"
#include "platform/kernel/module.h"
#include "src/controls/ColoredDlg.h"
#include "tests/e2e/testapp_res.h"

namespace {

class CTestDlg : public CColoredDlg {
 public:
  CTestDlg() : CColoredDlg(IDD_TEST) {}

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_LIST, list_); }
  BOOL OnInitDialog() override {
    CColoredDlg::OnInitDialog();
    list_.InsertColumn(0, u"Name", LVCFMT_LEFT, 80);
    list_.InsertColumn(1, u"Sig", LVCFMT_LEFT, 40);
    list_.SetItemCount(2);
    SetTimer(1, 500);
    Layout();
    return TRUE;
  }
  void OnTimer(UINT_PTR id) override {
    if (id != 1) return;
    CString text;
    text.Format(u"Ticks: %d", ++ticks_);
    SetDlgItemText(IDC_TICKS, text);
  }
  void OnSettingChange(UINT, LPCWSTR) override { Layout(); }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    if (wParam != IDC_LIST || info->hdr.code != LVN_GETDISPINFOW) return CColoredDlg::OnNotify(wParam, lParam, result);
    static const char16_t* const kCells[2][2] = {{u"HomeNet", u"67"}, {u"Caf\u00e9 \u2615", u"--"}};
    const int row = info->item.iItem;
    const int column = info->item.iSubItem;
    if ((info->item.mask & LVIF_TEXT) && row >= 0 && row < 2 && column >= 0 && column < 2)
      WideCopy(info->item.pszText, static_cast<std::size_t>(info->item.cchTextMax), kCells[row][column]);
    *result = 0;
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == IDC_ASK && HIWORD(wParam) == BN_CLICKED) {
      CString question;
      question.LoadString(IDS_QUESTION);
      const int answer = MessageBox(question, u"Question", MB_YESNO | MB_ICONQUESTION);
      SetDlgItemText(IDC_ANSWER, answer == IDYES ? u"Answer: yes" : u"Answer: no");
      return TRUE;
    }
    return CColoredDlg::OnCommand(wParam, lParam);
  }

 private:
  void Layout() {
    RECT work;
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) MoveWindow(&work);
    SetDlgItemText(IDC_SCREEN, work.right - work.left > work.bottom - work.top ? u"Landscape" : u"Portrait");
  }
  int ticks_ = 0;
  CListCtrl list_;
};

class CTestApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    WNDCLASSW wc;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_3DFACE + 1));
    wc.lpszClassName = u"E2eCustomClass";
    if (!RegisterClass(&wc)) AfxThrowResourceException();
    SetRegistryKey(u"Fernwick");
    CTestDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    return TRUE;
  }
};

struct CSaver {
  ~CSaver() {
    std::u16string file = DeviceModule::FileName();
    file = file.substr(0, file.find_last_of(u'/') + 1) + u"saved.txt";
    std::ofstream(Utf16ToUtf8(file)) << "saved\n";
  }
};

CTestApp theApp;
CSaver theSaver;

}  // namespace

int main(int argc, char** argv) { return DeviceMain(argc, argv); }
