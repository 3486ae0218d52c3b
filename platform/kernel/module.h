// The program's module: its file name (where the program's folder is) and its handle.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

// The module handle of the program; resources and window classes belong to it.
HMODULE GetModuleHandle(LPCWSTR name);

// Copies the program's full file name. Returns the number of characters copied without the
// terminator; a buffer too small gets the cut name, terminated, and ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileName(HMODULE module, LPWSTR buffer, DWORD size);

namespace DeviceModule {
// The device's --program-dir: the program then lives in that folder. Empty restores the executable's.
void SetProgramDirectory(const std::u16string& dir);
std::u16string FileName();
}  // namespace DeviceModule
