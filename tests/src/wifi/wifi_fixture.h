// Shared set-up of the adapter object's tests: a test radio behind the real devices, virtual time,
// and the trace lines of each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/trace.h"
#include "src/wifi/WifiVarn.h"
#include "tests/platform/ndis/test_radio.h"

class WifiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    radio = InstallTestRadio();
    SetTraceSink([this](std::string_view line) { traces.emplace_back(line); });
    SetTraceEnabled(true);
  }
  void TearDown() override {
    SetTraceEnabled(false);
    SetTraceSink(nullptr);
    InstallRadioSource(nullptr);
  }

  bool HasTrace(const std::string& line) const {
    return std::find(traces.begin(), traces.end(), line) != traces.end();
  }

  // Completes one scan of the radio's current list and reads it with GetBSSIDs.
  std::vector<SCAN_ENTRY> ScanOnce(CWifiVarn& wifi, bool* ok = nullptr, DWORD slots = 128) {
    wifi.RefreshBSSIDs(u"WLAN1");
    DeviceClock::Advance(static_cast<DWORD>(radio->scanMs));
    std::vector<SCAN_ENTRY> entries(slots);
    DWORD count = 0;
    const bool result = wifi.GetBSSIDs(u"WLAN1", entries.data(), static_cast<DWORD>(slots * sizeof(SCAN_ENTRY)), count);
    if (ok) *ok = result;
    else EXPECT_TRUE(result);
    entries.resize(result ? count : 0);
    return entries;
  }

  std::shared_ptr<TestRadio> radio;
  std::vector<std::string> traces;
};
