// Runs the whole program (the fernwick executable, with its real global objects) in the headless
// host on scenarios and scripts, and reads what it leaves: the window dump, screenshots, the
// registry file and the export file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "tests/e2e/e2e_util.h"
#include "tests/e2e/soak_scenario.h"
#include "tests/platform/ndis/capture_frames.h"

namespace {

using e2e::Find;
using e2e::Png;
using e2e::ReadJson;
using e2e::ReadPng;
using e2e::ReadText;
using e2e::RunResult;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kWorkTop = 26;  // the task bar's height on QVGA screens
// The main window's items in its client area (the window fills the work area).
constexpr POINT kExitPortrait = {20, 199};
constexpr POINT kSuspendPortrait = {160, 199};
constexpr POINT kIndicatorPortrait = {97, 189};
constexpr POINT kIndicatorLandscape = {254, 83};

// The screen point at the middle of a 60 x 22 button placed at `client`.
std::string TapButton(POINT client) {
  return "tap " + std::to_string(client.x + 30) + " " + std::to_string(client.y + kWorkTop + 11) + "\n";
}

// Taps on the tab strip and the options page's adapter list (screen pixels, portrait).
const std::string kShowScanner = "tap 30 44\n";
const std::string kShowOptions = "tap 90 44\n";
const std::string kPickSecondAdapter = "tap 188 75\nwait 100\ntap 130 105\nwait 100\n";

class Fernwick : public e2e::ScratchTest {
 protected:
  // The built-in street unless the test names a radio: without the option the host would take the
  // machine's own Wi-Fi where it has some.
  RunResult RunProgram(const std::string& script, const std::string& extra = "") {
    return Run(FERNWICK_APP, script, extra.find("--radio") == std::string::npos ? extra + " --radio sim" : extra);
  }

  // Writes the registry file the program reads at start-up.
  void StoreSettings(const std::map<std::string, long long>& numbers, const std::string& adapter = "") {
    std::ostringstream reg;
    reg << "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Fernwick]\n";
    for (const auto& [name, value] : numbers) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(value));
      reg << "\"" << name << "\"=dword:" << hex << "\n";
    }
    if (!adapter.empty()) reg << "\"Adapter\"=\"" << adapter << "\"\n";
    std::ofstream(dir_ / "registry.reg") << reg.str();
  }

  std::string Scenario(const json& scenario) {
    const std::string path = Path("scenario.json");
    std::ofstream(path) << scenario.dump();
    return "--radio sim:" + path;
  }

  json Dump(const std::string& name) { return ReadJson(dir_ / name); }
  std::string Registry() { return ReadText(dir_ / "registry.reg"); }
};

const json& Window(const json& tree, int id) {
  static const json none = json::object();
  const json* w = Find(tree, "id", id);
  return w ? *w : none;
}
std::string Status(const json& tree) { return Window(tree, 1019).value("text", "?"); }
int Items(const json& tree) { return Window(tree, 1018).value("items", -1); }
json Rows(const json& tree) { return Window(tree, 1018).value("rows", json::array()); }

// A network that stays in range, as the scenario format writes it.
json Steady(const std::string& bssid, const std::string& ssid, int dbm, const std::string& security = "wpa2") {
  return {{"bssid", bssid}, {"ssid", ssid}, {"band", "2.4"}, {"channel", 6}, {"security", security}, {"signal", dbm}};
}

json Street(json networks, json adapters = json::array({{{"name", "WLAN1"}, {"wireless", true}}})) {
  return {{"seed", 3}, {"scanMs", 300}, {"adapters", std::move(adapters)}, {"networks", std::move(networks)}};
}

// Pixels of the 42 x 42 indicator square (screen position of its client corner) that are not the
// main window's background.
int IndicatorInk(const Png& shot, POINT client) {
  const COLORREF background = shot.At(2, kWorkTop + 190);
  int ink = 0;
  for (int y = 0; y < 42; ++y)
    for (int x = 0; x < 42; ++x) ink += shot.At(client.x + x, client.y + kWorkTop + y) != background;
  return ink;
}
int YellowInk(const Png& shot, POINT client) {
  int yellow = 0;
  for (int y = 0; y < 42; ++y)
    for (int x = 0; x < 42; ++x) {
      const COLORREF c = shot.At(client.x + x, client.y + kWorkTop + y);
      yellow += GetRValue(c) > 200 && GetGValue(c) > 160 && GetBValue(c) < 90;
    }
  return yellow;
}

// ---- The scan cycle ------------------------------------------------------------------------------

TEST_F(Fernwick, FirstScanTickComesOnePeriodAfterStartAndReadsTheScanItAskedFor) {
  // The first tick reads what the adapter holds (nothing yet) and asks for a scan; the second
  // reads that scan.
  const RunResult r = RunProgram(
      "wait 999\ndump a.json\nwait 1\ndump b.json\nwait 999\ndump c.json\nwait 1\ndump d.json\nok\n");
  ASSERT_EQ(r.code, 0) << r.errors;
  EXPECT_EQ(Status(Dump("a.json")), "");
  EXPECT_EQ(Status(Dump("b.json")), "0/0 active");
  EXPECT_EQ(Items(Dump("c.json")), 0);
  const json d = Dump("d.json");
  EXPECT_GT(Items(d), 30) << "the built-in street";
  EXPECT_EQ(Status(d), std::to_string(Items(d)) + "/" + std::to_string(Items(d)) + " active");
}

struct Speed {
  long long stored;
  int period;
};

class ScanSpeeds : public Fernwick, public ::testing::WithParamInterface<Speed> {};

