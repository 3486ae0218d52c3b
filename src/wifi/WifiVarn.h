// The program's access to the wireless adapter: the NDIS user-mode I/O driver session, the list of
// wireless adapters, scans and the decoding of the driver's list of networks.
#pragma once

#include <vector>

#include "platform/base/wintypes.h"
#include "platform/kernel/critsec.h"
#include "src/wifi/ScanEntry.h"

class CWifiVarn {
 public:
  CWifiVarn();
  ~CWifiVarn();
  CWifiVarn(const CWifiVarn&) = delete;
  CWifiVarn& operator=(const CWifiVarn&) = delete;

  bool OpenDriver();
  void CloseDriver();

  bool IsWireless(LPCWSTR adapterName);
  // size: in, the capacity of list in bytes; out, the length of the list in bytes without its zero.
  bool GetAdapters(LPWSTR list, DWORD& size);

  bool RefreshBSSIDs(LPCWSTR adapterName);
  // capacity is the size of entries in bytes; count is left alone when the list query fails.
  bool GetBSSIDs(LPCWSTR adapterName, SCAN_ENTRY* entries, DWORD capacity, DWORD& count);
  // The same into a buffer that grows to the list's item count and is kept by the caller, so that
  // every entry the adapter lists is decoded and a grown buffer serves the later reads. The list's
  // bytes bound the growth: each entry takes at least its fixed part of them.
  bool GetBSSIDs(LPCWSTR adapterName, std::vector<SCAN_ENTRY>& entries, DWORD& count);
  bool GetPreferredMACAddress(LPCWSTR adapterName, BYTE* address);

  // 3 (WPA), 6 (WPA2), 0 (neither) or -1 (shorter than the fixed fields).
  static int GetAuthModeFromIEs(const BYTE* ies, DWORD length);
  // Decodes an NDIS_802_11_BSSID_LIST_EX of `bytes` bytes into at most maxEntries entries; returns
  // how many were decoded. Reads nothing outside the given bytes, whatever they hold.
  static DWORD DecodeBSSIDList(const BYTE* list, DWORD bytes, SCAN_ENTRY* entries, DWORD maxEntries);

 private:
  bool ReadBSSIDs(LPCWSTR adapterName, SCAN_ENTRY* entries, DWORD slots, std::vector<SCAN_ENTRY>* growing,
                  DWORD& count);

  CRITICAL_SECTION m_cs;
  HANDLE m_hDriver = nullptr;
  // The list query's buffer: 8192 bytes, grown (and kept) when a dense place needs more.
  std::vector<BYTE> m_listBuffer;
};

// The program's one adapter object, defined with the other global objects.
extern CWifiVarn g_WifiVarn;
