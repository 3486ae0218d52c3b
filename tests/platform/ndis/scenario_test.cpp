#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <map>
#include <set>

#include "platform/base/ustring.h"
#include "platform/kernel/clock.h"
#include "platform/ndis/radio.h"
#include "platform/ndis/sim/radio_sim.h"
#include "platform/ndis/sim/scenario.h"

namespace {

// The elements of a beacon body by identifier (vendor elements by their OUI and type).
std::multimap<int, std::vector<BYTE>> Elements(const std::vector<BYTE>& body) {
  // A multimap, because one body may hold several elements with the same identifier, vendor
  // elements above all.
  std::multimap<int, std::vector<BYTE>> out;
  // Starts behind the 12 bytes of fixed fields. The first condition makes sure the length byte
  // exists before the second reads it, and an element that runs past the end stops the walk.
  for (std::size_t pos = 12; pos + 2 <= body.size() && pos + 2 + body[pos + 1] <= body.size(); pos += 2 + body[pos + 1]) {
    int key = body[pos];
    // The key takes the fourth body byte, which the length check guarantees: a body of 00 50 F2 01
    // becomes 221001 and one ending in 04 becomes 221004. Shorter vendor elements stay under 221.
    if (key == 221 && body[pos + 1] >= 4) key = 221000 + body[pos + 5];
    out.emplace(key, std::vector<BYTE>(body.begin() + static_cast<long>(pos) + 2,
                                       body.begin() + static_cast<long>(pos) + 2 + body[pos + 1]));
  }
  return out;
}

// For texts that must be valid. A refusal fails the test with the parser's message, but the
// function still returns, so tests check sizes before they index.
Scenario Parse(const std::string& json) {
  Scenario s;
  std::string error;
  EXPECT_TRUE(ParseScenario(json, "t.json", s, error)) << error;
  return s;
}

std::string WithNetwork(const std::string& network) {
  return "{\n  \"adapters\": [{\"name\": \"WLAN1\", \"wireless\": true}],\n  \"networks\": [" + network + "]\n}";
}

TEST(ScenarioFile, MistakesNameFileLineAndField) {
  struct Case {
    std::string json;
    std::string message;
  } cases[] = {
      {"{\n  \"adapters\": [\n    {\"name\": \"WLAN1\",\n     \"wireless\": yes}\n  ]\n}",
       "t.json:4: not valid JSON"},
      {"{\"adapters\": [], \"networks\": [], \"seeed\": 3}", "t.json:1: seeed: unknown field"},
      {"{\n\"adapters\": [],\n\"networks\": 4\n}", "t.json:3: networks: must be a list"},
      {"{\n\"adapters\": [\n{\"name\": \"A1\"}\n],\n\"networks\": []}", "t.json:3: adapters[0].wireless: is missing"},
      {"{\"adapters\": [{\"name\": \"A,1\", \"wireless\": false}], \"networks\": []}",
       "t.json:1: adapters[0].name: must be 1 to 64 characters without commas"},
      {WithNetwork("{\"bssid\": \"00:11:22:33:44\", \"ssid\": \"x\", \"band\": \"2.4\", \"channel\": 1,"
                   " \"security\": \"open\", \"signal\": -50}"),
       "t.json:3: networks[0].bssid: must be an address"},
      {WithNetwork("{\"bssid\": \"00:11:22:33:44:55\", \"ssid\": \"x\", \"band\": \"2.4\",\n \"channel\": 15,"
                   " \"security\": \"open\", \"signal\": -50}"),
       "t.json:4: networks[0].channel: is not a channel of the 2.4 GHz band"},
      {WithNetwork("{\"bssid\": \"00:11:22:33:44:55\", \"ssid\": \"x\", \"band\": \"5\", \"channel\": 36,\n"
                   " \"security\": \"wpa4\", \"signal\": -50}"),
       "t.json:4: networks[0].security: must be one of \"open\", \"wep\", \"wpa\", \"wpa2\", \"wpa3\", \"wpa+wpa2\""},
      {WithNetwork("{\"bssid\": \"00:11:22:33:44:55\", \"ssid\": \"123456789012345678901234567890123\","
                   " \"band\": \"5\", \"channel\": 36, \"security\": \"open\", \"signal\": -50}"),
       "t.json:3: networks[0].ssid: is longer than 32 bytes"},
      {WithNetwork("{\"bssid\": \"00:11:22:33:44:55\", \"ssid\": \"x\", \"band\": \"6\", \"channel\": 1,"
                   " \"security\": \"open\",\n \"signal\": [[0, -50],\n [1000, -60],\n [500, -70]]}"),
       "t.json:6: networks[0].signal[2][0]: keyframe times must not go back"},
      {WithNetwork("{\"bssid\": \"00:11:22:33:44:55\", \"ssid\": \"x\", \"band\": \"2.4\", \"channel\": 1,"
                   " \"security\": \"open\", \"signal\": 5}"),
       "t.json:3: networks[0].signal: must lie between -150 and 0"},
      {"{\"adapters\": [{\"name\": \"WLAN1\", \"wireless\": true, \"associated\": \"00:00:00:00:00:09\"}],"
       " \"networks\": []}",
       "t.json:1: adapters[0].associated: 00:00:00:00:00:09 is not a network of this scenario"},
      {"{\"adapters\": [{\"name\": \"WLAN1\", \"wireless\": true, \"unplugged\": [[100, 100]]}], \"networks\": []}",
       "t.json:1: adapters[0].unplugged[0][1]: must come after the start"},
      {"{\"adapters\": [{\"name\": \"WLAN1\", \"wireless\": true, \"unplugged\": [[0, 500], [400, 900]]}],"
       " \"networks\": []}",
       "t.json:1: adapters[0].unplugged[1][0]: times must not go back"},
      {"{\"adapters\": [{\"name\": \"WLAN1\", \"wireless\": true, \"unplugged\": [5]}], \"networks\": []}",
       "t.json:1: adapters[0].unplugged[0]: must be [from ms, to ms]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Scenario s;
    std::string error;
    EXPECT_FALSE(ParseScenario(c.json, "t.json", s, error));
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << error;
  }
}

TEST(ScenarioFile, AKeyGivenTwiceIsAMistakeAndEveryObjectTakesANote) {
  // Left without its closing brace so that each case can add a field of its own.
  const std::string net = "{\"bssid\": \"00:11:22:33:44:55\", \"ssid\": \"x\", \"band\": \"2.4\", \"channel\": 1,"
                          " \"security\": \"open\", \"signal\": -50";
  struct Case {
    std::string json;
    std::string message;
  } cases[] = {
      {WithNetwork(net + ",\n \"channel\": 6}"), "t.json:4: networks[0].channel: is given twice"},
      {"{\"adapters\": [],\n\"seed\": 1,\n\"networks\": [],\n\"seed\": 2}", "t.json:4: seed: is given twice"},
      {"{\"adapters\": [{\"name\": \"A\", \"wireless\": true,\n \"wireless\": false}], \"networks\": []}",
       "t.json:2: adapters[0].wireless: is given twice"},
      {"{\"adapters\": [{\"name\": \"A\", \"wireless\": true, \"note\": 5}], \"networks\": []}",
       "t.json:1: adapters[0].note: must be a text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Scenario s;
    std::string error;
    EXPECT_FALSE(ParseScenario(c.json, "t.json", s, error));
    // Compared in full, unlike above. The line is that of the second mention, which is the one to
    // remove.
    EXPECT_EQ(error, c.message);
  }
  // A note is accepted at the top level, in an adapter and in a network, and adds nothing to what
  // is parsed.
  const Scenario s = Parse("{\"note\": \"street\", \"adapters\": [{\"name\": \"WLAN1\", \"wireless\": true,"
                           " \"note\": \"the built-in card\"}], \"networks\": [" + net + ", \"note\": \"cafe\"}]}");
  ASSERT_EQ(s.adapters.size(), 1u);
  EXPECT_EQ(s.networks.size(), 1u);
}

TEST(ScenarioFile, DeepNestingIsRefusedAtItsLineWithoutCostingMemory) {
  // Nested lists where a keyframe's number should be, and a file that is nothing but nesting: the
  // latter took a gigabyte and more before.
  std::string keyframes = "[[0, " + std::string(20, '[') + "\n-50" + std::string(20, ']') + "]]";
  Scenario s;
  std::string error;
  EXPECT_FALSE(ParseScenario(WithNetwork("{\"bssid\": \"00:11:22:33:44:55\", \"signal\": " + keyframes + "}"),
                             "t.json", s, error));
  // File object, network list, network, signal list and keyframe are five levels. The first extra
  // list, at signal[0][1], is the sixth, and eleven steps further in is the seventeenth, the first
  // one refused. The network also lacks required fields, but the nesting is reported first.
  EXPECT_EQ(error, "t.json:3: networks[0].signal[0][1][0][0][0][0][0][0][0][0][0][0][0]: is nested deeper than 16 levels");
  for (const char* open : {"[", "{\"a\":"}) {
    SCOPED_TRACE(open);
    std::string deep = "\n";
    // Half a million levels. A parser that called itself for each level, or kept the path of each,
    // would run out of stack or memory here.
    for (int i = 0; i < 500000; ++i) deep += open;
    EXPECT_FALSE(ParseScenario(deep, "deep.json", s, error));
    EXPECT_EQ(error.rfind("deep.json:2: ", 0), 0u) << error.substr(0, 200);
    EXPECT_NE(error.find("is nested deeper than 16 levels"), std::string::npos) << error.substr(0, 200);
    // The path in the message has to end at the limit as well; written out for the whole nesting
    // it would run to megabytes.
    EXPECT_LT(error.size(), 200u);
  }
  // Sixteen levels are still a scenario's business (here a mistake of another kind).
  EXPECT_FALSE(ParseScenario("{\"adapters\": [{\"name\": \"A\", \"wireless\": true, \"note\": " + std::string(13, '[') +
                                 std::string(13, ']') + "}], \"networks\": []}",
                             "t.json", s, error));
  // File object, adapter list and adapter are three levels and the 13 lists make sixteen, so the
  // nesting passes and the ordinary check of the field answers.
  EXPECT_EQ(error, "t.json:1: adapters[0].note: must be a text");
}

TEST(ScenarioFile, InstallRadioRefusesBadFilesAndKeepsGoing) {
  std::string error;
  EXPECT_FALSE(InstallRadio(u"sim:/nonexistent/street.json", error));
  EXPECT_EQ(error, "/nonexistent/street.json: cannot read the scenario file: no such file");
  // A device or a folder is refused, never read without end or taken as an empty text.
  EXPECT_FALSE(InstallRadio(u"sim:/dev/zero", error));
  EXPECT_EQ(error, "/dev/zero: cannot read the scenario file: is not a regular file");
  // The temporary folder differs between machines, so the message is searched for its fixed part.
  EXPECT_FALSE(InstallRadio(Utf8ToUtf16("sim:" + testing::TempDir()), error));
  EXPECT_NE(error.find("cannot read the scenario file: is a directory"), std::string::npos) << error;

  const std::string path = testing::TempDir() + "fernwick_bad_scenario.json";
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before InstallRadio opens the file.
  std::ofstream(path) << "{\n  \"adapters\": [],\n  \"networks\": [\n    {\"bssid\": 7}\n  ]\n}\n";
  EXPECT_FALSE(InstallRadio(Utf8ToUtf16("sim:" + path), error));
  EXPECT_EQ(error, path + ":4: networks[0].bssid: must be a text");
  std::remove(path.c_str());

  EXPECT_FALSE(InstallRadio(u"radar", error));
  EXPECT_NE(error.find("unknown radio source"), std::string::npos);
  // The refusals before this one must not stand in the way of a valid choice.
  EXPECT_TRUE(InstallRadio(u"sim", error)) << error;
  InstallRadioSource(nullptr);
}

TEST(DefaultScenario, HoldsEveryKindOfNetwork) {
  const Scenario s = Parse(std::string(DefaultScenarioJson()));
  EXPECT_GE(s.networks.size(), 40u);
  std::set<SimSecurity> securities;
  std::set<int> bands;
  // Each flag is raised once some network shows the feature and is never lowered, so one example
  // in the scenario is enough.
  bool channel14 = false, hiddenEmpty = false, hiddenZeros = false, nonLatin = false, full32 = false, adhoc = false,
       wps = false, high16 = false, dsChannel = false, notUtf8 = false, comesAndGoes = false;
  std::map<std::vector<BYTE>, int> names;
  for (std::size_t i = 0; i < s.networks.size(); ++i) {
    const auto& n = s.networks[i];
    securities.insert(n.security);
    bands.insert(n.bandGHz);
    channel14 |= n.bandGHz == 2 && n.channel == 14;
    hiddenEmpty |= n.hidden == SimHidden::Empty;
    hiddenZeros |= n.hidden == SimHidden::Zeros;
    const std::string text(n.ssid.begin(), n.ssid.end());
    const std::u16string wide = Utf8ToUtf16(text);
    // 0x370 is where Greek begins, behind the Latin letters and the combining marks.
    nonLatin |= n.hidden == SimHidden::No && std::any_of(wide.begin(), wide.end(), [](char16_t c) { return c >= 0x370; });
    // U+FFFD is what the conversion puts in for bytes that are not UTF-8, so finding it shows a
    // name with such bytes.
    notUtf8 |= n.hidden == SimHidden::No && wide.find(u'\uFFFD') != std::u16string::npos;
    full32 |= n.hidden == SimHidden::No && n.ssid.size() == 32;
    adhoc |= n.adhoc;
    wps |= n.wps;
    high16 |= n.rssiHigh16;
    dsChannel |= n.dsConfigChannel;
    if (n.hidden == SimHidden::No) ++names[n.ssid];
    bool seen = false, missed = false;
    // Samples ten minutes in steps of five seconds. The conditional picks which of the two flags
    // is set. What counts is whether there is a reading at all, not its value.
    for (ULONGLONG t = 0; t < 600000; t += 5000) (SignalAt(s, i, t) ? seen : missed) = true;
    // A network that never comes into range within those ten minutes would be dead weight in the
    // scenario.
    EXPECT_TRUE(seen) << i;
    comesAndGoes |= seen && missed;
  }
  // The six values the parser accepts: open, wep, wpa, wpa2, wpa3 and wpa+wpa2.
  EXPECT_EQ(securities.size(), 6u);
  EXPECT_EQ(bands, (std::set<int>{2, 5, 6}));
  EXPECT_TRUE(channel14 && hiddenEmpty && hiddenZeros && nonLatin && full32 && adhoc && wps && high16 && dsChannel &&
              notUtf8 && comesAndGoes);

  // Adapters: a wired one and a name the program leaves out; the first wireless one roams between
  // two addresses of one network.
  ASSERT_GE(s.adapters.size(), 3u);
  EXPECT_TRUE(std::any_of(s.adapters.begin(), s.adapters.end(), [](const auto& a) { return !a.wireless; }));
  EXPECT_TRUE(std::any_of(s.adapters.begin(), s.adapters.end(), [](const auto& a) { return a.name == u"PPTP1"; }));
  const auto& wlan = s.adapters[0];
  ASSERT_TRUE(wlan.wireless);
  std::set<MacAddress> roamed;
  for (const auto& step : wlan.associated) {
    // A step without an address means not connected and is no place to roam to.
    if (step.bssid) roamed.insert(*step.bssid);
  }
  ASSERT_EQ(roamed.size(), 2u);
  std::vector<BYTE> roamName;
  for (const auto& n : s.networks) {
    if (roamed.count(n.bssid)) {
      if (roamName.empty()) roamName = n.ssid;
      // Two addresses make a roam only if they carry one name; with different names the adapter
      // would be changing networks.
      EXPECT_EQ(n.ssid, roamName);
    }
  }
}

TEST(ScenarioSignal, KeyframesInterpolateRepeatAndFallOutOfRange) {
  Scenario s = Parse(WithNetwork(R"({"bssid": "00:11:22:33:44:55", "ssid": "x", "band": "2.4", "channel": 1,
      "security": "open", "signal": [[1000, -60], [3000, -80], [4000, -120]], "repeatMs": 10000})"));
  // Before the first keyframe its value holds. From 1000 to 3000 the signal falls 10 dB a second:
  // -70 at 2000, and -79.99 at 2999 rounds to -80. Then it falls 40 dB a second: -92 at 3300 is
  // still heard, while -96 at 3400 is out of range and gives no value. The run repeats after
  // 10000, so 12000 reads like 2000.
  struct { ULONGLONG t; std::optional<LONG> dbm; } cases[] = {
      {0, -60}, {1000, -60}, {2000, -70}, {2999, -80}, {3000, -80}, {3300, -92}, {3400, std::nullopt},
      {9999, std::nullopt}, {12000, -70},
  };
  for (const auto& c : cases) EXPECT_EQ(SignalAt(s, 0, c.t), c.dbm) << c.t;
}

TEST(ScenarioSignal, SameSeedSameRun) {
  auto text = [](int seed) {
    return R"({"seed": )" + std::to_string(seed) + R"(, "adapters": [], "networks": [{"bssid": "00:11:22:33:44:55",
        "ssid": "x", "band": "2.4", "channel": 1, "security": "open", "signal": -60, "jitterDb": 6}]})";
  };
  const std::string a = text(1), b = text(2);
  const Scenario s1 = Parse(a), again = Parse(a), s2 = Parse(b);
  int differs = 0;
  std::set<LONG> values;
  // A hundred readings. The same seed must agree at each of them, and the jitter of 6 dB keeps
  // them between -66 and -54.
  for (ULONGLONG t = 0; t < 100000; t += 1000) {
    const auto v = SignalAt(s1, 0, t);
    // ASSERT, because the checks below dereference the value.
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v, SignalAt(again, 0, t));
    EXPECT_GE(*v, -66);
    EXPECT_LE(*v, -54);
    values.insert(*v);
    differs += v != SignalAt(s2, 0, t);
  }
  // More than five different readings show that the jitter really moves, and the next check that
  // the seed matters: over half of the hundred must differ.
  EXPECT_GT(values.size(), 5u);
  EXPECT_GT(differs, 50);
}