TEST_P(ScanSpeeds, ScanEveryPeriodAndBlinkEveryHalf) {
  const auto [stored, period] = GetParam();
  StoreSettings({{"ScanSpeed", stored}});
  const int half = period / 2;
  std::ostringstream s;
  s << "wait " << half - 1 << "\nscreenshot b0.png\n"                     // not drawn yet
    << "wait 1\nscreenshot b1.png\n"                                      // drawn at P/2
    << "wait " << half - 1 << "\nscreenshot b2.png\ndump s0.json\n"      // still drawn, no scan
    << "wait 1\nscreenshot b3.png\ndump s1.json\n"                        // erased at P, first scan
    << "wait " << period - 1 << "\ndump s2.json\n"                        // no second scan yet
    << "wait 1\ndump s3.json\nok\n";
  const RunResult r = RunProgram(s.str());
  ASSERT_EQ(r.code, 0) << r.errors;
  EXPECT_EQ(IndicatorInk(ReadPng(dir_ / "b0.png"), kIndicatorPortrait), 0);
  EXPECT_GT(IndicatorInk(ReadPng(dir_ / "b1.png"), kIndicatorPortrait), 100);
  EXPECT_GT(IndicatorInk(ReadPng(dir_ / "b2.png"), kIndicatorPortrait), 100);
  EXPECT_EQ(IndicatorInk(ReadPng(dir_ / "b3.png"), kIndicatorPortrait), 0);
  EXPECT_EQ(Status(Dump("s0.json")), "");
  EXPECT_EQ(Status(Dump("s1.json")), "0/0 active");
  EXPECT_EQ(Items(Dump("s2.json")), 0);
  EXPECT_GT(Items(Dump("s3.json")), 30);
  char stored_[16];
  std::snprintf(stored_, sizeof stored_, "%08llx", stored);
  EXPECT_NE(Registry().find(std::string("\"ScanSpeed\"=dword:") + stored_), std::string::npos)
      << "the stored value is kept\n" << Registry();
}

INSTANTIATE_TEST_SUITE_P(EveryStoredValue, ScanSpeeds,
                         ::testing::Values(Speed{1, 500}, Speed{2, 1000}, Speed{3, 1500}, Speed{4, 2500},
                                           Speed{5, 5000}, Speed{0, 1000}, Speed{6, 1000}),
                         [](const auto& p) { return "Stored" + std::to_string(p.param.stored); });

TEST_F(Fernwick, AFailedReadLeavesTheTableAndStillAsksForTheNextScan) {
  // The adapter is unplugged from 5.5 s to 15 s: every read in that time fails, and every one of
  // those ticks still asks for a scan. Reading works again once it is back.
  json networks = json::array();
  for (int i = 0; i < 5; ++i)
    networks.push_back(Steady("00:12:a9:00:00:0" + std::to_string(i), "Steady " + std::to_string(i), -60));
  const json adapters = json::array({{{"name", "WLAN1"}, {"wireless", true}, {"unplugged", {{5500, 15000}}}}});
  const RunResult r = RunProgram("wait 5500\ndump a.json\nwait 5000\ndump b.json\nwait 6000\ndump c.json\nok\n",
                                 "--trace " + Scenario(Street(networks, adapters)));
  ASSERT_EQ(r.code, 0) << r.errors;
  const json a = Dump("a.json"), b = Dump("b.json"), c = Dump("c.json");
  ASSERT_EQ(Items(a), 5);
  EXPECT_EQ(Rows(a)[0][9], "26/03/12 14:05:14") << "merged by the tick at 5 s";
  EXPECT_EQ(Items(b), 5) << "reads fail from 6 s on: the table stays as it was";
  EXPECT_EQ(Status(b), "5/5 active");
  EXPECT_EQ(Rows(b)[0][9], "26/03/12 14:05:14");
  EXPECT_EQ(Items(c), 5);
  EXPECT_EQ(Rows(c)[0][9], "26/03/12 14:05:25") << "read again by the tick at 16 s";
  // The ticks at 6 to 14 s: each failed read is followed by a request for a scan.
  std::istringstream trace(r.errors);
  int failed = 0, asked = 0;
  bool afterFailure = false;
  for (std::string line; std::getline(trace, line);) {
    if (line.rfind("CWifiVarn::GetBSSIDs: failed to get list.", 0) == 0) {
      ++failed;
      afterFailure = true;
    } else if (afterFailure && line.rfind("CWifiVarn::RefreshBSSIDs: ", 0) == 0) {
      ++asked;
      afterFailure = false;
    }
  }
  EXPECT_EQ(failed, 9);
  EXPECT_EQ(asked, failed);
}

TEST_F(Fernwick, SuspendStopsScansAndBlinkingWhileThePurgeRunsOn) {
  // "Twin" at ...:01 leaves after 10 s; its twin at ...:02 (same name, security and mode) stays.
  json gone = Steady("00:12:a9:00:00:01", "Twin", -60);
  gone["signal"] = json::array({{0, -60}, {10000, -60}, {10001, -110}});
  const json scenario = Street(json::array({gone, Steady("00:12:a9:00:00:02", "Twin", -70)}));
  std::ostringstream s;
  s << "wait 12000\n" << TapButton(kSuspendPortrait) << "dump suspended.json\n"
    << "wait 193000\ndump purged.json\nscreenshot q0.png\nwait 250\nscreenshot q1.png\nwait 250\nscreenshot q2.png\n"
    << TapButton(kSuspendPortrait) << "dump resumed.json\nwait 500\nscreenshot r1.png\nwait 500\ndump r2.json\nok\n";
  const RunResult r = RunProgram(s.str(), Scenario(scenario));
  ASSERT_EQ(r.code, 0) << r.errors;

  const json suspended = Dump("suspended.json");
  EXPECT_EQ(Window(suspended, 1006)["text"], "Resume");
  EXPECT_EQ(Status(suspended), "1/2 active") << "the twin left at 10 s";

  // The purge at 180 s dropped the twin that left at 10 s; the list was not refreshed since, so its
  // row reads empty and the status is the last one written.
  const json purged = Dump("purged.json");
  EXPECT_EQ(Items(purged), 2);
  EXPECT_EQ(Status(purged), "1/2 active");
  int emptyRows = 0;
  for (const auto& row : Rows(purged)) emptyRows += row[0] == "";
  EXPECT_EQ(emptyRows, 1) << Rows(purged).dump();
  const Png q0 = ReadPng(dir_ / "q0.png"), q1 = ReadPng(dir_ / "q1.png"), q2 = ReadPng(dir_ / "q2.png");
  EXPECT_EQ(IndicatorInk(q0, kIndicatorPortrait), IndicatorInk(q1, kIndicatorPortrait)) << "no blinking";
  EXPECT_EQ(IndicatorInk(q1, kIndicatorPortrait), IndicatorInk(q2, kIndicatorPortrait));

  EXPECT_EQ(Window(Dump("resumed.json"), 1006)["text"], "Suspend");
  EXPECT_GT(IndicatorInk(ReadPng(dir_ / "r1.png"), kIndicatorPortrait), 100) << "the first blink after resuming draws";
  const json r2 = Dump("r2.json");
  EXPECT_EQ(Items(r2), 1);
  EXPECT_EQ(Status(r2), "1/1 active");
  EXPECT_EQ(Rows(r2)[0][5], "00-12-a9-00-00-02");
}

