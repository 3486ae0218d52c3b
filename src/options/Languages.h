// The fourteen languages: index (what the "Language" setting stores), menu label, command id of the
// language menu, the name used in the change confirmation, and the flag bitmap's id.
#pragma once

#include <array>
#include <span>

#include "platform/base/wintypes.h"

struct LANGUAGE_INFO {
  INT Index;
  const char16_t* MenuLabel;
  UINT CommandId;
  const char16_t* ConfirmName;
  UINT FlagBitmapId;
};

inline constexpr int kLanguageCount = 14;

// In index order.
std::span<const LANGUAGE_INFO, kLanguageCount> Languages();

// The language of an index; any index outside 1..13 counts as English.
const LANGUAGE_INFO& LanguageByIndex(INT index);
// The language of a menu command, or null.
const LANGUAGE_INFO* LanguageByCommand(UINT commandId);
// The order of the language menu (alphabetical by label), as indices.
std::span<const INT, kLanguageCount> LanguageMenuOrder();
