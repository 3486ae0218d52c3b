/*
 * Answers tick, local-time and scheduling queries from one mutex-guarded state, so that they agree
 * on how much time has passed. Elapsed time is either a counter that Advance adds to or the
 * distance of the steady clock from realStart. Switching modes sets the elapsed time back to zero,
 * so earlier readings of Now() cannot be compared with later ones.
 */
#include "platform/kernel/clock.h"

#include <chrono>
#include <ctime>
#include <mutex>

#include "platform/kernel/oledate.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

struct ClockState {
  std::mutex mutex;
  bool isVirtual = true;
  ULONGLONG virtualNow = 0;
  DWORD startTick = 0;
  LONGLONG virtualStartMs = 0;  // local time at Now() == 0, in calendar milliseconds
  SteadyClock::time_point realStart = SteadyClock::now();
};

ClockState& State() {
  // Never destroyed, like the other kernel state below: the program's global objects still use the
  // kernel in their destructors (the export file at exit).
  static auto* state = new ClockState;
  return *state;
}

// Virtual time starts where the tests expect it unless told otherwise: 1 January 2008, midnight.
[[maybe_unused]] const bool g_defaultStart = [] {
  SYSTEMTIME st{};
  st.wYear = 2008;
  st.wMonth = 1;
  st.wDay = 1;
  DeviceClock::UseVirtualTime(st);
  return true;
}();

// The caller must hold s.mutex. The mutex is not recursive, so GetTickCount uses this and not
// Now(), which would lock it a second time.
ULONGLONG NowLocked(ClockState& s) {
  if (s.isVirtual) return s.virtualNow;
  return static_cast<ULONGLONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - s.realStart).count());
}

}  // namespace

namespace DeviceClock {

void UseRealTime() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.isVirtual = false;
  s.startTick = 0;
  s.realStart = SteadyClock::now();
}

void UseVirtualTime(const SYSTEMTIME& localStart, DWORD startTick) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.isVirtual = true;
  s.virtualNow = 0;
  s.startTick = startTick;
  s.virtualStartMs = CalendarMilliseconds(localStart);
}

bool IsVirtual() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.isVirtual;
}

void Advance(DWORD ms) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.isVirtual) s.virtualNow += ms;
}

ULONGLONG Now() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return NowLocked(s);
}

}  // namespace DeviceClock

DWORD GetTickCount() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The sum is made in 64 bits and the cast drops the upper half: startTick 0xFFFFFFF0 with 0x20
  // ms elapsed gives 0x10.
  return static_cast<DWORD>(s.startTick + NowLocked(s));
}

void GetLocalTime(SYSTEMTIME* time) {
  if (!time) return;
  ClockState& s = State();
  std::unique_lock<std::mutex> lock(s.mutex);
  if (s.isVirtual) {
    // With the default start, Advance(1500) makes this read 00:00:01.500 on 1 January 2008.
    const LONGLONG ms = s.virtualStartMs + static_cast<LONGLONG>(s.virtualNow);
    lock.unlock();
    CalendarFromMilliseconds(ms, time);
    return;
  }
  lock.unlock();
  // Local time follows the wall clock, not realStart, so setting the machine's clock moves it but
  // leaves Now() and the tick counter alone.
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Taken from the same reading as the seconds; a second reading could pair the milliseconds with
  // the wrong second.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  time->wYear = static_cast<WORD>(tm.tm_year + 1900);
  time->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  time->wDay = static_cast<WORD>(tm.tm_mday);
  time->wHour = static_cast<WORD>(tm.tm_hour);
  time->wMinute = static_cast<WORD>(tm.tm_min);
  time->wSecond = static_cast<WORD>(tm.tm_sec);
  time->wMilliseconds = static_cast<WORD>(ms);
}