TEST_F(Fernwick, ASpeedChosenOnTheOptionsPageTakesEffectWhenEachTimerIsStartedAgain) {
  // At 2.6 s the speed goes to "Fastest" (the slider's right end). The blink timer armed at 2.5 s
  // keeps its 500 ms and fires at 3 s (an erase); from then on it blinks every 250 ms, so the
  // indicator is drawn again at 3.25 s, where the old speed would have left it erased until 3.5 s.
  const RunResult r = RunProgram("wait 2600\n" + kShowOptions + "tap 164 109\nwait 10\ndump speed.json\n" +
                                 kShowScanner + "wait 390\nscreenshot at3000.png\nwait 300\nscreenshot at3300.png\n" +
                                 "wait 250\nscreenshot at3550.png\nok\n");
  ASSERT_EQ(r.code, 0) << r.errors;
  EXPECT_EQ(Window(Dump("speed.json"), 1017)["text"], "Fastest");
  EXPECT_EQ(IndicatorInk(ReadPng(dir_ / "at3000.png"), kIndicatorPortrait), 0);
  EXPECT_GT(IndicatorInk(ReadPng(dir_ / "at3300.png"), kIndicatorPortrait), 100);
  EXPECT_EQ(IndicatorInk(ReadPng(dir_ / "at3550.png"), kIndicatorPortrait), 0);
  EXPECT_NE(Registry().find("\"ScanSpeed\"=dword:00000001"), std::string::npos) << Registry();
}

TEST_F(Fernwick, AFilterChangedWhileSuspendedLeavesTheListEmptyUntilTheFirstTickAfterResuming) {
  const RunResult r = RunProgram("wait 2500\n" + TapButton(kSuspendPortrait) + kShowOptions + "tap 160 165\n" +
                                 kShowScanner + "wait 5000\ndump suspended.json\n" + TapButton(kSuspendPortrait) +
                                 "wait 999\ndump before.json\nwait 1\ndump after.json\nok\n");
  ASSERT_EQ(r.code, 0) << r.errors;
  EXPECT_EQ(Items(Dump("suspended.json")), 0);
  EXPECT_EQ(Items(Dump("before.json")), 0);
  const json after = Dump("after.json");
  EXPECT_GT(Items(after), 30);
  for (const auto& row : Rows(after)) EXPECT_NE(row[3], "Peer") << "peers hidden";
}

TEST_F(Fernwick, APressThatSlidesOffSuspendChangesNeitherItsCaptionNorTheScanning) {
  const RunResult r = RunProgram(
      "wait 2500\ndown 190 236\ndump held.json\nmove 120 300\nup 120 300\ndump off.json\nwait 1000\ndump later.json\n" +
      TapButton(kSuspendPortrait) + "dump tapped.json\nok\n");
  ASSERT_EQ(r.code, 0) << r.errors;
  EXPECT_EQ(Window(Dump("off.json"), 1006)["text"], "Suspend");
  const json later = Dump("later.json");
  EXPECT_EQ(Window(later, 1006)["text"], "Suspend");
  EXPECT_EQ(Rows(later)[0][9], "26/03/12 14:05:12") << "still scanning";
  EXPECT_EQ(Window(Dump("tapped.json"), 1006)["text"], "Resume") << "a whole tap suspends";
}

TEST_F(Fernwick, NoScanBlinkOrPurgeWhileTheListMenuIsOpen) {
  const json scenario = Street(json::array({Steady("00:12:a9:00:00:01", "Alpha", -55)}));
  // The menu opens at 2.5 s (just after a blink drew the indicator) on the first row of the list,
  // below its header, and stays open past the first purge time (60 s).
  const std::string row = "tap 40 82\n";
  const RunResult r = RunProgram("wait 2500\n" + row + "wait 65000\ndump open.json\nscreenshot open1.png\n" +
                                     "wait 250\nscreenshot open2.png\ntap 230 300\nwait 600\ndump closed.json\nok\n",
                                 "--trace " + Scenario(scenario));
  ASSERT_EQ(r.code, 0) << r.errors;
  const json open = Dump("open.json");
  ASSERT_EQ(Items(open), 1);
  EXPECT_EQ(Rows(open)[0][9], "26/03/12 14:05:11") << "merged at 2 s, nothing since the menu opened";
  EXPECT_NE(Find(open, "class", "#32768"), nullptr) << "the menu is open";
  const int ink1 = IndicatorInk(ReadPng(dir_ / "open1.png"), kIndicatorPortrait);
  EXPECT_GT(ink1, 100);
  EXPECT_EQ(IndicatorInk(ReadPng(dir_ / "open2.png"), kIndicatorPortrait), ink1) << "no blinking";
  EXPECT_EQ(r.errors.find("purging stale networks"), std::string::npos) << "the purge at 60 s was skipped";
  EXPECT_EQ(Rows(Dump("closed.json"))[0][9], "26/03/12 14:06:17") << "the first tick after the menu closed";
}

