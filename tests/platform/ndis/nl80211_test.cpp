// The nl80211 source's reading of the kernel's messages, checked against the driver entries they
// must become, and the real source on whatever machine runs the tests.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/kernel/devices.h"
#include "platform/kernel/files.h"
#include "platform/ndis/nl80211/radio_nl80211.h"
#include "tests/platform/ndis/list_entries.h"
#include "tests/platform/ndis/nl80211_messages.h"

namespace {

using namespace nltest;

// The 0x02 in the first byte marks a locally administered address, so this one belongs to no
// manufacturer.
constexpr std::array<BYTE, 6> kAp = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};

ListEntry EntryOf(const Nl80211Bss& bss) {
  auto entries = ListEntries(EncodeBssidList({bss.entry}));
  return entries.at(0);
}

// Builds the 12 bytes in front of the elements, low byte first: eight of timestamp, two of
// interval, two of capability. Fixed(99, 100, 0x0411) gives 63 00 00 00 00 00 00 00, 64 00, 11 04.
std::vector<BYTE> Fixed(std::uint64_t tsf, std::uint16_t interval, std::uint16_t capability) {
  std::vector<BYTE> b;
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<BYTE>(tsf >> (8 * i)));
  b.push_back(static_cast<BYTE>(interval));
  b.push_back(static_cast<BYTE>(interval >> 8));
  b.push_back(static_cast<BYTE>(capability));
  b.push_back(static_cast<BYTE>(capability >> 8));
  return b;
}

// Looks for a fragment in the reported problems, so a test pins down which fault was named without
// fixing the full wording.
bool Mentions(const std::vector<std::string>& problems, const std::string& word) {
  return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.find(word) != p.npos; });
}

TEST(Nl80211Message, AnAccessPointBecomesItsDriverEntry) {
  const auto elements = Concat({Ssid("wpa2-net"), Rates(), ExtendedRates(), Rsn()});
  auto bss = AccessPoint(kAp, "wpa2-net", Rsn(), 0x0411);
  bss.Set(Value<std::uint32_t>(NL80211_BSS_STATUS, NL80211_BSS_STATUS_ASSOCIATED));
  Nl80211Bss parsed;
  std::vector<std::string> problems;
  ASSERT_TRUE(Parse(ScanResultMessage(bss, 5), parsed, &problems));
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(parsed.ifindex, 5u);
  EXPECT_EQ(parsed.seenMsAgo, 120u);
  EXPECT_TRUE(parsed.associated);

  const ListEntry e = EntryOf(parsed);
  EXPECT_EQ(0, std::memcmp(e.head.MacAddress, kAp.data(), 6));
  EXPECT_EQ(e.head.Ssid.SsidLength, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.head.Ssid.Ssid), 8), "wpa2-net");
  EXPECT_EQ(e.head.Ssid.Ssid[8], 0);
  EXPECT_EQ(e.head.Rssi, -42);
  EXPECT_EQ(e.head.Configuration.DSConfig, 2437000u);
  EXPECT_EQ(e.head.Configuration.BeaconPeriod, 100u);
  EXPECT_EQ(e.head.Privacy, 1u);
  EXPECT_EQ(e.head.InfrastructureMode, Ndis802_11Infrastructure);
  const BYTE rates[16] = {0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24, 0x30, 0x48, 0x60, 0x6C};
  EXPECT_EQ(0, std::memcmp(e.head.SupportedRates, rates, 16));
  EXPECT_EQ(e.ies, Concat({Fixed(0x0102030405060708ull, 100, 0x0411), elements}));
}

