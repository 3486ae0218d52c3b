// Building the driver's list of networks: one NDIS_WLAN_BSSID_EX per network, in its byte layout.
// Radio sources describe what they see with BssDescription and let this write the bytes.
#pragma once

#include <array>
#include <vector>

#include "platform/ndis/ndis.h"

struct BssDescription {
  std::array<BYTE, 6> bssid{};
  ULONG ssidLength = 0;  // as the entry states it; may differ from the bytes that follow (hidden names)
  std::array<BYTE, 32> ssid{};
  ULONG privacy = 0;
  LONG rssi = 0;  // the raw field: dBm, or a driver's own form of it
  ULONG networkTypeInUse = Ndis802_11OFDM24;
  ULONG beaconPeriod = 100;
  ULONG atimWindow = 0;
  ULONG dsConfig = 0;  // kHz, or a channel number as some drivers give it
  ULONG infrastructureMode = Ndis802_11Infrastructure;
  std::array<BYTE, 16> supportedRates{};
  std::vector<BYTE> ies;  // the beacon body from its timestamp: fixed fields, then elements
};

// The driver's list never takes more bytes than this, so that its answer, request head and all,
// fits the largest list query.
inline constexpr std::size_t kMaxBssidListBytes = NDIS_BSSID_LIST_MAX_ANSWER - NDISUIO_REQUEST_HEAD;
// No list holds more entries than this, each taking at least its fixed part.
inline constexpr std::size_t kMostBssidListEntries = kMaxBssidListBytes / NDIS_WLAN_BSSID_EX_FIXED;

// Appends one entry; its Length covers the elements and is rounded up to four bytes.
void AppendBssidEntry(std::vector<BYTE>& list, const BssDescription& bss);
// NumberOfItems followed by the entries: an NDIS_802_11_BSSID_LIST_EX.
std::vector<BYTE> EncodeBssidList(const std::vector<BssDescription>& networks);

// A network as a radio source last heard it: heardAt is on the source's own clock, later larger.
struct HeardBss {
  const BssDescription* bss;
  long long heardAt;
};
// The order in which networks get a place in a list that cannot hold them all: those heard most
// recently first, the strongest first among those heard at the same time.
bool HeardBefore(const HeardBss& a, const HeardBss& b);
// The list of the networks held elsewhere, in the given order. When they take more than
// kMaxBssidListBytes (a beacon flood), it holds as many as fit in HeardBefore's order (the networks
// are sorted so) and traces once, naming `source`, how many it left out.
std::vector<BYTE> EncodeHeardBssidList(std::vector<HeardBss>& networks, const char* source);

// The mode a beacon's capability field gives (IEEE 802.11-2020, 9.4.1.4): the ESS bit an access
// point, the IBSS bit alone a peer, neither (a mesh point) the automatic or unknown mode.
ULONG InfrastructureModeOf(WORD capability);

// Centre frequency in kHz of a channel: band 2 (2.4 GHz, channels 1-14), 5 or 6 GHz; 0 when the
// channel does not exist in that band.
ULONG ChannelToKHz(int bandGHz, int channel);
