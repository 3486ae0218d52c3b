#include "platform/host/places.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/base/ustring.h"
#include "platform/host/options.h"
#include "platform/kernel/files.h"
#include "platform/kernel/registry.h"

const char kDeviceUsage[] =
    "usage: fernwick [--headless] [--script FILE] [--text] [--screen WxH] [--zoom N]\n"
    "                [--radio SOURCE] [--registry FILE] [--program-dir DIR]\n"
    "                [--clock YYYY-MM-DDTHH:MM:SS] [--trace]\n"
    "       fernwick --help | --version\n";

namespace {

// Turns a null result into an empty string, so callers treat an unset and an empty variable alike.
std::string Get(const EnvLookup& env, const char* name) {
  const char* v = env(name);
  return v ? std::string(v) : std::string();
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string DefaultProgramDir(const EnvLookup& env) {
  const std::string xdg = Get(env, "XDG_DATA_HOME");
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/fernwick";
  const std::string home = HomeFolder(env("HOME"));
  return (home.empty() ? std::string(".") : home) + "/.local/share/fernwick";
}

// Returns an empty string for success and a reason otherwise, so a caller must test for empty, not
// for a value. Parents already made stay in place when a later part fails.
std::string MakeFolder(const std::string& dir) {
  if (dir.empty()) return "no folder named";
  if (IsFolder(dir)) return {};
  // Each missing part from the top down, as mkdir -p.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    // For "/a/b/c" the parts are "/a", "/a/b" and "/a/b/c". The search starts at index 1 so that
    // the leading slash does not yield an empty part.
    const std::string part = slash == std::string::npos ? dir : dir.substr(0, slash);
    // EEXIST is let through because another process may create the folder between the test and
    // mkdir. If the name belongs to a file instead, a later part or the check after the loop
    // reports it.
    if (!part.empty() && !IsFolder(part) && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return part + ": " + std::strerror(errno);
    if (slash == std::string::npos) break;
  }
  // Catches a last part that exists as a plain file: mkdir answers EEXIST, which the loop accepts.
  if (!IsFolder(dir)) return dir + ": not a folder";
  return {};
}

std::string VersionText() {
  return std::string("fernwick ") + FERNWICK_VERSION +
         "\n"
         "Copyright (C) 2026-2027 The Fernwick developers.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string HelpText(const DeviceOptions& options, const EnvLookup& env) {
  const std::string registry =
      options.registry.empty() ? Utf16ToUtf8(DeviceRegistry::DefaultPath()) : options.registry;
  const std::string folder = options.programDir.empty() ? DefaultProgramDir(env) : options.programDir;
  std::string t = kDeviceUsage;
  t +=
      "\n"
      "Fernwick, a Wi-Fi scanner, on a handheld device of its own: in a window when\n"
      "there is a display (the mouse is the stylus, R rotates the screen, the window's\n"
      "close button is the device's OK button); without one, the list in the terminal\n"
      "(q, Escape or Ctrl-C end it); with no terminal either, scanning until SIGTERM,\n"
      "SIGINT or SIGHUP; headless with a script when --headless or --script is given.\n"
      "\n"
      "Keys in the window: Tab and Shift+Tab move the focus; the arrow keys move the\n"
      "list's row, a slider's thumb, the tab and a menu's choice; Enter opens the row's\n"
      "menu and chooses in it; Space presses the focused button; Escape closes a menu,\n"
      "answers a question with No or Cancel and returns from a network's view; the\n"
      "mouse wheel scrolls the list and a long menu.\n"
      "\n"
      "Options (a value follows as the next word or after '='):\n"
      "  --headless            no window: virtual time, driven by a script (standard\n"
      "                        input unless --script)\n"
      "  --script FILE         run the script FILE headless (see the manual page)\n"
      "  --text                the list in the terminal, also with a display; into a\n"
      "                        pipe, blocks of tab-separated rows\n"
      "  --screen WxH          the device's screen, e.g. 240x320 (the default), 320x240\n"
      "  --zoom N              window pixels per screen pixel, 1 to 16 (default: 2, or\n"
      "                        1 when 2 does not fit)\n"
      "  --radio SOURCE        nl80211 (this machine's Wi-Fi), capture:FILE (a capture\n"
      "                        replayed; a FIFO, or - for standard input, is read\n"
      "                        live), monitor:IFACE[,channels=LIST][,dwell=MS] (the\n"
      "                        air heard in monitor mode, hopping channels), sim (a\n"
      "                        simulated street) or sim:FILE (a scenario file);\n"
      "                        default: nl80211 when there is a wireless interface,\n"
      "                        else sim\n"
      "  --registry FILE       the registry file to use instead of the default\n"
      "  --program-dir DIR     the program's folder, where the export file is written\n"
      "  --clock YYYY-MM-DDTHH:MM:SS\n"
      "                        headless: the device's local time at the start\n"
      "  --trace               print the program's trace messages on standard error\n"
      "  --help                this text\n"
      "  --version             the version, copyright and licence\n"
      "\n"
      "Files:\n"
      "  " + registry + "\n"
      "      the registry: the program's settings (--registry FILE for another)\n"
      "  " + folder + "/\n"
      "      the program's folder (--program-dir DIR for another), made at start\n"
      "  " + folder + "/Fernwick.txt\n"
      "      the list of every network seen, written when the program ends\n"
      "\n"
      "Environment: XDG_CONFIG_HOME and XDG_DATA_HOME (else HOME) place the files\n"
      "above; DISPLAY or WAYLAND_DISPLAY, when set, give the window; SDL_VIDEODRIVER\n"
      "and SDL_AUDIODRIVER pick SDL's drivers (dummy or offscreen: no window).\n"
      "\n"
      "Exit codes: 0 after a normal end; 1 when --help or --version cannot be written;\n"
      "2 for bad options, an unreadable script or a script line that cannot be parsed;\n"
      "3 when the script ended while the program still ran (nothing saved); 4 when a\n"
      "script command failed.\n"
      "\n"
      "Report bugs to: " FERNWICK_BUGS "\n";
  return t;
}
