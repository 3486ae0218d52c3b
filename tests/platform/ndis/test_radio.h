// A radio source for tests: fixed adapters, an association, and whatever list bytes a test gives,
// ready scanMs after each scan starts.
#pragma once

#include <memory>

#include "platform/kernel/clock.h"
#include "platform/ndis/bsslist.h"
#include "platform/ndis/radio.h"

class TestRadio : public IRadioSource {
 public:
  std::vector<RadioAdapter> adapters = {{u"WLAN1", true}};
  std::vector<BYTE> list = EncodeBssidList({});
  std::optional<std::array<BYTE, 6>> associated;
  ULONGLONG scanMs = 0;
  int scansStarted = 0;

  std::vector<RadioAdapter> Adapters() override { return adapters; }
  ULONGLONG BeginScan(std::u16string_view, ULONGLONG now) override {
    ++scansStarted;
    return now + scanMs;
  }
  std::vector<BYTE> ScanResult(std::u16string_view, ULONGLONG) override { return list; }
  std::optional<std::array<BYTE, 6>> AssociatedBssid(std::u16string_view, ULONGLONG) override { return associated; }
};

// Installs a fresh test radio on virtual time starting at 0.
inline std::shared_ptr<TestRadio> InstallTestRadio() {
  DeviceClock::UseVirtualTime(SYSTEMTIME{2008, 1, 2, 1, 0, 0, 0, 0});
  auto radio = std::make_shared<TestRadio>();
  InstallRadioSource(radio);
  return radio;
}

// A plain access point as a driver describes it.
inline BssDescription TestNetwork(BYTE last, const char* ssid = "Net", std::vector<BYTE> ies = {}) {
  BssDescription d;
  d.bssid = {0x00, 0x12, 0xA9, 0xF3, 0xC4, last};
  d.ssidLength = static_cast<ULONG>(std::char_traits<char>::length(ssid));
  for (ULONG i = 0; i < d.ssidLength && i < 32; ++i) d.ssid[i] = static_cast<BYTE>(ssid[i]);
  d.rssi = -60;
  d.dsConfig = 2437000;
  d.ies = std::move(ies);
  return d;
}
