// The window host: the device's screen in an SDL2 window at an integer zoom, on real time. The
// mouse is the stylus, R rotates the screen, the window's close button is the task bar's OK
// button, and the program's sounds go to the audio device.
#pragma once

#include "platform/base/wintypes.h"

class WindowHost {
 public:
  WindowHost() = default;
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // False when no display can be opened, also when SDL could open only a driver that shows nothing
  // (offscreen, dummy) without SDL_VIDEODRIVER naming it. Zoom 0 picks the largest of 2 and 1 that fits the desktop.
  bool Open(int zoom);
  // Becomes the window system's input waiter and the device's sound sink.
  void Install();
  // Shows what changed on the screen, then delivers what SDL has queued, waiting up to timeoutMs
  // (negative: for ever) for the first event. Public for tests.
  void Pump(int timeoutMs);
  // How long the loop may sleep now before the timers need it (negative: until the user). While
  // the window is minimized or hidden, the timers wake it at most once a second: each is served at
  // the first wake-up at or after its deadline. Public for tests.
  int TimerWait() const;
  // For tests: the window pixels per screen pixel, and the part of the window (in window pixels)
  // that the last Pump put on the display, empty when nothing had changed.
  int Zoom() const;
  RECT LastShown() const;
  // For tests: returns once the display has done what the window sent it (on X11, a round trip).
  void SyncDisplay() const;

 private:
  struct Impl;
  Impl* impl_ = nullptr;
};
