#include "platform/ndis/sim/radio_sim.h"

#include "platform/base/ustring.h"
#include "platform/kernel/clock.h"

const ScenarioAdapter* ScenarioRadio::Find(std::u16string_view adapter) const {
  for (const auto& a : m_scenario.adapters) {
    if (WideCompareNoCase(a.name, adapter) == 0) return &a;
  }
  return nullptr;
}

std::vector<RadioAdapter> ScenarioRadio::Adapters() {
  std::vector<RadioAdapter> list;
  list.reserve(m_scenario.adapters.size());
  const ULONGLONG now = DeviceClock::Now();
  for (const auto& a : m_scenario.adapters)
    if (PresentAt(a, now)) list.push_back({a.name, a.wireless});
  return list;
}

bool ScenarioRadio::FindAdapter(std::u16string_view name, RadioAdapter& found) {
  const ULONGLONG now = DeviceClock::Now();
  for (const auto& a : m_scenario.adapters) {
    if (PresentAt(a, now) && WideCompareNoCase(a.name, name) == 0) {
      found = {a.name, a.wireless};
      return true;
    }
  }
  return false;
}

ULONGLONG ScenarioRadio::BeginScan(std::u16string_view, ULONGLONG now) { return now + m_scenario.scanMs; }

std::vector<BYTE> ScenarioRadio::ScanResult(std::u16string_view, ULONGLONG at) {
  m_described.resize(m_scenario.networks.size());
  std::vector<HeardBss>& heard = m_heard;
  heard.clear();
  for (std::size_t i = 0; i < m_scenario.networks.size(); ++i) {
    const auto rssi = SignalAt(m_scenario, i, at);
    if (!rssi) continue;
    BssDescription& d = m_described[i];
    if (d.ies.empty()) d = DescribeNetwork(m_scenario.networks[i], *rssi, at);
    else Redescribe(d, m_scenario.networks[i], *rssi, at);
    heard.push_back({&d, 0});  // all heard as the scan completed
  }
  return EncodeHeardBssidList(heard, "ScenarioRadio");
}

std::optional<std::array<BYTE, 6>> ScenarioRadio::AssociatedBssid(std::u16string_view adapter, ULONGLONG now) {
  if (m_asked && m_asked->at == now && m_asked->adapter == adapter) return m_asked->bssid;
  auto bssid = AssociatedAtNow(adapter, now);
  m_asked = Asked{std::u16string(adapter), now, bssid};
  return bssid;
}

std::optional<std::array<BYTE, 6>> ScenarioRadio::AssociatedAtNow(std::u16string_view adapter, ULONGLONG now) {
  const ScenarioAdapter* a = Find(adapter);
  if (!a) return std::nullopt;
  auto bssid = AssociatedAt(*a, now);
  if (!bssid) return std::nullopt;
  // An access point out of range is no longer associated. The list asks for every name it shows,
  // so the network found last is looked at first.
  const auto& networks = m_scenario.networks;
  if (m_associated >= networks.size() || networks[m_associated].bssid != *bssid) {
    m_associated = 0;
    while (m_associated < networks.size() && networks[m_associated].bssid != *bssid) ++m_associated;
    if (m_associated == networks.size()) return std::nullopt;
  }
  if (!SignalAt(m_scenario, m_associated, now)) return std::nullopt;
  return bssid;
}
