#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/base/ustring.h"
#include "platform/kernel/registry.h"

#include "netdata_fixture.h"

namespace {

// Gives the little-endian bytes of the text without a terminator, so a leading U+FEFF becomes FF
// FE, the byte order mark expected at the start of the file.
std::string Bytes(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// The hex escape ends at the N only because N is no hex digit. A first column starting with A to F
// would be swallowed into the escape.
const std::u16string kHeader =
    u"\xFEFFName\tSig\tCh\tType\tSec\tBest sig\tWorst sig\tFirst seen\tLast seen\tMAC\r\n";

}  // namespace

class Export : public NetdataTest {
 protected:
  std::string ExportPath() const { return dir.Path("Fernwick.txt"); }
  // Destroys the table, which writes the file, and reads it back.
  std::string ExportAndRead() {
    // A second call without a new table would export nothing and just read the same file again.
    table.reset();
    return TempDir::Read(ExportPath());
  }
  // The export's lines after the header, as text.
  std::u16string Lines() {
    // Bytes go through BYTE before they are joined, since a signed char of 0x80 or more would
    // spread its sign over the high half. An odd last byte is dropped.
    const std::string bytes = ExportAndRead();
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<BYTE>(bytes[i]) | (static_cast<BYTE>(bytes[i + 1]) << 8)));
    EXPECT_EQ(text.substr(0, kHeader.size()), kHeader);
    // substr throws when its start lies past the end, so a file shorter than the header yields an
    // empty text after the failed expectation above.
    return text.size() >= kHeader.size() ? text.substr(kHeader.size()) : u"";
  }
};

// Three scans two seconds apart give -60, -70 and -67. The line must hold the latest as the
// signal, -60 as best, -70 as worst, and times from 13:05:09 to 13:05:13.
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
  // 0 goes absent; 1 is automatic mode with WEP; 2 a peer with WPA; 3 open with a TAB in its name,
  // written as "?" so that the row keeps its ten fields; 4 has a privacy value beyond the known ones.
  Merge({Entry(1, u"Gone", -80, 0, 1, 1)});
  DeviceClock::UseVirtualTime(LocalTime(2012, 12, 31, 23, 59, 58));
  Merge({Entry(2, u"Auto", -50, 1, 2, 3), Entry(3, u"Peer", -51, 3, 0, 4), Entry(4, u"Caf\te", -52, 0, 1, 5),
         Entry(5, u"Odd", -53, 2, 1, 165)});
  EXPECT_EQ(Lines(),
            u"Odd\t-53\t165\tAP\tWEP\t-53\t-53\t12/12/31 23:59:58\t12/12/31 23:59:58\t00-11-22-00-00-05\r\n"
            u"Caf?e\t-52\t5\tAP\tOpen\t-52\t-52\t12/12/31 23:59:58\t12/12/31 23:59:58\t00-11-22-00-00-04\r\n"
            u"Peer\t-51\t4\tPeer\tWPA\t-51\t-51\t12/12/31 23:59:58\t12/12/31 23:59:58\t00-11-22-00-00-03\r\n"
            u"Auto\t-50\t3\tAP\tWEP\t-50\t-50\t12/12/31 23:59:58\t12/12/31 23:59:58\t00-11-22-00-00-02\r\n"
            u"Gone\t--\t1\tAP\tOpen\t-80\t-80\t08/04/29 13:05:09\t08/04/29 13:05:09\t00-11-22-00-00-01\r\n");
}

