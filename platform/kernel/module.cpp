#include "platform/kernel/module.h"

#include <unistd.h>

#include <mutex>

#include "platform/base/lasterror.h"
#include "platform/base/ustring.h"

namespace {

HINSTANCE__ g_programModule{};
std::mutex g_mutex;
// Never destroyed: the program's global objects ask for the module's name in their destructors
// (the export file at exit), after this file's globals would otherwise be gone.
std::u16string& ProgramDir() {
  static auto* dir = new std::u16string;
  return *dir;
}

std::u16string ExecutablePath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return u"/fernwick";
  return Utf8ToUtf16(std::string_view(buf, static_cast<std::size_t>(n)));
}

}  // namespace

HMODULE GetModuleHandle(LPCWSTR) { return &g_programModule; }

namespace DeviceModule {

void SetProgramDirectory(const std::u16string& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ProgramDir() = dir;
  while (ProgramDir().size() > 1 && ProgramDir().back() == u'/') ProgramDir().pop_back();
}

std::u16string FileName() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (ProgramDir().empty()) return ExecutablePath();
  return ProgramDir() + u"/fernwick";
}

}  // namespace DeviceModule

DWORD GetModuleFileName(HMODULE, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::u16string name = DeviceModule::FileName();
  WideCopy(buffer, size, name);
  if (name.size() >= size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  return static_cast<DWORD>(name.size());
}
