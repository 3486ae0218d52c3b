// Stand-in for the program while its windows are being built: loads the settings and the language
// the way start-up will, and prints what it found.
#include <cstdio>
#include <string>

#include "platform/base/ustring.h"
#include "platform/kernel/registry.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Languages.h"
#include "src/options/Settings.h"

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--registry") DeviceRegistry::UseFile(Utf8ToUtf16(argv[i + 1]));
  }
  CSettings settings;
  CLanguageStrings strings;
  settings.Load();
  DWORD language = 0;
  settings.GetValue(CSettings::Language, language);
  const INT index = static_cast<INT>(language) < 0 || language > 13 ? 0 : static_cast<INT>(language);
  strings.LoadLanguage(index);

  std::printf("Fernwick: the scanner's windows are not built yet; this start-up loads what there is.\n");
  std::printf("Registry: %s\n", Utf16ToUtf8(DeviceRegistry::CurrentPath()).c_str());
  std::printf("Language: %s\n", Utf16ToUtf8(LanguageByIndex(index).MenuLabel).c_str());
  std::printf("Scan period: %u ms\n", static_cast<unsigned>(settings.GetScanPeriod()));
  std::printf("Tabs: %s | %s\n", Utf16ToUtf8(strings.GetString(0)).c_str(), Utf16ToUtf8(strings.GetString(1)).c_str());
  return 0;
}
