// The program's user settings: six numbers and one text, each with its registry value name and
// default. Loaded once at start-up and saved once at a normal end; in between, everyone reads and
// changes the values held here by index.
#pragma once

#include <array>
#include <string>

#include "platform/base/wintypes.h"

struct NUMERIC_SETTING {
  std::u16string Name;
  DWORD Default = 0;
  DWORD Value = 0;
};

struct STRING_SETTING {
  std::u16string Name;
  std::u16string Default;
  std::u16string Value;
};

class CSettings {
 public:
  // Indices of the numeric settings.
  enum : int { FontSize = 0, ScanSpeed = 1, HideWEP = 2, HidePeer = 3, SoundOff = 4, Language = 5 };
  // Index of the text setting.
  enum : int { Adapter = 0 };

  static constexpr int kNumericCount = 6;
  static constexpr int kStringCount = 1;

  CSettings();

  bool Load();
  bool Save();

  bool GetValue(int index, DWORD& value) const;
  bool SetValue(int index, DWORD value);
  bool GetStringValue(int index, std::u16string& text) const;
  bool SetStringValue(int index, const std::u16string& text);

  // The scan period in milliseconds for the "ScanSpeed" value.
  DWORD GetScanPeriod() const;

 private:
  std::array<NUMERIC_SETTING, kNumericCount> m_Numeric;
  STRING_SETTING m_String;
};

// The program's one settings store, defined with the other global objects.
extern CSettings g_Settings;
