// The window host under a real X server (Xvfb) of the test's own: after each frame the window's
// pixels, read back from the server, are the device's screen at the zoom; through the host's
// shared image, and through SDL's window surface where the server cannot share memory with the
// program (no MIT-SHM; a connection over TCP, on which the server refuses a segment only the
// program's user may map). Skipped without Xvfb.
#include <SDL.h>
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/window/host.h"
#include "platform/ui/screen.h"
#include "tests/platform/ui/ui_test_util.h"

// Leak sanitizer: SDL's X11 driver starts libdbus, which keeps its memory at exit.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

enum class Server { kSharedMemory, kNoSharedMemory, kOverTcp };

// The host's own shared-memory segments (this process's, that only its user may map; SDL's own
// may be mapped by all): how many another process (the server) has attached too, and whether each
// is marked for removal (none is left behind by a crash).
struct Segments {
  int shared = 0;
  bool allMarkedForRemoval = true;
};

Segments OwnSegments() {
  std::ifstream f("/proc/sysvipc/shm");
  std::string line;
  std::getline(f, line);  // the heading
  Segments s;
  while (std::getline(f, line)) {
    std::istringstream fields(line);
    long key, id, size, cpid, lpid, nattch;
    unsigned perms;
    fields >> key >> id >> std::oct >> perms >> std::dec >> size >> cpid >> lpid >> nattch;
    if (cpid != ::getpid() || (perms & 0777) != 0600) continue;
    s.shared += nattch >= 2;
    s.allMarkedForRemoval = s.allMarkedForRemoval && (perms & 01000);  // SHM_DEST
  }
  return s;
}

class WindowUnderX : public UiTest, public ::testing::WithParamInterface<Server> {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    const Server server = GetParam();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    server_ = ::fork();
    if (server_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      std::vector<const char*> args = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", server == Server::kOverTcp ? "-listen" : "-nolisten", "tcp"};
      if (server == Server::kNoSharedMemory) args.insert(args.end(), {"-extension", "MIT-SHM"});
      args.push_back(nullptr);
      ::dup2(::open("/dev/null", O_WRONLY), 2);
      ::execvp(args[0], const_cast<char**>(args.data()));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb picks a free display and writes its number to the pipe.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char buf[16];
    for (ssize_t n = 1; n > 0 && number.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0;) {
      n = ::read(fds[0], buf, sizeof buf);
      if (n > 0) number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    number.resize(number.find('\n'));
    display_ = (server == Server::kOverTcp ? "localhost:" : ":") + number;
    for (const char* name : {"DISPLAY", "SDL_VIDEODRIVER"})
      if (const char* value = std::getenv(name)) before_.emplace_back(name, value);
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    x_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(x_, nullptr) << display_;
  }
  void TearDown() override {
    unsetenv("DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    for (const auto& [name, value] : before_) setenv(name.c_str(), value.c_str(), 1);
    if (x_) XCloseDisplay(x_);
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
    UiTest::TearDown();
  }

  // The host's window: the only one on the server.
  Window HostWindow() {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(x_, DefaultRootWindow(x_), &root, &parent, &children, &n))
      for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x_, children[i], &a) && a.map_state == IsViewable) found = children[i];
      }
    if (children) XFree(children);
    return found;
  }

  // How many window pixels differ from the device's screen at the zoom, and where the first is.
  std::string Differences(const WindowHost& host) {
    host.SyncDisplay();
    const Window w = HostWindow();
    if (!w) return "no window shown";
    const int zoom = host.Zoom();
    const int width = DeviceScreen::PixelWidth() * zoom;
    const int height = DeviceScreen::PixelHeight() * zoom;
    XWindowAttributes a;
    if (!XGetWindowAttributes(x_, w, &a) || a.width != width || a.height != height)
      return "the window is " + std::to_string(a.width) + " x " + std::to_string(a.height);
    XImage* image = XGetImage(x_, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return "the window could not be read";
    auto screen = DeviceScreen::GetSurface();
    int differing = 0;
    std::string first;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned long want = screen->Row(y / zoom)[x / zoom];
        const unsigned long got = XGetPixel(image, x, y) & 0xFFFFFF;
        if (got != want && differing++ == 0)
          first = " (first at " + std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(got) + " for " +
                  std::to_string(want) + ")";
      }
    XDestroyImage(image);
    return differing ? std::to_string(differing) + " pixels differ" + first : "";
  }

  std::string display_;
  std::vector<std::pair<std::string, std::string>> before_;  // the environment's values this changes
  Display* x_ = nullptr;
  pid_t server_ = -1;
};

TEST_P(WindowUnderX, EachFrameLeavesTheWindowShowingTheScreenAtTheZoom) {
  // Every pixel unlike its neighbours, so that a pixel put one place off shows.
  auto screen = DeviceScreen::GetSurface();
  for (int y = 0; y < DeviceScreen::PixelHeight(); ++y)
    for (int x = 0; x < DeviceScreen::PixelWidth(); ++x)
      screen->Row(y)[x] = static_cast<std::uint32_t>((x * 0x010307 + y * 0x0B0503) & 0xFFFFFF);
  // At a zoom of 1 the host's image is also what it compares the screen with.
  for (const int zoom : {2, 1}) {
    SCOPED_TRACE("zoom " + std::to_string(zoom));
    WindowHost host;
    ASSERT_TRUE(host.Open(zoom));
    host.Pump(0);
    EXPECT_EQ(Differences(host), "") << "the first frame";
    const Segments segments = OwnSegments();
    EXPECT_EQ(segments.shared, GetParam() == Server::kSharedMemory ? 1 : 0) << "the host's own image shared with the server";
    EXPECT_TRUE(segments.allMarkedForRemoval);

    // A small change, drawn through a screen DC: only its box is put, and the window is whole.
    HDC dc = GetDC(nullptr);
    SetPixel(dc, 10, 20, RGB(1, 2, 3));
    SetPixel(dc, 15, 23, RGB(200, 100, 50));
    ReleaseDC(nullptr, dc);
    host.Pump(0);
    const RECT r = host.LastShown();
    EXPECT_EQ(r.left, 10 * zoom);
    EXPECT_EQ(r.top, 20 * zoom);
    EXPECT_EQ(r.right, 16 * zoom);
    EXPECT_EQ(r.bottom, 24 * zoom);
    EXPECT_EQ(Differences(host), "") << "the second frame";

    // Turned, the window takes the new size, and its image with it.
    DeviceScreen::Rotate();
    host.Pump(0);
    EXPECT_EQ(Differences(host), "") << "after the turn";
    EXPECT_EQ(OwnSegments().shared, GetParam() == Server::kSharedMemory ? 1 : 0) << "the image of the old size is freed";
    DeviceScreen::Rotate();
  }
  EXPECT_EQ(OwnSegments().shared, 0) << "the segment outlived the window";
}

INSTANTIATE_TEST_SUITE_P(Servers, WindowUnderX,
                         ::testing::Values(Server::kSharedMemory, Server::kNoSharedMemory, Server::kOverTcp),
                         [](const ::testing::TestParamInfo<Server>& p) {
                           switch (p.param) {
                             case Server::kSharedMemory: return std::string("SharedMemory");
                             case Server::kNoSharedMemory: return std::string("NoSharedMemory");
                             default: return std::string("OverTcp");
                           }
                         });

}  // namespace
