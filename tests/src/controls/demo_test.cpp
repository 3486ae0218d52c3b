// Runs the controls demo in the headless host: the main window's buttons up, held and toggled, the
// toggles tapped into their checked state, the sliders tapped and dragged. The screenshots stay
// beside the test program (controls_up.png, controls_down.png, controls_slider_held.png) to be
// looked at; the checks are the pixels and states that say each control did its part.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/gfx/gdi.h"
#include "platform/kernel/resources.h"
#include "tests/e2e/e2e_util.h"
#include "tests/src/controls/demo/demo_res.h"

extern const RESOURCE_TABLE g_ModuleResources;

namespace {

namespace fs = std::filesystem;
using e2e::Png;
using e2e::ReadPng;

// One of the program's bitmaps, read pixel by pixel.
struct Image {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  // The first pixel that is not black (black is left out when the controls draw it).
  POINT FirstInk() const {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (At(x, y) != RGB(0, 0, 0)) return {x, y};
    return {-1, -1};
  }
};

Image LoadImage(UINT id) {
  SetModuleResources(&g_ModuleResources);
  Image image;
  HBITMAP bitmap = LoadBitmap(nullptr, MAKEINTRESOURCE(id));
  BITMAP bm{};
  if (bitmap && GetObject(bitmap, sizeof bm, &bm) > 0) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    image.width = bm.bmWidth;
    image.height = bm.bmHeight;
    for (int y = 0; y < bm.bmHeight; ++y)
      for (int x = 0; x < bm.bmWidth; ++x) image.pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  if (bitmap) DeleteObject(bitmap);
  SetModuleResources(nullptr);
  return image;
}

const nlohmann::json* FindId(const nlohmann::json& node, int id) {
  if (node.is_object() && node.contains("id") && node["id"] == id && node.contains("class") &&
      node["class"] != "#32770")
    return &node;
  const nlohmann::json* list = node.is_object() && node.contains("children") ? &node["children"]
                               : node.is_object() && node.contains("windows") ? &node["windows"]
                                                                               : nullptr;
  if (!list) return nullptr;
  for (const auto& c : *list)
    if (const auto* f = FindId(c, id)) return f;
  return nullptr;
}

COLORREF Pale(COLORREF c) {
  auto p = [](BYTE x) { return static_cast<BYTE>(x + (255 - x) / 2); };
  return RGB(p(GetRValue(c)), p(GetGValue(c)), p(GetBValue(c)));
}

TEST(ControlsDemo, ButtonsTogglesAndSlidersOnTheHeadlessHost) {
  const fs::path out = DEMO_OUTPUT_DIR;
  const fs::path work = fs::temp_directory_path() / ("fernwick_controls_demo_" + std::to_string(::getpid()));
  fs::create_directories(work);
  const auto shot = [&](const char* name) { return (out / name).string(); };
  std::ostringstream script;
  // Screen pixels: the dialog's client area starts under the 26-pixel task bar.
  script << "wait 100\n"
         << "screenshot " << shot("controls_up.png") << "\n"
         << "tap 190 75\nwait 600\n"                                             // the second Suspend
         << "tap 130 184\nwait 600\ntap 130 204\nwait 600\ntap 130 224\nwait 600\n"  // right-hand toggles
         << "tap 128 121\nwait 600\n"                                           // speed slider at x = 40
         << "down 110 155\nmove 140 155\nup 140 155\nwait 600\n"                // font size 12 to 17
         << "down 50 75\n"                                                      // the second Exit, held
         << "screenshot " << shot("controls_down.png") << "\n"
         << "up 50 75\nwait 600\n"
         << "down 140 155\n"
         << "screenshot " << shot("controls_slider_held.png") << "\n"
         << "up 140 155\nwait 100\n"
         << "dump " << (work / "tree.json").string() << "\n"
         << "ok\n";
  std::ofstream(work / "script.txt") << script.str();
  const std::string cmd = std::string(DEMO_APP) + " --headless --script " + (work / "script.txt").string() +
                          " --program-dir " + work.string() + " --registry " + (work / "registry.reg").string() +
                          " --clock 2026-03-12T14:05:09 2> " + (work / "stderr.txt").string();
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << std::ifstream(work / "stderr.txt").rdbuf();

  std::ifstream in(work / "tree.json");
  const nlohmann::json tree = nlohmann::json::parse(in);
  struct State {
    int id;
    const char* text;
    int check;
  };
  const State states[] = {
      {IDC_EXIT, "Exit", 0},
      {IDC_EXIT_HELD, "Exit", 0},
      {IDC_SUSPEND, "Suspend", 0},
      {IDC_SUSPEND_DOWN, "Resume", 1},
      {IDC_HIDE_PEERS, "Show peers", 0},
      {IDC_HIDE_SECURE, "Show secure", 0},
      {IDC_SOUND_OFF, "Sound on", 0},
      {IDC_HIDE_PEERS_CHECKED, "Hide peers", 1},
      {IDC_HIDE_SECURE_CHECKED, "Hide secure", 1},
      {IDC_SOUND_OFF_CHECKED, "Sound off", 1},
  };
  for (const State& s : states) {
    const auto* node = FindId(tree, s.id);
    ASSERT_NE(node, nullptr) << s.id;
    EXPECT_EQ((*node)["text"], s.text) << s.id;
    EXPECT_EQ((*node)["check"], s.check) << s.id;
  }
  EXPECT_EQ((*FindId(tree, IDC_SPEED_VALUE))["text"], "3");
  EXPECT_EQ((*FindId(tree, IDC_FONTSIZE_VALUE))["text"], "17");
  EXPECT_EQ((*FindId(tree, IDC_SPEED_SLIDER))["rect"], nlohmann::json({88, 106, 168, 136}));

  const COLORREF ac = GetSysColor(COLOR_ACTIVECAPTION);
  const COLORREF m = RGB((GetRValue(ac) + 200) / 2, (GetGValue(ac) + 200) / 2, (GetBValue(ac) + 200) / 2);
  auto darker = [](BYTE c) { return static_cast<BYTE>(c - c * 0.2); };  // the frame's dark shade
  const COLORREF dark = RGB(darker(GetRValue(m)), darker(GetGValue(m)), darker(GetBValue(m)));
  const Png up = ReadPng(out / "controls_up.png");
  const Png down = ReadPng(out / "controls_down.png");
  const Png held = ReadPng(out / "controls_slider_held.png");
  ASSERT_EQ(up.width, 240);
  ASSERT_EQ(down.width, 240);
  ASSERT_EQ(held.width, 240);
  // The buttons' left edge three rows down: the caption colour up, the dark frame down.
  EXPECT_EQ(up.At(20, 67), ac);
  EXPECT_EQ(up.At(160, 67), ac);
  EXPECT_EQ(down.At(20, 37), ac) << "the first Exit stays up";
  EXPECT_EQ(down.At(20, 67), dark) << "the held Exit is down";
  EXPECT_EQ(down.At(160, 67), dark) << "the tapped Suspend is down";
  EXPECT_EQ(held.At(20, 67), ac) << "released, Exit is up again";
  // The toggles' images at the left of each toggle: plain on the left, struck through on the right
  // once checked. Rows at y = 176, 196 and 216 on the screen.
  struct Toggle {
    UINT up, down;
    int y;
  };
  for (const Toggle& t : {Toggle{IDB_PEER, IDB_PEER_OFF, 176}, Toggle{IDB_LOCK, IDB_LOCK_OFF, 196},
                          Toggle{IDB_SOUND, IDB_SOUND_OFF, 216}}) {
    const Image plain = LoadImage(t.up), struck = LoadImage(t.down);
    ASSERT_EQ(plain.width, 16);
    ASSERT_EQ(struck.width, 16);
    const POINT p = plain.FirstInk(), q = struck.FirstInk();
    EXPECT_EQ(up.At(124 + p.x, t.y + p.y), plain.At(p.x, p.y)) << t.up;
    EXPECT_EQ(down.At(6 + p.x, t.y + p.y), plain.At(p.x, p.y)) << t.up;
    EXPECT_EQ(down.At(124 + q.x, t.y + q.y), struck.At(q.x, q.y)) << t.down;
    EXPECT_EQ(down.At(124, t.y), struck.At(0, 0) == RGB(0, 0, 0) ? Pale(ac) : struck.At(0, 0)) << "black left out";
  }
  // The sliders' thumbs: speed 3 centred at x = 40, font size 17 at x = 52, pressed while held.
  const Image thumb = LoadImage(IDB_SLIDER_THUMB), pressed = LoadImage(IDB_SLIDER_THUMB_PRESSED);
  ASSERT_EQ(thumb.width, 20);
  ASSERT_EQ(pressed.width, 20);
  for (int y : {4, 15, 25}) {
    EXPECT_EQ(down.At(88 + 30 + 10, 106 + y), thumb.At(10, y)) << y;
    EXPECT_EQ(down.At(88 + 42 + 10, 140 + y), thumb.At(10, y)) << y;
    EXPECT_EQ(held.At(88 + 42 + 10, 140 + y), pressed.At(10, y)) << y;
  }
  EXPECT_NE(thumb.At(10, 15), pressed.At(10, 15));
  // The image buttons: the flag 16 x 10 and the information symbol 16 x 15, centred, 27 x 22.
  const Image flag = LoadImage(IDB_FLAG_ENGLISH), about = LoadImage(IDB_ABOUT);
  const POINT f = flag.FirstInk(), a = about.FirstInk();
  EXPECT_EQ(up.At(100 + (27 - flag.width) / 2 + f.x, 242 + (22 - flag.height) / 2 + f.y), flag.At(f.x, f.y));
  EXPECT_EQ(up.At(136 + (27 - about.width) / 2 + a.x, 242 + (22 - about.height) / 2 + a.y), about.At(a.x, a.y));
  fs::remove_all(work);
}

}  // namespace