TEST(ScenarioBeacon, SecurityTravelsAsTheElementsABeaconHolds) {
  // WPA travels in a vendor element and WPA2 and WPA3 in element 48, told apart by the key
  // management suite at the end, 2 against 8. WEP has no element, so the privacy bit alone sets it
  // apart from an open network.
  struct Case {
    const char* security;
    bool privacy, rsn, wpa;
    std::vector<BYTE> akm;  // of the RSN element
  } cases[] = {
      {"open", false, false, false, {}},
      {"wep", true, false, false, {}},
      {"wpa", true, false, true, {}},
      {"wpa2", true, true, false, {0x00, 0x0F, 0xAC, 0x02}},
      {"wpa3", true, true, false, {0x00, 0x0F, 0xAC, 0x08}},
      {"wpa+wpa2", true, true, true, {0x00, 0x0F, 0xAC, 0x02}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.security);
    Scenario s = Parse(WithNetwork(std::string(R"({"bssid": "00:11:22:33:44:55", "ssid": "Corner", "band": "2.4",
        "channel": 11, "wps": true, "signal": -60, "security": ")") + c.security + "\"}"));
    const BssDescription d = DescribeNetwork(s.networks[0], -60, 5000);
    EXPECT_EQ(d.privacy, c.privacy ? 1u : 0u);
    // Channel 11 lies at 2407 + 5 * 11 = 2462 MHz, given in kHz.
    EXPECT_EQ(d.dsConfig, 2462000u);
    const auto e = Elements(d.ies);
    // The low capability byte, behind 8 bytes of timestamp and 2 of interval.
    const BYTE capability = d.ies[10];
    EXPECT_EQ((capability & 0x10) != 0, c.privacy);
    EXPECT_EQ((capability & 0x01) != 0, true);  // ESS
    ASSERT_EQ(e.count(0), 1u);
    EXPECT_EQ(e.find(0)->second, (std::vector<BYTE>{'C', 'o', 'r', 'n', 'e', 'r'}));
    EXPECT_EQ(e.find(3)->second, std::vector<BYTE>{11});
    EXPECT_EQ(e.count(1) + e.count(5) + e.count(45) + e.count(221004), 4u);  // rates, TIM, HT, WPS
    EXPECT_EQ(e.count(48), c.rsn ? 1u : 0u);
    EXPECT_EQ(e.count(221001), c.wpa ? 1u : 0u);
    if (c.rsn) {
      const auto& rsn = e.find(48)->second;
      const std::size_t pairwise = rsn[6];
      // Two bytes of version and four of group cipher come first, so the number of pairwise
      // ciphers stands at 6 and their list at 8. Behind it come two bytes with the number of key
      // management suites. With one pairwise cipher the first suite starts at 8 + 4 + 2 = 14.
      const std::size_t akmAt = 8 + 4 * pairwise + 2;
      ASSERT_GE(rsn.size(), akmAt + 4);
      EXPECT_EQ(std::vector<BYTE>(rsn.begin() + static_cast<long>(akmAt), rsn.begin() + static_cast<long>(akmAt) + 4), c.akm);
    }
  }
}

