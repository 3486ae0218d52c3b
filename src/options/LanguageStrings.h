// The user-visible texts of the language chosen at start-up: 45 strings by offset, read from the
// program's string table (language L's string k has id 2000 + 200 * L + k), falling back to English
// and then to "<Not found>".
#pragma once

#include <array>
#include <string>

#include "platform/base/wintypes.h"

class CLanguageStrings {
 public:
  static constexpr int kStringCount = 45;
  static constexpr int kNotFound = 45;  // the entry that holds "<Not found>"

  bool LoadLanguage(INT language);
  // The text of an offset; any offset outside 0..45 reads as "<Not found>". Callers copy it.
  const std::u16string& GetString(INT offset) const;
  INT GetLanguage() const { return m_Language; }

 private:
  INT m_Language = 0;
  std::array<std::u16string, kStringCount + 1> m_Texts;
};

// The program's one set of language texts, defined with the other global objects.
extern CLanguageStrings g_LanguageStrings;
