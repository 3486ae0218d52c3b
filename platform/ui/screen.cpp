/*
 * Holds one screen size and the surface that goes with it, and derives bounds, task bar height and
 * work area from that size on each call. SetSize stores the new values before it resizes the
 * desktop, lays out the shell and invalidates, so handlers that run meanwhile already read the new
 * size.
 */
#include "platform/ui/screen.h"

#include <algorithm>

#include "platform/ui/wndcore.h"

namespace {
struct ScreenState {
  int width = 240;
  int height = 320;
  std::shared_ptr<Surface> surface;
};
ScreenState& Screen() {
  static auto* s = new ScreenState;
  return *s;
}
}  // namespace

namespace ui {
void RelayoutShell();
}

namespace DeviceScreen {

std::shared_ptr<Surface> GetSurface() {
  auto& s = Screen();
  if (!s.surface) s.surface = std::make_shared<Surface>(s.width, s.height);
  return s.surface;
}

int Width() { return Screen().width; }
int Height() { return Screen().height; }
RECT Bounds() { return {0, 0, Screen().width, Screen().height}; }
int TaskBarHeight() { return (Screen().width > 320 || Screen().height > 320) ? 52 : 26; }
RECT WorkArea() { return {0, std::min(TaskBarHeight(), Height()), Width(), Height()}; }

void SetSize(int width, int height) {
  auto& s = Screen();
  width = std::max(1, width);
  height = std::max(1, height);
  const bool changed = width != s.width || height != s.height;
  s.width = width;
  s.height = height;
  s.surface = std::make_shared<Surface>(width, height);
  ui::State& st = ui::S();
  if (!st.desktop) return;
  SetWindowPos(st.desktop->handle, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  ui::RelayoutShell();
  InvalidateRect(nullptr, nullptr, TRUE);
  if (!changed) return;
  // Handles are copied before sending, because a handler may create or destroy windows and so
  // change the children list under the loop.
  std::vector<HWND> tops;
  for (ui::Window* t : st.desktop->children) tops.push_back(t->handle);
  for (HWND t : tops) SendMessage(t, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
}

void Rotate() { SetSize(Height(), Width()); }

}  // namespace DeviceScreen
