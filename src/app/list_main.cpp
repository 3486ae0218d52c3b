// fernwick_list: the scan cycle without windows, for machines and test rigs that read text. It starts
// what the program starts (settings, language, the adapter object on the chosen radio, the network
// table), runs a few scan ticks on the device clock and prints the table as the scanner page lists
// it. The hwsim test (tools/hwsim_test.sh) compares its list with the kernel's.
//
//   fernwick_list [--radio SOURCE] [--registry FILE] [--program-dir DIR] [--ticks N] [--trace 1]
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/module.h"
#include "platform/kernel/oledate.h"
#include "platform/kernel/registry.h"
#include "platform/ndis/radio.h"
#include "src/netdata/NetworkTable.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Languages.h"
#include "src/options/Settings.h"
#include "src/wifi/WifiVarn.h"

namespace {

std::string Text(const char16_t* s) { return Utf16ToUtf8(std::u16string_view(s, WideLength(s))); }

const char* SecurityText(DWORD security, const CLanguageStrings& strings, std::string& buffer) {
  switch (security) {
    case 0: buffer = Utf16ToUtf8(strings.GetString(36)); return buffer.c_str();
    case 1: return "WEP";
    case 3: return "WPA";
    case 6: return "WPA2";
    default: buffer = std::to_string(security); return buffer.c_str();
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::u16string radio;  // none given: the machine's Wi-Fi when it has some, else the street
  int ticks = 10;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--registry") DeviceRegistry::UseFile(Utf8ToUtf16(argv[i + 1]));
    if (option == "--radio") radio = Utf8ToUtf16(argv[i + 1]);
    if (option == "--program-dir") DeviceModule::SetProgramDirectory(Utf8ToUtf16(argv[i + 1]));
    if (option == "--ticks") ticks = std::stoi(argv[i + 1]);
    if (option == "--trace") SetTraceEnabled(true);
  }
  // Virtual time from the machine's present moment, so that the scan ticks run at once.
  DeviceClock::UseRealTime();
  SYSTEMTIME now{};
  GetLocalTime(&now);
  DeviceClock::UseVirtualTime(now);

  std::string error;
  if (!InstallRadio(radio, error)) {
    std::fprintf(stderr, "fernwick: %s\n", error.c_str());
    return 2;
  }

  CSettings settings;
  CLanguageStrings strings;
  settings.Load();
  DWORD language = 0;
  settings.GetValue(CSettings::Language, language);
  const INT index = language > 13 ? 0 : static_cast<INT>(language);
  strings.LoadLanguage(index);
  CNetworkTable table(settings, strings);
  CWifiVarn wifi;

  std::printf("Fernwick: the scan cycle without windows; the list after %d scan ticks.\n", ticks);
  std::printf("Registry: %s | Language: %s | Scan period: %u ms\n", Utf16ToUtf8(DeviceRegistry::CurrentPath()).c_str(),
              Text(LanguageByIndex(index).MenuLabel).c_str(), static_cast<unsigned>(settings.GetScanPeriod()));

  char16_t adapters[1024] = {};
  DWORD size = sizeof adapters;
  wifi.GetAdapters(adapters, size);
  std::u16string adapter(adapters);
  adapter = adapter.substr(0, adapter.find(u','));
  std::printf("Wireless adapters: %s\n", Text(adapters).c_str());
  if (adapter.empty()) return 0;

  // The scan cycle in brief: read the last scan's list, merge it, ask for the next one.
  static SCAN_ENTRY entries[128];
  for (int tick = 0; tick < ticks; ++tick) {
    DWORD count = 0;
    if (wifi.GetBSSIDs(adapter.c_str(), entries, sizeof entries, count) && count > 0) table.MergeScan(entries, count);
    wifi.RefreshBSSIDs(adapter.c_str());
    DeviceClock::Advance(settings.GetScanPeriod());
  }
  int visible = 0, active = 0;
  table.RebuildList(visible, active);
  std::printf("\n%d %d %s\n", visible, active, Utf16ToUtf8(strings.GetString(19)).c_str());
  // The access point the scanner page marks with a star.
  BYTE associated[6] = {};
  if (wifi.GetPreferredMACAddress(adapter.c_str(), associated) && std::any_of(associated, associated + 6, [](BYTE b) { return b; }))
    std::printf("Associated with: %02X:%02X:%02X:%02X:%02X:%02X\n", associated[0], associated[1], associated[2],
                associated[3], associated[4], associated[5]);
  else
    std::printf("Associated with: none\n");
  std::printf("%-32s %5s %4s %-5s %-5s %s\n", Utf16ToUtf8(strings.GetString(23)).c_str(),
              Utf16ToUtf8(strings.GetString(24)).c_str(), Utf16ToUtf8(strings.GetString(25)).c_str(),
              Utf16ToUtf8(strings.GetString(26)).c_str(), Utf16ToUtf8(strings.GetString(27)).c_str(),
              Utf16ToUtf8(strings.GetString(28)).c_str());
  for (int i = 0; i < visible; ++i) {
    NETWORK_INFO n{};
    if (!table.GetByIndex(i, n)) continue;
    std::string sec;
    char rssi[16];
    std::snprintf(rssi, sizeof rssi, "%ld", static_cast<long>(n.Rssi));
    std::printf("%-32s %5s %4lu %-5s %-5s %02X:%02X:%02X:%02X:%02X:%02X\n", Text(n.Ssid).c_str(), n.Active ? rssi : "--",
                static_cast<unsigned long>(n.Channel),
                Utf16ToUtf8(strings.GetString(n.InfrastructureMode == 0 ? 33 : 34)).c_str(),
                SecurityText(n.Security, strings, sec), n.MacAddress[0], n.MacAddress[1], n.MacAddress[2],
                n.MacAddress[3], n.MacAddress[4], n.MacAddress[5]);
  }
  return 0;
}
