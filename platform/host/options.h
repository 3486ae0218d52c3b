// The device options of DeviceMain, parsed.
#pragma once

#include <functional>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

struct DeviceOptions {
  bool headless = false;  // asked for, or implied by --script (a script drives virtual time)
  bool text = false;      // the list as text on the terminal or into a pipe, also with a display
  std::string script;  // empty: standard input
  int width = 240;
  int height = 320;
  int zoom = 0;  // 0: the largest of 2 and 1 at which the window fits the desktop
  std::string radio;
  std::string registry;
  std::string programDir;
  std::optional<SYSTEMTIME> clock;
  bool trace = false;
  bool help = false;     // --help: print the usage and where the files are, run nothing
  bool version = false;  // --version
};

// Nullopt with a message for the user when an option is unknown or malformed.
std::optional<DeviceOptions> ParseDeviceOptions(const std::vector<std::string>& args, std::string& error);
// Whether there is a display to show a window on, from the environment (`lookup` is getenv or a
// stand-in): DISPLAY or WAYLAND_DISPLAY is set, and SDL_VIDEODRIVER does not name a driver that
// shows nothing ("offscreen", "dummy", "evdev").
bool HasDisplay(const std::function<const char*(const char*)>& lookup);
// The host that presents the device.
enum class HostChoice { Window, Text, Pipe, Unattended, Headless };
// Which host runs: headless when asked (a script drives virtual time); else a window when one
// could be opened (`windowOpened`, tried only when WantsWindow holds); else the list on the
// terminal, or into a pipe with --text; with no terminal and no --text, real time until a signal.
HostChoice ChooseHost(const DeviceOptions& options, bool windowOpened, bool stdoutIsTerminal);
// Whether to try a window at all: not headless, no --text, and a display.
bool WantsWindow(const DeviceOptions& options, bool hasDisplay);
// "YYYY-MM-DDTHH:MM:SS" with a valid date and time.
std::optional<SYSTEMTIME> ParseClock(const std::string& text);
