#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <thread>

#include "platform/base/lasterror.h"
#include "platform/kernel/codepage.h"
#include "tests/src/wifi/wifi_fixture.h"

// Allocations of exactly this many bytes fail while it is not zero: out of memory on demand.
std::atomic<std::size_t> g_failAllocationsOf{0};

namespace {

using Scan = WifiTest;

// A beacon body: fixed fields, then the given elements.
std::vector<BYTE> Ies(std::initializer_list<std::vector<BYTE>> elements) {
  // The twelve fixed bytes are zero, capability bits included, so a case sets privacy through its
  // own field.
  std::vector<BYTE> out(12, 0);
  for (const auto& e : elements) out.insert(out.end(), e.begin(), e.end());
  return out;
}
// The length is a single byte, so body must not exceed 255 bytes.
std::vector<BYTE> El(BYTE id, const std::vector<BYTE>& body) {
  std::vector<BYTE> e(2 + body.size());
  e[0] = id;
  e[1] = static_cast<BYTE>(body.size());
  std::copy(body.begin(), body.end(), e.begin() + 2);
  return e;
}
// 20 bytes of body and 2 of head make 22; behind the 12 fixed bytes that gives the 34 seen in the
// trace test.
const std::vector<BYTE> kRsn = El(48, {1, 0, 0, 0x0F, 0xAC, 4, 1, 0, 0, 0x0F, 0xAC, 4, 1, 0, 0, 0x0F, 0xAC, 2, 0, 0});
const std::vector<BYTE> kWpa = El(221, {0, 0x50, 0xF2, 1, 1, 0, 0, 0x50, 0xF2, 2, 1, 0, 0, 0x50, 0xF2, 2, 1, 0, 0, 0x50, 0xF2, 2});
// Same vendor prefix as the WPA element but type 2 in the fourth byte, so a match on the prefix
// alone would be caught.
const std::vector<BYTE> kWmm = El(221, {0, 0x50, 0xF2, 2, 0, 1, 0});
// An element without a body still takes two bytes, and the walk must step over them.
const std::vector<BYTE> kHiddenName = El(0, {});

std::u16string Name(const SCAN_ENTRY& e) { return e.Ssid; }

TEST(AuthModeFromIEs, WalksElementsSafely) {
  // With their heads these take 257 and 256 bytes. Kept in one byte, those steps would become 1
  // and 0, and the second would never advance.
  std::vector<BYTE> big255(255, 0x11), big254(254, 0x22), longRsn(60, 0);
  longRsn[0] = 1;
  struct Case {
    const char* what;
    std::vector<BYTE> ies;
    int mode;
  } cases[] = {
      {"shorter than the fixed fields", std::vector<BYTE>(11, 0), -1},
      {"fixed fields only", std::vector<BYTE>(12, 0), 0},
      {"WPA element", Ies({El(0, {'a'}), kWpa}), 3},
      {"RSN element", Ies({El(0, {'a'}), kRsn}), 6},
      {"neither; WMM is not WPA", Ies({El(0, {'a'}), El(1, {0x82}), kWmm}), 0},
      {"last match wins: RSN then WPA", Ies({kRsn, kWpa}), 3},
      {"last match wins: WPA then RSN", Ies({kWpa, kRsn}), 6},
      {"hidden name (empty element) then RSN", Ies({kHiddenName, kRsn}), 6},
      {"empty RSN element stepped over", Ies({El(0, {'a'}), El(48, {})}), 0},
      {"empty RSN element does not undo WPA", Ies({kWpa, El(48, {})}), 3},
      {"element of 255 bytes stepped over", Ies({El(7, big255), kRsn}), 6},
      {"element of 254 bytes stepped over", Ies({El(7, big254), kWpa}), 3},
      {"RSN longer than 40 bytes", Ies({El(48, longRsn)}), 6},
      {"WPA vendor element longer than 40 bytes", Ies({El(221, {0, 0x50, 0xF2, 1, 1, 0, 0, 0x50, 0xF2, 2, 1, 0, 0, 0x50,
                                                               0xF2, 2, 1, 0, 0, 0x50, 0xF2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}),
       3},
      {"vendor element too short for an OUI", Ies({El(221, {0, 0x50, 0xF2})}), 0},
      {"element reaching past the end keeps the result so far", [] {
         // The last element claims four bytes and has three, so it must not count as WPA: the RSN
         // result 6 stays.
         auto v = Ies({kRsn, El(221, {0, 0x50, 0xF2, 1})});
         v.resize(v.size() - 1);
         return v;
       }(), 6},
      {"one byte left over", [] {
         auto v = Ies({kWpa});
         // A lone element id with no length byte behind it must be neither read further nor taken
         // for RSN.
         v.push_back(48);
         return v;
       }(), 3},
  };
  // The walk is the same whether it is traced or not.
  SetTraceSink([](std::string_view) {});
  for (const bool traced : {false, true}) {
    SetTraceEnabled(traced);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (traced ? ", traced" : ""));
      // An exact-size copy, so that any read past the end is caught under the sanitizers.
      std::unique_ptr<BYTE[]> copy(new BYTE[c.ies.size()]);
      std::memcpy(copy.get(), c.ies.data(), c.ies.size());
      // A result of -1 means shorter than the 12 fixed bytes, which differs from 0, elements
      // present but no security among them.
      EXPECT_EQ(CWifiVarn::GetAuthModeFromIEs(copy.get(), static_cast<DWORD>(c.ies.size())), c.mode);
    }
  }
  // The trace switch and sink are global, so they are put back for the tests that follow.
  SetTraceEnabled(false);
  SetTraceSink(nullptr);
}

TEST_F(Scan, DecodesNamesSignalsChannelsAndSecurity) {
  // The last address byte tells the networks apart and shows up in the names made for hidden ones.
  // The stated name length is separate from the bytes, so that the two can disagree.
  auto net = [](BYTE last, ULONG ssidLength, std::vector<BYTE> name, ULONG rssi, ULONG ds, ULONG privacy,
                std::vector<BYTE> ies, ULONG mode = 1) {
    BssDescription d = TestNetwork(last);
    d.ssidLength = ssidLength;
    d.ssid = {};
    std::copy(name.begin(), name.end(), d.ssid.begin());
    // Signals come in as raw 32-bit patterns: 0xFFFFFFC4 is -60 as it stands, and 0xFFC40000 holds
    // the same -60 in its upper half.
    d.rssi = static_cast<LONG>(rssi);
    d.dsConfig = ds;
    d.privacy = privacy;
    d.infrastructureMode = mode;
    d.ies = std::move(ies);
    return d;
  };
  const std::vector<BYTE> full32(32, 'w');
  // A small ds is already a channel number, a large one is a frequency in kHz: 6 stays 6, and
  // 2437000 gives (2437 - 2407) / 5 = 6. The 6 GHz band counts from 5950, so 7115000 gives 233,
  // while 5935000 is the exception, channel 2.
  struct Case {
    const char* what;
    BssDescription bss;
    std::u16string ssid;
    LONG rssi;
    ULONG channel;
    DWORD security;
    DWORD mode = 1;
  } cases[] = {
      {"hidden: no length, zero bytes", net(0xE1, 0, {}, 0xFFFFFFC4, 6, 0, {}), u"NoName-0012a9f3c4e1", -60, 6, 0},
      {"hidden: length, zero bytes", net(0x02, 9, {}, 0xFFC40000, 2437000, 1, {}), u"NoName-0012a9f3c402", -60, 6, 1},
      {"exactly 32 bytes", net(3, 32, full32, -40, 2412000, 0, {}), std::u16string(32, u'w'), -40, 1, 0},
      {"length above 32 converts 32", net(4, 200, full32, -41, 2472000, 0, {}), std::u16string(32, u'w'), -41, 13, 0},
      {"length 0 converts up to a zero", net(5, 0, {'C', 'a', 'f', 'e'}, -42, 11, 0, {}), u"Cafe", -42, 11, 0},
      {"length cuts the name", net(6, 3, {'C', 'a', 'f', 'e'}, -43, 1, 0, {}), u"Caf", -43, 1, 0},
      {"zero inside the length ends the name", net(7, 6, {'A', 'B', 0, 'C', 'D', 'E'}, -44, 1, 0, {}), u"AB", -44, 1, 0},
      {"UTF-8", net(8, 8, {0xD0, 0x9A, 0xD0, 0xB0, 0xD1, 0x84, 0xD0, 0xB5}, -45, 1, 0, {}), u"Кафе", -45, 1, 0},
      {"Windows-1252", net(9, 5, {'C', 'a', 'f', 0xE9, 0x80}, -46, 1, 0, {}), u"Café€", -46, 1, 0},
      {"a byte past the length is not the name's", net(26, 3, {'C', 'a', 'f', 0xE9}, -46, 1, 0, {}), u"Caf", -46, 1, 0},
      {"a zero in the second half ends the name", net(27, 0, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l',
                                                             'm', 'n', 'o', 'p', 'q', 'r', 0, 'x'}, -46, 1, 0, {}),
       u"abcdefghijklmnopqr", -46, 1, 0},
      {"UTF-8 in the second half", net(28, 19, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n',
                                                'o', 'p', 'q', 0xC3, 0xA9}, -46, 1, 0, {}),
       u"abcdefghijklmnopqé", -46, 1, 0},
      {"rssi whose upper byte is not 0xFF stays", net(10, 1, {'x'}, 0x00C40000, 1, 0, {}), u"x", 0x00C40000, 1, 0},
      {"channel 14", net(11, 1, {'x'}, -50, 2484000, 0, {}), u"x", -50, 14, 0},
      {"5 GHz", net(12, 1, {'x'}, -50, 5180000, 0, {}), u"x", -50, 36, 0},
      {"5 GHz, top", net(13, 1, {'x'}, -50, 5825000, 0, {}), u"x", -50, 165, 0},
      {"6 GHz, first", net(14, 1, {'x'}, -50, 5955000, 0, {}), u"x", -50, 1, 0},
      {"6 GHz, channel 2", net(24, 1, {'x'}, -50, 5935000, 0, {}), u"x", -50, 2, 0},
      {"open with an empty RSN element", net(25, 1, {'x'}, -50, 1, 0, Ies({El(0, {'x'}), El(48, {})})), u"x", -50, 1, 0},
      {"6 GHz, last", net(15, 1, {'x'}, -50, 7115000, 0, {}), u"x", -50, 233, 0},
      {"WPA", net(16, 1, {'x'}, -50, 1, 1, Ies({El(0, {'x'}), kWpa})), u"x", -50, 1, 3},
      {"WPA2", net(17, 1, {'x'}, -50, 1, 1, Ies({El(0, {'x'}), kRsn})), u"x", -50, 1, 6},
      {"hidden WPA2", net(18, 0, {}, -50, 1, 1, Ies({kHiddenName, kRsn})), u"NoName-0012a9f3c412", -50, 1, 6},
      {"WEP", net(19, 1, {'x'}, -50, 1, 1, Ies({El(0, {'x'}), kWmm})), u"x", -50, 1, 1},
      {"elements too short: privacy stays", net(20, 1, {'x'}, -50, 1, 1, std::vector<BYTE>(8, 0)), u"x", -50, 1, 1},
      {"other privacy values pass", net(21, 1, {'x'}, -50, 1, 2, {}), u"x", -50, 1, 2},
      {"peer", net(22, 1, {'x'}, -50, 1, 0, {}, 0), u"x", -50, 1, 0, 0},
      {"automatic", net(23, 1, {'x'}, -50, 1, 0, {}, 2), u"x", -50, 1, 0, 2},
  };
  // The cases travel in one list, so each is also decoded among neighbours of other lengths.
  std::vector<BssDescription> list;
  for (const auto& c : cases) list.push_back(c.bss);
  radio->list = EncodeBssidList(list);
  CWifiVarn wifi;
  const auto entries = ScanOnce(wifi);
  // A dropped entry would shift the later ones against their cases, so the count is checked before
  // the comparison by index.
  ASSERT_EQ(entries.size(), std::size(cases));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& c = cases[i];
    const auto& e = entries[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(0, std::memcmp(e.MacAddress, c.bss.bssid.data(), 6));
    EXPECT_EQ(Name(e), c.ssid);
    EXPECT_EQ(e.Rssi, c.rssi);
    EXPECT_EQ(e.Channel, c.channel);
    EXPECT_EQ(e.Security, c.security);
    EXPECT_EQ(e.InfrastructureMode, c.mode);
  }
}

