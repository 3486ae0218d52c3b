#include "platform/kernel/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <ctime>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <vector>

#include "platform/base/lasterror.h"
#include "platform/base/ustring.h"
#include "platform/kernel/devices.h"

namespace {

// Pass errno straight after the failing call, since later library calls may change it. Values not
// listed become ERROR_GEN_FAILURE.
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

// A budget at its maximum means no limit, and a renameError of ERROR_SUCCESS means renames go
// ahead. The mutex guards the budgets and error codes; skipFlushes is atomic because it is read
// without the lock.
struct Faults {
  std::mutex mutex;
  ULONGLONG writeBudget = std::numeric_limits<ULONGLONG>::max();
  DWORD writeError = ERROR_SUCCESS;
  DWORD renameError = ERROR_SUCCESS;
  // Applies to ReadWholeFile only; ReadFile does not look at it.
  ULONGLONG readBudget = std::numeric_limits<ULONGLONG>::max();
  DWORD readError = ERROR_SUCCESS;
  std::atomic<bool> skipFlushes{false};
};

Faults& TheFaults() {
  static auto* f = new Faults;  // never destroyed: see clock.cpp
  return *f;
}

// Owns the descriptor and closes it when the last shared pointer goes. A call that has looked the
// object up can therefore finish on a valid descriptor while another thread closes the handle.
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

// The name must not be null; the callers check that first.
std::string PathOf(LPCWSTR name) { return Utf16ToUtf8(std::u16string_view(name, WideLength(name))); }

}  // namespace

