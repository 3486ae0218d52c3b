// One network of one scan, decoded from the driver's list.
#pragma once

#include "platform/base/wintypes.h"

struct SCAN_ENTRY {
  BYTE MacAddress[6];          // the BSSID, as the driver gives it
  WCHAR Ssid[33];              // name (or "NoName-" + address), at most 32 characters, always terminated
  LONG Rssi;                   // dBm
  ULONG Channel;
  DWORD InfrastructureMode;    // 0 peer (IBSS), 1 access point, 2 automatic
  DWORD Security;              // 0 open, 1 WEP, 3 WPA, 6 WPA2; other privacy values pass through
};