TEST_F(Scan, CountsAndFailures) {
  CWifiVarn wifi;
  EXPECT_TRUE(ScanOnce(wifi).empty()) << "a list of 0 items";

  radio->list = EncodeBssidList({TestNetwork(1), TestNetwork(2), TestNetwork(3)});
  EXPECT_EQ(ScanOnce(wifi, nullptr, 2).size(), 2u) << "limited to the caller's slots";

  std::vector<SCAN_ENTRY> entries(4);
  // 77 is a value no call here would produce; finding it again proves that count was not written.
  DWORD count = 77;
  EXPECT_FALSE(wifi.GetBSSIDs(u"WLAN9", entries.data(), sizeof(SCAN_ENTRY) * 4, count));
  EXPECT_EQ(count, 77u);
  EXPECT_TRUE(HasTrace("CWifiVarn::GetBSSIDs: failed to get list. Err: 2"));
  // Unlike a failed query, a missing output array does set the count, to 0.
  EXPECT_FALSE(wifi.GetBSSIDs(u"WLAN1", nullptr, 0, count));
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(HasTrace("CWifiVarn::GetBSSIDs: null pointer."));

  EXPECT_FALSE(wifi.RefreshBSSIDs(u""));
  EXPECT_TRUE(HasTrace("CWifiVarn::RefreshBSSIDs: failed. Err: 2"));
  EXPECT_TRUE(wifi.RefreshBSSIDs(u"WLAN1"));
  EXPECT_TRUE(HasTrace("CWifiVarn::RefreshBSSIDs: succeeded."));

  // Without a driver session every query fails and the caller's count stays as it was.
  wifi.CloseDriver();
  // Set again because the null pointer call above left it at 0.
  count = 77;
  EXPECT_FALSE(wifi.GetBSSIDs(u"WLAN1", entries.data(), sizeof(SCAN_ENTRY) * 4, count));
  EXPECT_EQ(count, 77u);
  EXPECT_FALSE(wifi.RefreshBSSIDs(u"WLAN1"));
}

