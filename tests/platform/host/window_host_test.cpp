// The window host on SDL's dummy video driver (a 1024 x 768 desktop): the zoom that fits, and
// which part of the window each Pump puts on the display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/host/window/host.h"
#include "platform/kernel/clock.h"
#include "platform/ui/screen.h"
#include "tests/platform/ui/ui_test_util.h"

namespace {

class WindowHostZoom : public UiTest {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    UiTest::SetUp();
  }
};

TEST_F(WindowHostZoom, WithoutZoomTheWindowTakesTheLargestOfTwoAndOneThatFitsAndFollowsRotation) {
  struct Case {
    int width, height, zoom;
  };
  for (const Case c : {Case{240, 320, 2}, Case{320, 240, 2}, Case{480, 640, 1}, Case{640, 480, 1}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    DeviceScreen::SetSize(c.width, c.height);
    WindowHost host;
    ASSERT_TRUE(host.Open(0));
    host.Pump(0);
    EXPECT_EQ(host.Zoom(), c.zoom);
  }
  // 400 x 300 fits at 2 (800 x 600); turned, 300 x 400 does not (600 x 800) and drops to 1.
  DeviceScreen::SetSize(400, 300);
  WindowHost host;
  ASSERT_TRUE(host.Open(0));
  host.Pump(0);
  EXPECT_EQ(host.Zoom(), 2);
  DeviceScreen::Rotate();
  host.Pump(0);
  EXPECT_EQ(host.Zoom(), 1);
  const RECT all = host.LastShown();
  EXPECT_EQ(all.right - all.left, 300);
  EXPECT_EQ(all.bottom - all.top, 400) << "a new size shows the whole screen";

  // An asked zoom is kept whatever the size.
  DeviceScreen::SetSize(640, 480);
  WindowHost asked;
  ASSERT_TRUE(asked.Open(3));
  asked.Pump(0);
  EXPECT_EQ(asked.Zoom(), 3);
}

TEST_F(WindowHostZoom, OnlyWhatChangedIsPutOnTheDisplayAndNothingWhenNothingChanged) {
  WindowHost host;
  ASSERT_TRUE(host.Open(2));
  host.Pump(0);
  RECT r = host.LastShown();
  EXPECT_EQ(r.right - r.left, 480);
  EXPECT_EQ(r.bottom - r.top, 640) << "the first Pump shows everything";
  host.Pump(0);
  r = host.LastShown();
  EXPECT_TRUE(r.right == r.left || r.bottom == r.top) << "nothing changed, nothing shown";

  // Two changed pixels far apart, drawn through a screen DC: the box round both, at the zoom.
  HDC dc = GetDC(nullptr);
  SetPixel(dc, 10, 20, RGB(1, 2, 3));
  SetPixel(dc, 15, 23, RGB(1, 2, 3));
  ReleaseDC(nullptr, dc);
  host.Pump(0);
  r = host.LastShown();
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right, 32);
  EXPECT_EQ(r.bottom, 48);
  host.Pump(0);
  r = host.LastShown();
  EXPECT_TRUE(r.right == r.left || r.bottom == r.top);

  // A window system's "exposed" (another window was over it) puts everything again.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  SDL_PushEvent(&e);
  host.Pump(0);
  host.Pump(0);
  r = host.LastShown();
  EXPECT_EQ(r.right - r.left, 480);
  EXPECT_EQ(r.bottom - r.top, 640);
}

// Minimized, the window is neither painted nor sent anything; shown again, its first frame is the
// whole screen as it is now.
TEST_F(WindowHostZoom, AMinimizedWindowIsNotPaintedNorSentAndComesBackWhole) {
  WindowHost host;
  ASSERT_TRUE(host.Open(1));
  HWND w = Top(10, 40, 100, 100);
  host.Pump(0);
  WindowSystem::PumpPending();
  host.Pump(0);
  auto send = [](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  };
  send(SDL_WINDOWEVENT_MINIMIZED);
  host.Pump(0);
  log.clear();
  InvalidateRect(w, nullptr, TRUE);
  WindowSystem::PumpPending();
  EXPECT_TRUE(Of(w, WM_PAINT).empty()) << "painted while minimized";
  DeviceScreen::GetSurface()->Row(5)[5] ^= 0xFFFFFF;
  host.Pump(0);
  RECT r = host.LastShown();
  EXPECT_TRUE(r.right == r.left || r.bottom == r.top) << "sent while minimized";

  send(SDL_WINDOWEVENT_RESTORED);
  host.Pump(0);
  WindowSystem::PumpPending();
  EXPECT_EQ(Of(w, WM_PAINT).size(), 1u) << "what waited is painted once shown";
  host.Pump(0);
  r = host.LastShown();
  EXPECT_EQ(r.right - r.left, 240);
  EXPECT_EQ(r.bottom - r.top, 320) << "the first frame after is the whole screen";
}

// Shown, the loop wakes for each timer; minimized, the timers share one wake-up a second, counted
// from the last; shown again, each timer has its own wake-up again.
TEST_F(WindowHostZoom, WhileMinimizedTheTimersWakeTheLoopAtMostOnceASecond) {
  WindowHost host;
  ASSERT_TRUE(host.Open(1));
  HWND w = Top(10, 40, 100, 100);
  auto send = [&](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
    host.Pump(0);
  };
  EXPECT_EQ(host.TimerWait(), -1) << "no timer: until the user";
  SetTimer(w, 1, 250, nullptr);
  host.Pump(0);
  EXPECT_EQ(host.TimerWait(), 251);
  send(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_EQ(host.TimerWait(), 1000);
  DeviceClock::Advance(400);
  EXPECT_EQ(host.TimerWait(), 600) << "overdue, but the second since the last wake-up is not over";
  DeviceClock::Advance(600);
  EXPECT_EQ(host.TimerWait(), 0);
  SetTimer(w, 2, 4000, nullptr);
  KillTimer(w, 1);
  host.Pump(0);
  EXPECT_EQ(host.TimerWait(), 4001) << "a timer due in more than a second is not held back";
  send(SDL_WINDOWEVENT_RESTORED);
  SetTimer(w, 1, 250, nullptr);
  EXPECT_EQ(host.TimerWait(), 251);
}

}  // namespace
