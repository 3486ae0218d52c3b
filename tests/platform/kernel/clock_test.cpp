/*
 * Drives the device clock in virtual and in real time, and enters a critical section twice on one
 * thread. The clock is one state for the whole process, so each clock test first chooses its mode
 * and start, and the one that uses real time puts virtual time back at its end.
 */
#include <gtest/gtest.h>

#include "platform/kernel/clock.h"
#include "platform/kernel/critsec.h"

namespace {
// The day of the week stays 0 here; the clock must work it out from the date.
SYSTEMTIME At(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
  SYSTEMTIME t{};
  t.wYear = y; t.wMonth = mo; t.wDay = d; t.wHour = h; t.wMinute = mi; t.wSecond = s;
  return t;
}
}  // namespace

TEST(DeviceClock, VirtualTimeMovesOnlyWhenAdvanced) {
  DeviceClock::UseVirtualTime(At(2008, 4, 29, 23, 59, 59), 100);
  EXPECT_TRUE(DeviceClock::IsVirtual());
  EXPECT_EQ(GetTickCount(), 100u);
  // 23:59:59 plus 1500 ms is half a second past midnight, so the day changes and the milliseconds
  // read 500.
  DeviceClock::Advance(1500);
  EXPECT_EQ(GetTickCount(), 1600u);
  EXPECT_EQ(DeviceClock::Now(), 1500u);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // Past midnight into the next day and month boundary bookkeeping.
  EXPECT_EQ(now.wYear, 2008);
  EXPECT_EQ(now.wMonth, 4);
  EXPECT_EQ(now.wDay, 30);
  EXPECT_EQ(now.wHour, 0);
  EXPECT_EQ(now.wMinute, 0);
  EXPECT_EQ(now.wSecond, 0);
  EXPECT_EQ(now.wMilliseconds, 500);
  EXPECT_EQ(now.wDayOfWeek, 3);  // a Wednesday
}

TEST(DeviceClock, TickCounterWrapsAt32Bits) {
  DeviceClock::UseVirtualTime(At(2008, 1, 1, 0, 0, 0), 0xFFFFFF00u);
  // 0xFFFFFF00 + 0x200 passes 32 bits and leaves 0x100. Now counts from the start of the clock and
  // does not wrap here.
  DeviceClock::Advance(0x200);
  EXPECT_EQ(GetTickCount(), 0x100u);
  // Elapsed time computed the way callers do it survives the wrap.
  EXPECT_EQ(GetTickCount() - 0xFFFFFF00u, 0x200u);
  EXPECT_EQ(DeviceClock::Now(), 0x200u);
}

TEST(DeviceClock, RealTimeIgnoresAdvance) {
  DeviceClock::UseRealTime();
  const ULONGLONG before = DeviceClock::Now();
  DeviceClock::Advance(100000);
  // Had Advance counted, the difference would be at least 100000 ms.
  EXPECT_LT(DeviceClock::Now() - before, 100000u);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_GE(now.wYear, 2024);
  DeviceClock::UseVirtualTime(At(2008, 1, 1, 0, 0, 0));
}

TEST(CriticalSection, IsReentrant) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);  // a second entry by the holder must not block
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  DeleteCriticalSection(&cs);
  SUCCEED();
}
