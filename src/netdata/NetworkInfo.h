// One network's record in the network table: what the latest scan said about it, plus its number,
// whether it was in the last merged scan, its first and last sighting and its best and worst signal.
#pragma once

#include "platform/base/wintypes.h"

struct NETWORK_INFO {
  BYTE MacAddress[6];        // the BSSID; the table's key
  WCHAR Ssid[33];            // name from the latest sighting, at most 32 characters, always terminated
  LONG Rssi;                 // dBm at the latest sighting
  ULONG Channel;
  DWORD InfrastructureMode;  // 0 peer, 1 access point, 2 automatic
  DWORD Security;            // 0 open, 1 WEP, 3 WPA, 6 WPA2
  LONG Id;                   // record number in order of creation, never given twice while the table lives
  BYTE Active;               // 1 when the network was in the last merged scan
  DATE FirstSeen;            // local time, OLE automation date, whole seconds
  DATE LastSeen;
  LONG BestRssi;
  LONG WorstRssi;
};