TEST_F(Fernwick, ASecondAdapterChosenOnTheOptionsPageIsReadByTheNextTick) {
  // Both adapters hear the same street; "B-Radio" has never scanned, so the first tick that reads
  // it finds nothing and merges nothing.
  const json adapters = json::array({{{"name", "B-Radio"}, {"wireless", true}}, {{"name", "A-Radio"}, {"wireless", true}}});
  const json scenario = Street(json::array({Steady("00:12:a9:00:00:01", "Alpha", -55)}), adapters);
  const RunResult r = RunProgram(
      "wait 3500\n" "dump first.json\n" + kShowOptions + kPickSecondAdapter + "dump picked.json\n" + kShowScanner +
          "wait 1000\ndump a.json\nwait 1000\ndump b.json\nok\n",
      Scenario(scenario));
  ASSERT_EQ(r.code, 0) << r.errors;
  const json first = Dump("first.json");
  EXPECT_EQ(Window(first, 1004)["text"], "A-Radio") << "reported B, A; listed A, B; the first is chosen";
  EXPECT_EQ(Rows(first)[0][9], "26/03/12 14:05:12");
  const json picked = Dump("picked.json");
  EXPECT_EQ(Window(picked, 1004)["text"], "B-Radio");
  const json a = Dump("a.json");
  EXPECT_EQ(Rows(a)[0][9], "26/03/12 14:05:12") << "read B-Radio, which had no scan yet";
  EXPECT_EQ(Status(a), "1/1 active") << "an empty read merges nothing: the record stays present";
  EXPECT_EQ(Rows(Dump("b.json"))[0][9], "26/03/12 14:05:14") << "the scan B-Radio was asked for at 4 s";
  EXPECT_NE(Registry().find("\"Adapter\"=\"B-Radio\""), std::string::npos) << Registry();
}

TEST_F(Fernwick, WithoutAWirelessAdapterTheIndicatorBlinksTheWarningTriangle) {
  const json noWireless = Street(json::array({Steady("00:12:a9:00:00:01", "Alpha", -55)}),
                                 json::array({{{"name", "ETH1"}, {"wireless", false}}}));
  RunResult r = RunProgram("wait 500\nscreenshot on.png\nwait 500\nscreenshot off.png\nwait 3000\ndump d.json\nok\n",
                           Scenario(noWireless));
  ASSERT_EQ(r.code, 0) << r.errors;
  const Png on = ReadPng(dir_ / "on.png");
  EXPECT_GT(YellowInk(on, kIndicatorPortrait), 100) << "the yellow triangle";
  EXPECT_EQ(IndicatorInk(ReadPng(dir_ / "off.png"), kIndicatorPortrait), 0);
  EXPECT_EQ(Items(Dump("d.json")), 0);
  EXPECT_NE(Registry().find("\"Adapter\"=\"\""), std::string::npos) << Registry();

  // With an adapter the mast shows instead, with far less of the triangle's yellow.
  r = RunProgram("wait 500\nscreenshot mast.png\nok\n");
  ASSERT_EQ(r.code, 0) << r.errors;
  const Png mast = ReadPng(dir_ / "mast.png");
  EXPECT_GT(IndicatorInk(mast, kIndicatorPortrait), 100);
  EXPECT_LT(YellowInk(mast, kIndicatorPortrait) * 2, YellowInk(on, kIndicatorPortrait));
}

// ---- Layout and start-up -------------------------------------------------------------------------

json Rect(int left, int top, int width, int height) { return json::array({left, top, left + width, top + height}); }

void ExpectPortrait(const json& tree) {
  const json* main = Find(tree, "text", "Fernwick");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ((*main)["rect"], json::array({0, 26, 240, 320}));
  EXPECT_EQ(Window(tree, 1000)["rect"], Rect(20, 26 + 199, 60, 22));
  EXPECT_EQ(Window(tree, 1006)["rect"], Rect(160, 26 + 199, 60, 22));
  EXPECT_EQ(Window(tree, 1009)["rect"], Rect(4, 26 + 6, 232, 172));
}

void ExpectLandscape(const json& tree) {
  const json* main = Find(tree, "text", "Fernwick");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ((*main)["rect"], json::array({0, 26, 320, 240}));
  EXPECT_EQ(Window(tree, 1000)["rect"], Rect(244, 26 + 51, 60, 22));
  EXPECT_EQ(Window(tree, 1006)["rect"], Rect(244, 26 + 136, 60, 22));
  EXPECT_EQ(Window(tree, 1009)["rect"], Rect(4, 26 + 6, 232, 172));
}

TEST_F(Fernwick, PortraitAndLandscapeLayoutsFollowTheWorkAreaAndRotation) {
  RunResult r = RunProgram("wait 500\ndump p.json\nscreenshot p.png\nrotate\nwait 1000\ndump l.json\nscreenshot l.png\nok\n");
  ASSERT_EQ(r.code, 0) << r.errors;
  ExpectPortrait(Dump("p.json"));
  ExpectLandscape(Dump("l.json"));
  EXPECT_GT(IndicatorInk(ReadPng(dir_ / "p.png"), kIndicatorPortrait), 100);
  EXPECT_GT(IndicatorInk(ReadPng(dir_ / "l.png"), kIndicatorLandscape), 100) << "drawn at its landscape place";

  r = RunProgram("wait 500\ndump l2.json\nok\n", "--screen 320x240");
  ASSERT_EQ(r.code, 0) << r.errors;
  ExpectLandscape(Dump("l2.json"));
}

TEST_F(Fernwick, OnAVgaScreenTheLayoutIsDoubled) {
  const RunResult r = RunProgram("wait 500\ndump v.json\nscreenshot v.png\nok\n", "--screen 480x640");
  ASSERT_EQ(r.code, 0) << r.errors;
  const json v = Dump("v.json");
  constexpr int kBar = 52;  // the task bar, doubled
  EXPECT_EQ(Window(v, 1000)["rect"], Rect(40, kBar + 398, 120, 44));
  EXPECT_EQ(Window(v, 1006)["rect"], Rect(320, kBar + 398, 120, 44));
  EXPECT_EQ(Window(v, 1009)["rect"], Rect(8, kBar + 12, 464, 344));
  // The indicator is doubled with the rest: drawn over its whole 84-pixel square.
  const Png shot = ReadPng(dir_ / "v.png");
  int ink = 0;
  for (int y = 0; y < 84; ++y)
    for (int x = 0; x < 84; ++x) ink += shot.At(194 + x, kBar + 378 + y) != shot.At(4, kBar + 390);
  EXPECT_GT(ink, 400);
}

