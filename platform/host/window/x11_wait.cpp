#include "platform/host/window/x11_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <initializer_list>

namespace x11wait {

void* DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

bool Wait(void* display, int timeoutMs, volatile sig_atomic_t& signalled) {
  Display* d = static_cast<Display*>(display);
  // The ending signals are held from the check until the wait itself, which lets them in: one that
  // comes in between breaks the wait instead of being slept through.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  // Sending what waits also takes in what was already read from the connection (a frame's reply
  // brings in the events that came before it): those are in Xlib's queue, not on the socket.
  XFlush(d);
  bool wake = signalled || QLength(d) > 0;
  if (!wake) {
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    wake = ppoll(&p, 1, timeoutMs < 0 ? nullptr : &limit, &before) != 0;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  signalled = 0;
  return wake;
}

}  // namespace x11wait
