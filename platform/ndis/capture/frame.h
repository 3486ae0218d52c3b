// One captured 802.11 frame, as the capture replay sees it: a beacon or probe response becomes a
// network as the driver reports it; a data frame tells which station talks to which access point.
// Frames come from anyone's radio and from any file: every length is checked against the bytes.
#pragma once

#include <array>
#include <cstddef>

#include "platform/ndis/bsslist.h"

// Link-layer types (tcpdump.org's LINKTYPE_ numbers) that carry 802.11 frames.
inline constexpr int kLinkIeee80211 = 105;         // the frame alone
inline constexpr int kLinkIeee80211Prism = 119;    // Prism monitor header first
inline constexpr int kLinkIeee80211Radiotap = 127; // radiotap header first
inline constexpr int kLinkIeee80211Avs = 163;      // AVS monitor header first

bool IsReplayableLink(int linkType);

enum class FrameKind {
  Ignored,    // well formed, but nothing the replay uses (control frames, other management frames)
  Network,    // a beacon or probe response: `bss` describes the network
  Data,       // a data frame between `station` and `accessPoint`
  Malformed,  // truncated or inconsistent: skipped and counted
};

struct CapturedFrame {
  BssDescription bss;
  bool nameRevealed = false;  // the name element holds a name, not nothing or zeros
  std::array<BYTE, 6> station{};
  std::array<BYTE, 6> accessPoint{};
};

// Parses one frame of a capture with the given link type. `defaultSignalDbm` is the signal of a
// network whose frame brings none. `out` is reused between calls, so its buffers are kept.
FrameKind ParseCapturedFrame(int linkType, const BYTE* data, std::size_t size, LONG defaultSignalDbm,
                             CapturedFrame& out);
