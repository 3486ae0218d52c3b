// The live monitor path's framing, as bytes from outside reach it: a stream of packets, each with a
// two-byte length, that go either to the radio helper as requests (what any local user may send it)
// or to the live table as captured frames (what the air sends); the first byte of a packet chooses
// and the next moves the clock. The helper must answer every request without reaching the kernel for
// a refused one; the table must stay within its bound and its list must decode entry by entry.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ndis/helper/protocol.h"
#include "platform/ndis/monitor/monitor_radio.h"
#include "src/wifi/WifiVarn.h"

namespace {

// A kernel with a station (2), a radiotap monitor (4) and a radio (1); it does whatever is asked.
class Kernel : public radio_helper::IRadioSystem {
 public:
  std::optional<radio_helper::InterfaceFacts> Interface(std::uint32_t ifindex) override {
    if (ifindex == 2) return radio_helper::InterfaceFacts{true, 2, 1, false, true};
    if (ifindex == 4) return radio_helper::InterfaceFacts{true, 6, 1, true, true};
    return std::nullopt;
  }
  bool WiphyExists(std::uint32_t wiphy) override { return wiphy == 1; }
  int TriggerScan(std::uint32_t ifindex) override { return Reached(ifindex == 2); }
  int AddMonitor(std::uint32_t, std::uint32_t& ifindex) override {
    ifindex = 100 + added++;
    return 0;
  }
  int RemoveInterface(std::uint32_t ifindex) override { return Reached(ifindex >= 100); }
  int SetChannel(std::uint32_t ifindex, std::uint32_t freq) override { return Reached(ifindex == 4 && freq >= 2400 && freq <= 7200); }
  int OpenCapture(std::uint32_t ifindex, int& fd) override {
    fd = -1;
    return Reached(ifindex == 4);
  }
  unsigned added = 0;

 private:
  // A request the checks should have refused must never get here.
  static int Reached(bool allowed) {
    if (!allowed) std::abort();
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Kernel kernel;
  radio_helper::RadioService service(kernel, radio_helper::kCapNetAdmin | radio_helper::kCapNetRaw);
  LiveNetworks table(10000);
  unsigned long long now = 0;
  std::size_t pos = 0;
  while (pos + 4 <= size) {
    const std::size_t length = data[pos] | (static_cast<std::size_t>(data[pos + 1]) << 8);
    const bool request = data[pos + 2] & 1;
    now += data[pos + 3] * 16u;
    pos += 4;
    const std::size_t n = std::min(length, size - pos);
    // An exact-size copy, so that the sanitizers catch a read past the packet.
    std::unique_ptr<BYTE[]> packet(new BYTE[n ? n : 1]);
    if (n) std::memcpy(packet.get(), data + pos, n);
    pos += n;
    if (request) {
      int fd = -1;
      const radio_helper::Reply reply = service.Handle(packet.get(), n, fd);
      if (reply.magic != radio_helper::kMagic || (reply.error && fd >= 0)) std::abort();
    } else {
      table.Take(packet.get(), n, now);
      if (table.Held() > LiveNetworks::kMaxNetworks) std::abort();
    }
  }
  const std::vector<BYTE> list = table.List(now);
  ULONG items = 0;
  std::memcpy(&items, list.data(), sizeof items);
  if (items > table.Held()) std::abort();
  std::vector<SCAN_ENTRY> entries(items ? items : 1);
  if (CWifiVarn::DecodeBSSIDList(list.data(), static_cast<DWORD>(list.size()), entries.data(),
                                 static_cast<DWORD>(entries.size())) != items)
    std::abort();
  return 0;
}
