// Loading the registry file at start-up, at 1,000, 10,000 and 100,000 entries: the time per entry
// ("per_entry") must stay the same at every size (the load grows in proportion to the file). The
// entries are values in one key, or keys of one value each.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/ustring.h"
#include "platform/kernel/registry.h"

namespace {

std::string Folder() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/fernwick-regbench-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  return dir;
}

// A .reg file with n entries, written once per shape and size.
std::string File(int n, bool keys) {
  const std::string path = Folder() + "/" + (keys ? "keys" : "values") + std::to_string(n) + ".reg";
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path, std::ios::binary);
  out << "Windows Registry Editor Version 5.00\r\n\r\n";
  if (!keys) out << "[HKEY_LOCAL_MACHINE\\Software\\Fernwick]\r\n";
  char line[128];
  for (int i = 0; i < n; ++i) {
    if (keys) {
      std::snprintf(line, sizeof line, "\r\n[HKEY_LOCAL_MACHINE\\Software\\Fernwick\\Key%07d]\r\n\"V\"=dword:%08x\r\n", i, i);
    } else {
      std::snprintf(line, sizeof line, "\"Value%07d\"=dword:%08x\r\n", i, i);
    }
    out << line;
  }
  return path;
}

void Load(benchmark::State& state, bool keys) {
  const int n = static_cast<int>(state.range(0));
  const std::u16string path = Utf8ToUtf16(File(n, keys));
  for (auto _ : state) {
    DeviceRegistry::UseFile(path);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Fernwick", 0, KEY_READ, &key) != ERROR_SUCCESS) {
      state.SkipWithError("the key is missing");
      break;
    }
    RegCloseKey(key);
  }
  state.counters["per_entry"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RegistryLoadValues(benchmark::State& state) { Load(state, false); }
void BM_RegistryLoadKeys(benchmark::State& state) { Load(state, true); }
BENCHMARK(BM_RegistryLoadValues)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistryLoadKeys)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DeviceRegistry::UseFile(u"");
  std::filesystem::remove_all(Folder());
  return 0;
}
