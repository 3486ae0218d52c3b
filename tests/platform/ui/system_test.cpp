#include "platform/base/geometry.h"
#include "platform/ui/shell.h"
#include "tests/platform/ui/ui_test_util.h"

namespace {

TEST_F(UiTest, ScreenMetricsWorkAreaAndTaskBarFollowTheScreen) {
  RECT work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work, (RECT{0, 26, 240, 320}));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
  DeviceShell::Start();
  // Screens that hold QVGA twice over in both directions are two pixels a unit; the program sees
  // units, the surface pixels.
  struct Case {
    int width, height, scale;
    RECT work;
  };
  for (const Case& c : {Case{480, 640, 2, {0, 26, 240, 320}}, Case{640, 480, 2, {0, 26, 320, 240}},
                        Case{240, 400, 1, {0, 26, 240, 400}}, Case{400, 240, 1, {0, 26, 400, 240}}, Case{480, 480, 1, {0, 52, 480, 480}},
                        Case{479, 640, 1, {0, 52, 479, 640}}, Case{1080, 1920, 2, {0, 52, 540, 960}}}) {
    DeviceScreen::SetSize(c.width, c.height);
    EXPECT_EQ(DeviceScreen::Scale(), c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(DeviceScreen::GetSurface()->Width(), c.width);
    EXPECT_EQ(DeviceScreen::GetSurface()->Scale(), c.scale);
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work, c.work) << c.width << "x" << c.height;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.work.right);
    RECT bar;
    GetWindowRect(DeviceShell::TaskBar(), &bar);
    EXPECT_EQ(bar, (RECT{0, 0, c.work.right, c.work.top}));
  }
}

TEST_F(UiTest, RotationSwapsTheScreenAndTellsTopLevelWindows) {
  DeviceShell::Start();
  HWND main = Top(0, 26, 240, 294);
  HWND child = Child(main, 1, 0, 0, 10, 10);
  log.clear();
  DeviceScreen::Rotate();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 240);
  // Nothing is pumped after the rotation, so the message must be sent within Rotate itself.
  ASSERT_EQ(Of(main, WM_SETTINGCHANGE).size(), 1u);
  EXPECT_EQ(Of(main, WM_SETTINGCHANGE)[0].wParam, SPI_SETWORKAREA);
  EXPECT_TRUE(Of(child, WM_SETTINGCHANGE).empty());
  RECT bar;
  GetWindowRect(DeviceShell::TaskBar(), &bar);
  // Rotation widens the bar to 320 but leaves its height at 26, unlike the change of size above.
  EXPECT_EQ(bar, (RECT{0, 0, 320, 26}));
  EXPECT_EQ(DeviceScreen::GetSurface()->Width(), 320);
}

TEST_F(UiTest, TaskBarShowsTheActiveCaptionAndItsOkButtonSendsIdok) {
  DeviceShell::Start();
  HWND plain = Top(0, 26, 240, 294);
  SetWindowText(plain, u"Plain");
  EXPECT_EQ(DeviceShell::ShownCaption(), u"Plain");
  const RECT none = DeviceShell::OkButtonRect();
  EXPECT_TRUE(IsRectEmpty(&none));
  // Top passes no extended style, so the window with the OK button is created directly. Being new
  // and visible it becomes the active one, and the bar takes over its caption.
  HWND ok = CreateWindowEx(WS_EX_CAPTIONOKBTN, u"Logger", u"With OK", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294, nullptr,
                           nullptr, nullptr, nullptr);
  EXPECT_EQ(DeviceShell::ShownCaption(), u"With OK");
  const RECT b = DeviceShell::OkButtonRect();
  ASSERT_FALSE(IsRectEmpty(&b));
  EXPECT_LE(b.bottom, 26);
  // Lets the bar paint itself before its pixel is read.
  WindowSystem::PumpPending();
  EXPECT_EQ(ScreenPixel(2, 2), GetSysColor(COLOR_ACTIVECAPTION));
  log.clear();
  DeviceInput::StylusDown((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  DeviceInput::StylusUp((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  WindowSystem::PumpPending();
  const auto commands = Of(ok, WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0].wParam), IDOK);
}

TEST_F(UiTest, MessageBoxReturnsTheAnswerItsSourceGives) {
  HWND owner = Top(0, 26, 240, 294);
  std::u16string seenText;
  UINT seenType = 0;
  // Runs while MessageBox is still waiting for its answer, the only moment at which the owner can
  // be seen disabled.
  MessageBoxAnswers::SetSource([&](const std::u16string& text, const std::u16string&, UINT type) {
    seenText = text;
    seenType = type;
    EXPECT_FALSE(IsWindowEnabled(owner)) << "the box is modal";
    return IDNO;
  });
  EXPECT_EQ(MessageBox(owner, u"Change language?", u"Fernwick", MB_YESNO | MB_ICONQUESTION), IDNO);
  // The source refers to locals of this test, so it is removed before they go out of scope.
  MessageBoxAnswers::SetSource(nullptr);
  EXPECT_EQ(seenText, u"Change language?");
  EXPECT_EQ(seenType, MB_YESNO | MB_ICONQUESTION);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

// Escape answers a box with its Cancel button, else its No button; a box with neither stays.
TEST_F(UiTest, EscapeAnswersAMessageBoxWithItsCancelOrNoButton) {
  HWND owner = Top(0, 26, 240, 294);
  struct Case {
    UINT type;
    int answer;
  };
  for (const Case& c : std::vector<Case>{{MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDCANCEL}, {MB_OKCANCEL, IDCANCEL}}) {
    int escapes = 0;
    WaitByTimers([&] {
      if (escapes++ == 0) DeviceInput::Key(VK_ESCAPE, false);
      else if (escapes > 3) DeviceInput::Key(VK_RETURN, false);  // past the test: let it end somehow
    });
    EXPECT_EQ(MessageBox(owner, u"Change language?", u"Fernwick", c.type), c.answer) << c.type;
  }
}

}  // namespace