TEST(ScenarioBeacon, HiddenNamesAndDriverForms) {
  Scenario s = Parse(R"({"adapters": [], "networks": [
    {"bssid": "00:00:00:00:00:01", "hidden": "empty", "band": "5", "channel": 36, "security": "wpa2", "signal": -60},
    {"bssid": "00:00:00:00:00:02", "hidden": "zeros", "ssid": "Backoffice", "band": "2.4", "channel": 14,
     "security": "open", "signal": -60, "rssiForm": "high16", "dsConfig": "channel"},
    {"bssid": "00:00:00:00:00:03", "ssid": "Peer", "mode": "adhoc", "band": "6", "channel": 233,
     "security": "open", "signal": -60}]})");
  const BssDescription empty = DescribeNetwork(s.networks[0], -60, 0);
  EXPECT_EQ(empty.ssidLength, 0u);
  // The name element is still there, only empty; leaving it out would be a different kind of
  // beacon.
  EXPECT_EQ(Elements(empty.ies).find(0)->second.size(), 0u);
  EXPECT_EQ(empty.dsConfig, 5180000u);
  EXPECT_EQ(empty.networkTypeInUse, Ndis802_11OFDM5);

  const BssDescription zeros = DescribeNetwork(s.networks[1], -60, 0);
  EXPECT_EQ(zeros.ssidLength, 10u);
  // This form keeps the length of "Backoffice" but not its letters: ten zero bytes, in the entry
  // and in the element alike.
  EXPECT_EQ(zeros.ssid, (std::array<BYTE, 32>{}));
  EXPECT_EQ(Elements(zeros.ies).find(0)->second, std::vector<BYTE>(10, 0));
  // -60 is 0xFFFFFFC4. The high16 form carries it in the upper half of the field, which gives
  // 0xFFC40000.
  EXPECT_EQ(static_cast<DWORD>(zeros.rssi), 0xFFC40000u);
  // With dsConfig set to "channel" the field holds the channel number where the others hold a
  // frequency in kHz.
  EXPECT_EQ(zeros.dsConfig, 14u);

  const BssDescription peer = DescribeNetwork(s.networks[2], -60, 0);
  EXPECT_EQ(peer.infrastructureMode, Ndis802_11IBSS);
  // In the 6 GHz band channels count from 5950 MHz: 5950 + 5 * 233 = 7115.
  EXPECT_EQ(peer.dsConfig, 7115000u);
  // Of the two lowest capability bits only the ad hoc one may be set, since an access point's bit
  // would contradict it. Element 6, checked next, is the one ad hoc beacons carry.
  EXPECT_EQ(peer.ies[10] & 0x03, 0x02);  // IBSS
  EXPECT_EQ(Elements(peer.ies).count(6), 1u);
}

