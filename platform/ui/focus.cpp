// The focus, the active window and the stylus capture.
#include <algorithm>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/ui/screen.h"
#include "platform/ui/wndcore.h"

using namespace ui;

HWND SetCapture(HWND hwnd) {
  State& s = S();
  Window* w = Get(hwnd);
  HWND old = s.capture ? s.capture->handle : nullptr;
  if (!w || s.capture == w) return old;
  s.capture = w;
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  State& s = S();
  if (!s.capture) return TRUE;
  HWND old = s.capture->handle;
  s.capture = nullptr;
  s.releaseAfterUp = nullptr;
  SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return S().capture ? S().capture->handle : nullptr; }

HWND SetFocus(HWND hwnd) {
  State& s = S();
  HWND old = s.focus ? s.focus->handle : nullptr;
  Window* w = hwnd ? Get(hwnd) : nullptr;
  if (hwnd && !w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (w == s.focus) return old;
  if (w && (w->style & WS_DISABLED)) return old;
  s.focus = w;
  if (s.focusCues) {  // the mark moves
    if (old && Get(old)) InvalidateRect(old, nullptr, TRUE);
    if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (old && Get(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && Get(hwnd) && S().focus == Get(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return S().focus ? S().focus->handle : nullptr; }

SHORT GetKeyState(int vk) {
  return static_cast<SHORT>(vk == static_cast<int>(VK_SHIFT) && S().shiftDown ? 0x8000 : 0);
}

HWND SetActiveWindow(HWND hwnd) {
  State& s = S();
  Window* w = Get(hwnd);
  if (w) w = TopLevelOf(w);
  HWND old = s.active ? s.active->handle : nullptr;
  if (!w || w == s.active) return old;
  s.active = w;
  const HWND now = w->handle;
  if (old && Get(old)) SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(now));
  if (Get(now)) SendMessage(now, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
  NotifyShell();
  return old;
}

HWND GetActiveWindow() { return S().active ? S().active->handle : nullptr; }
HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND hwnd) {
  if (!GetOrFail(hwnd)) return FALSE;
  SetActiveWindow(hwnd);
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }
