// The message queue and loop calls, window timers on the device clock, and stylus input routing.
// Posted messages come first, then WM_QUIT, then stylus input, then WM_PAINT and last WM_TIMER;
// paint and timer messages are made only when nothing else waits.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/kernel/clock.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/system.h"
#include "platform/ui/wndcore.h"

namespace ui {

HWND HitTest(POINT pt);

// The keyboard focus's mark, drawn over the focus window after each paint of it. A window with
// children of its own (a list and its scroll bars) draws its own mark where it belongs: one over
// the children would be half erased whenever a child repaints.
void DrawFocusMark(HWND hwnd) {
  RECT r;
  if (!GetClientRect(hwnd, &r)) return;
  for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c)) return;
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  WindowSystem::DrawFocusFrame(dc, r);
  ReleaseDC(hwnd, dc);
}
HWND FindPaintTarget(HWND within);

void ResetTimersAndQueue() {
  State& s = S();
  s.posted.clear();
  s.quit = false;
  s.quitCode = 0;
  s.timers.clear();
  s.input.clear();
  s.lastMsg = MSG{};
}

namespace {

bool InRange(UINT message, UINT first, UINT last) {
  // Both limits at 0 let every message through; otherwise both ends count as inside.
  if (first == 0 && last == 0) return true;
  return message >= first && message <= last;
}

// A null filter accepts everything, and -1 only messages without a window. A window handle stands
// for that window and its children.
bool MatchesWindow(HWND filter, HWND hwnd) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1))) return hwnd == nullptr;
  return hwnd == filter || IsChild(filter, hwnd);
}

// Turns the oldest stylus event into a pointer message for the window that gets it; events that
// reach no window are dropped.
bool RouteInput(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  State& s = S();
  while (!s.input.empty()) {
    const RawInput in = s.input.front();
    if (in.kind == RawInput::Key || in.kind == RawInput::Wheel) {
      // Keys go to the focus window when it lies in the active window (not under a message box),
      // or to its nearest shown ancestor when it is hidden (a page's view that hides its list),
      // else to the active window; the wheel to the window under it.
      Window* to = nullptr;
      if (in.kind == RawInput::Key) {
        Window* active = Get(GetActiveWindow());
        to = s.focus && (!active || TopLevelOf(s.focus) == active) ? s.focus : nullptr;
        while (to && !IsWindowVisible(to->handle)) to = to->parent && to->parent != s.desktop ? to->parent : nullptr;
        if (!to) to = active;
      } else {
        to = Get(HitTest(in.pt));
      }
      const UINT message = in.kind == RawInput::Key ? WM_KEYDOWN : WM_MOUSEWHEEL;
      if (!to) {
        s.input.pop_front();
        continue;
      }
      if (!InRange(message, first, last) || !MatchesWindow(filter, to->handle)) return false;
      *out = MSG{};
      out->hwnd = to->handle;
      out->message = message;
      out->wParam = in.kind == RawInput::Key ? static_cast<WPARAM>(in.value)
                                              : MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(in.value)));
      out->lParam = in.kind == RawInput::Key ? 1 : MakePointLParam(in.pt.x, in.pt.y);
      out->time = static_cast<DWORD>(in.time);
      out->pt = in.pt;
      if (!remove) return true;
      s.input.pop_front();
      if (in.kind == RawInput::Key) {
        s.shiftDown = in.shift;
        if (!s.focusCues && s.focus) InvalidateRect(s.focus->handle, nullptr, FALSE);
        s.focusCues = true;
      }
      return true;
    }
    Window* target = s.capture;
    if (!target) target = Get(HitTest(in.pt));
    UINT message = in.kind == RawInput::Down ? WM_LBUTTONDOWN : in.kind == RawInput::Up ? WM_LBUTTONUP : WM_MOUSEMOVE;
    if (!target) {
      s.input.pop_front();
      if (in.kind == RawInput::Down) s.stylusDown = true;
      if (in.kind == RawInput::Up) s.stylusDown = false;
      continue;
    }
    const POINT origin = ClientOriginScreen(target);
    const int cx = in.pt.x - origin.x;
    const int cy = in.pt.y - origin.y;
    bool dbl = false;
    if (in.kind == RawInput::Down && s.lastDown.valid && s.lastDown.target == target->handle &&
        in.time - s.lastDown.time <= GetDoubleClickTime() &&
        std::abs(in.pt.x - s.lastDown.pt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
        std::abs(in.pt.y - s.lastDown.pt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 &&
        (target->cls->style & CS_DBLCLKS))
      dbl = true;
    if (dbl) message = WM_LBUTTONDBLCLK;
    if (!InRange(message, first, last) || !MatchesWindow(filter, target->handle)) return false;
    out->hwnd = target->handle;
    out->message = message;
    const bool down = in.kind == RawInput::Down || (in.kind == RawInput::Move && s.stylusDown);
    out->wParam = down ? MK_LBUTTON : 0;
    out->lParam = MakePointLParam(cx, cy);
    out->time = static_cast<DWORD>(in.time);
    out->pt = in.pt;
    if (!remove) return true;
    s.input.pop_front();
    if (in.kind == RawInput::Down) {
      s.stylusDown = true;
      if (dbl) s.lastDown.valid = false;
      else s.lastDown = {target->handle, in.time, in.pt, true};
    } else if (in.kind == RawInput::Up) {
      s.stylusDown = false;
      // Capture never outlives the button: whoever still holds it loses it after this message.
      s.releaseAfterUp = s.capture;
    }
    return true;
  }
  return false;
}

