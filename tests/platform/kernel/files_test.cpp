#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/base/lasterror.h"
#include "platform/kernel/files.h"
#include "platform/kernel/module.h"
#include "tempdir.h"

namespace {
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
  EXPECT_EQ(written, 3u);
  StorageFaults::Clear();
  CloseHandle(h);
  EXPECT_EQ(TempDir::Read(dir.Path("a.txt")), "hel");
}

TEST(Files, RenameReplacesOnlyWhenAsked) {
  TempDir dir;
  TempDir::Write(dir.Path("a"), "new");
  TempDir::Write(dir.Path("b"), "old");
  EXPECT_FALSE(MoveFileEx(dir.WidePath("a").c_str(), dir.WidePath("b").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileEx(dir.WidePath("a").c_str(), dir.WidePath("b").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(TempDir::Read(dir.Path("b")), "new");
}

TEST(Module, FileNameFollowsTheProgramDirectory) {
  char16_t buf[MAX_PATH];
  DeviceModule::SetProgramDirectory(u"/opt/fernwick/");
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
  const Case cases[] = {
      {dir.Path("missing"), kMaxReadFileBytes, ERROR_FILE_NOT_FOUND, "no such file"},
      {dir.Path(""), kMaxReadFileBytes, ERROR_DIRECTORY, "is a directory"},
      {"/dev/zero", kMaxReadFileBytes, ERROR_BAD_FILE_TYPE, "is not a regular file"},
      {dir.Path("fifo"), kMaxReadFileBytes, ERROR_BAD_FILE_TYPE, "is not a regular file"},
      {dir.Path("small"), 9, ERROR_FILE_TOO_LARGE, "is larger than 9 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string contents = "stale";
    std::string reason;
    SetLastError(0);
    EXPECT_FALSE(ReadWholeFile(Utf8ToUtf16(c.name), contents, &reason, c.limit));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(reason, c.reason);
    EXPECT_TRUE(contents.empty());
  }
  std::string contents;
  EXPECT_TRUE(ReadWholeFile(dir.WidePath("small"), contents, nullptr, 10));
  EXPECT_EQ(contents, "0123456789");
}

TEST(ReadWholeFile, AReadThatFailsPartWayGivesNothing) {
  TempDir dir;
  TempDir::Write(dir.Path("file"), std::string(200000, 'x'));
  StorageFaults::FailReadsAfter(70000, ERROR_GEN_FAILURE);
  std::string contents, reason;
  EXPECT_FALSE(ReadWholeFile(dir.WidePath("file"), contents, &reason));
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
  std::sort(names.begin(), names.end());
  return names;
}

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
  EXPECT_EQ(Names(dir.Path("")), std::vector<std::string>{"out.txt"});
  struct stat st{};
  ASSERT_EQ(::stat(dir.Path("out.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the replaced file's permissions are kept

  // Two saves of the same file open at once use their own temporary files; the last commit wins.
  SafeSaveFile a(dir.WidePath("out.txt")), b(dir.WidePath("out.txt"));
  ASSERT_TRUE(a.IsOpen() && b.IsOpen());
  EXPECT_NE(a.TempName(), b.TempName());
  ASSERT_TRUE(a.Write("aaaa", 4) && b.Write("bb", 2));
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
  const Case cases[] = {
      {"absolute", dir.Path("abs"), dir.Path("real/data")},
      {"relative", dir.Path("rel"), "real/data"},
      {"a link to a link", dir.Path("chain"), "rel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::symlink(c.to.c_str(), c.link.c_str()), 0);
    ASSERT_TRUE(Save(Utf8ToUtf16(c.link), c.what));
    EXPECT_TRUE(std::filesystem::is_symlink(c.link));
    EXPECT_EQ(TempDir::Read(dir.Path("real/data")), c.what);
  }
  // A link that leads nowhere yet: the file it names is made.
  ASSERT_EQ(::symlink("real/later", dir.Path("dangling").c_str()), 0);
  ASSERT_TRUE(Save(dir.WidePath("dangling"), "made"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("dangling")));
  EXPECT_EQ(TempDir::Read(dir.Path("real/later")), "made");
  EXPECT_EQ(Names(dir.Path("real")), (std::vector<std::string>{"data", "later"}));
}
