// Real beacons from public captures, turned into driver entries as a driver would report them and
// decoded: the name, channel and security must be what each frame carries. The captures are read
// where they lie; without them the test is skipped.
#include <pcap/pcap.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "platform/base/ustring.h"
#include "platform/kernel/codepage.h"
#include "tests/src/wifi/wifi_fixture.h"
#include "tests/shared_data.h"

namespace {

namespace fs = std::filesystem;

// The bss part goes into the driver's list; name, channel and security are worked out here from
// the raw frame, so the test compares two separate readings of the same bytes.
struct Beacon {
  BssDescription bss;
  std::u16string name;
  ULONG channel = 0;
  DWORD security = 0;
};

// Little-endian, put together byte by byte, so p may have any alignment.
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
// The top byte is widened before its shift, because 0x80 shifted left by 24 does not fit a signed
// int.
DWORD Le32(const BYTE* p) { return static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24)); }

// The radiotap header (radiotap.org): its length, the FCS flag and the channel frequency, from the
// fields of the first presence word (TSFT, flags, rate, channel).
bool Radiotap(const BYTE* p, std::size_t n, std::size_t& length, bool& fcs, WORD& mhz) {
  if (n < 8) return false;
  // Once length is known to lie within n, the later checks need only compare against length.
  length = Le16(p + 2);
  if (length > n) return false;
  const DWORD present = Le32(p + 4);
  std::size_t pos = 8;
  // Bit 31 of a presence word says that another one follows, and the fields start after the last.
  // With one extra word pos ends at 12.
  for (DWORD word = present; word & 0x80000000u; pos += 4) {
    if (pos + 4 > length) return false;
    word = Le32(p + pos);
  }
  // Fields are aligned to their own size from the start of the header: from 12 the eight-byte TSFT
  // begins at 16 and ends at 24.
  if (present & 0x1) pos = ((pos + 7) & ~std::size_t{7}) + 8;
  if (present & 0x2) {
    if (pos + 1 > length) return false;
    fcs = (p[pos] & 0x10) != 0;
    pos += 1;
  }
  if (present & 0x4) pos += 1;
  if (present & 0x8) {
    // The frequency is a two-byte field, so an odd pos moves up by one, as from 17 to 18. Without
    // this field mhz keeps the caller's value.
    pos = (pos + 1) & ~std::size_t{1};
    if (pos + 2 > length) return false;
    mhz = Le16(p + pos);
  }
  return true;
}

// For example 2437 gives 30 / 5 = 6, 5180 gives 36 and 5955 gives 1. Channel 14 lies off the 5 MHz
// grid and is tested by itself; 0 means no channel.
ULONG ChannelOf(WORD mhz) {
  if (mhz == 2484) return 14;
  if (mhz >= 2412 && mhz <= 2472) return (mhz - 2407u) / 5;
  if (mhz >= 5000 && mhz <= 5925) return (mhz - 5000u) / 5;
  if (mhz >= 5955 && mhz <= 7115) return (mhz - 5950u) / 5;
  return 0;
}

