#include "platform/host/places.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/base/ustring.h"
#include "platform/host/options.h"
#include "platform/kernel/registry.h"

const char kDeviceUsage[] =
    "usage: fernwick [--headless] [--script FILE] [--text] [--screen WxH] [--zoom N] [--radio SOURCE]\n"
    "                [--registry FILE] [--program-dir DIR] [--clock YYYY-MM-DDTHH:MM:SS] [--trace]\n"
    "       fernwick --help | --version\n";

namespace {

std::string Get(const EnvLookup& env, const char* name) {
  const char* v = env(name);
  return v ? std::string(v) : std::string();
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string DefaultProgramDir(const EnvLookup& env) {
  const std::string xdg = Get(env, "XDG_DATA_HOME");
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/fernwick";
  const std::string home = Get(env, "HOME");
  return (home.empty() ? std::string(".") : home) + "/.local/share/fernwick";
}

std::string MakeFolder(const std::string& dir) {
  if (dir.empty()) return "no folder named";
  if (IsFolder(dir)) return {};
  // Each missing part from the top down, as mkdir -p.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? dir : dir.substr(0, slash);
    if (!part.empty() && !IsFolder(part) && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return part + ": " + std::strerror(errno);
    if (slash == std::string::npos) break;
  }
  if (!IsFolder(dir)) return dir + ": not a folder";
  return {};
}

std::string HelpText(const DeviceOptions& options, const EnvLookup& env) {
  const std::string registry =
      options.registry.empty() ? Utf16ToUtf8(DeviceRegistry::DefaultPath()) : options.registry;
  const std::string folder = options.programDir.empty() ? DefaultProgramDir(env) : options.programDir;
  std::string t = kDeviceUsage;
  t +=
      "\n"
      "Fernwick, a Wi-Fi scanner, on a handheld device of its own: in a window when there is a\n"
      "display (the mouse is the stylus, R rotates the screen, the window's close button is the\n"
      "device's OK button); without one, the list in the terminal (q, Escape or Ctrl-C end it);\n"
      "with no terminal either, scanning until SIGTERM, SIGINT or SIGHUP; headless with a script\n"
      "when --headless or --script is given.\n"
      "\n"
      "Keys in the window: Tab and Shift+Tab move the focus; the arrow keys move the\n"
      "list's row, a slider's thumb, the tab and a menu's choice; Enter opens the row's\n"
      "menu and chooses in it; Space presses the focused button; Escape closes a menu,\n"
      "answers a question with No or Cancel and returns from a network's view; the\n"
      "mouse wheel scrolls the list and a long menu.\n"
      "\n"
      "Options:\n"
      "  --headless            no window: virtual time, driven by a script (standard input unless --script)\n"
      "  --script FILE         run the script FILE headless (see the manual for its commands)\n"
      "  --text                the list in the terminal, also with a display; into a pipe, blocks of\n"
      "                        tab-separated rows\n"
      "  --screen WxH          the device's screen, e.g. 240x320 (the default) or 320x240\n"
      "  --zoom N              window pixels per screen pixel, 1 to 16 (default: 2, or 1 when 2 does not fit)\n"
      "  --radio SOURCE        nl80211 (this machine's Wi-Fi), capture:FILE (a capture replayed), sim (a\n"
      "                        simulated street) or sim:FILE (a scenario file); default: nl80211 when\n"
      "                        there is a wireless interface, else sim\n"
      "  --registry FILE       the registry file to use instead of the default\n"
      "  --program-dir DIR     the program's folder, where the export file is written\n"
      "  --clock YYYY-MM-DDTHH:MM:SS  headless: the device's local time at the start\n"
      "  --trace               print the program's trace messages on standard error\n"
      "  --help                this text\n"
      "  --version             the version\n"
      "\n"
      "Files:\n"
      "  " + registry + "\n"
      "      the registry: the program's settings (--registry FILE for another)\n"
      "  " + folder + "/\n"
      "      the program's folder (--program-dir DIR for another), made at start\n"
      "  " + folder + "/Fernwick.txt\n"
      "      the list of every network seen, written when the program ends\n"
      "\n"
      "Environment: XDG_CONFIG_HOME and XDG_DATA_HOME (else HOME) place the files above; DISPLAY or\n"
      "WAYLAND_DISPLAY, when set, give the window; SDL_VIDEODRIVER and SDL_AUDIODRIVER pick SDL's\n"
      "drivers (dummy or offscreen: no window).\n"
      "\n"
      "Exit codes: 0 after a normal end; 2 for bad options, an unreadable script or a script line\n"
      "that cannot be parsed; 3 when the script ended while the program still ran (nothing saved);\n"
      "4 when a script command failed.\n";
  return t;
}
