// The shared real captures replayed through the capture radio, the driver's devices and the adapter
// object's decoder: at every scan the networks listed are exactly those whose beacons or probe
// responses fell within the recency window, each with a name, channel, signal, mode and security
// that one of its frames carries. The captures are read where they lie; without them the test is
// skipped. What the frames carry is read here on its own, straight from libpcap.
#include <pcap/pcap.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "platform/base/ustring.h"
#include "platform/kernel/codepage.h"
#include "platform/ndis/capture/capture_radio.h"
#include "tests/platform/ndis/capture_frames.h"
#include "tests/src/wifi/wifi_fixture.h"
#include "tests/shared_data.h"

namespace {

namespace fs = std::filesystem;
using Address = std::array<BYTE, 6>;

constexpr double kSpeed = 8;  // capture seconds per device second: within the window at 1 s ticks
constexpr LONG kDefaultSignal = -65;

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Le32(const BYTE* p) { return static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24)); }

// What one beacon or probe response says about its network.
struct Sighting {
  ULONGLONG ms = 0;  // capture time from the first frame, never decreasing
  Address bssid{};
  std::u16string name;
  ULONG channel = 0;
  LONG signal = kDefaultSignal;
  DWORD mode = 1;
  DWORD security = 0;
};

struct Capture {
  int link = 0;
  std::vector<Sighting> sightings;
  ULONGLONG lastMs = 0;
};

ULONG ChannelOfMhz(DWORD mhz) {
  if (mhz == 2484) return 14;
  if (mhz >= 2412 && mhz <= 2472) return (mhz - 2407) / 5;
  if (mhz >= 5000 && mhz <= 5925) return (mhz - 5000) / 5;
  if (mhz >= 5955 && mhz <= 7115) return (mhz - 5950) / 5;
  return 0;
}

std::u16string NameOf(const BYTE* ssid, std::size_t length, const Address& bssid) {
  std::string raw;
  for (std::size_t i = 0; i < std::min<std::size_t>(length, 32) && ssid[i]; ++i) raw.push_back(static_cast<char>(ssid[i]));
  if (raw.empty()) {
    char text[20];
    std::snprintf(text, sizeof text, "NoName-%02x%02x%02x%02x%02x%02x", bssid[0], bssid[1], bssid[2], bssid[3],
                  bssid[4], bssid[5]);
    return Utf8ToUtf16(text);
  }
  if (Utf8ToUtf16(raw).find(u'\uFFFD') == std::u16string::npos) return Utf8ToUtf16(raw);
  WCHAR text[33] = {};  // not UTF-8: the device's code page decides
  MultiByteToWideChar(CP_ACP, 0, raw.data(), static_cast<int>(raw.size()), text, 32);
  return text;
}

// Security as the elements tell it: the last WPA or RSN element, else the privacy flag.
DWORD SecurityOf(const BYTE* body, std::size_t size, bool privacy) {
  DWORD result = 0;
  for (std::size_t pos = 12; pos + 2 <= size && pos + 2 + body[pos + 1] <= size; pos += 2 + std::size_t{body[pos + 1]}) {
    const BYTE* v = body + pos + 2;
    if (body[pos] == 221 && body[pos + 1] >= 4 && v[0] == 0x00 && v[1] == 0x50 && v[2] == 0xF2 && v[3] == 0x01) result = 3;
    else if (body[pos] == 48) result = 6;
  }
  return result ? result : (privacy ? 1 : 0);
}

// The elements of a body end exactly at its end.
bool ElementsFit(const BYTE* body, std::size_t size) {
  std::size_t pos = 12;
  while (pos + 2 <= size) pos += 2 + std::size_t{body[pos + 1]};
  return pos == size;
}

