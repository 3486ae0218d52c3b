#include <filesystem>

#include "netdata_fixture.h"

namespace {

std::string Bytes(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

const std::u16string kHeader =
    u"\xFEFFName\tSig\tCh\tType\tSec\tBest sig\tWorst sig\tFirst seen\tLast seen\tMAC\r\n";

}  // namespace

class Export : public NetdataTest {
 protected:
  std::string ExportPath() const { return dir.Path("Fernwick.txt"); }
  // Destroys the table, which writes the file, and reads it back.
  std::string ExportAndRead() {
    table.reset();
    return TempDir::Read(ExportPath());
  }
  // The export's lines after the header, as text.
  std::u16string Lines() {
    const std::string bytes = ExportAndRead();
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<BYTE>(bytes[i]) | (static_cast<BYTE>(bytes[i + 1]) << 8)));
    EXPECT_EQ(text.substr(0, kHeader.size()), kHeader);
    return text.size() >= kHeader.size() ? text.substr(kHeader.size()) : u"";
  }
};

TEST_F(Export, PresentAccessPointLineIsExact) {
  SCAN_ENTRY cafe = Entry(0, u"Cafe", -60, 6, 1, 11);
  const BYTE mac[6] = {0x00, 0x1A, 0x2B, 0xC3, 0xD4, 0xE5};
  std::memcpy(cafe.MacAddress, mac, 6);
  Merge({cafe});
  AdvanceSeconds(2);
  cafe.Rssi = -70;
  Merge({cafe});
  AdvanceSeconds(2);
  cafe.Rssi = -67;
  Merge({cafe});
  EXPECT_EQ(ExportAndRead(),
            Bytes(kHeader + u"Cafe\t-67\t11\tAP\tWPA2\t-60\t-70\t08/04/29 13:05:09\t08/04/29 13:05:13\t"
                            u"00-1a-2b-c3-d4-e5\r\n"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("Fernwick.txt.new")));
}

TEST_F(Export, EveryRecordInEnumerationOrderWithTheTextsOfEachValue) {
  // 0 goes absent; 1 is automatic mode with WEP; 2 a peer with WPA; 3 open with a TAB in its name;
  // 4 has a privacy value beyond the known ones.
  Merge({Entry(1, u"Gone", -80, 0, 1, 1)});
  DeviceClock::UseVirtualTime(LocalTime(2012, 12, 31, 23, 59, 58));
  Merge({Entry(2, u"Auto", -50, 1, 2, 3), Entry(3, u"Peer", -51, 3, 0, 4), Entry(4, u"Caf\te", -52, 0, 1, 5),
         Entry(5, u"Odd", -53, 2, 1, 165)});
  EXPECT_EQ(Lines(),
            u"Odd\t-53\t165\tAP\tWEP\t-53\t-53\t12/12/31 23:59:58\t12/12/31 23:59:58\t00-11-22-00-00-05\r\n"
            u"Caf\te\t-52\t5\tAP\tOpen\t-52\t-52\t12/12/31 23:59:58\t12/12/31 23:59:58\t00-11-22-00-00-04\r\n"
            u"Peer\t-51\t4\tPeer\tWPA\t-51\t-51\t12/12/31 23:59:58\t12/12/31 23:59:58\t00-11-22-00-00-03\r\n"
            u"Auto\t-50\t3\tAP\tWEP\t-50\t-50\t12/12/31 23:59:58\t12/12/31 23:59:58\t00-11-22-00-00-02\r\n"
            u"Gone\t--\t1\tAP\tOpen\t-80\t-80\t08/04/29 13:05:09\t08/04/29 13:05:09\t00-11-22-00-00-01\r\n");
}

TEST_F(Export, HeaderAndFixedTextsFollowTheLanguage) {
  ASSERT_TRUE(languages.LoadLanguage(6));  // German
  Merge({Entry(1, u"x", -60, 0, 0), Entry(2, u"y", -60, 6, 1)});
  const std::string bytes = ExportAndRead();
  std::u16string expected = u"\xFEFF";
  for (int k : {23, 24, 25, 26, 27, 29, 30, 31, 32}) expected += languages.GetString(k) + u"\t";
  expected += languages.GetString(28) + u"\r\n";
  ASSERT_GE(bytes.size(), expected.size() * 2);
  EXPECT_EQ(bytes.substr(0, expected.size() * 2), Bytes(expected));
  EXPECT_NE(bytes.find(Bytes(u"\t" + languages.GetString(33) + u"\t" + languages.GetString(36) + u"\t")),
            std::string::npos);
  EXPECT_NE(bytes.find(Bytes(u"\t" + languages.GetString(34) + u"\tWPA2\t")), std::string::npos);
}

TEST_F(Export, EarlierFileSurvivesAnEmptyTableAndEveryFailure) {
  struct Case {
    const char* what;
    void (*fault)();
    bool records;
  };
  const Case cases[] = {
      {"empty table", [] {}, false},
      {"disk full part-way", [] { StorageFaults::FailWritesAfter(300); }, true},
      {"disk full at once", [] { StorageFaults::FailWritesAfter(0); }, true},
      {"rename refused", [] { StorageFaults::FailRenames(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir::Write(ExportPath(), "earlier run");
    table.emplace(settings, languages);
    if (c.records) {
      std::vector<SCAN_ENTRY> scan;
      for (DWORD i = 0; i < 50; ++i) scan.push_back(Entry(i, u"Net"));
      Merge(scan);
    }
    c.fault();
    EXPECT_EQ(ExportAndRead(), "earlier run");
    StorageFaults::Clear();
    EXPECT_FALSE(std::filesystem::exists(dir.Path("Fernwick.txt.new")));
  }
}

TEST_F(Export, ProgramFolderMissingOrLongerThanTheDevicesPaths) {
  DeviceModule::SetProgramDirectory(Utf8ToUtf16(dir.Path("nowhere")));
  Merge({Entry(1, u"x")});
  table.reset();  // ends quietly
  EXPECT_FALSE(std::filesystem::exists(dir.Path("nowhere")));

  // A folder whose name passes MAX_PATH still gets the file, not a file in a cut folder name.
  std::string deep = dir.Path("");
  while (deep.size() < 400) deep += std::string(50, 'd') + "/";
  std::filesystem::create_directories(deep);
  DeviceModule::SetProgramDirectory(Utf8ToUtf16(deep));
  table.emplace(settings, languages);
  Merge({Entry(1, u"x")});
  table.reset();
  EXPECT_TRUE(std::filesystem::exists(deep + "Fernwick.txt"));
}