TEST(Nl80211Message, ProbeResponseElementsWinElseTheBeacons) {
  const auto beacon = Concat({Ssid(""), Rsn()});
  const auto probe = Concat({Ssid("hidden-net"), Rsn()});
  auto bss = AccessPoint(kAp, "x");
  // The beacon's time of 99 differs from the main timestamp, so the expected body shows which of
  // the two was used.
  bss.Set({NL80211_BSS_BEACON_IES, beacon}).Set(Value<std::uint64_t>(NL80211_BSS_BEACON_TSF, 99));

  // Without the kernel's mark, the main element list may be anything: the beacon's are taken, with their time.
  bss.Set({NL80211_BSS_INFORMATION_ELEMENTS, probe});
  Nl80211Bss parsed;
  ASSERT_TRUE(Parse(ScanResultMessage(bss), parsed));
  EXPECT_EQ(EntryOf(parsed).ies, Concat({Fixed(99, 100, 0x0401), beacon}));
  EXPECT_EQ(parsed.entry.ssidLength, 0u);

  // An attribute without content: its presence alone is the mark that the main element list came
  // from a probe response.
  bss.Set({NL80211_BSS_PRESP_DATA, {}});
  // `parsed` is used again without a reset, so each call must replace what the last one left: the
  // name length goes from 0 to 10 here and back with the beacon's list below.
  ASSERT_TRUE(Parse(ScanResultMessage(bss), parsed));
  EXPECT_EQ(EntryOf(parsed).ies, Concat({Fixed(0x0102030405060708ull, 100, 0x0401), probe}));
  EXPECT_EQ(parsed.entry.ssidLength, 10u);

  // Only beacon elements: those.
  bss.Remove(NL80211_BSS_INFORMATION_ELEMENTS).Remove(NL80211_BSS_PRESP_DATA);
  // The main timestamp is still in the message, yet 99 is expected: the time follows the element
  // list that was chosen.
  ASSERT_TRUE(Parse(ScanResultMessage(bss), parsed));
  EXPECT_EQ(EntryOf(parsed).ies, Concat({Fixed(99, 100, 0x0401), beacon}));
}

TEST(Nl80211Message, BssWithoutElementsKeepsItsFixedFields) {
  auto bss = AccessPoint(kAp, "x", {}, 0x0011);
  bss.Remove(NL80211_BSS_INFORMATION_ELEMENTS);
  Nl80211Bss parsed;
  std::vector<std::string> problems;
  ASSERT_TRUE(Parse(ScanResultMessage(bss), parsed, &problems));
  EXPECT_TRUE(problems.empty());
  const ListEntry e = EntryOf(parsed);
  EXPECT_EQ(e.head.Ssid.SsidLength, 0u);
  EXPECT_EQ(e.head.Privacy, 1u);
  EXPECT_EQ(e.ies, Fixed(0x0102030405060708ull, 100, 0x0011));
  const BYTE none[16] = {};
  EXPECT_EQ(0, std::memcmp(e.head.SupportedRates, none, 16));
}

TEST(Nl80211Message, AdHocPeersAndCapabilityBits) {
  struct Case {
    std::uint16_t capability;
    std::optional<std::uint32_t> status;
    ULONG mode, privacy;
    bool associated;
  };
  const Case cases[] = {
      {0x0001, std::nullopt, Ndis802_11Infrastructure, 0, false},
      {0x0002, NL80211_BSS_STATUS_IBSS_JOINED, Ndis802_11IBSS, 0, true},
      {0x0012, NL80211_BSS_STATUS_AUTHENTICATED, Ndis802_11IBSS, 1, false},
      {0x0000, NL80211_BSS_STATUS_ASSOCIATED, Ndis802_11AutoUnknown, 0, true},  // a mesh point
      {0x0010, std::nullopt, Ndis802_11AutoUnknown, 1, false},                    // a secured mesh point
      {0x0003, std::nullopt, Ndis802_11Infrastructure, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capability);
    auto bss = AccessPoint(kAp, "peer", {}, c.capability);
    if (c.status) bss.Set(Value<std::uint32_t>(NL80211_BSS_STATUS, *c.status));
    Nl80211Bss parsed;
    ASSERT_TRUE(Parse(ScanResultMessage(bss), parsed));
    EXPECT_EQ(parsed.entry.infrastructureMode, c.mode);
    EXPECT_EQ(parsed.entry.privacy, c.privacy);
    EXPECT_EQ(parsed.associated, c.associated);
  }
}

