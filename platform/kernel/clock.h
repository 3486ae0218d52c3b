// The device clock: one source for the tick counter and the local time. It runs on real time in a
// live run, and on virtual time in tests and the headless host, where only Advance moves it.
#pragma once

#include "platform/base/wintypes.h"

// Milliseconds since the clock started, 32 bits, wrapping.
DWORD GetTickCount();
// The device's local calendar time, to the millisecond.
void GetLocalTime(SYSTEMTIME* time);

namespace DeviceClock {

// Real time: the tick counter counts from this call, the local time is the machine's.
void UseRealTime();
// Virtual time starting at the given local time; the tick counter starts at startTick so that
// tests can place its wrap-around where they need it.
void UseVirtualTime(const SYSTEMTIME& localStart, DWORD startTick = 0);
bool IsVirtual();
// Moves virtual time forward; ignored on real time.
void Advance(DWORD ms);
// Milliseconds since the clock started, never wrapping: what timers and drivers schedule against.
ULONGLONG Now();

}  // namespace DeviceClock
