// The machine's real adapters: the kernel's network interfaces, and Wi-Fi through nl80211
// (libnl-genl-3). Scans are triggered by the radio helper, fernwick-radio, where it holds
// CAP_NET_ADMIN, and otherwise left to the kernel and other programs (said once); results are
// always the kernel's current scan list, which any user may read. No call waits for a scan to finish.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ndis/nl80211/bss_message.h"
#include "platform/ndis/nl80211/nl80211_socket.h"
#include "platform/ndis/helper/client.h"
#include "platform/ndis/radio.h"

class Nl80211Radio : public IRadioSource {
 public:
  Nl80211Radio();
  ~Nl80211Radio() override;

  std::vector<RadioAdapter> Adapters() override;
  ULONGLONG BeginScan(std::u16string_view adapter, ULONGLONG now) override;
  std::vector<BYTE> ScanResult(std::u16string_view adapter, ULONGLONG at) override;
  std::optional<std::array<BYTE, 6>> AssociatedBssid(std::u16string_view adapter, ULONGLONG now) override;

  // Starts the radio helper now rather than at the first scan, so that what it lacks is said at
  // start-up, before a host takes the terminal.
  void StartHelper() { Helper(); }
  // The interface indexes nl80211 lists; empty (with a trace) when nl80211 cannot be reached.
  std::set<unsigned> WirelessInterfaces();
  // The kernel's scan list of one interface, as parsed; false when the dump failed.
  bool DumpScan(unsigned ifindex, std::vector<Nl80211Bss>& out);

 private:
  struct Association {
    std::chrono::steady_clock::time_point readAt;
    std::optional<std::array<BYTE, 6>> bssid;
  };
  // The kernel's network interfaces but the loopback ones, in index order, wireless marked.
  std::vector<RadioAdapter> ReadAdapters();
  Nl80211Socket* Connection();
  // The helper, started once; null (said once) when it is missing or lacks the capability.
  RadioHelper* Helper();
  void TraceOnce(const std::string& text);
  void Announce(const std::string& text);
  void NoteAssociation(const std::string& interface, const std::vector<Nl80211Bss>& bsses);

  std::unique_ptr<Nl80211Socket> m_socket;  // opened again after a fault
  std::unique_ptr<RadioHelper> m_helper;
  bool m_helperTried = false;
  std::set<std::string> m_traced;    // each fault is traced the first time only
  std::map<std::string, std::vector<BYTE>> m_lists;  // the last list read, by interface name
  std::map<std::string, Association> m_associations;
  std::vector<RadioAdapter> m_adapters;  // as last read, at m_adaptersReadAt
  std::chrono::steady_clock::time_point m_adaptersReadAt;
  bool m_adaptersRead = false;
};

// The driver's list from the kernel's scan list: entries seen within freshnessMs only, one per
// address, in the kernel's order. Of two BSSs of one address the one that hides its name wins (a
// hidden network stays hidden when some program's probe learned its name), else the fresher.
std::vector<BYTE> BuildBssidList(const std::vector<Nl80211Bss>& bsses, unsigned freshnessMs);

// True when the kernel reports at least one wireless interface through nl80211.
bool Nl80211HasWirelessInterface();
