// Runs the test program in the headless host with scripts and checks what it leaves behind: the
// exit code, the window dump, a screenshot, and whether the program ended normally.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/kernel/resources.h"
#include "platform/ui/dialog.h"
#include "tests/e2e/e2e_util.h"
#include "tests/e2e/testapp_res.h"

// Drives the test program through the headless host and checks both its running behaviour and its
// compiled resources. Script tests go through RunScript into the scratch fixture's Run, then
// compare the exit code, the captured error text and the files left in dir_. Exit codes tell the
// endings apart: 0 for a normal end, 2 for refused input, 3 for a script that runs out, 4 for an
// unanswered message box. The resource test starts no process; it looks up dialog and menu bytes
// in this table and decodes them directly.
extern const RESOURCE_TABLE kE2eResources;

namespace {

using e2e::Find;
using e2e::Png;
using e2e::ReadPng;
using e2e::RunResult;
namespace fs = std::filesystem;

class E2eTest : public e2e::ScratchTest {
 protected:
  // Run puts extra after its own options, so a test can pass --script or --registry a second time
  // and expect the later one to count.
  RunResult RunScript(const std::string& script, const std::string& extra = "") { return Run(E2E_APP, script, extra); }
};

// Dialog units to screen pixels for the test dialog (base units 6 x 13) in the work area at y 26.
int X(int du) { return (du * 6 + 2) / 4; }
// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height; adding half the divisor rounds to the nearest pixel. Y(44) is 26 + 576 / 8 = 98, and
// X(7) is 44 / 4 = 11.
int Y(int du) { return 26 + (du * 13 + 4) / 8; }

// The waits add up to 2000 + 600 + 100 = 2700 ms, which holds five whole 500 ms periods, hence
// "Ticks: 5" below. Changing any wait can change that count.
TEST_F(E2eTest, TapWaitRotateAnswerScreenshotDumpAndOk) {
  const int checkX = X(7) + 5, checkY = Y(44) + 5;
  // The tap lands at (48, 76): X(32) is 194 / 4 and Y(31) is 26 + 407 / 8, both cut to whole
  // pixels.
  const int askX = X(7 + 25), askY = Y(24 + 7);
  std::ostringstream script;
  // The answer is queued before the tap that opens the message box, because a box that finds no
  // answer waiting ends the run with code 4. The screenshot and dump come after the rotation, so
  // both show the landscape layout.
  script << "# the test dialog, start to end\n"
         << "wait 2000\n"
         << "tap " << checkX << " " << checkY << "\n"
         << "answer yes\n"
         << "wait 600\n"
         << "tap " << askX << " " << askY << "\n"
         << "rotate\n"
         << "wait 100\n"
         << "screenshot " << (dir_ / "shot.png").string() << "\n"
         << "dump " << (dir_ / "tree.json").string() << "\n"
         << "ok\n";
  const RunResult r = RunScript(script.str());
  ASSERT_EQ(r.code, 0) << r.errors;
  EXPECT_TRUE(fs::exists(dir_ / "saved.txt")) << "a normal end runs the program's destructors";

  std::ifstream in(dir_ / "tree.json");
  const nlohmann::json tree = nlohmann::json::parse(in);
  EXPECT_EQ(tree["screen"]["width"], 320);
  const auto* dlg = Find(tree, "text", "E2E Test");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ((*dlg)["class"], "#32770");
  // The rectangle is left, top, right, bottom, not a size: the dialog is 320 wide and 214 high,
  // below the 26 pixel task bar.
  EXPECT_EQ((*dlg)["rect"], nlohmann::json({0, 26, 320, 240})) << "laid out again after the rotation";
  EXPECT_EQ((*Find(*dlg, "id", IDC_TICKS))["text"], "Ticks: 5") << "timers at 500 ms over 2.7 s";
  EXPECT_EQ((*Find(*dlg, "id", IDC_CHECK))["check"], 1);
  EXPECT_EQ((*Find(*dlg, "id", IDC_ANSWER))["text"], "Answer: yes");
  EXPECT_EQ((*Find(*dlg, "id", IDC_SCREEN))["text"], "Landscape");
  EXPECT_EQ((*Find(*dlg, "id", IDC_CUSTOM))["class"], "E2eCustomClass");
  const auto* list = Find(*dlg, "id", IDC_LIST);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ((*list)["items"], 2);
  EXPECT_EQ((*list)["rows"], nlohmann::json::array({nlohmann::json::array({"HomeNet", "67"}), nlohmann::json::array({"Caf\u00e9 \u2615", "--"})}));
  const auto* bar = Find(tree, "class", "HHTaskBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ((*bar)["rect"], nlohmann::json({0, 0, 320, 26}));

  const Png shot = ReadPng(dir_ / "shot.png");
  // ReadPng reports a failed read as a 0 x 0 picture and At checks no bounds, so the size has to
  // be asserted before any pixel is read.
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 240);
  // Colours as the platform's scheme gives them: the task bar in the active caption's blue, the
  // dialog in its pale form, the custom control in the 3D face colour its class asks for.
  EXPECT_EQ(shot.At(2, 2), shot.At(3, 3));
  const COLORREF bar_ = shot.At(2, 2);
  // Moves each channel halfway to white in whole numbers: a channel of 100 becomes 100 + 155 / 2 =
  // 177.
  const COLORREF pale = RGB(GetRValue(bar_) + (255 - GetRValue(bar_)) / 2, GetGValue(bar_) + (255 - GetGValue(bar_)) / 2,
                            GetBValue(bar_) + (255 - GetBValue(bar_)) / 2);
  EXPECT_EQ(shot.At(300, 230), pale);
  EXPECT_EQ(shot.At(X(7 + 140) - 3, Y(60) + 3), pale) << "the static text's box is the dialog's colour";
}

TEST_F(E2eTest, AScriptThatEndsFirstStopsTheProgramWithoutSaving) {
  // There is no closing "ok" line, so the script runs out while the program is still up; the
  // missing saved.txt shows that the normal shutdown did not run.
  const RunResult r = RunScript("wait 1000\n");
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.errors.find("script ended"), std::string::npos) << r.errors;
  EXPECT_FALSE(fs::exists(dir_ / "saved.txt"));
}

