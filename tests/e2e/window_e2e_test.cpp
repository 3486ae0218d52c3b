// The window host under a real X server (Xvfb): the program is tapped through with the X server's
// own input (xdotool, through XTEST), and the real window's pixels are compared with the headless
// host's screenshot of the same state, pixel for pixel at zoom 1. Skipped where no X server can be
// started. The program runs on real time here, so the test waits for it as a user would: each wait
// is bounded, and none is needed by the headless side.
// gtest first: X11's macros (None, Status) would break its headers.
#include "tests/e2e/e2e_util.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

using e2e::Png;
using e2e::ReadPng;
using e2e::RunResult;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A child process, ended when this goes.
struct Child {
  pid_t pid = -1;
  Child() = default;
  Child(Child&& o) noexcept : pid(o.pid) { o.pid = -1; }
  Child& operator=(Child&& o) noexcept {
    if (this != &o) {
      Kill();
      pid = o.pid;
      o.pid = -1;
    }
    return *this;
  }
  ~Child() { Kill(); }
  void Kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  // The exit code, or -1 when it has not ended within the time.
  int Wait(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      Pause(20);
    }
    return -1;
  }
};

// Standard input and output are /dev/null; standard error too, or the file `errors` names.
// `unset` names variables the child does not inherit.
Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& errors = {},
            const std::vector<std::string>& unset = {}) {
  Child c;
  c.pid = ::fork();
  if (c.pid == 0) {
    for (const std::string& name : unset) ::unsetenv(name.c_str());
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(errors.empty() ? null : ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  return c;
}

// The screen's pixels as 0xRRGGBB words.
struct Shot {
  int width = 0;
  int height = 0;
  std::vector<unsigned long> pixels;
  bool operator==(const Shot&) const = default;
  unsigned long At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Shot FromPng(const Png& png) {
  Shot s{png.width, png.height, {}};
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x) {
      const COLORREF c = png.At(x, y);
      s.pixels.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    }
  return s;
}

void WritePng(const Shot& s, const fs::path& path) {
  std::vector<unsigned char> rgb;
  for (unsigned long p : s.pixels) rgb.insert(rgb.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                                         static_cast<unsigned char>(p)});
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(s.width);
  image.height = static_cast<png_uint_32>(s.height);
  image.format = PNG_FORMAT_RGB;
  png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
}

// The main window's activity indicator: its 42 x 42 square at (97, 189) of the work area, drawn or
// blank (the main window's background) at the moment of the shot.
bool IndicatorDrawn(const Shot& s) {
  const unsigned long background = s.At(2, 26 + 190);
  for (int y = 0; y < 42; ++y)
    for (int x = 0; x < 42; ++x)
      if (s.At(97 + x, 26 + 189 + y) != background) return true;
  return false;
}

class WindowHostUnderX : public e2e::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    // Xvfb picks a free display and writes its number to the pipe.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {});
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end && number.find('\n') == std::string::npos) {
      if (::poll(&p, 1, 200) <= 0) continue;
      char buf[16];
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) GTEST_SKIP() << "no X server could be started";
    display_ = ":" + number.substr(0, number.find('\n'));
    // A window that goes away while it is looked at is an error the test reports, not a crash.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    x_ = XOpenDisplay(display_.c_str());
    if (!x_) GTEST_SKIP() << "cannot connect to the X server on " << display_;
  }
  void TearDown() override {
    program_.Kill();
    if (x_) XCloseDisplay(x_);
    server_.Kill();
    ScratchTest::TearDown();
  }

  // The program's window, once it is shown.
  Window FindWindow(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      Window root, parent, *children = nullptr;
      unsigned n = 0;
      Window found = 0;
      if (XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) {
          char* name = nullptr;
          XWindowAttributes a;
          if (XFetchName(x_, children[i], &name) && name && std::string(name) == "Fernwick" &&
              XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable)
            found = children[i];
          if (name) XFree(name);
        }
        if (children) XFree(children);
      }
      if (found) return found;
      Pause(50);
    }
    return 0;
  }

  Shot Capture(Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(x_, w, &a)) return {};
    XImage* image = XGetImage(x_, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return {};
    Shot s{a.width, a.height, {}};
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) s.pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return s;
  }

  // The window once it has stopped changing, with the minute its task bar clock shows.
  Shot Settled(Window w, std::tm& minute) {
    Shot last = Capture(w);
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
      Pause(300);
      const std::time_t before = std::time(nullptr);
      Shot now = Capture(w);
      const std::time_t after = std::time(nullptr);
      if (now == last && before / 60 == after / 60) {
        localtime_r(&before, &minute);
        return now;
      }
      last = std::move(now);
    }
    return {};
  }

  void Tap(Window w, int x, int y) {
    const std::string cmd = "DISPLAY=" + display_ + " xdotool mousemove --window " + std::to_string(w) + " " +
                            std::to_string(x) + " " + std::to_string(y) + " click 1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    XSync(x_, False);
  }

  // Runs the headless host on the street from a fresh registry in its own folder; false when it fails.
  bool Headless(const std::string& name, const std::string& script, const std::string& clock) {
    const fs::path folder = dir_ / name;
    fs::create_directories(folder);
    FreshRegistry(folder / "registry.reg");
    std::ofstream(folder / "script.txt") << script;
    const std::string cmd = std::string(FERNWICK_APP) + " --headless --script " + (folder / "script.txt").string() +
                            " --radio sim:" + (dir_ / "street.json").string() + " --program-dir " + folder.string() +
                            " --registry " + (folder / "registry.reg").string() + " --clock " + clock + " 2> " +
                            (folder / "stderr.txt").string();
    return std::system(cmd.c_str()) == 0;
  }

  // A fresh registry with the fastest scans (a 500 ms period: the list is filled after one second).
  void FreshRegistry(const fs::path& file) {
    std::ofstream(file) << "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Fernwick]\n"
                           "\"ScanSpeed\"=dword:00000001\n";
  }

  std::string display_;
  Display* x_ = nullptr;
  Child server_;
  Child program_;
};

