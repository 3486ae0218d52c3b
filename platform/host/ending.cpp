#include "platform/host/ending.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/base/geometry.h"
#include "platform/base/ustring.h"
#include "platform/kernel/clock.h"
#include "platform/ui/input.h"
#include "platform/ui/shell.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_end = 0;
volatile std::sig_atomic_t g_resize = 0;

void WakeRaw() {
  if (g_pipe[1] < 0) return;
  // The handler can interrupt code about to read errno, so write must not change it.
  const int saved = errno;
  const char byte = 1;
  // A full pipe already wakes the host.
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved;
}

void OnSignal(int sig) {
  if (sig == SIGWINCH) g_resize = 1;
  else g_end = 1;
  WakeRaw();
}

// Ends only because the pipe is non-blocking: an empty one makes read return -1 instead of
// waiting.
void Drain() {
  char buf[64];
  while (g_pipe[0] >= 0 && read(g_pipe[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace

void AskProgramToEnd() {
  const RECT ok = DeviceShell::OkButtonRect();
  if (!IsRectEmpty(&ok)) {
    const int x = (ok.left + ok.right) / 2;
    const int y = (ok.top + ok.bottom) / 2;
    DeviceInput::StylusDown(x, y);
    DeviceInput::StylusUp(x, y);
  } else if (HWND active = GetActiveWindow()) {
    PostMessage(active, WM_CLOSE, 0, 0);
  }
}

namespace EndSignals {

void Install() {
  if (g_pipe[0] >= 0) return;
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // Restarted where they can be: the program's own file writes are not to fail with EINTR.
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) sigaction(sig, &sa, nullptr);
}

int WakeFd() { return g_pipe[0]; }

bool TakeEnd() {
  // Drained before the flag is read; the other way round could discard the byte of a signal
  // arriving in between.
  Drain();
  const bool end = g_end != 0;
  g_end = 0;
  return end;
}

// Leaves the pipe alone, so a resize keeps it readable until TakeEnd drains it.
bool TakeResize() {
  const bool resize = g_resize != 0;
  g_resize = 0;
  return resize;
}

void Wake() { WakeRaw(); }

}  // namespace EndSignals

int TimerWaitMs() {
  const ULONGLONG wake = WindowSystem::NextTimerWake();
  if (wake == 0) return -1;
  const ULONGLONG now = DeviceClock::Now();
  if (wake <= now) return 0;
  // One millisecond more: the device clock counts whole milliseconds, and a wait that ends just
  // before the due one begins would wake the host a second time for the rest.
  return static_cast<int>(std::min<ULONGLONG>(wake - now + 1, 24ULL * 3600 * 1000));
}

int RealTimeWaitMs() {
  const int ms = TimerWaitMs();
  return ms < 0 ? 1000 : std::min(ms, 1000);
}

void UnattendedHost::Install() {
  EndSignals::Install();
  WindowSystem::HoldPaints(true);  // no screen is shown: nothing is painted
  WindowSystem::SetInputWaiter([this] { Pump(RealTimeWaitMs()); });
  MessageBoxAnswers::SetSource([](const std::u16string& text, const std::u16string&, UINT type) {
    if ((type & MB_TYPEMASK) != MB_OK) return 0;
    std::fprintf(stderr, "fernwick: message: %s\n", Utf16ToUtf8(text).c_str());
    return static_cast<int>(IDOK);
  });
}

void UnattendedHost::Pump(int timeoutMs) {
  pollfd p{EndSignals::WakeFd(), POLLIN, 0};
  poll(&p, 1, std::max(0, timeoutMs));  // a descriptor of -1 is skipped: still a timed wait
  if (EndSignals::TakeEnd()) AskProgramToEnd();
}