TEST_F(Scan, TracesOneEntry) {
  radio->list = EncodeBssidList({TestNetwork(0xE1, "Net", Ies({kRsn}))});
  CWifiVarn wifi;
  ScanOnce(wifi);
  // The one element starts at 12 (0xc), is 22 (0x16) bytes with its head and ends at 34 (0x22), so
  // the walk loops once.
  const std::vector<std::string> expected = {
      "CWifiVarn::GetBSSIDs: received 1 entries.",
      "CWifiVarn::GetBSSIDs: processing entry: 1 of 1",
      "CWifiVarn::GetBSSIDs: Current MAC is 0012a9f3c4e1",
      "CWifiVarn::GetBSSIDs: GetAuthMode starting: ie_len: 34",
      "CWifiVarn::GetAuthModeFromIEs: looping. Pos: 0000000c, ielen: 00000016, End: 00000022",
      "CWifiVarn::GetBSSIDs: GetAuthMode result: ",
      "CWifiVarn::GetBSSIDs: processed one entry.",
      "CWifiVarn::GetBSSIDs: returning.",
  };
  // Traces from before the read are skipped; from the first expected line to the end the match
  // must be exact, so an extra line fails too.
  const auto first = std::find(traces.begin(), traces.end(), expected[0]);
  ASSERT_NE(first, traces.end());
  EXPECT_EQ(std::vector<std::string>(first, traces.end()), expected);
}

