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

// Appends one entry; its Length covers the elements and is rounded up to four bytes.
void AppendBssidEntry(std::vector<BYTE>& list, const BssDescription& bss);
// NumberOfItems followed by the entries: an NDIS_802_11_BSSID_LIST_EX.
std::vector<BYTE> EncodeBssidList(const std::vector<BssDescription>& networks);
// The same of networks held elsewhere, in the given order.
std::vector<BYTE> EncodeBssidListOf(const std::vector<const BssDescription*>& networks);

// Centre frequency in kHz of a channel: band 2 (2.4 GHz, channels 1-14), 5 or 6 GHz; 0 when the
// channel does not exist in that band.
ULONG ChannelToKHz(int bandGHz, int channel);
