/*
 * Checks how CSettings carries six numbers and one text between memory and the registry. A
 * temporary file backs the registry for each test; tests plant values through Store and then call
 * Loaded, which points the registry at that file again and loads a new object. Getters and setters
 * touch the object alone, so its values reach the registry when Save runs. The later tests take
 * the edges: values of an odd size, indices out of range and a registry file that cannot be made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/ustring.h"
#include "platform/kernel/registry.h"
#include "src/options/Settings.h"

namespace {

constexpr LPCWSTR kKey = u"Software\\Fernwick";

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs this writable local string and
    // not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "fernwick-settings-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    DeviceRegistry::UseFile(Utf8ToUtf16(dir_ + "/registry.reg"));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes values as another program run (or a user) would have left them.
  void Store(LPCWSTR name, DWORD type, const void* data, DWORD size) {
    HKEY k = nullptr;
    // ASSERT_EQ leaves Store alone, not the test that called it, so the test body runs on after a
    // failure here.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueEx(k, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(k);
  }
  void StoreDword(LPCWSTR name, DWORD v) { Store(name, REG_DWORD, &v, 4); }
  void StoreText(LPCWSTR name, const std::u16string& t) {
    // Registry sizes count bytes and include the terminator: u"16" gives (2 + 1) * 2 = 6.
    Store(name, REG_SZ, t.c_str(), static_cast<DWORD>((t.size() + 1) * 2));
  }
  // A fresh start of the program: the file read again and a new settings object loaded.
  CSettings Loaded() {
    DeviceRegistry::UseFile(Utf8ToUtf16(dir_ + "/registry.reg"));
    CSettings s;
    EXPECT_TRUE(s.Load());
    return s;
  }
  static DWORD Get(const CSettings& s, int i) {
    // The start value differs from what the tests expect, so a getter that reports success without
    // writing is noticed.
    DWORD v = 0xDEAD;
    EXPECT_TRUE(s.GetValue(i, v));
    return v;
  }

  std::string dir_;
};

}  // namespace

TEST_F(Settings, ConstructedValuesAreZeroUntilLoaded) {
  CSettings s;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Get(s, i), 0u);
  std::u16string t = u"x";
  EXPECT_TRUE(s.GetStringValue(0, t));
  EXPECT_EQ(t, u"");
}

TEST_F(Settings, NoKeyGivesTheDefaults) {
  const CSettings s = Loaded();
  EXPECT_EQ(Get(s, CSettings::FontSize), 12u);
  EXPECT_EQ(Get(s, CSettings::ScanSpeed), 2u);
  EXPECT_EQ(Get(s, CSettings::HideWEP), 0u);
  EXPECT_EQ(Get(s, CSettings::HidePeer), 0u);
  EXPECT_EQ(Get(s, CSettings::SoundOff), 1u);
  EXPECT_EQ(Get(s, CSettings::Language), 0u);
  std::u16string adapter = u"x";
  EXPECT_TRUE(s.GetStringValue(CSettings::Adapter, adapter));
  EXPECT_EQ(adapter, u"");
  EXPECT_EQ(s.GetScanPeriod(), 1000u);
}

TEST_F(Settings, StoredValuesAndTheirOddities) {
  StoreDword(u"ScanSpeed", 5);
  StoreText(u"FontSize", u"16");        // six bytes with its terminator: too long, default
  // Two bytes reach a four-byte value, so reading 3 back also shows that the upper half is zero.
  const WORD shortLanguage = 3;
  Store(u"Language", REG_BINARY, &shortLanguage, 2);  // short value of another type: its low bytes
  StoreText(u"Adapter", std::u16string(63, u'a'));
  CSettings s = Loaded();
  EXPECT_EQ(Get(s, CSettings::ScanSpeed), 5u);
  EXPECT_EQ(s.GetScanPeriod(), 5000u);
  EXPECT_EQ(Get(s, CSettings::FontSize), 12u);
  EXPECT_EQ(Get(s, CSettings::Language), 3u);
  EXPECT_EQ(Get(s, CSettings::SoundOff), 1u);
  std::u16string adapter;
  s.GetStringValue(0, adapter);
  EXPECT_EQ(adapter, std::u16string(63, u'a'));

  // 64 characters and the terminator take 65 * 2 = 130 bytes, two more than the 128-byte buffer.
  StoreText(u"Adapter", std::u16string(64, u'b'));  // one character too many: the default
  s = Loaded();
  s.GetStringValue(0, adapter);
  EXPECT_EQ(adapter, u"");

  // Exactly the buffer's 128 bytes with no terminator: the last place is the terminator's.
  const std::u16string unterminated(64, u'c');
  Store(u"Adapter", REG_SZ, unterminated.data(), 128);
  s = Loaded();
  s.GetStringValue(0, adapter);
  EXPECT_EQ(adapter, std::u16string(63, u'c'));
}

TEST_F(Settings, ScanPeriodTable) {
  CSettings s;
  // Speeds 1 to 5 are the known steps; 0, 9 and 0xFFFFFFFF fall back to the 1000 that speed 2
  // gives.
  const std::pair<DWORD, DWORD> table[] = {{0, 1000}, {1, 500}, {2, 1000}, {3, 1500}, {4, 2500}, {5, 5000}, {9, 1000},
                                           {0xFFFFFFFF, 1000}};
  for (auto [speed, period] : table) {
    s.SetValue(CSettings::ScanSpeed, speed);
    EXPECT_EQ(s.GetScanPeriod(), period) << speed;
  }
}

TEST_F(Settings, IndicesOutsideTheRangeChangeNothing) {
  CSettings s;
  DWORD v = 77;
  EXPECT_FALSE(s.GetValue(6, v));
  EXPECT_FALSE(s.GetValue(-1, v));
  EXPECT_EQ(v, 77u);
  EXPECT_FALSE(s.SetValue(6, 1));
  std::u16string t = u"kept";
  // Text has index 0 alone; 1 is already out of range here, though it is valid for numbers.
  EXPECT_FALSE(s.GetStringValue(1, t));
  EXPECT_EQ(t, u"kept");
  EXPECT_FALSE(s.SetStringValue(1, u"x"));
}

TEST_F(Settings, SaveWritesAllSevenValuesAndOnlySaveReachesTheRegistry) {
  CSettings s = Loaded();
  s.SetValue(CSettings::SoundOff, 0);  // the only change of the run
  s.SetValue(CSettings::Language, 6);
  // Loaded rereads the file while s still holds its unsaved changes.
  CSettings untouched = Loaded();      // a run that ends abnormally saves nothing
  EXPECT_EQ(Get(untouched, CSettings::Language), 0u);

  ASSERT_TRUE(s.Save());
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &k), ERROR_SUCCESS);
  // Values this test never set must be written too. With a null data pointer the query reports
  // just type and size.
  for (LPCWSTR name : {u"FontSize", u"ScanSpeed", u"HideWEP", u"HidePeer", u"SoundOff", u"Language", u"Adapter"}) {
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(k, name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << Utf16ToUtf8(name);
    EXPECT_EQ(type, std::u16string_view(name) == u"Adapter" ? REG_SZ : REG_DWORD);
  }
  RegCloseKey(k);
  const CSettings next = Loaded();
  EXPECT_EQ(Get(next, CSettings::SoundOff), 0u);
  EXPECT_EQ(Get(next, CSettings::Language), 6u);
  EXPECT_EQ(Get(next, CSettings::FontSize), 12u);
}

TEST_F(Settings, SaveFailsWhenTheKeyCannotBeCreated) {
  // A registry whose folder cannot be made: the key cannot be created.
  std::ofstream(dir_ + "/blocker") << "x";
  // blocker is an ordinary file, so no folder can exist under that path.
  DeviceRegistry::UseFile(Utf8ToUtf16(dir_ + "/blocker/registry.reg"));
  CSettings s;
  s.Load();
  EXPECT_FALSE(s.Save());
  DeviceRegistry::UseFile(Utf8ToUtf16(dir_ + "/blocker/registry.reg"));
  CSettings again;
  again.Load();
  EXPECT_EQ(Get(again, CSettings::SoundOff), 1u);  // the next start sees the previous (default) values
}
