#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <filesystem>

#include "platform/gfx/png.h"
#include "platform/base/ustring.h"
#include "platform/host/headless.h"
#include "platform/kernel/files.h"
#include "platform/ui/screen.h"
#include "tests/platform/kernel/tempdir.h"
#include "platform/host/options.h"
#include "platform/host/window/host.h"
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

TEST(ScriptTest, AWaitMayLastAYear) {
  std::string error;
  const auto s = ParseScript("wait 31622400000\n", error);  // 366 days
  ASSERT_TRUE(s.has_value()) << error;
  EXPECT_EQ((*s)[0].a, 31622400000LL);
}

TEST(ScriptTest, AByteOrderMarkAndEveryLineEndReadAsTheSameScript) {
  const std::string lf = "# start\nwait 250\n\ntap 10 20\nok\n";
  std::string error;
  const auto want = ParseScript(lf, error);
  ASSERT_TRUE(want && want->size() == 3) << error;
  auto with = [&](const std::string& bom, const std::string& end) {
    std::string t = bom;
    for (char c : lf) t += c == '\n' ? end : std::string(1, c);
    return t;
  };
  for (const std::string& bom : {std::string(), std::string("\xEF\xBB\xBF")})
    for (const std::string end : {"\n", "\r\n", "\r"}) {
      SCOPED_TRACE(Printable(bom + end));
      const auto got = ParseScript(with(bom, end), error);
      ASSERT_TRUE(got.has_value()) << error;
      ASSERT_EQ(got->size(), want->size());
      for (std::size_t i = 0; i < got->size(); ++i) {
        EXPECT_EQ((*got)[i].kind, (*want)[i].kind);
        EXPECT_EQ((*got)[i].line, (*want)[i].line);
        EXPECT_EQ((*got)[i].a, (*want)[i].a);
      }
      EXPECT_FALSE(ParseScript(with(bom, end) + "tapp" + end, error));
      EXPECT_EQ(error, "line 6: unknown command 'tapp'");
    }
  // A mark anywhere but at the start is no part of a command's name either.
  EXPECT_FALSE(ParseScript("wait 1\n\xEF\xBB\xBFok\n", error));
  EXPECT_EQ(error, "line 2: unknown command '\\xEF\\xBB\\xBFok'");
}

TEST(ScriptTest, BadLinesAreReportedByNumber) {
  const char* bad[] = {"tapp 1 2", "tap 1", "tap 1 2 3", "wait", "wait -5", "wait 1e3", "answer maybe", "rotate now",
                       "tap 1 99999", "screenshot", "wait 31622400001"};
  for (const char* line : bad) {
    std::string error;
    EXPECT_FALSE(ParseScript(std::string("wait 1\n") + line + "\n", error).has_value()) << line;
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << line << " -> " << error;
  }
}

TEST(ScriptTest, ABadTokenIsQuotedShortAndPrintable) {
  // A line of ten megabytes whose first word carries control bytes.
  std::string line = "\x01\x1b[2Jtap" + std::string(10 << 20, 'z');
  std::string error;
  EXPECT_FALSE(ParseScript("wait 1\n" + line + "\n", error).has_value());
  // Control bytes come out as visible \x escapes, so the message cannot act on a terminal.
  // Searching backwards from position 0 is a test for the start of the string.
  EXPECT_EQ(error.rfind("line 2: unknown command '\\x01\\x1B[2Jtapzz", 0), 0u) << error.substr(0, 200);
  EXPECT_LT(error.size(), 120u);
  EXPECT_TRUE(std::all_of(error.begin(), error.end(), [](char c) { return c >= 0x20 && c < 0x7F; }));
  // The shortened token ends in dots inside its closing quote.
  EXPECT_EQ(error.substr(error.size() - 4), "...'");
}