TEST(Nl80211Message, SignalFromMbmOrQuality) {
  struct Case {
    std::optional<std::int32_t> mbm;
    std::optional<std::uint8_t> quality;
    LONG dbm;
  };
  // Hundredths of a dBm round to the nearest whole, halves away from zero: -2049 gives -20, -2050
  // gives -21, 149 gives 1. Quality is halved and taken from -100, with 100 as its cap, so 60
  // gives -70 and 255 gives -50. If both are sent the mBm value wins: -9999 with quality 50 gives
  // -100, not -75. With neither, the result is -100.
  const Case cases[] = {
      {-2000, std::nullopt, -20}, {-2049, std::nullopt, -20}, {-2050, std::nullopt, -21}, {-2051, std::nullopt, -21},
      {0, std::nullopt, 0},       {149, std::nullopt, 1},     {-9999, 50, -100},         {std::nullopt, 0, -100},
      {std::nullopt, 60, -70},    {std::nullopt, 100, -50},   {std::nullopt, 255, -50},  {std::nullopt, std::nullopt, -100},
  };
  for (const auto& c : cases) {
    auto bss = AccessPoint(kAp, "x");
    // AccessPoint brings its own signal of -42 dBm, which would hide the cases that send quality
    // alone or nothing.
    bss.Remove(NL80211_BSS_SIGNAL_MBM);
    if (c.mbm) bss.Set(Value<std::int32_t>(NL80211_BSS_SIGNAL_MBM, *c.mbm));
    if (c.quality) bss.Set(Value<std::uint8_t>(NL80211_BSS_SIGNAL_UNSPEC, *c.quality));
    Nl80211Bss parsed;
    ASSERT_TRUE(Parse(ScanResultMessage(bss), parsed));
    EXPECT_EQ(parsed.entry.rssi, c.dbm) << (c.mbm ? *c.mbm : -1) << " mBm, quality " << int(c.quality.value_or(0));
  }
  // The smallest 32-bit value, written as a difference because 2147483648 does not fit an int. It
  // is -21474836.48 dBm; rounding by first subtracting 50 in 32 bits would overflow.
  EXPECT_EQ(MbmToDbm(-2147483647 - 1), -21474836);
}

TEST(Nl80211Message, FrequencyInKilohertz) {
  auto bss = AccessPoint(kAp, "x");
  Nl80211Bss parsed;
  bss.Set(Value<std::uint32_t>(NL80211_BSS_FREQUENCY, 5180));
  ASSERT_TRUE(Parse(ScanResultMessage(bss), parsed));
  EXPECT_EQ(parsed.entry.dsConfig, 5180000u);
  EXPECT_EQ(parsed.entry.networkTypeInUse, Ndis802_11OFDM5);
  // The frequency is in MHz and the offset in kHz: 902 * 1000 + 500 = 902500.
  bss.Set(Value<std::uint32_t>(NL80211_BSS_FREQUENCY, 902)).Set(Value<std::uint32_t>(NL80211_BSS_FREQUENCY_OFFSET, 500));
  ASSERT_TRUE(Parse(ScanResultMessage(bss), parsed));
  EXPECT_EQ(parsed.entry.dsConfig, 902500u);
}

