// Decoding a full scan: 128 entries with the elements real beacons carry (the built-in street's
// networks), against a memcpy of the same bytes in the same run. The ratio shows how far decoding
// is from moving the bytes; it is watched, not a goal (a memcpy of 32 KB runs at a speed no
// user's scan depends on).
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/ndis/sim/scenario.h"
#include "platform/ndis/radio.h"
#include "platform/kernel/clock.h"
#include "src/wifi/WifiVarn.h"

namespace {

// Takes the street's networks in turn, wrapping round until there are 128 entries, so the modulo
// needs at least one parsed network.
std::vector<BYTE> FullList() {
  Scenario street;
  std::string error;
  ParseScenario(DefaultScenarioJson(), "built-in", street, error);
  std::vector<BssDescription> entries;
  for (std::size_t i = 0; entries.size() < 128; ++i) {
    const ScenarioNetwork& n = street.networks[i % street.networks.size()];
    BssDescription d = DescribeNetwork(n, -60, 1000);
    // The first address byte becomes the running index, 0 to 127, so repeats of one network still
    // differ in address. With ten networks, entries 3 and 13 share a description but start with 03
    // and 0D.
    d.bssid[0] = static_cast<BYTE>(i);
    entries.push_back(d);
  }
  return EncodeBssidList(entries);
}

// Built on the first call and kept, so parsing and encoding stay outside the timed loops and the
// benchmarks work on identical bytes.
const std::vector<BYTE>& List() {
  static const std::vector<BYTE> list = FullList();
  return list;
}

void BM_DecodeList(benchmark::State& state) {
  const auto& list = List();
  std::vector<SCAN_ENTRY> entries(128);
  for (auto _ : state) {
    const DWORD n = CWifiVarn::DecodeBSSIDList(list.data(), static_cast<DWORD>(list.size()), entries.data(), 128);
    benchmark::DoNotOptimize(n);
    // Makes the compiler treat the written entries as observed; without it the stores of a decode
    // whose results nobody reads could be dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 128);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * list.size()));
  state.counters["list_bytes"] = static_cast<double>(list.size());
}
BENCHMARK(BM_DecodeList);

// The baseline: copying the same bytes once.
void BM_MemcpyList(benchmark::State& state) {
  const auto& list = List();
  std::vector<BYTE> copy(list.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), list.data(), list.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 128);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_MemcpyList);

// The whole scan tick's read through the devices: the driver's answer, the grown buffer, decoding.
class BenchRadio : public IRadioSource {
 public:
  std::vector<RadioAdapter> Adapters() override { return {{u"WLAN1", true}}; }
  ULONGLONG BeginScan(std::u16string_view, ULONGLONG now) override { return now; }
  // Returns by value, so each fetch includes a copy of the cached list besides the decoding.
  std::vector<BYTE> ScanResult(std::u16string_view, ULONGLONG) override { return List(); }
  std::optional<std::array<BYTE, 6>> AssociatedBssid(std::u16string_view, ULONGLONG) override { return std::nullopt; }
};

void BM_GetBSSIDs(benchmark::State& state) {
  InstallRadioSource(std::make_shared<BenchRadio>());
  CWifiVarn wifi;
  // Refreshed once before timing starts, so the loop measures repeated reads, not the refresh.
  wifi.RefreshBSSIDs(u"WLAN1");
  std::vector<SCAN_ENTRY> entries(128);
  for (auto _ : state) {
    DWORD count = 0;
    // The capacity is passed in bytes, not entries: 128 times the size of one SCAN_ENTRY.
    wifi.GetBSSIDs(u"WLAN1", entries.data(), static_cast<DWORD>(entries.size() * sizeof(SCAN_ENTRY)), count);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 128);
  InstallRadioSource(nullptr);
}
BENCHMARK(BM_GetBSSIDs);

}  // namespace
