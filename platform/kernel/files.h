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
// Creates one folder, for this user alone; ERROR_ALREADY_EXISTS when it is there.
BOOL CreateDirectory(LPCWSTR name, void* security);

// The user's home folder: `home` (the value of HOME) unless it is unset or empty, else the password
// database's entry for this user; empty when neither gives one.
std::string HomeFolder(const char* home);

// The largest file ReadWholeFile takes by default. Scripts, scenario files and the registry are far
// smaller (a scenario of 100,000 networks is about 15 MB); anything larger is not one of them.
inline constexpr ULONGLONG kMaxReadFileBytes = 64ull << 20;

// Reads a whole regular file of at most `limit` bytes into memory. False with the last-error code,
// and in `reason` (when given) a short text for a message: "no such file", "is a directory"
// (ERROR_DIRECTORY), "is not a regular file" (a device, a pipe: ERROR_BAD_FILE_TYPE), "is larger
// than N bytes" (ERROR_FILE_TOO_LARGE), or the system's words for a read that failed part-way.
// Contents are empty after a failure, never a part of the file.
bool ReadWholeFile(const std::u16string& name, std::string& contents, std::string* reason = nullptr,
                   ULONGLONG limit = kMaxReadFileBytes);

// Saving a file whole. What is written goes to a new file of a unique name in the target's folder,
// created exclusively (never through a link, never over a file that exists), is flushed to the
// storage and then renamed over the target in one step: a reader, a crash or another program saving
// the same file at the same moment sees the old file or a new one, never a part. A target that is a
// symbolic link keeps its link; the file it leads to is the one replaced. A target that is a pipe or
// a character device (after its links) is written into directly, as a stream; one that is a folder
// (ERROR_DIRECTORY), a socket or a block device (ERROR_BAD_FILE_TYPE), or a pipe without a reader
// (ERROR_NOT_READY) is refused. The first save of a target in a process removes the temporary files
// of that target whose processes are gone (and that nothing wrote in the last minute); otherwise a
// save removes no file but its own temporary one, and that only when it did not commit.
class SafeSaveFile {
 public:
  explicit SafeSaveFile(const std::u16string& target);
  ~SafeSaveFile();
  SafeSaveFile(const SafeSaveFile&) = delete;
  SafeSaveFile& operator=(const SafeSaveFile&) = delete;

  // False (last-error code set) when the temporary file could not be made.
  bool IsOpen() const { return m_File != INVALID_HANDLE_VALUE; }
  // All the bytes or false with the last-error code.
  bool Write(const void* data, DWORD size);
  // Flushes, closes and renames over the target; false with the last-error code, the target untouched.
  bool Commit();
  // The file that is replaced: the target with its links followed.
  const std::u16string& Target() const { return m_Target; }
  const std::u16string& TempName() const { return m_Temp; }

 private:
  // The target is there and not a regular file (its mode and device number as stat gives them).
  void OpenStream(const std::string& path, unsigned mode, unsigned long long device);

  std::u16string m_Target;
  std::u16string m_Temp;
  HANDLE m_File = INVALID_HANDLE_VALUE;
  bool m_Created = false;
  bool m_Committed = false;
  bool m_Stream = false;
};

// Storage faults for tests: a full disk after some bytes, renames refused, reads failing part-way. Every file write and
// rename of the platform (the export file, the registry) goes through them.
namespace StorageFaults {
void FailWritesAfter(ULONGLONG bytes, DWORD error = ERROR_DISK_FULL);
void FailRenames(DWORD error = ERROR_ACCESS_DENIED);
// Whole-file reads (ReadWholeFile) fail with the error once they have read this many bytes.
void FailReadsAfter(ULONGLONG bytes, DWORD error = ERROR_READ_FAULT);
void Clear();
// Skips the flush to the storage in FlushFileBuffers and safe saves, for fuzzing, where the disk's
// speed would be all that is measured. Not reset by Clear.
void SkipFlushes(bool skip);
}  // namespace StorageFaults