TEST_F(Scan, PreferredAddressOfTheAssociatedAccessPoint) {
  CWifiVarn wifi;
  BYTE address[6] = {9, 9, 9, 9, 9, 9};
  // True with no bytes returned leaves the buffer alone, so the result by itself does not tell a
  // caller that an address was written.
  EXPECT_TRUE(wifi.GetPreferredMACAddress(u"WLAN1", address));
  EXPECT_EQ(address[0], 9) << "no bytes: the buffer stays";
  EXPECT_TRUE(HasTrace("DeviceIoControl returned zero bytes of data in CWifiVarn::GetPreferredMACAddress"));

  EXPECT_FALSE(wifi.GetPreferredMACAddress(u"NOPE1", address));
  EXPECT_EQ(address[0], 9);
  EXPECT_TRUE(HasTrace("CWifiVarn::GetPreferredMACAddress finished: DeviceIoControl returned zero value. Err: 2"));

  radio->associated = std::array<BYTE, 6>{0x00, 0x12, 0xA9, 0xF3, 0xC4, 0xE1};
  EXPECT_TRUE(wifi.GetPreferredMACAddress(u"WLAN1", address));
  EXPECT_EQ(0, std::memcmp(address, radio->associated->data(), 6));
  EXPECT_TRUE(HasTrace("CWifiVarn::GetPreferredMACAddress succeeded."));
}

