#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/fw/app.h"
#include "platform/host/headless.h"
#include "platform/host/host.h"
#include "platform/host/options.h"
#include "platform/host/window_host.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/module.h"
#include "platform/kernel/registry.h"
#include "platform/ndis/radio.h"
#include "platform/ui/screen.h"
#include "platform/ui/shell.h"

namespace {

constexpr const char* kUsage =
    "usage: fernwick [--headless] [--script FILE] [--screen WxH] [--zoom N] [--radio SOURCE]\n"
    "                [--registry FILE] [--program-dir DIR] [--clock YYYY-MM-DDTHH:MM:SS] [--trace]\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "fernwick: %s\n%s", message.c_str(), kUsage);
  return 2;
}

SYSTEMTIME MachineTime() {
  DeviceClock::UseRealTime();
  SYSTEMTIME now;
  GetLocalTime(&now);
  now.wMilliseconds = 0;
  return now;
}

// The device set-up both hosts share; false (with the message printed) when the radio fails.
bool SetUpDevice(const DeviceOptions& options, bool virtualTime) {
  std::string error;
  SetTraceEnabled(options.trace);
  if (virtualTime) DeviceClock::UseVirtualTime(options.clock ? *options.clock : MachineTime());
  else DeviceClock::UseRealTime();
  DeviceRegistry::UseFile(Utf8ToUtf16(options.registry.empty() ? Utf16ToUtf8(DeviceRegistry::DefaultPath())
                                                                : options.registry));
  if (!options.programDir.empty()) DeviceModule::SetProgramDirectory(Utf8ToUtf16(options.programDir));
  // Without the option the machine's Wi-Fi is used when it has some, else the built-in scenario.
  if (!InstallRadio(Utf8ToUtf16(options.radio), error)) {
    Fail("--radio " + options.radio + ": " + error);
    return false;
  }
  DeviceScreen::SetSize(options.width, options.height);
  WindowSystem::Reset();
  DeviceShell::Start();
  return true;
}

int RunWindowed(WindowHost& window, const DeviceOptions& options) {
  if (!SetUpDevice(options, false)) return 2;
  window.Install();
  return AfxWinMain();
}

}  // namespace

int DeviceMain(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::string error;
  const auto options = ParseDeviceOptions(args, error);
  if (!options) return Fail(error);
  WindowHost window;
  bool windowed = !options->headless && window.Open(options->zoom);
  if (!options->headless && !windowed)
    std::fprintf(stderr, "fernwick: no display; running headless with the script from %s\n",
                 options->script.empty() ? "standard input" : options->script.c_str());

  if (windowed) return RunWindowed(window, *options);

  std::string scriptText;
  if (options->script.empty()) {
    std::ostringstream s;
    s << std::cin.rdbuf();
    scriptText = s.str();
  } else {
    std::ifstream in(options->script, std::ios::binary);
    if (!in) return Fail("cannot read the script " + options->script);
    std::ostringstream s;
    s << in.rdbuf();
    scriptText = s.str();
  }
  auto commands = ParseScript(scriptText, error);
  if (!commands) {
    std::fprintf(stderr, "fernwick: %s: %s\n", options->script.empty() ? "standard input" : options->script.c_str(),
                 error.c_str());
    return 2;
  }

  if (!SetUpDevice(*options, true)) return 2;

  HeadlessRunner runner(std::move(*commands));
  runner.Install();
  const int code = AfxWinMain();
  if (runner.Remaining() > 0)
    std::fprintf(stderr, "fernwick: the program ended with %zu script lines left\n", runner.Remaining());
  return code;
}
