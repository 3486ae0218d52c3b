// Capture replay on the largest shared capture: frames read and parsed per second, and the whole
// replay into the list of networks, beside reading the same file with libpcap alone in the same
// run (the baseline). Without the captures every benchmark reports that it was skipped.
#include <benchmark/benchmark.h>
#include <pcap/pcap.h>

#include <filesystem>
#include <string>

#include "platform/ndis/capture/capture_radio.h"

namespace {

namespace fs = std::filesystem;

const std::string& LargestCapture() {
  static const std::string path = [] {
    std::string best;
    std::uintmax_t size = 0;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(FERNWICK_CAPTURES_DIR, ec)) {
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
  state.SkipWithError("no shared captures");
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
BENCHMARK(BM_ReplayCapture)->Unit(benchmark::kMillisecond);

}  // namespace
