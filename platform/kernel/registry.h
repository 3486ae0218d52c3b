// The registry: keys and typed values, kept in one file in the .reg text format
// ("Windows Registry Editor Version 5.00"). Changes reach the file when a key that was written
// through is closed or flushed; a save replaces the file whole (SafeSaveFile, files.h). A file that
// is there but cannot be read is never replaced; a damaged one is kept aside before it is.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

struct HKEY__ { int unused; };
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002));

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// The largest value the registry keeps; bigger values in a file are dropped as damage.
inline constexpr DWORD kMaxRegistryValueBytes = 1u << 20;
// The largest registry file read; a larger one is refused as unreadable (and so never replaced).
inline constexpr ULONGLONG kMaxRegistryFileBytes = 64ull << 20;

// Each returns ERROR_SUCCESS or an error code, as the device's registry calls do.
LONG RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD options, REGSAM sam, PHKEY result);
LONG RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM sam,
                    void* security, PHKEY result, LPDWORD disposition);
// A buffer too small for the value gets ERROR_MORE_DATA, the size needed, and is left alone. The
// type is returned, not checked.
LONG RegQueryValueEx(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegSetValueEx(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValue(HKEY key, LPCWSTR name);
LONG RegFlushKey(HKEY key);
LONG RegCloseKey(HKEY key);

namespace DeviceRegistry {
// The file that holds the registry; the next call reads it. Unsaved changes are dropped.
void UseFile(const std::u16string& path);
// $XDG_CONFIG_HOME/fernwick/registry.reg, or ~/.config/fernwick/registry.reg when it is unset or
// not an absolute path (the home from the password database when HOME is unset).
std::u16string DefaultPath();
std::u16string CurrentPath();
// Why the file is there but could not be read ("is a directory", "is larger than N bytes", the
// system's words); empty when it was read or is absent. Such a file is never replaced: every save
// is refused, so the settings of this run are not kept.
std::string UnreadableReason();
// Why the last save of the file failed ("cannot write FILE (the disk is full)"), so that the
// settings of this run are lost unless a later save succeeds; empty when it succeeded. A file that
// could not be read (UnreadableReason) is not counted here.
std::string SaveProblem();
// True when the file last read had lines that could not be understood.
bool LoadedFileWasDamaged();
}  // namespace DeviceRegistry