// Hostile names: every C0 and C1 control and DEL is written as "?" (no row is broken, no escape
// sequence reaches the file); everything else, the characters around them included, stays exact.
TEST_F(Export, ControlCharactersInNamesAreWrittenAsQuestionMarks) {
  struct Case {
    std::u16string name, written;
  } cases[] = {
      {u"tab\there", u"tab?here"},
      {u"line\nfeed\r\n", u"line?feed??"},
      {u"\x1B[2Jclear", u"?[2Jclear"},
      {u"\x1B]0;title\a", u"?]0;title?"},
      {u"csi\x9B" u"31m\x80\x9F", u"csi?31m??"},
      {u"del\x7F\x01\x1F", u"del???"},
      {u"~\xA0\xE9\u2028\U0001F600 \"%s%n", u"~\xA0\xE9\u2028\U0001F600 \"%s%n"},
  };
  std::vector<SCAN_ENTRY> entries;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    entries.push_back(Entry(static_cast<BYTE>(i), cases[i].name.c_str(), -50, 0, 1, 6));
  Merge(entries);
  const std::u16string lines = Lines();
  std::size_t rows = 0, at = 0;
  for (std::size_t end; (end = lines.find(u"\r\n", at)) != std::u16string::npos; at = end + 2, ++rows) {
    const std::u16string row = lines.substr(at, end - at);
    EXPECT_EQ(std::count(row.begin(), row.end(), u'\t'), 9) << rows;
    EXPECT_EQ(std::count_if(row.begin(), row.end(), [](char16_t c) { return c == u'\r' || c == u'\n' || c == 0x1B; }), 0);
    const std::size_t index = std::stoul(Utf16ToUtf8(row.substr(row.size() - 2)), nullptr, 16);
    ASSERT_LT(index, std::size(cases));
    EXPECT_EQ(row.substr(0, row.find(u'\t')), cases[index].written) << index;
  }
  EXPECT_EQ(rows, std::size(cases));
  EXPECT_EQ(at, lines.size());
}

TEST_F(Export, HeaderAndFixedTextsFollowTheLanguage) {
  ASSERT_TRUE(languages.LoadLanguage(6));  // German
  Merge({Entry(1, u"x", -60, 0, 0), Entry(2, u"y", -60, 6, 1)});
  const std::string bytes = ExportAndRead();
  std::u16string expected = u"\xFEFF";
  // The texts are not in column order by number: 28 heads the last column and is followed by the
  // line break, not a tab.
  for (int k : {23, 24, 25, 26, 27, 29, 30, 31, 32}) expected += languages.GetString(k) + u"\t";
  expected += languages.GetString(28) + u"\r\n";
  ASSERT_GE(bytes.size(), expected.size() * 2);
  EXPECT_EQ(bytes.substr(0, expected.size() * 2), Bytes(expected));
  // The first entry has mode 0 and privacy 0, which use texts 33 and 36. The second has mode 1,
  // text 34, while "WPA2" is the same in any language.
  EXPECT_NE(bytes.find(Bytes(u"\t" + languages.GetString(33) + u"\t" + languages.GetString(36) + u"\t")),
            std::string::npos);
  EXPECT_NE(bytes.find(Bytes(u"\t" + languages.GetString(34) + u"\tWPA2\t")), std::string::npos);
}

