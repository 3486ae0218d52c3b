#include "netdata_fixture.h"

using NetworkTable = NetdataTest;

TEST_F(NetworkTable, MergeKeepsBestWorstAndFirstSighting) {
  Merge({Entry(1, u"Home", -70, 6, 1, 6)});
  const NETWORK_INFO first = ById(0);
  AdvanceSeconds(5);
  Merge({Entry(1, u"Home2", -55, 3, 1, 11)});
  NETWORK_INFO r = ById(0);
  EXPECT_EQ(r.Rssi, -55);
  EXPECT_EQ(r.BestRssi, -55);
  EXPECT_EQ(r.WorstRssi, -70);
  EXPECT_EQ(r.Active, 1);
  EXPECT_EQ(r.FirstSeen, first.FirstSeen);
  EXPECT_NEAR((r.LastSeen - first.LastSeen) * 86400.0, 5.0, 1e-3);
  // The latest sighting's name, channel and security replace the old ones.
  EXPECT_EQ(std::u16string(r.Ssid), u"Home2");
  EXPECT_EQ(r.Channel, 11u);
  EXPECT_EQ(r.Security, 3u);

  AdvanceSeconds(1);
  Merge({Entry(1, u"Home2", -80)});
  r = ById(0);
  EXPECT_EQ(r.BestRssi, -55);
  EXPECT_EQ(r.WorstRssi, -80);
  // Times are whole seconds of the local clock: 29 April 2008 13:05:09 is day 39567 + 47109 s.
  EXPECT_DOUBLE_EQ(first.FirstSeen, 39567.0 + 47109.0 / 86400.0);
}

// The driver's values pass through whole, however far they lie from real signals and kinds, and
// whichever sighting brings them: each step below merges one sighting of the same network.
TEST_F(NetworkTable, ValuesOfAnySizeComeBackExactly) {
  struct Step {
    LONG rssi;
    DWORD security;
    DWORD mode;
    LONG best;
    LONG worst;
  };
  const Step steps[] = {
      {-60, 6, 1, -60, -60},
      {-40000, 6, 1, -60, -40000},            // a signal beyond 16 bits
      {-50, 0x10006, 1, -50, -40000},         // a security beyond a byte
      {-55, 6, 0x101, -50, -40000},
      {70000, 3, 1, 70000, -40000},
      {-65, 0, 2, 70000, -40000},
  };
  for (const Step& step : steps) {
    Merge({Entry(1, u"Odd", step.rssi, step.security, step.mode)});
    const NETWORK_INFO r = ById(0);
    SCOPED_TRACE(step.rssi);
    EXPECT_EQ(r.Rssi, step.rssi);
    EXPECT_EQ(r.BestRssi, step.best);
    EXPECT_EQ(r.WorstRssi, step.worst);
    EXPECT_EQ(r.Security, step.security);
    EXPECT_EQ(r.InfrastructureMode, step.mode);
  }
  // A new network that starts out of range too, and security that differs only past its low byte
  // makes no twin.
  table->RemoveAll();
  Merge({Entry(1, u"Home", -70000, 0x10006), Entry(2, u"Home", -70, 0x10006)});
  AdvanceSeconds(200);
  Merge({Entry(3, u"Home", -60, 0x10006), Entry(4, u"Home", -60, 6)});
  EXPECT_EQ(ById(0).Rssi, -70000);
  table->PurgeStale();
  NETWORK_INFO r{};
  EXPECT_FALSE(table->GetById(0, r));
  EXPECT_FALSE(table->GetById(1, r));
  Merge({Entry(5, u"Home", -60, 0x10006)});
  AdvanceSeconds(200);
  Merge({Entry(6, u"Home", -60, 6)});
  table->PurgeStale();
  EXPECT_TRUE(table->GetById(4, r));
  EXPECT_EQ(r.Security, 0x10006u);
}

TEST_F(NetworkTable, MissingNetworkGoesAbsentAndListsAfterThePresent) {
  Merge({Entry(1, u"A", -61), Entry(2, u"B", -62)});
  Merge({Entry(2, u"B", -50), Entry(2, u"B", -52)});  // listed twice: created once, updated by the second
  const NETWORK_INFO a = ById(0);
  EXPECT_EQ(a.Active, 0);
  EXPECT_EQ(a.Rssi, -61);
  EXPECT_EQ(ById(1).Rssi, -52);
  EXPECT_FALSE([&] { NETWORK_INFO r{}; return table->GetById(2, r); }());
  int active = -1;
  EXPECT_EQ(Listed(&active), (std::vector<LONG>{1, 0}));
  EXPECT_EQ(active, 1);
  // Coming back keeps the number and the first sighting.
  AdvanceSeconds(3);
  Merge({Entry(1, u"A", -40)});
  EXPECT_EQ(ById(0).FirstSeen, a.FirstSeen);
  EXPECT_EQ(Listed(&active), (std::vector<LONG>{0, 1}));
}

