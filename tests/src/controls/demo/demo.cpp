// A small program on the platform that shows the owner-drawn button and slider as the program uses
// them, with the program's bitmaps: on a band in the main window's caption colour its Exit and
// Suspend buttons, twice (the script holds one Exit down and taps one Suspend into "Resume"); on
// the pale page colour the options page's three toggles, twice (the script checks the right-hand
// ones), its language and about buttons, and its speed and font-size sliders with their positions
// beside them.
#include "platform/fw/afx_ctl.h"
#include "platform/fw/afxwin.h"
#include "platform/host/host.h"
#include "src/controls/ColoredDlg.h"
#include "src/controls/CustomButton.h"
#include "src/controls/CustomSlider.h"
#include "tests/src/controls/demo/demo_res.h"

namespace {

HBITMAP Load(UINT id) { return ::LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(id)); }

class CDemoDlg : public CColoredDlg {
 public:
  CDemoDlg() : CColoredDlg(IDD_DEMO) {}

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, IDC_EXIT, exit_);
    DDX_Control(dx, IDC_SUSPEND, suspend_);
    DDX_Control(dx, IDC_EXIT_HELD, exitHeld_);
    DDX_Control(dx, IDC_SUSPEND_DOWN, suspendDown_);
    for (int i = 0; i < 6; ++i) DDX_Control(dx, kToggleIds[i], toggles_[i]);
    DDX_Control(dx, IDC_DEMO_LANGUAGE, language_);
    DDX_Control(dx, IDC_DEMO_ABOUT, about_);
    DDX_Control(dx, IDC_SPEED_SLIDER, speed_);
    DDX_Control(dx, IDC_FONTSIZE_SLIDER, fontSize_);
  }

  BOOL OnInitDialog() override {
    CColoredDlg::OnInitDialog();
    RECT work;
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) MoveWindow(&work);
    const COLORREF ac = GetSysColor(COLOR_ACTIVECAPTION);
    const COLORREF pale = PaleColor(ac);
    SetBackColor(pale);
    SetTextColor(RGB(0, 0, 0));
    font_.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");

    // The main window's buttons.
    struct Main {
      CCustomButton* button;
      const char16_t* up;
      const char16_t* down;
      bool pushLike;
      int x, y;
    };
    for (const Main& m : {Main{&exit_, u"Exit", u"", false, 20, 8}, Main{&suspend_, u"Suspend", u"Resume", true, 160, 8},
                          Main{&exitHeld_, u"Exit", u"", false, 20, 38},
                          Main{&suspendDown_, u"Suspend", u"Resume", true, 160, 38}}) {
      m.button->SetFaceColor(ac);
      m.button->SetDownFaceColor(ac);
      m.button->SetGradientColors(ac, RGB(200, 200, 200));
      m.button->SetLayout(CCustomButton::kGradient);
      m.button->SetTexts(m.up, m.down);
      if (m.pushLike) m.button->ModifyStyle(0, BS_PUSHLIKE);
      m.button->SetTextFont(&font_);
      m.button->MoveWindow(m.x, m.y, 60, 22);
    }

    // The options page's toggles, unchecked on the left and (once tapped) checked on the right.
    struct Toggle {
      const char16_t* up;
      const char16_t* down;
      UINT upImage, downImage;
    };
    const Toggle kinds[3] = {{u"Show peers", u"Hide peers", IDB_PEER, IDB_PEER_OFF},
                             {u"Show secure", u"Hide secure", IDB_LOCK, IDB_LOCK_OFF},
                             {u"Sound on", u"Sound off", IDB_SOUND, IDB_SOUND_OFF}};
    for (int i = 0; i < 6; ++i) {
      const Toggle& t = kinds[i % 3];
      CCustomButton& b = toggles_[i];
      b.SetTexts(t.up, t.down);
      b.SetImages(Load(t.upImage), Load(t.downImage));
      b.SetFaceColor(pale);
      b.SetDownFaceColor(pale);
      b.SetTextFont(&font_);
      b.MoveWindow(i < 3 ? 6 : 124, 150 + 20 * (i % 3), 110, 16);
    }

    // The image buttons, one image for both states.
    language_.SetImages(Load(IDB_FLAG_ENGLISH));
    about_.SetImages(Load(IDB_ABOUT));
    for (CCustomButton* b : {&language_, &about_}) {
      b->SetFaceColor(pale);
      b->SetDownFaceColor(pale);
    }
    language_.MoveWindow(100, 216, 27, 22);
    about_.MoveWindow(136, 216, 27, 22);

    // The sliders, 80 x 30 beside their labels.
    GetDlgItem(IDC_SPEED_LABEL)->MoveWindow(8, 88, 76, 13);
    GetDlgItem(IDC_SPEED_VALUE)->MoveWindow(174, 88, 40, 13);
    GetDlgItem(IDC_FONTSIZE_LABEL)->MoveWindow(8, 122, 76, 13);
    GetDlgItem(IDC_FONTSIZE_VALUE)->MoveWindow(174, 122, 40, 13);
    speed_.MoveWindow(88, 80, 80, 30);
    speed_.SetRange(1, 5);
    speed_.SetReversed(TRUE);
    speed_.SetPos(2);
    fontSize_.MoveWindow(88, 114, 80, 30);
    fontSize_.SetRange(10, 20);
    fontSize_.SetPos(12);
    for (CCustomSlider* s : {&speed_, &fontSize_}) {
      s->SetBackColor(pale);
      s->SetBitmaps(Load(IDB_SLIDER_TRACK), Load(IDB_SLIDER_THUMB), Load(IDB_SLIDER_THUMB_PRESSED));
    }
    ShowPositions();
    return TRUE;
  }

  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(0, 0, client.Width(), 68, GetSysColor(COLOR_ACTIVECAPTION));
  }

  void OnHScroll(UINT, UINT, CWnd*) override { ShowPositions(); }

 private:
  static constexpr int kToggleIds[6] = {IDC_HIDE_PEERS,         IDC_HIDE_SECURE,         IDC_SOUND_OFF,
                                        IDC_HIDE_PEERS_CHECKED, IDC_HIDE_SECURE_CHECKED, IDC_SOUND_OFF_CHECKED};
  void ShowPositions() {
    CString text;
    text.Format(u"%d", speed_.GetPos());
    SetDlgItemText(IDC_SPEED_VALUE, text);
    text.Format(u"%d", fontSize_.GetPos());
    SetDlgItemText(IDC_FONTSIZE_VALUE, text);
  }

  CFont font_;
  CCustomButton exit_, suspend_, exitHeld_, suspendDown_;
  CCustomButton toggles_[6];
  CCustomButton language_, about_;
  CCustomSlider speed_, fontSize_;
};

class CDemoApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CDemoDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    return TRUE;
  }
};

CDemoApp theApp;

}  // namespace

int main(int argc, char** argv) { return DeviceMain(argc, argv); }
