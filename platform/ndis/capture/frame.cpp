#include "platform/ndis/capture/frame.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Le32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
DWORD Be32(const BYTE* p) {
  return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) | (static_cast<DWORD>(p[2]) << 8) |
         static_cast<DWORD>(p[3]);
}

// Signals outside this range are not dBm readings (a driver's raw units, an unset zero).
constexpr LONG kMinDbm = -150;
constexpr LONG kMaxDbm = -1;

std::optional<LONG> Dbm(LONG value) {
  if (value < kMinDbm || value > kMaxDbm) return std::nullopt;
  return value;
}

// What the monitor header says about the frame that follows it.
struct RadioHeader {
  std::size_t length = 0;       // bytes before the 802.11 frame
  std::size_t trailer = 0;      // bytes after it (the FCS)
  bool damaged = false;         // the receiver marked the frame's FCS as wrong
  std::optional<LONG> signal;   // dBm
  DWORD mhz = 0;                // the receiver's frequency, when the header gives one
  DWORD channel = 0;            // the receiver's channel number, when the header gives only that
};

// Radiotap (radiotap.org): version, pad, length, presence words; then the fields of the first
// presence word in bit order, each aligned to its size from the header's start. Only the fields up
// to the antenna signal are read, so only their alignments and sizes matter here.
bool ReadRadiotap(const BYTE* p, std::size_t n, RadioHeader& h) {
  if (n < 8 || p[0] != 0) return false;
  const std::size_t length = Le16(p + 2);
  if (length < 8 || length > n) return false;
  const DWORD present = Le32(p + 4);
  std::size_t pos = 4;
  for (DWORD word = present; word & 0x80000000u;) {
    pos += 4;
    if (pos + 4 > length) return false;
    word = Le32(p + pos);
  }
  pos += 4;
  struct Field {
    std::size_t align, size;
  };
  // TSFT, flags, rate, channel, FHSS, antenna signal.
  static constexpr Field kFields[] = {{8, 8}, {1, 1}, {1, 1}, {2, 4}, {2, 2}, {1, 1}};
  BYTE flags = 0;
  for (DWORD bit = 0; bit < 6; ++bit) {
    if (!(present & (1u << bit))) continue;
    const Field f = kFields[bit];
    pos = (pos + f.align - 1) & ~(f.align - 1);
    if (pos + f.size > length) return false;
    const BYTE* v = p + pos;
    if (bit == 1) flags = v[0];
    if (bit == 3) h.mhz = Le16(v);
    if (bit == 5) h.signal = Dbm(static_cast<signed char>(v[0]));
    pos += f.size;
  }
  h.length = length;
  if (flags & 0x10) h.trailer = 4;        // the frame ends with its FCS
  if (flags & 0x40) h.damaged = true;     // ... and the FCS was wrong
  return true;
}

// AVS capture header (big-endian): version, length, two times, PHY type, channel, rate, antenna,
// priority, signal type, signal, noise, preamble, encoding: 64 bytes in version 1.
bool ReadAvs(const BYTE* p, std::size_t n, RadioHeader& h) {
  if (n < 8 || (Be32(p) & 0xFFFFFFF0u) != 0x80211000u) return false;
  const std::size_t length = Be32(p + 4);
  if (length < 8 || length > n) return false;
  h.length = length;
  if (length >= 64) {
    h.channel = Be32(p + 28);
    constexpr DWORD kSignalDbm = 2;
    if (Be32(p + 44) == kSignalDbm) h.signal = Dbm(static_cast<LONG>(Be32(p + 48)));
  }
  return true;
}