// Presence lasts one merge however many merges the table has seen: a network absent for 65,536
// merges is still absent, and purged as such, while the one in every scan stays present.
TEST_F(NetworkTable, AbsenceOutlastsAnyNumberOfMerges) {
  Merge({Entry(1, u"Home", -61), Entry(2, u"Home", -62)});
  Merge({Entry(2, u"Home", -62)});
  for (int i = 0; i < 65534; ++i) Merge({Entry(3, u"Other")});
  Merge({Entry(2, u"Home", -62)});
  EXPECT_EQ(ById(0).Active, 0);
  EXPECT_EQ(ById(1).Active, 1);
  EXPECT_EQ(ById(2).Active, 0);
  AdvanceSeconds(121);
  table->PurgeStale();
  EXPECT_FALSE([&] { NETWORK_INFO r{}; return table->GetById(0, r); }());
  EXPECT_EQ(ById(2).Active, 0);
}

TEST_F(NetworkTable, FiltersHideFromListCountsAndSounds) {
  struct Case {
    DWORD hideWep, hidePeer, soundOff;
    std::vector<LONG> listed;
    std::vector<UINT> sounds;
  };
  // Records 0 open AP, 1 WPA AP, 2 open peer, 3 open automatic (2), 4 WEP peer.
  const Case cases[] = {
      {0, 0, 0, {4, 3, 2, 1, 0}, {200, 201, 200, 200, 201}},
      {1, 0, 0, {3, 2, 0}, {200, 200, 200}},
      {0, 1, 0, {1, 0}, {200, 201}},
      {1, 1, 0, {0}, {200}},
      {0, 0, 1, {4, 3, 2, 1, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "HideWEP " << c.hideWep << " HidePeer " << c.hidePeer << " SoundOff "
                                    << c.soundOff);
    table->RemoveAll();
    sink.Clear();
    settings.SetValue(CSettings::HideWEP, c.hideWep);
    settings.SetValue(CSettings::HidePeer, c.hidePeer);
    settings.SetValue(CSettings::SoundOff, c.soundOff);
    Merge({Entry(1, u"open", -60, 0, 1), Entry(2, u"wpa", -60, 3, 1), Entry(3, u"peer", -60, 0, 0),
           Entry(4, u"auto", -60, 0, 2), Entry(5, u"wep", -60, 1, 0)});
    int active = -1;
    EXPECT_EQ(Listed(&active), c.listed);
    EXPECT_EQ(active, static_cast<int>(c.listed.size()));
    EXPECT_EQ(SoundsStarted(), c.sounds);
    // Hidden records are still in the table and still updated.
    Merge({Entry(2, u"wpa", -44, 3, 1)});
    EXPECT_EQ(ById(1).Rssi, -44);
    Listed(&active);
    EXPECT_EQ(active, c.hideWep ? 0 : 1);
  }
}

TEST_F(NetworkTable, PurgeDropsAStaleTwinOnly) {
  struct Case {
    const char* what;
    DWORD absentSeconds;
    SCAN_ENTRY twin;
    bool dropped;
  };
  const Case cases[] = {
      {"same name, security and mode, 121 s", 121, Entry(2, u"Home", -50, 6, 1), true},
      {"absent exactly 120 s", 120, Entry(2, u"Home", -50, 6, 1), false},
      {"present twin is WEP", 121, Entry(2, u"Home", -50, 1, 1), false},
      {"name differs in case only", 121, Entry(2, u"home", -50, 6, 1), false},
      {"present twin is a peer", 121, Entry(2, u"Home", -50, 6, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table->RemoveAll();
    Merge({Entry(1, u"Home", -60, 6, 1)});
    AdvanceSeconds(c.absentSeconds);
    Merge({c.twin});
    table->PurgeStale();
    NETWORK_INFO r{};
    EXPECT_EQ(table->GetById(0, r), !c.dropped);
    EXPECT_TRUE(table->GetById(1, r));
  }

  // A twin that is itself absent does not count.
  table->RemoveAll();
  Merge({Entry(1, u"Home")});
  Merge({Entry(2, u"Home")});
  AdvanceSeconds(300);
  Merge({Entry(3, u"Other")});
  table->PurgeStale();
  EXPECT_EQ(Listed(), (std::vector<LONG>{2, 1, 0}));
}

// Thousands of old records among thousands of present ones with their names: exactly those whose
// present namesake is a twin (every seventh; the others differ in security) go.
TEST_F(NetworkTable, PurgeAmongThousandsDropsExactlyTheTwins) {
  constexpr DWORD kEach = 3000;
  std::vector<SCAN_ENTRY> scan;
  for (DWORD i = 0; i < kEach; ++i) scan.push_back(Entry(i, Utf8ToUtf16("n" + std::to_string(i))));
  table->MergeScan(scan.data(), kEach);  // ids 0 to 2999
  AdvanceSeconds(200);
  scan.clear();
  for (DWORD i = 0; i < kEach; ++i) scan.push_back(Entry(kEach + i, Utf8ToUtf16("n" + std::to_string(i)), -60, i % 7 ? 1 : 6));
  table->MergeScan(scan.data(), kEach);
  table->PurgeStale();
  std::vector<DWORD> wrong;
  for (DWORD i = 0; i < kEach; ++i) {
    NETWORK_INFO r{};
    if (table->GetById(static_cast<LONG>(i), r) != (i % 7 != 0)) wrong.push_back(i);
    if (!table->GetById(static_cast<LONG>(kEach + i), r)) wrong.push_back(kEach + i);
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " records wrong, first id " << wrong.front();
}

TEST_F(NetworkTable, PurgedIdsAreNeverGivenAgainAndReadAsNotFound) {
  Merge({Entry(1, u"Home"), Entry(2, u"Cafe")});
  AdvanceSeconds(200);
  Merge({Entry(3, u"Home"), Entry(2, u"Cafe")});
  EXPECT_EQ(Listed(), (std::vector<LONG>{2, 1, 0}));
  table->PurgeStale();

  // The page may still read the old positions until the next rebuild: the dropped one is not found
  // and the caller's record is left as it was.
  NETWORK_INFO r{};
  r.Id = 99;
  EXPECT_TRUE(table->GetByIndex(1, r));
  EXPECT_EQ(r.Id, 1);
  r.Id = 99;
  EXPECT_FALSE(table->GetByIndex(2, r));
  EXPECT_FALSE(table->GetById(0, r));
  EXPECT_FALSE(table->GetByIndex(3, r));
  EXPECT_FALSE(table->GetByIndex(-1, r));
  EXPECT_EQ(r.Id, 99);

  Merge({Entry(4, u"New")});
  EXPECT_EQ(Listed(), (std::vector<LONG>{3, 2, 1}));  // 3, never 0 again
  EXPECT_FALSE(table->GetByIndex(3, r));              // the list's length is out of range

  table->RemoveAll();  // the main window's start: an empty table numbers from 0 again
  EXPECT_FALSE(table->GetById(3, r));
  EXPECT_FALSE(table->GetByIndex(0, r));
  Merge({Entry(9, u"After")});
  EXPECT_EQ(ById(0).MacAddress[5], 9);
}

// The list reads the cells of a row one after another: a position read again gives what the
// table holds now, after a merge, a rebuild, a purge or emptying it in between.
TEST_F(NetworkTable, APositionReadAgainFollowsEveryChange) {
  Merge({Entry(1, u"Home", -60), Entry(2, u"Cafe", -70)});
  const std::vector<LONG> listed = Listed();
  ASSERT_EQ(listed.size(), 2u);
  const int home = listed[0] == 0 ? 0 : 1;  // the position of "Home" (id 0)
  NETWORK_INFO r{};
  ASSERT_TRUE(table->GetByIndex(home, r));
  Merge({Entry(1, u"Home", -50)});  // no rebuild: the same positions, new values
  ASSERT_TRUE(table->GetByIndex(home, r));
  EXPECT_EQ(r.Rssi, -50);
  EXPECT_EQ(r.Active, 1);
  ASSERT_TRUE(table->GetByIndex(1 - home, r));
  EXPECT_EQ(r.Active, 0);

  Merge({Entry(2, u"Cafe", -40)});
  int visible = 0, active = 0;
  table->RebuildList(visible, active);
  ASSERT_TRUE(table->GetByIndex(0, r));
  EXPECT_EQ(r.Id, 1) << "the present one first";

  AdvanceSeconds(200);
  Merge({Entry(3, u"Home")});
  EXPECT_EQ(Listed(), (std::vector<LONG>{2, 1, 0}));
  ASSERT_TRUE(table->GetByIndex(2, r));
  table->PurgeStale();
  EXPECT_FALSE(table->GetByIndex(2, r)) << "purged since the rebuild";
  ASSERT_TRUE(table->GetByIndex(1, r));
  table->RemoveAll();
  EXPECT_FALSE(table->GetByIndex(1, r));
}

TEST_F(NetworkTable, EnumerationOrderFollowsTheIdBuckets) {
  std::vector<SCAN_ENTRY> scan;
  for (DWORD i = 0; i < 18; ++i) scan.push_back(Entry(i + 1, u"n"));
  Merge(scan);
  EXPECT_EQ(Listed(), (std::vector<LONG>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 17, 16}));

  // Numbers 272 to 287 share bucket 0 with 0 to 15 and, being newer, come before them.
  for (DWORD i = 18; i < 300; ++i) scan.push_back(Entry(i + 1, u"n"));
  Merge(scan);
  const std::vector<LONG> listed = Listed();
  ASSERT_EQ(listed.size(), 300u);
  EXPECT_EQ(std::vector<LONG>(listed.begin(), listed.begin() + 3), (std::vector<LONG>{287, 286, 285}));
  EXPECT_EQ(listed[16], 15);
  // Bucket 1 holds 16..31 and 288..299.
  EXPECT_EQ(listed[32], 299);
  EXPECT_EQ(listed[44], 31);
}

TEST_F(NetworkTable, ALargeTableMergesKnownAndNewNetworksAlike) {
  settings.SetValue(CSettings::SoundOff, 1);
  // Five thousand networks met on a walk, then a scan in which half the entries are known (spread
  // over the table, one twice) and half are new.
  std::vector<SCAN_ENTRY> scan;
  for (DWORD i = 0; i < 5000; ++i) {
    scan.push_back(Entry(i, u"walk", -70));
    if (scan.size() == 128 || i == 4999) {
      Merge(scan);
      scan.clear();
    }
  }
  for (DWORD k = 0; k < 64; ++k) scan.push_back(Entry(k * 4999 % 5000, u"known", -40 - static_cast<LONG>(k % 20)));
  scan.push_back(Entry(0, u"known", -30));
  for (DWORD k = 0; k < 63; ++k) scan.push_back(Entry(100000 + k, u"new"));
  Merge(scan);

  int visible = 0;
  int active = 0;
  table->RebuildList(visible, active);
  EXPECT_EQ(visible, 5063);
  EXPECT_EQ(active, 127);
  for (DWORD k = 0; k < 64; ++k) {
    const DWORD mac = k * 4999 % 5000;
    const NETWORK_INFO r = ById(static_cast<LONG>(mac));  // ids follow the order of first sighting
    SCOPED_TRACE(mac);
    EXPECT_EQ(r.MacAddress[5], static_cast<BYTE>(mac));
    EXPECT_EQ(std::u16string_view(r.Ssid), u"known");
    EXPECT_EQ(r.Rssi, mac == 0 ? -30 : -40 - static_cast<LONG>(k % 20));
    EXPECT_EQ(r.WorstRssi, -70);
    EXPECT_EQ(r.Active, 1);
  }
  EXPECT_EQ(ById(5000).MacAddress[5], 100000 & 0xFF);
  EXPECT_EQ(ById(1).Active, 0);
}

// A name comes back exactly as the scan gave it, whatever its units: every script, pairs and lone
// surrogates, and names whose bytes do not fit a record (kept apart); a name that changes between
// those kinds too; and two long names are twins only when they are equal.
TEST_F(NetworkTable, NamesOfEveryKindComeBackExactly) {
  const std::u16string ascii32(32, u'x');
  std::u16string pairs;
  for (int i = 0; i < 16; ++i) pairs += u"\U0001F4F6";
  const std::u16string names[] = {
      u"",
      ascii32,
      u"\u0416\u0438\u0432\u043e\u0439 \u0434\u043e\u043c-7",          // Cyrillic
      u"\u6771\u4eac\u99c5\u524d\u7121\u6599Wi-Fi",                       // CJK
      u"\u0634\u0628\u0643\u0629 \u0627\u0644\u0645\u0646\u0632\u0644",  // Arabic
      pairs,                                                              // 32 units, 64 bytes
      std::u16string(32, u'\u20ac'),                                      // 96 bytes
      std::u16string(32, u'\uffff'),
      u"a\xd800z",                                                        // a lone high surrogate
      u"\xdc00\xdbff",                                                    // a low one, then a high one at the end
      std::u16string(31, u'b') + u'\xd83d',                              // a high surrogate as the last unit
  };
  const auto expectName = [&](LONG id, const std::u16string& name) {
    const NETWORK_INFO r = ById(id);
    EXPECT_EQ(std::u16string_view(r.Ssid, name.size()), name) << id;
    for (std::size_t k = name.size(); k < 33; ++k) EXPECT_EQ(r.Ssid[k], u'\0') << id << " at " << k;
  };
  std::vector<SCAN_ENTRY> scan;
  for (DWORD i = 0; i < std::size(names); ++i) scan.push_back(Entry(i, names[i]));
  table->MergeScan(scan.data(), static_cast<DWORD>(scan.size()));
  for (DWORD i = 0; i < std::size(names); ++i) expectName(static_cast<LONG>(i), names[i]);

  // Each record takes the next one's name: short and long names trade places.
  for (DWORD i = 0; i < std::size(names); ++i) scan[i] = Entry(i, names[(i + 1) % std::size(names)]);
  table->MergeScan(scan.data(), static_cast<DWORD>(scan.size()));
  for (DWORD i = 0; i < std::size(names); ++i) expectName(static_cast<LONG>(i), names[(i + 1) % std::size(names)]);

  // Long names as twins: equal goes, one unit apart stays.
  table->RemoveAll();
  const std::u16string euros(32, u'\u20ac');
  std::u16string other = euros;
  other.back() = u'\u20ad';
  Merge({Entry(1, euros), Entry(2, other)});
  AdvanceSeconds(200);
  std::u16string third = euros;
  third.front() = u'\u20ad';
  Merge({Entry(3, euros), Entry(4, third)});
  table->PurgeStale();
  NETWORK_INFO r{};
  EXPECT_FALSE(table->GetById(0, r));
  EXPECT_TRUE(table->GetById(1, r));
  expectName(1, other);
  expectName(2, euros);
}

// Networks that come and go under new addresses, their old records purged as twins: the table's
// memory follows the records it holds, not every network it has seen, and what it holds reads
// back as ever (by number, in the list, in the export).
TEST_F(NetworkTable, MemoryFollowsTheRecordsHeldWhenNetworksComeAndGo) {
  constexpr DWORD kEach = 1000;
  constexpr DWORD kRounds = 20;
  std::vector<SCAN_ENTRY> scan;
  for (DWORD round = 0; round < kRounds; ++round) {
    scan.clear();
    for (DWORD i = 0; i < kEach; ++i) scan.push_back(Entry(round * kEach + i, Utf8ToUtf16("n" + std::to_string(i))));
    table->MergeScan(scan.data(), kEach);
    table->PurgeStale();  // the last round's records, absent for 200 s, have present twins
    AdvanceSeconds(200);
  }
  // Two rounds at most, blocks and index included, where twenty rounds' records were made.
  EXPECT_LT(table->OwnBytes(), 2 * kEach * 140);
  NETWORK_INFO r{};
  EXPECT_FALSE(table->GetById(0, r));
  EXPECT_FALSE(table->GetById(static_cast<LONG>((kRounds - 1) * kEach) - 1, r));
  for (DWORD i = 0; i < kEach; ++i) {
    ASSERT_TRUE(table->GetById(static_cast<LONG>((kRounds - 1) * kEach + i), r)) << i;
    ASSERT_EQ(std::u16string_view(r.Ssid), Utf8ToUtf16("n" + std::to_string(i)));
  }
  const std::vector<LONG> listed = Listed();
  ASSERT_EQ(listed.size(), kEach);
  for (LONG id : listed) EXPECT_GE(id, static_cast<LONG>((kRounds - 1) * kEach));
  // A new network still gets a number never given before.
  Merge({Entry(999999, u"new")});
  EXPECT_TRUE(table->GetById(static_cast<LONG>(kRounds * kEach), r));
  EXPECT_EQ(std::u16string_view(r.Ssid), u"new");
}