// Nine networks that stay where they are, more than the list shows at once: every scan after the
// first reads the same.
constexpr const char* kStreet = R"({"seed": 3, "scanMs": 100,
  "adapters": [{"name": "WLAN1", "wireless": true}],
  "networks": [
    {"bssid": "00:12:a9:00:00:01", "ssid": "Alpha", "band": "2.4", "channel": 1, "security": "wpa2", "signal": -50},
    {"bssid": "00:12:a9:00:00:02", "ssid": "Bravo", "band": "2.4", "channel": 6, "security": "open", "signal": -70},
    {"bssid": "00:12:a9:00:00:03", "ssid": "Charlie", "band": "5", "channel": 36, "security": "wep", "signal": -85},
    {"bssid": "00:12:a9:00:00:04", "ssid": "Delta", "band": "2.4", "channel": 11, "security": "wpa", "signal": -60},
    {"bssid": "00:12:a9:00:00:05", "ssid": "Echo", "band": "5", "channel": 44, "security": "wpa2", "signal": -65},
    {"bssid": "00:12:a9:00:00:06", "ssid": "Foxtrot", "band": "2.4", "channel": 3, "security": "open", "signal": -75},
    {"bssid": "00:12:a9:00:00:07", "ssid": "Golf", "band": "5", "channel": 149, "security": "wpa2", "signal": -55},
    {"bssid": "00:12:a9:00:00:08", "ssid": "Hotel", "band": "2.4", "channel": 9, "security": "wep", "signal": -80},
    {"bssid": "00:12:a9:00:00:09", "ssid": "India", "band": "2.4", "channel": 13, "security": "open", "signal": -90}]})";

// The taps, in screen pixels: Suspend (which freezes the list and the indicator), then the list's
// scroll-down arrow twice.
const std::vector<POINT> kTaps = {{190, 236}, {229, 161}, {229, 161}};
constexpr POINT kExit = {50, 236};

