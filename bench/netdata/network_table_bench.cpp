// The network table's operations at 100 to 100,000 records. Each reports its time per item (entry
// merged, record listed, purged or written) so that the growth from size to size reads directly:
// a flat per-item figure means the step is linear in the table.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ustring.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/module.h"
#include "src/netdata/NetworkTable.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Settings.h"

namespace {

// A name of 20 to 32 bytes of UTF-8, in one of several scripts by the number, distinct by number.
std::string ScriptName(DWORD n) {
  static const char* const kLetters[] = {"a", "\u0436", "\u03bb", "\u0634", "\u6771", "\u0915", "\U0001F4F6"};
  const char* letter = kLetters[n % std::size(kLetters)];
  const std::size_t length = 20 + n % 13;
  std::string name = std::to_string(n) + "-";
  while (name.size() + std::strlen(letter) <= length) name += letter;
  name.append(length - name.size(), '.');
  return name;
}

SCAN_ENTRY Entry(DWORD n, DWORD nameOf, bool scripts = false) {
  SCAN_ENTRY e{};
  const BYTE mac[6] = {0x02, 0x00, static_cast<BYTE>(n >> 24), static_cast<BYTE>(n >> 16), static_cast<BYTE>(n >> 8),
                       static_cast<BYTE>(n)};
  std::copy(mac, mac + 6, e.MacAddress);
  const std::u16string name = Utf8ToUtf16(scripts ? ScriptName(nameOf) : "network-" + std::to_string(nameOf));
  std::copy(name.begin(), name.end(), e.Ssid);
  e.Rssi = -40 - static_cast<LONG>(n % 50);
  e.Channel = 1 + n % 11;
  e.InfrastructureMode = 1;
  e.Security = nameOf % 4 == 0 ? 0 : 6;  // by name, so that namesakes are twins
  return e;
}

struct Bench {
  Bench() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fernwick-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    DeviceModule::SetProgramDirectory(Utf8ToUtf16(dir));
    languages.LoadLanguage(0);
    settings.SetValue(CSettings::SoundOff, 1);
  }
  ~Bench() {
    table.reset();
    DeviceModule::SetProgramDirectory(u"");
    std::filesystem::remove_all(dir);
  }
  enum Layout {
    kAllPresent,
    kRecentTwins,  // first half absent, each with a present twin (same name, security, mode) seen just now
    kOldNoTwins,   // first half absent for 200 s; the present half has their names but another security
    kOldTwins,     // first half absent for 200 s, each with a present twin: a purge drops them all
    kThirdTwins,   // two thirds absent for 200 s, half of them with a present twin: a third is dropped
  };
  void Fill(DWORD records, Layout layout) {
    if (table) table->RemoveAll();  // a table destroyed with records would write its export first
    table.emplace(settings, languages);
    if (layout == kThirdTwins) {
      // Records 0..t-1 are twins of t..2t-1 (absent, same key), 2t..3t-1 are absent alone, and the
      // present ones, 3t.., carry the names of the first third.
      const DWORD third = records / 3;
      std::vector<SCAN_ENTRY> old;
      for (DWORD i = third; i < records; ++i) old.push_back(Entry(i, i < 2 * third ? i - third : i));
      table->MergeScan(old.data(), static_cast<DWORD>(old.size()));
      DeviceClock::Advance(200000);
      std::vector<SCAN_ENTRY> present;
      for (DWORD i = 0; i < third; ++i) present.push_back(Entry(records + i, i));
      table->MergeScan(present.data(), static_cast<DWORD>(present.size()));
      return;
    }
    std::vector<SCAN_ENTRY> scan;
    const DWORD half = layout == kAllPresent ? 0 : records / 2;
    for (DWORD i = 0; i < half; ++i) scan.push_back(Entry(i, i));
    if (!scan.empty()) table->MergeScan(scan.data(), static_cast<DWORD>(scan.size()));
    if (layout == kOldNoTwins || layout == kOldTwins) DeviceClock::Advance(200000);
    scan.clear();
    for (DWORD i = half; i < records; ++i) {
      scan.push_back(Entry(i, half ? i - half : i));
      if (layout == kOldNoTwins) scan.back().Security = scan.back().Security == 0 ? 1 : 0;
    }
    table->MergeScan(scan.data(), static_cast<DWORD>(scan.size()));
  }

  std::string dir;
  CSettings settings;
  CLanguageStrings languages;
  std::optional<CNetworkTable> table;
};

