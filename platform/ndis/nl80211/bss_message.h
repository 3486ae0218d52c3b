// Reading the kernel's nl80211 messages: one scan-dump message (one BSS) becomes one driver entry.
// Everything here works on the message's bytes alone, so tests and the fuzzer feed it directly.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ndis/bsslist.h"

// Scan results older than this (the kernel's "seen ms ago") are left out of the list, as a device's
// driver ages out networks it no longer hears.
inline constexpr unsigned kNl80211FreshnessMs = 60000;
// A card that reports only a quality from 0 to 100 gets a signal of quality / 2 - 100 dBm
// (0 is -100 dBm, 100 is -50 dBm); a BSS with no signal at all gets -100 dBm.
inline constexpr LONG kNl80211NoSignalDbm = -100;
// Element lists longer than this are cut after the last whole element that fits.
inline constexpr std::size_t kNl80211MaxElementBytes = 4096;

struct Nl80211Bss {
  BssDescription entry;
  unsigned ifindex = 0;                 // 0 when the message names no interface
  std::optional<unsigned> seenMsAgo;    // absent when the kernel does not say
  bool associated = false;              // associated, or joined for ad hoc
};

// Reads one NL80211_CMD_NEW_SCAN_RESULTS message of `size` bytes (netlink header, generic header,
// attributes). False when it holds no usable BSS (not that command, no BSS, no 6-byte address).
// Attributes of the wrong size are ignored as if absent and, like every other fault found, named in
// `problems` (one short text each) for the caller's trace. Reads nothing outside the bytes.
bool ParseBssMessage(const BYTE* data, std::size_t size, Nl80211Bss& bss, std::vector<std::string>& problems);

struct Nl80211Interface {
  unsigned ifindex = 0;
  std::optional<unsigned> type;  // NL80211_IFTYPE_*, absent when the kernel does not say
};

// Reads one NL80211_CMD_NEW_INTERFACE message (an interface dump's answer). False without an index.
bool ParseInterfaceMessage(const BYTE* data, std::size_t size, Nl80211Interface& interface);

// Whether an interface of this type looks for networks (station, ad hoc, P2P client): an access
// point's or a monitor's interface has no scan list of its own and does not count as an adapter.
bool ScansForNetworks(const Nl80211Interface& interface);

// Signal in dBm from the kernel's mBm (hundredths of dBm), rounded to the nearest whole dBm.
LONG MbmToDbm(int mbm);
