#include <gtest/gtest.h>

#include "platform/base/ustring.h"
#include "src/controls/CustomButton.h"
#include "tests/src/controls/controls_test_util.h"

namespace {

using namespace controls_test;

constexpr UINT kDialog = 102;
// These ids tie the template's controls to the button objects attached in DoDataExchange, so both
// places must use the same ones.
constexpr int kExit = 1000, kSuspend = 1006, kToggle = 1013, kFlat = 1002;
constexpr COLORREF kGrey = RGB(200, 200, 200);

// What the parent could see at the moment it was told of a click. Text and check state are copied
// then, since later taps change them.
struct Click {
  int id;
  std::u16string text;
  LRESULT check;
};

class ButtonDlg : public CDialog {
 public:
  ButtonDlg() : CDialog(kDialog) {}
  CCustomButton exit, suspend, toggle, flat;
  std::vector<Click> clicks;

 protected:
  // Runs while the dialog is being created, so the four buttons are attached to their windows by
  // the time Create returns.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kExit, exit);
    DDX_Control(dx, kSuspend, suspend);
    DDX_Control(dx, kToggle, toggle);
    DDX_Control(dx, kFlat, flat);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // For a control's notification the high word of wParam is the code, the low word the id, and
    // lParam the control's window. The button is queried right here, before the notification
    // returns to it.
    if (HIWORD(wParam) == BN_CLICKED) {
      const auto button = reinterpret_cast<HWND>(lParam);
      clicks.push_back({LOWORD(wParam), GetWindowTextString(button), ::SendMessage(button, BM_GETCHECK, 0, 0)});
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }
};

TemplateBuilder ButtonTemplate() {
  TemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 160, 120, u"Buttons");
  // Sizes are in dialog units; most tests move the button afterwards to get exact pixel sizes.
  t.Control(u"Button", u"Exit", kExit, BS_PUSHBUTTON | WS_TABSTOP, 5, 5, 50, 14);
  t.Control(u"Button", u"Suspend", kSuspend, BS_PUSHBUTTON | BS_CENTER, 60, 5, 49, 14);
  t.Control(u"Button", u"Hide peers", kToggle, BS_AUTOCHECKBOX, 5, 40, 90, 12);
  t.Control(u"Button", u"", kFlat, BS_PUSHBUTTON | BS_FLAT | BS_BITMAP, 100, 40, 18, 14);
  return t;
}

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Comes before Create, which looks the template up in the installed resources.
    res = std::make_unique<OneDialog>(ButtonTemplate().Bytes(), kDialog);
    dlg = std::make_unique<ButtonDlg>();
    ASSERT_TRUE(dlg->Create(kDialog));
    font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
    WindowSystem::PumpPending();
  }
  void TearDown() override {
    // The dialog is destroyed first, while its template and the fixture's font, which buttons are
    // handed by address, still exist.
    dlg.reset();
    res.reset();
    UiTest::TearDown();
  }
  // Exit and Suspend as the main window sets them up: 60 x 22, gradient look, caption colours.
  void MainWindowLook(CCustomButton& b, const char16_t* up, const char16_t* down, int x) {
    const COLORREF ac = GetSysColor(COLOR_ACTIVECAPTION);
    b.SetFaceColor(ac);
    b.SetDownFaceColor(ac);
    b.SetGradientColors(ac, kGrey);
    b.SetLayout(CCustomButton::kGradient);
    b.SetTexts(up, down);
    b.SetTextFont(&font);
    b.MoveWindow(x, 10, 60, 22);
    WindowSystem::PumpPending();
  }
  // The box around the text: every pixel inside the frame that differs from its row's gradient.
  static RECT InkBox(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    // Starts inside out, so without ink the left edge stays greater than the right one and a
    // caller can tell. Right and bottom are exclusive.
    RECT box{client.right, client.bottom, -1, -1};
    for (int y = 3; y < client.bottom - 3; ++y)
      for (int x = 4; x < client.right - 4; ++x)
        if (At(hwnd, x, y) != At(hwnd, 3, y)) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }

  std::unique_ptr<OneDialog> res;
  std::unique_ptr<ButtonDlg> dlg;
  CFont font;
};

