// Reading a scenario at 1,000, 10,000 and 100,000 networks: the time per network ("per_entry")
// must stay the same at every size (the load grows in proportion to the file).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "platform/ndis/sim/scenario.h"

namespace {

// Builds the JSON for n networks on the first call and keeps it, so repeated runs of one size
// parse the same text. The returned reference stays valid when other sizes are added, because a
// map does not move its elements.
const std::string& Text(int n) {
  static std::map<int, std::string> texts;
  std::string& text = texts[n];
  if (!text.empty()) return text;
  text = "{\n  \"adapters\": [{\"name\": \"WLAN1\", \"wireless\": true, \"associated\": \"02:00:00:00:00:01\"}],\n"
         "  \"networks\": [\n";
  char line[256];
  for (int i = 1; i <= n; ++i) {
    // The low three bytes of i end the address, so each network gets its own: i = 1000 gives
    // 02:00:00:00:03:e8 on channel 13. The last entry gets no comma, as JSON allows none there.
    std::snprintf(line, sizeof line,
                  "    {\"bssid\": \"02:00:00:%02x:%02x:%02x\", \"ssid\": \"Net%d\", \"band\": \"2.4\", \"channel\": %d,"
                  " \"security\": \"wpa2\", \"signal\": [[0, -60], [5000, -70]], \"jitterDb\": 2}%s\n",
                  (i >> 16) & 0xFF, (i >> 8) & 0xFF, i & 0xFF, i, 1 + i % 13, i < n ? "," : "");
    text += line;
  }
  text += "  ]\n}\n";
  return text;
}

void BM_ScenarioLoad(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string& text = Text(n);
  for (auto _ : state) {
    // A new Scenario for each pass, so no load starts from an earlier one's networks; freeing it
    // is timed too.
    Scenario s;
    std::string error;
    if (!ParseScenario(text, "bench.json", s, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(s.networks.data());
  }
  // Inverting the rate gives seconds per network: 10 loads of 1,000 networks in 0.02 s report 2
  // microseconds.
  state.counters["per_entry"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScenarioLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
