// The kernel's scan results, as nl80211 messages, read by the adapter object as the program reads
// any driver's list: what the user sees of an open, a WPA2, a WPA, a hidden and an ad hoc network.
#include "platform/ndis/nl80211/radio_nl80211.h"
#include "tests/platform/ndis/nl80211_messages.h"
#include "tests/src/wifi/wifi_fixture.h"

namespace {

using namespace nltest;
using Nl80211Scan = WifiTest;

std::vector<BYTE> ListOf(const std::vector<BssAttrs>& bsses) {
  std::vector<Nl80211Bss> parsed;
  for (const auto& b : bsses) {
    Nl80211Bss p;
    EXPECT_TRUE(Parse(ScanResultMessage(b), p));
    parsed.push_back(p);
  }
  return BuildBssidList(parsed, kNl80211FreshnessMs);
}

TEST_F(Nl80211Scan, NetworksDecodeAsOnTheDevice) {
  auto hidden = AccessPoint({2, 0, 0, 0, 0, 2}, "", Rsn(), 0x0411);
  hidden.Set(Value<std::int32_t>(NL80211_BSS_SIGNAL_MBM, -2050));
  auto peer = AccessPoint({2, 0, 0, 0, 0, 4}, "party", {}, 0x0002);
  peer.Set(Value<std::uint32_t>(NL80211_BSS_FREQUENCY, 2412));
  radio->list = ListOf({AccessPoint({2, 0, 0, 0, 0, 0}, "open-net"), AccessPoint({2, 0, 0, 0, 0, 1}, "wpa2-net", Rsn(), 0x0411),
                        hidden, AccessPoint({2, 0, 0, 0, 0, 3}, "wpa-net", WpaVendor(), 0x0411), peer});
  CWifiVarn wifi;
  const auto entries = ScanOnce(wifi);
  ASSERT_EQ(entries.size(), 5u);
  struct Want {
    std::u16string name;
    LONG rssi;
    ULONG channel, mode, security;
  } const want[] = {{u"open-net", -42, 6, 1, 0},
                    {u"wpa2-net", -42, 6, 1, 6},
                    {u"NoName-020000000002", -21, 6, 1, 6},
                    {u"wpa-net", -42, 6, 1, 3},
                    {u"party", -42, 1, 0, 0}};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::u16string(entries[i].Ssid), want[i].name);
    EXPECT_EQ(entries[i].Rssi, want[i].rssi);
    EXPECT_EQ(entries[i].Channel, want[i].channel);
    EXPECT_EQ(entries[i].InfrastructureMode, want[i].mode);
    EXPECT_EQ(entries[i].Security, want[i].security);
  }
}

// More networks than the list buffer holds: the adapter object's buffer grows; the decode is unchanged.
TEST_F(Nl80211Scan, DensePlacesFillTheWholeArray) {
  std::vector<BssAttrs> bsses;
  for (int i = 0; i < 300; ++i)
    bsses.push_back(AccessPoint({2, 0, 0, 0, static_cast<BYTE>(i >> 8), static_cast<BYTE>(i)}, "n" + std::to_string(i), Rsn()));
  radio->list = ListOf(bsses);
  ASSERT_GT(radio->list.size(), 8192u);
  CWifiVarn wifi;
  const auto entries = ScanOnce(wifi);
  ASSERT_EQ(entries.size(), 128u);
  EXPECT_EQ(std::u16string(entries[127].Ssid), u"n127");
  EXPECT_EQ(entries[127].Security, 6u);
  EXPECT_EQ(entries[127].MacAddress[5], 127);
}

}  // namespace