// Dense places: a list beyond 8192 bytes grows the kept buffer (up to 1 MiB) within the same call.
TEST_F(Scan, GrowsTheListBufferForDensePlaces) {
  std::vector<BssDescription> many;
  // More networks than the 128 slots. Each has 157 bytes of elements, whose 120 trailing zeros
  // read as 60 empty ones and must not undo the RSN found before them.
  for (int i = 0; i < 150; ++i) {
    BssDescription d = TestNetwork(static_cast<BYTE>(i), "Street", Ies({El(0, {'S'}), kRsn, std::vector<BYTE>(120, 0)}));
    d.bssid[4] = static_cast<BYTE>(i >> 8);
    many.push_back(d);
  }
  radio->list = EncodeBssidList(many);
  // Makes sure the list is large enough to force growth; with a smaller one the test would pass
  // without trying it.
  ASSERT_GT(radio->list.size(), 8192u * 3);
  CWifiVarn wifi;
  auto entries = ScanOnce(wifi);
  ASSERT_EQ(entries.size(), 128u) << "the scan cycle's 128 slots";
  EXPECT_EQ(entries[127].MacAddress[5], 127);
  EXPECT_EQ(entries[127].Security, 6u);
  EXPECT_EQ(ScanOnce(wifi).size(), 128u) << "the grown buffer serves again";

  // A size past 1 MiB is not believed.
  radio->list = EncodeBssidList(std::vector<BssDescription>(4000, many[0]));
  // An entry takes at least 116 fixed bytes and 157 of elements, so 4000 of them come to 1,092,000
  // or more, above the limit of 1,048,576.
  ASSERT_GT(radio->list.size(), 1024u * 1024);
  // Starts as true, so the false expected below must come from the scan.
  bool ok = true;
  ScanOnce(wifi, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(HasTrace("CWifiVarn::GetBSSIDs: failed to get list. Err: 122"));
}

// The scan cycle's buffer grows to the list's item count, so that every entry is decoded, and is
// kept: the next read of as many entries reuses it. An item count that the list's bytes cannot
// hold grows it no further than those bytes could.
TEST_F(Scan, AGrowingBufferTakesEveryEntryAndIsKept) {
  std::vector<BssDescription> many;
  for (int i = 0; i < 300; ++i) {
    many.push_back(TestNetwork(static_cast<BYTE>(i), "Street"));
    many.back().bssid[4] = static_cast<BYTE>(i >> 8);
  }
  radio->list = EncodeBssidList(many);
  CWifiVarn wifi;
  std::vector<SCAN_ENTRY> entries(128);
  DWORD count = 0;
  auto read = [&] {
    wifi.RefreshBSSIDs(u"WLAN1");
    DeviceClock::Advance(static_cast<DWORD>(radio->scanMs));
    return wifi.GetBSSIDs(u"WLAN1", entries, count);
  };
  ASSERT_TRUE(read());
  ASSERT_EQ(count, 300u);
  EXPECT_EQ(entries[299].MacAddress[4], 1);
  EXPECT_EQ(entries[299].MacAddress[5], 299 & 0xFF);
  EXPECT_TRUE(HasTrace("CWifiVarn::GetBSSIDs: received 300 entries."));
  const SCAN_ENTRY* kept = entries.data();
  ASSERT_TRUE(read());
  EXPECT_EQ(count, 300u);
  EXPECT_EQ(entries.data(), kept) << "the grown buffer serves again";

  std::vector<BYTE> claims = EncodeBssidList({TestNetwork(1), TestNetwork(2), TestNetwork(3)});
  const ULONG huge = 0xFFFFFFFF;
  std::memcpy(claims.data(), &huge, 4);
  radio->list = claims;
  entries.clear();
  ASSERT_TRUE(read());
  EXPECT_EQ(count, 3u);
  EXPECT_LE(entries.size(), claims.size() / NDIS_WLAN_BSSID_EX_FIXED);
}

// Out of memory while growing the kept buffer is a failed read like a list that does not fit, and
// the adapter's lock is free afterwards for every thread.
TEST_F(Scan, AFailedGrowthFailsTheReadAndReleasesTheLock) {
  std::vector<BssDescription> many;
  // 120 networks overflow the first buffer but still fit the 128 slots, so the last check can
  // expect every one.
  for (int i = 0; i < 120; ++i)
    many.push_back(TestNetwork(static_cast<BYTE>(i), "Street", Ies({El(0, {'S'}), std::vector<BYTE>(120, 0)})));
  radio->list = EncodeBssidList(many);
  ASSERT_GT(radio->list.size(), 8192u);
  CWifiVarn wifi;
  // Set after the list and the adapter exist, to the exact size of the request head plus the list.
  // If growth asked for another size, nothing would fail and the check on ok would report it.
  g_failAllocationsOf = NDISUIO_REQUEST_HEAD + radio->list.size();  // the grown buffer's size
  bool ok = true;
  ScanOnce(wifi, &ok);
  // Cleared before the checks, which allocate memory themselves, and before the later scan that
  // has to grow the buffer.
  g_failAllocationsOf = 0;
  EXPECT_FALSE(ok);
  EXPECT_TRUE(HasTrace("CWifiVarn::GetBSSIDs: failed to get list. Err: 122"));
  bool refreshed = false;
  // Another thread is needed, since a lock that its owner may enter again would not show itself
  // here. Joining it makes refreshed ready to read.
  std::thread other([&] { refreshed = wifi.RefreshBSSIDs(u"WLAN1"); });  // blocks if the lock was kept
  other.join();
  EXPECT_TRUE(refreshed);
  EXPECT_EQ(ScanOnce(wifi).size(), 120u) << "the next read grows the buffer";
}

// Bad driver data: decoding ends at an entry whose Length cannot be right, and elements are cut
// to their entry.
TEST_F(Scan, BadLengthsEndTheWalkSafely) {
  const std::vector<BYTE> good = EncodeBssidList({TestNetwork(1), TestNetwork(2), TestNetwork(3)});
  // The list is a four-byte item count followed by three entries of equal size, so the second
  // starts at 4 + entry.
  const std::size_t entry = (good.size() - 4) / 3;
  // Works on a copy, so good stays intact for the next case. The offset is in bytes: 0 is the item
  // count and 4 the first Length.
  auto setLength = [](std::vector<BYTE> list, std::size_t at, ULONG length) {
    std::memcpy(list.data() + at, &length, 4);
    return list;
  };
  // Decoded is the number of entries before the bad one. A zero Length would keep the walk in
  // place, 115 is one below the fixed part of 116, and an item count is believed only as far as
  // the bytes reach.
  struct Case {
    const char* what;
    std::vector<BYTE> list;
    std::size_t decoded;
  } cases[] = {
      {"second Length zero", setLength(good, 4 + entry, 0), 1},
      {"second Length below the fixed part", setLength(good, 4 + entry, 115), 1},
      {"first Length past the returned bytes", setLength(good, 4, 100000), 0},
      {"more items than entries", setLength(good, 0, 50), 3},
      {"huge item count", setLength(good, 0, 0xFFFFFFFF), 3},
  };
  CWifiVarn wifi;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    radio->list = c.list;
    EXPECT_EQ(ScanOnce(wifi).size(), c.decoded);
  }

  // IELength beyond its entry: cut to the entry, whose elements still tell WPA2.
  std::vector<BYTE> list = EncodeBssidList({TestNetwork(1, "N", Ies({kRsn})), TestNetwork(2)});
  // Only IELength of the first entry changes; its Length still leads to the second, which must
  // come through untouched.
  list = setLength(list, 4 + offsetof(NDIS_WLAN_BSSID_EX, IELength), 0x7FFFFFFF);
  radio->list = list;
  const auto entries = ScanOnce(wifi);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Security, 6u);
  EXPECT_EQ(entries[1].MacAddress[5], 2);
}

