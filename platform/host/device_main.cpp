#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/fw/app.h"
#include "platform/host/ending.h"
#include "platform/host/headless.h"
#include "platform/host/host.h"
#include "platform/host/options.h"
#include "platform/host/places.h"
#include "platform/host/text/host.h"
#include "platform/host/window/host.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/kernel/module.h"
#include "platform/kernel/registry.h"
#include "platform/ndis/radio.h"
#include "platform/ui/screen.h"
#include "platform/ui/shell.h"

namespace {

// A message on standard error. Its names and reasons come from the command line and from files,
// so a terminal gets them escaped.
void Say(const std::string& message) { std::fprintf(stderr, "fernwick: %s\n", Printable(message).c_str()); }

int Fail(const std::string& message) {
  Say(message);
  std::fputs("Try 'fernwick --help' for more information.\n", stderr);
  return 2;
}

// --help and --version, as GNU programs end them: a text that could not be written all (a full
// disk, a closed pipe) is a failure, said on standard error.
int PrintAndExit(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "fernwick: write error: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

SYSTEMTIME MachineTime() {
  DeviceClock::UseRealTime();
  SYSTEMTIME now;
  GetLocalTime(&now);
  now.wMilliseconds = 0;
  return now;
}

// The program's folder, and why it could not be made (empty when it is there).
std::string g_programDir;
std::string g_programDirProblem;

// The device set-up both hosts share; false (with the message printed) when the radio fails.
bool SetUpDevice(const DeviceOptions& options, bool virtualTime) {
  std::string error;
  SetTraceEnabled(options.trace);
  if (virtualTime) DeviceClock::UseVirtualTime(options.clock ? *options.clock : MachineTime());
  else DeviceClock::UseRealTime();
  DeviceRegistry::UseFile(Utf8ToUtf16(options.registry.empty() ? Utf16ToUtf8(DeviceRegistry::DefaultPath())
                                                                : options.registry));
  if (const std::string why = DeviceRegistry::UnreadableReason(); !why.empty())
    Say("cannot read the registry " + Utf16ToUtf8(DeviceRegistry::CurrentPath()) + ": " + why +
        "; settings are not saved in this run");
  DeviceModule::SetProgramDirectory(Utf8ToUtf16(g_programDir));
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

// The program's export runs as it ends; without its folder it has nowhere to go. Settings that
// could not be saved are lost: said once, at the end.
int NoteAtExit(int code) {
  if (!g_programDirProblem.empty())
    Say("the network list was not exported: the program folder " + g_programDir + " could not be made");
  if (const std::string why = DeviceRegistry::SaveProblem(); !why.empty())
    Say("the settings were not saved: " + why);
  return code;
}

int RunWindowed(WindowHost& window, const DeviceOptions& options) {
  if (!SetUpDevice(options, false)) return 2;
  window.Install();
  return NoteAtExit(AfxWinMain());
}

// The list as text on the terminal (or into a pipe), on real time.
int RunText(const DeviceOptions& options, bool terminal) {
  if (!SetUpDevice(options, false)) return 2;
  TextHost host(terminal ? TextHost::Form::Terminal : TextHost::Form::Pipe, STDOUT_FILENO, STDIN_FILENO);
  host.Start();
  host.Install();
  const int code = AfxWinMain();
  host.Finish();
  return NoteAtExit(code);
}

// Neither a display nor a terminal nor a script: on real time until a signal ends it.
int RunUnattended(const DeviceOptions& options) {
  if (!SetUpDevice(options, false)) return 2;
  UnattendedHost host;
  host.Install();
  std::fprintf(stderr, "fernwick: no display and no terminal: scanning until SIGTERM, SIGINT or SIGHUP ends it\n");
  return NoteAtExit(AfxWinMain());
}

// The script from its file or standard input, at most kMaxReadFileBytes (files.h) either way.
bool ReadScript(const std::string& file, std::string& text, std::string& reason) {
  if (!file.empty()) return ReadWholeFile(Utf8ToUtf16(file), text, &reason);
  text.clear();
  char buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) {
    if (text.size() + n > kMaxReadFileBytes) {
      text.clear();
      reason = "is larger than " + std::to_string(kMaxReadFileBytes) + " bytes";
      return false;
    }
    text.append(buf, n);
  }
  if (std::ferror(stdin)) {
    text.clear();
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

int DeviceMain(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::string error;
  const auto options = ParseDeviceOptions(args, error);
  if (!options) return Fail(error);
  const EnvLookup env = [](const char* name) { return std::getenv(name); };
  if (options->help) return PrintAndExit(HelpText(*options, env));
  if (options->version) return PrintAndExit(VersionText());
  // The export file goes in the program's folder: the user's data folder unless told otherwise,
  // since an installed program's own folder is not the user's to write. Reported once when it
  // cannot be made; the program runs all the same.
  g_programDir = options->programDir.empty() ? DefaultProgramDir(env) : options->programDir;
  g_programDirProblem = MakeFolder(g_programDir);
  if (!g_programDirProblem.empty())
    Say("cannot make the program folder " + g_programDir + " (" + g_programDirProblem +
        "); the network list cannot be exported in this run");
  // A window when there is a display to show it on (one nobody can see would run until killed);
  // else the list as text on a terminal, or, with no terminal either, on real time until a signal.
  // A script (or --headless) means the headless host on virtual time.
  WindowHost window;
  DeviceScreen::SetSize(options->width, options->height);  // the window opens at the device's size
  const bool opened = WantsWindow(*options, HasDisplay(env)) && window.Open(options->zoom);
  switch (ChooseHost(*options, opened, isatty(STDOUT_FILENO) != 0)) {
    case HostChoice::Window: return RunWindowed(window, *options);
    case HostChoice::Text: return RunText(*options, true);
    case HostChoice::Pipe: return RunText(*options, false);
    case HostChoice::Unattended: return RunUnattended(*options);
    case HostChoice::Headless: break;
  }

  if (options->script.empty() && RadioReadsStandardInput(Utf8ToUtf16(options->radio)))
    return Fail("--radio capture:- reads the capture from standard input: the script needs --script FILE");
  // Typed at a terminal, a script would otherwise look like a program that hangs.
  if (options->script.empty() && isatty(STDIN_FILENO))
    std::fprintf(stderr, "fernwick: reading the script from standard input; Ctrl-D ends it\n");
  std::string scriptText;
  std::string reason;
  if (!ReadScript(options->script, scriptText, reason))
    return Fail("cannot read the script " + (options->script.empty() ? std::string("from standard input") : options->script) +
                ": " + reason);
  auto commands = ParseScript(scriptText, error);
  if (!commands) {
    Say((options->script.empty() ? std::string("standard input") : options->script) + ": " + error);
    return 2;
  }

  if (!SetUpDevice(*options, true)) return 2;

  HeadlessRunner runner(std::move(*commands));
  runner.Install();
  const int code = AfxWinMain();
  if (runner.Remaining() > 0)
    std::fprintf(stderr, "fernwick: the program ended with %zu script lines left\n", runner.Remaining());
  return NoteAtExit(code);
}
