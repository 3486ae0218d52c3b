// Capture replay: frames under each link type become what the driver reports, malformed ones are
// skipped, and a capture file plays on the device clock with its window, speed and loop.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "platform/base/trace.h"
#include "platform/kernel/clock.h"
#include "platform/ndis/capture/capture_radio.h"
#include "tests/platform/kernel/tempdir.h"
#include "tests/platform/ndis/capture_frames.h"
#include "tests/platform/ndis/list_entries.h"
#include "tests/platform/ndis/test_radio.h"

namespace {

// The signal handed to the parser for frames that carry none in dBm; seeing it in a result means
// that the header gave nothing usable.
constexpr LONG kDefault = -65;

// Tests pass the same `out` to several calls, so a parse has to replace what the last one left in
// it.
FrameKind Parse(int link, const Bytes& bytes, CapturedFrame& out) {
  return ParseCapturedFrame(link, bytes.data(), bytes.size(), kDefault, out);
}

// 24 bytes is a management header: control and duration (4), three addresses (18) and the sequence
// number (2). What follows starts with the timestamp.
Bytes BodyOf(const Bytes& frame, std::size_t header = 24) { return Bytes(frame.begin() + static_cast<long>(header), frame.end()); }

// ---- frames ----

struct LinkCase {
  const char* name;
  int link;
  Bytes bytes;
  LONG rssi;
  // In kHz: channel 6 is 2437 MHz, so 2437000.
  ULONG dsConfig;
};

TEST(CaptureFrame, BeaconUnderEachLinkTypeBecomesTheDriversEntry) {
  const Bytes rsn = Element(48, {1, 0, 0x00, 0x0F, 0xAC, 4, 1, 0, 0x00, 0x0F, 0xAC, 4, 1, 0, 0x00, 0x0F, 0xAC, 2, 0, 0});
  // Ten extended rates after the eight in the beacon make eighteen. Sixteen fit, so the last two
  // here, 0x6C and 0x60, have to be dropped.
  const Bytes ext = Element(50, {0x30, 0x48, 0x60, 0x6C, 0x0C, 0x12, 0x18, 0x24, 0x6C, 0x60});
  // Capability 0x0011 sets bit 0, an infrastructure network, and bit 4, privacy; both are checked
  // below.
  const Bytes beacon = Beacon(Mac(1), "Corner", 0x0011, 6, [&] {
    Bytes m = ext;
    m.insert(m.end(), rsn.begin(), rsn.end());
    return m;
  }());
  // The same beacon sits under each header with a signal of its own, so a value cannot have come
  // from another case. The case with two presence words says 2412 MHz but still expects 2437000,
  // because channel 6 in the beacon wins. In the case with the rssi item the signal item is marked
  // as having no value, so the rssi is used.
  const std::vector<LinkCase> cases = {
      {"plain", kLinkIeee80211, beacon, kDefault, 2437000},
      {"radiotap", kLinkIeee80211Radiotap, Radiotap(beacon, {.flags = 0, .mhz = 2437, .signal = -42, .tsft = true}),
       -42, 2437000},
      {"radiotap with FCS", kLinkIeee80211Radiotap, Radiotap(WithFcs(beacon), {.flags = 0x10, .signal = -43}), -43,
       2437000},
      {"radiotap, two presence words", kLinkIeee80211Radiotap,
       Radiotap(beacon, {.mhz = 2412, .signal = -44, .extended = true}), -44, 2437000},
      {"prism", kLinkIeee80211Prism, Prism(beacon, 6, -55), -55, 2437000},
      {"prism, rssi item", kLinkIeee80211Prism, Prism(beacon, 6, 0, -56, 1), -56, 2437000},
      {"avs", kLinkIeee80211Avs, Avs(beacon, 6, 2, -61), -61, 2437000},
      {"avs under the prism link type", kLinkIeee80211Prism, Avs(beacon, 6, 2, -62), -62, 2437000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedFrame out;
    ASSERT_EQ(Parse(c.link, c.bytes, out), FrameKind::Network);
    const BssDescription& d = out.bss;
    EXPECT_EQ(d.bssid, Mac(1));
    EXPECT_EQ(d.ssidLength, 6u);
    // Read up to the first zero, so this also checks that the bytes after the six letters hold no
    // leftovers.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.ssid.data())), "Corner");
    EXPECT_TRUE(out.nameRevealed);
    EXPECT_EQ(d.privacy, 1u);
    EXPECT_EQ(d.infrastructureMode, Ndis802_11Infrastructure);
    EXPECT_EQ(d.rssi, c.rssi);
    EXPECT_EQ(d.dsConfig, c.dsConfig);
    EXPECT_EQ(d.beaconPeriod, 100u);
    // Supported rates, then the extended ones, up to sixteen.
    const std::array<BYTE, 16> rates = {0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24,
                                        0x30, 0x48, 0x60, 0x6C, 0x0C, 0x12, 0x18, 0x24};
    EXPECT_EQ(d.supportedRates, rates);
    EXPECT_EQ(d.ies, BodyOf(beacon));  // from the timestamp on, without the FCS
  }
}

TEST(CaptureFrame, ModeNameAndChannelFromTheFrame) {
  CapturedFrame out;
  // A peer network, a hidden name (zeros), a probe response.
  ASSERT_EQ(Parse(kLinkIeee80211, Beacon(Mac(2), std::string(5, '\0'), 0x0002, 11, {}, 5), out), FrameKind::Network);
  EXPECT_EQ(out.bss.infrastructureMode, Ndis802_11IBSS);
  EXPECT_EQ(out.bss.privacy, 0u);
  EXPECT_EQ(out.bss.ssidLength, 5u);
  EXPECT_FALSE(out.nameRevealed);
  EXPECT_EQ(out.bss.dsConfig, 2462000u);

  // A mesh point's beacon has neither the access point's nor the peer's bit.
  for (const auto& [capability, mode] : {std::pair<WORD, ULONG>{0x0000, Ndis802_11AutoUnknown},
                                         {0x0010, Ndis802_11AutoUnknown}, {0x0011, Ndis802_11Infrastructure},
                                         {0x0003, Ndis802_11Infrastructure}}) {
    ASSERT_EQ(Parse(kLinkIeee80211, Beacon(Mac(5), "mesh", capability), out), FrameKind::Network);
    EXPECT_EQ(out.bss.infrastructureMode, mode) << capability;
  }

  // A name element longer than a name keeps 32 bytes.
  ASSERT_EQ(Parse(kLinkIeee80211, Beacon(Mac(3), std::string(40, 'x')), out), FrameKind::Network);
  EXPECT_EQ(out.bss.ssidLength, 32u);

  // The network's DS channel wins over the frequency it was heard on (a neighbouring channel's),
  // which tells the band; without a DS channel the frequency counts, then the header's channel.
  struct ChannelCase {
    Bytes bytes;
    int link;
    ULONG dsConfig;
    ULONG networkType;
  };
  const Bytes ds1 = Beacon(Mac(4), "n", 0x0001, 1);
  const Bytes noDs = Beacon(Mac(4), "n", 0x0001, 0);
  const ChannelCase channels[] = {
      {Radiotap(ds1, {.mhz = 2417}), kLinkIeee80211Radiotap, 2412000, Ndis802_11OFDM24},
      {Radiotap(noDs, {.mhz = 2462}), kLinkIeee80211Radiotap, 2462000, Ndis802_11OFDM24},
      {Radiotap(Beacon(Mac(4), "n", 0x0001, 36), {.mhz = 5180}), kLinkIeee80211Radiotap, 5180000, Ndis802_11OFDM5},
      {Radiotap(noDs, {.mhz = 5180}), kLinkIeee80211Radiotap, 5180000, Ndis802_11OFDM5},
      {Radiotap(ds1, {.mhz = 60480}), kLinkIeee80211Radiotap, 2412000, Ndis802_11OFDM24},  // not a Wi-Fi band
      {Radiotap(noDs, {.mhz = 60480}), kLinkIeee80211Radiotap, 0, Ndis802_11OFDM24},
      {Prism(ds1, 9, -50), kLinkIeee80211Prism, 2412000, Ndis802_11OFDM24},
      {Prism(noDs, 9, -50), kLinkIeee80211Prism, 2452000, Ndis802_11OFDM24},
      {Avs(noDs, 36, 2, -50), kLinkIeee80211Avs, 5180000, Ndis802_11OFDM5},
      {noDs, kLinkIeee80211, 0, Ndis802_11OFDM24},
  };
  for (const auto& c : channels) {
    ASSERT_EQ(Parse(c.link, c.bytes, out), FrameKind::Network);
    EXPECT_EQ(out.bss.dsConfig, c.dsConfig);
    EXPECT_EQ(out.bss.networkTypeInUse, c.networkType);
  }
}

TEST(CaptureFrame, SignalsThatAreNotDbmGiveTheDefault) {
  const Bytes beacon = Beacon(Mac(1), "n");
  // Zero and positive numbers are not taken as dBm. In the prism case marked as no value the -50
  // must be ignored, and its rssi item is 0, so that cannot stand in for it either.
  const std::pair<int, Bytes> cases[] = {
      {kLinkIeee80211Radiotap, Radiotap(beacon, {.mhz = 2437})},          // no signal field
      {kLinkIeee80211Radiotap, Radiotap(beacon, {.signal = 0})},          // unset
      {kLinkIeee80211Prism, Prism(beacon, 6, 57, 0)},                     // a driver's raw units
      {kLinkIeee80211Prism, Prism(beacon, 6, -50, 0, 1)},                 // marked as no value
      {kLinkIeee80211Avs, Avs(beacon, 6, 1, 500)},                        // normalised RSSI
  };
  for (const auto& [link, bytes] : cases) {
    CapturedFrame out;
    ASSERT_EQ(Parse(link, bytes, out), FrameKind::Network);
    EXPECT_EQ(out.bss.rssi, kDefault);
  }
}

TEST(CaptureFrame, MalformedFramesAreRefusedWithoutReadingPastThem) {
  const Bytes beacon = Beacon(Mac(1), "Corner");
  auto cut = [](Bytes b, std::size_t n) {
    b.resize(n);
    return b;
  };
  auto patched = [](Bytes b, std::size_t at, BYTE v) {
    b[at] = v;
    return b;
  };
  // The added element claims 30 bytes and two follow.
  Bytes pastEnd = beacon;
  pastEnd.insert(pastEnd.end(), {221, 30, 0x00, 0x50});  // an element longer than what is left
  Bytes loneByte = beacon;
  loneByte.push_back(48);
  // This header is 15 bytes long: 8 of head, 1 of flags, 1 of padding, 4 for the channel and 1 for
  // the signal. Byte 0 is its version, bytes 2 and 3 its length, low byte first; the patches below
  // aim at these.
  const Bytes radiotap = Radiotap(beacon, {.flags = 0, .mhz = 2437, .signal = -40});
  // The edges follow from the sizes. The fixed fields after the 24-byte header take 12 bytes, so
  // 24 + 11 is one short. A radiotap length of 10 ends before the channel field, and 4 is less
  // than the 8-byte head. Setting the top bit of byte 7 announces another presence word, for which
  // a length of 8 has no room. Flags 0x50 say that an FCS is present and that it did not match.
  const std::vector<std::pair<const char*, std::pair<int, Bytes>>> cases = {
      {"nothing", {kLinkIeee80211, {}}},
      {"one byte", {kLinkIeee80211, {0x80}}},
      {"header cut", {kLinkIeee80211, cut(beacon, 20)}},
      {"fixed fields cut", {kLinkIeee80211, cut(beacon, 24 + 11)}},
      {"element past the end", {kLinkIeee80211, pastEnd}},
      {"lone byte after the elements", {kLinkIeee80211, loneByte}},
      {"element list cut", {kLinkIeee80211, cut(beacon, beacon.size() - 1)}},
      {"radiotap length past the frame", {kLinkIeee80211Radiotap, patched(radiotap, 2, 0xF0)}},
      {"radiotap length below its head", {kLinkIeee80211Radiotap, patched(radiotap, 2, 4)}},
      {"radiotap version", {kLinkIeee80211Radiotap, patched(radiotap, 0, 1)}},
      {"radiotap fields past its length", {kLinkIeee80211Radiotap, patched(radiotap, 2, 10)}},
      {"radiotap presence words past its length",
       {kLinkIeee80211Radiotap, patched(patched(radiotap, 7, 0x80), 2, 8)}},
      {"radiotap cut", {kLinkIeee80211Radiotap, cut(radiotap, 6)}},
      {"radiotap frame damaged", {kLinkIeee80211Radiotap, Radiotap(WithFcs(beacon), {.flags = 0x50})}},
      {"radiotap FCS longer than the frame", {kLinkIeee80211Radiotap, Radiotap({0x80, 0}, {.flags = 0x10})}},
      {"prism length past the frame", {kLinkIeee80211Prism, patched(Prism(beacon, 6, -50), 5, 0x40)}},
      {"prism cut", {kLinkIeee80211Prism, cut(Prism(beacon, 6, -50), 7)}},
      {"avs version", {kLinkIeee80211Avs, patched(Avs(beacon, 6, 2, -50), 0, 0x70)}},
      {"avs length past the frame", {kLinkIeee80211Avs, patched(Avs(beacon, 6, 2, -50), 6, 0x10)}},
      {"data frame cut", {kLinkIeee80211, cut(DataFrame(Mac(9), Mac(1), true), 20)}},
      {"wrong trailing FCS", {kLinkIeee80211, [&] {
                                Bytes b = WithFcs(beacon);
                                b.back() ^= 1;
                                return b;
                              }()}},
  };
  for (const auto& [name, c] : cases) {
    SCOPED_TRACE(name);
    // An exact-size copy, so that the sanitizers see any read past the end.
    std::unique_ptr<BYTE[]> exact(new BYTE[c.second.size() + 1]);
    // An empty vector may return a null pointer, which `memcpy` must not be given even for zero
    // bytes.
    if (!c.second.empty()) std::memcpy(exact.get(), c.second.data(), c.second.size());
    CapturedFrame out;
    EXPECT_EQ(ParseCapturedFrame(c.first, exact.get(), c.second.size(), kDefault, out), FrameKind::Malformed);
  }
}

TEST(CaptureFrame, AnUnflaggedFcsIsKnownByItsChecksum) {
  const Bytes beacon = Beacon(Mac(1), "Corner");
  CapturedFrame out;
  // This link type has no flag for an FCS. The last four bytes are taken as one because they equal
  // the CRC-32 of all that comes before them.
  ASSERT_EQ(Parse(kLinkIeee80211, WithFcs(beacon), out), FrameKind::Network);
  EXPECT_EQ(out.bss.ies, BodyOf(beacon));
  ASSERT_EQ(Parse(kLinkIeee80211Prism, Prism(WithFcs(beacon), 6, -50), out), FrameKind::Network);
  EXPECT_EQ(out.bss.ies, BodyOf(beacon));
}

TEST(CaptureFrame, DataFramesNameTheStationAndItsAccessPoint) {
  CapturedFrame out;
  // The address order depends on the direction: towards the distribution system the access point
  // comes first and the station second, and from it the other way round.
  ASSERT_EQ(Parse(kLinkIeee80211, DataFrame(Mac(9), Mac(1), true), out), FrameKind::Data);
  EXPECT_EQ(out.station, Mac(9));
  EXPECT_EQ(out.accessPoint, Mac(1));
  ASSERT_EQ(Parse(kLinkIeee80211Radiotap, Radiotap(DataFrame(Mac(8), Mac(2), false), {.signal = -30}), out),
            FrameKind::Data);
  EXPECT_EQ(out.station, Mac(8));
  EXPECT_EQ(out.accessPoint, Mac(2));

  Bytes wds = DataFrame(Mac(9), Mac(1), true);
  // Sets both direction bits, so neither end is a station.
  wds[1] = 0x03;
  // Well-formed frames that say nothing of use are ignored and not counted as malformed, so kind
  // and version have to be judged before the length: the acknowledgement has 10 bytes and the
  // other version's frame 4. A first address byte with its lowest bit set, as in Mac(9, 0x01),
  // means a group. The frame starting with 0x40 is a probe request, sent by a station looking for
  // networks.
  const Bytes ignored[] = {
      DataFrame(Mac(9, 0x01), Mac(1), false),  // to a group
      wds,                                     // between access points
      {0x40, 0x00, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0},
      {0xD4, 0x00, 0, 0, 2, 0, 0, 0, 0, 9},                 // an acknowledgement
      {0x81, 0x00, 0, 0},                                   // another protocol version
      [] {  // a protected probe response
        Bytes b = Beacon(Mac(1), "n", 0x0001, 6, {}, 5);
        // The protected bit: the body is encrypted, so its elements cannot be read.
        b[1] = 0x40;
        return b;
      }(),
  };
  for (const auto& bytes : ignored) EXPECT_EQ(Parse(kLinkIeee80211, bytes, out), FrameKind::Ignored);
  EXPECT_EQ(Parse(1 /* Ethernet */, Beacon(Mac(1), "n"), out), FrameKind::Ignored);
}

TEST(CaptureFrame, HtControlLengthensTheManagementHeader) {
  Bytes beacon = Beacon(Mac(1), "Corner");
  // In a management frame this bit says that a 4-byte HT control field follows the header. The
  // body then starts at 28; read from 24, those four bytes would pass for the start of the
  // timestamp.
  beacon[1] = 0x80;
  beacon.insert(beacon.begin() + 24, {0, 0, 0, 0});
  CapturedFrame out;
  ASSERT_EQ(Parse(kLinkIeee80211, beacon, out), FrameKind::Network);
  EXPECT_EQ(out.bss.ies, BodyOf(beacon, 28));
}

// ---- options ----

TEST(CaptureSource, OptionsBeforeTheFile) {
  struct Case {
    const char* text;
    std::string file;
    double speed;
    bool loop;
    ULONGLONG windowMs;
    LONG signal;
  };
  // The options end at the first colon, and all after it is the file name, so "dir/a,b:c.pcap"
  // keeps its comma and colon. The window is given in seconds and held in milliseconds: 30 becomes
  // 30000.
  const Case cases[] = {
      {"capture:walk.pcap", "walk.pcap", 1.0, false, 10000, -65},
      {"capture:dir/a,b:c.pcap", "dir/a,b:c.pcap", 1.0, false, 10000, -65},
      {"capture,speed=2.5,loop,window=30,signal=-80:walk.pcapng", "walk.pcapng", 2.5, true, 30000, -80},
      {"capture,speed=1000:w", "w", 1000, false, 10000, -65},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(IsCaptureSource(c.text));
    std::string file, error;
    CaptureOptions o;
    ASSERT_TRUE(ParseCaptureSource(c.text, file, o, error)) << error;
    EXPECT_EQ(file, c.file);
    EXPECT_DOUBLE_EQ(o.speed, c.speed);
    EXPECT_EQ(o.loop, c.loop);
    EXPECT_EQ(o.windowMs, c.windowMs);
    EXPECT_EQ(o.defaultSignalDbm, c.signal);
  }
  // Speed may be a fraction but not zero, negative or in exponent form, so 1e3 fails where 1000
  // passes. The window takes whole seconds from 1 up. A signal of 5 or -151 is out of range,
  // `loop` takes no value, and an empty option between two commas is an error.
  const char* wrong[] = {"capture:", "capture,loop", "capture,loop:", "capture,speed=0:w", "capture,speed=-1:w",
                         "capture,speed=1e3:w", "capture,speed=:w", "capture,window=0:w", "capture,window=2.5:w",
                         "capture,signal=5:w", "capture,signal=-151:w", "capture,fast:w", "capture,,loop:w",
                         "capture,loop=1:w"};
  for (const char* text : wrong) {
    std::string file, error;
    CaptureOptions o;
    EXPECT_FALSE(ParseCaptureSource(text, file, o, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  // The word has to be followed by a colon or a comma, so a bare "capture" and "captures:x" belong
  // to other sources.
  for (const char* other : {"sim", "sim:capture.pcap", "capture", "captures:x", "nl80211"})
    EXPECT_FALSE(IsCaptureSource(other)) << other;
}

// ---- the capture file on the device clock ----

class CaptureReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // The third field of SYSTEMTIME is the day of the week, so this is 1 January 2008, a Tuesday,
    // at midnight.
    DeviceClock::UseVirtualTime(SYSTEMTIME{2008, 1, 2, 1, 0, 0, 0, 0});
    DeviceClock::Advance(5000);  // playing starts when the source is installed, not at zero
    // Read after the advance: the scan times in these tests are offsets from this moment, when the
    // first frame plays.
    start = DeviceClock::Now();
  }
  void TearDown() override { InstallRadioSource(nullptr); }

  std::shared_ptr<CaptureRadio> Open(const std::vector<TimedFrame>& frames, CaptureOptions options = {},
                                     int link = kLinkIeee80211Radiotap) {
    // The counter gives each capture its own file, since some tests open two in turn.
    const std::string path = dir.Path("walk" + std::to_string(++files) + ".pcap");
    std::vector<TimedFrame> sorted = frames;
    // Playing never steps back in time, so frames added out of order would be heard late. The sort
    // is stable to keep the order of frames with equal times.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    WritePcap(path, link, sorted);
    std::string error;
    auto radio = CaptureRadio::Open(path, options, start, error);
    // An ASSERT cannot be used in a function that returns a value, so callers test the returned
    // pointer themselves.
    EXPECT_TRUE(radio) << error;
    return radio;
  }

  // The networks of a scan that completes `ms` after the start: address byte 5 -> signal.
  static std::map<BYTE, LONG> Scan(CaptureRadio& radio, ULONGLONG at) {
    std::map<BYTE, LONG> seen;
    for (const auto& e : ListEntries(radio.ScanResult(kCaptureAdapter, at))) seen[e.head.MacAddress[5]] = e.head.Rssi;
    return seen;
  }
  // Scans at the device clock's present until `done` holds: a live capture's frames come through a
  // thread of its own, so the test waits for it (never long: the frames are written by then).
  template <class Done>
  static std::map<BYTE, LONG> ScanUntil(CaptureRadio& radio, Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done(radio) && std::chrono::steady_clock::now() < giveUp) {
      Scan(radio, DeviceClock::Now());
      std::this_thread::yield();
    }
    return Scan(radio, DeviceClock::Now());
  }
  std::map<BYTE, LONG> ScanAt(CaptureRadio& radio, double seconds) {
    return Scan(radio, start + static_cast<ULONGLONG>(seconds * 1000));
  }

  // Network 1 beacons from 0 to 5 s, network 2 from 3 to 20 s, every 100 ms, each frame's signal
  // falling by one dB per second.
  static std::vector<TimedFrame> Walk() {
    std::vector<TimedFrame> frames;
    for (int i = 0; i <= 200; ++i) {
      // Worked out from `i` and not added up, so that 3 and 5 seconds are exact and the
      // comparisons below include them.
      const double t = i / 10.0;
      const int signal = -40 - i / 10;
      if (t <= 5) frames.push_back({t, Radiotap(Beacon(Mac(1), "One"), {.mhz = 2412, .signal = signal})});
      if (t >= 3) frames.push_back({t, Radiotap(Beacon(Mac(2), "Two"), {.mhz = 2437, .signal = signal})});
    }
    return frames;
  }

  TempDir dir;
  int files = 0;
  ULONGLONG start = 0;
};

TEST_F(CaptureReplay, NetworksComeAndGoWithTheirLatestSignal) {
  auto radio = Open(Walk());
  ASSERT_TRUE(radio);
  EXPECT_EQ(radio->Adapters().size(), 1u);
  EXPECT_EQ(radio->BeginScan(kCaptureAdapter, start + 100), start + 100 + kCaptureScanMs);
  using Seen = std::map<BYTE, LONG>;
  EXPECT_EQ(ScanAt(*radio, 0), (Seen{{1, -40}}));
  EXPECT_EQ(ScanAt(*radio, 1.05), (Seen{{1, -41}}));
  EXPECT_EQ(ScanAt(*radio, 4.0), (Seen{{1, -44}, {2, -44}}));
  EXPECT_EQ(ScanAt(*radio, 15.0), (Seen{{1, -45}, {2, -55}}));  // heard at 5 s: just within ten seconds
  // Network one was last heard at 5 s. The window includes its edge, so 15.0 still lists it, and
  // 15.2 is 10.2 seconds later and does not.
  EXPECT_EQ(ScanAt(*radio, 15.2), (Seen{{2, -55}}));
  EXPECT_EQ(ScanAt(*radio, 30.0), (Seen{{2, -60}}));
  EXPECT_EQ(ScanAt(*radio, 30.1), (Seen{}));
  EXPECT_EQ(radio->stats().passes, 1u);
  EXPECT_EQ(radio->stats().networkFrames, radio->stats().frames);
  // Networks that have left the window are dropped from memory, not just from the list.
  EXPECT_EQ(radio->NetworksHeld(), 0u);
}

TEST_F(CaptureReplay, SpeedWindowAndDefaultSignal) {
  // The window is measured in capture time: at speed 4 the two seconds pass in half a second on
  // the device clock.
  auto fast = Open(Walk(), {.speed = 4, .windowMs = 2000, .defaultSignalDbm = -77});
  ASSERT_TRUE(fast);
  using Seen = std::map<BYTE, LONG>;
  EXPECT_EQ(ScanAt(*fast, 1.0), (Seen{{1, -44}, {2, -44}}));  // four seconds of capture
  EXPECT_EQ(ScanAt(*fast, 1.7), (Seen{{1, -45}, {2, -46}}));  // 6.8 s: one heard 1.8 s ago
  // 1.8 s is 7.2 s of capture. Network one fell silent at 5 s, 2.2 seconds earlier, and is gone;
  // network two has reached -47.
  EXPECT_EQ(ScanAt(*fast, 1.8), (Seen{{2, -47}}));

  // Frames without a signal take the default.
  std::vector<TimedFrame> plain = {{0, Beacon(Mac(3), "Three")}};
  auto quiet = Open(plain, {.defaultSignalDbm = -77}, kLinkIeee80211);
  ASSERT_TRUE(quiet);
  EXPECT_EQ(ScanAt(*quiet, 0.5), (Seen{{3, -77}}));
}

TEST_F(CaptureReplay, LoopStartsAgainAfterTheLastFrame) {
  auto once = Open(Walk());
  auto looped = Open(Walk(), {.loop = true});
  ASSERT_TRUE(once && looped);
  using Seen = std::map<BYTE, LONG>;
  // The second pass starts a second after the last frame (20 s): network one is back at 21 s.
  EXPECT_EQ(ScanAt(*once, 22.0), (Seen{{2, -60}}));
  // One second into the second pass network one is at -41 again. Network two starts three seconds
  // into a pass, so it still shows -60 from the end of the first.
  EXPECT_EQ(ScanAt(*looped, 22.0), (Seen{{1, -41}, {2, -60}}));
  EXPECT_EQ(ScanAt(*looped, 45.0), (Seen{{1, -43}, {2, -43}}));  // the third pass started at 42 s
  // Passes are 21 seconds apart, so the fifteenth starts at 294 s. Six seconds into it network one
  // has just fallen silent but is still within the window.
  EXPECT_EQ(ScanAt(*looped, 300.0).size(), 2u);
  EXPECT_EQ(ScanAt(*once, 300.0), (Seen{}));
  // Fourteen full passes fit into 300 s, so the limit leaves some room.
  EXPECT_GE(looped->stats().passes, 13u);
}

TEST_F(CaptureReplay, TimeNeverRunsBackwards) {
  // Frames out of order (two captures joined) play at the latest time seen so far.
  const std::string path = dir.Path("joined.pcap");
  // Written directly, because `Open` would sort the frames. The second is stamped eight seconds
  // before the first and plays together with it; the third plays two seconds after the start.
  WritePcap(path, kLinkIeee80211, {{10, Beacon(Mac(1), "One")}, {2, Beacon(Mac(2), "Two")}, {12, Beacon(Mac(3), "Three")}});
  std::string error;
  auto radio = CaptureRadio::Open(path, {}, start, error);
  ASSERT_TRUE(radio) << error;
  using Seen = std::map<BYTE, LONG>;
  EXPECT_EQ(ScanAt(*radio, 0), (Seen{{1, -65}, {2, -65}}));  // the first frame is the start
  EXPECT_EQ(ScanAt(*radio, 2.0), (Seen{{1, -65}, {2, -65}, {3, -65}}));
  // The first two were heard at 0 and are 10.5 seconds old. The third, heard at 2, is 8.5 seconds
  // old and stays until 12.
  EXPECT_EQ(ScanAt(*radio, 10.5), (Seen{{3, -65}}));
  // Asking about an earlier time than already played changes nothing.
  EXPECT_EQ(ScanAt(*radio, 1.0), (Seen{{3, -65}}));
  EXPECT_EQ(ScanAt(*radio, 12.5), (Seen{}));
}

TEST_F(CaptureReplay, MalformedFramesAreSkippedAndCounted) {
  Bytes broken = Beacon(Mac(2), "Two");
  // A single byte after the last element is too short for another element's id and length, so the
  // whole frame is refused, although the name before it could be read.
  broken.push_back(0);
  std::vector<TimedFrame> frames = {{0, Beacon(Mac(1), "One")}, {0.1, broken}, {0.2, {0x80, 0x00, 0x01}},
                                    {0.3, Beacon(Mac(3), "Three")}};
  auto radio = Open(frames, {}, kLinkIeee80211);
  ASSERT_TRUE(radio);
  EXPECT_EQ(ScanAt(*radio, 1), (std::map<BYTE, LONG>{{1, -65}, {3, -65}}));
  EXPECT_EQ(radio->stats().malformed, 2u);
  EXPECT_EQ(radio->stats().networkFrames, 2u);
}

TEST_F(CaptureReplay, AHiddenBeaconKeepsTheNameAProbeResponseTold) {
  // Hidden networks send either an empty name or zeros of the name's length. Both forms are here,
  // with the probe response that tells the name between them.
  std::vector<TimedFrame> frames = {{0, Beacon(Mac(1), "")}, {1, Beacon(Mac(1), "Secret", 0x0001, 6, {}, 5)},
                                    {2, Beacon(Mac(1), std::string(6, '\0'))}};
  auto radio = Open(frames, {}, kLinkIeee80211);
  ASSERT_TRUE(radio);
  auto nameAt = [&](double seconds) {
    const std::vector<BYTE> list = radio->ScanResult(kCaptureAdapter, start + static_cast<ULONGLONG>(seconds * 1000));
    NDIS_WLAN_BSSID_EX e;
    // Skips the count and reads the first entry, which is enough as these captures hold one
    // network.
    std::memcpy(&e, list.data() + 4, NDIS_WLAN_BSSID_EX_FIXED);
    return std::string(reinterpret_cast<const char*>(e.Ssid.Ssid), e.Ssid.SsidLength);
  };
  EXPECT_EQ(nameAt(0.5), "");
  EXPECT_EQ(nameAt(1.5), "Secret");
  EXPECT_EQ(nameAt(2.5), "Secret");
}

TEST_F(CaptureReplay, TheOwnStationsAccessPointIsTheAssociation) {
  std::vector<TimedFrame> frames;
  for (int i = 0; i < 30; ++i) {
    const double t = i * 0.5;
    frames.push_back({t, Beacon(Mac(1), "Home")});
    if (t <= 4) frames.push_back({t, Beacon(Mac(2), "Cafe")});
    if (t >= 1 && t < 5) frames.push_back({t + 0.01, DataFrame(Mac(9), Mac(1), i % 2 == 0)});
    // One frame from another station to the other network. At 1.6 s station 9 has sent or received
    // two, at 1.01 and 1.51, so it counts as the busiest.
    if (i == 3) frames.push_back({t + 0.02, DataFrame(Mac(8), Mac(2), true)});
  }
  // The station moves to network two, which then falls silent.
  for (int i = 0; i < 20; ++i) frames.push_back({5.0 + i * 0.1, DataFrame(Mac(9), Mac(2), true)});
  // The second loop's frames, 5.0 to 6.9 s, were added behind frames of up to 14.5 s; `Open` puts
  // them in order.
  auto radio = Open(frames, {.windowMs = 3000}, kLinkIeee80211);
  ASSERT_TRUE(radio);
  auto at = [&](double seconds) { return radio->AssociatedBssid(kCaptureAdapter, start + static_cast<ULONGLONG>(seconds * 1000)); };
  EXPECT_EQ(at(0.5), std::nullopt);  // no data frames yet
  EXPECT_EQ(at(1.6), Mac(1));        // the busiest station's access point, not the other's
  EXPECT_EQ(at(4.5), Mac(1));
  EXPECT_EQ(at(6.0), Mac(2));
  EXPECT_EQ(at(9.5), Mac(2));        // the last data frame, 6.9 s, is within the window
  // The last data frame is now 3.6 seconds old and the window is three. Network one still beacons,
  // but beacons alone make no association.
  EXPECT_EQ(at(10.5), std::nullopt); // network two silent for more than the window
  EXPECT_LE(radio->StationsHeld(), 2u);
}

TEST_F(CaptureReplay, MemoryFollowsTheNetworksHeardNotTheFile) {
  // Two thousand networks, each heard once, ten a second; scans every second hold only the window.
  std::vector<TimedFrame> frames;
  for (int i = 0; i < 2000; ++i) {
    std::array<BYTE, 6> bssid = Mac(static_cast<BYTE>(i));
    // The last byte repeats after 256 networks; the next one takes the upper bits, so all 2000
    // addresses differ.
    bssid[4] = static_cast<BYTE>(i >> 8);
    frames.push_back({i / 10.0, Beacon(bssid, "n" + std::to_string(i))});
  }
  auto radio = Open(frames, {}, kLinkIeee80211);
  ASSERT_TRUE(radio);
  std::size_t most = 0;
  for (int s = 0; s <= 210; ++s) {
    const auto seen = ScanAt(*radio, s);
    most = std::max(most, radio->NetworksHeld());
    // The map goes by the last address byte. At most 101 consecutive networks are in a window,
    // fewer than 256, so none of them collide and the counts can be compared.
    EXPECT_EQ(seen.size(), radio->NetworksHeld());
  }
  // Ten a second for ten seconds, and one more because both ends of the window count.
  EXPECT_LE(most, 101u);
  EXPECT_EQ(radio->NetworksHeld(), 0u);
  EXPECT_EQ(radio->stats().frames, 2000u);
}

// A beacon flood: ten thousand made-up networks a second, each heard once and louder than the one
// real access point, over a window of an hour. Every scan's list fits the adapter's largest answer
// and holds the real network with its latest signal; what the source keeps stays bounded.
TEST_F(CaptureReplay, ABeaconFloodKeepsTheRealNetworkListedInBoundedMemory) {
  constexpr int kSeconds = 6;
  const std::vector<TimedFrame> frames = BeaconFlood(kSeconds, 10000);
  CaptureOptions options;
  options.windowMs = 3600 * 1000;
  auto radio = Open(frames, options);
  ASSERT_TRUE(radio);
  std::size_t most = 0;
  for (int s = 1; s <= kSeconds; ++s) {
    SCOPED_TRACE(s);
    const std::vector<BYTE> list = radio->ScanResult(kCaptureAdapter, start + static_cast<ULONGLONG>(s) * 1000 - 10);
    EXPECT_LE(list.size(), kMaxBssidListBytes);
    most = std::max(most, radio->NetworksHeld());
    const auto entries = ListEntries(list);
    const auto real =
        std::find_if(entries.begin(), entries.end(), [](const ListEntry& e) { return e.head.MacAddress[0] == 0x02; });
    ASSERT_NE(real, entries.end());
    EXPECT_EQ(real->head.Rssi, -59 - s) << "the last beacon's";
    EXPECT_GT(entries.size(), 5000u);
  }
  EXPECT_LE(most, 2 * kMostBssidListEntries);
}

TEST_F(CaptureReplay, APipeIsReadLiveEachFrameWhenItComes) {
  using Seen = std::map<BYTE, LONG>;
  const std::string fifo = dir.Path("live");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  auto radio = CaptureRadio::Open(fifo, {}, start, error);  // no writer yet: opened at once all the same
  ASSERT_TRUE(radio) << error;
  EXPECT_EQ(Scan(*radio, DeviceClock::Now() + 1000), Seen{});

  // The writer starts late, and its frames are an hour apart: each plays as it comes.
  const std::string file = dir.Path("frames.pcap");
  WritePcap(file, kLinkIeee80211, {{0, Beacon(Mac(1), "One")}, {3600, Beacon(Mac(2), "Two")}});
  const std::string bytes = TempDir::Read(file);
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  DeviceClock::Advance(30000);
  ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  EXPECT_EQ(ScanUntil(*radio, [](CaptureRadio& r) { return r.stats().frames == 2; }), (Seen{{1, kDefault}, {2, kDefault}}));
  // The window counts from when they came, not from the open.
  DeviceClock::Advance(9000);
  EXPECT_EQ(Scan(*radio, DeviceClock::Now()).size(), 2u);
  DeviceClock::Advance(2000);
  EXPECT_EQ(Scan(*radio, DeviceClock::Now()), Seen{});

  // The writer's end is the capture's end.
  ::close(writer);
  ScanUntil(*radio, [](CaptureRadio& r) { return r.stats().passes > 0; });
  EXPECT_EQ(radio->stats().passes, 1u);
  EXPECT_EQ(radio->stats().frames, 2u);
}

TEST_F(CaptureReplay, ALoopReopensWithoutWaitingAndRefusesAFolderOrADevice) {
  SetTraceEnabled(false);
  for (const std::string what : {"fifo", "folder", "device"}) {
    SCOPED_TRACE(what);
    auto radio = Open(Walk(), {.loop = true});
    ASSERT_TRUE(radio);
    const std::string path = dir.Path("walk" + std::to_string(files) + ".pcap");
    EXPECT_EQ(ScanAt(*radio, 10.0).size(), 2u);
    std::filesystem::remove(path);
    const bool made = what == "fifo"     ? ::mkfifo(path.c_str(), 0600) == 0
                      : what == "folder" ? std::filesystem::create_directory(path)
                                         : ::symlink("/dev/zero", path.c_str()) == 0;
    ASSERT_TRUE(made);
    EXPECT_EQ(ScanAt(*radio, 40.0), (std::map<BYTE, LONG>{}));  // returns: nothing more is heard
    EXPECT_EQ(radio->stats().passes, 1u);
  }
}

TEST_F(CaptureReplay, FilesThatAreNoCaptureOfTheAirAreRefused) {
  SetTraceEnabled(false);
  const std::string text = dir.Path("notes.txt");
  TempDir::Write(text, "shopping list\n");
  const std::string empty = dir.Path("empty.pcap");
  TempDir::Write(empty, "");
  const std::string ethernet = dir.Path("ethernet.pcap");
  WritePcap(ethernet, DLT_EN10MB, {{0, Bytes(60, 0)}});
  const std::string noFrames = dir.Path("noframes.pcap");
  WritePcap(noFrames, kLinkIeee80211, {});
  const std::string truncated = dir.Path("truncated.pcap");
  TempDir::Write(truncated, TempDir::Read(ethernet).substr(0, 10));

  const std::pair<std::string, std::string> cases[] = {
      {dir.Path("missing.pcap"), "cannot open the capture file"},
      {dir.Path(""), "folder"},
      {"/dev/zero", "a device"},
      {empty, "is empty"},
      {text, "not a pcap or pcapng capture"},
      {truncated, "not a pcap or pcapng capture"},
      {ethernet, "link type EN10MB"},
      {noFrames, "holds no frames"},
  };
  auto previous = InstallTestRadio();
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(file);
    std::string error;
    EXPECT_FALSE(InstallRadio(Utf8ToUtf16("capture:" + file), error));
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
  EXPECT_EQ(TempDir::Read(text), "shopping list\n");  // read, never written
  EXPECT_TRUE(std::filesystem::exists(empty));
  // The previous radio stays.
  ASSERT_EQ(previous.use_count(), 2);
}

}  // namespace