// Every view, reached by taps given in QVGA pixels times `scale`.
std::string EveryView(int scale) {
  const auto tap = [&](int x, int y) { return "tap " + std::to_string(x * scale) + " " + std::to_string(y * scale) + "\n"; };
  return "wait 6000\nscreenshot list.png\n" + tap(40, 80) + "wait 100\nscreenshot menu.png\n" + tap(60, 90) +
         "wait 3000\nscreenshot large.png\n" + tap(120, 120) + "wait 3000\n" + tap(40, 80) + "wait 100\n" +
         tap(60, 107) + "wait 8000\nscreenshot history.png\n" + tap(120, 120) + "wait 300\n" + tap(90, 44) +
         "wait 300\nscreenshot options.png\n" + tap(131, 185) + "wait 100\nscreenshot languages.png\n" +
         tap(150, 45) + "wait 100\nscreenshot box.png\nanswer no\nwait 100\nok\n";
}

// The share of a screen's pixels that differ (by more than a text edge's shading) from the QVGA
// screen enlarged twice.
double UnlikeDoubled(const Png& qvga, const Png& big) {
  int unlike = 0;
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x) {
      const COLORREF a = qvga.At(x / 2, y / 2), b = big.At(x, y);
      const int d = std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                              std::abs(GetBValue(a) - GetBValue(b))});
      unlike += d > 60;
    }
  return static_cast<double>(unlike) / (big.width * big.height);
}

class VgaScreens : public Fernwick, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

// A VGA screen shows the QVGA one at twice its size: every view, in both directions. Only the text
// is drawn afresh at its size (sharper), which leaves a few per cent of the pixels unlike.
TEST_P(VgaScreens, EveryViewIsTheQvgaOneAtTwiceItsSize) {
  const auto [qvga, vga] = GetParam();
  for (const auto& [screen, scale] : {std::pair{qvga, 1}, std::pair{vga, 2}}) {
    const fs::path folder = dir_ / screen;
    fs::create_directories(folder);
    const RunResult r = RunProgram("# " + folder.string() + "\n" + EveryView(scale), std::string("--screen ") + screen);
    ASSERT_EQ(r.code, 0) << screen << ": " << r.errors;
    for (const char* view : {"list", "menu", "large", "history", "options", "languages", "box"})
      fs::rename(dir_ / (std::string(view) + ".png"), folder / (std::string(view) + ".png"));
  }
  for (const char* view : {"list", "menu", "large", "history", "options", "languages", "box"}) {
    const Png small = ReadPng(dir_ / qvga / (std::string(view) + ".png"));
    const Png big = ReadPng(dir_ / vga / (std::string(view) + ".png"));
    ASSERT_EQ(big.width, 2 * small.width) << view;
    ASSERT_EQ(big.height, 2 * small.height) << view;
    EXPECT_LT(UnlikeDoubled(small, big), 0.06) << view;
  }
}

INSTANTIATE_TEST_SUITE_P(BothDirections, VgaScreens,
                         ::testing::Values(std::pair{"240x320", "480x640"}, std::pair{"320x240", "640x480"}),
                         [](const auto& c) { return std::string(c.param.second); });

// Whatever the screen, every window of the program lies on it: the list page, and the options page
// once its tab is chosen.
TEST_F(Fernwick, NoControlLiesOutsideTheScreenAtAnySize) {
  const std::pair<int, int> sizes[] = {{240, 240},  {240, 260},  {260, 240},  {240, 320},  {320, 240},  {240, 400},
                                       {400, 240},  {320, 480},  {480, 320},  {480, 480},  {480, 640},  {640, 480},
                                       {480, 800},  {800, 480},  {600, 1024}, {1024, 600}, {768, 1024}, {1024, 768},
                                       {720, 1280}, {1280, 720}, {1080, 1920}, {1920, 1080}};
  for (const auto& [width, height] : sizes) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height);
    // A square screen's start-up message takes the answer.
    RunResult r = RunProgram("answer ok\nwait 500\ndump list.json\nok\n", "--screen " + screen);
    ASSERT_EQ(r.code, 0) << screen << ": " << r.errors;
    const json list = Dump("list.json");
    ASSERT_EQ(list.at("screen").at("width"), width);
    // The Options tab: beside Scanner on a 25-unit strip; on a 50-unit one, first after a step of
    // the strip's right scroll button.
    const int k = list.at("screen").at("scale");
    const bool tall = width / k > 320 || height / k > 320;
    const std::vector<int> strip = Window(list, 1009).at("rect").get<std::vector<int>>();
    const auto tap = [&](int x) { return "tap " + std::to_string(strip[0] + x * k) + " " + std::to_string(strip[1] + (tall ? 25 : 12) * k) + "\nwait 300\n"; };
    r = RunProgram("answer ok\nwait 500\n" + (tall ? tap(75) + tap(150) : tap(86)) + "dump options.json\nok\n", "--screen " + screen);
    ASSERT_EQ(r.code, 0) << screen << ": " << r.errors;
    const json options = Dump("options.json");
    ASSERT_TRUE(Window(options, 1004).value("visible", false)) << screen << ": the options page is shown";

    for (const json* tree : {&list, &options}) {
      int windows = 0;
      const std::function<void(const json&)> check = [&](const json& w) {
        if (!w.value("visible", false)) return;
        const std::vector<int> rc = w.at("rect").get<std::vector<int>>();
        EXPECT_TRUE(rc[0] >= 0 && rc[1] >= 0 && rc[2] <= width && rc[3] <= height)
            << screen << ": " << w.value("class", "") << " " << w.value("id", 0) << " \"" << w.value("text", "")
            << "\" at " << w.at("rect");
        ++windows;
        for (const json& c : w.at("children")) check(c);
      };
      for (const json& w : tree->at("windows")) check(w);
      EXPECT_GE(windows, 10) << screen;
    }
  }
}