TEST_F(Export, EarlierFileSurvivesAnEmptyTableAndEveryFailure) {
  struct Case {
    const char* what;
    // A plain function pointer suffices because the lambdas capture nothing.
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
    // The previous round's export destroyed the table. In the first round this replaces the
    // fixture's table, which is empty and so leaves the file just written alone.
    table.emplace(settings, languages);
    if (c.records) {
      std::vector<SCAN_ENTRY> scan;
      // Fifty records make several kilobytes of text, so the limit of 300 is passed after writing
      // has begun.
      for (DWORD i = 0; i < 50; ++i) scan.push_back(Entry(i, u"Net"));
      Merge(scan);
    }
    // The fault is set as late as possible, just before the table is destroyed, and is cleared
    // before the next round writes its earlier file.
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
  // The path is built from folders of 50 letters because common file systems limit a single name
  // to 255 bytes. The whole is at least 400 long, above the 260 of MAX_PATH.
  std::filesystem::create_directories(deep);
  DeviceModule::SetProgramDirectory(Utf8ToUtf16(deep));
  table.emplace(settings, languages);
  Merge({Entry(1, u"x")});
  table.reset();
  EXPECT_TRUE(std::filesystem::exists(deep + "Fernwick.txt"));
}

TEST_F(Export, ALinkStaysALinkAndPlantedFilesAreNeverTouched) {
  // Someone else's file, reached through a link of the old fixed temporary name.
  TempDir::Write(dir.Path("victim"), "someone else's");
  ASSERT_EQ(::symlink(dir.Path("victim").c_str(), dir.Path("Fernwick.txt.new").c_str()), 0);
  // The export file itself is a link into another folder.
  std::filesystem::create_directory(dir.Path("keep"));
  TempDir::Write(dir.Path("keep/scan.txt"), "earlier run");
  // A relative link target is resolved from the folder that holds the link, so this points to
  // keep/scan.txt beside it.
  ASSERT_EQ(::symlink("keep/scan.txt", ExportPath().c_str()), 0);

  // The failing export runs first, while the target still holds "earlier run". The other order
  // would overwrite that text.
  for (bool fail : {true, false}) {
    SCOPED_TRACE(fail ? "failed export" : "export");
    table.emplace(settings, languages);
    Merge({Entry(1, u"Cafe")});
    if (fail) StorageFaults::FailWritesAfter(10);
    const std::string bytes = ExportAndRead();
    StorageFaults::Clear();
    EXPECT_TRUE(std::filesystem::is_symlink(ExportPath()));
    EXPECT_EQ(bytes, fail ? "earlier run" : TempDir::Read(dir.Path("keep/scan.txt")));
    if (!fail) {
      // Reading through the link and reading the target give the same bytes even if nothing was
      // written, so the new content is checked as well.
      EXPECT_NE(bytes.find(Bytes(u"Cafe\t")), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("Fernwick.txt.new")));
    EXPECT_EQ(TempDir::Read(dir.Path("victim")), "someone else's");
    // One entry means that no temporary file was left beside the link's target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("keep")), {}), 1);
  }
}

// Two programs that end at the same moment: both export and both save their settings into one
// folder. Whatever the interleaving, each file is at every moment absent, or whole from one of them.
namespace {

// With two writers a round, the writer numbers run from 1 to 39 * 2 + 2 = 80.
constexpr int kRounds = 40;

// The export of writer w: 100 + w networks named W<w>.
void RunWriter(int w, const std::string& folder, CLanguageStrings& languages) {
  DeviceModule::SetProgramDirectory(Utf8ToUtf16(folder));
  DeviceRegistry::UseFile(Utf8ToUtf16(folder + "registry.reg"));
  CSettings settings;
  settings.Load();
  // The same number goes into the font size, the language and the length of the adapter name, so a
  // reader can tell whether all three come from one writer. Writer 60, for example, stores "A" and
  // ten x's.
  settings.SetValue(CSettings::FontSize, static_cast<DWORD>(w));
  settings.SetValue(CSettings::Language, static_cast<DWORD>(w));
  settings.SetStringValue(0, u"A" + std::u16string(static_cast<std::size_t>(w % 50), u'x'));
  {
    CNetworkTable table(settings, languages);
    std::vector<SCAN_ENTRY> scan;
    const std::u16string name = Utf8ToUtf16("W" + std::to_string(w));
    // The number of networks depends on the writer, so files differ in length and leftovers of a
    // longer one would show up as extra lines.
    for (int i = 0; i < 100 + w; ++i) scan.push_back(Entry(static_cast<DWORD>(i), name));
    table.MergeScan(scan.data(), static_cast<DWORD>(scan.size()));
    settings.Save();
  }  // exports here
}

// "" when the export is whole (or absent), else what is wrong with it.
std::string CheckExport(const std::string& bytes) {
  if (bytes.empty()) return "";
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<BYTE>(bytes[i]) | (static_cast<BYTE>(bytes[i + 1]) << 8)));
  if (bytes.size() % 2 || text.rfind(kHeader, 0) != 0) return "no header";
  const std::string body = Utf16ToUtf8(text.substr(kHeader.size()));
  // The first line's name decides whose file this is; the remaining lines have to agree with it.
  const std::string owner = body.substr(0, body.find('\t'));
  int lines = 0;
  for (std::size_t at = 0; at < body.size(); ++lines) {
    const std::size_t end = body.find("\r\n", at);
    if (end == std::string::npos) return "a cut line";
    // The tab is part of the comparison, otherwise a line of W10 would pass as one of W1.
    if (body.compare(at, owner.size() + 1, owner + "\t") != 0) return "lines of two writers";
    at = end + 2;
  }
  // For W7, 107 lines are expected. The length test comes first because stoi throws when no digits
  // follow the letter.
  if (owner.size() < 2 || lines != 100 + std::stoi(owner.substr(1))) return "lines missing";
  return "";
}

