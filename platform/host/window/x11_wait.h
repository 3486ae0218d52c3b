// Waiting on the X connection behind an SDL window without reading it. SDL's own wait asks Xlib
// for events again and again (each a read that finds nothing), several times a wake-up; a wait
// here costs one poll, and SDL is pumped only when the connection has something to read.
#pragma once

#include <csignal>

struct SDL_Window;

namespace x11wait {
// The window's X display, nullptr when SDL put the window elsewhere (other drivers use SDL's wait).
void* DisplayOf(SDL_Window* window);
// Sends what Xlib holds unsent, then waits up to timeoutMs (negative: for ever) for the connection
// to be readable. True when SDL should pump: events came, Xlib already holds some, or an ending
// signal (SIGINT, SIGTERM, SIGHUP) set `signalled` (cleared here), before or during the wait.
bool Wait(void* display, int timeoutMs, volatile sig_atomic_t& signalled);
}  // namespace x11wait