TEST_F(WindowHostUnderX, TheRealWindowShowsWhatTheHeadlessHostShowsPixelForPixelAtZoomOne) {
  std::ofstream(dir_ / "street.json") << kStreet;
  fs::create_directories(dir_ / "window");
  FreshRegistry(dir_ / "window" / "registry.reg");
  program_ = Spawn({FERNWICK_APP, "--zoom", "1", "--radio", "sim:" + (dir_ / "street.json").string(), "--program-dir",
                    (dir_ / "window").string(), "--registry", (dir_ / "window" / "registry.reg").string()},
                   // Sanitizer builds: SDL's X11 and D-Bus libraries keep memory at exit, some of it in
                   // modules already unloaded, which no suppression can name.
                   {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"});
  const Window w = FindWindow(10000);
  ASSERT_NE(w, 0u) << "no window on " << display_;
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(x_, w, &a));
  EXPECT_EQ(a.width, 240);
  EXPECT_EQ(a.height, 320);

  // The list as the headless host shows it once the street has been scanned (it stays so: the
  // networks do not move); the window is tapped once it shows the same, on its own real clock.
  ASSERT_TRUE(Headless("filled", "wait 2100\nscreenshot " + (dir_ / "filled.png").string() + "\nok\n",
                       "2026-03-12T14:05:00"));
  const Shot filled = FromPng(ReadPng(dir_ / "filled.png"));
  ASSERT_EQ(filled.width, 240);
  auto listShown = [&](const Shot& s) {  // the tab, the list and its status line, above the indicator
    for (int y = 26; y < 210; ++y)
      for (int x = 0; x < 240; ++x)
        if (s.At(x, y) != filled.At(x, y)) return false;
    return true;
  };
  bool ready = false;
  for (const auto end = Clock::now() + std::chrono::seconds(15); !ready && Clock::now() < end; Pause(100)) {
    const Shot s = Capture(w);
    ready = s.width == 240 && s.height == 320 && listShown(s);
  }
  ASSERT_TRUE(ready) << "the window never showed the scanned street";
  for (const POINT& t : kTaps) Tap(w, t.x, t.y);
  std::tm minute{};
  const Shot real = Settled(w, minute);
  ASSERT_EQ(real.width, 240) << "the window did not settle";

  // The headless host, started at the minute the window showed, in the indicator's phase at the
  // Suspend tap: drawn from a quarter period after each full one.
  char clock[32];
  std::strftime(clock, sizeof clock, "%Y-%m-%dT%H:%M:00", &minute);
  const bool drawn = IndicatorDrawn(real);
  std::ostringstream script;
  script << "wait " << (drawn ? 2350 : 2100) << "\n";
  for (const POINT& t : kTaps) script << "tap " << t.x << " " << t.y << "\n";
  script << "wait 100\nscreenshot " << (dir_ / "headless.png").string() << "\nok\n";
  ASSERT_TRUE(Headless("headless", script.str(), clock)) << e2e::ReadText(dir_ / "headless" / "stderr.txt");
  const Shot headless = FromPng(ReadPng(dir_ / "headless.png"));
  ASSERT_EQ(headless.width, 240);
  ASSERT_EQ(headless.height, 320);

  int differing = 0;
  std::string first;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x)
      if (real.At(x, y) != headless.At(x, y) && differing++ == 0) {
        char at[96];
        std::snprintf(at, sizeof at, "first at (%d, %d): window %06lx, headless %06lx", x, y, real.At(x, y), headless.At(x, y));
        first = at;
      }
  if (differing) WritePng(real, dir_ / "window.png");  // kept beside headless.png for a look
  EXPECT_EQ(differing, 0) << first << " (indicator " << (drawn ? "drawn" : "blank") << ")";

  // The window's Exit ends the program normally: the export is written in its folder.
  Tap(w, kExit.x, kExit.y);
  EXPECT_EQ(program_.Wait(10000), 0);
  EXPECT_TRUE(fs::exists(dir_ / "window" / "Fernwick.txt"));
}

