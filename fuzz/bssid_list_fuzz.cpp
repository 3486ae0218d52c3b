// Arbitrary driver lists: decoded straight from an exact-size copy, and through the driver by the
// scan path the program uses. Decoding must stay within the bytes and keep every name terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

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
  Check(entries, CWifiVarn::DecodeBSSIDList(exact.get(), static_cast<DWORD>(size), entries, slots), slots);

  radio->list.assign(data, data + size);
  wifi.RefreshBSSIDs(u"WLAN1");
  DWORD count = 0;
  if (wifi.GetBSSIDs(u"WLAN1", entries, sizeof entries, count)) Check(entries, count, 128);
  return 0;
}
