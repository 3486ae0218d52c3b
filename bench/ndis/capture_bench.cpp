// Capture replay on the largest shared capture: frames read and parsed per second, and the whole
// replay into the list of networks, beside reading the same file with libpcap alone and with
// `tcpdump -r FILE -w /dev/null` in the same run (the baselines); the same for a generated capture
// of a quarter of a million frames. Without the captures, or without tcpdump, the benchmarks that
// need them report that they were skipped and why.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pcap/pcap.h>
#include <spawn.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/ndis/bsslist.h"

#include "platform/ndis/capture/capture_radio.h"
#include "tests/shared_data.h"

namespace {

namespace fs = std::filesystem;

const std::string& LargestCapture() {
  static const std::string path = [] {
    std::string best;
    std::uintmax_t size = 0;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(SharedCapturesDir(), ec)) {
      const auto ext = f.path().extension();
      if (ext != ".pcap" && ext != ".cap" && ext != ".pcapng") continue;
      if (f.file_size() > size) {
        size = f.file_size();
        best = f.path().string();
      }
    }
    return best;
  }();
  return path;
}

// Reads every frame, handing each to `use`; returns the number of frames.
template <typename Use>
int64_t ReadAll(const std::string& file, Use use) {
  char error[PCAP_ERRBUF_SIZE];
  pcap_t* pcap = pcap_open_offline(file.c_str(), error);
  if (!pcap) return 0;
  const int link = pcap_datalink(pcap);
  pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  int64_t frames = 0;
  while (pcap_next_ex(pcap, &header, &data) == 1) {
    use(link, data, header->caplen);
    ++frames;
  }
  pcap_close(pcap);
  return frames;
}

bool Skip(benchmark::State& state) {
  if (!LargestCapture().empty()) return false;
  state.SkipWithError(NoSharedCaptures().c_str());
  return true;
}

void Report(benchmark::State& state, int64_t frames) {
  state.SetItemsProcessed(frames);
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(LargestCapture()));
  state.SetLabel(fs::path(LargestCapture()).filename().string());
}

// The baseline: libpcap alone, touching each frame's first byte.
void BM_LibpcapRead(benchmark::State& state) {
  if (Skip(state)) return;
  int64_t frames = 0;
  for (auto _ : state) {
    unsigned sum = 0;
    frames += ReadAll(LargestCapture(), [&](int, const u_char* data, bpf_u_int32 n) { sum += n ? data[0] : 0; });
    benchmark::DoNotOptimize(sum);
  }
  Report(state, frames);
}
BENCHMARK(BM_LibpcapRead)->Unit(benchmark::kMillisecond);

// Reading and parsing every frame as the replay does.
void BM_ParseFrames(benchmark::State& state) {
  if (Skip(state)) return;
  int64_t frames = 0;
  CapturedFrame out;
  for (auto _ : state) {
    int networks = 0;
    frames += ReadAll(LargestCapture(), [&](int link, const u_char* data, bpf_u_int32 n) {
      networks += ParseCapturedFrame(link, data, n, -65, out) == FrameKind::Network;
    });
    benchmark::DoNotOptimize(networks);
  }
  Report(state, frames);
}
BENCHMARK(BM_ParseFrames)->Unit(benchmark::kMillisecond);

