#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/kernel/files.h"
#include "platform/kernel/registry.h"
#include "tempdir.h"

namespace {

constexpr LPCWSTR kKey = u"Software\\Fernwick";

class Registry : public ::testing::Test {
 protected:
  void SetUp() override { Use("registry.reg"); }
  // The faults are static state: one left on by a test that stopped at a failed ASSERT would
  // otherwise reach the next test.
  void TearDown() override { StorageFaults::Clear(); }

  // Also called in mid-test to move to another file. It updates `file_`, so that `Restart` and the
  // direct reads follow the move.
  void Use(const std::string& name) {
    file_ = dir_.Path(name);
    DeviceRegistry::UseFile(Utf8ToUtf16(file_));
  }
  // Reads the file again, as the next start of the program does.
  void Restart() { DeviceRegistry::UseFile(Utf8ToUtf16(file_)); }

  // A failed ASSERT in here leaves this helper but not the test that called it; the test carries
  // on with the failure recorded.
  void SetDword(LPCWSTR name, DWORD v) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &k, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(k, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  }
  // A missing key and a missing value both come back as ERROR_FILE_NOT_FOUND, so a caller cannot
  // tell them apart. If the key does not open, `v` keeps its old value.
  LONG QueryDword(LPCWSTR name, DWORD& v) {
    HKEY k = nullptr;
    LONG r = RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &k);
    if (r != ERROR_SUCCESS) return r;
    DWORD size = 4;
    r = RegQueryValueEx(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(k);
    return r;
  }

  TempDir dir_;
  std::string file_;
};

}  // namespace

