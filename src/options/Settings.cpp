/*
 * Holds six numeric settings and one string in memory and copies them to and from a single
 * registry key. Getting and setting touch memory only, so a change outlives the program only if
 * Save runs after it. Load overwrites every value, dropping changes not yet saved.
 */
#include "src/options/Settings.h"

#include <algorithm>

#include "platform/kernel/registry.h"

namespace {
constexpr LPCWSTR kKey = u"Software\\Fernwick";
constexpr DWORD kAdapterBufferBytes = 128;  // 64 wide characters, terminator included
}  // namespace

// A numeric setting's position is its index, so the order must match the index constants. The
// names are the registry value names, each followed by its default.
CSettings::CSettings()
    : m_Numeric{{{u"FontSize", 12, 0},
                 {u"ScanSpeed", 2, 0},
                 {u"HideWEP", 0, 0},
                 {u"HidePeer", 0, 0},
                 {u"SoundOff", 1, 0},
                 {u"Language", 0, 0}}},
      m_String{u"Adapter", u"", u""} {}

// Returns true even when the key can't be opened; every setting then takes its default.
bool CSettings::Load() {
  HKEY key = nullptr;
  const bool open = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
  for (NUMERIC_SETTING& s : m_Numeric) {
    // The type is neither asked for nor checked: a short value of another type gives its low bytes.
    DWORD value = 0;
    DWORD size = sizeof value;
    // A value longer than four bytes fails with ERROR_MORE_DATA and so gives the default.
    if (open && RegQueryValueEx(key, s.Name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
                    ERROR_SUCCESS) {
      s.Value = value;
    } else {
      s.Value = s.Default;
    }
  }
  char16_t text[kAdapterBufferBytes / 2] = {};
  DWORD size = kAdapterBufferBytes;
  if (open && RegQueryValueEx(key, m_String.Name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
                  ERROR_SUCCESS) {
    // Up to the terminator, never past what was read, and at most 63 characters: the buffer's
    // last place is the terminator's even when the stored text has none.
    std::size_t n = 0;
    const std::size_t limit = std::min<std::size_t>(size / 2, kAdapterBufferBytes / 2 - 1);
    while (n < limit && text[n]) ++n;
    m_String.Value.assign(text, n);
  } else {
    m_String.Value = m_String.Default;
  }
  if (open) RegCloseKey(key);
  return true;
}

bool CSettings::Save() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &key, &disposition) != ERROR_SUCCESS) {
    return false;
  }
  for (const NUMERIC_SETTING& s : m_Numeric) {
    const DWORD value = s.Value;
    RegSetValueEx(key, s.Name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  // The size is in bytes and includes the terminator: a five-character name is written as 12
  // bytes.
  RegSetValueEx(key, m_String.Name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(m_String.Value.c_str()),
                static_cast<DWORD>((m_String.Value.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  return true;
}

// Leaves value untouched for an unknown index, so callers can preset a fallback.
bool CSettings::GetValue(int index, DWORD& value) const {
  if (index < 0 || index >= kNumericCount) return false;
  value = m_Numeric[static_cast<std::size_t>(index)].Value;
  return true;
}

// Checks the index but not the value's range; readers such as GetScanPeriod handle odd values
// themselves.
bool CSettings::SetValue(int index, DWORD value) {
  if (index < 0 || index >= kNumericCount) return false;
  m_Numeric[static_cast<std::size_t>(index)].Value = value;
  return true;
}

bool CSettings::GetStringValue(int index, std::u16string& text) const {
  if (index != Adapter) return false;
  text = m_String.Value;
  return true;
}

bool CSettings::SetStringValue(int index, const std::u16string& text) {
  if (index != Adapter) return false;
  m_String.Value = text;
  return true;
}

// A higher speed number means a longer period: 5 waits ten times as long as 1. Values outside
// 1..5, such as 0 or 9, get the same 1000 as the default speed 2.
DWORD CSettings::GetScanPeriod() const {
  switch (m_Numeric[ScanSpeed].Value) {
    case 1: return 500;
    case 2: return 1000;
    case 3: return 1500;
    case 4: return 2500;
    case 5: return 5000;
    default: return 1000;
  }
}
