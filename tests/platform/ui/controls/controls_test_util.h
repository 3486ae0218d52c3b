// The standard controls' tests: a parent window that records what its controls tell it, and a
// script of steps for the controls' own loops (a dropped list, a tracked menu), which run one step
// each time the loop runs out of work and otherwise move the clock to the next timer.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/geometry.h"
#include "platform/gfx/png.h"
#include "platform/ui/controls/commctrl.h"
#include "platform/ui/controls/menu.h"
#include "tests/platform/ui/ui_test_util.h"

class CtlTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    parent = Top(0, 26, 240, 294);
    font = MakeFont(12);
    steps.clear();
    WindowSystem::SetInputWaiter([this] { Idle(); });
  }
  void TearDown() override {
    if (::testing::Test::HasFailure()) Screenshot("failed");
    if (font) DeleteObject(font);
    UiTest::TearDown();
  }

  static HFONT MakeFont(int height, LONG weight = FW_NORMAL) {
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    const std::u16string face = u"Tahoma";
    face.copy(lf.lfFaceName, face.size());
    return CreateFontIndirect(&lf);
  }

  HWND Control(const char16_t* cls, const char16_t* text, DWORD style, int x, int y, int w, int h, int id = 100) {
    HWND c = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    if (c) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
  }

  // Stylus input in screen pixels; delivered by the next pump or loop.
  static void Tap(int x, int y) {
    DeviceInput::StylusDown(x, y);
    DeviceInput::StylusUp(x, y);
  }
  static POINT ScreenOf(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }
  static void TapOn(HWND hwnd, int x, int y) {
    const POINT p = ScreenOf(hwnd, x, y);
    Tap(p.x, p.y);
  }

  // A step that lets `ms` of virtual time pass inside a loop, timer deadline by timer deadline.
  void Wait(ULONGLONG ms) { steps.push_back(WaitStep{this, ms, std::make_shared<ULONGLONG>(0)}); }
  struct WaitStep {
    CtlTest* test;
    ULONGLONG ms;
    std::shared_ptr<ULONGLONG> end;
    void operator()() const {
      if (*end == 0) *end = DeviceClock::Now() + ms;
      const ULONGLONG next = WindowSystem::NextTimerDue();
      const ULONGLONG to = (next != 0 && next < *end) ? next : *end;
      if (to > DeviceClock::Now()) DeviceClock::Advance(static_cast<DWORD>(to - DeviceClock::Now()));
      if (DeviceClock::Now() < *end) test->steps.push_front(*this);
    }
  };

  // Every WM_COMMAND notification code the parent got from control `id`.
  std::vector<WORD> Commands(int id) const {
    std::vector<WORD> out;
    for (const auto& m : log)
      if (m.hwnd == parent && m.message == WM_COMMAND && LOWORD(m.wParam) == id) out.push_back(HIWORD(m.wParam));
    return out;
  }

  // Written into the test's folder of the build tree, wherever the test is started from.
  static void Screenshot(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    WritePng(*DeviceScreen::GetSurface(),
             std::string(UI_OUTPUT_DIR) + "/" + name + "_" + (info ? info->name() : "unknown") + ".png");
  }

  // Pixels of the screen in [l, r) x [t, b) that satisfy `pred`.
  template <typename Pred>
  static int CountScreen(RECT area, Pred pred) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (pred(ScreenPixel(x, y))) ++n;
    return n;
  }
  static bool Reddish(COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) < 110 && GetBValue(c) < 110; }

  HWND parent = nullptr;
  HFONT font = nullptr;
  std::deque<std::function<void()>> steps;

 private:
  void Idle() {
    if (!steps.empty()) {
      idleWithoutSteps_ = 0;
      auto step = std::move(steps.front());
      steps.pop_front();
      step();
      return;
    }
    const ULONGLONG next = WindowSystem::NextTimerDue();
    if (next != 0 && ++idleWithoutSteps_ < 1000) {
      if (next > DeviceClock::Now()) DeviceClock::Advance(static_cast<DWORD>(next - DeviceClock::Now()));
      return;
    }
    ADD_FAILURE() << "a loop waits with nothing left to do";
    idleWithoutSteps_ = 0;
    PostQuitMessage(0);
  }
  int idleWithoutSteps_ = 0;
};
