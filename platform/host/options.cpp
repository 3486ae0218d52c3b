#include "platform/host/options.h"

#include <cctype>
#include <cstdio>

namespace {

// Digits only, so a sign is refused. Nine digits at most stay within an int, and out is written
// only on success.
bool ParseInt(const std::string& s, int lo, int hi, int& out) {
  if (s.empty() || s.size() > 9) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// The month must be 1 to 12, as it indexes the table. By the century rule 1900 has 28 days in
// February and 2000 has 29.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<SYSTEMTIME> ParseClock(const std::string& t) {
  // With the length and separators fixed first, the substr calls below cut fields at known places.
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return std::nullopt;
  int y, mo, d, h, mi, s;
  if (!ParseInt(t.substr(0, 4), 1601, 9999, y) || !ParseInt(t.substr(5, 2), 1, 12, mo) ||
      !ParseInt(t.substr(8, 2), 1, 31, d) || !ParseInt(t.substr(11, 2), 0, 23, h) ||
      !ParseInt(t.substr(14, 2), 0, 59, mi) || !ParseInt(t.substr(17, 2), 0, 59, s))
    return std::nullopt;
  // Has to follow the range checks, which make the month a valid index. It turns away dates such
  // as 2023-02-29.
  if (d > DaysInMonth(y, mo)) return std::nullopt;
  SYSTEMTIME st;
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(mo);
  st.wDay = static_cast<WORD>(d);
  st.wHour = static_cast<WORD>(h);
  st.wMinute = static_cast<WORD>(mi);
  st.wSecond = static_cast<WORD>(s);
  // Day of the week by Sakamoto's method.
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so the leap day falls at that year's end. For
  // 2024-02-29, yy is 2023 and the sum 2023 + 505 - 20 + 5 + 3 + 29 is 2545, which leaves 4:
  // Thursday, with Sunday as 0.
  const int yy = mo < 3 ? y - 1 : y;
  st.wDayOfWeek = static_cast<WORD>((yy + yy / 4 - yy / 100 + yy / 400 + offsets[mo - 1] + d) % 7);
  return st;
}

std::optional<DeviceOptions> ParseDeviceOptions(const std::vector<std::string>& args, std::string& error) {
  DeviceOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // GNU style: "--name VALUE" or "--name=VALUE"; "--" ends the options, and the device takes no
    // other arguments.
    std::string a = args[i];
    std::optional<std::string> attached;
    if (a == "--") {
      if (i + 1 < args.size()) {
        error = "unexpected argument '" + args[i + 1] + "'";
        return std::nullopt;
      }
      break;
    }
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      if (const auto eq = a.find('='); eq != std::string::npos) {
        attached = a.substr(eq + 1);
        a.resize(eq);
      }
    }
    auto value = [&](std::string& out) {
      if (attached) {
        out = *attached;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto flag = [&](bool& out) {
      if (attached) {
        error = a + " takes no value";
        return false;
      }
      out = true;
      return true;
    };
    std::string v;
    if (a == "--headless") {
      if (!flag(o.headless)) return std::nullopt;
    } else if (a == "--text") {
      if (!flag(o.text)) return std::nullopt;
    } else if (a == "--trace") {
      if (!flag(o.trace)) return std::nullopt;
    } else if (a == "--help" || a == "-h") {
      if (!flag(o.help)) return std::nullopt;
    } else if (a == "--version") {
      if (!flag(o.version)) return std::nullopt;
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
      o.headless = true;
    } else if (a == "--radio") {
      if (!value(o.radio)) return std::nullopt;
    } else if (a == "--registry") {
      if (!value(o.registry)) return std::nullopt;
    } else if (a == "--program-dir") {
      if (!value(o.programDir)) return std::nullopt;
      if (o.programDir.empty()) {
        error = "--program-dir wants a folder, not an empty name";
        return std::nullopt;
      }
    } else if (a == "--screen") {
      if (!value(v)) return std::nullopt;
      const auto x = v.find('x');
      if (x == std::string::npos || !ParseInt(v.substr(0, x), 1, 4096, o.width) ||
          !ParseInt(v.substr(x + 1), 1, 4096, o.height)) {
        error = "--screen wants WIDTHxHEIGHT, e.g. 240x320, not " + v;
        return std::nullopt;
      }
    } else if (a == "--zoom") {
      if (!value(v)) return std::nullopt;
      if (!ParseInt(v, 1, 16, o.zoom)) {
        error = "--zoom wants a whole number from 1 to 16, not " + v;
        return std::nullopt;
      }
    } else if (a == "--clock") {
      if (!value(v)) return std::nullopt;
      o.clock = ParseClock(v);
      if (!o.clock) {
        error = "--clock wants YYYY-MM-DDTHH:MM:SS, not " + v;
        return std::nullopt;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return std::nullopt;
    } else {
      error = "unexpected argument '" + a + "'";
      return std::nullopt;
    }
  }
  if (o.text && o.headless) {
    error = "--text runs on real time and cannot be combined with --headless or --script";
    return std::nullopt;
  }
  return o;
}

bool WantsWindow(const DeviceOptions& options, bool hasDisplay) {
  return !options.headless && !options.text && hasDisplay;
}

// The order of the tests is the precedence. With --text an opened window is passed over, and the
// terminal test then picks between Text and Pipe; Unattended is left for neither window, terminal
// nor --text.
HostChoice ChooseHost(const DeviceOptions& options, bool windowOpened, bool stdoutIsTerminal) {
  if (options.headless) return HostChoice::Headless;
  if (windowOpened && !options.text) return HostChoice::Window;
  if (stdoutIsTerminal) return HostChoice::Text;
  return options.text ? HostChoice::Pipe : HostChoice::Unattended;
}

bool HasDisplay(const std::function<const char*(const char*)>& lookup) {
  // A variable that is set but empty counts as not set.
  auto set = [&](const char* name) {
    const char* v = lookup(name);
    return v && *v;
  };
  if (set("SDL_VIDEODRIVER")) {
    std::string driver = lookup("SDL_VIDEODRIVER");
    // tolower needs a non-negative value, hence the unsigned char. Lower case lets "Dummy" match
    // too.
    for (char& c : driver) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") return false;
  }
  // Any other driver name does not prove a display: "x11" with neither variable set still gives
  // false.
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}
