#include "platform/ui/shell.h"

#include <cstdio>

#include "platform/base/geometry.h"
#include "platform/base/ustring.h"
#include "platform/kernel/clock.h"
#include "platform/ui/screen.h"
#include "platform/ui/wndcore.h"

namespace {

constexpr UINT_PTR kClockTimer = 1;
HWND g_taskBar = nullptr;
bool g_okPressed = false;

// Gives null for the task bar itself and for a hidden active window, so callers need just one null
// test.
HWND ActiveApp() {
  HWND a = GetActiveWindow();
  return a && a != g_taskBar && IsWindowVisible(a) ? a : nullptr;
}

// Computed from the current screen and active window, so painting and hit testing agree. On a
// 240-pixel screen with a 26-pixel bar, pad is 3 and okWidth 32, which gives {205, 3, 237, 23}.
// The bar sits at 0,0 without a frame, so these client coordinates are also screen coordinates.
RECT OkRectClient() {
  HWND a = ActiveApp();
  // A window disabled under a modal box gets no OK button: its command would end it under the box.
  if (!a || !IsWindowEnabled(a) || !(static_cast<DWORD>(GetWindowLong(a, GWL_EXSTYLE)) & WS_EX_CAPTIONOKBTN)) return {};
  const int h = DeviceScreen::TaskBarHeight();
  const int w = DeviceScreen::Width();
  const int pad = h / 8;
  const int okWidth = h + h / 4;
  return {w - okWidth - pad, pad, w - pad, h - pad};
}

// Waits just until the minute turns: at 42 seconds and 300 milliseconds the delay is 18 * 1000 -
// 300 = 17700.
void ArmClock(HWND hwnd) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const UINT toNextMinute = (60 - now.wSecond) * 1000u - now.wMilliseconds;
  SetTimer(hwnd, kClockTimer, toNextMinute, nullptr);
}

HFONT MakeFont(int height, LONG weight) {
  LOGFONTW lf;
  lf.lfHeight = -height;
  lf.lfWeight = weight;
  WideCopy(lf.lfFaceName, LF_FACESIZE, u"Tahoma");
  return CreateFontIndirect(&lf);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_ACTIVECAPTION));
  const int h = r.bottom;
  HFONT font = MakeFont(h / 2, FW_BOLD);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  const RECT ok = OkRectClient();
  // Layout runs from right to left: the time ends a quarter bar height before the button, or
  // before the edge without one, and the caption gets what remains.
  const int right = IsRectEmpty(&ok) ? r.right - h / 4 : ok.left - h / 4;
  SYSTEMTIME now;
  GetLocalTime(&now);
  char clock[16];
  std::snprintf(clock, sizeof clock, "%d:%02d", now.wHour, now.wMinute);
  const std::u16string time = Utf8ToUtf16(clock);
  SIZE extent{};
  GetTextExtentPoint32(dc, time.c_str(), static_cast<int>(time.size()), &extent);
  RECT clockRect{right - extent.cx, 0, right, h};
  DrawText(dc, time.c_str(), static_cast<int>(time.size()), &clockRect, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  const std::u16string caption = DeviceShell::ShownCaption();
  RECT capRect{h / 4, 0, clockRect.left - h / 4, h};
  DrawText(dc, caption.c_str(), static_cast<int>(caption.size()), &capRect,
           DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (!IsRectEmpty(&ok)) {
    RECT b = ok;
    FillRect(dc, &b, GetSysColorBrush(g_okPressed ? COLOR_CAPTIONTEXT : COLOR_ACTIVECAPTION));
    FrameRect(dc, &b, GetSysColorBrush(COLOR_CAPTIONTEXT));
    SetTextColor(dc, GetSysColor(g_okPressed ? COLOR_ACTIVECAPTION : COLOR_CAPTIONTEXT));
    DrawText(dc, u"ok", 2, &b, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  // The font must be out of the device context before it is deleted.
  SelectObject(dc, old);
  DeleteObject(font);
  EndPaint(hwnd, &ps);
}

LRESULT TaskBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    // Paint fills the whole client area itself, so a separate erase would just add flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_TIMER:
      if (wParam == kClockTimer) {
        InvalidateRect(hwnd, nullptr, FALSE);
        // The delay is worked out again each minute, so lateness in one tick does not add up.
        ArmClock(hwnd);
      }
      return 0;
    case WM_LBUTTONDOWN: {
      const RECT ok = OkRectClient();
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (PtInRect(&ok, pt)) {
        g_okPressed = true;
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const RECT ok = OkRectClient();
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Both the press and the release must fall on the button. The rectangle is computed anew
      // because the active window may have changed in between.
      const bool hit = g_okPressed && PtInRect(&ok, pt);
      g_okPressed = false;
      ReleaseCapture();
      InvalidateRect(hwnd, nullptr, FALSE);
      if (hit) {
        // Posted, not sent, so the application handles it after this handler has finished.
        if (HWND a = ActiveApp()) PostMessage(a, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      }
      return 0;
    }
    case WM_DESTROY:
      if (hwnd == g_taskBar) g_taskBar = nullptr;
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

namespace ui {

void RegisterShellClasses() {
  WNDCLASSW wc;
  wc.lpfnWndProc = TaskBarProc;
  wc.lpszClassName = u"HHTaskBar";
  RegisterClass(&wc);
}

void ResetShell() {
  g_taskBar = nullptr;
  g_okPressed = false;
  SetShellNotifier(nullptr);
}

void RelayoutShell() {
  if (g_taskBar)
    SetWindowPos(g_taskBar, HWND_TOPMOST, 0, 0, DeviceScreen::Width(), DeviceScreen::TaskBarHeight(), SWP_NOACTIVATE);
}

}  // namespace ui

namespace DeviceShell {

void Start() {
  if (g_taskBar) return;
  g_taskBar = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"HHTaskBar", u"", WS_POPUP, 0, 0, DeviceScreen::Width(),
                             DeviceScreen::TaskBarHeight(), nullptr, nullptr, nullptr, nullptr);
  if (!g_taskBar) return;
  ShowWindow(g_taskBar, SW_SHOWNA);
  ArmClock(g_taskBar);
  ui::SetShellNotifier([] {
    if (g_taskBar) InvalidateRect(g_taskBar, nullptr, FALSE);
  });
}

bool IsRunning() { return g_taskBar != nullptr; }
HWND TaskBar() { return g_taskBar; }

RECT OkButtonRect() { return ScaleRect(OkRectClient(), DeviceScreen::Scale()); }

std::u16string ShownCaption() {
  HWND a = ActiveApp();
  return a ? GetWindowTextString(a) : std::u16string();
}

}  // namespace DeviceShell