// On a screen drawn at twice its layout's size the window has the screen's pixels, and the mouse
// in them reaches the program's controls: Exit, at twice its landscape place, ends it.
TEST_F(WindowHostUnderX, AVgaWindowHasTheScreensPixelsAndItsTapsReachTheControls) {
  std::ofstream(dir_ / "street.json") << kStreet;
  fs::create_directories(dir_ / "vga");
  FreshRegistry(dir_ / "vga" / "registry.reg");
  program_ = Spawn({FERNWICK_APP, "--zoom", "1", "--screen", "640x480", "--radio", "sim:" + (dir_ / "street.json").string(),
                    "--program-dir", (dir_ / "vga").string(), "--registry", (dir_ / "vga" / "registry.reg").string()},
                   {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"});
  const Window w = FindWindow(10000);
  ASSERT_NE(w, 0u) << "no window on " << display_;
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(x_, w, &a));
  EXPECT_EQ(a.width, 640);
  EXPECT_EQ(a.height, 480);
  const POINT exit = {2 * (244 + 30), 2 * (26 + 51 + 11)};  // the middle of Exit
  bool drawn = false;  // Exit's face, not the main window's background beneath it
  for (const auto end = Clock::now() + std::chrono::seconds(10); !drawn && Clock::now() < end; Pause(100)) {
    const Shot s = Capture(w);
    drawn = s.width == 640 && s.height == 480 && s.At(exit.x, exit.y) != s.At(4, 470);
  }
  ASSERT_TRUE(drawn) << "Exit was never drawn at twice its place";
  Tap(w, exit.x, exit.y);
  EXPECT_EQ(program_.Wait(10000), 0) << "ended by Exit (a tap that missed leaves it running)";
}

// Whether `text` appears in the file within the time.
bool Appears(const fs::path& file, const std::string& text, int ms) {
  for (const auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end; Pause(50))
    if (e2e::ReadText(file).find(text) != std::string::npos) return true;
  return false;
}

// The trace's word that a scan brought a network into the table (so that there is a list to export).
constexpr const char* kScanned = "GetBSSIDs: processed one entry";

// Closing the terminal the window was started from ends the program as its close button does.
TEST_F(WindowHostUnderX, AHangupEndsTheWindowNormallyWithTheExportAndTheSettingsWritten) {
  fs::create_directories(dir_ / "window");
  FreshRegistry(dir_ / "window" / "registry.reg");
  program_ = Spawn({FERNWICK_APP, "--trace", "--radio", "sim", "--program-dir", (dir_ / "window").string(), "--registry",
                    (dir_ / "window" / "registry.reg").string()},
                   {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}, dir_ / "stderr.txt");
  ASSERT_NE(FindWindow(10000), 0u) << "no window on " << display_;
  ASSERT_TRUE(Appears(dir_ / "stderr.txt", kScanned, 10000));
  fs::remove(dir_ / "window" / "registry.reg");
  ASSERT_EQ(::kill(program_.pid, SIGHUP), 0);
  EXPECT_EQ(program_.Wait(10000), 0);
  EXPECT_TRUE(fs::exists(dir_ / "window" / "Fernwick.txt"));
  EXPECT_TRUE(fs::exists(dir_ / "window" / "registry.reg"));
}

// The window carries the desktop icon for the window manager's task list: _NET_WM_ICON holds it
// at its own size, pixel for pixel (as ARGB words).
TEST_F(WindowHostUnderX, TheWindowAnnouncesTheProgramsIcon) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  const fs::path iconFile = fs::path(FERNWICK_SOURCE_DIR) / "data/icons/hicolor/48x48/apps/fernwick.png";
  ASSERT_TRUE(png_image_begin_read_from_file(&png, iconFile.c_str())) << iconFile;
  png.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr));

  program_ = Spawn({FERNWICK_APP, "--radio", "sim", "--program-dir", dir_.string(), "--registry", (dir_ / "registry.reg").string()},
                   {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  const Window w = FindWindow(10000);
  ASSERT_NE(w, 0u) << "no window on " << display_;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(x_, w, XInternAtom(x_, "_NET_WM_ICON", False), 0, 1 << 20, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data),
            Success);
  std::vector<unsigned long> words;  // format 32 comes as longs
  if (data) words.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
  if (data) XFree(data);
  ASSERT_EQ(words.size(), 2 + static_cast<std::size_t>(png.width) * png.height);
  EXPECT_EQ(words[0], png.width);
  EXPECT_EQ(words[1], png.height);
  int differing = 0;
  for (std::size_t i = 0; i + 2 < words.size(); ++i) {
    const unsigned char* p = &rgba[i * 4];
    const unsigned long argb = (static_cast<unsigned long>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
    differing += (words[i + 2] & 0xFFFFFFFFul) != argb;
  }
  EXPECT_EQ(differing, 0);
}

// A display that is named but not there (a stale forwarding) is no display, whichever video driver
// SDL falls back to: with no terminal either, the program scans unattended until a signal.
class UnreachableDisplay : public e2e::ScratchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UnreachableDisplay, MeansNoDisplay) {
  int free = 150;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(free))) ++free;
  std::vector<std::string> env = {"DISPLAY=:" + std::to_string(free), "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + dir_.string(),
                                  "ASAN_OPTIONS=detect_leaks=0"};
  if (GetParam()) env.push_back("WAYLAND_DISPLAY=fernwick-no-such-display");
  Child program = Spawn({FERNWICK_APP, "--trace", "--radio", "sim", "--program-dir", dir_.string(), "--registry",
                         (dir_ / "registry.reg").string()},
                        env, dir_ / "stderr.txt", {"SDL_VIDEODRIVER"});
  EXPECT_TRUE(Appears(dir_ / "stderr.txt", "no display and no terminal", 10000));
  ASSERT_TRUE(Appears(dir_ / "stderr.txt", kScanned, 10000));
  ASSERT_EQ(::kill(program.pid, SIGTERM), 0);
  EXPECT_EQ(program.Wait(10000), 0);
  EXPECT_TRUE(fs::exists(dir_ / "Fernwick.txt"));
}