// A list cut at any byte gives exactly the entries that lie wholly within what was returned.
TEST_F(Scan, TruncatedListsGiveTheWholeEntriesOnly) {
  const std::vector<BYTE> full = EncodeBssidList(
      {TestNetwork(1, "One", Ies({kWpa})), TestNetwork(2, "Two", Ies({kHiddenName, kRsn})), TestNetwork(3, "Three")});
  // Offsets just past each entry, found by following the Length fields from byte 4.
  std::vector<std::size_t> ends;
  for (std::size_t pos = 4; pos < full.size();) {
    ULONG length;
    std::memcpy(&length, full.data() + pos, 4);
    pos += length;
    ends.push_back(pos);
  }
  SetTraceEnabled(false);
  CWifiVarn wifi;
  // Runs from no bytes, where even the item count is missing, up to the full list.
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    radio->list.assign(full.begin(), full.begin() + static_cast<long>(cut));
    // An entry is whole when its end is not beyond the cut: with ends at 200 and 400, a cut at 399
    // gives 1 and at 400 gives 2. The item count still claims three throughout.
    const std::size_t whole = static_cast<std::size_t>(std::count_if(ends.begin(), ends.end(), [&](std::size_t e) { return e <= cut; }));
    ASSERT_EQ(ScanOnce(wifi).size(), whole) << cut;
  }
}