// Prism monitor header (host order, little-endian in practice): message code, length, device name,
// then items of {did, status, length, value}; status 0 means the value is there. Some drivers put an
// AVS header under this link type; it is told apart by its version word.
bool ReadPrism(const BYTE* p, std::size_t n, RadioHeader& h) {
  if (n >= 4 && (Be32(p) & 0xFFFFFFF0u) == 0x80211000u) return ReadAvs(p, n, h);
  if (n < 8) return false;
  const std::size_t length = Le32(p + 4);
  if (length < 8 || length > n) return false;
  h.length = length;
  constexpr std::size_t kItems = 24, kItemSize = 12;
  auto item = [&](std::size_t index) -> std::optional<DWORD> {
    const std::size_t at = kItems + index * kItemSize;
    if (at + kItemSize > length || Le16(p + at + 4) != 0) return std::nullopt;
    return Le32(p + at + 8);
  };
  if (auto channel = item(2)) h.channel = *channel;
  // The signal item, else the RSSI item, when either holds a dBm value.
  if (auto signal = item(5)) h.signal = Dbm(static_cast<LONG>(*signal));
  if (!h.signal) {
    if (auto rssi = item(3)) h.signal = Dbm(static_cast<LONG>(*rssi));
  }
  return true;
}

// The frame check sequence: CRC-32 (IEEE 802.3 polynomial, reflected), stored little-endian.
DWORD Crc32(const BYTE* p, std::size_t n) {
  static const auto kTable = [] {
    std::array<DWORD, 256> t{};
    for (DWORD i = 0; i < 256; ++i) {
      DWORD c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  DWORD c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = kTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool EndsWithFcs(const BYTE* f, std::size_t n) { return n >= 4 && Crc32(f, n - 4) == Le32(f + n - 4); }

bool IsGroup(const BYTE* address) { return (address[0] & 0x01) != 0; }

ULONG FrequencyKHz(DWORD mhz) {
  if ((mhz >= 2400 && mhz <= 2500) || (mhz >= 4900 && mhz <= 7125)) return mhz * 1000;
  return 0;
}

ULONG ChannelKHz(DWORD channel) {
  if (channel == 0 || channel > 233) return 0;
  return ChannelToKHz(channel <= 14 ? 2 : 5, static_cast<int>(channel));
}

constexpr std::size_t kMgmtHeader = 24;
constexpr std::size_t kHtControl = 4;

// Element identifiers: SSID, supported rates, DS parameter set, extended supported rates.
constexpr BYTE kEidSsid = 0;
constexpr BYTE kEidRates = 1;
constexpr BYTE kEidDsParams = 3;
constexpr BYTE kEidExtendedRates = 50;

FrameKind ParseNetwork(const BYTE* f, std::size_t n, const RadioHeader& h, LONG defaultSignal, CapturedFrame& out) {
  const std::size_t header = kMgmtHeader + ((f[1] & 0x80) ? kHtControl : 0);  // +HTC: four more bytes
  if (n < header + NDIS_802_11_FIXED_IES_LENGTH) return FrameKind::Malformed;
  const BYTE* body = f + header;
  const std::size_t bodySize = n - header;

  // The element list must end exactly where the body does.
  const BYTE* ssid = nullptr;
  BYTE ssidLength = 0;
  DWORD dsChannel = 0;
  BYTE rates[16];
  std::size_t rateCount = 0;
  for (std::size_t pos = NDIS_802_11_FIXED_IES_LENGTH; pos < bodySize;) {
    if (bodySize - pos < 2) return FrameKind::Malformed;
    const BYTE id = body[pos];
    const BYTE len = body[pos + 1];
    if (bodySize - pos - 2 < len) return FrameKind::Malformed;
    const BYTE* v = body + pos + 2;
    if (id == kEidSsid && !ssid) {
      ssid = v;
      ssidLength = len;
    } else if (id == kEidDsParams && len >= 1 && dsChannel == 0) {
      dsChannel = v[0];
    } else if (id == kEidRates || id == kEidExtendedRates) {
      for (BYTE i = 0; i < len && rateCount < sizeof rates; ++i) rates[rateCount++] = v[i];
    }
    pos += 2 + std::size_t{len};
  }

  BssDescription& d = out.bss;
  std::memcpy(d.bssid.data(), f + 16, 6);
  d.ssid.fill(0);
  d.ssidLength = std::min<ULONG>(ssidLength, 32);
  if (ssid) std::memcpy(d.ssid.data(), ssid, d.ssidLength);
  out.nameRevealed = ssid && std::any_of(ssid, ssid + d.ssidLength, [](BYTE b) { return b != 0; });

  const WORD interval = Le16(body + 8);
  const WORD capability = Le16(body + 10);
  d.beaconPeriod = interval;
  d.atimWindow = 0;
  d.privacy = (capability & 0x0010) ? 1 : 0;
  d.infrastructureMode = InfrastructureModeOf(capability);
  d.rssi = h.signal.value_or(defaultSignal);

  // The network's own channel first: a receiver hears beacons from neighbouring channels too, so
  // its frequency says where the frame was heard, not where the network is. The receiver's band
  // tells which band the channel number is in.
  const ULONG heard = FrequencyKHz(h.mhz);
  const int band = heard == 0 ? 0 : heard < 4900000 ? 2 : heard < 5925000 ? 5 : 6;
  d.dsConfig = band && dsChannel ? ChannelToKHz(band, static_cast<int>(dsChannel)) : ChannelKHz(dsChannel);
  if (d.dsConfig == 0) d.dsConfig = heard;
  if (d.dsConfig == 0) d.dsConfig = ChannelKHz(h.channel);
  d.networkTypeInUse = d.dsConfig >= 4900000 ? Ndis802_11OFDM5 : Ndis802_11OFDM24;

  d.supportedRates.fill(0);
  std::copy(rates, rates + rateCount, d.supportedRates.begin());
  d.ies.assign(body, body + bodySize);
  return FrameKind::Network;
}

}  // namespace

bool IsReplayableLink(int linkType) {
  return linkType == kLinkIeee80211 || linkType == kLinkIeee80211Prism || linkType == kLinkIeee80211Radiotap ||
         linkType == kLinkIeee80211Avs;
}

FrameKind ParseCapturedFrame(int linkType, const BYTE* data, std::size_t size, LONG defaultSignalDbm,
                             CapturedFrame& out) {
  if (!data) return FrameKind::Malformed;
  RadioHeader h;
  bool ok = true;
  switch (linkType) {
    case kLinkIeee80211: break;
    case kLinkIeee80211Radiotap: ok = ReadRadiotap(data, size, h); break;
    case kLinkIeee80211Prism: ok = ReadPrism(data, size, h); break;
    case kLinkIeee80211Avs: ok = ReadAvs(data, size, h); break;
    default: return FrameKind::Ignored;
  }
  if (!ok || h.damaged || size - h.length < h.trailer) return FrameKind::Malformed;
  const BYTE* f = data + h.length;
  const std::size_t n = size - h.length - h.trailer;
  if (n < 2) return FrameKind::Malformed;
  if ((f[0] & 0x03) != 0) return FrameKind::Ignored;  // a protocol version we do not know
  const BYTE type = (f[0] >> 2) & 0x03;
  const BYTE subtype = f[0] >> 4;
  const BYTE flags = f[1];
  constexpr BYTE kManagement = 0, kData = 2;
  constexpr BYTE kProbeResponse = 5, kBeacon = 8;
  constexpr BYTE kToDs = 0x01, kFromDs = 0x02, kProtected = 0x40;
  if (type == kManagement && (subtype == kBeacon || subtype == kProbeResponse)) {
    if (flags & kProtected) return FrameKind::Ignored;  // its body is not readable
    const FrameKind kind = ParseNetwork(f, n, h, defaultSignalDbm, out);
    // Some capture headers do not say that the frame keeps its FCS; its checksum tells.
    if (kind == FrameKind::Malformed && h.trailer == 0 && EndsWithFcs(f, n))
      return ParseNetwork(f, n - 4, h, defaultSignalDbm, out);
    return kind;
  }
  if (type == kData) {
    if (n < kMgmtHeader) return FrameKind::Malformed;
    const BYTE* station = nullptr;
    const BYTE* ap = nullptr;
    switch (flags & (kToDs | kFromDs)) {
      case kToDs: ap = f + 4; station = f + 10; break;
      case kFromDs: station = f + 4; ap = f + 10; break;
      default: return FrameKind::Ignored;  // between peers, or between access points
    }
    if (IsGroup(station) || IsGroup(ap)) return FrameKind::Ignored;
    std::memcpy(out.station.data(), station, 6);
    std::memcpy(out.accessPoint.data(), ap, 6);
    return FrameKind::Data;
  }
  return FrameKind::Ignored;
}
