// Runs the tab strip demonstration in the headless host: the strip with its scroll buttons, a tap
// that switches pages, a held forward button. The screenshots stay in the build tree to look at;
// the checks are the pixels and window states that say each step did what it should.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/gfx/gdi.h"
#include "tests/e2e/e2e_util.h"

namespace {

namespace fs = std::filesystem;
using e2e::Png;
using e2e::ReadPng;

// Whether the page dialog whose label has this text is visible.
bool PageVisible(const nlohmann::json& node, const std::string& label) {
  if (!node.is_object() || !node.contains("children")) return false;
  for (const auto& c : node["children"]) {
    if (c.contains("class") && c["class"] == "#32770" && c.contains("children"))
      for (const auto& l : c["children"])
        if (l.contains("text") && l["text"] == label) return c.contains("visible") && c["visible"] == true;
    if (PageVisible(c, label)) return true;
  }
  return false;
}

bool PageKnown(const nlohmann::json& node, const std::string& label) {
  if (!node.is_object() || !node.contains("children")) return false;
  for (const auto& c : node["children"]) {
    if (c.contains("text") && c["text"] == label) return true;
    if (PageKnown(c, label)) return true;
  }
  return false;
}

nlohmann::json ReadDump(const fs::path& dump) {
  std::ifstream in(dump);
  nlohmann::json tree = nlohmann::json::parse(in, nullptr, false);
  nlohmann::json root = nlohmann::json::object();
  if (!tree.is_discarded() && tree.contains("windows")) root["children"] = tree["windows"];
  return root;
}

// The container sits at (4, 6) of a dialog filling the work area below the 26-pixel task bar.
constexpr int kLeft = 4, kTop = 32;
int SX(int x) { return kLeft + x; }
int SY(int y) { return kTop + y; }

COLORREF Pale(COLORREF c) {
  auto p = [](BYTE x) { return static_cast<BYTE>(x + (255 - x) / 2); };
  return RGB(p(GetRValue(c)), p(GetGValue(c)), p(GetBValue(c)));
}

TEST(TabDemo, StripWithScrollButtonsSwitchesPagesAndScrollsWhileHeld) {
  const fs::path out = CONTROLS_OUTPUT_DIR;
  const fs::path work = out / "tabdemo_run";
  fs::remove_all(work);
  fs::create_directories(work);
  std::ofstream(work / "script.txt") << "screenshot " << (out / "tabstrip_start.png").string() << "\n"
                                     << "tap " << SX(160) << " " << SY(12) << "\n"
                                     << "screenshot " << (out / "tabstrip_options.png").string() << "\n"
                                     << "dump " << (work / "options.json").string() << "\n"
                                     << "wait 1000\n"
                                     << "down " << SX(36) << " " << SY(12) << "\n"
                                     << "wait 600\n"
                                     << "screenshot " << (out / "tabstrip_held.png").string() << "\n"
                                     << "wait 500\n"
                                     << "up " << SX(36) << " " << SY(12) << "\n"
                                     << "screenshot " << (out / "tabstrip_scrolled.png").string() << "\n"
                                     << "ok\n";
  const std::string cmd = std::string(TABDEMO_APP) + " --headless --script " + (work / "script.txt").string() +
                          " --program-dir " + work.string() + " --registry " + (work / "registry.reg").string() +
                          " --clock 2026-03-12T14:05:09 2> " + (work / "stderr.txt").string();
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "see " << (work / "stderr.txt").string();

  const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
  const COLORREF outline = GetSysColor(COLOR_BTNTEXT);
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  const Png start = ReadPng(out / "tabstrip_start.png");
  ASSERT_EQ(start.width, 240);
  EXPECT_EQ(start.At(SX(0), SY(10)), outline) << "the button area's outline";
  EXPECT_EQ(start.At(SX(48), SY(10)), outline);
  EXPECT_EQ(start.At(SX(10), SY(3)), face) << "the back button";
  EXPECT_EQ(start.At(SX(8 + 2), SY(9 + 3)), outline) << "its glyph";
  EXPECT_EQ(start.At(SX(60), SY(2)), Pale(caption)) << "the first tab, selected, right of the buttons";
  EXPECT_EQ(start.At(SX(160), SY(2)), caption) << "the second tab";
  EXPECT_EQ(start.At(SX(120), SY(80)), Pale(caption)) << "the first page";

  const Png options = ReadPng(out / "tabstrip_options.png");
  ASSERT_EQ(options.width, 240);
  EXPECT_EQ(options.At(SX(160), SY(2)), Pale(caption)) << "the tapped tab is selected";
  EXPECT_EQ(options.At(SX(60), SY(2)), caption);
  const nlohmann::json tree = ReadDump(work / "options.json");
  ASSERT_TRUE(PageKnown(tree, "This is the Scanner page."));
  ASSERT_TRUE(PageKnown(tree, "This is the About page."));
  EXPECT_TRUE(PageVisible(tree, "This is the Options page."));
  EXPECT_FALSE(PageVisible(tree, "This is the Scanner page."));
  EXPECT_FALSE(PageVisible(tree, "This is the About page."));

  const Png held = ReadPng(out / "tabstrip_held.png");
  const Png scrolled = ReadPng(out / "tabstrip_scrolled.png");
  ASSERT_EQ(held.width, 240);
  ASSERT_EQ(scrolled.width, 240);
  EXPECT_NE(held.At(SX(25), SY(2)), scrolled.At(SX(25), SY(2))) << "pushed while held, raised after";
  EXPECT_EQ(scrolled.At(SX(25), SY(2)), start.At(SX(25), SY(2)));
  // Three steps (at the press, 500 and 1000 ms later): the selected tab (1) is hidden and the
  // base line starts at the button area's right edge, under the first shown tab.
  EXPECT_EQ(scrolled.At(SX(48), SY(24)), caption) << "the first shown tab's face";
  EXPECT_EQ(scrolled.At(SX(49), SY(24)), outline);
  EXPECT_EQ(scrolled.At(SX(231), SY(24)), outline);
  fs::remove_all(work);
}

}  // namespace
