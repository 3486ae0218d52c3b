#include "tests/e2e/soak_scenario.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

// splitmix64: the same numbers on every machine and standard library.
struct Random {
  ULONGLONG state;
  ULONGLONG Next() {
    ULONGLONG z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [low, high].
  ULONGLONG Between(ULONGLONG low, ULONGLONG high) { return low + Next() % (high - low + 1); }
};

constexpr const char* kSecurity[] = {"open", "wep", "wpa", "wpa2", "wpa2", "wpa2", "wpa3", "wpa+wpa2"};
constexpr int kChannels5[] = {36, 40, 44, 48, 52, 100, 132, 149, 157, 165};

std::string Address(int index) {
  char text[18];
  std::snprintf(text, sizeof text, "02:5a:%02x:%02x:%02x:%02x", (index >> 24) & 0xFF, (index >> 16) & 0xFF,
                (index >> 8) & 0xFF, index & 0xFF);
  return text;
}

}  // namespace

std::string MakeSoakScenario(const SoakShape& shape) {
  Random random{shape.seed};
  nlohmann::json networks = nlohmann::json::array();
  // Networks come in name groups of one to five addresses (three on average) that share name,
  // security and mode and arrive a few minutes apart, so one is usually present while another of
  // the group has gone.
  int index = 0;
  int group = 0;
  while (index < shape.networks) {
    const int members = std::min(static_cast<int>(random.Between(1, 5)), shape.networks - index);
    const std::string name = "Soak-" + std::to_string(group);
    const char* security = kSecurity[random.Between(0, std::size(kSecurity) - 1)];
    const bool adhoc = random.Between(0, 9) == 0;
    const ULONGLONG groupStart = random.Between(1000, shape.durationMs > 60000 ? shape.durationMs - 60000 : 1000);
    for (int m = 0; m < members; ++m, ++index) {
      nlohmann::json n;
      n["bssid"] = Address(index);
      n["ssid"] = name;
      n["mode"] = adhoc ? "adhoc" : "ap";
      n["security"] = security;
      if (random.Between(0, 3) == 0) {
        n["band"] = "5";
        n["channel"] = kChannels5[random.Between(0, std::size(kChannels5) - 1)];
      } else {
        n["band"] = "2.4";
        n["channel"] = static_cast<int>(random.Between(1, 13));
      }
      // A stay of 4 to 25 minutes, its signal rising, drifting and falling away again.
      const ULONGLONG start = groupStart + random.Between(0, 8 * 60000) * static_cast<ULONGLONG>(m > 0);
      const ULONGLONG stay = random.Between(4 * 60000, 25 * 60000);
      const auto level = [&] { return -static_cast<int>(random.Between(45, 90)); };
      n["signal"] = nlohmann::json::array({nlohmann::json::array({0, -110}), nlohmann::json::array({start, -110}),
                                           nlohmann::json::array({start + 5000, level()}),
                                           nlohmann::json::array({start + stay / 2, level()}),
                                           nlohmann::json::array({start + stay - 5000, level()}),
                                           nlohmann::json::array({start + stay, -110})});
      n["jitterDb"] = 2;
      networks.push_back(std::move(n));
    }
    ++group;
  }
  nlohmann::json scenario;
  scenario["note"] = "Generated for a soak run: " + std::to_string(shape.networks) + " networks over " +
                     std::to_string(shape.durationMs) + " ms.";
  scenario["seed"] = shape.seed;
  scenario["scanMs"] = 300;
  scenario["adapters"] = nlohmann::json::array({{{"name", "WLAN1"}, {"wireless", true}}});
  scenario["networks"] = std::move(networks);
  return scenario.dump();
}