bool ReadSighting(const BYTE* data, std::size_t n, int link, Sighting& s) {
  std::size_t skip = 0, trailer = 0;
  DWORD mhz = 0, headerChannel = 0;
  std::optional<LONG> signal;
  if (link == DLT_IEEE802_11_RADIO) {
    if (n < 8) return false;
    skip = Le16(data + 2);
    if (skip > n) return false;
    const DWORD present = Le32(data + 4);
    std::size_t pos = 8;
    for (std::size_t w = 4; Le32(data + w) & 0x80000000u; w += 4, pos += 4) {
      if (w + 8 > skip) return false;
    }
    if (present & 0x01) pos = ((pos + 7) & ~std::size_t{7}) + 8;
    if (present & 0x02) {
      if (data[pos] & 0x40) return false;  // damaged
      if (data[pos] & 0x10) trailer = 4;
      pos += 1;
    }
    if (present & 0x04) pos += 1;
    if (present & 0x08) {
      pos = (pos + 1) & ~std::size_t{1};
      mhz = Le16(data + pos);
      pos += 4;
    }
    if (present & 0x10) pos = ((pos + 1) & ~std::size_t{1}) + 2;
    if (present & 0x20) {
      const int dbm = static_cast<signed char>(data[pos]);
      if (dbm < 0 && dbm >= -150) signal = dbm;
    }
  } else if (link == DLT_PRISM_HEADER) {
    if (n < 144) return false;
    skip = Le32(data + 4);
    if (skip != 144) return false;
    if (Le16(data + 52) == 0) headerChannel = Le32(data + 56);
    const auto item = [&](std::size_t at) -> std::optional<LONG> {
      const auto v = static_cast<LONG>(Le32(data + at + 8));
      if (Le16(data + at + 4) != 0 || v >= 0 || v < -150) return std::nullopt;
      return v;
    };
    signal = item(84);
    if (!signal) signal = item(60);
  } else if (link != DLT_IEEE802_11) {
    return false;
  }
  if (skip + trailer > n) return false;
  const BYTE* f = data + skip;
  std::size_t size = n - skip - trailer;
  if (size < 24 || (f[0] != 0x80 && f[0] != 0x50) || (f[1] & 0x40)) return false;
  const std::size_t header = (f[1] & 0x80) ? 28 : 24;
  if (size < header + 12) return false;
  if (!ElementsFit(f + header, size - header)) {
    // A frame check sequence nobody flagged: the frame's CRC-32 says so.
    const Bytes frame(f, f + size - 4);
    if (size < header + 16 || Crc32(frame) != Le32(f + size - 4) || !ElementsFit(f + header, size - 4 - header))
      return false;
    size -= 4;
  }
  const BYTE* body = f + header;
  const std::size_t bodySize = size - header;
  std::copy(f + 16, f + 22, s.bssid.begin());
  const WORD capability = Le16(body + 10);
  // An access point sets the ESS bit, a peer the IBSS bit alone, a mesh point neither.
  s.mode = (capability & 0x01) ? 1 : (capability & 0x02) ? 0 : 2;
  s.signal = signal.value_or(kDefaultSignal);
  s.security = SecurityOf(body, bodySize, (capability & 0x10) != 0);
  DWORD dsChannel = 0;
  const BYTE* ssid = nullptr;
  std::size_t ssidLength = 0;
  for (std::size_t pos = 12; pos + 2 <= bodySize; pos += 2 + std::size_t{body[pos + 1]}) {
    if (body[pos] == 0 && !ssid) {
      ssid = body + pos + 2;
      ssidLength = body[pos + 1];
    }
    if (body[pos] == 3 && body[pos + 1] >= 1 && !dsChannel) dsChannel = body[pos + 2];
  }
  s.name = NameOf(ssid ? ssid : body, ssid ? ssidLength : 0, s.bssid);
  // The network's own channel, else where it was heard, else the header's channel.
  s.channel = dsChannel ? dsChannel : mhz ? ChannelOfMhz(mhz) : headerChannel;
  return true;
}

