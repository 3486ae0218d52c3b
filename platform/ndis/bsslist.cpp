#include "platform/ndis/bsslist.h"

#include <algorithm>
#include <cstring>

#include "platform/base/trace.h"

namespace {

template <typename T>
void Put(std::vector<BYTE>& out, std::size_t at, const T& value) {
  // Copied as bytes because the position need not be aligned for T. The caller has already made
  // room.
  std::memcpy(out.data() + at, &value, sizeof value);
}

std::size_t EntryBytes(const BssDescription& bss) { return (NDIS_WLAN_BSSID_EX_FIXED + bss.ies.size() + 3) & ~std::size_t{3}; }

// The signal in dBm of the raw field, which some drivers give in its upper half.
LONG SignalOf(const BssDescription& bss) {
  const auto raw = static_cast<ULONG>(bss.rssi);
  if ((raw & 0xFFFF) == 0 && (raw >> 24) == 0xFF) return static_cast<SHORT>(raw >> 16);
  return bss.rssi;
}

}  // namespace

void AppendBssidEntry(std::vector<BYTE>& list, const BssDescription& bss) {
  const std::size_t start = list.size();
  const std::size_t length = EntryBytes(bss);
  list.resize(start + length, 0);

  NDIS_WLAN_BSSID_EX head{};
  head.Length = static_cast<ULONG>(length);
  std::memcpy(head.MacAddress, bss.bssid.data(), 6);
  head.Ssid.SsidLength = bss.ssidLength;
  std::memcpy(head.Ssid.Ssid, bss.ssid.data(), 32);
  head.Privacy = bss.privacy;
  head.Rssi = bss.rssi;
  head.NetworkTypeInUse = bss.networkTypeInUse;
  head.Configuration.Length = sizeof(NDIS_802_11_CONFIGURATION);
  head.Configuration.BeaconPeriod = bss.beaconPeriod;
  head.Configuration.ATIMWindow = bss.atimWindow;
  head.Configuration.DSConfig = bss.dsConfig;
  head.Configuration.FHConfig.Length = sizeof(NDIS_802_11_CONFIGURATION_FH);
  head.InfrastructureMode = bss.infrastructureMode;
  std::memcpy(head.SupportedRates, bss.supportedRates.data(), 16);
  head.IELength = static_cast<ULONG>(bss.ies.size());
  std::memcpy(list.data() + start, &head, NDIS_WLAN_BSSID_EX_FIXED);
  if (!bss.ies.empty()) std::memcpy(list.data() + start + NDIS_WLAN_BSSID_EX_FIXED, bss.ies.data(), bss.ies.size());
}

std::vector<BYTE> EncodeBssidList(const std::vector<BssDescription>& networks) {
  std::vector<BYTE> list(sizeof(ULONG), 0);
  Put(list, 0, static_cast<ULONG>(networks.size()));
  for (const auto& bss : networks) AppendBssidEntry(list, bss);
  return list;
}

bool HeardBefore(const HeardBss& a, const HeardBss& b) {
  if (a.heardAt != b.heardAt) return a.heardAt > b.heardAt;
  return SignalOf(*a.bss) > SignalOf(*b.bss);
}

std::vector<BYTE> EncodeHeardBssidList(std::vector<HeardBss>& networks, const char* source) {
  std::size_t bytes = sizeof(ULONG);
  for (const HeardBss& n : networks) bytes += EntryBytes(*n.bss);
  std::size_t kept = networks.size();
  if (bytes > kMaxBssidListBytes) {
    std::stable_sort(networks.begin(), networks.end(), HeardBefore);
    bytes = sizeof(ULONG);
    kept = 0;
    while (kept < networks.size() && bytes + EntryBytes(*networks[kept].bss) <= kMaxBssidListBytes)
      bytes += EntryBytes(*networks[kept++].bss);
    Trace("%s: %zu networks do not fit the adapter's list of %zu bytes; it holds the %zu heard last, the strongest "
          "first among those heard together",
          source, networks.size(), kMaxBssidListBytes, kept);
  }
  std::vector<BYTE> list;
  list.reserve(bytes);
  list.resize(sizeof(ULONG), 0);
  Put(list, 0, static_cast<ULONG>(kept));
  for (std::size_t i = 0; i < kept; ++i) AppendBssidEntry(list, *networks[i].bss);
  return list;
}

ULONG InfrastructureModeOf(WORD capability) {
  constexpr WORD kEss = 0x0001, kIbss = 0x0002;
  if (capability & kEss) return Ndis802_11Infrastructure;
  return (capability & kIbss) ? Ndis802_11IBSS : Ndis802_11AutoUnknown;
}

ULONG ChannelToKHz(int bandGHz, int channel) {
  switch (bandGHz) {
    case 2:
      // Channel 14 lies off the 5 MHz grid; the formula below would give 2477 MHz.
      if (channel == 14) return 2484000;
      if (channel >= 1 && channel <= 13) return static_cast<ULONG>(2407 + 5 * channel) * 1000;
      return 0;
    case 5:
      if (channel >= 1 && channel <= 185) return static_cast<ULONG>(5000 + 5 * channel) * 1000;
      return 0;
    case 6:
      if (channel >= 1 && channel <= 233) return static_cast<ULONG>(5950 + 5 * channel) * 1000;
      return 0;
    default:
      return 0;
  }
}