// An unplugged adapter is not listed from the start of its time away until its end, nor found by
// its name, which the driver asks at every request (in any case, as the list has it).
TEST(ScenarioRadioSource, AnUnpluggedAdapterIsAwayForItsTimes) {
  DeviceClock::UseVirtualTime(SYSTEMTIME{2008, 1, 2, 1, 0, 0, 0, 0});
  ScenarioRadio radio(Parse(R"({"adapters": [{"name": "ETH1", "wireless": false},
      {"name": "WLAN1", "wireless": true, "unplugged": [[1000, 2000], [5000, 6000]]}], "networks": []})"));
  auto names = [&] {
    std::vector<std::u16string> out;
    for (const auto& a : radio.Adapters()) out.push_back(a.name);
    return out;
  };
  const std::vector<std::u16string> both = {u"ETH1", u"WLAN1"}, wired = {u"ETH1"};
  for (const auto& [at, want] : {std::pair{0, both}, {999, both}, {1000, wired}, {1999, wired}, {2000, both},
                                 {5500, wired}, {6000, both}}) {
    DeviceClock::Advance(static_cast<DWORD>(at - static_cast<int>(DeviceClock::Now())));
    EXPECT_EQ(names(), want) << at;
    for (const char16_t* asked : {u"wlan1", u"WLAN1", u"Eth1", u"WLAN", u""}) {
      RadioAdapter found{u"stale", true};
      const auto listed = std::find_if(want.begin(), want.end(), [&](const auto& n) { return WideCompareNoCase(n, asked) == 0; });
      ASSERT_EQ(radio.FindAdapter(asked, found), listed != want.end()) << at << " " << Utf16ToUtf8(asked);
      if (listed != want.end()) {
        EXPECT_EQ(found.name, *listed) << "the name as the list has it";
        EXPECT_EQ(found.wireless, *listed == u"WLAN1");
      }
    }
  }
}