TEST_F(Registry, SavedFileIsAReadableRegFileAndReadsBack) {
  HKEY k = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &k, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  const DWORD twelve = 12;
  // Quotes and the backslash have to be escaped in the file and the accented letters stored as
  // UTF-8, so this one string covers both conversions.
  const std::u16string adapter = u"WLAN \"Čafé\" \\1";
  const BYTE blob[] = {1, 2, 0xFE};
  RegSetValueEx(k, u"FontSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&twelve), 4);
  RegSetValueEx(k, u"Adapter", 0, REG_SZ, reinterpret_cast<const BYTE*>(adapter.c_str()),
                static_cast<DWORD>((adapter.size() + 1) * 2));
  RegSetValueEx(k, u"Blob", 0, REG_BINARY, blob, 3);
  // Type 11 goes into the file as hex(b), b being 11 in hexadecimal, and must come back as 11 with
  // its two bytes untouched.
  RegSetValueEx(k, u"Odd", 0, 11, blob, 2);
  ASSERT_EQ(RegCloseKey(k), ERROR_SUCCESS);

  const std::string text = TempDir::Read(file_);
  EXPECT_NE(text.find("Windows Registry Editor Version 5.00\r\n"), std::string::npos);
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Fernwick]\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"FontSize\"=dword:0000000c\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Adapter\"=\"WLAN \\\"Čafé\\\" \\\\1\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Blob\"=hex:01,02,fe\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"Odd\"=hex(b):01,02\r\n"), std::string::npos);

  Restart();
  DWORD v = 0;
  EXPECT_EQ(QueryDword(u"fontsize", v), ERROR_SUCCESS);  // names ignore case
  EXPECT_EQ(v, 12u);
  // Key paths ignore case as well: this reaches the key that was made as Software\Fernwick.
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"SOFTWARE\\fernwick", 0, KEY_READ, &k), ERROR_SUCCESS);
  char16_t buf[64] = {};
  DWORD size = sizeof buf, type = 0;
  EXPECT_EQ(RegQueryValueEx(k, u"Adapter", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // Sizes are in bytes and count the terminating zero, hence one more character and two bytes for
  // each.
  EXPECT_EQ(size, (adapter.size() + 1) * 2);
  EXPECT_EQ(std::u16string(buf), adapter);
  BYTE got[8] = {};
  // The size is input and output at once. The last query left the length of Adapter in it, so it
  // has to be set to this buffer's capacity again.
  size = sizeof got;
  EXPECT_EQ(RegQueryValueEx(k, u"Odd", nullptr, &type, got, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, 11u);
  EXPECT_EQ(size, 2u);
  RegCloseKey(k);
}

TEST_F(Registry, QuerySemantics) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &k, nullptr), ERROR_SUCCESS);
  const char16_t sixteen[] = u"16";
  // Low byte first, these give 0x1234 in a DWORD. The query writes just two bytes, so the number
  // has to be zeroed beforehand or its upper half would keep old bits.
  const BYTE two[] = {0x34, 0x12};
  // Two characters and the terminating zero make 6 bytes, which is more than the 4-byte number
  // below can take.
  RegSetValueEx(k, u"FontSize", 0, REG_SZ, reinterpret_cast<const BYTE*>(sixteen), 6);
  RegSetValueEx(k, u"Short", 0, REG_BINARY, two, 2);

  // Too small a buffer: ERROR_MORE_DATA, the size needed, and the buffer left alone.
  DWORD v = 0xAAAAAAAA, size = 4, type = 0;
  EXPECT_EQ(RegQueryValueEx(k, u"FontSize", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(v, 0xAAAAAAAAu);
  EXPECT_EQ(type, REG_SZ);
  // The type is returned but not enforced: two binary bytes read into a number.
  v = 0;
  size = 4;
  EXPECT_EQ(RegQueryValueEx(k, u"Short", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
  EXPECT_EQ(v, 0x1234u);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(type, REG_BINARY);
  // A size-only query, a missing value, a missing key, a closed handle.
  size = 0;
  // Without a buffer a size of 0 is no error: the call succeeds and reports the 6 bytes needed.
  EXPECT_EQ(RegQueryValueEx(k, u"FontSize", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(RegQueryValueEx(k, u"Nothing", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, u"Software\\Elsewhere", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  // `k` still holds the value of the handle closed above. This check has to come before `k` is
  // opened again.
  EXPECT_EQ(RegQueryValueEx(k, u"FontSize", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  // Writing through a key opened for reading only is refused.
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &k), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(k, u"Short", 0, REG_BINARY, two, 2), ERROR_ACCESS_DENIED);
  RegCloseKey(k);
}

TEST_F(Registry, DamagedFilesReadWhatTheyCanAndAreKeptAside) {
  struct Case {
    const char* what;
    std::string text;
    DWORD scanSpeed;  // 0: missing
    // 0 stands for missing here too, but the check below then accepts any error code.
    DWORD fontSize;
  };
  const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Fernwick]\r\n";
  // The loop adds 2^20 + 1 bytes and the last "00" one more, so the value is two bytes over 1 MiB.
  // It must be dropped without losing the line that follows it.
  const std::string huge = "\"Huge\"=hex:" + [] {
    std::string s;
    for (int i = 0; i < (1 << 20) + 1; ++i) s += "00,";
    return s + "00";
  }() + "\r\n";
  // A bad line costs its own value and not its neighbours. Numbers are hexadecimal with at most
  // eight digits: "10" reads as 16, while the nine digits of "000000005" are refused even though
  // they would fit. A missing header counts as damage, yet the values under it are still read.
  const Case cases[] = {
      {"truncated mid-line", head + "\"ScanSpeed\"=dword:00000005\r\n\"FontSize\"=dwo", 5, 0},
      {"wrong type text", head + "\"ScanSpeed\"=dword:zz\r\n\"FontSize\"=dword:00000010\r\n", 0, 16},
      {"number too long", head + "\"ScanSpeed\"=dword:000000005\r\n\"FontSize\"=dword:10\r\n", 0, 16},
      {"oversized value", head + huge + "\"ScanSpeed\"=dword:00000003\r\n", 3, 0},
      {"no header", "[HKEY_LOCAL_MACHINE\\Software\\Fernwick]\r\n\"ScanSpeed\"=dword:00000004\r\n", 4, 0},
      {"garbage", std::string("\x01\x02\xFF garbage\r\n[unclosed\r\n=\r\n", 24), 0, 0},
      {"cut hex list", head + "\"FontSize\"=dword:00000010\r\n\"Blob\"=hex:01,02,\\\r\n", 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir::Write(file_, c.text);
    Restart();
    EXPECT_TRUE(DeviceRegistry::LoadedFileWasDamaged());
    DWORD v = 0;
    EXPECT_EQ(QueryDword(u"ScanSpeed", v), c.scanSpeed ? ERROR_SUCCESS : static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    if (c.scanSpeed) {
      EXPECT_EQ(v, c.scanSpeed);
    }
    v = 0;
    const LONG r = QueryDword(u"FontSize", v);
    if (c.fontSize) {
      EXPECT_EQ(r, ERROR_SUCCESS);
      EXPECT_EQ(v, c.fontSize);
    } else {
      EXPECT_NE(r, ERROR_SUCCESS);
    }
    // The next save keeps the damaged file aside before replacing it.
    SetDword(u"Language", 3);
    // The copy is compared byte for byte, so the lines that could not be understood are still
    // there for somebody to recover.
    EXPECT_EQ(TempDir::Read(file_ + ".damaged"), c.text);
    Restart();
    EXPECT_FALSE(DeviceRegistry::LoadedFileWasDamaged());
    // Frees the plain name for the next case. With this copy still in place the next one would be
    // called ".damaged.1" and the comparison above would read the wrong file.
    std::filesystem::remove(file_ + ".damaged");
  }
}

TEST_F(Registry, AFailedSaveLeavesThePreviousFileWhole) {
  SetDword(u"ScanSpeed", 2);
  const std::string before = TempDir::Read(file_);
  ASSERT_FALSE(before.empty());

  StorageFaults::FailWritesAfter(10);  // the disk fills up part-way through the save
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &k, nullptr), ERROR_SUCCESS);
  const DWORD five = 5;
  RegSetValueEx(k, u"ScanSpeed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), 4);
  // Setting the value changes memory; the failed write is reported by the close.
  EXPECT_EQ(RegCloseKey(k), static_cast<LONG>(ERROR_CANTWRITE));
  EXPECT_EQ(TempDir::Read(file_), before);
  EXPECT_FALSE(std::filesystem::exists(file_ + ".tmp"));

  StorageFaults::Clear();
  // The write fault is cleared first so that the new file is written in full and the failure falls
  // on the rename alone.
  StorageFaults::FailRenames();  // killed between writing and replacing
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &k, nullptr), ERROR_SUCCESS);
  // Nothing was set through this handle, but the 5 from the failed save is still waiting, so
  // closing tries to save again and fails again.
  EXPECT_EQ(RegCloseKey(k), static_cast<LONG>(ERROR_CANTWRITE));
  EXPECT_EQ(TempDir::Read(file_), before);
  StorageFaults::Clear();

  Restart();  // the unsaved change is gone, the old value is there
  DWORD v = 0;
  EXPECT_EQ(QueryDword(u"ScanSpeed", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 2u);
}

TEST_F(Registry, WhyTheLastSaveFailedIsKeptUntilOneSucceeds) {
  TempDir::Write(dir_.Path("blocker"), "a file where the folder should be");
  struct Case {
    const char* file;
    void (*fault)();
    std::string problem, reason;
  };
  const Case cases[] = {
      {"registry.reg", [] { StorageFaults::FailWritesAfter(10); }, "cannot write " + dir_.Path("registry.reg."),
       "(the disk is full)"},
      {"registry.reg", [] { StorageFaults::FailRenames(); }, "cannot replace " + dir_.Path("registry.reg"),
       "(permission denied)"},
      {"blocker/registry.reg", [] {}, "cannot make the folder of " + dir_.Path("blocker/registry.reg"),
       "(a part of its path is not a folder)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Use(c.file);
    c.fault();
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &k, nullptr),
              static_cast<LONG>(ERROR_CANTWRITE));
    StorageFaults::Clear();
    const std::string problem = DeviceRegistry::SaveProblem();
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
  }
  Use("registry.reg");
  StorageFaults::FailWritesAfter(10);
  HKEY k = nullptr;
  RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &k, nullptr);
  StorageFaults::Clear();
  EXPECT_NE(DeviceRegistry::SaveProblem(), "");
  SetDword(u"ScanSpeed", 2);  // a save that succeeds
  EXPECT_EQ(DeviceRegistry::SaveProblem(), "");
}

TEST_F(Registry, UnwritableFolderAndMissingFolders) {
  TempDir::Write(dir_.Path("blocker"), "a file where the folder should be");
  Use("blocker/sub/registry.reg");
  HKEY k = nullptr;
  // A new key that cannot be kept is refused, and not left behind in memory either.
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &k, nullptr),
            static_cast<LONG>(ERROR_CANTWRITE));
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(TempDir::Read(dir_.Path("blocker")), "a file where the folder should be");

  Use("new/deeper/registry.reg");  // folders that do not exist yet are made, for this user alone
  SetDword(u"ScanSpeed", 1);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("new/deeper/registry.reg")));
  for (const char* folder : {"new", "new/deeper"}) {
    struct stat st{};
    ASSERT_EQ(::stat(dir_.Path(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
}

TEST_F(Registry, DefaultPathFollowsXdgConfigHome) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_TRUE(user && user->pw_dir);
  const std::string fromDatabase = std::string(user->pw_dir) + "/.config/fernwick/registry.reg";
  struct Case {
    const char* xdg;  // null: unset
    const char* home;
    std::string path;
  };
  const Case cases[] = {
      {"/tmp/cfg", "/home/someone", "/tmp/cfg/fernwick/registry.reg"},
      {nullptr, "/home/someone", "/home/someone/.config/fernwick/registry.reg"},
      // The base directory rules: a relative XDG_CONFIG_HOME is ignored.
      {"rel/cfg", "/home/someone", "/home/someone/.config/fernwick/registry.reg"},
      // No HOME (a service manager, env -i): the password database's home, never the current folder.
      {nullptr, nullptr, fromDatabase},
      {"", "", fromDatabase},
  };
  auto keep = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto oldXdg = keep("XDG_CONFIG_HOME"), oldHome = keep("HOME");
  auto put = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
  for (const Case& c : cases) {
    put("XDG_CONFIG_HOME", c.xdg);
    put("HOME", c.home);
    EXPECT_EQ(Utf16ToUtf8(DeviceRegistry::DefaultPath()), c.path) << (c.xdg ? c.xdg : "unset");
  }
  put("XDG_CONFIG_HOME", oldXdg ? oldXdg->c_str() : nullptr);
  put("HOME", oldHome ? oldHome->c_str() : nullptr);
}

TEST_F(Registry, AFileThatCannotBeReadIsNeverReplaced) {
  SetDword(u"ScanSpeed", 4);
  const std::string saved = TempDir::Read(file_);
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // path as an argument.
    void (*arrange)(const std::string& file);
    const char* reason;
  };
  const Case cases[] = {
      {"a read error part-way", [](const std::string&) { StorageFaults::FailReadsAfter(20, ERROR_GEN_FAILURE); },
       "part-way"},
      {"larger than any registry", [](const std::string& file) {
         ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(kMaxRegistryFileBytes + 1)), 0);  // sparse
       }, "is larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir::Write(file_, saved);
    c.arrange(file_);
    // Taken after the arrangement, because the truncate case has just made the file larger.
    // Comparing sizes also avoids reading the huge file.
    const auto size = std::filesystem::file_size(file_);
    Restart();
    EXPECT_NE(DeviceRegistry::UnreadableReason().find(c.reason), std::string::npos) << DeviceRegistry::UnreadableReason();
    // Cleared before the refusals are checked, so that they come from the remembered reason and
    // not from a fault that is still active.
    StorageFaults::Clear();
    // This run sees defaults; saving them is refused, the file stays as it is, and nothing is made beside it.
    DWORD v = 0;
    EXPECT_EQ(QueryDword(u"ScanSpeed", v), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &k, nullptr),
              static_cast<LONG>(ERROR_CANTWRITE));
    EXPECT_EQ(std::filesystem::file_size(file_), size);
    EXPECT_FALSE(std::filesystem::exists(file_ + ".damaged"));
    // Exactly one entry, the registry file itself: neither a temporary file nor a copy under some
    // other name was left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path("")), {}), 1);
  }
  // Once it reads again, it is the registry again.
  TempDir::Write(file_, saved);
  Restart();
  EXPECT_EQ(DeviceRegistry::UnreadableReason(), "");
  DWORD v = 0;
  EXPECT_EQ(QueryDword(u"ScanSpeed", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 4u);

  // A folder or a device in its place is refused as well.
  std::filesystem::create_directory(dir_.Path("folder.reg"));
  Use("folder.reg");
  EXPECT_EQ(DeviceRegistry::UnreadableReason(), "is a directory");
  // Reading /dev/zero would never reach an end, so it has to be refused for its kind before its
  // contents are read.
  DeviceRegistry::UseFile(u"/dev/zero");
  EXPECT_EQ(DeviceRegistry::UnreadableReason(), "is not a regular file");
  HKEY k = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &k, nullptr),
            static_cast<LONG>(ERROR_CANTWRITE));
}

