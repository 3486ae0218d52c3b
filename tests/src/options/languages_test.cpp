/*
 * Checks the text table and the language table against fixed expectations. LoadLanguage takes a
 * language index and fills the object, after which GetString looks a text up by its offset; a text
 * missing in that language comes from English, and one missing there too reads "<Not found>".
 * LanguageByIndex, LanguageByCommand and LanguageMenuOrder tie the same indices to flags, menu
 * commands and menu rows.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/kernel/resources.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Languages.h"

// A table with gaps: French lacks entry 1, and entry 4 is absent from French and English alike.
extern const RESOURCE_TABLE g_OptionsTestResources;

namespace {
// The position is the offset GetString takes, so the order matters as much as the words: 12 is
// "List font size", 44 is "Disconnect".
const char16_t* const kEnglish[45] = {
    u"Scanner", u"Options", u"Exit", u"Suspend", u"Resume", u"Show peers", u"Hide peers", u"Show secure",
    u"Hide secure", u"Sound on", u"Sound off", u"Use adapter", u"List font size", u"Scan speed", u"Slowest",
    u"Slow", u"Normal", u"Fast", u"Fastest", u"active", u"Tap an AP name", u"Tap to restore", u"Maximize",
    u"Name", u"Sig", u"Ch", u"Type", u"Sec", u"MAC", u"Best sig", u"Worst sig", u"First seen", u"Last seen",
    u"Peer", u"AP", u"WEP", u"Open", u"Shared", u"Auto", u"WPA", u"WPAPSK", u"WPANone", u"History", u"Connect",
    u"Disconnect"};
}  // namespace

TEST(LanguageStrings, EnglishIsExactlyTheTable) {
  CLanguageStrings s;
  ASSERT_TRUE(s.LoadLanguage(0));
  for (int k = 0; k < 45; ++k) EXPECT_EQ(s.GetString(k), kEnglish[k]) << k;
  EXPECT_EQ(s.GetString(45), u"<Not found>");
}

TEST(LanguageStrings, TranslationsAndSampleTexts) {
  CLanguageStrings s;
  s.LoadLanguage(3);
  EXPECT_EQ(s.GetLanguage(), 3);
  EXPECT_EQ(s.GetString(0), u"Scruter");
  EXPECT_EQ(s.GetString(12), u"Corp policies");
  s.LoadLanguage(5);
  EXPECT_EQ(s.GetString(44), u"Рассоединить");
  s.LoadLanguage(9);
  EXPECT_EQ(s.GetString(20), u"Klikni na jméno AP");
  s.LoadLanguage(13);
  EXPECT_EQ(s.GetString(31), u"Visto 1ª vez");
  // Every language has all 45 texts of its own (none falls back to "<Not found>").
  for (int l = 0; l < 14; ++l) {
    s.LoadLanguage(l);
    for (int k = 0; k < 45; ++k) EXPECT_NE(s.GetString(k), u"<Not found>") << l << "/" << k;
  }
}

TEST(LanguageStrings, OffsetsOutsideTheTableAndIndicesWithoutABlock) {
  CLanguageStrings s;
  EXPECT_EQ(s.GetString(0), u"");  // empty until loaded
  // 14 is one past the last language and -1 lies before the first; both give the English texts.
  s.LoadLanguage(14);
  EXPECT_EQ(s.GetString(0), u"Scanner");
  s.LoadLanguage(-1);
  EXPECT_EQ(s.GetString(2), u"Exit");
  for (int k : {45, 46, -1, 1000}) EXPECT_EQ(s.GetString(k), u"<Not found>") << k;
}

TEST(LanguageStrings, MissingEntriesFallBackOneByOne) {
  SetModuleResources(&g_OptionsTestResources);
  CLanguageStrings s;
  s.LoadLanguage(3);
  // The test table is withdrawn before the checks: GetString still answers from it, as
  // LoadLanguage has taken the texts over by then.
  SetModuleResources(nullptr);
  EXPECT_EQ(s.GetString(0), u"Scruter");
  EXPECT_EQ(s.GetString(1), u"Options");  // empty French entry: the English text
  EXPECT_EQ(s.GetString(2), u"Quitter");
  EXPECT_EQ(s.GetString(3), u"Suspendre");
  EXPECT_EQ(s.GetString(4), u"<Not found>");  // neither French nor English
}

TEST(Languages, TableAndMenuOrder) {
  EXPECT_EQ(LanguageByIndex(0).FlagBitmapId, 172u);
  EXPECT_EQ(LanguageByIndex(13).CommandId, 32793u);
  EXPECT_EQ(std::u16string(LanguageByIndex(5).ConfirmName), u"russian");
  // An unknown index falls back to entry 0, but an unknown command gives nullptr, which a caller
  // has to test for.
  for (INT outside : {-1, 14, 100}) EXPECT_EQ(LanguageByIndex(outside).Index, 0);
  ASSERT_NE(LanguageByCommand(32791), nullptr);
  EXPECT_EQ(LanguageByCommand(32791)->Index, 8);
  EXPECT_EQ(LanguageByCommand(1), nullptr);
  const char16_t* const menu[] = {u"Česky", u"Dansk", u"Deutsch", u"English", u"Español", u"Français",
                                  u"Italiano", u"Magyar", u"Nederlands", u"Norsk", u"Polski", u"Português",
                                  u"Pусский", u"Svenska"};
  std::set<INT> seen;
  for (int i = 0; i < kLanguageCount; ++i) {
    const INT index = LanguageMenuOrder()[static_cast<std::size_t>(i)];
    EXPECT_EQ(std::u16string(LanguageByIndex(index).MenuLabel), menu[i]);
    seen.insert(index);
  }
  // Fourteen different indices in fourteen rows: no language is missing and none appears twice.
  EXPECT_EQ(seen.size(), 14u);
}