TEST(ScenarioRadioSource, AssociationFollowsTheStepsWhileInRange) {
  Scenario s = Parse(R"({"scanMs": 700, /* comments are allowed */ "adapters": [{"name": "WLAN1", "wireless": true, "associated":
      [[0, "00:00:00:00:00:01"], [5000, "00:00:00:00:00:02"], [9000, null]]}], "networks": [
    {"bssid": "00:00:00:00:00:01", "ssid": "Home", "band": "2.4", "channel": 1, "security": "wpa2",
     "signal": [[0, -50], [2000, -50], [2001, -120]]},
    {"bssid": "00:00:00:00:00:02", "ssid": "Home", "band": "5", "channel": 36, "security": "wpa2", "signal": -55}]})");
  ScenarioRadio radio(s);
  EXPECT_EQ(radio.BeginScan(u"WLAN1", 100), 800u);
  const MacAddress first{0, 0, 0, 0, 0, 1}, second{0, 0, 0, 0, 0, 2};
  EXPECT_EQ(radio.AssociatedBssid(u"wlan1", 1000), first);
  // Asked again at the same moment (the list asks once a row), also about another adapter.
  EXPECT_EQ(radio.AssociatedBssid(u"WLAN2", 1000), std::nullopt) << "no such adapter";
  EXPECT_EQ(radio.AssociatedBssid(u"WLAN1", 1000), first);
  EXPECT_EQ(radio.AssociatedBssid(u"WLAN1", 1000), first);
  EXPECT_EQ(radio.AssociatedBssid(u"WLAN1", 3000), std::nullopt) << "out of range";
  EXPECT_EQ(radio.AssociatedBssid(u"WLAN1", 6000), second);
  EXPECT_EQ(radio.AssociatedBssid(u"WLAN1", 9000), std::nullopt);
  const auto list = radio.ScanResult(u"WLAN1", 3000);
  EXPECT_EQ(list[0], 1u);  // only the second access point is in range
}

}  // namespace

