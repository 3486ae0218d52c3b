// The simulated radio: a scenario played on the device clock.
#pragma once

#include "platform/ndis/radio.h"
#include "platform/ndis/sim/scenario.h"

class ScenarioRadio : public IRadioSource {
 public:
  explicit ScenarioRadio(Scenario scenario) : m_scenario(std::move(scenario)) {}

  std::vector<RadioAdapter> Adapters() override;
  bool FindAdapter(std::u16string_view name, RadioAdapter& found) override;
  ULONGLONG BeginScan(std::u16string_view adapter, ULONGLONG now) override;
  std::vector<BYTE> ScanResult(std::u16string_view adapter, ULONGLONG at) override;
  std::optional<std::array<BYTE, 6>> AssociatedBssid(std::u16string_view adapter, ULONGLONG now) override;

  const Scenario& scenario() const { return m_scenario; }

 private:
  const ScenarioAdapter* Find(std::u16string_view adapter) const;
  std::optional<std::array<BYTE, 6>> AssociatedAtNow(std::u16string_view adapter, ULONGLONG now);
  Scenario m_scenario;
  // Each network's entry as the last scan that heard it described it (none yet: no elements).
  std::vector<BssDescription> m_described;
  std::size_t m_associated = 0;  // the network an association named last
  // The last answer about the association, for the moment it was asked at: the list asks once for
  // every row it shows, all within a millisecond.
  struct Asked {
    std::u16string adapter;
    ULONGLONG at = 0;
    std::optional<std::array<BYTE, 6>> bssid;
  };
  std::optional<Asked> m_asked;
  // The networks heard by a scan, kept for their room.
  std::vector<HeardBss> m_heard;
};
