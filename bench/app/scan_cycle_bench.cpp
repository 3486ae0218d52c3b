// The scan cycle of the whole program, in process: the main window with both pages on a QVGA
// screen, 60 networks in view of the simulated radio, at the fastest scan speed.
//
// BM_ScanPeriod runs one scan period of the cycle per iteration (a scan tick: read, merge, request,
// refresh; two blink ticks; the list page repainted) on virtual time; its "core_percent" counter
// is the real time that takes as a share of the 500 ms period: the load on one core, in percent. BM_ScreenCopy,
// in the same run, copies the screen's bytes once, the baseline to read the period against.
//
// BM_MemoryPerRecord merges 100,000 networks into the table and reports the heap it then holds per
// record ("bytes_per_record"), against the size of the record itself ("record_size").
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <memory>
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

SCAN_ENTRY Entry(DWORD n) {
  SCAN_ENTRY e{};
  const BYTE mac[6] = {0x02, 0x00, static_cast<BYTE>(n >> 24), static_cast<BYTE>(n >> 16), static_cast<BYTE>(n >> 8),
                       static_cast<BYTE>(n)};
  std::memcpy(e.MacAddress, mac, 6);
  const std::u16string name = Utf8ToUtf16("network-" + std::to_string(n));
  std::copy(name.begin(), name.end(), e.Ssid);
  e.Rssi = -40 - static_cast<LONG>(n % 50);
  e.Channel = 1 + n % 11;
  e.InfrastructureMode = 1;
  e.Security = n % 4 == 0 ? 0 : 6;
  return e;
}

void BM_MemoryPerRecord(benchmark::State& state) {
  const auto records = static_cast<DWORD>(state.range(0));
  g_Settings.SetValue(CSettings::SoundOff, 1);
  DeviceModule::SetProgramDirectory(u"/nonexistent-fernwick-bench");
  std::vector<SCAN_ENTRY> batch(128);
  double perRecord = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<CNetworkTable>(g_Settings, g_LanguageStrings);
    malloc_trim(0);
    const std::size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    for (DWORD n = 0; n < records; n += 128) {
      const DWORD count = std::min<DWORD>(128, records - n);
      for (DWORD i = 0; i < count; ++i) batch[i] = Entry(n + i);
      table->MergeScan(batch.data(), count);
    }
    state.PauseTiming();
    perRecord = static_cast<double>(mallinfo2().uordblks - before) / records;
    table.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_record"] = perRecord;
  state.counters["record_size"] = sizeof(NETWORK_INFO);
}
BENCHMARK(BM_MemoryPerRecord)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
