/*
 * Copies one language's strings from the resources into a fixed table, so later lookups only index
 * memory. Until LoadLanguage has run, every entry is empty, including the one for unknown offsets.
 */
#include "src/options/LanguageStrings.h"

#include "platform/kernel/resources.h"
#include "src/res/resource.h"

namespace {
constexpr char16_t kNotFoundText[] = u"<Not found>";
}

bool CLanguageStrings::LoadLanguage(INT language) {
  m_Language = language;
  // Computed wide so that an index without a block (or a negative one) finds nothing and falls back.
  const long long base = IDS_LANGUAGE_BASE + static_cast<long long>(IDS_LANGUAGE_BLOCK) * language;
  for (int k = 0; k < kStringCount; ++k) {
    std::u16string_view text;
    // Language 3, string 11 gives 2000 + 600 + 11 = 2611. Resource ids have 16 bits, hence the
    // range test.
    const long long id = base + k;
    if (id >= 0 && id <= 0xFFFF) text = FindString(static_cast<UINT>(id));
    if (text.empty()) text = FindString(static_cast<UINT>(IDS_LANGUAGE_BASE + k));
    m_Texts[static_cast<std::size_t>(k)] = text.empty() ? std::u16string(kNotFoundText) : std::u16string(text);
  }
  m_Texts[kNotFound] = kNotFoundText;
  return true;
}

const std::u16string& CLanguageStrings::GetString(INT offset) const {
  if (offset < 0 || offset > kNotFound) return m_Texts[kNotFound];
  return m_Texts[static_cast<std::size_t>(offset)];
}