HANDLE CreateFile(LPCWSTR name, DWORD access, DWORD share, void*, DWORD disposition, DWORD flags, HANDLE) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  const std::u16string_view wide(name, WideLength(name));
  // Device names are taken out before the file system is asked, so a file in the current folder
  // named like "UIO1:" cannot be reached by that bare name.
  if (IsDeviceName(wide)) return OpenDevice(wide, access, share, disposition, flags);

  int oflags = O_CLOEXEC;
  const bool read = access & GENERIC_READ;
  const bool write = access & GENERIC_WRITE;
  // With neither access bit set the file is opened for reading.
  oflags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    // O_EXCL makes the open fail on an existing name, which reaches the caller as
    // ERROR_FILE_EXISTS.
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
    // The budget is shared by writes to all files. With 10 bytes left, a write of 6 succeeds and
    // leaves 4; the next write of 6 stores 4 bytes, reports 4 written and fails with writeError.
    if (faults.writeBudget < size) {
      allowed = static_cast<DWORD>(faults.writeBudget);
      faultError = faults.writeError;
    }
    // The maximum is left as it is, or the first write would turn "no limit" into a finite budget.
    if (faults.writeBudget != std::numeric_limits<ULONGLONG>::max()) faults.writeBudget -= allowed;
  }
  const auto* bytes = static_cast<const char*>(data);
  DWORD done = 0;
  // A single write may take fewer bytes than asked, or be interrupted by a signal before taking
  // any, so the loop goes on from where it stopped.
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
  // Makes one successful read at most, so fewer bytes than asked is still success. At the end of
  // the file the result is TRUE with a count of 0.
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
  if (!TheFaults().skipFlushes && ::fsync(f->fd()) != 0) {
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
    // Checked before the disk is touched, so a simulated failure leaves both names as they were.
    if (faults.renameError != ERROR_SUCCESS) {
      SetLastError(faults.renameError);
      return FALSE;
    }
  }
  const std::string target = PathOf(to);
  struct stat st{};
  // POSIX rename replaces an existing file without asking, so the refusal needs its own test.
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
    // With a null name stat has not run and errno means nothing here.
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
  if (::mkdir(PathOf(name).c_str(), 0700) != 0) {
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

std::string HomeFolder(const char* home) {
  if (home && *home) return home;
  // Under a service manager or `env -i` there is no HOME; the user's entry still names the folder.
  std::vector<char> buf(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir)
    return {};
  return found->pw_dir;
}

bool ReadWholeFile(const std::u16string& name, std::string& contents, std::string* reason, ULONGLONG limit) {
  contents.clear();
  // Empties the result and gives its memory back, so a caller never sees part of a file after a
  // failure.
  auto fail = [&](DWORD error, const std::string& why) {
    contents.clear();
    contents.shrink_to_fit();
    if (reason) *reason = why;
    SetLastError(error);
    return false;
  };
  // Opened without blocking, so that a fifo with no writer is refused rather than waited for.
  const int fd = ::open(Utf16ToUtf8(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Kept because errno is needed more than once and the calls in between may change it.
    const int e = errno;
    return fail(ErrorFromErrno(e), e == ENOENT ? "no such file" : std::strerror(e));
  }
  // Closes the descriptor on each way out, including the return after a failed allocation.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st{};
  if (::fstat(fd, &st) != 0) return fail(ErrorFromErrno(errno), std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail(ERROR_DIRECTORY, "is a directory");
  if (!S_ISREG(st.st_mode)) return fail(ERROR_BAD_FILE_TYPE, "is not a regular file");
  const std::string tooLarge = "is larger than " + std::to_string(limit) + " bytes";
  // Refuses an oversized file before reading any of it; a file of exactly limit bytes is accepted.
  if (static_cast<ULONGLONG>(st.st_size) > limit) return fail(ERROR_FILE_TOO_LARGE, tooLarge);
  ULONGLONG readBudget = 0;
  DWORD readError = ERROR_SUCCESS;
  {
    Faults& faults = TheFaults();
    std::lock_guard<std::mutex> lock(faults.mutex);
    // Copied, not used up: each call measures its own total against the full budget. With a budget
    // of 100, a file of 100 bytes reads and one of 101 fails, however many were read before.
    readBudget = faults.readBudget;
    readError = faults.readError;
  }
  try {
    contents.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail(ErrorFromErrno(errno), std::strerror(errno));
      }
      if (n == 0) break;
      if (contents.size() + static_cast<std::size_t>(n) > readBudget) {
        return fail(readError, std::string("read failed part-way (error ") + std::to_string(readError) + ")");
      }
      // The file may grow while it is read.
      if (contents.size() + static_cast<std::size_t>(n) > limit) return fail(ERROR_FILE_TOO_LARGE, tooLarge);
      contents.append(buf, static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    return fail(ERROR_NOT_ENOUGH_MEMORY, "not enough memory");
  }
  return true;
}

// ---- saving a file whole ------------------------------------------------------------------------

namespace {

// "/a/b" gives "/a", "/a" gives "/", and a bare "b" gives ".".
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows links in the last part of the path, so that a save replaces the file a link points to
// and not the link. A path that does not exist is returned as it is, so a dangling link yields the
// name to create. The hop limit ends a circle of links.
std::string ResolveLinksUtf8(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string to(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
    // readlink cuts a long target short without an error, so a result that fills the buffer is
    // taken as incomplete.
    if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) return path;
    to.resize(static_cast<std::size_t>(n));
    // A relative target counts from the link's own folder: "/d/a" pointing to "b" becomes "/d/b".
    path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
  }
  return path;
}

// Temporary names are the target's name (cut to this many bytes, so that a long target's temporary
// name still fits the file system's 255) and ".PID-N-XXXXXX.tmp".
constexpr std::size_t kTempStemBytes = 200;

std::string TempStem(const std::string& name) {
  if (name.size() <= kTempStemBytes) return name;
  std::size_t cut = kTempStemBytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  return name.substr(0, cut);
}

// A name no other save of this or another process uses: the process id, a counter and a random part.
std::string UniqueTempName(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  static const unsigned long long salt = [] {
    std::random_device device;
    return (static_cast<unsigned long long>(device()) << 32) ^ device();
  }();
  const unsigned n = counter.fetch_add(1);
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%ld-%u-%06llx.tmp", static_cast<long>(::getpid()), n,
                (salt ^ (static_cast<unsigned long long>(n) * 0x9E3779B97F4A7C15ull)) & 0xFFFFFF);
  const auto slash = target.find_last_of('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, base) + TempStem(target.substr(base)) + suffix;
}

// The process id in a temporary name of `stem` (".PID-N-XXXXXX.tmp" after it: decimal digits,
// decimal digits, six lower-case hexadecimal digits), or 0 for any other name.
long TempOwner(std::string_view name, std::string_view stem) {
  if (name.size() <= stem.size() || name.substr(0, stem.size()) != stem) return 0;
  std::string_view rest = name.substr(stem.size());
  auto take = [&rest](std::string_view digits, std::size_t most) {
    std::size_t n = 0;
    while (n < rest.size() && n < most && digits.find(rest[n]) != std::string_view::npos) ++n;
    const std::string_view part = rest.substr(0, n);
    rest.remove_prefix(n);
    return part;
  };
  auto literal = [&rest](std::string_view text) {
    if (rest.substr(0, text.size()) != text) return false;
    rest.remove_prefix(text.size());
    return true;
  };
  constexpr std::string_view kDecimal = "0123456789";
  if (!literal(".")) return 0;
  const std::string_view pid = take(kDecimal, 9);
  if (pid.empty() || pid[0] == '0' || !literal("-") || take(kDecimal, 10).empty() || !literal("-") ||
      take("0123456789abcdef", 6).size() != 6 || rest != ".tmp")
    return 0;
  return std::stol(std::string(pid));
}

// Removes the temporary files that saves of `target` by processes now gone left behind (a run that
// was killed while it saved). A file whose process lives is a save in progress and stays; so does
// every other name, and anything that is not a plain file. Once per target and process.
constexpr time_t kLeftoverAgeSeconds = 60;

void RemoveLeftoverTemps(const std::string& target) {
  static std::mutex mutex;
  static auto* done = new std::set<std::string>;  // never destroyed: see clock.cpp
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!done->insert(target).second) return;
  }
  const auto slash = target.find_last_of('/');
  const std::string stem = TempStem(slash == std::string::npos ? target : target.substr(slash + 1));
  DIR* dir = ::opendir(FolderOf(target).c_str());
  if (!dir) return;
  const long self = static_cast<long>(::getpid());
  while (const dirent* e = ::readdir(dir)) {
    const long pid = TempOwner(e->d_name, stem);
    if (pid == 0 || pid == self || static_cast<pid_t>(pid) != pid) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to ask
    // A process of another PID namespace (a container sharing the folder) is not seen by kill;
    // a save in progress writes, so a file untouched for a minute is no save's of now.
    struct stat st{};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_mtime + kLeftoverAgeSeconds < ::time(nullptr))
      (void)::unlinkat(::dirfd(dir), e->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace


SafeSaveFile::SafeSaveFile(const std::u16string& target) {
  // What the name leads to, as the system follows it: /dev/stdout's link leads to "pipe:[N]", which
  // is no path to resolve.
  const std::string name = Utf16ToUtf8(target);
  struct stat st{};
  if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    m_Target = target;
    OpenStream(name, st.st_mode, st.st_rdev);
    return;
  }
  const std::string resolved = ResolveLinksUtf8(name);
  m_Target = Utf8ToUtf16(resolved);
  const bool exists = ::stat(resolved.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    SetLastError(ERROR_BAD_FILE_TYPE);  // changed since it was looked at
    return;
  }
  RemoveLeftoverTemps(resolved);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = UniqueTempName(resolved);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      SetLastError(ErrorFromErrno(errno));
      return;
    }
    // The new file takes the permissions of the one it replaces.
    if (exists) (void)::fchmod(fd, st.st_mode & 07777);
    m_Temp = Utf8ToUtf16(temp);
    m_Created = true;
    m_File = InsertHandle(std::make_shared<FileObject>(fd));
    return;
  }
  SetLastError(ERROR_FILE_EXISTS);
}