// A box with no answer queued waits while the script goes on: it can be looked at in a screenshot
// and a dump, then answered by `answer` or by a tap on its button.
TEST_F(E2eTest, AWaitingMessageBoxCanBeLookedAtThenAnswered) {
  const std::string ask = "tap " + std::to_string(X(32)) + " " + std::to_string(Y(31)) + "\nwait 100\n";
  RunResult r = RunScript(ask + "screenshot box.png\ndump box.json\nwait 1000\nanswer no\nwait 100\ndump after.json\nok\n");
  ASSERT_EQ(r.code, 0) << r.errors;
  const nlohmann::json box = e2e::ReadJson(dir_ / "box.json");
  const auto* shown = Find(box, "text", "Question");
  ASSERT_NE(shown, nullptr) << "the box is in the dump";
  EXPECT_TRUE((*shown)["visible"]);
  const auto* yes = Find(*shown, "text", "Yes");
  ASSERT_NE(yes, nullptr);
  EXPECT_NE(Find(*shown, "text", "No"), nullptr);
  const nlohmann::json& rect = (*shown)["rect"];
  const Png shot = ReadPng(dir_ / "box.png");
  ASSERT_EQ(shot.width, 240);
  const COLORREF window = shot.At(rect[0].get<int>() + 4, rect[3].get<int>() - 4);
  EXPECT_EQ(window, RGB(255, 255, 255)) << "the box is painted in the screenshot";
  const nlohmann::json after = e2e::ReadJson(dir_ / "after.json");
  EXPECT_EQ(Find(after, "text", "Question"), nullptr) << "closed by the answer";
  EXPECT_EQ((*Find(after, "id", IDC_ANSWER))["text"], "Answer: no");

  // A tap on the box's own button answers it too.
  const nlohmann::json& y = (*yes)["rect"];
  const std::string tapYes = "tap " + std::to_string((y[0].get<int>() + y[2].get<int>()) / 2) + " " +
                             std::to_string((y[1].get<int>() + y[3].get<int>()) / 2) + "\n";
  r = RunScript(ask + tapYes + "wait 100\ndump tapped.json\nok\n");
  ASSERT_EQ(r.code, 0) << r.errors;
  EXPECT_EQ((*Find(e2e::ReadJson(dir_ / "tapped.json"), "id", IDC_ANSWER))["text"], "Answer: yes");

  // A script that ends while a box waits names the box; an answer that fits none of its buttons
  // stops the run.
  r = RunScript(ask);
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.errors.find("Proceed?"), std::string::npos) << r.errors;
  r = RunScript(ask + "answer ok\n");
  EXPECT_EQ(r.code, 4);
  EXPECT_NE(r.errors.find("answer ok fits no button"), std::string::npos) << r.errors;
}

