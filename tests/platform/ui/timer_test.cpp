#include "tests/platform/ui/ui_test_util.h"

namespace {

// WM_TIMER carries the timer's id in wParam.
std::vector<ULONGLONG> TickTimes(HWND hwnd, UINT_PTR id) {
  std::vector<ULONGLONG> t;
  for (const auto& m : UiTest::log)
    if (m.hwnd == hwnd && m.message == WM_TIMER && m.wParam == id) t.push_back(m.time);
  return t;
}

TEST_F(UiTest, TimersFireAtTheirPeriodsInDeadlineOrder) {
  HWND w = Top(0, 0, 50, 50);
  const ULONGLONG t0 = DeviceClock::Now();
  SetTimer(w, 7, 250, nullptr);
  SetTimer(w, 3, 100, nullptr);
  log.clear();
  RunFor(1000);
  EXPECT_EQ(TickTimes(w, 3).size(), 10u);
  EXPECT_EQ(TickTimes(w, 7), (std::vector<ULONGLONG>{t0 + 250, t0 + 500, t0 + 750, t0 + 1000}));
  // At 500 both are due: the one due first by its own schedule (set earlier) comes first.
  std::vector<WPARAM> at500;
  for (const auto& m : log)
    if (m.message == WM_TIMER && m.time == t0 + 500) at500.push_back(m.wParam);
  // Timer 7 got its deadline of 500 at its tick at 250, timer 3 only at 400.
  EXPECT_EQ(at500, (std::vector<WPARAM>{7, 3}));
}

TEST_F(UiTest, TimerKilledAndSetInsideItsTickRunsTheNewPeriodFromThen) {
  HWND w = Top(0, 0, 50, 50);
  const ULONGLONG t0 = DeviceClock::Now();
  int ticks = 0;
  hook = [&](HWND h, UINT m, WPARAM id, LPARAM) -> LRESULT {
    if (m == WM_TIMER && id == 1) {
      KillTimer(h, 1);
      DeviceClock::Advance(30);  // the tick's own work takes time
      SetTimer(h, 1, ++ticks == 1 ? 300 : 100, nullptr);
      return 0;
    }
    return kNotHandled;
  };
  SetTimer(w, 1, 100, nullptr);
  RunFor(700);
  // Each period counts from the SetTimer call: the tick at 100 ends at 130 and sets 300, giving
  // 430; that one ends at 460 and sets 100, giving 560, then 690. The log takes the time before
  // the hook adds its 30 ms.
  EXPECT_EQ(TickTimes(w, 1), (std::vector<ULONGLONG>{t0 + 100, t0 + 430, t0 + 560, t0 + 690}));
}

TEST_F(UiTest, KilledTimerStopsAndDestroyedWindowTakesItsTimers) {
  HWND a = Top(0, 0, 50, 50);
  HWND b = Top(0, 0, 50, 50);
  SetTimer(a, 1, 100, nullptr);
  SetTimer(b, 1, 100, nullptr);
  EXPECT_TRUE(KillTimer(a, 1));
  EXPECT_FALSE(KillTimer(a, 1));
  DestroyWindow(b);
  // 0 means that no timer is left.
  EXPECT_EQ(WindowSystem::NextTimerDue(), 0u);
  EXPECT_EQ(SetTimer(a, 5, 0, nullptr), 5u);  // a period of 0 is raised to the minimum
  EXPECT_EQ(WindowSystem::NextTimerDue(), DeviceClock::Now() + USER_TIMER_MINIMUM);
}

TEST_F(UiTest, ARealTimeWakeServesEveryTimerDueWithinASixteenthOfItsPeriod) {
  struct Case {
    const char* what;
    std::vector<std::pair<ULONGLONG, UINT>> timers;  // set at (after the case's start), period
    ULONGLONG wake;                                  // after the case's start
  };
  const Case cases[] = {
      {"one timer: its deadline", {{0, 250}}, 250},
      {"the scan a millisecond after the blink: one wake for both", {{1, 500}, {250, 250}}, 501},
      {"at the end of the blink's slack (250 / 16)", {{15, 500}, {250, 250}}, 515},
      {"past it: the blink alone", {{16, 500}, {250, 250}}, 500},
      {"a short timer's small slack bounds the wake", {{0, 160}, {0, 1000}, {149, 16}}, 165},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND w = Top(0, 0, 50, 50);
    const ULONGLONG start = DeviceClock::Now();
    UINT_PTR id = 1;
    for (const auto& [at, period] : c.timers) {
      DeviceClock::Advance(static_cast<DWORD>(start + at - DeviceClock::Now()));
      SetTimer(w, id++, period, nullptr);
    }
    EXPECT_EQ(WindowSystem::NextTimerWake(), start + c.wake);
    DestroyWindow(w);
  }
  EXPECT_EQ(WindowSystem::NextTimerWake(), 0u);
}

TEST_F(UiTest, TimersKeepFiringInsideANestedModalLoop) {
  HWND owner = Top(0, 26, 240, 294);
  SetTimer(owner, 9, 100, nullptr);
  TemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 60, u"Nested");
  log.clear();
  WaitByTimers([&] {
    // The waiter runs this before every move of the clock, and each move reaches just one more
    // deadline, so the loop ends between the fifth and the sixth tick.
    if (TickTimes(owner, 9).size() == 5) EndDialog(GetActiveWindow(), 42);
  });
  const INT_PTR result = DialogBoxIndirectParam(nullptr, t.Bytes(), owner, nullptr, 0);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(TickTimes(owner, 9).size(), 5u);
  EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner comes back after the modal loop";
}

}  // namespace