// A pipe or a character device (a terminal, /dev/null) is written into as it is: replacing it with
// a file would take it away from everyone else. A folder, a socket, a block device (storage, not a
// stream) and a pipe nobody reads are refused; so is anything that changed into another kind of
// file since it was looked at.
void SafeSaveFile::OpenStream(const std::string& path, unsigned mode, unsigned long long device) {
  if (S_ISDIR(mode)) {
    SetLastError(ERROR_DIRECTORY);
    return;
  }
  if (!S_ISFIFO(mode) && !S_ISCHR(mode)) {
    SetLastError(ERROR_BAD_FILE_TYPE);
    return;
  }
  // Without blocking: a pipe with no reader fails at once (ENXIO) instead of waiting for one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(errno == ENXIO ? ERROR_NOT_READY : ErrorFromErrno(errno));
    return;
  }
  struct stat now{};
  if (::fstat(fd, &now) != 0 || (now.st_mode & S_IFMT) != (mode & S_IFMT) || now.st_rdev != device) {
    ::close(fd);
    SetLastError(ERROR_BAD_FILE_TYPE);
    return;
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // every byte is written
  m_Stream = true;
  m_File = InsertHandle(std::make_shared<FileObject>(fd));
}

SafeSaveFile::~SafeSaveFile() {
  // The clean-up calls may change the last error, and callers may read it only after this object
  // has gone.
  const DWORD error = GetLastError();
  if (m_File != INVALID_HANDLE_VALUE) CloseHandle(m_File);
  // An abandoned or failed save ends here with the target untouched.
  if (m_Created && !m_Committed) ::unlink(Utf16ToUtf8(m_Temp).c_str());
  SetLastError(error);
}

