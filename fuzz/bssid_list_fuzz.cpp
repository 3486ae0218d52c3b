// Arbitrary driver lists: decoded straight from an exact-size copy, and through the driver by the
// scan path the program uses. Decoding must stay within the bytes and keep every name terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/base/trace.h"
#include "platform/kernel/clock.h"
#include "platform/ndis/radio.h"
#include "src/wifi/WifiVarn.h"

namespace {

class FuzzRadio : public IRadioSource {
 public:
  std::vector<BYTE> list;
  std::vector<RadioAdapter> Adapters() override { return {{u"WLAN1", true}}; }
  ULONGLONG BeginScan(std::u16string_view, ULONGLONG now) override { return now; }
  std::vector<BYTE> ScanResult(std::u16string_view, ULONGLONG) override { return list; }
  std::optional<std::array<BYTE, 6>> AssociatedBssid(std::u16string_view, ULONGLONG) override { return std::nullopt; }
};

void Check(const SCAN_ENTRY* entries, DWORD count, DWORD slots) {
  if (count > slots) std::abort();
  for (DWORD i = 0; i < count; ++i) {
    if (std::char_traits<char16_t>::length(entries[i].Ssid) > 32) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::shared_ptr<FuzzRadio> radio = [] {
    auto r = std::make_shared<FuzzRadio>();
    InstallRadioSource(r);
    return r;
  }();
  static CWifiVarn wifi;
  static SCAN_ENTRY entries[128];

  std::unique_ptr<BYTE[]> exact(new BYTE[size ? size : 1]);
  if (size) std::memcpy(exact.get(), data, size);
  const DWORD slots = size ? data[0] % 129 : 128;
  const DWORD decoded = CWifiVarn::DecodeBSSIDList(exact.get(), static_cast<DWORD>(size), entries, slots);
  Check(entries, decoded, slots);
  // Traced decoding is a second instance of the decoder: it must decode the same.
  static SCAN_ENTRY traced[128];
  SetTraceSink([](std::string_view) {});
  SetTraceEnabled(true);
  const DWORD tracedCount = CWifiVarn::DecodeBSSIDList(exact.get(), static_cast<DWORD>(size), traced, slots);
  SetTraceEnabled(false);
  if (tracedCount != decoded || std::memcmp(traced, entries, decoded * sizeof(SCAN_ENTRY)) != 0) std::abort();

  radio->list.assign(data, data + size);
  wifi.RefreshBSSIDs(u"WLAN1");
  DWORD count = 0;
  if (wifi.GetBSSIDs(u"WLAN1", entries, sizeof entries, count)) Check(entries, count, 128);
  return 0;
}
