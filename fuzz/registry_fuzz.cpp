// Feeds arbitrary bytes to the registry as its file, then reads and saves through it: whatever the
// file holds, loading must neither crash nor read out of bounds, and a save must write a file that
// loads again without damage.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/base/ustring.h"
#include "platform/kernel/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    char pattern[] = "/tmp/fernwick-regfuzz-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  const std::string file = dir + "/registry.reg";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  DeviceRegistry::UseFile(Utf8ToUtf16(file));
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Fernwick", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    for (LPCWSTR name : {u"FontSize", u"ScanSpeed", u"Adapter", u""}) {
      BYTE buffer[128];
      DWORD type = 0, bytes = sizeof buffer;
      RegQueryValueEx(key, name, nullptr, &type, buffer, &bytes);
    }
    RegCloseKey(key);
  }
  // Whatever was read must save and load back cleanly.
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Fernwick", 0, nullptr, 0, 0, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    const DWORD one = 1;
    RegSetValueEx(key, u"SoundOff", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegCloseKey(key);
    DeviceRegistry::UseFile(Utf8ToUtf16(file));
    if (DeviceRegistry::LoadedFileWasDamaged()) __builtin_trap();
  }
  return 0;
}
