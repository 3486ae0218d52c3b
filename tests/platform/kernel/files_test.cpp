#include <gtest/gtest.h>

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
