// Any bytes as one captured frame under each of the replayed link types (the first byte chooses):
// parsing must stay within the frame, and a network it yields must encode into a driver entry that
// the program's decoder reads back with the same address.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ndis/capture/frame.h"
#include "src/wifi/WifiVarn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int kLinks[] = {kLinkIeee80211, kLinkIeee80211Radiotap, kLinkIeee80211Prism, kLinkIeee80211Avs};
  if (size < 1) return 0;
  const int link = kLinks[data[0] % 4];
  const size_t n = size - 1;
  // An exact-size copy, so that the sanitizers catch a read past the frame.
  std::unique_ptr<BYTE[]> frame(new BYTE[n ? n : 1]);
  if (n) std::memcpy(frame.get(), data + 1, n);

  static CapturedFrame out;
  const FrameKind kind = ParseCapturedFrame(link, frame.get(), n, -65, out);
  if (kind != FrameKind::Network) return 0;
  const BssDescription& d = out.bss;
  if (d.ies.size() > n || d.ies.size() < 12 || d.ssidLength > 32) std::abort();

  std::vector<BYTE> list(sizeof(ULONG), 0);
  const ULONG one = 1;
  std::memcpy(list.data(), &one, sizeof one);
  AppendBssidEntry(list, d);
  SCAN_ENTRY entry{};
  if (CWifiVarn::DecodeBSSIDList(list.data(), static_cast<DWORD>(list.size()), &entry, 1) != 1) std::abort();
  if (std::memcmp(entry.MacAddress, d.bssid.data(), 6) != 0) std::abort();
  if (std::char_traits<char16_t>::length(entry.Ssid) > 32) std::abort();
  return 0;
}