bool DueTimer(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  if (!InRange(WM_TIMER, first, last)) return false;
  State& s = S();
  const ULONGLONG now = DeviceClock::Now();
  Timer* best = nullptr;
  for (Timer& t : s.timers) {
    if (t.due > now || !MatchesWindow(filter, t.hwnd)) continue;
    // The timer that has waited longest goes first, and with equal times the one that was set
    // first.
    if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
  }
  if (!best) return false;
  out->hwnd = best->hwnd;
  out->message = WM_TIMER;
  out->wParam = best->id;
  out->lParam = reinterpret_cast<LPARAM>(best->proc);
  out->time = GetTickCount();
  out->pt = {};
  // Counted from now and not from the old due time, so missed periods are not made up. A timer of
  // 100 due at 1000 but fetched at 1350 fires once and is next due at 1450.
  if (remove) best->due = now + best->period;
  return true;
}

bool Fetch(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  State& s = S();
  // The release waits until the next fetch so that the WM_LBUTTONUP handler still runs with the
  // capture. If another window has taken the capture since then, it keeps it.
  if (s.releaseAfterUp) {
    if (s.capture == s.releaseAfterUp) ReleaseCapture();
    s.releaseAfterUp = nullptr;
  }
  for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
    // Messages that do not match stay in place, in their order, for a later call.
    if (!InRange(it->message, first, last) || !MatchesWindow(filter, it->hwnd)) continue;
    *out = *it;
    if (remove) s.posted.erase(it);
    return true;
  }
  // Reported only when no window filter is given, so a loop that reads for one window does not use
  // up the quit.
  if (s.quit && (filter == nullptr) && InRange(WM_QUIT, first, last)) {
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = static_cast<WPARAM>(s.quitCode);
    if (remove) s.quit = false;
    return true;
  }
  if (RouteInput(out, filter, first, last, remove)) return true;
  if (InRange(WM_PAINT, first, last)) {
    // remove plays no part here: the message comes again until painting or validation clears the
    // window's record.
    if (HWND h = FindPaintTarget(filter)) {
      *out = MSG{};
      out->hwnd = h;
      out->message = WM_PAINT;
      out->time = GetTickCount();
      return true;
    }
  }
  return DueTimer(out, filter, first, last, remove);
}

}  // namespace
}  // namespace ui

using namespace ui;

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null hwnd is allowed; DispatchMessage has no window procedure to call for such a message.
  if (hwnd && !GetOrFail(hwnd)) return FALSE;
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  S().posted.push_back(m);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  // Sets a flag and queues nothing, so matching posted messages are still delivered first. A
  // second call replaces the exit code.
  S().quit = true;
  S().quitCode = exitCode;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = LookUpOrFail(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, message, wParam, lParam);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  // Fetched into a local, so the caller's msg stays untouched when there is nothing to return.
  MSG m;
  if (!Fetch(&m, hwnd, first, last, (remove & PM_REMOVE) != 0)) return FALSE;
  if (msg) *msg = m;
  if (remove & PM_REMOVE) S().lastMsg = m;
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
  State& s = S();
  while (true) {
    MSG m;
    if (Fetch(&m, hwnd, first, last, true)) {
      s.lastMsg = m;
      if (msg) *msg = m;
      return m.message == WM_QUIT ? FALSE : TRUE;
    }
    // Without a waiter the loop would spin with nobody to bring input, so the program stops with a
    // message instead.
    if (!s.inputWaiter) {
      std::fprintf(stderr, "GetMessage: nothing to do and no input source\n");
      std::abort();
    }
    auto waiter = s.inputWaiter;  // a copy: the waiter may replace itself
    waiter();
  }
}

BOOL WaitMessage() {
  State& s = S();
  // The waiter is called once at most, so a return does not promise that a message is there.
  if (WindowSystem::HasPendingWork()) return TRUE;
  if (s.inputWaiter) {
    auto waiter = s.inputWaiter;
    waiter();
  }
  return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  Window* w = Get(msg->hwnd);
  if (!w) return 0;
  const LRESULT r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A window that does not validate would be painted forever.
    if (Window* again = Get(msg->hwnd)) ClearInvalid(again);
    if (S().focusCues && S().focus && S().focus->handle == msg->hwnd) DrawFocusMark(msg->hwnd);
  }
  return r;
}

DWORD GetMessagePos() {
  const MSG& m = S().lastMsg;
  // Packed as signed 16-bit screen coordinates. Messages that were only looked at do not count, as
  // PeekMessage sets lastMsg only on removal.
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(static_cast<SHORT>(m.pt.x)), static_cast<WORD>(static_cast<SHORT>(m.pt.y))));
}

