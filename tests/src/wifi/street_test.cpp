// The built-in street through the real devices: every network of the scenario is decoded with the
// name, channel, mode, security and signal the scenario gives it.
#include <map>
#include <set>

#include "platform/base/ustring.h"
#include "platform/ndis/sim/scenario.h"
#include "tests/src/wifi/wifi_fixture.h"

namespace {

// The name a scanner shows: UTF-8, or byte by byte as Windows-1252 for old firmware's names
// (the default street's one such name uses Latin-1 letters only).
std::u16string ExpectedName(const ScenarioNetwork& n) {
  if (n.hidden != SimHidden::No) {
    char text[20];
    const auto& m = n.bssid;
    std::snprintf(text, sizeof text, "NoName-%02x%02x%02x%02x%02x%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    return Utf8ToUtf16(text);
  }
  const std::string bytes(n.ssid.begin(), n.ssid.end());
  std::u16string text = Utf8ToUtf16(bytes);
  if (text.find(u'\uFFFD') == std::u16string::npos) return text;
  return std::u16string(n.ssid.begin(), n.ssid.end());
}

DWORD ExpectedSecurity(SimSecurity s) {
  switch (s) {
    case SimSecurity::Open: return 0;
    case SimSecurity::Wep: return 1;
    case SimSecurity::Wpa: return 3;
    case SimSecurity::Wpa2: return 6;
    case SimSecurity::Wpa3: return 6;      // an RSN element, as WPA2
    case SimSecurity::WpaWpa2: return 3;   // the WPA element comes last and wins
  }
  return 99;
}

class Street : public WifiTest {
 protected:
  void SetUp() override {
    WifiTest::SetUp();
    SetTraceEnabled(false);
    std::string error;
    ASSERT_TRUE(InstallRadio(u"sim", error)) << error;
    ASSERT_TRUE(ParseScenario(DefaultScenarioJson(), "built-in", scenario, error)) << error;
  }
  Scenario scenario;
};

TEST_F(Street, ListsTheWirelessAdaptersInServiceOrder) {
  CWifiVarn wifi;
  WCHAR list[1024];
  DWORD size = sizeof list;
  ASSERT_TRUE(wifi.GetAdapters(list, size));
  EXPECT_EQ(std::u16string(list), u"WLAN1,WLAN2");
  EXPECT_EQ(size, 22u);
}

TEST_F(Street, TenMinutesOfScansDecodeEveryNetwork) {
  CWifiVarn wifi;
  std::map<MacAddress, std::size_t> index;
  for (std::size_t i = 0; i < scenario.networks.size(); ++i) index[scenario.networks[i].bssid] = i;
  std::map<std::size_t, int> sightings;
  std::set<MacAddress> associated;
  std::vector<SCAN_ENTRY> entries(128);
  ULONGLONG scanStarted = 0;
  bool scanning = false;
  for (int tick = 0; tick < 300; ++tick) {  // the scan cycle at its 2-second speed
    DWORD count = 0;
    ASSERT_TRUE(wifi.GetBSSIDs(u"WLAN1", entries.data(), static_cast<DWORD>(entries.size() * sizeof(SCAN_ENTRY)), count));
    if (!scanning) {
      EXPECT_EQ(count, 0u);
    }
    for (DWORD k = 0; k < count; ++k) {
      const SCAN_ENTRY& e = entries[k];
      MacAddress mac;
      std::copy(e.MacAddress, e.MacAddress + 6, mac.begin());
      ASSERT_EQ(index.count(mac), 1u);
      const std::size_t i = index[mac];
      const ScenarioNetwork& n = scenario.networks[i];
      SCOPED_TRACE(Utf16ToUtf8(ExpectedName(n)));
      EXPECT_EQ(std::u16string(e.Ssid), ExpectedName(n));
      EXPECT_EQ(e.Channel, static_cast<ULONG>(n.channel));
      EXPECT_EQ(e.InfrastructureMode, n.adhoc ? 0u : 1u);
      EXPECT_EQ(e.Security, ExpectedSecurity(n.security));
      EXPECT_EQ(std::optional<LONG>(e.Rssi), SignalAt(scenario, i, scanStarted + scenario.scanMs));
      ++sightings[i];
    }
    BYTE address[6] = {};
    ASSERT_TRUE(wifi.GetPreferredMACAddress(u"WLAN1", address));
    MacAddress a;
    std::copy(address, address + 6, a.begin());
    if (a != MacAddress{}) associated.insert(a);

    ASSERT_TRUE(wifi.RefreshBSSIDs(u"WLAN1"));
    scanStarted = DeviceClock::Now();
    scanning = true;
    DeviceClock::Advance(2000);
  }
  for (std::size_t i = 0; i < scenario.networks.size(); ++i) {
    EXPECT_GT(sightings[i], 0) << Utf16ToUtf8(ExpectedName(scenario.networks[i]));
  }
  // The adapter roamed between the two access points of the home network.
  EXPECT_EQ(associated.size(), 2u);
}

}  // namespace
