// Feeds arbitrary bytes to the registry as its file, then reads and saves through it: whatever the
// file holds, loading must neither crash nor read out of bounds, and a save must write a file that
// loads again without damage.
//
// The flush to the disk is skipped unless FERNWICK_FUZZ_FLUSH=1: what is fuzzed is reading and
// writing the file, and with a flush per run the disk is all that is measured (some 200 runs a
// second instead of tens of thousands). The folder it works in is removed at the end.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/ustring.h"
#include "platform/kernel/files.h"
#include "platform/kernel/registry.h"

namespace {

std::string g_dir;

void RemoveFolder() {
  DeviceRegistry::UseFile(u"");
  std::error_code ignored;
  if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* flush = std::getenv("FERNWICK_FUZZ_FLUSH");
  StorageFaults::SkipFlushes(!(flush && std::string(flush) == "1"));
  // In memory when the machine has a shared-memory folder: the runs write a file each.
  const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/fernwick-regfuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  g_dir = pattern;
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = g_dir + "/registry.reg";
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
  // A damaged file is kept aside at each save: remove the copies so that every run starts alike.
  for (const auto& entry : std::filesystem::directory_iterator(g_dir))
    if (entry.path().filename() != "registry.reg") std::filesystem::remove(entry.path());
  // Frees what the run loaded: a run that ends with allocations left makes libFuzzer look for leaks
  // after it, which costs more than the run itself.
  DeviceRegistry::UseFile(u"");
  return 0;
}