// Random bytes, straight and behind a plausible head, through the driver and decoded from an
// exact-size copy: never a read outside the bytes, never a crash, never more than asked.
TEST_F(Scan, RandomListsNeverReadOutside) {
  SetTraceEnabled(false);
  // A fixed seed gives the same bytes on every run, so a failing round can be repeated.
  std::mt19937 random(20240521);
  CWifiVarn wifi;
  std::vector<SCAN_ENTRY> entries(128);
  for (int round = 0; round < 400; ++round) {
    std::vector<BYTE> bytes(random() % 1200);
    for (auto& b : bytes) b = static_cast<BYTE>(random());
    // Purely random bytes would mostly be refused at the first Length, so odd rounds get 0 to 5
    // items and a first Length of 116 to 415, which leads the decoder further in.
    if (round % 2 && bytes.size() >= 8) {
      const ULONG items = random() % 6;
      const ULONG length = 116 + random() % 300;
      std::memcpy(bytes.data(), &items, 4);
      std::memcpy(bytes.data() + 4, &length, 4);
    }
    radio->list = bytes;
    // No entry is shorter than 116 bytes, so at most 1199 / 116 = 10 can come out.
    ASSERT_LE(ScanOnce(wifi).size(), bytes.size() / 116);

    std::unique_ptr<BYTE[]> exact(new BYTE[bytes.size() + 1]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    // Called directly on the block, with neither the driver nor the adapter's kept buffer in
    // between.
    const DWORD n = CWifiVarn::DecodeBSSIDList(exact.get(), static_cast<DWORD>(bytes.size()), entries.data(), 128);
    // A name has at most 32 units before its terminator, whatever the bytes were.
    for (DWORD i = 0; i < n; ++i) ASSERT_LE(std::char_traits<char16_t>::length(entries[i].Ssid), 32u);
  }
}

// The fallback works byte by byte, not for the whole text: in E9 74 C3 A9 the first byte starts no
// valid sequence and becomes é from Windows-1252, while C3 A9 is still read as UTF-8.
TEST(CodePage, DecodesUtf8AndFallsBackToWindows1252) {
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"plain", u"plain"},
      {"\xD0\x9A\xD0\xB0\xD1\x84\xD0\xB5", u"Кафе"},
      {"\xE5\x92\x96\xE5\x95\xA1", u"咖啡"},
      {"\xF0\x9F\x93\xB6", u"\U0001F4F6"},
      {"Caf\xE9", u"Café"},
      {"\x80\x8A\x9F\x81", u"€ŠŸ\u0081"},
      {"\xC3", u"Ã"},                          // truncated sequence
      {"\xC0\xAF", u"À¯"},                     // overlong form
      {"\xED\xA0\x80", u"í\u00A0€"},            // an encoded surrogate is not UTF-8
      {"\xE5\x92", u"å’"},                     // truncated three-byte sequence
      {"\xC1\xBF", u"Á¿"},                     // overlong two-byte form
      {"\xE0\x80\x80", u"à€€"},                // overlong three-byte form
      {"\xEF\xBF\xBD\xED\x9F\xBF", u"\uFFFD\uD7FF"},  // around the surrogates
      {"\xE9t\xC3\xA9", u"été"},                // mixed
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    WCHAR out[40] = {};
    const int n = MultiByteToWideChar(CP_ACP, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), out, 40);
    // Built with the returned length, so a zero inside the text is compared and does not end it.
    EXPECT_EQ(std::u16string(out, static_cast<std::size_t>(n)), c.text) << c.bytes;
    // With no output buffer the call returns the units needed, which must equal what the real
    // conversion wrote.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), nullptr, 0), n);
  }
  WCHAR small[2];
  // Three units do not fit into two, which gives 0 and an error instead of a shortened text.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4) << "with the terminator";
  // The text would not fit here either, yet the error reported is the one for the unsupported code
  // page.
  EXPECT_EQ(MultiByteToWideChar(1251, 0, "abc", 3, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace

// Stands outside the namespace because a replacement must be global. The size is compared for
// equality, so other allocations go on while one is made to fail, and the atomic lets other
// threads allocate meanwhile.
void* operator new(std::size_t size) {
  const std::size_t fail = g_failAllocationsOf.load();
  if (fail != 0 && size == fail) throw std::bad_alloc();
  // malloc may return null for 0 bytes, but new must give a real pointer, so one byte is
  // requested.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The replacement new takes its memory from malloc, so its delete gives it back there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
// The compiler may pick the sized form, so it too must end in free.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