TEST_F(Fernwick, ASquareScreenGetsTheMessageAndTheProgramRunsOn) {
  RunResult r = RunProgram("answer ok\nwait 2500\ndump d.json\nok\n", "--screen 240x240");
  ASSERT_EQ(r.code, 0) << r.errors;
  EXPECT_GT(Items(Dump("d.json")), 30) << "scanning after the message";

  // Without an answer the run stops at the box, which names its text.
  r = RunProgram("wait 100\nok\n", "--screen 240x240");
  EXPECT_EQ(r.code, 4);
  EXPECT_NE(r.errors.find("This program does not support square screen or resolutions below QVGA."),
            std::string::npos)
      << r.errors;

  // Other square or small screens get it too, once, and the program runs on.
  for (const char* screen : {"480x480", "176x220"}) {
    r = RunProgram("answer ok\nwait 2500\ndump s.json\nok\n", std::string("--screen ") + screen);
    EXPECT_EQ(r.code, 0) << screen << ": " << r.errors;
    EXPECT_GT(Items(Dump("s.json")), 30) << screen;
  }

  // QVGA and VGA screens in both directions show no message.
  for (const char* screen : {"240x320", "320x240", "480x640", "640x480"}) {
    r = RunProgram("wait 100\nok\n", std::string("--screen ") + screen);
    EXPECT_EQ(r.code, 0) << screen << ": " << r.errors;
  }
}

// A full run's screens, kept beside the test program for a look: the list in portrait with the
// indicator drawn, the options page, and both again after a rotation.
TEST_F(Fernwick, FullRunScreenshotsInPortraitAndLandscape) {
  const fs::path out = fs::path(FERNWICK_SCREENS_DIR);
  fs::create_directories(out);
  const std::string script = "wait 8500\nscreenshot " + (out / "portrait_list.png").string() + "\n" + kShowOptions +
                             "wait 200\nscreenshot " + (out / "portrait_options.png").string() + "\n" + kShowScanner +
                             "rotate\nwait 1000\nscreenshot " + (out / "landscape_list.png").string() + "\n" +
                             kShowOptions + "wait 200\nscreenshot " + (out / "landscape_options.png").string() +
                             "\nok\n";
  const RunResult r = RunProgram(script);
  ASSERT_EQ(r.code, 0) << r.errors;
  EXPECT_GT(IndicatorInk(ReadPng(out / "portrait_list.png"), kIndicatorPortrait), 100);
  EXPECT_GT(IndicatorInk(ReadPng(out / "landscape_list.png"), kIndicatorLandscape), 100);
  EXPECT_EQ(ReadPng(out / "landscape_options.png").width, 320);
}

// The language menu's two boxes, answered as they come, close one after the other over the options
// page; everything they uncovered is painted again: the page looks as it did before the menu (but
// for the blinking indicator).
TEST_F(Fernwick, AfterTheLanguageBoxesTheOptionsPageIsWholeAgain) {
  const std::string script = kShowOptions + "wait 300\nscreenshot before.png\ntap 131 185\nwait 100\n" +
                             "tap 150 45\nanswer yes\nanswer ok\nwait 300\nscreenshot after.png\nok\n";
  const RunResult r = RunProgram(script);
  ASSERT_EQ(r.code, 0) << r.errors;
  const Png before = ReadPng(dir_ / "before.png");
  const Png after = ReadPng(dir_ / "after.png");
  ASSERT_EQ(after.width, before.width);
  int differ = 0;
  for (int y = kWorkTop; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      const bool indicator = x >= kIndicatorPortrait.x && x < kIndicatorPortrait.x + 42 &&
                             y >= kIndicatorPortrait.y + kWorkTop && y < kIndicatorPortrait.y + kWorkTop + 42;
      differ += !indicator && before.At(x, y) != after.At(x, y);
    }
  EXPECT_EQ(differ, 0);
}

// ---- Ending --------------------------------------------------------------------------------------

// ---- Messages --------------------------------------------------------------------------------------

TEST_F(Fernwick, TextFromFilesReachesStandardErrorEscaped) {
  const std::string hostile = "\x1b]52;c;cHduZWQ=\x07\x1b[2J";
  struct Case {
    const char* what;
    json scenario;
    std::string extra;
    int code;
  };
  json named = Street(json::array({Steady("02:00:00:00:00:01", "Net", -50)}),
                      json::array({{{"name", "WLAN1" + hostile}, {"wireless", true}}}));
  json unknown = Street(json::array());
  unknown[hostile] = 1;
  const Case cases[] = {
      {"a scenario's unknown field", unknown, "", 2},
      {"a traced adapter name", named, " --trace", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = RunProgram("wait 3000\nok\n", Scenario(c.scenario) + c.extra);
    EXPECT_EQ(r.code, c.code) << r.errors;
    EXPECT_EQ(r.errors.find('\x1b'), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find('\x07'), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("\\x1B]52;c;cHduZWQ=\\x07\\x1B[2J"), std::string::npos) << r.errors;
  }
}

// ---- A capture read live -------------------------------------------------------------------------

// A pcap of plain 802.11 beacons, one a second apart, as tcpdump -w - would write it.
std::string PcapOfBeacons(const std::vector<std::string>& names) {
  Bytes pcap;
  for (DWORD v : {0xA1B2C3D4u, 0x00040002u, 0u, 0u, 65535u, 105u /* plain 802.11 */}) PutLe32(pcap, v);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Bytes frame = Beacon(Mac(static_cast<BYTE>(i + 1)), names[i]);
    for (DWORD v : {static_cast<DWORD>(1700000000 + i), 0u, static_cast<DWORD>(frame.size()), static_cast<DWORD>(frame.size())})
      PutLe32(pcap, v);
    pcap.insert(pcap.end(), frame.begin(), frame.end());
  }
  return std::string(pcap.begin(), pcap.end());
}

bool Lists(const json& tree, const std::string& name) {
  for (const json& row : Rows(tree))
    if (!row.empty() && row[0] == name) return true;
  return false;
}

