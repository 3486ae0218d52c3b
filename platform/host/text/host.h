// The text host: the program on real time with its list shown as text, for machines without a
// display. On a terminal it draws what the visible list view shows (the rows that fit, their
// colours and the mark before a row's first cell, the page's status and hint texts), redrawn when
// that changes or the terminal is resized; q, Escape and Ctrl-C end the program as the task bar's
// OK button does, and so do SIGTERM and SIGHUP. The terminal is put back as it was at the end,
// also when the program fails. Into a pipe it writes one block of tab-separated rows at each
// change of the list, with no escape sequences.
#pragma once

#include <memory>

#include "platform/base/wintypes.h"

// How long the text host sleeps for the timers, in milliseconds, when the window system's timers
// need it in `timerMs` (TimerWaitMs: -1 for none) at `now`, and the list was last refreshed at
// `lastScan`, refreshes coming `scanEvery` apart (0 while not known). Nothing is painted here, so
// the timers' work shows only where it changes the list, at the scans: a timer that falls due
// before the next scan is expected waits for it, as the blink of the activity indicator, which a
// terminal does not show, then shares the scan's wake-up; a scan that is late (the scans stopped)
// no longer holds the timers back, and no wait is longer than a second.
int TextTimerWait(int timerMs, ULONGLONG now, ULONGLONG lastScan, ULONGLONG scanEvery);

class TextHost {
 public:
  enum class Form { Terminal, Pipe };
  // `out` is the terminal or pipe; keys are read from `in` when it is a terminal.
  TextHost(Form form, int out, int in);
  ~TextHost();  // puts the terminal back
  TextHost(const TextHost&) = delete;
  TextHost& operator=(const TextHost&) = delete;

  // Takes over the terminal (its own screen, no echo, keys one by one) and the signals.
  void Start();
  // Becomes the window system's input waiter and the message-box answer source.
  void Install();
  // Shows what changed, then waits up to timeoutMs for a key or a signal. Public for tests.
  void Pump(int timeoutMs);
  // Puts the terminal back and prints the messages the program showed. Idempotent.
  void Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