// Attributes of the wrong size are left out as if the kernel had not sent them; the BSS stays.
TEST(Nl80211Message, AttributesOfTheWrongSizeAreIgnored) {
  struct Case {
    Attr attr;
    LONG rssi;
    ULONG dsConfig, privacy;
    // Lowest timestamp byte, which is the first byte of the body: 0x08 if the main timestamp was
    // read, 0 if it was left out.
    std::size_t fixedTsfByte0;
  };
  // Too short and too long are treated alike. Each value would show if it were read after all: a
  // capability of 0x11 would set privacy, for example. Left out, the signal falls back to -100,
  // and frequency and timestamp to 0.
  const Case cases[] = {
      {{NL80211_BSS_SIGNAL_MBM, {0x10, 0xF0}}, -100, 2437000, 0, 0x08},
      {{NL80211_BSS_SIGNAL_MBM, std::vector<BYTE>(8, 0)}, -100, 2437000, 0, 0x08},
      {{NL80211_BSS_FREQUENCY, {0x85, 0x09}}, -42, 0, 0, 0x08},
      {{NL80211_BSS_FREQUENCY, std::vector<BYTE>(5, 0x85)}, -42, 0, 0, 0x08},
      {{NL80211_BSS_CAPABILITY, {0x11}}, -42, 2437000, 0, 0x08},
      {{NL80211_BSS_CAPABILITY, {0x11, 0x00, 0x00, 0x00}}, -42, 2437000, 0, 0x08},
      {{NL80211_BSS_TSF, {1, 2, 3, 4}}, -42, 2437000, 0, 0x00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute " << c.attr.type << " of " << c.attr.bytes.size() << " bytes");
    auto bss = AccessPoint(kAp, "x", {}, 0x0001);
    bss.Set(c.attr);
    Nl80211Bss parsed;
    std::vector<std::string> problems;
    ASSERT_TRUE(Parse(ScanResultMessage(bss), parsed, &problems));
    EXPECT_TRUE(Mentions(problems, "bytes instead of"));
    EXPECT_EQ(parsed.entry.rssi, c.rssi);
    EXPECT_EQ(parsed.entry.dsConfig, c.dsConfig);
    EXPECT_EQ(parsed.entry.privacy, c.privacy);
    EXPECT_EQ(parsed.entry.ies.at(0), c.fixedTsfByte0);
  }
}

TEST(Nl80211Message, WithoutAUsableAddressThereIsNoEntry) {
  // The address must be exactly 6 bytes. One byte less or more is refused, and so are 12, which
  // would hold two whole addresses. It is the one BSS attribute these tests show an entry cannot
  // do without.
  for (std::size_t size : {0u, 5u, 7u, 12u}) {
    auto bss = AccessPoint(kAp, "x");
    bss.Set({NL80211_BSS_BSSID, std::vector<BYTE>(size, 0xAA)});
    Nl80211Bss parsed;
    std::vector<std::string> problems;
    EXPECT_FALSE(Parse(ScanResultMessage(bss), parsed, &problems)) << size;
    EXPECT_TRUE(Mentions(problems, "address")) << size;
  }
  auto bss = AccessPoint(kAp, "x");
  bss.Remove(NL80211_BSS_BSSID);
  Nl80211Bss parsed;
  EXPECT_FALSE(Parse(ScanResultMessage(bss), parsed));
}

TEST(Nl80211Message, ElementListsAreCutAfterTheLastWholeElement) {
  // The last element claims 9 bytes of body and has 2: it and only it is dropped.
  const auto whole = Concat({Ssid("cafe"), Rsn()});
  auto bss = AccessPoint(kAp, "x");
  bss.Set({NL80211_BSS_INFORMATION_ELEMENTS, Concat({whole, {221, 9, 0x00, 0x50}})});
  Nl80211Bss parsed;
  std::vector<std::string> problems;
  ASSERT_TRUE(Parse(ScanResultMessage(bss), parsed, &problems));
  EXPECT_TRUE(Mentions(problems, "runs past"));
  EXPECT_EQ(EntryOf(parsed).ies, Concat({Fixed(0x0102030405060708ull, 100, 0x0401), whole}));
  EXPECT_EQ(parsed.entry.ssidLength, 4u);

  // A name element that runs past the list: no name at all.
  bss.Set({NL80211_BSS_INFORMATION_ELEMENTS, {0, 8, 'a', 'b'}});
  ASSERT_TRUE(Parse(ScanResultMessage(bss), parsed));
  EXPECT_EQ(parsed.entry.ssidLength, 0u);
  // Just the fixed fields: the broken element was the whole list.
  EXPECT_EQ(parsed.entry.ies.size(), 12u);

  // An oversized list keeps its whole elements up to the limit; a name longer than 32 keeps 32.
  std::vector<BYTE> big = Element(0, std::vector<BYTE>(40, 'n'));
  while (big.size() < 6000) big = Concat({big, Element(221, std::vector<BYTE>(200, 0x11))});
  bss.Set({NL80211_BSS_INFORMATION_ELEMENTS, big});
  ASSERT_TRUE(Parse(ScanResultMessage(bss), parsed, &problems));
  EXPECT_TRUE(Mentions(problems, "cut"));
  EXPECT_LE(parsed.entry.ies.size(), 12 + kNl80211MaxElementBytes);
  // The cut may cost less than one filler element of 2 + 200 bytes. Losing more would mean that an
  // element which still fitted was dropped.
  EXPECT_GT(parsed.entry.ies.size(), 12 + kNl80211MaxElementBytes - 202);
  EXPECT_EQ(parsed.entry.ssidLength, 32u);
  // What is kept is still a list of whole elements.
  std::size_t pos = 12;
  while (pos < parsed.entry.ies.size()) pos += 2 + parsed.entry.ies[pos + 1];
  // The walk lands exactly on the end only if the last element is whole; a remnant would carry
  // `pos` past it.
  EXPECT_EQ(pos, parsed.entry.ies.size());
}

TEST(Nl80211Message, MalformedMessagesGiveNoEntry) {
  const auto good = ScanResultMessage(AccessPoint(kAp, "x"));
  Nl80211Bss parsed;
  std::vector<std::string> problems;
  // Cut anywhere: never read past the bytes; the netlink length no longer fits.
  for (std::size_t size = 0; size < good.size(); ++size)
    EXPECT_FALSE(ParseBssMessage(good.data(), size, parsed, problems)) << size;
  EXPECT_FALSE(ParseBssMessage(nullptr, 100, parsed, problems));

  // The content is well formed, but the command is not the one scan results arrive with, so it
  // must not be taken for a BSS.
  EXPECT_FALSE(Parse(ScanResultMessage(AccessPoint(kAp, "x"), 3, NL80211_CMD_GET_SCAN), parsed));

  // A message whose BSS nest claims more than the message holds.
  auto bad = good;
  // 16 bytes of netlink header, 4 of generic netlink header, then two attributes of 4 bytes header
  // and 4 bytes value each: the nest starts at 36. A change of order in ScanResultMessage moves
  // it.
  const std::size_t nest = NLMSG_HDRLEN + GENL_HDRLEN + 8 + 8;  // after the generation and the index
  // Stops the test if the offset is off, before the wrong bytes are overwritten. An attribute
  // starts with two bytes of length and then two of type, low byte first here, so this is the low
  // byte of the type.
  ASSERT_EQ(bad[nest + 2], NL80211_ATTR_BSS);
  bad[nest] = 0xFF;
  bad[nest + 1] = 0xFF;
  EXPECT_FALSE(ParseBssMessage(bad.data(), bad.size(), parsed, problems));

  // Trailing bytes inside the nest that are no attribute: the BSS stays, the fault is named.
  BssAttrs bss = AccessPoint(kAp, "x");
  // Without content the attribute is a bare 4-byte header at the very end of the message, so its
  // length is the fourth byte from the end.
  bss.Set({NL80211_BSS_PAD, {}});
  auto trailing = ScanResultMessage(bss);
  problems.clear();
  // Turn the last (empty) attribute into 4 bytes claiming 200.
  trailing[trailing.size() - 4] = 200;
  ASSERT_TRUE(ParseBssMessage(trailing.data(), trailing.size(), parsed, problems));
  EXPECT_TRUE(Mentions(problems, "run past"));
  EXPECT_EQ(parsed.entry.ssidLength, 1u);
}

TEST(Nl80211Message, MisalignedBytesReadTheSame) {
  const auto message = ScanResultMessage(AccessPoint(kAp, "odd"));
  // One extra byte in front puts the message at an odd address. The parser has to copy its numbers
  // out of the bytes; reading them through cast pointers is undefined there and faults on some
  // processors.
  std::vector<BYTE> shifted(message.size() + 1);
  std::memcpy(shifted.data() + 1, message.data(), message.size());
  Nl80211Bss a, b;
  std::vector<std::string> problems;
  ASSERT_TRUE(ParseBssMessage(message.data(), message.size(), a, problems));
  ASSERT_TRUE(ParseBssMessage(shifted.data() + 1, message.size(), b, problems));
  EXPECT_EQ(EncodeBssidList({a.entry}), EncodeBssidList({b.entry}));
}

TEST(Nl80211Message, InterfacesThatLookForNetworks) {
  struct Case {
    std::uint32_t type;
    bool scans;
  };
  const Case cases[] = {{NL80211_IFTYPE_STATION, true},  {NL80211_IFTYPE_ADHOC, true},
                        {NL80211_IFTYPE_P2P_CLIENT, true}, {NL80211_IFTYPE_AP, false},
                        {NL80211_IFTYPE_MONITOR, false},  {NL80211_IFTYPE_MESH_POINT, false}};
  for (const auto& c : cases) {
    const auto m = InterfaceMessage(4, c.type);
    Nl80211Interface i;
    ASSERT_TRUE(ParseInterfaceMessage(m.data(), m.size(), i));
    EXPECT_EQ(i.ifindex, 4u);
    EXPECT_EQ(ScansForNetworks(i), c.scans) << c.type;
    // One byte short, the length in the netlink header no longer fits, as with the BSS messages.
    EXPECT_FALSE(ParseInterfaceMessage(m.data(), m.size() - 1, i));
  }
  const auto scan = ScanResultMessage(AccessPoint(kAp, "x"));
  Nl80211Interface i;
  EXPECT_FALSE(ParseInterfaceMessage(scan.data(), scan.size(), i));
}

// Makes one parsed reading: `last` tells the addresses apart and `seen` is the age in
// milliseconds, absent if not given. It uses EXPECT_TRUE because gtest's ASSERT macros cannot be
// used in a function that returns a value.
Nl80211Bss Bss(BYTE last, const std::string& name, std::optional<unsigned> seen) {
  auto attrs = AccessPoint({0x02, 0, 0, 0, 0, last}, name);
  attrs.Remove(NL80211_BSS_SEEN_MS_AGO);
  if (seen) attrs.Set(Value<std::uint32_t>(NL80211_BSS_SEEN_MS_AGO, *seen));
  Nl80211Bss b;
  EXPECT_TRUE(Parse(ScanResultMessage(attrs), b));
  return b;
}

std::vector<std::string> Names(const std::vector<BYTE>& list) {
  std::vector<std::string> names;
  for (const auto& e : ListEntries(list)) {
    names.emplace_back(reinterpret_cast<const char*>(e.head.Ssid.Ssid), e.head.Ssid.SsidLength);
    names.back() += "/" + std::to_string(e.head.MacAddress[5]);
  }
  return names;
}

TEST(Nl80211List, StaleEntriesAreAgedOut) {
  // The limit itself is still fresh, one millisecond more is stale, and an entry whose age the
  // kernel did not give is kept.
  const auto list = BuildBssidList({Bss(1, "a", 0), Bss(2, "b", kNl80211FreshnessMs), Bss(3, "c", kNl80211FreshnessMs + 1),
                                    Bss(4, "d", std::nullopt)},
                                   kNl80211FreshnessMs);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a/1", "b/2", "d/4"}));
}

TEST(Nl80211List, OneEntryPerAddress) {
  // A hidden network's beacon and the probe response that named it: the network stays hidden.
  EXPECT_EQ(Names(BuildBssidList({Bss(2, "hidden-net", 10), Bss(1, "open", 5), Bss(2, "", 300)}, 60000)),
            (std::vector<std::string>{"/2", "open/1"}));
  // The order of the readings must not matter. The nameless one wins although it is older, 300 ms
  // against 10, while its neighbour above shows that an entry keeps the place where its address
  // first came up.
  EXPECT_EQ(Names(BuildBssidList({Bss(2, "", 300), Bss(2, "hidden-net", 10)}, 60000)), (std::vector<std::string>{"/2"}));
  // Two named readings of one address: the fresher.
  EXPECT_EQ(Names(BuildBssidList({Bss(2, "old", 900), Bss(2, "new", 10)}, 60000)), (std::vector<std::string>{"new/2"}));
}

TEST(Nl80211List, ThreeHundredNetworks) {
  std::vector<Nl80211Bss> bsses;
  for (int i = 0; i < 300; ++i) {
    auto attrs = AccessPoint({0x02, 0, 0, 0, static_cast<BYTE>(i >> 8), static_cast<BYTE>(i)}, "net-" + std::to_string(i),
                             Rsn());
    attrs.Set(Value<std::int32_t>(NL80211_BSS_SIGNAL_MBM, -3000 - 10 * i));
    Nl80211Bss b;
    ASSERT_TRUE(Parse(ScanResultMessage(attrs), b));
    bsses.push_back(b);
  }
  const auto list = BuildBssidList(bsses, kNl80211FreshnessMs);
  EXPECT_GT(list.size(), 8192u);
  const auto entries = ListEntries(list);
  ASSERT_EQ(entries.size(), 300u);
  for (int i = 0; i < 300; i += 37) {
    EXPECT_EQ(entries[i].head.MacAddress[5], static_cast<BYTE>(i));
    EXPECT_EQ(entries[i].head.Rssi, static_cast<LONG>(-30 - i / 10 - ((i % 10) >= 5 ? 1 : 0)));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entries[i].head.Ssid.Ssid)), "net-" + std::to_string(i));
  }
}