TEST_F(Fernwick, ACaptureFromAPipeIsReadLiveAndNeverHoldsTheProgram) {
  const std::string fifo = Path("air");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string script = "wait 5000\ndump live.json\nok\n";
  const std::string program = "timeout 60 " FERNWICK_APP;
  // Nobody writes: the program starts, runs and ends normally all the same.
  RunResult r = Run(program, script, "--radio capture:" + fifo);
  ASSERT_EQ(r.code, 0) << r.errors;
  EXPECT_EQ(Items(Dump("live.json")), 0);

  // Frames in the pipe, its writer still there: read by the pipe's name and as standard input.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // a writer that never blocks
  ASSERT_GE(writer, 0);
  for (const std::string& radio : {"--radio capture:" + fifo, "--radio capture:- < " + fifo}) {
    SCOPED_TRACE(radio);
    const std::string bytes = PcapOfBeacons({"Live", "Later"});
    ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    r = Run(program, script, radio);
    ASSERT_EQ(r.code, 0) << r.errors;
    const json live = Dump("live.json");
    EXPECT_TRUE(Lists(live, "Live") && Lists(live, "Later")) << Rows(live);
  }
  ::close(writer);

  // Standard input cannot bring both the script and the capture.
  const std::string both = "cd " + dir_.string() + " && echo ok | timeout 60 " FERNWICK_APP " --headless --radio capture:- 2> " + Path("both.txt");
  EXPECT_EQ(WEXITSTATUS(std::system(both.c_str())), 2);
  EXPECT_NE(ReadText(Path("both.txt")).find("the script needs --script FILE"), std::string::npos) << ReadText(Path("both.txt"));

  // What cannot be a capture is refused at once, by name.
  for (const std::string& file : {std::string("/dev/zero"), dir_.string()}) {
    r = Run(program, script, "--radio capture:" + file);
    EXPECT_EQ(r.code, 2) << r.errors;
    EXPECT_NE(r.errors.find(file + ": cannot read the capture file: it is a"), std::string::npos) << r.errors;
  }
}

TEST_F(Fernwick, ExitAndTheCaptionsOkBothSaveTheSettingsAndWriteTheExport) {
  for (const std::string& closing : {TapButton(kExitPortrait), std::string("ok\n")}) {
    fs::remove(dir_ / "registry.reg");
    fs::remove(dir_ / "Fernwick.txt");
    StoreSettings({{"Language", 14}, {"ScanSpeed", 1}});
    // "Hide peers" switched on the options page, then the program closed.
    const RunResult r = RunProgram("wait 3000\n" + kShowOptions + "tap 160 165\nwait 100\ndump d.json\n" + closing);
    ASSERT_EQ(r.code, 0) << closing << r.errors;
    EXPECT_EQ(Window(Dump("d.json"), 1013)["check"], 1);
    const std::string reg = Registry();
    EXPECT_NE(reg.find("\"HidePeer\"=dword:00000001"), std::string::npos) << reg;
    EXPECT_NE(reg.find("\"Language\"=dword:0000000e"), std::string::npos) << "kept though run in English\n" << reg;
    EXPECT_NE(reg.find("\"ScanSpeed\"=dword:00000001"), std::string::npos) << reg;
    EXPECT_NE(reg.find("\"FontSize\"=dword:"), std::string::npos) << reg;
    EXPECT_NE(reg.find("\"Adapter\"=\"WLAN1\""), std::string::npos) << "the first adapter in order\n" << reg;
    ASSERT_TRUE(fs::exists(dir_ / "Fernwick.txt")) << closing;
  }
}

TEST_F(Fernwick, AnAbnormalEndSavesNothing) {
  const RunResult r = RunProgram("wait 3000\n");
  EXPECT_EQ(r.code, 3);
  EXPECT_FALSE(fs::exists(dir_ / "registry.reg"));
  EXPECT_FALSE(fs::exists(dir_ / "Fernwick.txt"));
}

// The export file: UTF-16 with a byte-order mark; its lines, as UTF-8.
std::vector<std::string> ExportLines(const fs::path& path) {
  const std::string bytes = ReadText(path);
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  std::vector<std::string> lines;
  if (text.empty() || text[0] != 0xFEFF) return lines;
  std::string line;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else if (c < 0x80) {
      line.push_back(static_cast<char>(c));
    } else {
      line += "?";
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST_F(Fernwick, AfterARunTheExportHoldsTheTableAndTheRegistryTheSettings) {
  const RunResult r = RunProgram("wait 10000\ndump d.json\nok\n");
  ASSERT_EQ(r.code, 0) << r.errors;
  const json d = Dump("d.json");
  const auto lines = ExportLines(dir_ / "Fernwick.txt");
  ASSERT_FALSE(lines.empty());
  // One line per record after the heading, each naming its address as the list does.
  EXPECT_EQ(static_cast<int>(lines.size()), Items(d) + 1) << lines[0];
  int found = 0;
  for (const auto& row : Rows(d)) {
    std::string mac = row[5];
    for (const auto& line : lines) found += line.find(mac) != std::string::npos || line.find(std::regex_replace(mac, std::regex("-"), ":")) != std::string::npos;
  }
  EXPECT_EQ(found, Items(d));
  const std::string reg = Registry();
  for (const char* name : {"FontSize", "ScanSpeed", "HideWEP", "HidePeer", "SoundOff", "Language", "Adapter"})
    EXPECT_NE(reg.find(std::string("\"") + name + "\"="), std::string::npos) << name << "\n" << reg;
}

// A stadium: a thousand networks in range, far more than the scan buffer starts with. Every one is
// listed, active, and exported.
TEST_F(Fernwick, AThousandNetworksInRangeAreAllListedAndExported) {
  constexpr int kNetworks = 1000;
  json networks = json::array();
  std::set<std::string> addresses;
  for (int i = 0; i < kNetworks; ++i) {
    char bssid[18];
    std::snprintf(bssid, sizeof bssid, "02:5a:00:00:%02x:%02x", i >> 8, i & 0xFF);
    json n = Steady(bssid, "Stand " + std::to_string(i), -40 - i % 50, i % 3 ? "wpa2" : "open");
    n["channel"] = 1 + i % 11;
    networks.push_back(n);
    addresses.insert(std::regex_replace(bssid, std::regex(":"), "-"));
  }
  const RunResult r = RunProgram("wait 2000\nwait 1000\ndump d.json\nok\n", Scenario(Street(networks)));
  ASSERT_EQ(r.code, 0) << r.errors;
  const json d = Dump("d.json");
  EXPECT_EQ(Items(d), kNetworks);
  EXPECT_EQ(Status(d), "1000/1000 active");
  std::set<std::string> listed;
  for (const auto& row : Rows(d)) listed.insert(row[5].get<std::string>());
  EXPECT_EQ(listed, addresses);
  const auto lines = ExportLines(dir_ / "Fernwick.txt");
  ASSERT_EQ(lines.size(), std::size_t{kNetworks} + 1);
  std::set<std::string> exported;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find("\t-"), std::string::npos) << "a present network's signal: " << lines[i];
    exported.insert(lines[i].substr(lines[i].rfind('\t') + 1));
  }
  EXPECT_EQ(exported, addresses);
}

