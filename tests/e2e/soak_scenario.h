// A generated radio scenario for soak runs of the whole program: many networks that come and go
// over a long stretch of device time, a hundred or so in range at any moment, their signals moving,
// and names shared by several addresses (with the same security and mode) whose stays overlap, so
// that the purge always has absent twins to drop.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

struct SoakShape {
  int networks = 10000;
  ULONGLONG durationMs = 24ull * 3600 * 1000;
  ULONGLONG seed = 1;
};

// The scenario as JSON text (docs/scenario.md): one wireless adapter "WLAN1" and the networks.
std::string MakeSoakScenario(const SoakShape& shape);
