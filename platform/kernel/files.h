// Files: creation, reading, writing, flushing, closing, renaming and deleting, with last-error codes.
// Device names ("UIO1:") open a device instead (see devices.h).
#pragma once

#include <string>

#include "platform/base/wintypes.h"
#include "platform/kernel/handles.h"

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;

HANDLE CreateFile(LPCWSTR name, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                  HANDLE templateFile);
BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, void* overlapped);
BOOL ReadFile(HANDLE file, LPVOID data, DWORD size, LPDWORD read, void* overlapped);
// Pushes what was written to the storage (fsync).
BOOL FlushFileBuffers(HANDLE file);
BOOL DeleteFile(LPCWSTR name);
// Renames a file; with MOVEFILE_REPLACE_EXISTING an existing target is replaced in one step.
BOOL MoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags);
DWORD GetFileAttributes(LPCWSTR name);
// Creates one folder; ERROR_ALREADY_EXISTS when it is there.
BOOL CreateDirectory(LPCWSTR name, void* security);

// Reads a whole file into memory; false with the last-error code when it cannot be read.
bool ReadWholeFile(const std::u16string& name, std::string& contents);

// Storage faults for tests: a full disk after some bytes, renames refused. Every file write and
// rename of the platform (the export file, the registry) goes through them.
namespace StorageFaults {
void FailWritesAfter(ULONGLONG bytes, DWORD error = ERROR_DISK_FULL);
void FailRenames(DWORD error = ERROR_ACCESS_DENIED);
void Clear();
}  // namespace StorageFaults
