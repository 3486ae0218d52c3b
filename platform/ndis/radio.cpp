#include "platform/ndis/radio.h"

#include "platform/base/ustring.h"
#include "platform/kernel/files.h"
#include "platform/ndis/sim/radio_sim.h"

bool InstallRadio(std::u16string_view source, std::string& error) {
  const std::string text = Utf16ToUtf8(source);
  Scenario scenario;
  if (text == "sim") {
    if (!ParseScenario(DefaultScenarioJson(), "built-in scenario", scenario, error)) return false;
  } else if (text.rfind("sim:", 0) == 0) {
    const std::string file = text.substr(4);
    if (file.empty()) {
      error = "--radio sim:FILE needs a scenario file";
      return false;
    }
    std::string contents, reason;
    if (!ReadWholeFile(Utf8ToUtf16(file), contents, &reason)) {
      error = file + ": cannot read the scenario file: " + reason;
      return false;
    }
    if (!ParseScenario(contents, file, scenario, error)) return false;
  } else if (text == "nl80211" || text.rfind("capture:", 0) == 0) {
    error = "radio source \"" + text + "\" is not available yet";
    return false;
  } else {
    error = "unknown radio source \"" + text + "\" (use sim or sim:FILE)";
    return false;
  }
  InstallRadioSource(std::make_shared<ScenarioRadio>(std::move(scenario)));
  return true;
}