// A beacon frame as a driver reports it, and what the frame itself says.
bool ReadBeacon(const BYTE* frame, std::size_t n, WORD mhz, Beacon& out) {
  // The size covers the 24-byte management header and the 12 bytes of fixed fields, so the reads
  // at fixed offsets below stay inside the frame.
  if (n < 24 + 12 || frame[0] != 0x80) return false;  // management, beacon
  const BYTE* body = frame + 24;
  const std::size_t bodySize = n - 24;
  BssDescription& d = out.bss;
  std::copy(frame + 16, frame + 22, d.bssid.begin());
  // The fixed fields stay in front of the elements, which is why the walk below starts at 12.
  d.ies.assign(body, body + bodySize);
  // The capability word follows the 8-byte timestamp and the 2-byte beacon interval.
  const WORD capability = Le16(body + 10);
  d.privacy = (capability & 0x10) ? 1 : 0;
  d.infrastructureMode = (capability & 0x02) ? Ndis802_11IBSS : Ndis802_11Infrastructure;
  d.rssi = -50;

  std::vector<BYTE> ssid;
  int dsChannel = -1;
  int rsnAt = -1, wpaAt = -1;
  // An element is visited only if its two-byte head and its whole body fit; a cut one ends the
  // walk. k numbers the elements, so that their order can be compared afterwards.
  for (std::size_t pos = 12, k = 0; pos + 2 <= bodySize && pos + 2 + body[pos + 1] <= bodySize; pos += 2 + body[pos + 1], ++k) {
    const BYTE id = body[pos], len = body[pos + 1];
    const BYTE* v = body + pos + 2;
    if (id == 0 && k == 0) ssid.assign(v, v + len);
    if (id == 3 && len >= 1 && dsChannel < 0) dsChannel = v[0];
    if (id == 48) rsnAt = static_cast<int>(k);
    if (id == 221 && len >= 4 && v[0] == 0x00 && v[1] == 0x50 && v[2] == 0xF2 && v[3] == 0x01) wpaAt = static_cast<int>(k);
  }
  // The length is passed on as the frame states it, up to 255, while the copy below stops at 32
  // bytes.
  d.ssidLength = static_cast<ULONG>(ssid.size());
  std::copy(ssid.begin(), ssid.begin() + static_cast<long>(std::min<std::size_t>(ssid.size(), 32)), d.ssid.begin());
  // The driver's DSConfig is the network's own channel, or the receiver's frequency without one.
  if (dsChannel > 0) {
    d.dsConfig = ChannelToKHz(dsChannel <= 14 ? 2 : 5, dsChannel);
    out.channel = static_cast<ULONG>(dsChannel);
  } else {
    // The driver's unit is kHz: 2437 MHz becomes 2437000.
    d.dsConfig = mhz * 1000u;
    out.channel = ChannelOf(mhz);
  }
  // A frame with neither a channel element nor a usable frequency has no expected channel to
  // compare, so it is left out.
  if (d.dsConfig == 0 || out.channel == 0) return false;

  // The name ends at its first zero byte or after 32 bytes, so a hidden name sent as zeros comes
  // out empty.
  const std::size_t nameBytes = static_cast<std::size_t>(
      std::find(ssid.begin(), ssid.begin() + static_cast<long>(std::min<std::size_t>(ssid.size(), 32)), 0) - ssid.begin());
  const std::string raw(ssid.begin(), ssid.begin() + static_cast<long>(nameBytes));
  if (raw.empty()) {
    // Seven characters of prefix, twelve hex digits and the terminator fill the 20 bytes exactly.
    char text[20];
    const auto& m = d.bssid;
    std::snprintf(text, sizeof text, "NoName-%02x%02x%02x%02x%02x%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    out.name = Utf8ToUtf16(text);
  } else if (Utf8ToUtf16(raw).find(u'\uFFFD') == std::u16string::npos) {
    out.name = Utf8ToUtf16(raw);
  } else {  // not UTF-8 (the GBK name): the device's code page decides
    // The buffer is zeroed and one longer than the limit of 32, so the text is terminated even
    // when full.
    WCHAR text[33] = {};
    MultiByteToWideChar(CP_ACP, 0, raw.data(), static_cast<int>(raw.size()), text, 32);
    out.name = text;
  }
  // The later of the two elements decides: RSN at 5 and WPA at 9 give 3. The indexes are equal
  // only when both are -1, and then the privacy bit tells 0 from 1.
  out.security = rsnAt > wpaAt ? 6 : wpaAt > rsnAt ? 3 : d.privacy;
  return true;
}

// The first beacon of every network in one capture.
std::vector<Beacon> ReadCapture(const fs::path& file) {
  std::vector<Beacon> beacons;
  char error[PCAP_ERRBUF_SIZE];
  pcap_t* pcap = pcap_open_offline(file.c_str(), error);
  if (!pcap) return beacons;
  const int link = pcap_datalink(pcap);
  std::map<std::array<BYTE, 6>, bool> seen;
  pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  while (pcap_next_ex(pcap, &header, &data) == 1) {
    // caplen counts the bytes stored in the capture, which may be fewer than were on the air.
    std::size_t n = header->caplen, skip = 0;
    bool fcs = false;
    WORD mhz = 0;
    if (link == DLT_IEEE802_11_RADIO) {
      if (!Radiotap(data, n, skip, fcs, mhz)) continue;
    } else if (link == DLT_PRISM_HEADER) {
      if (n < 8) continue;
      // The second word of this header is its own length, checked against n below.
      skip = Le32(data + 4);
    } else if (link != DLT_IEEE802_11) {
      continue;
    }
    if (skip > n) continue;
    n -= skip;
    if (fcs) {
      if (n < 4) continue;
      // The four checksum bytes at the end would otherwise be walked as if they were elements.
      n -= 4;
    }
    Beacon b;
    // The frame is read first because it fills in the bssid used as the key. A rejected frame is
    // not marked as seen, so a later good beacon of that network still counts.
    if (!ReadBeacon(data + skip, n, mhz, b) || seen[b.bss.bssid]) continue;
    seen[b.bss.bssid] = true;
    beacons.push_back(std::move(b));
  }
  pcap_close(pcap);
  return beacons;
}

using Captures = WifiTest;

TEST_F(Captures, BeaconsDecodeToWhatTheyCarry) {
  const fs::path dir = SharedCapturesDir();
  if (!fs::is_directory(dir)) GTEST_SKIP() << NoSharedCaptures();
  SetTraceEnabled(false);

  // Networks whose security the capture's own description states.
  const std::map<std::string, DWORD> known = {
      {"aircrack-ng__wpa-psk-linksys.cap", 3},  {"aircrack-ng__wpa2-psk-linksys.cap", 6},
      {"aircrack-ng__wep.open.system.authentication.cap", 1}, {"aircrack-ng__wpa3-psk.pcap", 6},
      {"wireshark__wpa3-sae.pcapng", 6},        {"wireshark__owe.pcapng", 6},
      {"wireshark__wep.pcapng", 1},
  };
  std::vector<fs::path> files;
  for (const auto& f : fs::directory_iterator(dir)) {
    const auto ext = f.path().extension();
    if (ext == ".pcap" || ext == ".cap" || ext == ".pcapng") files.push_back(f.path());
  }
  std::sort(files.begin(), files.end());
  CWifiVarn wifi;
  std::size_t networks = 0, checkedKnown = 0;
  std::set<ULONG> channels;
  std::set<DWORD> securities;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::vector<Beacon> beacons = ReadCapture(file);
    if (beacons.empty()) continue;
    std::vector<BssDescription> list;
    for (const auto& b : beacons) list.push_back(b.bss);
    radio->list = EncodeBssidList(list);
    const auto entries = ScanOnce(wifi);
    ASSERT_EQ(entries.size(), std::min<std::size_t>(beacons.size(), 128));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Beacon& b = beacons[i];
      EXPECT_EQ(0, std::memcmp(entries[i].MacAddress, b.bss.bssid.data(), 6));
      EXPECT_EQ(std::u16string(entries[i].Ssid), b.name);
      EXPECT_EQ(entries[i].Channel, b.channel);
      EXPECT_EQ(entries[i].Security, b.security) << Utf16ToUtf8(b.name);
      EXPECT_EQ(entries[i].InfrastructureMode, b.bss.infrastructureMode);
      channels.insert(entries[i].Channel);
      securities.insert(entries[i].Security);
    }
    if (auto k = known.find(file.filename().string()); k != known.end()) {
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].Security, k->second);
      ++checkedKnown;
    }
    networks += entries.size();
  }
  EXPECT_EQ(checkedKnown, known.size());
  EXPECT_GT(networks, 100u);
  EXPECT_GE(securities.size(), 4u);  // open, WEP, WPA and WPA2 all occur
  EXPECT_GT(channels.size(), 5u);
}

}  // namespace