TEST_F(E2eTest, ALineThatCannotBeParsedStopsTheRunWithItsNumber) {
  RunResult r = RunScript("wait 10\n\ntap 5\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.errors.find("line 3"), std::string::npos) << r.errors;
  r = RunScript("wait 10\n", "--screen 240by320");
  EXPECT_EQ(r.code, 2);
}

TEST_F(E2eTest, ScriptsAndScenariosThatAreNotFilesOfTheirSizeAreRefusedWithTheReason) {
  fs::create_directory(dir_ / "folder");
  const std::string big = (dir_ / "big.txt").string();
  // resize_file needs an existing file, so an empty one is created first. It is then extended to
  // 67108865 bytes, one more than the limit named in the message.
  std::ofstream(big).close();
  fs::resize_file(big, (64ull << 20) + 1);  // sparse
  struct Case {
    std::string option;
    const char* said;
  };
  const Case cases[] = {
      {"--script /dev/zero", "cannot read the script /dev/zero: is not a regular file"},
      {"--script " + (dir_ / "folder").string(), "is a directory"},
      {"--script " + big, "is larger than 67108864 bytes"},
      {"--radio sim:/dev/zero", "/dev/zero: cannot read the scenario file: is not a regular file"},
      {"--radio sim:" + (dir_ / "folder").string(), "cannot read the scenario file: is a directory"},
      {"--radio sim:" + big, "cannot read the scenario file: is larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // The script itself is valid, so an exit code of 2 can only come from the option under test.
    const RunResult r = RunScript("ok\n", c.option);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.errors.find(c.said), std::string::npos) << r.errors;
  }
  // A registry that cannot be read is named, and the run goes on without saving.
  const RunResult r = RunScript("ok\n", "--registry /dev/zero");
  EXPECT_EQ(r.code, 0) << r.errors;
  EXPECT_NE(r.errors.find("cannot read the registry /dev/zero: is not a regular file"), std::string::npos) << r.errors;
}

TEST_F(E2eTest, WithoutADisplayOrWithAScriptTheHostRunsHeadless) {
  std::ofstream(dir_ / "script.txt") << "wait 10\nok\n";
  // The command is built here because Run always passes --headless, and this test needs the host
  // to choose that mode by itself.
  const std::string args = " --script " + (dir_ / "script.txt").string() + " --program-dir " + dir_.string() +
                           " --registry " + (dir_ / "registry.reg").string() + " 2>/dev/null";
  // A window would wait for a user who is not there: the time limit turns that into a failure.
  for (const char* env : {"env -u DISPLAY -u WAYLAND_DISPLAY", "env DISPLAY=:0 SDL_VIDEODRIVER=offscreen",
                          "env DISPLAY=:0 SDL_VIDEODRIVER=dummy"}) {
    SCOPED_TRACE(env);
    // timeout exits with 124 when it has to stop the program, so a hang fails the same check as
    // any other non-zero exit.
    const int status = std::system((std::string(env) + " timeout 20 " + E2E_APP + args).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}

TEST(E2eResources, DialogAndMenuStatementsCompileToTheStandardTemplates) {
  SetModuleResources(&kE2eResources);
  const auto bytes = FindResourceBytes(RT_DIALOG, IDD_TEST);
  const auto page = FindResourceBytes(RT_DIALOG, IDD_PAGE);
  const auto menu = FindResourceBytes(RT_MENU, IDM_PAGE);
  // The table is set only for the lookups and cleared before any assertion can leave the test
  // early, so later tests do not inherit it.
  SetModuleResources(nullptr);
  const auto t = ParseDialogTemplate({bytes.data(), bytes.size()});
  ASSERT_TRUE(t.has_value());
  EXPECT_TRUE(t->extended);
  EXPECT_EQ(t->style, static_cast<DWORD>(DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION));
  EXPECT_EQ(t->exStyle, static_cast<DWORD>(WS_EX_APPWINDOW | WS_EX_CAPTIONOKBTN));
  EXPECT_EQ(t->title, u"E2E Test");
  EXPECT_EQ(t->face, u"MS Shell Dlg");
  EXPECT_EQ(t->pointSize, 8);
  EXPECT_EQ(t->cx, 160);
  ASSERT_EQ(t->items.size(), 7u);
  EXPECT_EQ(t->items[0].className, u"Static");
  EXPECT_EQ(t->items[0].style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP));
  EXPECT_EQ(t->items[1].style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP));
  // The button type is a number in the low bits rather than a set of flags, so it is masked out
  // and compared whole.
  EXPECT_EQ(t->items[2].style & BS_TYPEMASK, static_cast<DWORD>(BS_AUTOCHECKBOX));
  EXPECT_EQ(t->items[4].style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | SS_CENTER)) << "NOT drops a default bit";
  EXPECT_EQ(t->items[5].className, u"E2eCustomClass");
  EXPECT_EQ(t->items[5].id, static_cast<DWORD>(IDC_CUSTOM));
  EXPECT_EQ(t->items[5].x, 3);
  EXPECT_EQ(t->items[5].cy, 40);

  const auto p = ParseDialogTemplate({page.data(), page.size()});
  ASSERT_TRUE(p.has_value());
  // The page uses the older DIALOG template while the test dialog uses the extended one, so both
  // parser paths are covered.
  EXPECT_FALSE(p->extended);
  ASSERT_EQ(p->items.size(), 2u);
  EXPECT_EQ(p->items[0].style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | SS_RIGHT | WS_GROUP));
  // Neither WS_VISIBLE nor WS_GROUP is present, unlike in the item before it.
  EXPECT_EQ(p->items[1].style, static_cast<DWORD>(WS_CHILD | SS_LEFT));
  EXPECT_EQ(p->items[1].exStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));

  // Header, then POPUP|END "Page", and four items of which the last ends the pop-up.
  std::vector<WORD> words;
  // Joins little-endian byte pairs, so 0x90 0x00 becomes 0x0090. Testing i + 1 keeps the loop from
  // running on empty data and skips an odd last byte.
  for (std::size_t i = 0; i + 1 < menu.size(); i += 2) words.push_back(static_cast<WORD>(menu[i] | (menu[i + 1] << 8)));
  ASSERT_GE(words.size(), 8u);
  EXPECT_EQ(words[0], 0);
  EXPECT_EQ(words[1], 0);
  // A pop-up entry has no id word, so its caption follows these flags directly, whereas ordinary
  // items store flags, id and then text.
  EXPECT_EQ(words[2], 0x10 | 0x80);
  // Holding the words as a string lets find match flags, id and caption as one run; building it
  // from iterators keeps the embedded zeros.
  const std::u16string all(words.begin(), words.end());
  EXPECT_NE(all.find(std::u16string{0x0001, 32772} + u"History"), std::u16string::npos) << "GRAYED";
  // A separator is stored as zero flags, a zero id and an empty caption, which leaves just its
  // terminator.
  EXPECT_NE(all.find(std::u16string{0x0000, 0x0000, 0x0000}), std::u16string::npos) << "the separator";
  EXPECT_NE(all.find(std::u16string{0x0080, 32773} + u"Connect"), std::u16string::npos) << "the last item ends it";
}

}  // namespace
