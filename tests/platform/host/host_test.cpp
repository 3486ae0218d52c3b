#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/host/headless.h"
#include "platform/host/options.h"
#include "platform/host/window_host.h"
#include "platform/ui/shell.h"
#include "tests/platform/ui/ui_test_util.h"

namespace {

TEST(ScriptTest, CommandsParseWithTheirArguments) {
  std::string error;
  const auto s = ParseScript("# start\nwait 250\n  tap 10 20  \ndoubletap -1 5\nanswer no\nrotate\nok\n"
                             "screenshot a b.png\n\ndump t.json # tree\n",
                             error);
  ASSERT_FALSE(s.has_value()) << "a file name with a space is two arguments";
  const auto t = ParseScript("# start\nwait 250\n  tap 10 20  \ndoubletap -1 5\nanswer no\nrotate\nok\n\ndump t.json # tree\n", error);
  ASSERT_TRUE(t.has_value()) << error;
  ASSERT_EQ(t->size(), 7u);
  EXPECT_EQ((*t)[0].kind, ScriptCommand::Wait);
  EXPECT_EQ((*t)[0].a, 250);
  EXPECT_EQ((*t)[1].line, 3);
  EXPECT_EQ((*t)[1].b, 20);
  EXPECT_EQ((*t)[2].a, -1);
  EXPECT_EQ((*t)[3].text, "no");
  EXPECT_EQ((*t)[6].text, "t.json");
}

TEST(ScriptTest, BadLinesAreReportedByNumber) {
  const char* bad[] = {"tapp 1 2", "tap 1", "tap 1 2 3", "wait", "wait -5", "wait 1e3", "answer maybe", "rotate now",
                       "tap 1 99999", "screenshot"};
  for (const char* line : bad) {
    std::string error;
    EXPECT_FALSE(ParseScript(std::string("wait 1\n") + line + "\n", error).has_value()) << line;
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << line << " -> " << error;
  }
}

TEST(OptionsTest, DeviceOptionsAndTheirErrors) {
  std::string error;
  const auto o = ParseDeviceOptions({"--headless", "--screen", "320x240", "--clock", "2024-02-29T23:59:59", "--zoom",
                                     "3", "--radio", "sim:x.json", "--trace"},
                                    error);
  ASSERT_TRUE(o.has_value()) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->width, 320);
  EXPECT_EQ(o->height, 240);
  EXPECT_EQ(o->zoom, 3);
  EXPECT_EQ(o->radio, "sim:x.json");
  ASSERT_TRUE(o->clock.has_value());
  EXPECT_EQ(o->clock->wDay, 29);
  EXPECT_EQ(o->clock->wDayOfWeek, 4) << "29 February 2024 was a Thursday";
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {"--screen", "240"}, {"--screen", "0x320"}, {"--clock", "2023-02-29T00:00:00"}, {"--clock", "2024-1-1T00:00:00"},
           {"--zoom", "0"}, {"--script"}, {"--colour"}}) {
    EXPECT_FALSE(ParseDeviceOptions(bad, error).has_value()) << bad[0];
    EXPECT_FALSE(error.empty());
  }
}

class WindowHostTest : public UiTest {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    UiTest::SetUp();
  }
  static void Push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
};

TEST_F(WindowHostTest, MouseIsTheStylusAtTheZoomAndCloseIsTheOkButton) {
  WindowHost host;
  ASSERT_TRUE(host.Open(2));
  DeviceShell::Start();
  HWND w = CreateWindowEx(WS_EX_CAPTIONOKBTN, u"Logger", u"app", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294, nullptr,
                          nullptr, nullptr, nullptr);
  WindowSystem::PumpPending();
  log.clear();
  Push(SDL_MOUSEBUTTONDOWN, 40, 100);
  Push(SDL_MOUSEMOTION, 50, 110);
  Push(SDL_MOUSEBUTTONUP, 50, 110);
  host.Pump(0);
  WindowSystem::PumpPending();
  const auto downs = Of(w, WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 20);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 50 - 26);
  EXPECT_EQ(Of(w, WM_MOUSEMOVE).size(), 1u);
  EXPECT_EQ(Of(w, WM_LBUTTONUP).size(), 1u);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  host.Pump(0);
  WindowSystem::PumpPending();
  const auto commands = Of(w, WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0].wParam), IDOK);
}

}  // namespace
