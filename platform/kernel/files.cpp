#include "platform/kernel/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <mutex>

#include "platform/base/lasterror.h"
#include "platform/base/ustring.h"
#include "platform/kernel/devices.h"

namespace {

DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EIO: return ERROR_GEN_FAILURE;
    default: return ERROR_GEN_FAILURE;
  }
}

struct Faults {
  std::mutex mutex;
  ULONGLONG writeBudget = std::numeric_limits<ULONGLONG>::max();
  DWORD writeError = ERROR_SUCCESS;
  DWORD renameError = ERROR_SUCCESS;
};

Faults& TheFaults() {
  static auto* f = new Faults;  // never destroyed: see clock.cpp
  return *f;
}

class FileObject : public KernelObject {
 public:
  explicit FileObject(int fd) : fd_(fd) {}
  ~FileObject() override {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string PathOf(LPCWSTR name) { return Utf16ToUtf8(std::u16string_view(name, WideLength(name))); }

}  // namespace

HANDLE CreateFile(LPCWSTR name, DWORD access, DWORD share, void*, DWORD disposition, DWORD flags, HANDLE) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  const std::u16string_view wide(name, WideLength(name));
  if (IsDeviceName(wide)) return OpenDevice(wide, access, share, disposition, flags);

  int oflags = O_CLOEXEC;
  const bool read = access & GENERIC_READ;
  const bool write = access & GENERIC_WRITE;
  oflags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    case CREATE_NEW: oflags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: oflags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: oflags |= O_CREAT; break;
    case TRUNCATE_EXISTING: oflags |= O_TRUNC; break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  const int fd = ::open(PathOf(name).c_str(), oflags, 0644);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  return InsertHandle(std::make_shared<FileObject>(fd));
}

BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, void*) {
  if (written) *written = 0;
  auto f = std::dynamic_pointer_cast<FileObject>(LookupHandle(file));
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!data && size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD allowed = size;
  DWORD faultError = ERROR_SUCCESS;
  {
    Faults& faults = TheFaults();
    std::lock_guard<std::mutex> lock(faults.mutex);
    if (faults.writeBudget < size) {
      allowed = static_cast<DWORD>(faults.writeBudget);
      faultError = faults.writeError;
    }
    if (faults.writeBudget != std::numeric_limits<ULONGLONG>::max()) faults.writeBudget -= allowed;
  }
  const auto* bytes = static_cast<const char*>(data);
  DWORD done = 0;
  while (done < allowed) {
    const ssize_t n = ::write(f->fd(), bytes + done, allowed - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written) *written = done;
      SetLastError(ErrorFromErrno(errno));
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  if (faultError != ERROR_SUCCESS) {
    SetLastError(faultError);
    return FALSE;
  }
  return TRUE;
}

BOOL ReadFile(HANDLE file, LPVOID data, DWORD size, LPDWORD read, void*) {
  if (read) *read = 0;
  auto f = std::dynamic_pointer_cast<FileObject>(LookupHandle(file));
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  ssize_t n = 0;
  do {
    n = ::read(f->fd(), data, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  if (read) *read = static_cast<DWORD>(n);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto f = std::dynamic_pointer_cast<FileObject>(LookupHandle(file));
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (::fsync(f->fd()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFile(LPCWSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (::unlink(PathOf(name).c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (!from || !to) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  {
    Faults& faults = TheFaults();
    std::lock_guard<std::mutex> lock(faults.mutex);
    if (faults.renameError != ERROR_SUCCESS) {
      SetLastError(faults.renameError);
      return FALSE;
    }
  }
  const std::string target = PathOf(to);
  struct stat st{};
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && ::stat(target.c_str(), &st) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (::rename(PathOf(from).c_str(), target.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributes(LPCWSTR name) {
  struct stat st{};
  if (!name || ::stat(PathOf(name).c_str(), &st) != 0) {
    SetLastError(name ? ErrorFromErrno(errno) : ERROR_INVALID_NAME);
    return INVALID_FILE_ATTRIBUTES;
  }
  return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectory(LPCWSTR name, void*) {
  if (!name) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (::mkdir(PathOf(name).c_str(), 0755) != 0) {
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

bool ReadWholeFile(const std::u16string& name, std::string& contents) {
  contents.clear();
  HANDLE h = CreateFile(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char buf[16384];
  DWORD n = 0;
  bool ok = true;
  while ((ok = ReadFile(h, buf, sizeof buf, &n, nullptr)) && n > 0) contents.append(buf, n);
  const DWORD error = GetLastError();
  CloseHandle(h);
  if (!ok) SetLastError(error);
  return ok;
}

namespace StorageFaults {

void FailWritesAfter(ULONGLONG bytes, DWORD error) {
  Faults& f = TheFaults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.writeBudget = bytes;
  f.writeError = error;
}

void FailRenames(DWORD error) {
  Faults& f = TheFaults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.renameError = error;
}

void Clear() {
  Faults& f = TheFaults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.writeBudget = std::numeric_limits<ULONGLONG>::max();
  f.writeError = ERROR_SUCCESS;
  f.renameError = ERROR_SUCCESS;
}

}  // namespace StorageFaults
