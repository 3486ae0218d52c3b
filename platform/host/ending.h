// Ending the program from outside, as its user would, and the signals that ask for it: SIGINT,
// SIGTERM and SIGHUP become a request to end normally (settings saved, export written), which a
// host's wait sees through a descriptor it can poll.
#pragma once

// Taps the task bar's OK button of the active window, or closes the active window when it has
// none, as the window host does for its window's close button.
void AskProgramToEnd();

namespace EndSignals {
// Catches SIGINT, SIGTERM and SIGHUP (and SIGWINCH, for the terminal) from now on. Idempotent.
void Install();
// Readable whenever one of them came since the last Take.
int WakeFd();
// Whether an ending signal came since the last call; drains the descriptor.
bool TakeEnd();
// Whether the terminal's size changed since the last call.
bool TakeResize();
// Wakes the waiting host from a signal handler of its own (async-signal-safe).
void Wake();
}  // namespace EndSignals

// The host for a machine with neither a display nor a terminal nor a script (a service manager,
// a detached run): the program runs on real time until one of the ending signals ends it
// normally. Message boxes with only an OK button are answered OK, their text on standard error.
class UnattendedHost {
 public:
  void Install();
  // Waits up to timeoutMs for a signal; one asking to end taps the OK button.
  void Pump(int timeoutMs);
};

// How long a real-time host may sleep before the window system's timers need it, in milliseconds
// (NextTimerWake); -1 when no timer runs.
int TimerWaitMs();
// The same, at most a second, so that a wait is never unbounded.
int RealTimeWaitMs();