INSTANTIATE_TEST_SUITE_P(XAloneOrBesideWayland, UnreachableDisplay, ::testing::Values(false, true));

// The keyboard alone, through every view: Tab and Shift+Tab move the focus (with its mark), the
// arrows move the list's row and a slider's thumb and switch the tabs, Enter opens a network's menu
// as a tap does, the arrows and Enter choose in it, Escape closes it and returns from a view, Space
// presses a button. Each step is checked against the window before it; the settings the keys
// changed are in the registry at the end.
class KeyboardWalk : public WindowHostUnderX {
 protected:
  // Keys through the X server's own input, to the focused window.
  void Keys(const std::string& keys) {
    if (keys.empty()) return;
    const std::string cmd = "DISPLAY=" + display_ + " xdotool key --delay 60 " + keys;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    XSync(x_, False);
  }
  // The window once it has stopped changing after the keys (but for the clock and the indicator)
  // for a second: two scans at the fastest speed (a list restored from a view fills at the next).
  Shot After(const std::string& keys) {
    Keys(keys);
    Shot last = Capture(window_);
    int same = 0;
    for (const auto end = Clock::now() + std::chrono::seconds(10); same < 4 && Clock::now() < end;) {
      Pause(250);
      Shot now = Capture(window_);
      same = Differ(last, now, kAll) ? 0 : same + 1;
      last = std::move(now);
    }
    if (const char* keep = std::getenv("FERNWICK_WALK_SHOTS")) WritePng(last, fs::path(keep) / ("step" + std::to_string(step_++) + ".png"));
    return last;
  }
  // Whether the two differ inside the rectangle (screen pixels), leaving out the activity
  // indicator, which turns while the program scans.
  static bool Differ(const Shot& a, const Shot& b, RECT r) {
    if (a.width != b.width || a.height != b.height || a.width < r.right || a.height < r.bottom) return true;
    const RECT indicator{97, 26 + 189, 97 + 42, 26 + 189 + 42};
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (a.At(x, y) != b.At(x, y) && !(x >= indicator.left && x < indicator.right && y >= indicator.top && y < indicator.bottom))
          return true;
    return false;
  }
  static constexpr RECT kAll{0, 26, 240, 320};  // below the task bar and its clock
  Window window_ = 0;
  int step_ = 0;
};

