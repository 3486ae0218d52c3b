// Monitor mode: frames a second that the live source keeps up with (received from a socket, parsed
// and kept in the live table) beside a reader that only receives each frame and writes it to
// /dev/null, as `tcpdump -w /dev/null` does, in the same run (the baseline). The frames are radiotap
// beacons of 200 networks, as a busy channel carries them.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/ndis/monitor/monitor_radio.h"

namespace {

using Bytes = std::vector<BYTE>;

std::vector<Bytes> Frames() {
  std::vector<Bytes> frames;
  for (int n = 0; n < 200; ++n) {
    // Radiotap: flags, channel, antenna signal.
    Bytes f = {0, 0, 16, 0, 0x2A, 0, 0, 0, 0x00, 0, 0x6C, 0x09, 0xA0, 0x00, static_cast<BYTE>(-40 - n % 50), 0};
    const Bytes header = {0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    f.insert(f.end(), header.begin(), header.end());
    for (int twice = 0; twice < 2; ++twice) f.insert(f.end(), {0x02, 0x11, 0x22, 0x33, static_cast<BYTE>(n >> 8), static_cast<BYTE>(n)});
    f.insert(f.end(), {0x10, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x64, 0x00, 0x11, 0x04});
    const std::string name = "network-" + std::to_string(n);
    f.push_back(0);
    f.push_back(static_cast<BYTE>(name.size()));
    f.insert(f.end(), name.begin(), name.end());
    f.insert(f.end(), {1, 8, 0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24, 3, 1, 6});
    // RSN and a vendor element, as real beacons carry.
    f.insert(f.end(), {48, 20, 1, 0, 0, 0x0F, 0xAC, 4, 1, 0, 0, 0x0F, 0xAC, 4, 1, 0, 0, 0x0F, 0xAC, 2, 0, 0});
    f.insert(f.end(), {221, 7, 0x00, 0x50, 0xF2, 2, 1, 1, 0});
    frames.push_back(std::move(f));
  }
  return frames;
}

// Sends the frames in turn through a datagram socket pair and gives each received one to `use`.
template <typename Use>
void Pump(benchmark::State& state, Use use) {
  const std::vector<Bytes> frames = Frames();
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair) != 0) {
    state.SkipWithError("no socket pair");
    return;
  }
  std::vector<BYTE> buffer(65536);
  std::size_t i = 0;
  for (auto _ : state) {
    const Bytes& f = frames[i++ % frames.size()];
    if (send(pair[0], f.data(), f.size(), 0) < 0) state.SkipWithError("send");
    const ssize_t n = recv(pair[1], buffer.data(), buffer.size(), 0);
    if (n < 0) state.SkipWithError("recv");
    use(buffer.data(), static_cast<std::size_t>(n), i);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  close(pair[0]);
  close(pair[1]);
}

void BM_ReceiveAndWriteToDevNull(benchmark::State& state) {
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  Pump(state, [null](const BYTE* data, std::size_t size, std::size_t) { benchmark::DoNotOptimize(write(null, data, size)); });
  close(null);
}
BENCHMARK(BM_ReceiveAndWriteToDevNull);

void BM_ReceiveParseAndKeep(benchmark::State& state) {
  LiveNetworks table;
  Pump(state, [&table](const BYTE* data, std::size_t size, std::size_t i) { table.Take(data, size, i / 64); });
  if (table.Held() != std::min<std::size_t>(200, state.iterations())) state.SkipWithError("a beacon was not kept");
}
BENCHMARK(BM_ReceiveParseAndKeep);

}  // namespace