// The whole replay: opening the source and one scan after the last frame, which plays every frame
// into the networks' records (a window long enough to keep them all).
void BM_ReplayCapture(benchmark::State& state) {
  if (Skip(state)) return;
  int64_t frames = 0;
  CaptureOptions options;
  options.speed = 1000;
  options.windowMs = 3600 * 1000;
  for (auto _ : state) {
    std::string error;
    auto radio = CaptureRadio::Open(LargestCapture(), options, 0, error);
    if (!radio) {
      state.SkipWithError(error.c_str());
      return;
    }
    const auto list = radio->ScanResult(kCaptureAdapter, ~0ULL / 2000);
    benchmark::DoNotOptimize(list.data());
    frames += static_cast<int64_t>(radio->stats().frames);
  }
  Report(state, frames);
}
BENCHMARK(BM_ReplayCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

// A capture of a few hundred megabytes (written once, removed at exit): forty networks beaconing
// ten times a second for hours, with data frames between. Replaying it must not grow the
// process's peak memory by anything like the file's size.
struct LargeCapture {
  std::string path;
  LargeCapture() {
    path = (fs::temp_directory_path() / ("fernwick-bench-" + std::to_string(getpid()) + ".pcap")).string();
    pcap_t* dead = pcap_open_dead(DLT_IEEE802_11, 65535);
    pcap_dumper_t* out = pcap_dump_open(dead, path.c_str());
    std::vector<BYTE> beacon(24 + 12), data(24 + 1400, 0x5A);
    const std::vector<BYTE> elements = {0, 6, 'S', 't', 'r', 'e', 'e', 't', 1, 4, 0x82, 0x84, 0x8B, 0x96, 3, 1, 6};
    beacon.insert(beacon.end(), elements.begin(), elements.end());
    beacon[0] = 0x80;
    data[0] = 0x08;
    data[1] = 0x01;
    for (long long i = 0; i < 240000; ++i) {
      pcap_pkthdr h{};
      h.ts.tv_sec = static_cast<time_t>(1700000000 + i / 100);
      h.ts.tv_usec = static_cast<suseconds_t>((i % 100) * 10000);
      const bool isBeacon = i % 2 == 0;
      std::vector<BYTE>& frame = isBeacon ? beacon : data;
      if (isBeacon) {
        for (int k = 10; k < 22; ++k) frame[k] = 0x02;
        frame[21] = frame[15] = static_cast<BYTE>((i / 2) % 40);
      }
      h.caplen = h.len = static_cast<bpf_u_int32>(frame.size());
      pcap_dump(reinterpret_cast<u_char*>(out), &h, frame.data());
    }
    pcap_dump_close(out);
    pcap_close(dead);
  }
  ~LargeCapture() { fs::remove(path); }
};

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

const LargeCapture& Large() {
  static const LargeCapture large;
  return large;
}

// The baseline a user would reach for: `tcpdump -r FILE -w /dev/null`, which reads every frame
// and writes it again, run as its own process (wall time, as for the replay beside it).
bool RunTcpdump(benchmark::State& state, const std::string& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string r = "-r", w = "-w", null = "/dev/null", name = "tcpdump", path = file;
  char* argv[] = {name.data(), r.data(), path.data(), w.data(), null.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "tcpdump", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 127) {
    state.SkipWithError("tcpdump is not installed (the Debian package tcpdump)");
    return false;
  }
  if (WEXITSTATUS(status) != 0) {
    state.SkipWithError("tcpdump could not read the capture");
    return false;
  }
  return true;
}

void BM_TcpdumpCapture(benchmark::State& state) {
  if (Skip(state)) return;
  for (auto _ : state)
    if (!RunTcpdump(state, LargestCapture())) return;
  state.SetLabel(fs::path(LargestCapture()).filename().string());
}
BENCHMARK(BM_TcpdumpCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TcpdumpLargeCapture(benchmark::State& state) {
  for (auto _ : state)
    if (!RunTcpdump(state, Large().path)) return;
}
BENCHMARK(BM_TcpdumpLargeCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ReplayLargeCapture(benchmark::State& state) {
  const LargeCapture& large = Large();
  const double before = PeakMegabytes();
  int64_t frames = 0;
  CaptureOptions options;
  options.speed = 1000;
  for (auto _ : state) {
    std::string error;
    auto radio = CaptureRadio::Open(large.path, options, 0, error);
    if (!radio) {
      state.SkipWithError(error.c_str());
      return;
    }
    // A scan every 100 ms of device time (100 s of capture) until the capture ends.
    for (ULONGLONG t = 0; radio->stats().passes == 0; t += 100) benchmark::DoNotOptimize(radio->ScanResult(kCaptureAdapter, t));
    frames += static_cast<int64_t>(radio->stats().frames);
  }
  state.SetItemsProcessed(frames);
  state.counters["file_mb"] = static_cast<double>(fs::file_size(large.path)) / (1024.0 * 1024.0);
  state.counters["peak_growth_mb"] = PeakMegabytes() - before;
}
BENCHMARK(BM_ReplayLargeCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