LONG GetMessageTime() { return static_cast<LONG>(S().lastMsg.time); }

// ---- timers ---------------------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  State& s = S();
  if (hwnd && !GetOrFail(hwnd)) return 0;
  if (!hwnd) {
    bool known = false;
    // Without a window the id is kept only if it names a timer that is already running. Otherwise
    // a new one is given out, so the caller has to use the returned id.
    for (const Timer& t : s.timers) known = known || (t.hwnd == nullptr && t.id == id && id != 0);
    if (!known) id = ++s.nextThreadTimerId;
  }
  // An elapse of 0 is raised to the minimum, so a timer cannot be due again at once and crowd out
  // the rest.
  elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  const ULONGLONG now = DeviceClock::Now();
  for (Timer& t : s.timers) {
    // Setting a running timer again restarts it with the new period and callback. Its new order
    // number puts it behind others due at the same time.
    if (t.hwnd == hwnd && t.id == id) {
      t.period = elapse;
      t.due = now + elapse;
      t.proc = proc;
      t.order = ++s.timerOrder;
      // 0 is a valid id for a window's timer, but a return of 0 means failure, so 1 is reported in
      // its place.
      return id ? id : 1;
    }
  }
  s.timers.push_back({hwnd, id, elapse, now + elapse, proc, ++s.timerOrder});
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = S().timers;
  const auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  // Due times are checked only while fetching, so no queued WM_TIMER is left behind; one that was
  // already fetched can still be dispatched.
  timers.erase(it);
  return TRUE;
}

namespace WindowSystem {

// An absolute time on the device clock, which may already have passed. 0 means that there are no
// timers.
ULONGLONG NextTimerDue() {
  ULONGLONG best = 0;
  for (const Timer& t : S().timers)
    if (best == 0 || t.due < best) best = t.due;
  return best;
}

ULONGLONG NextTimerWake() {
  // Each timer may come up to a sixteenth of its period late (window timers are never exact), so
  // one wake-up serves every timer that falls due within that slack of another: the scan and blink
  // timers, restarted each after its own work, drift apart by that work and would otherwise wake
  // the program twice, a millisecond apart.
  ULONGLONG latest = ~0ULL;
  for (const Timer& t : S().timers) latest = std::min(latest, t.due + t.period / 16);
  ULONGLONG wake = 0;
  for (const Timer& t : S().timers)
    if (t.due <= latest) wake = std::max(wake, t.due);
  return wake;
}

bool FocusCuesShown() { return S().focusCues; }

void HoldPaints(bool hold) { S().paintsHeld = hold; }

void DrawFocusFrame(HDC dc, const RECT& r) {
  if (r.right - r.left < 4 || r.bottom - r.top < 4) return;
  const int x0 = r.left + 1, y0 = r.top + 1, x1 = r.right - 2, y1 = r.bottom - 2;
  int k = 0;
  auto dot = [&](int x, int y) { SetPixel(dc, x, y, (k++ / 2) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0)); };
  for (int x = x0; x < x1; ++x) dot(x, y0);
  for (int y = y0; y < y1; ++y) dot(x1, y);
  for (int x = x1; x > x0; --x) dot(x, y1);
  for (int y = y1; y > y0; --y) dot(x0, y);
}

bool HasPendingWork() {
  MSG m;
  // Looks without taking, but the side effects of Fetch still happen: a waiting capture release is
  // carried out and stylus events over no window are dropped.
  return Fetch(&m, nullptr, 0, 0, false);
}

void PumpPending() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // The quit was taken out by the call above, so it is set again for the outer message loop to
      // see.
      PostQuitMessage(static_cast<int>(m.wParam));
      return;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

}  // namespace WindowSystem

// ---- stylus ---------------------------------------------------------------------------------------------

namespace DeviceInput {

namespace {
// Hosts give pixels; windows live in units.
void Push(RawInput::Kind kind, int x, int y) {
  x /= DeviceScreen::Scale();
  y /= DeviceScreen::Scale();
  auto& q = S().input;
  const ULONGLONG now = DeviceClock::Now();
  // Moves that nobody has taken yet merge into the latest one.
  if (kind == RawInput::Move && !q.empty() && q.back().kind == RawInput::Move) {
    q.back().pt = {x, y};
    q.back().time = now;
    return;
  }
  q.push_back({kind, {x, y}, now});
}
}  // namespace

void StylusDown(int x, int y) { Push(RawInput::Down, x, y); }
void StylusMove(int x, int y) { Push(RawInput::Move, x, y); }
void StylusUp(int x, int y) { Push(RawInput::Up, x, y); }
void Key(UINT vk, bool shift) {
  RawInput in{RawInput::Key, {0, 0}, DeviceClock::Now()};
  in.value = static_cast<int>(vk);
  in.shift = shift;
  S().input.push_back(in);
}
void Wheel(int x, int y, int delta) {
  RawInput in{RawInput::Wheel, {x, y}, DeviceClock::Now()};
  in.value = delta;
  S().input.push_back(in);
}
bool IsStylusDown() { return S().stylusDown; }

}  // namespace DeviceInput
