// The radio behind the wireless driver: where "UIO1:" and "NDS0:" get their adapters and networks.
// The device's host chooses one at start-up; tests install a source of their own.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/wintypes.h"

struct RadioAdapter {
  std::u16string name;
  bool wireless = false;
};

// A source of adapters and scan results. The driver calls it with the device clock's time (ms,
// DeviceClock::Now()) and keeps the last completed result of each adapter itself. Only adapters
// that Adapters() lists as wireless are asked about scans and association.
class IRadioSource {
 public:
  virtual ~IRadioSource() = default;
  // The adapters, in the order the adapter-name service reports them.
  virtual std::vector<RadioAdapter> Adapters() = 0;
  // The adapter Adapters() would list under `name` (compared without case), as it lists it. The
  // driver asks this at every request; a source that can answer without making the list does.
  virtual bool FindAdapter(std::u16string_view name, RadioAdapter& found);
  // Starts a scan at time `now` and returns the time at which its result is ready (>= now).
  virtual ULONGLONG BeginScan(std::u16string_view adapter, ULONGLONG now) = 0;
  // The result of the scan that completed at `at`: an NDIS_802_11_BSSID_LIST_EX in its byte layout
  // (NumberOfItems, then the entries). A test source may return any bytes at all.
  virtual std::vector<BYTE> ScanResult(std::u16string_view adapter, ULONGLONG at) = 0;
  // The access point the adapter is associated with at `now`, if any.
  virtual std::optional<std::array<BYTE, 6>> AssociatedBssid(std::u16string_view adapter, ULONGLONG now) = 0;
};

// Chooses the radio from the device's --radio option: "sim" (the built-in scenario), "sim:FILE"
// (a scenario file), "capture:FILE" (a capture replayed, docs/capture.md), "monitor:IFACE" (the
// air heard live, docs/monitor.md) or "nl80211" (the machine's adapters); empty picks nl80211 when the kernel reports a wireless interface and the
// built-in scenario otherwise. On failure returns false with a message for the user (naming the
// file, line and field of a faulty scenario, the file of a capture that cannot be replayed) and
// leaves the previous radio in place.
bool InstallRadio(std::u16string_view source, std::string& error);
// True when the source reads standard input ("capture:-"), which then cannot bring anything else.
bool RadioReadsStandardInput(std::u16string_view source);

// Puts a source behind the devices "UIO1:" and "NDS0:" (registering them again if a test took them
// away); the driver forgets the scans of the previous source. The devices exist from the start of
// the process, before any global object is built; with no source (null, or none installed yet)
// they open, and every request fails with ERROR_NOT_READY.
void InstallRadioSource(std::shared_ptr<IRadioSource> source);
// Registers "UIO1:" and "NDS0:" with the device table; done once at start-up.
void RegisterDriverDevices();
