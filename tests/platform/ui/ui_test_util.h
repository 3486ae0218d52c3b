// A fixture for window-system tests: a fresh window system on virtual time, a logging window
// class, and a loop driver that moves the clock from timer deadline to timer deadline.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

// One message as a window procedure received it; time is the virtual clock on arrival, before any
// hook has run.
struct LoggedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  ULONGLONG time;
};

// The log and the hook are static because a window procedure is a plain function with no fixture
// object to reach. SetUp empties both, so nothing carries over from one test to the next.
class UiTest : public ::testing::Test {
 public:
  static std::vector<LoggedMessage> log;
  // Sees each message before DefWindowProc. Any result but kNotHandled, 0 included, is final and
  // skips the default handling.
  static std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> hook;

  static LRESULT LoggerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // These queries are kept out of the log so that exact message lists don't depend on who asks
    // for a hit test or a text; the hook still sees them.
    if (message != WM_NCHITTEST && message != WM_GETTEXT && message != WM_GETTEXTLENGTH)
      log.push_back({hwnd, message, wParam, lParam, DeviceClock::Now()});
    if (hook) {
      const LRESULT r = hook(hwnd, message, wParam, lParam);
      if (r != kNotHandled) return r;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  // Marks a message as not handled, so a hook cannot use this number as a real result.
  static constexpr LRESULT kNotHandled = 0x7EADBEEF;

 protected:
  void SetUp() override {
    // The third value is the day of the week and the fourth the day of the month.
    SYSTEMTIME start{2026, 3, 0, 12, 14, 5, 9, 0};
    DeviceClock::UseVirtualTime(start);
    DeviceScreen::SetSize(240, 320);
    WindowSystem::Reset();
    log.clear();
    hook = nullptr;
    WNDCLASSW wc;
    wc.lpfnWndProc = LoggerProc;
    // A class background may be a system colour index plus one, which keeps index 0 apart from a
    // null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = u"Logger";
    // The name must be free again after the reset, or the registration fails and the test stops
    // here.
    ASSERT_NE(RegisterClass(&wc), 0);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = u"LoggerDbl";
    ASSERT_NE(RegisterClass(&wc), 0);
  }
  void TearDown() override {
    // Hooks often refer to locals of the test body, which are gone by now, so the hook is cleared
    // before the reset can send anything to a window.
    hook = nullptr;
    WindowSystem::Reset();
  }

  HWND Top(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, const char16_t* cls = u"Logger") {
    return CreateWindowEx(0, cls, u"top", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
  }
  HWND Child(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE,
             const char16_t* cls = u"Logger") {
    // For a child window the menu argument carries the control id, which GetDlgItem looks up.
    return CreateWindowEx(0, cls, u"child", style, x, y, w, h, parent,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  }

  // Runs the message loop for ms of virtual time: everything due is delivered, in order.
  static void RunFor(ULONGLONG ms) {
    const ULONGLONG end = DeviceClock::Now() + ms;
    while (true) {
      WindowSystem::PumpPending();
      const ULONGLONG next = WindowSystem::NextTimerDue();
      const ULONGLONG now = DeviceClock::Now();
      // A deadline equal to end still runs: RunFor(1000) delivers the tenth tick of a 100 ms
      // timer.
      if (next == 0 || next > end) {
        // A handler may itself have moved the clock past end; the check keeps the unsigned
        // subtraction from wrapping.
        if (end > now) DeviceClock::Advance(static_cast<DWORD>(end - now));
        WindowSystem::PumpPending();
        return;
      }
      if (next > now) DeviceClock::Advance(static_cast<DWORD>(next - now));
    }
  }

  // An input waiter for nested loops: moves the clock to the next timer; `step` runs first and may
  // end the loop being tested.
  static void WaitByTimers(std::function<void()> step = nullptr) {
    // The waiter keeps its own copy of step and stays installed after this call returns.
    WindowSystem::SetInputWaiter([step] {
      if (step) step();
      // The step may have queued input or ended the loop; that work has to be handled before time
      // moves on.
      if (WindowSystem::HasPendingWork()) return;
      const ULONGLONG next = WindowSystem::NextTimerDue();
      ASSERT_NE(next, 0u) << "loop waits with no timer";
      if (next > DeviceClock::Now()) DeviceClock::Advance(static_cast<DWORD>(next - DeviceClock::Now()));
    });
  }

  static std::vector<LoggedMessage> Of(HWND hwnd, UINT message) {
    std::vector<LoggedMessage> out;
    for (const auto& m : log)
      if (m.hwnd == hwnd && m.message == message) out.push_back(m);
    return out;
  }
  static std::vector<UINT> MessagesOf(HWND hwnd) {
    std::vector<UINT> out;
    for (const auto& m : log)
      if (m.hwnd == hwnd) out.push_back(m.message);
    return out;
  }
  static COLORREF ScreenPixel(int x, int y) { return DeviceScreen::GetSurface()->GetColor(x, y); }
};

// Compiled dialog templates (the DLGTEMPLATE layout) built in memory for tests.
class TemplateBuilder {
 public:
  TemplateBuilder(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, std::u16string caption,
                  bool font = true) {
    // DS_SETFONT announces the size and face name after the caption, so the flag and those fields
    // must come and go together.
    Dword(style | (font ? DS_SETFONT : 0));
    Dword(exStyle);
    // Remembers where the control count stands; it is written as 0 here and patched by each
    // Control call.
    countAt_ = bytes_.size();
    Word(0);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(0);  // no menu
    Word(0);  // default class
    Sz(caption);
    if (font) {
      Word(8);
      Sz(u"MS Shell Dlg");
    }
  }
  // Appends one control. Each item must start on a multiple of four bytes, so zeros are added
  // before it: after 50 bytes, two of them. The last item gets no padding.
  TemplateBuilder& Control(std::u16string cls, std::u16string text, WORD id, DWORD style, short x, short y, short cx,
                           short cy) {
    while (bytes_.size() % 4) bytes_.push_back(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Word(static_cast<WORD>(x));
    Word(static_cast<WORD>(y));
    Word(static_cast<WORD>(cx));
    Word(static_cast<WORD>(cy));
    Word(id);
    Sz(cls);
    Sz(text);
    // No creation data follows.
    Word(0);
    ++count_;
    // Only the low byte is patched, which limits a template to 255 controls.
    bytes_[countAt_] = static_cast<BYTE>(count_);
    return *this;
  }
  // The span points into the builder's own buffer, so the builder must outlive it, and a further
  // Control call may leave it dangling.
  std::span<const BYTE> Bytes() const { return {bytes_.data(), bytes_.size()}; }

 private:
  // Low byte first: 0x1234 is stored as 34 12.
  void Word(WORD w) {
    bytes_.push_back(static_cast<BYTE>(w & 0xFF));
    bytes_.push_back(static_cast<BYTE>(w >> 8));
  }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d & 0xFFFF));
    Word(static_cast<WORD>(d >> 16));
  }
  // An empty string becomes a single zero word.
  void Sz(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  std::vector<BYTE> bytes_;
  std::size_t countAt_ = 0;
  int count_ = 0;
};
