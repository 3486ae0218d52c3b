// Building captured frames for tests: 802.11 beacons and data frames, the monitor headers in front
// of them, and pcap files of them written with libpcap.
#pragma once

#include <pcap/pcap.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

using Bytes = std::vector<BYTE>;

inline void PutLe16(Bytes& b, unsigned v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}
inline void PutLe32(Bytes& b, DWORD v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}
inline void PutBe32(Bytes& b, DWORD v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

inline std::array<BYTE, 6> Mac(BYTE last, BYTE first = 0x02) { return {first, 0x11, 0x22, 0x33, 0x44, last}; }

inline Bytes Element(BYTE id, const Bytes& body) {
  Bytes e = {id, static_cast<BYTE>(body.size())};
  e.insert(e.end(), body.begin(), body.end());
  return e;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A beacon (or, with subtype 5, a probe response) from `bssid` with a name, rates, the DS channel
// (0: none) and further elements.
inline Bytes Beacon(const std::array<BYTE, 6>& bssid, const std::string& ssid, WORD capability = 0x0001,
                    BYTE dsChannel = 6, const Bytes& more = {}, BYTE subtype = 8) {
  Bytes f = {static_cast<BYTE>(subtype << 4), 0x00, 0, 0};
  for (int i = 0; i < 6; ++i) f.push_back(0xFF);
  f.insert(f.end(), bssid.begin(), bssid.end());
  f.insert(f.end(), bssid.begin(), bssid.end());
  f.insert(f.end(), {0x10, 0x00});
  for (int i = 0; i < 8; ++i) f.push_back(static_cast<BYTE>(i + 1));  // timestamp
  PutLe16(f, 100);
  PutLe16(f, capability);
  const Bytes elements[] = {Element(0, Text(ssid)), Element(1, {0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24})};
  for (const auto& e : elements) f.insert(f.end(), e.begin(), e.end());
  if (dsChannel) {
    const Bytes ds = Element(3, {dsChannel});
    f.insert(f.end(), ds.begin(), ds.end());
  }
  f.insert(f.end(), more.begin(), more.end());
  return f;
}

// A data frame: to the distribution system (station to access point) or from it.
inline Bytes DataFrame(const std::array<BYTE, 6>& station, const std::array<BYTE, 6>& ap, bool toDs) {
  Bytes f = {0x08, static_cast<BYTE>(toDs ? 0x01 : 0x02), 0, 0};
  const auto& a1 = toDs ? ap : station;
  const auto& a2 = toDs ? station : ap;
  f.insert(f.end(), a1.begin(), a1.end());
  f.insert(f.end(), a2.begin(), a2.end());
  f.insert(f.end(), ap.begin(), ap.end());
  f.insert(f.end(), {0x20, 0x00, 0xAA, 0xAA, 0x03, 0, 0, 0, 0x08, 0x00});
  return f;
}

inline DWORD Crc32(const Bytes& b) {
  DWORD c = 0xFFFFFFFFu;
  for (BYTE x : b) {
    c ^= x;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

inline Bytes WithFcs(Bytes f) {
  const DWORD crc = Crc32(f);
  PutLe32(f, crc);
  return f;
}

struct RadiotapFields {
  int flags = -1;  // -1: absent
  int mhz = 0;     // 0: absent
  int signal = 1;  // 1: absent
  bool tsft = false;
  bool extended = false;  // a second presence word
};

// Radiotap: fields in bit order, each aligned to its size.
inline Bytes Radiotap(const Bytes& frame, const RadiotapFields& r) {
  DWORD present = 0;
  if (r.tsft) present |= 1u << 0;
  if (r.flags >= 0) present |= 1u << 1;
  if (r.mhz) present |= 1u << 3;
  if (r.signal != 1) present |= 1u << 5;
  Bytes h = {0, 0, 0, 0};
  PutLe32(h, present | (r.extended ? 0x80000000u : 0));
  if (r.extended) PutLe32(h, 0);
  auto align = [&h](std::size_t a) {
    while (h.size() % a) h.push_back(0);
  };
  if (r.tsft) {
    align(8);
    for (int i = 0; i < 8; ++i) h.push_back(0x5A);
  }
  if (r.flags >= 0) h.push_back(static_cast<BYTE>(r.flags));
  if (r.mhz) {
    align(2);
    PutLe16(h, static_cast<unsigned>(r.mhz));
    PutLe16(h, 0x00A0);
  }
  if (r.signal != 1) h.push_back(static_cast<BYTE>(static_cast<signed char>(r.signal)));
  h[2] = static_cast<BYTE>(h.size());
  h[3] = static_cast<BYTE>(h.size() >> 8);
  h.insert(h.end(), frame.begin(), frame.end());
  return h;
}

// Prism monitor header: 144 bytes, items {did, status, length, value}; status 1 means "no value".
inline Bytes Prism(const Bytes& frame, DWORD channel, long signal, long rssi = 0, WORD signalStatus = 0) {
  Bytes h;
  PutLe32(h, 0x44);
  PutLe32(h, 144);
  for (int i = 0; i < 16; ++i) h.push_back(i < 5 ? static_cast<BYTE>("wlan0"[i]) : 0);
  const DWORD values[10] = {1, 2, channel, static_cast<DWORD>(rssi), 0, static_cast<DWORD>(signal), 0, 22, 0,
                            static_cast<DWORD>(frame.size())};
  for (DWORD i = 0; i < 10; ++i) {
    PutLe32(h, 0x00010044u + (i << 8));
    PutLe16(h, i == 5 ? signalStatus : 0);
    PutLe16(h, 4);
    PutLe32(h, values[i]);
  }
  h.insert(h.end(), frame.begin(), frame.end());
  return h;
}

// AVS header, version 1: 64 big-endian bytes; signal type 2 is dBm.
inline Bytes Avs(const Bytes& frame, DWORD channel, DWORD signalType, long signal) {
  Bytes h;
  PutBe32(h, 0x80211001);
  PutBe32(h, 64);
  for (int i = 0; i < 16; ++i) h.push_back(0);  // two times
  const DWORD fields[] = {4, channel, 20, 0, 0, signalType, static_cast<DWORD>(signal), static_cast<DWORD>(-95), 1, 0};
  for (DWORD v : fields) PutBe32(h, v);
  h.insert(h.end(), frame.begin(), frame.end());
  return h;
}

struct TimedFrame {
  double seconds;  // capture time
  Bytes bytes;
};

// Writes a pcap file of the frames with the given link type; the first frame is at a fixed epoch.
inline void WritePcap(const std::string& path, int link, const std::vector<TimedFrame>& frames) {
  pcap_t* dead = pcap_open_dead(link, 65535);
  pcap_dumper_t* out = pcap_dump_open(dead, path.c_str());
  for (const auto& f : frames) {
    pcap_pkthdr h{};
    const long long us = 1700000000LL * 1000000 + static_cast<long long>(f.seconds * 1e6 + 0.5);
    h.ts.tv_sec = us / 1000000;
    h.ts.tv_usec = us % 1000000;
    h.caplen = h.len = static_cast<bpf_u_int32>(f.bytes.size());
    pcap_dump(reinterpret_cast<u_char*>(out), &h, f.bytes.data());
  }
  pcap_dump_close(out);
  pcap_close(dead);
}

// A beacon flood in time order: fakesPerSecond made-up networks a second (addresses 06:66:..., each
// heard once, at -20 dBm on 2412 MHz) around one real access point, Mac(1) "Home" on channel 6 at
// 2437 MHz, which beacons ten times a second, its signal -60 dBm in the first second and one dB
// weaker each second after.
inline std::vector<TimedFrame> BeaconFlood(int seconds, int fakesPerSecond) {
  std::vector<TimedFrame> frames;
  for (int k = 0, i = 0; k < seconds * 10; ++k) {
    for (; i * 10 < (k + 1) * fakesPerSecond; ++i) {
      const std::array<BYTE, 6> fake = {0x06, 0x66, static_cast<BYTE>(i >> 16), static_cast<BYTE>(i >> 8),
                                        static_cast<BYTE>(i), 0x00};
      frames.push_back({static_cast<double>(i) / fakesPerSecond,
                        Radiotap(Beacon(fake, "free" + std::to_string(i)), {.mhz = 2412, .signal = -20})});
    }
    frames.push_back({k / 10.0 + 0.00005, Radiotap(Beacon(Mac(1), "Home", 0x0011), {.mhz = 2437, .signal = -60 - k / 10})});
  }
  std::stable_sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
  return frames;
}