// The real source on this machine: whatever it has, it answers without failing.
TEST(Nl80211Radio, ListsTheMachinesInterfacesWithoutLoopback) {
  Nl80211Radio radio;
  const auto adapters = radio.Adapters();
  for (const auto& a : adapters) EXPECT_NE(a.name, u"lo");
  const auto wireless = radio.WirelessInterfaces();
  std::size_t listedWireless = 0;
  for (const auto& a : adapters) listedWireless += a.wireless;
  // Holds on a machine without a wireless interface too, where both counts are 0.
  EXPECT_EQ(listedWireless, wireless.size());
}

TEST(Nl80211Radio, AnInterfaceThatIsGoneHasNoNetworks) {
  Nl80211Radio radio;
  // The result is the time at which the scan is ready. Getting back the time passed in means there
  // is nothing to wait for.
  EXPECT_EQ(radio.BeginScan(u"fwgone0", 500), 500u);
  EXPECT_EQ(radio.ScanResult(u"fwgone0", 500), EncodeBssidList({}));
  EXPECT_FALSE(radio.AssociatedBssid(u"fwgone0", 500));
  // Linux interface names hold at most 15 characters, so this one cannot exist and gets the same
  // answer as a missing one.
  EXPECT_EQ(radio.BeginScan(u"a-name-much-too-long-for-an-interface", 7), 7u);
}

