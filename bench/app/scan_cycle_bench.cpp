// The scan cycle of the whole program, in process: the main window with both pages on a QVGA
// screen, 60 networks in view of the simulated radio, at the fastest scan speed.
//
// BM_ScanPeriod runs one scan period of the cycle per iteration (a scan tick: read, merge, request,
// refresh; two blink ticks; the list page repainted) on virtual time; its "core_percent" counter
// is the real time that takes as a share of the 500 ms period: the load on one core, in percent. BM_ScreenCopy,
// in the same run, copies the screen's bytes once, the baseline to read the period against.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/app/program_bench.h"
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

std::string SixtyNetworks() {
  nlohmann::json networks = nlohmann::json::array();
  for (int i = 0; i < 60; ++i) {
    char bssid[18];
    std::snprintf(bssid, sizeof bssid, "02:60:00:00:00:%02x", i);
    networks.push_back({{"bssid", bssid},
                        {"ssid", "Network " + std::to_string(i)},
                        {"band", i % 3 ? "2.4" : "5"},
                        {"channel", i % 3 ? 1 + i % 13 : 36},
                        {"security", i % 4 ? "wpa2" : "open"},
                        {"signal", -40 - i % 50},
                        {"jitterDb", 3}});
  }
  return nlohmann::json{{"seed", 5},
                        {"scanMs", 300},
                        {"adapters", nlohmann::json::array({{{"name", "WLAN1"}, {"wireless", true}}})},
                        {"networks", networks}}
      .dump();
}

void BM_ScanPeriod(benchmark::State& state) {
  RunningProgram program(state, SixtyNetworks());
  if (program.Ready()) RunningProgram::MeasureScanPeriods(state);
}
BENCHMARK(BM_ScanPeriod)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ScreenCopy(benchmark::State& state) {
  std::vector<std::uint32_t> from(240 * 320, 0x123456), to(240 * 320);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof from[0]);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScreenCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
