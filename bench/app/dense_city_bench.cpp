// A dense city: 5,000 networks in the table, 300 of them in range at every scan, at the fastest
// scan speed. The adapter reports all 300 (the program's list buffer grows to hold them); a tick
// decodes the 128 its entry buffer holds, merges them into the table of 5,000, rebuilds the display
// list and repaints the list page.
//
// BM_DenseCityScanPeriod runs one 500 ms scan period per iteration on virtual time (a scan tick,
// two blink ticks, the repaint, and the purge each minute); "core_percent" is the real time that
// takes as a share of the period: the load on one core, in percent. BM_DenseCityTick times the scan
// tick alone with its repaint, the clock standing still (the same list read each time).
// BM_DenseCityListRepaint repaints the list's seven rows alone, timed in turn with a block copy of
// the list's area from the screen: "x_blit" is the one over the other.
#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/app/program_bench.h"
#include "platform/base/ustring.h"
#include "src/netdata/NetworkTable.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Settings.h"
#include "src/wifi/WifiVarn.h"

// The program's globals, in its order.
CSettings g_Settings;
CLanguageStrings g_LanguageStrings;
CNetworkTable g_NetworkTable(g_Settings, g_LanguageStrings);
CWifiVarn g_WifiVarn;

namespace {

constexpr int kInRange = 300;
constexpr int kInTable = 5000;

std::string Bssid(int i) {
  char text[18];
  std::snprintf(text, sizeof text, "02:c1:00:00:%02x:%02x", (i >> 8) & 0xFF, i & 0xFF);
  return text;
}

const char* SecurityOf(int i) {
  static const char* const kSecurity[] = {"wpa2", "wpa2", "open", "wpa+wpa2", "wpa2", "wep", "wpa2", "wpa3"};
  return kSecurity[i % 8];
}

// The street as the radio hears it: every network in range, with a wandering signal.
std::string CityInRange() {
  nlohmann::json networks = nlohmann::json::array();
  for (int i = 0; i < kInRange; ++i) {
    nlohmann::json n = {{"bssid", Bssid(i)},
                        {"band", i % 3 ? "2.4" : "5"},
                        {"channel", i % 3 ? 1 + i % 13 : 36 + 4 * (i % 8)},
                        {"security", SecurityOf(i)},
                        {"signal", -45 - i % 45},
                        {"jitterDb", 4}};
    if (i % 23 == 0)
      n["hidden"] = "empty";
    else
      n["ssid"] = (i % 5 ? "FLAT-" : "Café ") + std::to_string(1000 + i);
    networks.push_back(n);
  }
  return nlohmann::json{{"seed", 11},
                        {"scanMs", 300},
                        {"adapters", nlohmann::json::array({{{"name", "WLAN1"}, {"wireless", true}}})},
                        {"networks", networks}}
      .dump();
}

// The networks met earlier on the walk (the first 300 are in range now): the table holds 5,000.
// The settings hold what the program loads at its start with no registry (the bench loads none):
// the cells' font size among them, without which the list would draw no signal bars.
void PrepareCity() {
  g_Settings.SetValue(CSettings::FontSize, 12);
  std::vector<SCAN_ENTRY> batch;
  for (int i = 0; i < kInTable; ++i) {
    SCAN_ENTRY e{};
    const BYTE mac[6] = {0x02, 0xc1, 0x00, 0x00, static_cast<BYTE>(i >> 8), static_cast<BYTE>(i)};
    std::copy(mac, mac + 6, e.MacAddress);
    const std::u16string name = Utf8ToUtf16("FLAT-" + std::to_string(1000 + i));
    std::copy(name.begin(), name.end(), e.Ssid);
    e.Rssi = -60 - i % 30;
    e.Channel = 1 + i % 13;
    e.InfrastructureMode = 1;
    e.Security = i % 8 == 2 ? 0 : 6;
    batch.push_back(e);
    if (batch.size() == SCAN_BUFFER_ENTRIES || i + 1 == kInTable) {
      g_NetworkTable.MergeScan(batch.data(), static_cast<DWORD>(batch.size()));
      batch.clear();
    }
  }
}

void BM_DenseCityScanPeriod(benchmark::State& state) {
  RunningProgram city(state, CityInRange(), PrepareCity);
  if (city.Ready()) RunningProgram::MeasureScanPeriods(state);
}
BENCHMARK(BM_DenseCityScanPeriod)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The scan tick alone: read and decode, merge, request the next scan, rebuild and repaint the list.
void BM_DenseCityTick(benchmark::State& state) {
  RunningProgram city(state, CityInRange(), PrepareCity);
  if (!city.Ready()) return;
  for (auto _ : state) {
    city.Dialog().SendMessage(WM_TIMER, TIMER_SCAN, 0);
    WindowSystem::PumpPending();
  }
  RunningProgram::CountList(state);
}
BENCHMARK(BM_DenseCityTick)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The network list: the one report list view among the main window's descendants.
HWND FindList(HWND main) {
  HWND found = nullptr;
  EnumChildWindows(
      main,
      [](HWND h, LPARAM p) -> BOOL {
        if (GetClassNameString(h) == u"SysListView32") *reinterpret_cast<HWND*>(p) = h;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void BM_DenseCityListRepaint(benchmark::State& state) {
  RunningProgram city(state, CityInRange(), PrepareCity);
  if (!city.Ready()) return;
  const HWND list = FindList(city.Dialog().m_hWnd);
  if (!list) {
    state.SkipWithError("no list");
    return;
  }
  RECT area;
  GetClientRect(list, &area);
  const HDC screen = GetDC(list);
  const HDC copy = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
  const HGDIOBJ old = SelectObject(copy, bitmap);
  using Clock = std::chrono::steady_clock;
  Clock::duration repaint{}, blit{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    const auto t1 = Clock::now();
    BitBlt(copy, 0, 0, area.right, area.bottom, screen, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    repaint += t1 - t0;
    blit += t2 - t1;
  }
  state.counters["x_blit"] = std::chrono::duration<double>(repaint).count() / std::chrono::duration<double>(blit).count();
  state.counters["rows"] = static_cast<double>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
  SelectObject(copy, old);
  DeleteObject(bitmap);
  DeleteDC(copy);
  ReleaseDC(list, screen);
}
BENCHMARK(BM_DenseCityListRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