// The names "NDS0:" gives, as the adapter object reads them.
std::vector<std::u16string> ServiceNames() {
  HANDLE h = CreateFile(u"NDS0:", 0xC0000000, 3, nullptr, OPEN_EXISTING, 0x80, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  std::vector<char16_t> buffer(1024, 0);
  DWORD returned = 0;
  // The size is in bytes: 1024 characters of two bytes each.
  EXPECT_TRUE(DeviceIoControl(h, IOCTL_NDIS_GET_ADAPTER_NAMES, nullptr, 0, buffer.data(), 2048, &returned, nullptr));
  CloseHandle(h);
  std::vector<std::u16string> names;
  // The names stand one behind the other, each with its own zero, and an empty name ends the list.
  // The step uses the name the body has just added, so `names` is never empty when it runs.
  for (const char16_t* p = buffer.data(); *p; p += names.back().size() + 1) names.emplace_back(p);
  return names;
}

TEST(Nl80211Radio, ChosenByNameOrByTheMachine) {
  std::vector<std::string> traces;
  // The sink holds a reference to `traces`, which ends with this test, so the sink is replaced
  // before the test is over. Radio source and tracing are shared by the whole process and are set
  // back with it.
  SetTraceSink([&](std::string_view line) { traces.emplace_back(line); });
  SetTraceEnabled(true);
  std::string error;

  ASSERT_TRUE(InstallRadio(u"nl80211", error)) << error;
  std::vector<std::u16string> machine;
  for (const auto& a : Nl80211Radio().Adapters()) machine.push_back(a.name);
  EXPECT_EQ(ServiceNames(), machine);

  ASSERT_TRUE(InstallRadio(u"", error)) << error;
  // The expected choice depends on the machine, so the test asks the same question and accepts the
  // trace that belongs to the answer.
  const bool wireless = Nl80211HasWirelessInterface();
  const std::string said = wireless ? "InstallRadio: no --radio given; a wireless interface is present, using nl80211"
                                    : "InstallRadio: no --radio given; no wireless interface, using the built-in scenario";
  EXPECT_NE(std::find(traces.begin(), traces.end(), said), traces.end());
  if (!wireless) {
    EXPECT_NE(ServiceNames(), machine);  // the street's adapters
  }

  SetTraceEnabled(false);
  SetTraceSink(nullptr);
  InstallRadioSource(nullptr);
}

}  // namespace
