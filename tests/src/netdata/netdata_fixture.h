// A network table with its settings and English texts, a virtual clock, a recording sound sink and
// a program folder of its own (the table exports into it when destroyed).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/kernel/module.h"
#include "platform/kernel/sound.h"
#include "src/netdata/NetworkTable.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Settings.h"
#include "tests/platform/kernel/tempdir.h"

inline SYSTEMTIME LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  return t;
}

// A scan entry; the address is 00-11-22 followed by the three low bytes of `mac`.
inline SCAN_ENTRY Entry(DWORD mac, std::u16string_view ssid, LONG rssi = -60, DWORD security = 6, DWORD mode = 1,
                        ULONG channel = 6) {
  SCAN_ENTRY e{};
  const BYTE address[6] = {0x00, 0x11, 0x22, static_cast<BYTE>(mac >> 16), static_cast<BYTE>(mac >> 8),
                           static_cast<BYTE>(mac)};
  std::memcpy(e.MacAddress, address, 6);
  std::copy(ssid.begin(), ssid.begin() + std::min<std::size_t>(ssid.size(), 32), e.Ssid);
  e.Rssi = rssi;
  e.Channel = channel;
  e.InfrastructureMode = mode;
  e.Security = security;
  return e;
}

class NetdataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceClock::UseVirtualTime(LocalTime(2008, 4, 29, 13, 5, 9));
    DeviceModule::SetProgramDirectory(Utf8ToUtf16(dir.Path("")));
    DeviceSound::SetSink(&sink);
    ASSERT_TRUE(languages.LoadLanguage(0));
    settings.SetValue(CSettings::SoundOff, 0);
    table.emplace(settings, languages);
  }
  void TearDown() override {
    table.reset();  // exports while the program folder is still the test's
    StorageFaults::Clear();
    DeviceSound::SetSink(nullptr);
    DeviceModule::SetProgramDirectory(u"");
  }

  void Merge(std::vector<SCAN_ENTRY> entries) { table->MergeScan(entries.data(), static_cast<DWORD>(entries.size())); }
  void AdvanceSeconds(DWORD s) { DeviceClock::Advance(s * 1000); }
  NETWORK_INFO ById(LONG id) {
    NETWORK_INFO r{};
    EXPECT_TRUE(table->GetById(id, r)) << id;
    return r;
  }
  // The ids of the display list after a rebuild, in display order.
  std::vector<LONG> Listed(int* active = nullptr) {
    int visible = -1, act = -1;
    table->RebuildList(visible, act);
    if (active) *active = act;
    std::vector<LONG> ids;
    NETWORK_INFO r{};
    for (int i = 0; i < visible; ++i) {
      EXPECT_TRUE(table->GetByIndex(i, r));
      ids.push_back(r.Id);
    }
    return ids;
  }
  std::vector<UINT> SoundsStarted() const {
    std::vector<UINT> ids;
    for (const auto& p : sink.Played()) ids.push_back(p.Sound.ResourceId);
    return ids;
  }

  TempDir dir;
  CSettings settings;
  CLanguageStrings languages;
  CRecordingSoundSink sink;
  std::optional<CNetworkTable> table;
};
