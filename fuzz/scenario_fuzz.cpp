// Arbitrary scenario files: refused with a message or accepted, never a crash; an accepted one
// must also play (signals, beacons, association) without fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ndis/sim/radio_sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Scenario scenario;
  std::string error;
  if (!ParseScenario(text, "fuzz.json", scenario, error)) {
    if (error.rfind("fuzz.json:", 0) != 0) std::abort();
    return 0;
  }
  for (std::size_t i = 0; i < scenario.networks.size(); ++i) {
    for (ULONGLONG t : {0ULL, 5000ULL, 1ULL << 40}) {
      if (auto rssi = SignalAt(scenario, i, t)) DescribeNetwork(scenario.networks[i], *rssi, t);
    }
  }
  ScenarioRadio radio(std::move(scenario));
  const auto adapters = radio.Adapters();
  if (!adapters.empty()) {
    const std::u16string& name = adapters.front().name;
    radio.ScanResult(name, radio.BeginScan(name, 999));
    radio.AssociatedBssid(name, 123456789);
  }
  return 0;
}
