#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/base/lasterror.h"
#include "platform/kernel/files.h"
#include "platform/kernel/module.h"
#include "tempdir.h"

namespace {
// Opens for writing only and without sharing; CREATE_ALWAYS empties a file that is already there.
HANDLE Create(const std::u16string& name, DWORD disposition = CREATE_ALWAYS) {
  return CreateFile(name.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace

TEST(Files, CreateWriteCloseAndReadBack) {
  TempDir dir;
  HANDLE h = Create(dir.WidePath("a.txt"));
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, "hello", 5, &written, nullptr));
  EXPECT_EQ(written, 5u);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(TempDir::Read(dir.Path("a.txt")), "hello");
  // A closed handle stays invalid.
  EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Files, FailuresSetTheLastError) {
  TempDir dir;
  EXPECT_EQ(Create(dir.WidePath("missing/a.txt")), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  TempDir::Write(dir.Path("plain"), "x");
  EXPECT_EQ(Create(dir.WidePath("plain/a.txt")), INVALID_HANDLE_VALUE);  // a file where a folder should be
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // "plain" exists by now, and CREATE_NEW refuses to touch an existing file.
  EXPECT_EQ(Create(dir.WidePath("plain"), CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_FALSE(MoveFileEx(dir.WidePath("nothing").c_str(), dir.WidePath("b").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Files, InjectedFullDiskCutsAWriteShort) {
  TempDir dir;
  HANDLE h = Create(dir.WidePath("a.txt"));
  StorageFaults::FailWritesAfter(3);
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(h, "hello", 5, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  // A failed write still reports the bytes that reached the file: 3 of the 5, the "hel" read back
  // below.
  EXPECT_EQ(written, 3u);
  StorageFaults::Clear();
  CloseHandle(h);
  EXPECT_EQ(TempDir::Read(dir.Path("a.txt")), "hel");
}

TEST(Files, RenameReplacesOnlyWhenAsked) {
  TempDir dir;
  TempDir::Write(dir.Path("a"), "new");
  TempDir::Write(dir.Path("b"), "old");
  // Without the flag the existing target stops the rename, and "a" must still be there for the
  // second try.
  EXPECT_FALSE(MoveFileEx(dir.WidePath("a").c_str(), dir.WidePath("b").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileEx(dir.WidePath("a").c_str(), dir.WidePath("b").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(TempDir::Read(dir.Path("b")), "new");
}

TEST(Module, FileNameFollowsTheProgramDirectory) {
  char16_t buf[MAX_PATH];
  DeviceModule::SetProgramDirectory(u"/opt/fernwick/");
  // "/opt/fernwick/" has 14 characters and the program's name 8; the terminator is not counted in
  // the 22.
  EXPECT_EQ(GetModuleFileName(nullptr, buf, MAX_PATH), 22u);
  EXPECT_EQ(std::u16string(buf), u"/opt/fernwick/fernwick");
  // Too small a buffer gets the name cut and terminated, and says so.
  EXPECT_EQ(GetModuleFileName(nullptr, buf, 5), 5u);
  EXPECT_EQ(std::u16string(buf), u"/opt");
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  DeviceModule::SetProgramDirectory(u"");
  ASSERT_GT(GetModuleFileName(nullptr, buf, MAX_PATH), 0u);
  EXPECT_EQ(buf[0], u'/');  // the test executable's own path
}

// ---- reading a whole file -------------------------------------------------------------------------

TEST(ReadWholeFile, RefusesWhatIsNotAFileOfItsSizeWithTheReason) {
  TempDir dir;
  TempDir::Write(dir.Path("small"), "0123456789");
  ::mkfifo(dir.Path("fifo").c_str(), 0600);
  struct Case {
    std::string name;
    ULONGLONG limit;
    DWORD error;
    const char* reason;
  };
  // A device without an end or a pipe without a writer could keep a reader forever, so both are
  // refused by their kind and not by reading. The last case is a 10-byte file against a limit of
  // 9.
  const Case cases[] = {
      {dir.Path("missing"), kMaxReadFileBytes, ERROR_FILE_NOT_FOUND, "no such file"},
      {dir.Path(""), kMaxReadFileBytes, ERROR_DIRECTORY, "is a directory"},
      {"/dev/zero", kMaxReadFileBytes, ERROR_BAD_FILE_TYPE, "is not a regular file"},
      {dir.Path("fifo"), kMaxReadFileBytes, ERROR_BAD_FILE_TYPE, "is not a regular file"},
      {dir.Path("small"), 9, ERROR_FILE_TOO_LARGE, "is larger than 9 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand to show that a refusal empties the caller's string.
    std::string contents = "stale";
    std::string reason;
    // Reset so that a code left by the case before cannot pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(ReadWholeFile(Utf8ToUtf16(c.name), contents, &reason, c.limit));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(reason, c.reason);
    EXPECT_TRUE(contents.empty());
  }
  std::string contents;
  // The limit is inclusive: 10 bytes pass a limit of 10, and the reason may be null.
  EXPECT_TRUE(ReadWholeFile(dir.WidePath("small"), contents, nullptr, 10));
  EXPECT_EQ(contents, "0123456789");
}

TEST(ReadWholeFile, AReadThatFailsPartWayGivesNothing) {
  TempDir dir;
  TempDir::Write(dir.Path("file"), std::string(200000, 'x'));
  // The failure comes after 70000 of 200000 bytes, so some data has already been read and must not
  // be handed out as if it were the file.
  StorageFaults::FailReadsAfter(70000, ERROR_GEN_FAILURE);
  std::string contents, reason;
  EXPECT_FALSE(ReadWholeFile(dir.WidePath("file"), contents, &reason));
  // Clearing the fault must leave the last error alone, since it is checked only afterwards.
  StorageFaults::Clear();
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
  EXPECT_NE(reason.find("part-way"), std::string::npos) << reason;
  EXPECT_TRUE(contents.empty());
}

// ---- saving a file whole --------------------------------------------------------------------------

namespace {

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  return names;
}

// One whole save. The chain stops at the first failure, so a short write is never committed, and
// the file object is destroyed on return, before the caller looks at the folder.
bool Save(const std::u16string& target, const std::string& text) {
  SafeSaveFile file(target);
  return file.IsOpen() && file.Write(text.data(), static_cast<DWORD>(text.size())) && file.Commit();
}

}  // namespace

TEST(SafeSave, ReplacesTheFileWholeAndLeavesOnlyIt) {
  TempDir dir;
  TempDir::Write(dir.Path("out.txt"), "old");
  ::chmod(dir.Path("out.txt").c_str(), 0600);
  ASSERT_TRUE(Save(dir.WidePath("out.txt"), "new text"));
  EXPECT_EQ(TempDir::Read(dir.Path("out.txt")), "new text");
  // A temporary file left behind would appear here as a second name.
  EXPECT_EQ(Names(dir.Path("")), std::vector<std::string>{"out.txt"});
  struct stat st{};
  ASSERT_EQ(::stat(dir.Path("out.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the replaced file's permissions are kept

  // Two saves of the same file open at once use their own temporary files; the last commit wins.
  SafeSaveFile a(dir.WidePath("out.txt")), b(dir.WidePath("out.txt"));
  ASSERT_TRUE(a.IsOpen() && b.IsOpen());
  EXPECT_NE(a.TempName(), b.TempName());
  ASSERT_TRUE(a.Write("aaaa", 4) && b.Write("bb", 2));
  // b commits first and a last, so the "aaaa" of a is what remains.
  ASSERT_TRUE(b.Commit() && a.Commit());
  EXPECT_EQ(TempDir::Read(dir.Path("out.txt")), "aaaa");
}

TEST(SafeSave, AFailedSaveRemovesOnlyItsOwnFile) {
  TempDir dir;
  TempDir::Write(dir.Path("out.txt"), "old");
  // Files of the old fixed temporary names, and a link there to someone else's file.
  TempDir::Write(dir.Path("victim"), "someone else's");
  ASSERT_EQ(::symlink(dir.Path("victim").c_str(), dir.Path("out.txt.new").c_str()), 0);
  TempDir::Write(dir.Path("out.txt.tmp"), "not ours");
  const auto before = Names(dir.Path(""));
  for (auto fault : {+[] { StorageFaults::FailWritesAfter(2); }, +[] { StorageFaults::FailRenames(); }}) {
    fault();
    EXPECT_FALSE(Save(dir.WidePath("out.txt"), "new text"));
    StorageFaults::Clear();
    EXPECT_EQ(TempDir::Read(dir.Path("out.txt")), "old");
    EXPECT_EQ(Names(dir.Path("")), before);
  }
  ASSERT_TRUE(Save(dir.WidePath("out.txt"), "new text"));
  EXPECT_EQ(TempDir::Read(dir.Path("victim")), "someone else's");
  EXPECT_EQ(TempDir::Read(dir.Path("out.txt.tmp")), "not ours");
}

TEST(SafeSave, ALinkKeepsItsPlaceAndItsFileIsReplaced) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("real"));
  TempDir::Write(dir.Path("real/data"), "old");
  struct Case {
    const char* what;
    std::string link;
    std::string to;
  };
  // The order matters: "chain" points to "rel", which the case before it creates.
  const Case cases[] = {
      {"absolute", dir.Path("abs"), dir.Path("real/data")},
      {"relative", dir.Path("rel"), "real/data"},
      {"a link to a link", dir.Path("chain"), "rel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::symlink(c.to.c_str(), c.link.c_str()), 0);
    // The case's own name is the text saved, so each round proves a fresh write and not the result
    // of the one before.
    ASSERT_TRUE(Save(Utf8ToUtf16(c.link), c.what));
    EXPECT_TRUE(std::filesystem::is_symlink(c.link));
    EXPECT_EQ(TempDir::Read(dir.Path("real/data")), c.what);
  }
  // A link that leads nowhere yet: the file it names is made.
  ASSERT_EQ(::symlink("real/later", dir.Path("dangling").c_str()), 0);
  ASSERT_TRUE(Save(dir.WidePath("dangling"), "made"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("dangling")));
  EXPECT_EQ(TempDir::Read(dir.Path("real/later")), "made");
  // The folder the links lead to holds no temporary file after the saves.
  EXPECT_EQ(Names(dir.Path("real")), (std::vector<std::string>{"data", "later"}));
}

TEST(SafeSave, WhatIsNotARegularFileIsWrittenIntoOrRefusedNeverReplaced) {
  TempDir dir;
  // A device node of the test's own (never the machine's: a save that fails here would replace
  // it), where the test may make one; reached through a link as an export file linked to it is.
  const bool device = ::mknod(dir.Path("null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  ASSERT_EQ(::symlink("null", dir.Path("link").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(dir.Path("unread").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.Path("folder"));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sockPath = dir.Path("sock");
  ASSERT_LT(sockPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, sockPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int reader = ::open(dir.Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto before = Names(dir.Path(""));

  // A device (through a link) and a pipe with a reader get the bytes as a stream.
  EXPECT_TRUE(!device || Save(dir.WidePath("link"), "into the device"));
  EXPECT_TRUE(Save(dir.WidePath("fifo"), "into the pipe"));
  char got[64] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 13);
  EXPECT_STREQ(got, "into the pipe");
  ::close(reader);
  // A pipe by its /proc name, as /dev/stdout leads to a pipe's: the link's text is no path.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_TRUE(Save(Utf8ToUtf16("/proc/self/fd/" + std::to_string(ends[1])), "into stdout"));
  std::memset(got, 0, sizeof got);
  EXPECT_EQ(::read(ends[0], got, sizeof got), 11);
  EXPECT_STREQ(got, "into stdout");
  ::close(ends[0]);
  ::close(ends[1]);

  struct Case {
    const char* name;
    DWORD error;
  };
  const Case refused[] = {{"folder", ERROR_DIRECTORY}, {"sock", ERROR_BAD_FILE_TYPE}, {"unread", ERROR_NOT_READY}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    SafeSaveFile file(dir.WidePath(c.name));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(GetLastError(), c.error);
  }
  ::close(sock);
  EXPECT_TRUE(!device || std::filesystem::is_character_file(dir.Path("null")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link")));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.Path("fifo")));
  EXPECT_TRUE(std::filesystem::is_socket(dir.Path("sock")));
  EXPECT_EQ(Names(dir.Path("")), before);  // no temporary file left, nothing put in their place
}

TEST(SafeSave, ANameUpToTheFileSystemsLimitIsSaved) {
  TempDir dir;
  const std::string twoByte = "\xC3\xA9";  // é: a long name cut for its temporary one stays whole characters
  for (const std::string& name : {std::string(236, 'a'), std::string(255, 'b'), std::string(1, 'c') + [&] {
         std::string s;
         while (s.size() < 254) s += twoByte;
         return s;
       }()}) {
    SCOPED_TRACE(name.size());
    const std::string path = dir.Path(name);
    ASSERT_TRUE(Save(Utf8ToUtf16(path), "long")) << GetLastError();
    ASSERT_TRUE(Save(Utf8ToUtf16(path), "longer"));  // and replaced
    EXPECT_EQ(TempDir::Read(path), "longer");
    std::filesystem::remove(path);
    EXPECT_TRUE(Names(dir.Path("")).empty());
  }
}

TEST(SafeSave, TemporaryFilesOfProcessesThatAreGoneAreRemovedAndNothingElse) {
  TempDir dir;
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child), alive = std::to_string(::getppid());
  TempDir::Write(dir.Path("out.txt"), "old");
  const std::vector<std::string> gone = {"out.txt." + dead + "-0-abc123.tmp", "out.txt." + dead + "-17-000fff.tmp"};
  const std::vector<std::string> kept = {
      "out.txt." + alive + "-0-abc123.tmp",   // its process lives: a save in progress
      "out.txt." + dead + "-0-abc123.tmp~",   // other names
      "out.txt." + dead + "-0-abcdefg.tmp",
      "out.txt." + dead + "-x-abc123.tmp",
      "out.txt. " + dead + "-0-abc123.tmp",
      "out.txt.+" + dead + "-0-abc123.tmp",
      "out.txt." + dead + "--1-abc123.tmp",
      "out.txt." + dead + "-0-ABC123.tmp",
      "other.txt." + dead + "-0-abc123.tmp",  // another target's
      "out.txt.tmp",
  };
  // Every file untouched for two minutes (a save in progress writes), but one of a dead process
  // written just now (a process of another PID namespace, which kill does not see, may be saving).
  const std::string recent = "out.txt." + dead + "-2-abc123.tmp";
  TempDir::Write(dir.Path(recent), "just written");
  const timespec old[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
  for (const auto& name : gone) {
    TempDir::Write(dir.Path(name), "left behind");
    ::utimensat(AT_FDCWD, dir.Path(name).c_str(), old, 0);
  }
  for (const auto& name : kept) {
    TempDir::Write(dir.Path(name), "not ours to remove");
    ::utimensat(AT_FDCWD, dir.Path(name).c_str(), old, 0);
  }
  const std::string link = "out.txt." + dead + "-1-abc123.tmp";  // named like one, but not a file we made
  ASSERT_EQ(::symlink("out.txt", dir.Path(link).c_str()), 0);
  ASSERT_TRUE(Save(dir.WidePath("out.txt"), "new"));
  std::vector<std::string> expected = kept;
  expected.push_back("out.txt");
  expected.push_back(link);
  expected.push_back(recent);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir.Path("")), expected);
}
