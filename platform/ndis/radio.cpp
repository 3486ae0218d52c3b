#include "platform/ndis/radio.h"

#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/kernel/files.h"
#include "platform/ndis/capture/capture_radio.h"
#include "platform/ndis/monitor/monitor_radio.h"
#include "platform/ndis/nl80211/radio_nl80211.h"
#include "platform/ndis/sim/radio_sim.h"

bool InstallRadio(std::u16string_view source, std::string& error) {
  std::string text = Utf16ToUtf8(source);
  if (text.empty()) {
    // No choice made: the machine's own Wi-Fi when it has some, else the built-in street.
    auto real = std::make_shared<Nl80211Radio>();
    if (!real->WirelessInterfaces().empty()) {
      Trace("%s: no --radio given; a wireless interface is present, using nl80211", "InstallRadio");
      real->StartHelper();
      InstallRadioSource(std::move(real));
      return true;
    }
    Trace("%s: no --radio given; no wireless interface, using the built-in scenario", "InstallRadio");
    text = "sim";
  }
  Scenario scenario;
  if (IsCaptureSource(text)) {
    auto capture = OpenCaptureRadio(text, error);
    if (!capture) return false;
    InstallRadioSource(std::move(capture));
    return true;
  }
  if (IsMonitorSource(text)) {
    auto monitor = OpenMonitorRadio(text, error);
    if (!monitor) return false;
    InstallRadioSource(std::move(monitor));
    return true;
  }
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
  } else if (text == "nl80211") {
    auto real = std::make_shared<Nl80211Radio>();
    real->StartHelper();
    InstallRadioSource(std::move(real));
    return true;
  } else {
    error = "unknown radio source \"" + text + "\" (use sim, sim:FILE, capture:FILE, monitor:IFACE or nl80211)";
    return false;
  }
  InstallRadioSource(std::make_shared<ScenarioRadio>(std::move(scenario)));
  return true;
}

bool RadioReadsStandardInput(std::u16string_view source) {
  const std::string text = Utf16ToUtf8(source);
  std::string file, error;
  CaptureOptions options;
  return IsCaptureSource(text) && ParseCaptureSource(text, file, options, error) && file == "-";
}