// A positive factor darkens by c * (1 - f) and a negative one lightens by c * (1 + |f|), capped at
// 255. So 100 by 0.2 gives 80, and 20 by -1.0 gives 40. Factors beyond 1 either way leave the
// colour as it is.
TEST(ShadeColorTest, DarkensLightensAndLeavesOtherFactorsAlone) {
  struct Case {
    COLORREF color;
    double factor;
    COLORREF expected;
  };
  const Case cases[] = {
      {RGB(128, 128, 128), -0.3, RGB(166, 166, 166)},  // 128 + 38.4, truncated
      {RGB(128, 128, 128), 0.3, RGB(89, 89, 89)},      // 128 - 38.4 = 89.6, truncated
      {RGB(200, 200, 200), -0.3, RGB(255, 255, 255)},  // 200 x 1.3 reaches 255
      {RGB(196, 100, 0), -0.3, RGB(254, 130, 0)},      // 196 x 1.3 = 254.8 stays below 255
      {RGB(10, 20, 30), 1.0, RGB(0, 0, 0)},
      {RGB(10, 20, 30), -1.0, RGB(20, 40, 60)},
      {RGB(10, 20, 30), 0.0, RGB(10, 20, 30)},
      {RGB(10, 20, 30), 1.5, RGB(10, 20, 30)},
      {RGB(10, 20, 30), -1.5, RGB(10, 20, 30)},
      {RGB(255, 0, 100), 0.2, RGB(204, 0, 80)},
      {0xFF000000u | RGB(255, 0, 100), 0.2, RGB(204, 0, 80)},  // the top byte is always 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(CCustomButton::ShadeColor(c.color, c.factor), c.expected) << std::hex << c.color << " by " << c.factor;
}

TEST_F(ButtonTest, AttachingMakesTheButtonOwnerDrawnAndReadsItsKind) {
  // The owner-draw type overwrites the original type bits, so whether a button was a check box
  // must be remembered from before; the style no longer tells.
  EXPECT_EQ(dlg->exit.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
  EXPECT_EQ(dlg->toggle.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
  EXPECT_FALSE(dlg->exit.IsCheckBox());
  EXPECT_FALSE(dlg->exit.IsFlat());
  EXPECT_TRUE(dlg->flat.IsFlat());
  EXPECT_TRUE(dlg->toggle.IsCheckBox());
  EXPECT_FALSE(dlg->exit.IsDown());
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(AfxGetInstanceHandle(), CCustomButton::kClassName, &wc));
  // With CS_DBLCLKS the second of two quick presses arrives as a double click message, which the
  // button has to treat as a press too. The null brush means the background isn't erased, so the
  // button must paint its whole area itself.
  EXPECT_EQ(wc.style, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
  EXPECT_EQ(wc.hbrBackground, GetStockObject(NULL_BRUSH));
}

TEST_F(ButtonTest, AClassThatCannotBeRegisteredIsNoHindrance) {
  // The dialog must be gone before the window system is reset under it. TearDown later resets an
  // empty pointer, which does nothing.
  dlg.reset();
  WindowSystem::Reset();
  WindowSystem::FailClassRegistrations();
  ASSERT_NO_THROW({
    ButtonDlg second;
    ASSERT_TRUE(second.Create(kDialog)) << "the template's buttons are the platform's";
    WindowSystem::PumpPending();
    EXPECT_FALSE(GetClassInfo(nullptr, CCustomButton::kClassName, nullptr));
    Tap(second.exit.m_hWnd, 10, 5);
    ASSERT_EQ(second.clicks.size(), 1u);
  });
  WindowSystem::FailClassRegistrations(0);
}

TEST_F(ButtonTest, GradientRowsRunFromTheStartColourAndStopFiveStepsShort) {
  CCustomButton& b = dlg->exit;
  b.SetFaceColor(RGB(0, 128, 0));
  b.SetDownFaceColor(RGB(0, 128, 0));
  // 220 / 22 = 10, 110 / 22 = 5 and 22 / 22 = 1, so no rounding blurs the expected values.
  b.SetGradientColors(RGB(0, 0, 0), RGB(220, 110, 22));  // steps of 10, 5 and 1 on 22 rows
  b.SetLayout(CCustomButton::kGradient);
  b.SetTexts(u"", u"");
  b.MoveWindow(20, 10, 60, 22);
  WindowSystem::PumpPending();
  for (int y = 2; y <= 19; ++y) {
    // Row 2 is step 0 and row 19 is step 17, RGB(170, 85, 17). That is five steps before the end
    // colour would be reached at step 22.
    const BYTE k = static_cast<BYTE>(y - 2);
    EXPECT_EQ(At(b.m_hWnd, 30, y), RGB(10 * k, 5 * k, k)) << "row " << y;
    EXPECT_EQ(At(b.m_hWnd, 3, y), RGB(10 * k, 5 * k, k)) << "row " << y;
    EXPECT_EQ(At(b.m_hWnd, 57, y), RGB(0, 128, 0)) << "the rows stop before x = cw - 3, row " << y;
  }
  // The middle colour is the average of both ends: (0 + 220) / 2 = 110, then 55 and 11.
  EXPECT_EQ(At(b.m_hWnd, 30, 1), RGB(110, 55, 11)) << "row 1 is the frame's middle colour";
  EXPECT_EQ(At(b.m_hWnd, 30, 20), RGB(110, 55, 11)) << "row 20 too";
  // Held, the gradient runs the other way: the first row in exactly the second colour.
  Down(b.m_hWnd, 30, 11);
  EXPECT_EQ(At(b.m_hWnd, 30, 2), RGB(220, 110, 22));
  Up(b.m_hWnd, 30, 11);
}

TEST_F(ButtonTest, ExitHeldShowsTheDownLookAndReleaseRestoresIt) {
  MainWindowLook(dlg->exit, u"Exit", u"", 20);
  CCustomButton& b = dlg->exit;
  const COLORREF ac = GetSysColor(COLOR_ACTIVECAPTION);
  // The frame's shades derive from the average of the two gradient colours, the caption colour and
  // the grey set in MainWindowLook.
  const COLORREF m = RGB((GetRValue(ac) + 200) / 2, (GetGValue(ac) + 200) / 2, (GetBValue(ac) + 200) / 2);
  const COLORREF light = CCustomButton::ShadeColor(m, -0.1), dark = CCustomButton::ShadeColor(m, 0.2);

  struct Pixel {
    int x, y;
    COLORREF up, down;
  };
  // Left and top edges are light when up and dark when down, right and bottom the reverse, while
  // the inner middle line stays the same. Corner pixels keep the face colour, which rounds the
  // frame. Held, (2, 2) is grey because the reversed gradient starts there with its second colour.
  const Pixel frame[] = {
      {0, 4, light, dark},   {0, 3, ac, dark},     {4, 0, light, dark},  {3, 0, ac, dark},
      {0, 0, ac, ac},        {1, 0, ac, ac},       {0, 1, ac, ac},       {1, 10, m, m},
      {10, 1, m, m},         {2, 2, light, kGrey},    {1, 2, ac, dark},     {2, 1, ac, dark},
      {10, 21, dark, light}, {59, 10, dark, light}, {57, 21, dark, light}, {58, 20, dark, light},
      {59, 19, dark, light}, {10, 20, m, m},       {58, 10, m, m},       {59, 0, ac, ac},
  };
  const RECT upInk = InkBox(b.m_hWnd);
  ASSERT_LT(upInk.left, upInk.right) << "the text is drawn";
  for (const Pixel& p : frame) EXPECT_EQ(At(b.m_hWnd, p.x, p.y), p.up) << "up at " << p.x << "," << p.y;

  Down(b.m_hWnd, 30, 11);
  EXPECT_TRUE(b.IsDown());
  EXPECT_EQ(GetWindowTextString(b.m_hWnd), u"Exit") << "an empty down text shows the up text";
  EXPECT_EQ(b.GetCheck(), 1);
  for (const Pixel& p : frame) EXPECT_EQ(At(b.m_hWnd, p.x, p.y), p.down) << "down at " << p.x << "," << p.y;
  const RECT downInk = InkBox(b.m_hWnd);
  // The whole box moves by one pixel right and down, which shows that the text is shifted and not
  // resized or cut.
  EXPECT_EQ(downInk.left, upInk.left + 1);
  EXPECT_EQ(downInk.top, upInk.top + 1);
  EXPECT_EQ(downInk.right, upInk.right + 1);
  EXPECT_EQ(downInk.bottom, upInk.bottom + 1);
  // Pressing alone must not notify the parent; the click comes with the release.
  EXPECT_TRUE(dlg->clicks.empty());

  Up(b.m_hWnd, 30, 11);
  EXPECT_FALSE(b.IsDown());
  for (const Pixel& p : frame) EXPECT_EQ(At(b.m_hWnd, p.x, p.y), p.up) << "up again at " << p.x << "," << p.y;
  ASSERT_EQ(dlg->clicks.size(), 1u);
  EXPECT_EQ(dlg->clicks[0].id, kExit);

  // A release outside the button: up again, but no click.
  Down(b.m_hWnd, 30, 11);
  // The button is 60 wide, so x = 200 is well outside. It must still hear of the release there, or
  // it would stay down.
  Move(b.m_hWnd, 200, 11);
  Up(b.m_hWnd, 200, 11);
  EXPECT_FALSE(b.IsDown());
  EXPECT_EQ(dlg->clicks.size(), 1u);
}

TEST_F(ButtonTest, PlainFrameIsRaisedUpAndSunkenDown) {
  CCustomButton& b = dlg->exit;
  const COLORREF face = RGB(100, 150, 50), downFace = RGB(60, 60, 160);
  b.SetFaceColor(face);
  b.SetDownFaceColor(downFace);
  b.SetTexts(u"", u"");
  b.MoveWindow(20, 10, 40, 20);
  WindowSystem::PumpPending();
  auto shade = CCustomButton::ShadeColor;
  struct Pixel {
    int x, y;
    COLORREF up, down;
  };
  // The frame is two pixels deep: the outer line is shaded by 0.3, the inner by 0.2. Negative
  // factors lighten, so up means light at the left and top; down swaps the signs and starts from
  // the down face colour. The corners (0, 19) and (39, 0) belong to the dark sides.
  const Pixel pixels[] = {
      {0, 10, shade(face, -0.3), shade(downFace, 0.3)},  {20, 0, shade(face, -0.3), shade(downFace, 0.3)},
      {1, 10, shade(face, -0.2), shade(downFace, 0.2)},  {20, 1, shade(face, -0.2), shade(downFace, 0.2)},
      {20, 19, shade(face, 0.3), shade(downFace, -0.3)}, {39, 10, shade(face, 0.3), shade(downFace, -0.3)},
      {20, 18, shade(face, 0.2), shade(downFace, -0.2)}, {38, 10, shade(face, 0.2), shade(downFace, -0.2)},
      {0, 19, shade(face, 0.3), shade(downFace, -0.3)},  {39, 0, shade(face, 0.3), shade(downFace, -0.3)},
      {1, 18, shade(face, 0.2), shade(downFace, -0.2)},  {20, 10, face, downFace},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(At(b.m_hWnd, p.x, p.y), p.up) << "up at " << p.x << "," << p.y;
  Down(b.m_hWnd, 20, 10);
  for (const Pixel& p : pixels) EXPECT_EQ(At(b.m_hWnd, p.x, p.y), p.down) << "down at " << p.x << "," << p.y;
  Up(b.m_hWnd, 20, 10);
}

TEST_F(ButtonTest, PushLikeShowsPressedWhileHeldAndTogglesOnlyOnATapOnIt) {
  MainWindowLook(dlg->suspend, u"Suspend", u"Resume", 160);
  CCustomButton& b = dlg->suspend;
  // The style bit is added after the button was attached, so the button has to respect a later
  // change of style.
  b.ModifyStyle(0, BS_PUSHLIKE);
  const COLORREF ac = GetSysColor(COLOR_ACTIVECAPTION);
  const COLORREF m = RGB((GetRValue(ac) + 200) / 2, (GetGValue(ac) + 200) / 2, (GetBValue(ac) + 200) / 2);
  const COLORREF dark = CCustomButton::ShadeColor(m, 0.2);
  // Pixel (0, 3) is dark in the down look and has the caption colour in the up look, so one pixel
  // tells them apart.
  auto looksDown = [&] { return At(b.m_hWnd, 0, 3) == dark; };
  ASSERT_FALSE(looksDown());

  Down(b.m_hWnd, 30, 11);
  EXPECT_TRUE(looksDown()) << "held, it shows itself pressed";
  EXPECT_FALSE(b.IsDown()) << "but keeps its state";
  EXPECT_EQ(GetWindowTextString(b.m_hWnd), u"Suspend");
  Up(b.m_hWnd, 30, 11);
  EXPECT_TRUE(b.IsDown());
  EXPECT_TRUE(looksDown());
  EXPECT_EQ(GetWindowTextString(b.m_hWnd), u"Resume");
  ASSERT_EQ(dlg->clicks.size(), 1u);
  EXPECT_EQ(dlg->clicks[0].text, u"Resume") << "the parent hears of the tap after the state changed";
  EXPECT_EQ(dlg->clicks[0].check, 1);
  // Lets the double tap time pass, so the next press counts as a fresh one.
  DeviceClock::Advance(1000);

  // Held while down it shows the up look; sliding off shows its state again and changes nothing.
  Down(b.m_hWnd, 30, 11);
  EXPECT_FALSE(looksDown());
  // The button is 22 high, so y = 60 is below it.
  Move(b.m_hWnd, 30, 60);
  EXPECT_TRUE(looksDown());
  Up(b.m_hWnd, 30, 60);
  EXPECT_TRUE(b.IsDown());
  EXPECT_EQ(GetWindowTextString(b.m_hWnd), u"Resume");
  EXPECT_EQ(dlg->clicks.size(), 1u);
  DeviceClock::Advance(1000);

  Tap(b.m_hWnd, 30, 11);
  EXPECT_FALSE(b.IsDown());
  EXPECT_EQ(GetWindowTextString(b.m_hWnd), u"Suspend");
  ASSERT_EQ(dlg->clicks.size(), 2u);
  EXPECT_EQ(dlg->clicks[1].check, 0);

  // Two quick taps are two taps.
  DoubleTap(b.m_hWnd, 30, 11);
  EXPECT_FALSE(b.IsDown());
  ASSERT_EQ(dlg->clicks.size(), 4u);
  EXPECT_EQ(dlg->clicks[2].text, u"Resume");
  EXPECT_EQ(dlg->clicks[3].text, u"Suspend");
}

TEST_F(ButtonTest, CheckBoxTogglesOnTapsAndFollowsSetCheck) {
  CCustomButton& b = dlg->toggle;
  b.SetTexts(u"Show peers", u"Hide peers");
  EXPECT_EQ(GetWindowTextString(b.m_hWnd), u"Show peers");
  Tap(b.m_hWnd, 5, 8);
  EXPECT_EQ(b.GetCheck(), 1);
  EXPECT_EQ(GetWindowTextString(b.m_hWnd), u"Hide peers");
  ASSERT_EQ(dlg->clicks.size(), 1u);
  EXPECT_EQ(dlg->clicks[0].check, 1) << "checked before the parent hears of it";
  EXPECT_EQ(dlg->clicks[0].text, u"Hide peers");

  // A press that slides off changes nothing.
  Down(b.m_hWnd, 5, 8);
  EXPECT_EQ(b.GetCheck(), 1);
  Move(b.m_hWnd, 5, 80);
  Up(b.m_hWnd, 5, 80);
  EXPECT_EQ(b.GetCheck(), 1);
  EXPECT_EQ(dlg->clicks.size(), 1u);
  DeviceClock::Advance(1000);

  Tap(b.m_hWnd, 5, 8);
  EXPECT_EQ(b.GetCheck(), 0);
  EXPECT_EQ(GetWindowTextString(b.m_hWnd), u"Show peers");
  DoubleTap(b.m_hWnd, 5, 8);
  EXPECT_EQ(b.GetCheck(), 0) << "toggled twice";
  // One click from the first tap, none from the slide, one from the next tap and two from the
  // double tap.
  EXPECT_EQ(dlg->clicks.size(), 4u);

  struct Case {
    WPARAM check;
    int expected;
    const char16_t* text;
  };
  // Each value follows the opposite state, so every step has to change something. The value 2, the
  // platform's indeterminate state, counts as unchecked.
  for (const Case& c : {Case{1, 1, u"Hide peers"}, Case{2, 0, u"Show peers"}, Case{1, 1, u"Hide peers"},
                        Case{0, 0, u"Show peers"}}) {
    EXPECT_EQ(b.SendMessage(BM_SETCHECK, c.check), 0);
    EXPECT_EQ(b.GetCheck(), c.expected) << "BM_SETCHECK " << c.check;
    EXPECT_EQ(GetWindowTextString(b.m_hWnd), c.text);
  }
  EXPECT_EQ(dlg->clicks.size(), 4u) << "BM_SETCHECK tells the parent nothing";
}

TEST_F(ButtonTest, PushButtonsIgnoreSetCheckAndDisabledButtonsIgnorePresses) {
  CCustomButton& b = dlg->exit;
  b.SendMessage(BM_SETCHECK, 1);
  EXPECT_FALSE(b.IsDown());
  EXPECT_EQ(b.GetCheck(), 0);
  b.SetTexts(u"Exit", u"Bye");
  b.EnableWindow(FALSE);
  // Sent straight to the window, because stylus input isn't delivered to a disabled one. This way
  // the button's own handling of the press is tested.
  b.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  EXPECT_FALSE(b.IsDown());
  EXPECT_EQ(GetWindowTextString(b.m_hWnd), u"Exit");
  b.EnableWindow(TRUE);
  Down(b.m_hWnd, 5, 5);
  EXPECT_EQ(GetWindowTextString(b.m_hWnd), u"Bye") << "a plain push button shows its down text while held";
  Up(b.m_hWnd, 5, 5);
  EXPECT_EQ(GetWindowTextString(b.m_hWnd), u"Exit");
}

TEST_F(ButtonTest, CheckBoxWithoutImagesDrawsThePlatformCheckBoxAtTheLeft) {
  CCustomButton& b = dlg->toggle;
  const COLORREF pale = RGB(200, 220, 240);
  b.ModifyStyle(0, BS_LEFT);
  b.SetFaceColor(pale);
  b.SetDownFaceColor(pale);
  b.SetTexts(u"Show peers", u"Hide peers");
  b.SetTextFont(&font);
  b.MoveWindow(10, 60, 120, 20);
  WindowSystem::PumpPending();

  for (int checked = 0; checked < 2; ++checked) {
    b.SendMessage(BM_SETCHECK, static_cast<WPARAM>(checked));
    WindowSystem::PumpPending();
    // The same frame drawn into a bitmap of our own.
    CDC ref;
    ASSERT_TRUE(ref.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(16, 16, 1, 32, nullptr));
    CBitmap* old = ref.SelectObject(&bitmap);
    // Filled with the button's face colour first, so that pixels the frame drawing leaves alone
    // compare equal too.
    ref.FillSolidRect(0, 0, 16, 16, pale);
    RECT box{0, 0, 16, 16};
    ref.DrawFrameControl(&box, DFC_BUTTON, DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0));
    int differ = 0;
    // The 16 pixel box is centred in the height of 20, so it starts at row (20 - 16) / 2 = 2.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) differ += At(b.m_hWnd, x, 2 + y) != ref.GetPixel(x, y);
    // The bitmap is destroyed before the DC, being declared after it, and must not be selected by
    // then.
    ref.SelectObject(old);
    EXPECT_EQ(differ, 0) << "check box frame, checked " << checked;
    EXPECT_EQ(At(b.m_hWnd, 16, 10), pale);
    int first = -1;
    // Searches column by column from the right edge of the box for the first pixel of text. Two
    // pixels of tolerance allow for the blank margin a glyph may have on its left.
    for (int x = 16; x < 120 && first < 0; ++x)
      for (int y = 0; y < 20; ++y)
        if (At(b.m_hWnd, x, y) != pale) {
          first = x;
          break;
        }
    EXPECT_GE(first, 20) << "the text starts at x = 20";
    EXPECT_LE(first, 22);
  }
}

TEST_F(ButtonTest, CheckBoxImagesShowTheStateWithBlackLeftOut) {
  CCustomButton& b = dlg->toggle;
  const COLORREF pale = RGB(200, 220, 240);
  b.SetFaceColor(pale);
  b.SetDownFaceColor(pale);
  b.SetTexts(u"Sound on", u"Sound off");
  const HBITMAP up = MakeBitmap(16, 16, RGB(0, 0, 0), {4, 4, 12, 12}, RGB(0, 160, 0));
  const HBITMAP down = MakeBitmap(16, 16, RGB(0, 0, 0), {4, 4, 12, 12}, RGB(200, 0, 0));
  // The button takes over both bitmaps, so the test must not delete them.
  b.SetImages(up, down);
  b.MoveWindow(10, 60, 120, 20);
  WindowSystem::PumpPending();
  // The image is drawn at (0, 2). Point (8, 10) is image pixel (8, 8), inside the coloured square,
  // and (1, 3) is image pixel (1, 1), in the black part.
  EXPECT_EQ(At(b.m_hWnd, 8, 10), RGB(0, 160, 0));
  EXPECT_EQ(At(b.m_hWnd, 1, 3), pale) << "black is transparent";
  Down(b.m_hWnd, 8, 10);
  EXPECT_EQ(At(b.m_hWnd, 8, 10), RGB(200, 0, 0)) << "held, it shows the state a tap gives";
  Up(b.m_hWnd, 8, 10);
  EXPECT_EQ(At(b.m_hWnd, 8, 10), RGB(200, 0, 0));
  EXPECT_EQ(b.GetCheck(), 1);
  b.SendMessage(BM_SETCHECK, 0);
  WindowSystem::PumpPending();
  EXPECT_EQ(At(b.m_hWnd, 8, 10), RGB(0, 160, 0));
  dlg.reset();
  EXPECT_EQ(GetObjectType(up), 0u) << "the button deletes its images";
  EXPECT_EQ(GetObjectType(down), 0u);
}

TEST_F(ButtonTest, FlatImageButtonHasNoFrameNoShiftAndOneImageForBothStates) {
  CCustomButton& b = dlg->flat;
  const COLORREF face = RGB(200, 220, 240), downFace = RGB(150, 170, 190);
  b.SetFaceColor(face);
  b.SetDownFaceColor(downFace);
  const HBITMAP image = MakeBitmap(16, 15, RGB(0, 0, 0), {6, 5, 10, 10}, RGB(0, 0, 255));
  b.SetImages(image);
  b.MoveWindow(150, 120, 26, 20);  // image at ((26 - 16) / 2, (20 - 15) / 2) = (5, 2)
  WindowSystem::PumpPending();
  // With the image at (5, 2) this is image pixel (6, 5), the first coloured one. A shift by one
  // when pressed would put a black pixel here, so the same point also detects a shift.
  EXPECT_EQ(At(b.m_hWnd, 11, 7), RGB(0, 0, 255));
  EXPECT_EQ(At(b.m_hWnd, 10, 7), face);
  EXPECT_EQ(At(b.m_hWnd, 0, 0), face) << "no frame";
  EXPECT_EQ(At(b.m_hWnd, 25, 19), face);
  // Presses near the corner, away from the image: the whole button area responds.
  Down(b.m_hWnd, 3, 3);
  EXPECT_EQ(At(b.m_hWnd, 11, 7), RGB(0, 0, 255)) << "the same image, not shifted";
  EXPECT_EQ(At(b.m_hWnd, 10, 7), downFace);
  EXPECT_EQ(At(b.m_hWnd, 0, 0), downFace);
  Up(b.m_hWnd, 3, 3);

  // Replacing the image deletes the one that served both states; destroying deletes the new one.
  const HBITMAP second = MakeBitmap(16, 15, RGB(0, 0, 0), {0, 0, 16, 15}, RGB(255, 0, 255));
  // From here the first handle is dead. The new image is one solid colour, so its edge is found
  // exactly at x = 5.
  b.SetImages(second);
  EXPECT_EQ(GetObjectType(image), 0u);
  WindowSystem::PumpPending();
  EXPECT_EQ(At(b.m_hWnd, 5, 2), RGB(255, 0, 255));
  EXPECT_EQ(At(b.m_hWnd, 4, 2), face);
  // A bitmap that cannot be loaded (this module has none) keeps what is there.
  b.SetImages(::LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(164)));
  WindowSystem::PumpPending();
  EXPECT_EQ(At(b.m_hWnd, 5, 2), RGB(255, 0, 255));
  dlg.reset();
  EXPECT_EQ(GetObjectType(second), 0u);
}

TEST_F(ButtonTest, AnImageThatCannotBeSelectedIsSkipped) {
  CCustomButton& b = dlg->flat;
  const COLORREF face = RGB(200, 220, 240);
  b.SetFaceColor(face);
  b.SetDownFaceColor(face);
  const HBITMAP image = MakeBitmap(16, 15, RGB(0, 0, 255));
  HDC holder = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(holder, image);  // a bitmap lives in one DC at a time
  b.SetImages(image);
  b.MoveWindow(150, 120, 26, 20);
  WindowSystem::PumpPending();
  // Were the image drawn, this point would be its pixel (5, 5) and blue.
  EXPECT_EQ(At(b.m_hWnd, 10, 7), face);
  // Frees the bitmap from the other DC while the dialog still lives, so that the button can delete
  // it when it is destroyed.
  SelectObject(holder, old);
  DeleteDC(holder);
}

TEST_F(ButtonTest, ImageAndTextArrangements) {
  CCustomButton& b = dlg->flat;
  const COLORREF face = RGB(255, 255, 255);
  b.SetFaceColor(face);
  b.SetTexts(u"Go", u"");
  b.SetTextFont(&font);
  b.SetImages(MakeBitmap(10, 8, RGB(0, 0, 255)));
  b.MoveWindow(150, 120, 60, 40);
  CClientDC dc(&b);
  CFont* oldFont = dc.SelectObject(&font);
  CRect measured(0, 0, 50, 40);
  // Measures with the button's font and draws nothing, so the expected positions don't depend on
  // fixed glyph sizes.
  dc.DrawText(u"Go", 2, &measured, DT_SINGLELINE | DT_CENTER | DT_CALCRECT | DT_EXPANDTABS);
  dc.SelectObject(oldFont);
  const int tw = measured.Width(), th = measured.Height();
  struct Case {
    DWORD layout;
    int ix, iy;
  };
  // The free space is split into three equal gaps: before, between and after. If the text were 14
  // wide, hGap would be (60 - 10 - 14) / 3 = 12, putting the image at x = 12 when it is on the
  // left and at 14 + 24 = 38 on the right.
  const int hGap = (60 - 10 - tw) / 3, vGap = (40 - 8 - th) / 3;
  // Across the other direction the image is centred: (40 - 8) / 2 = 16 down, or (60 - 10) / 2 = 25
  // across.
  const Case cases[] = {
      {0x00, hGap, 16},                      // image left of the text
      {0x02, hGap, 16},
      {0x01, tw + 2 * hGap, 16},             // text left of the image
      {0x04, 25, th + 2 * vGap},             // text above the image
      {0x08, 25, vGap},                      // image above the text
  };
  for (const Case& c : cases) {
    b.SetLayout(c.layout);
    WindowSystem::PumpPending();
    // Two opposite corners of the 10 x 8 image must be blue and the pixels just beyond its left
    // and right sides must not, which fixes its horizontal position exactly.
    EXPECT_EQ(At(b.m_hWnd, c.ix, c.iy), RGB(0, 0, 255)) << "layout " << c.layout;
    EXPECT_EQ(At(b.m_hWnd, c.ix + 9, c.iy + 7), RGB(0, 0, 255)) << "layout " << c.layout;
    EXPECT_NE(At(b.m_hWnd, c.ix - 1, c.iy), RGB(0, 0, 255)) << "layout " << c.layout;
    EXPECT_NE(At(b.m_hWnd, c.ix + 10, c.iy + 7), RGB(0, 0, 255)) << "layout " << c.layout;
  }
}

TEST_F(ButtonTest, TheSurfaceFollowsTheButtonsSize) {
  CCustomButton& b = dlg->exit;
  const COLORREF face = RGB(90, 180, 90);
  b.SetFaceColor(face);
  b.SetTexts(u"", u"");
  BITMAP bm{};
  ASSERT_GT(GetObject(b.SurfaceBitmap(), sizeof bm, &bm), 0);
  // Horizontal dialog units are quarters of the average character width, here 6 pixels: 50 * 6 / 4
  // = 75.
  EXPECT_EQ(bm.bmWidth, 75) << "the template's 50 x 14 dialog units";
  b.MoveWindow(0, 100, 150, 40);
  WindowSystem::PumpPending();
  ASSERT_GT(GetObject(b.SurfaceBitmap(), sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 150);
  EXPECT_EQ(bm.bmHeight, 40);
  // Column 140 lies beyond the first surface's 75 pixels, so it can show the face colour only if
  // the surface grew with the button.
  EXPECT_EQ(At(b.m_hWnd, 140, 30), face) << "the part beyond the old size is drawn";
  EXPECT_EQ(At(b.m_hWnd, 149, 30), CCustomButton::ShadeColor(face, 0.3)) << "with its frame at the new edge";
}

}  // namespace

// A translation longer than the 60-pixel button is drawn smaller inside its frame, up and down,
// never cut at the edges (German "Unterbrechen", Russian "Остановить").
TEST_F(ButtonTest, ALongTranslationIsDrawnSmallerInsideTheFrame) {
  CCustomButton& b = dlg->suspend;
  RECT client{};
  // The button held or not, showing `text`: its pixels, row by row.
  auto shown = [&](const char16_t* text, bool down) {
    MainWindowLook(b, text, text, 100);
    GetClientRect(b.m_hWnd, &client);
    if (down) Down(b.m_hWnd, 30, 11);
    std::vector<std::vector<COLORREF>> pixels(static_cast<std::size_t>(client.bottom));
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x) pixels[static_cast<std::size_t>(y)].push_back(At(b.m_hWnd, x, y));
    if (down) Up(b.m_hWnd, 200, 11);
    return pixels;
  };
  for (bool down : {false, true}) {
    const auto blank = shown(u" ", down);
    for (const char16_t* text : {u"Unterbrechen", u"Остановить", u"Продолжить", u"Suspend"}) {
      const auto drawn = shown(text, down);
      int ink = 0;
      for (std::size_t y = 3; y + 3 < drawn.size(); ++y) {
        const std::size_t w = drawn[y].size();
        for (std::size_t x : {std::size_t{2}, w - 3})  // just inside the frame
          EXPECT_EQ(drawn[y][x], blank[y][x]) << Utf16ToUtf8(text) << (down ? " down" : " up") << " at " << x << "," << y;
        for (std::size_t x = 4; x + 4 < w; ++x) ink += drawn[y][x] != blank[y][x];
      }
      EXPECT_GT(ink, 60) << Utf16ToUtf8(text);
    }
  }
}