bool SafeSaveFile::Write(const void* data, DWORD size) {
  if (!IsOpen()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  DWORD written = 0;
  if (!WriteFile(m_File, data, size, &written, nullptr)) return false;
  // WriteFile can return TRUE with a short count when a write budget runs out and its error is
  // ERROR_SUCCESS; that still has to count as a failed save.
  if (written != size) {
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  return true;
}

bool SafeSaveFile::Commit() {
  if (!IsOpen()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (m_Stream) {
    // A stream has nothing to flush to storage and nothing to rename.
    CloseHandle(m_File);
    m_File = INVALID_HANDLE_VALUE;
    m_Committed = true;
    return true;
  }
  if (!FlushFileBuffers(m_File)) return false;
  CloseHandle(m_File);
  m_File = INVALID_HANDLE_VALUE;
  if (!MoveFileEx(m_Temp.c_str(), m_Target.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
  m_Committed = true;
  const std::string target = Utf16ToUtf8(m_Target);
  // The rename itself reaches the storage with the folder's entry.
  if (!TheFaults().skipFlushes) {
    const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      (void)::fsync(dir);
      ::close(dir);
    }
  }
  return true;
}

namespace StorageFaults {

// Counts from this call and replaces what was left of an earlier budget. With 0 bytes, the next
// write that is not empty fails.
void FailWritesAfter(ULONGLONG bytes, DWORD error) {
  Faults& f = TheFaults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.writeBudget = bytes;
  f.writeError = error;
}

// Stays in force for later renames, Commit's included, until it is given ERROR_SUCCESS or Clear is
// called.
void FailRenames(DWORD error) {
  Faults& f = TheFaults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.renameError = error;
}

// Leaves skipFlushes as it is; SkipFlushes(false) turns flushing back on.
void Clear() {
  Faults& f = TheFaults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.writeBudget = std::numeric_limits<ULONGLONG>::max();
  f.writeError = ERROR_SUCCESS;
  f.renameError = ERROR_SUCCESS;
  f.readBudget = std::numeric_limits<ULONGLONG>::max();
  f.readError = ERROR_SUCCESS;
}

void FailReadsAfter(ULONGLONG bytes, DWORD error) {
  Faults& f = TheFaults();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.readBudget = bytes;
  f.readError = error;
}

// Covers both FlushFileBuffers, which then reports success without syncing, and the folder sync in
// Commit.
void SkipFlushes(bool skip) { TheFaults().skipFlushes = skip; }

}  // namespace StorageFaults