TEST(OptionsTest, AScriptMeansHeadlessAndNoDisplayIsSeen) {
  std::string error;
  auto o = ParseDeviceOptions({"--script", "s.txt"}, error);
  ASSERT_TRUE(o.has_value()) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_FALSE(ParseDeviceOptions({}, error)->headless);

  struct Case {
    const char* display;
    const char* wayland;
    const char* driver;
    bool shown;
  };
  // An empty variable counts as unset. The offscreen and dummy drivers show nothing, in capitals
  // or not, even with a display, and naming x11 does not help without one.
  const Case cases[] = {
      {":0", nullptr, nullptr, true},     {nullptr, "wayland-0", nullptr, true}, {nullptr, nullptr, nullptr, false},
      {"", "", nullptr, false},           {":0", nullptr, "offscreen", false},   {":0", nullptr, "dummy", false},
      {":0", nullptr, "DUMMY", false},    {":0", nullptr, "x11", true},          {nullptr, nullptr, "x11", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.display ? c.display : "-") + " " + (c.wayland ? c.wayland : "-") + " " +
                 (c.driver ? c.driver : "-"));
    EXPECT_EQ(HasDisplay([&](const char* name) -> const char* {
                // The lookup replaces the process environment, so the result depends on the table
                // alone. The name becomes a string so that == compares text and not pointers.
                const std::string n = name;
                return n == "DISPLAY" ? c.display : n == "WAYLAND_DISPLAY" ? c.wayland : n == "SDL_VIDEODRIVER" ? c.driver : nullptr;
              }),
              c.shown);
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
           {"--zoom", "0"}, {"--script"}, {"--colour"}, {"--program-dir", ""}}) {
    EXPECT_FALSE(ParseDeviceOptions(bad, error).has_value()) << bad[0];
    EXPECT_FALSE(error.empty());
  }
}

class HostFilesTest : public UiTest {};

TEST_F(HostFilesTest, AFullDiskLeavesNoEmptyDumpOrScreenshot) {
  TempDir dir;
  CreateWindowEx(0, u"Logger", u"app", WS_POPUP | WS_VISIBLE, 0, 26, 240, 294, nullptr, nullptr, nullptr, nullptr);
  struct Case {
    const char* name;
    bool (*write)(const std::string& path);
  };
  // Lambdas without captures convert to plain function pointers, which lets both writers run
  // through the same steps.
  const Case cases[] = {
      {"tree.json", [](const std::string& path) { return WriteWindowDump(path); }},
      {"shot.png", [](const std::string& path) { return WritePng(*DeviceScreen::GetSurface(), path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.name);
    // A budget of 0 fails at once; 40 bytes fail partway, when part of the output has been
    // accepted.
    for (ULONGLONG budget : {0ull, 40ull}) {
      StorageFaults::FailWritesAfter(budget);
      EXPECT_FALSE(c.write(path));
      // The fault setting is static state, so it is cleared right after each attempt, before
      // anything else is written.
      StorageFaults::Clear();
      EXPECT_FALSE(std::filesystem::exists(path));
    }
    TempDir::Write(path, "earlier");
    // A failed write must leave an existing file as it was, not truncated or half replaced.
    StorageFaults::FailWritesAfter(40);
    EXPECT_FALSE(c.write(path));
    StorageFaults::Clear();
    EXPECT_EQ(TempDir::Read(path), "earlier");
    ASSERT_TRUE(c.write(path));
    // A complete file is longer than 40 bytes, which proves that the budget above really cut it
    // short.
    EXPECT_GT(std::filesystem::file_size(path), 40u);
    // One entry means that neither the failed nor the successful writes left a temporary file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 1);
    std::filesystem::remove(path);
  }
}

class WindowHostTest : public UiTest {
 protected:
  void SetUp() override {
    // Set before the fixture and the host start, because SDL reads its driver choice on
    // initialisation. The dummy drivers need no display or sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    UiTest::SetUp();
  }
  static void Push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, and motion and button events keep their coordinates in different
    // members.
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
  // Drops the messages from creating and showing the window, so the counts below cover only the
  // pushed input.
  log.clear();
  Push(SDL_MOUSEBUTTONDOWN, 40, 100);
  Push(SDL_MOUSEMOTION, 50, 110);
  Push(SDL_MOUSEBUTTONUP, 50, 110);
  host.Pump(0);
  WindowSystem::PumpPending();
  const auto downs = Of(w, WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 20);
  // At zoom 2 the window point (40, 100) is (20, 50) on the device. The app window starts at y =
  // 26, which leaves 24 in client coordinates.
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
  // Closing the host window arrives as a press of the OK button in the caption, which the app
  // window has through WS_EX_CAPTIONOKBTN.
  EXPECT_EQ(LOWORD(commands[0].wParam), IDOK);
}

}  // namespace