TEST_F(Registry, DamagedFilesKeptAsideNeverOverwriteEarlierCopies) {
  const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Fernwick]\r\n";
  for (int i = 0; i < 3; ++i) {
    // "zz" makes the number invalid and `i` makes each text different, so an overwritten copy
    // would be noticed.
    const std::string damaged = head + "\"FontSize\"=dword:" + std::to_string(i) + "zz\r\n";
    TempDir::Write(file_, damaged);
    Restart();
    ASSERT_TRUE(DeviceRegistry::LoadedFileWasDamaged());
    SetDword(u"Language", 3);
    // The names run ".damaged", ".damaged.1", ".damaged.2".
    EXPECT_EQ(TempDir::Read(file_ + (i ? ".damaged." + std::to_string(i) : ".damaged")), damaged);
  }
  EXPECT_NE(TempDir::Read(file_ + ".damaged"), TempDir::Read(file_ + ".damaged.1"));
  Restart();
  EXPECT_FALSE(DeviceRegistry::LoadedFileWasDamaged());
}

TEST_F(Registry, ARegistryFileThatIsALinkStaysALink) {
  std::filesystem::create_directory(dir_.Path("dotfiles"));
  TempDir::Write(dir_.Path("dotfiles/registry.reg"), "");
  // The target is relative to the link's own folder. Renaming a new file onto the link's name
  // would put a regular file in its place, so a save has to replace the target instead.
  ASSERT_EQ(::symlink("dotfiles/registry.reg", dir_.Path("registry.reg").c_str()), 0);
  Restart();
  SetDword(u"ScanSpeed", 5);
  EXPECT_TRUE(std::filesystem::is_symlink(file_));
  EXPECT_NE(TempDir::Read(dir_.Path("dotfiles/registry.reg")).find("\"ScanSpeed\"=dword:00000005"), std::string::npos);
  Restart();
  DWORD v = 0;
  EXPECT_EQ(QueryDword(u"ScanSpeed", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 5u);
}

TEST_F(Registry, KeysNestedDeeperThanTheRegistryAllowsAreDamage) {
  // 512 levels are the most a registry holds; a file may claim any number.
  std::string deep = "[HKEY_LOCAL_MACHINE";
  // Code that recursed once per level, in reading or in saving, would run out of stack at this
  // depth.
  for (int i = 0; i < 200000; ++i) deep += "\\k";
  const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n";
  const std::string good = "[HKEY_LOCAL_MACHINE\\Software\\Fernwick]\r\n\"ScanSpeed\"=dword:00000003\r\n";
  // The good key comes after the deep one, to show that reading goes on past a refused key. The
  // value "Deep" has to go with its key. The last key's name has 256 letters, one more than a
  // registry key name may have.
  TempDir::Write(file_, head + deep + "]\r\n\"Deep\"=dword:00000001\r\n" + good +
                            "[HKEY_LOCAL_MACHINE\\Software\\" + std::string(256, 'n') + "]\r\n");
  Restart();
  EXPECT_TRUE(DeviceRegistry::LoadedFileWasDamaged());
  DWORD v = 0;
  EXPECT_EQ(QueryDword(u"ScanSpeed", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 3u);
  SetDword(u"Language", 1);  // saves what was read, without the deep key
  EXPECT_EQ(TempDir::Read(file_).find("\\k\\k"), std::string::npos);
  Restart();
  EXPECT_FALSE(DeviceRegistry::LoadedFileWasDamaged());

  // The same limit holds for keys that are created.
  std::u16string path = u"Software";
  // With "Software" this makes 601 levels, over the limit of 512.
  for (int i = 0; i < 600; ++i) path += u"\\k";
  HKEY k = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &k, nullptr),
            static_cast<LONG>(ERROR_INVALID_PARAMETER));
}