Capture ReadCapture(const fs::path& file) {
  Capture c;
  char error[PCAP_ERRBUF_SIZE];
  pcap_t* pcap = pcap_open_offline(file.c_str(), error);
  if (!pcap) return c;
  c.link = pcap_datalink(pcap);
  pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  bool first = true;
  long long firstUs = 0;
  ULONGLONG ms = 0;
  while (pcap_next_ex(pcap, &header, &data) == 1) {
    const long long us = static_cast<long long>(header->ts.tv_sec) * 1000000 + header->ts.tv_usec;
    if (first) firstUs = us;
    first = false;
    if (us > firstUs) ms = std::max<ULONGLONG>(ms, static_cast<ULONGLONG>((us - firstUs) / 1000));
    Sighting s;
    s.ms = ms;
    if (ReadSighting(data, header->caplen, c.link, s)) c.sightings.push_back(std::move(s));
  }
  c.lastMs = ms;
  pcap_close(pcap);
  return c;
}

std::string Hex(const BYTE* m) {
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
  return text;
}

using CaptureReplay = WifiTest;

TEST_F(CaptureReplay, RealCapturesListWhatTheirFramesCarryWhileTheyAreHeard) {
  const fs::path dir = SharedCapturesDir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << NoSharedCaptures();
  SetTraceEnabled(false);
  std::vector<fs::path> files;
  for (const auto& f : fs::directory_iterator(dir)) {
    const auto ext = f.path().extension();
    if (ext == ".pcap" || ext == ".cap" || ext == ".pcapng") files.push_back(f.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  constexpr ULONGLONG kWindowMs = CaptureOptions{}.windowMs;
  std::size_t networks = 0, signals = 0, wentAbsent = 0;
  std::set<ULONG> channels;
  std::set<DWORD> securities, modes;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const Capture capture = ReadCapture(file);

    char speed[32];
    std::snprintf(speed, sizeof speed, "%g", kSpeed);
    std::string error;
    auto capturing = OpenCaptureRadio("capture,speed=" + std::string(speed) + ":" + file.string(), error);
    ASSERT_TRUE(capturing) << error;
    InstallRadioSource(capturing);
    const ULONGLONG start = DeviceClock::Now();
    CWifiVarn wifi;
    char16_t adapters[64] = {};
    DWORD size = sizeof adapters;
    ASSERT_TRUE(wifi.GetAdapters(adapters, size));
    ASSERT_EQ(std::u16string(adapters), kCaptureAdapter);

    std::map<Address, std::size_t> seen;  // scans that listed each network
    std::size_t scan = 0;
    std::vector<SCAN_ENTRY> entries(128);
    const ULONGLONG endMs = capture.lastMs + kWindowMs + 2000;
    for (ULONGLONG played = 0; played <= endMs; ++scan) {
      ASSERT_TRUE(wifi.RefreshBSSIDs(kCaptureAdapter));
      const ULONGLONG readyAt = DeviceClock::Now() + kCaptureScanMs;
      played = static_cast<ULONGLONG>(static_cast<double>(readyAt - start) * kSpeed);
      DeviceClock::Advance(1000);
      DWORD count = 0;
      ASSERT_TRUE(wifi.GetBSSIDs(kCaptureAdapter, entries.data(), static_cast<DWORD>(entries.size() * sizeof(SCAN_ENTRY)), count));

      // The frames of each network within the window before this scan.
      std::map<Address, std::vector<const Sighting*>> heard;
      for (const auto& s : capture.sightings) {
        if (s.ms <= played && s.ms + kWindowMs >= played) heard[s.bssid].push_back(&s);
      }
      std::set<Address> listed;
      for (DWORD i = 0; i < count; ++i) {
        const SCAN_ENTRY& e = entries[i];
        Address a;
        std::memcpy(a.data(), e.MacAddress, 6);
        listed.insert(a);
        ++seen[a];
        // Any frame of this network so far may have given the name (a hidden beacon keeps a
        // name told before); the rest come from a frame within the window.
        bool name = false, fields = false;
        for (const auto& s : capture.sightings) {
          if (s.bssid != a || s.ms > played) continue;
          name = name || s.name == std::u16string(e.Ssid);
          fields = fields || (s.ms + kWindowMs >= played && s.channel == e.Channel && s.signal == e.Rssi &&
                              s.mode == e.InfrastructureMode && s.security == e.Security);
        }
        EXPECT_TRUE(name) << Hex(e.MacAddress) << " " << Utf16ToUtf8(e.Ssid) << " at " << played << " ms";
        EXPECT_TRUE(fields) << Hex(e.MacAddress) << " ch " << e.Channel << " rssi " << e.Rssi << " mode "
                            << e.InfrastructureMode << " security " << e.Security << " at " << played << " ms";
        channels.insert(e.Channel);
        securities.insert(e.Security);
        modes.insert(e.InfrastructureMode);
        if (e.Rssi != kDefaultSignal) ++signals;
      }
      std::set<Address> expected;
      for (const auto& [a, list] : heard) expected.insert(a);
      ASSERT_EQ(listed, expected) << "scan " << scan << " at " << played << " ms";
      // Networks heard before but not now have gone absent.
      for (const auto& [a, n] : seen) wentAbsent += expected.count(a) ? 0 : 1;
    }
    EXPECT_EQ(capturing->stats().networkFrames, capture.sightings.size());
    std::set<Address> all;
    for (const auto& s : capture.sightings) all.insert(s.bssid);
    EXPECT_EQ(seen.size(), all.size());  // every network was listed at least once
    networks += all.size();
    InstallRadioSource(nullptr);
  }
  EXPECT_GT(networks, 100u);
  EXPECT_GE(securities.size(), 4u);  // open, WEP, WPA and WPA2 all occur
  EXPECT_GT(channels.size(), 5u);
  EXPECT_GT(signals, 0u);  // radiotap and Prism signals come through
  EXPECT_GT(wentAbsent, 0u);
  EXPECT_EQ(modes, (std::set<DWORD>{1, 2}));  // access points, and the mesh point of the mesh capture
}

// Known networks of single-network captures: what their descriptions state.
TEST_F(CaptureReplay, KnownCapturesShowTheirNetwork) {
  const fs::path dir = SharedCapturesDir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << NoSharedCaptures();
  SetTraceEnabled(false);
  struct Known {
    const char* file;
    const char16_t* name;
    ULONG channel;
    DWORD security;
  };
  const Known known[] = {
      {"aircrack-ng__wpa-psk-linksys.cap", u"linksys", 1, 3},
      {"aircrack-ng__wpa2-psk-linksys.cap", u"linksys", 1, 6},
      {"aircrack-ng__wep.open.system.authentication.cap", nullptr, 0, 1},
      {"aircrack-ng__wpa.cap", u"test", 7, 3},  // Prism header, FCS kept without saying so
      {"wireshark__wpa3-sae.pcapng", nullptr, 0, 6},
      {"wireshark__wep.pcapng", nullptr, 0, 1},
  };
  for (const auto& k : known) {
    SCOPED_TRACE(k.file);
    const fs::path file = dir / k.file;
    if (!fs::exists(file)) continue;
    std::string error;
    // Fast enough, with a window long enough, to hear the whole capture in the first scan.
    ASSERT_TRUE(InstallRadio(Utf8ToUtf16("capture,speed=1000,window=3600:" + file.string()), error)) << error;
    CWifiVarn wifi;
    wifi.RefreshBSSIDs(kCaptureAdapter);
    DeviceClock::Advance(1000);
    SCAN_ENTRY entries[4];
    DWORD count = 0;
    ASSERT_TRUE(wifi.GetBSSIDs(kCaptureAdapter, entries, sizeof entries, count));
    ASSERT_EQ(count, 1u);
    if (k.name) {
      EXPECT_EQ(std::u16string(entries[0].Ssid), k.name);
    }
    if (k.channel) {
      EXPECT_EQ(entries[0].Channel, k.channel);
    }
    EXPECT_EQ(entries[0].Security, k.security);
  }
}

}  // namespace
