// A small program on the platform that shows the owner-drawn button and slider as the program uses
// them: on a band in the main window's caption colour its Exit and Suspend buttons, twice (the
// script holds one Exit down and taps one Suspend into "Resume"); on the pale page colour the
// options page's three toggles, twice (the script checks the right-hand ones), and its speed and
// font-size sliders with their positions beside them.
#include <cstdint>
#include <vector>

#include "platform/fw/afx_ctl.h"
#include "platform/fw/afxwin.h"
#include "platform/host/host.h"
#include "src/controls/ColoredDlg.h"
#include "src/controls/CustomButton.h"
#include "src/controls/CustomSlider.h"
#include "tests/src/controls/demo/demo_res.h"

namespace {

// Pictures drawn in code on black, which both controls leave out.
class Picture {
 public:
  Picture(int w, int h) : w_(w), h_(h), bits_(static_cast<std::size_t>(w * h), 0) {}
  void Fill(int l, int t, int r, int b, COLORREF c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) Dot(x, y, c);
  }
  void Dot(int x, int y, COLORREF c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    bits_[static_cast<std::size_t>(y * w_ + x)] =
        static_cast<std::uint32_t>(GetRValue(c)) << 16 | static_cast<std::uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
  }
  void Cross() {
    for (int i = 1; i < 15; ++i) {
      Dot(i, i, RGB(230, 0, 0));
      Dot(i + 1, i, RGB(230, 0, 0));
      Dot(15 - i, i, RGB(230, 0, 0));
      Dot(14 - i, i, RGB(230, 0, 0));
    }
  }
  HBITMAP Make() const { return CreateBitmap(w_, h_, 1, 32, bits_.data()); }

 private:
  int w_, h_;
  std::vector<std::uint32_t> bits_;
};

HBITMAP Laptop(bool struck) {
  Picture p(16, 16);
  p.Fill(3, 3, 13, 10, RGB(200, 200, 200));
  p.Fill(4, 4, 12, 9, RGB(40, 120, 220));
  p.Fill(1, 10, 15, 13, RGB(160, 160, 160));
  if (struck) p.Cross();
  return p.Make();
}

HBITMAP Padlock(bool struck) {
  Picture p(16, 16);
  p.Fill(5, 2, 11, 4, RGB(180, 180, 180));
  p.Fill(4, 3, 6, 8, RGB(180, 180, 180));
  p.Fill(10, 3, 12, 8, RGB(180, 180, 180));
  p.Fill(3, 7, 13, 14, RGB(230, 180, 30));
  p.Fill(7, 9, 9, 12, RGB(90, 60, 0));
  if (struck) p.Cross();
  return p.Make();
}

HBITMAP Speaker(bool struck) {
  Picture p(16, 16);
  p.Fill(2, 6, 6, 10, RGB(220, 220, 220));
  for (int i = 0; i < 5; ++i) p.Fill(6 + i, 5 - i, 7 + i, 11 + i, RGB(220, 220, 220));
  if (struck) p.Cross();
  return p.Make();
}

HBITMAP Track() {
  Picture p(80, 30);
  p.Fill(2, 11, 78, 19, RGB(255, 255, 255));
  p.Fill(3, 12, 77, 18, RGB(150, 150, 150));
  return p.Make();
}

HBITMAP Thumb(COLORREF face) {
  Picture p(20, 30);
  p.Fill(3, 1, 17, 29, face);
  for (int y = 9; y <= 19; y += 5) p.Fill(6, y, 14, y + 1, RGB(40, 40, 40));
  return p.Make();
}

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
    DDX_Control(dx, IDC_SPEED, speed_);
    DDX_Control(dx, IDC_FONTSIZE, fontSize_);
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
      HBITMAP (*image)(bool);
    };
    const Toggle kinds[3] = {{u"Show peers", u"Hide peers", Laptop},
                             {u"Show secure", u"Hide secure", Padlock},
                             {u"Sound on", u"Sound off", Speaker}};
    for (int i = 0; i < 6; ++i) {
      const Toggle& t = kinds[i % 3];
      CCustomButton& b = toggles_[i];
      b.SetTexts(t.up, t.down);
      b.SetImages(t.image(false), t.image(true));
      b.SetFaceColor(pale);
      b.SetDownFaceColor(pale);
      b.SetTextFont(&font_);
      b.MoveWindow(i < 3 ? 6 : 124, 150 + 20 * (i % 3), 110, 16);
    }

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
      s->SetBitmaps(Track(), Thumb(RGB(90, 90, 90)), Thumb(RGB(190, 190, 190)));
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
  static constexpr int kToggleIds[6] = {IDC_PEERS, IDC_SECURE, IDC_SOUND, IDC_PEERS_CHECKED, IDC_SECURE_CHECKED,
                                        IDC_SOUND_CHECKED};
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