namespace {

TEST(ScenarioFile, TheDocumentedExamplePlays) {
  // Reads the page from the source tree, so the example in the documentation and the checks below
  // have to change together.
  std::ifstream in(std::string(FERNWICK_SOURCE_DIR) + "/docs/scenario.md");
  ASSERT_TRUE(in);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  const auto start = doc.find("```json\n");
  ASSERT_NE(start, std::string::npos);
  const auto end = doc.find("```", start + 8);
  // Takes the text between the first json fence and the fence that closes it; 8 is the length of
  // the opening fence with its line break.
  const Scenario s = Parse(doc.substr(start + 8, end - start - 8));
  ASSERT_EQ(s.networks.size(), 5u);
  ScenarioRadio radio(s);
  // This reading and the next show the example's adapter moving from one access point to another
  // between 1 and 70 seconds.
  EXPECT_EQ(radio.AssociatedBssid(u"WLAN1", 1000), (MacAddress{0x02, 0xfe, 0, 0, 0, 1}));
  EXPECT_EQ(radio.AssociatedBssid(u"WLAN1", 70000), (MacAddress{0x02, 0xfe, 0, 0, 0, 2}));
  EXPECT_FALSE(SignalAt(s, 2, 30000).has_value()) << "the café's guest network is not on yet";
  EXPECT_TRUE(SignalAt(s, 2, 62000).has_value());
}

}  // namespace
