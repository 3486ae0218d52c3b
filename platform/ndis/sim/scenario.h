// A simulated radio environment: adapters, and networks whose signal follows keyframes on the
// device clock. Scenarios are JSON texts (see docs/scenario.md); the same seed gives the same run.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/ndis/bsslist.h"

using MacAddress = std::array<BYTE, 6>;

enum class SimSecurity { Open, Wep, Wpa, Wpa2, Wpa3, WpaWpa2 };
enum class SimHidden { No, Empty, Zeros };

struct Keyframe {
  ULONGLONG t = 0;  // ms
  double dbm = 0;
};

struct ScenarioNetwork {
  MacAddress bssid{};
  std::vector<BYTE> ssid;  // the name's bytes; for a hidden name only its length counts
  SimHidden hidden = SimHidden::No;
  bool adhoc = false;
  int bandGHz = 2;  // 2 (2.4 GHz), 5 or 6
  int channel = 1;
  SimSecurity security = SimSecurity::Open;
  bool wps = false;
  bool ht = true;
  std::vector<Keyframe> signal;
  ULONGLONG repeatMs = 0;  // the keyframes start again after this long; 0: they play once
  double jitterDb = 0;
  // How the driver reports the entry: the signal in the upper 16 bits of Rssi, DSConfig as a channel.
  bool rssiHigh16 = false;
  bool dsConfigChannel = false;
};

struct AssociationStep {
  ULONGLONG t = 0;
  std::optional<MacAddress> bssid;
};

struct ScenarioAdapter {
  std::u16string name;
  bool wireless = false;
  std::vector<AssociationStep> associated;  // ascending t
  // Times [from, to) in ms when the adapter is unplugged, ascending and apart.
  std::vector<std::pair<ULONGLONG, ULONGLONG>> unplugged;
};

struct Scenario {
  ULONGLONG seed = 1;
  ULONGLONG scanMs = 300;
  double sensitivityDbm = -95;  // weaker networks are out of range
  std::vector<ScenarioAdapter> adapters;
  std::vector<ScenarioNetwork> networks;
};

// Reads a scenario. On a mistake returns false with "SOURCE:LINE: FIELD: what is wrong".
bool ParseScenario(std::string_view json, const std::string& sourceName, Scenario& scenario, std::string& error);

// The built-in scenario: a lively street.
std::string_view DefaultScenarioJson();

// The signal of network `index` at time t, jitter included, or nothing when out of range.
std::optional<LONG> SignalAt(const Scenario& scenario, std::size_t index, ULONGLONG t);
// The driver entry of a network as a beacon received at time t with the given signal carries it.
BssDescription DescribeNetwork(const ScenarioNetwork& network, LONG rssi, ULONGLONG t);
// The same entry as DescribeNetwork(network, rssi, t) gives, from one it gave for another signal
// and time: a beacon differs from the one before in its signal and its timestamp only.
void Redescribe(BssDescription& description, const ScenarioNetwork& network, LONG rssi, ULONGLONG t);
// The beacon body: fixed fields and the elements of the network's kind.
std::vector<BYTE> BeaconBody(const ScenarioNetwork& network, ULONGLONG t);
// Whether the adapter is plugged in at time t.
bool PresentAt(const ScenarioAdapter& adapter, ULONGLONG t);
// The association of an adapter at time t.
std::optional<MacAddress> AssociatedAt(const ScenarioAdapter& adapter, ULONGLONG t);