std::string CheckRegistry(const std::string& text) {
  if (text.empty()) return "";
  // Returns the whole entry from its quoted name up to the line end, or an empty string when the
  // name is absent.
  const auto value = [&](const std::string& name) {
    const auto at = text.find("\"" + name + "\"=");
    return at == std::string::npos ? std::string() : text.substr(at, text.find("\r\n", at) - at);
  };
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return "cut";
  const std::string font = value("FontSize"), language = value("Language"), adapter = value("Adapter");
  // The first save makes the key before its values are set.
  if (font.empty() && text.find("\"=") == std::string::npos && text.find("Software\\Fernwick]") != std::string::npos)
    return "";
  // Cutting at the colon removes the differing names, so the two numbers can be compared as text.
  if (font.empty() || font.substr(font.find(':')) != language.substr(language.find(':')) || adapter.empty())
    return "not whole: " + font + " / " + language;
  // Numbers are stored in hexadecimal: 0000002a after the colon is writer 42, whose adapter name
  // is "A" and 42 x's.
  const int w = std::stoi(font.substr(font.find(':') + 1), nullptr, 16);
  if (adapter != "\"Adapter\"=\"A" + std::string(static_cast<std::size_t>(w % 50), 'x') + "\"") return "mixed adapter";
  return "";
}

}  // namespace

TEST_F(Export, TwoProgramsEndingTogetherNeverTearTheExportOrTheRegistry) {
  const std::string folder = dir.Path("");
  TempDir::Write(dir.Path("Fernwick.txt.new"), "not ours");
  TempDir::Write(dir.Path("registry.reg.tmp"), "not ours either");
  // Ends the parent's own table before the first fork, so the children don't inherit it and the
  // parent exports nothing during the rounds.
  table.reset();
  std::vector<std::string> faults;
  for (int round = 0; round < kRounds; ++round) {
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
      // The read below returns only when no process holds the pipe's write end any more. Each
      // child therefore closes its own copy, and the parent's close after both forks releases the
      // two together.
      children[k] = ::fork();
      ASSERT_GE(children[k], 0);
      if (children[k] == 0) {
        ::close(gate[1]);
        char c;
        (void)!::read(gate[0], &c, 1);  // both start when the gate closes
        // Writers are numbered 1 and 2 in the first round, 3 and 4 in the second. The child then
        // leaves through _exit, which skips the parent's copied destructors and exit handlers.
        RunWriter(round * 2 + k + 1, folder, languages);
        ::_exit(0);
      }
    }
    ::close(gate[0]);
    ::close(gate[1]);
    // Read both files while the two write them.
    int running = 2;
    while (running > 0) {
      for (const auto& [file, check] : {std::pair{"Fernwick.txt", &CheckExport}, std::pair{"registry.reg", &CheckRegistry}}) {
        const std::string problem = check(TempDir::Read(dir.Path(file)));
        if (!problem.empty()) faults.push_back(std::string(file) + " in round " + std::to_string(round) + ": " + problem);
      }
      int status = 0;
      // WNOHANG makes waitpid return 0 while the children still run, so control goes back to
      // reading. Once both are reaped, running is 0 and both loops end.
      while (running > 0 && ::waitpid(-1, &status, WNOHANG) > 0) {
        --running;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
    }
  }
  // The message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(faults.empty()) << faults.size() << " torn reads, first: " << faults.front();
  EXPECT_EQ(CheckExport(TempDir::Read(dir.Path("Fernwick.txt"))), "");
  // CheckExport accepts an empty text as an absent file, so presence at the end needs its own
  // check.
  EXPECT_FALSE(TempDir::Read(dir.Path("Fernwick.txt")).empty());
  EXPECT_EQ(CheckRegistry(TempDir::Read(dir.Path("registry.reg"))), "");
  DeviceRegistry::UseFile(Utf8ToUtf16(dir.Path("registry.reg")));
  EXPECT_FALSE(DeviceRegistry::LoadedFileWasDamaged());
  DeviceRegistry::UseFile(u"");
  // Nothing but the two files, and the planted ones as they were.
  EXPECT_EQ(TempDir::Read(dir.Path("Fernwick.txt.new")), "not ours");
  EXPECT_EQ(TempDir::Read(dir.Path("registry.reg.tmp")), "not ours either");
  // Four entries are the export, the registry file and the two planted files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 4);
}