TEST_F(KeyboardWalk, EveryViewIsReachedAndLeftWithTheKeyboardAlone) {
  std::ofstream(dir_ / "street.json") << kStreet;
  fs::create_directories(dir_ / "window");
  FreshRegistry(dir_ / "window" / "registry.reg");
  program_ = Spawn({FERNWICK_APP, "--zoom", "1", "--radio", "sim:" + (dir_ / "street.json").string(), "--program-dir",
                    (dir_ / "window").string(), "--registry", (dir_ / "window" / "registry.reg").string()},
                   {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  window_ = FindWindow(10000);
  ASSERT_NE(window_, 0u) << "no window on " << display_;
  const RECT page{0, 26 + 20, 240, 26 + 180};  // the page below the tab strip, above the buttons
  const RECT& all = kAll;

  const std::string focus = "DISPLAY=" + display_ + " xdotool windowfocus --sync " + std::to_string(window_);
  ASSERT_EQ(std::system(focus.c_str()), 0);
  // Once the first scan has filled the list.
  const Shot empty = Capture(window_);
  bool filled = false;
  for (const auto end = Clock::now() + std::chrono::seconds(10); !filled && Clock::now() < end; Pause(100))
    filled = Differ(empty, Capture(window_), page);
  ASSERT_TRUE(filled) << "the list was never filled";

  // The tab strip has the focus first; the order is the main window's controls (the strip,
  // Suspend, Exit), then the shown page's.
  const Shot start = After("");
  Shot before = After("Tab");
  ASSERT_TRUE(Differ(start, before, all)) << "Tab showed no focus mark";
  const Shot list = After("Tab Tab Down");  // Exit, the list, its first row
  EXPECT_TRUE(Differ(before, list, page)) << "no mark on the list's row";

  // Enter opens the row's menu as a tap does; Escape closes it; its commands show the views, from
  // which Escape returns to the list as it was.
  EXPECT_TRUE(Differ(list, After("Return"), page)) << "Enter on a row opened no menu";
  EXPECT_FALSE(Differ(list, After("Escape"), all)) << "Escape left the menu open or a part unpainted";
  const Shot large = After("Return Down Return");
  EXPECT_TRUE(Differ(list, large, page)) << "the menu's first command showed no large view";
  EXPECT_FALSE(Differ(list, After("Escape"), all)) << "Escape did not return from the large view";
  const Shot history = After("Return Down Down Return");
  EXPECT_TRUE(Differ(list, history, page) && Differ(large, history, page)) << "the second command showed no history view";
  EXPECT_FALSE(Differ(list, After("Escape"), all)) << "Escape did not return from the history view";
  EXPECT_FALSE(Differ(list, After("Down Up"), all)) << "the row did not come back with Up";

  // The options page: Shift+Tab back to the strip, Right.
  const Shot options = After("shift+Tab shift+Tab shift+Tab Right");
  EXPECT_TRUE(Differ(list, options, page)) << "Right on the tab strip did not show the options";
  // Suspend, Exit, the adapter box, the speed slider: one step left; the font slider, "Hide
  // secured": Space.
  before = After("Tab Tab Tab Tab");
  EXPECT_TRUE(Differ(before, After("Left"), page)) << "Left moved no thumb";
  before = After("Tab Tab");
  EXPECT_TRUE(Differ(before, After("space"), page)) << "Space did not toggle the focused button";
  // Hide peers, Sound, the language button: its menu, closed with Escape.
  before = After("Tab Tab Tab");
  EXPECT_TRUE(Differ(before, After("space"), all)) << "Space on the language button opened no menu";
  EXPECT_FALSE(Differ(before, After("Escape"), all)) << "Escape did not close the language menu";
  // A language chosen asks first: Escape answers No, and nothing changes.
  After("space Down Return");
  EXPECT_FALSE(Differ(before, After("Escape"), all)) << "Escape did not answer the language box with No";

  // The strip, Suspend, Exit: Space ends the program normally, with the settings the keys made.
  Keys("Tab Tab Tab Tab space");
  EXPECT_EQ(program_.Wait(10000), 0);
  const std::string registry = e2e::ReadText(dir_ / "window" / "registry.reg");
  EXPECT_NE(registry.find("\"ScanSpeed\"=dword:00000002"), std::string::npos) << registry;
  EXPECT_NE(registry.find("\"HideWEP\"=dword:00000001"), std::string::npos) << registry;
  EXPECT_NE(registry.find("\"Language\"=dword:00000000"), std::string::npos) << registry;
  EXPECT_TRUE(fs::exists(dir_ / "window" / "Fernwick.txt"));
}

}  // namespace