void PerItem(benchmark::State& state, std::int64_t itemsPerCall) {
  state.SetItemsProcessed(state.iterations() * itemsPerCall);
  state.counters["per_item"] = benchmark::Counter(static_cast<double>(state.iterations() * itemsPerCall),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One scan tick: 128 known networks merged into a table of the given size.
void BM_MergeScan(benchmark::State& state) {
  Bench b;
  const auto records = static_cast<DWORD>(state.range(0));
  b.Fill(records, Bench::kAllPresent);
  // Eight different scans in turn, spread over the table, so no merge finds it as the last one left it.
  std::vector<std::vector<SCAN_ENTRY>> scans(8);
  for (DWORD k = 0; k < scans.size(); ++k)
    for (DWORD i = 0; i < 128; ++i) {
      const DWORD n = (k * 128 + i) * 7919 % records;
      scans[k].push_back(Entry(n, n));
    }
  std::size_t k = 0;
  for (auto _ : state) {
    b.table->MergeScan(scans[k].data(), 128);
    k = (k + 1) % scans.size();
  }
  PerItem(state, 128);
}

// One scan tick of 128 entries, an eighth of them new, into a table of the given size. The time
// is the merges' alone: the table is built again, untimed, once it has grown by a fiftieth.
void BM_MergeScanMixed(benchmark::State& state) {
  Bench b;
  const auto records = static_cast<DWORD>(state.range(0));
  constexpr DWORD kScan = 128;
  constexpr DWORD kNew = kScan / 8;
  const DWORD merges = std::max<DWORD>(1, records / 50 / kNew);
  std::vector<std::vector<SCAN_ENTRY>> scans(merges);
  std::uint64_t entries = 0;
  for (auto _ : state) {
    b.Fill(records, Bench::kAllPresent);
    for (DWORD m = 0; m < merges; ++m) {
      scans[m].clear();
      for (DWORD i = 0; i < kScan; ++i) {
        // Known networks spread over the table, with the new ones among them.
        const DWORD n = i % 8 == 7 ? records + m * kNew + i / 8 : (m * kScan + i) * 7919 % records;
        scans[m].push_back(Entry(n, n));
      }
    }
    const auto start = std::chrono::steady_clock::now();
    for (DWORD m = 0; m < merges; ++m) b.table->MergeScan(scans[m].data(), kScan);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    entries += std::uint64_t{merges} * kScan;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(entries));
  state.counters["per_item"] = benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RebuildList(benchmark::State& state) {
  Bench b;
  b.Fill(static_cast<DWORD>(state.range(0)), Bench::kRecentTwins);  // half present, half absent
  int visible = 0, active = 0;
  for (auto _ : state) {
    b.table->RebuildList(visible, active);
    benchmark::DoNotOptimize(visible);
  }
  PerItem(state, state.range(0));
}

// Every absent record is old enough and is searched for a twin; none has one, so the table stays
// as it is (the common case: networks merely out of range).
void BM_PurgeStale(benchmark::State& state) {
  Bench b;
  b.Fill(static_cast<DWORD>(state.range(0)), Bench::kOldNoTwins);
  for (auto _ : state) b.table->PurgeStale();
  PerItem(state, state.range(0));
}

// Every absent record has a twin and is dropped; the table is built again, untimed, each time.
void BM_PurgeStaleDropping(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    state.PauseTiming();
    b.Fill(static_cast<DWORD>(state.range(0)), Bench::kOldTwins);
    state.ResumeTiming();
    b.table->PurgeStale();
  }
  PerItem(state, state.range(0));
}

// A third of the records are absent with a present twin and dropped, a third absent without one;
// the table is built again, untimed, each time.
void BM_PurgeStaleThirdTwins(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.Fill(static_cast<DWORD>(state.range(0)), Bench::kThirdTwins);
    const auto start = std::chrono::steady_clock::now();
    b.table->PurgeStale();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  PerItem(state, state.range(0));
}

// Each call creates, writes, flushes and renames the file; the one-record run is the fixed part.
void BM_ExportToFile(benchmark::State& state) {
  Bench b;
  b.Fill(static_cast<DWORD>(state.range(0)), Bench::kRecentTwins);
  for (auto _ : state) b.table->ExportToFile();
  PerItem(state, state.range(0));
}

}  // namespace

// What the allocator has handed out: the heap's chunks in use and the large blocks it maps apart.
std::size_t AllocatedBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Memory per record, as the allocator counts it (its own headers included): a table of the given
// size built the way scans build it, 128 entries at a time, with its display list rebuilt. The
// names are of 20 to 32 bytes in seven scripts, from Latin to CJK and emoji.
void BM_MemoryPerRecord(benchmark::State& state) {
  const auto records = static_cast<DWORD>(state.range(0));
  double perRecord = 0;
  for (auto _ : state) {
    Bench b;
    std::vector<SCAN_ENTRY> scan(128);
    const std::size_t before = AllocatedBytes();
    b.table.emplace(b.settings, b.languages);
    for (DWORD i = 0; i < records; i += 128) {
      const DWORD n = std::min<DWORD>(128, records - i);
      for (DWORD k = 0; k < n; ++k) scan[k] = Entry(i + k, i + k, true);
      b.table->MergeScan(scan.data(), n);
    }
    int visible = 0;
    int active = 0;
    b.table->RebuildList(visible, active);
    perRecord = static_cast<double>(AllocatedBytes() - before) / records;
    state.PauseTiming();
    b.table->RemoveAll();  // nothing to export
    state.ResumeTiming();
  }
  state.counters["bytes_per_record"] = perRecord;
}

// Sizes on both sides of the places where the table's parts double.
BENCHMARK(BM_MemoryPerRecord)
    ->Args({1000})->Args({1024})->Args({1025})->Args({2049})->Args({3000})->Args({4097})->Args({10000})->Args({16385})
    ->Args({32769})->Args({50000})->Args({65537})->Args({100000})->Args({131073})->Args({200000})->Args({262145})
    ->Args({300000})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeScan)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeScanMixed)->RangeMultiplier(10)->Range(100, 100000)->UseManualTime()->MinTime(0.05)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildList)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PurgeStale)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PurgeStaleDropping)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PurgeStaleThirdTwins)->RangeMultiplier(10)->Range(100, 100000)->UseManualTime()->MinTime(0.05)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExportToFile)->Arg(1)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMicrosecond);