// A name built to break rows and take over terminals: the dump keeps it exactly, the export writes
// each control character as "?" and keeps its ten fields.
TEST_F(Fernwick, AHostileNameIsDumpedExactlyAndExportedWithoutItsControls) {
  const std::string hostile = "a\tb\nc\r\x1b[2J\x1b]0;pwn\x07\x7f";
  const RunResult r = RunProgram("wait 2000\ndump d.json\nok\n",
                                 Scenario(Street(json::array({Steady("02:00:00:00:00:07", hostile, -50)}))));
  ASSERT_EQ(r.code, 0) << r.errors;
  ASSERT_EQ(Items(Dump("d.json")), 1);
  EXPECT_EQ(Rows(Dump("d.json"))[0][0], hostile);
  const auto lines = ExportLines(dir_ / "Fernwick.txt");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, lines[1].find("\t-50\t")), "a?b?c??[2J?]0;pwn??");
  EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), '\t'), 9);
}

// A beacon flood in a capture: ten thousand made-up networks a second, each heard once and louder
// than the one real access point, with a window of an hour. Each tick's list holds what fits, those
// heard last first, so the real network stays listed with the signal of its latest beacon, and
// the export has it as present.
TEST_F(Fernwick, ARealNetworkStaysListedAndCurrentThroughABeaconFlood) {
  constexpr int kSeconds = 6;
  const std::vector<TimedFrame> frames = BeaconFlood(kSeconds, 10000);
  WritePcap(Path("flood.pcap"), DLT_IEEE802_11_RADIO, frames);

  std::ostringstream script;
  for (int n = 1; n <= kSeconds; ++n) script << "wait 1000\ndump d" << n << ".json\n";
  script << "ok\n";
  const RunResult r = RunProgram(script.str(), "--radio capture,window=3600:" + Path("flood.pcap"));
  ASSERT_EQ(r.code, 0) << r.errors;
  // The tick at n seconds reads the scan that completed at n - 0.7 s of capture time.
  for (int n = 2; n <= kSeconds; ++n) {
    SCOPED_TRACE(n);
    const json d = Dump("d" + std::to_string(n) + ".json");
    EXPECT_GT(Items(d), 5000 * (n - 1));
    int real = 0;
    for (const auto& row : Rows(d)) {
      if (row[5] != "02-11-22-33-44-01") continue;
      ++real;
      EXPECT_EQ(row[0], "Home");
      EXPECT_EQ(row[1], std::to_string(60 + n - 1)) << "the signal of its latest beacon";
    }
    EXPECT_EQ(real, 1);
  }
  const auto lines = ExportLines(dir_ / "Fernwick.txt");
  const auto home = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Home\t", 0) == 0; });
  ASSERT_NE(home, lines.end());
  EXPECT_EQ(home->substr(0, 13), "Home\t-65\t6\tAP");
}

// ---- Soak ----------------------------------------------------------------------------------------

TEST_F(Fernwick, ShortSoakEndsNormallyWithEveryRecordExportedAndThePurgeKeepingUp) {
  SoakShape shape;
  shape.networks = 300;
  shape.durationMs = 20 * 60000;
  std::ofstream(Path("soak.json")) << MakeSoakScenario(shape);
  std::ostringstream s;
  for (int minute = 5; minute <= 20; minute += 5) s << "wait 300000\ndump m" << minute << ".json\n";
  s << "ok\n";
  const RunResult r = RunProgram(s.str(), "--trace --radio sim:" + Path("soak.json"));
  ASSERT_EQ(r.code, 0) << r.errors.substr(r.errors.size() > 2000 ? r.errors.size() - 2000 : 0);
  // The purge ran once a minute, to the millisecond of its period.
  std::vector<long long> purges;
  const std::string purge = "CMainDlg::OnTimer: purging stale networks at ";
  for (auto at = r.errors.find(purge); at != std::string::npos; at = r.errors.find(purge, at + 1))
    purges.push_back(std::stoll(r.errors.substr(at + purge.size(), 12)));
  ASSERT_EQ(purges.size(), 20u);
  for (std::size_t i = 1; i < purges.size(); ++i) EXPECT_EQ(purges[i] - purges[i - 1], 60000) << i;
  // The table's own bytes after each purge: from the start to the end they follow its records,
  // well under 140 bytes a record past a fixed part of a few kilobytes.
  std::vector<long long> bytes;
  const std::string holds = "CMainDlg::OnTimer: the table holds ";
  for (auto at = r.errors.find(holds); at != std::string::npos; at = r.errors.find(holds, at + 1))
    bytes.push_back(std::stoll(r.errors.substr(at + holds.size(), 20)));
  ASSERT_EQ(bytes.size(), purges.size());
  const json last = Dump("m20.json");
  EXPECT_GT(bytes.front(), 0);
  EXPECT_LE(bytes.back(), 140LL * Items(last) + 16384) << "first " << bytes.front() << ", last " << bytes.back();
  const auto lines = ExportLines(dir_ / "Fernwick.txt");
  EXPECT_EQ(static_cast<int>(lines.size()), Items(last) + 1);
  EXPECT_GT(Items(last), 50);
  EXPECT_LT(Items(last), shape.networks) << "the purge dropped twins";
}

}  // namespace
