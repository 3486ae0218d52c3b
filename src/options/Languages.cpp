/*
 * Keeps the languages and their menu order as constant data and finds a language by index or by
 * menu command. Lookup by index goes straight to the row at that position, while lookup by command
 * searches the rows. The references and pointers returned point into static data and stay valid
 * for the whole run.
 */
#include "src/options/Languages.h"

#include "src/res/resource.h"

namespace {

// A row's position must equal its Index, because LanguageByIndex never compares the field.
constexpr std::array<LANGUAGE_INFO, kLanguageCount> kLanguages{{
    {0, u"English", ID_LANGUAGE_ENGLISH, u"english", IDB_FLAG_ENGLISH},
    {1, u"Magyar", ID_LANGUAGE_HUNGARIAN, u"hungarian", IDB_FLAG_HUNGARIAN},
    {2, u"Polski", ID_LANGUAGE_POLISH, u"polish", IDB_FLAG_POLISH},
    {3, u"Français", ID_LANGUAGE_FRENCH, u"french", IDB_FLAG_FRENCH},
    {4, u"Português", ID_LANGUAGE_PORTUGUESE, u"portuguese", IDB_FLAG_PORTUGUESE},
    {5, u"Pусский", ID_LANGUAGE_RUSSIAN, u"russian", IDB_FLAG_RUSSIAN},
    {6, u"Deutsch", ID_LANGUAGE_GERMAN, u"german", IDB_FLAG_GERMAN},
    {7, u"Nederlands", ID_LANGUAGE_DUTCH, u"dutch", IDB_FLAG_DUTCH},
    {8, u"Italiano", ID_LANGUAGE_ITALIAN, u"italian", IDB_FLAG_ITALIAN},
    {9, u"Česky", ID_LANGUAGE_CZECH, u"czech", IDB_FLAG_CZECH},
    {10, u"Dansk", ID_LANGUAGE_DANISH, u"danish", IDB_FLAG_DANISH},
    {11, u"Norsk", ID_LANGUAGE_NORWEGIAN, u"norwegian", IDB_FLAG_NORWEGIAN},
    {12, u"Svenska", ID_LANGUAGE_SWEDISH, u"swedish", IDB_FLAG_SWEDISH},
    {13, u"Español", ID_LANGUAGE_SPANISH, u"spanish", IDB_FLAG_SPANISH},
}};

// "Česky", "Dansk", "Deutsch", "English", "Español", "Français", "Italiano", "Magyar", "Nederlands",
// "Norsk", "Polski", "Português", "Pусский", "Svenska".
constexpr std::array<INT, kLanguageCount> kMenuOrder{9, 10, 6, 0, 13, 3, 8, 1, 7, 11, 2, 4, 5, 12};

}  // namespace

std::span<const LANGUAGE_INFO, kLanguageCount> Languages() { return kLanguages; }

// Accepts a stored setting unchecked: 0, -1 and 14 all give row 0.
const LANGUAGE_INFO& LanguageByIndex(INT index) {
  if (index < 1 || index >= kLanguageCount) return kLanguages[0];
  return kLanguages[static_cast<std::size_t>(index)];
}

// The null result also serves as a test of whether a command belongs to the language menu at all.
const LANGUAGE_INFO* LanguageByCommand(UINT commandId) {
  for (const auto& l : kLanguages)
    if (l.CommandId == commandId) return &l;
  return nullptr;
}

std::span<const INT, kLanguageCount> LanguageMenuOrder() { return kMenuOrder; }
