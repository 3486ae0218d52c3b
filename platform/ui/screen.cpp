#include "platform/ui/screen.h"

#include <algorithm>

#include "platform/base/geometry.h"
#include "platform/ui/wndcore.h"

namespace {
struct ScreenState {
  int width = 240;
  int height = 320;
  std::shared_ptr<Surface> surface;
  RECT touched{};  // units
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

int Scale() {
  const auto& s = Screen();
  return std::min(s.width, s.height) >= 480 && std::max(s.width, s.height) >= 640 ? 2 : 1;
}

std::shared_ptr<Surface> GetSurface() {
  auto& s = Screen();
  if (!s.surface) {
    s.surface = std::make_shared<Surface>(s.width, s.height);
    s.surface->SetScale(Scale());
  }
  return s.surface;
}

void Touch(const RECT& area) {
  RECT& t = Screen().touched;
  UnionRect(&t, &t, &area);
}

RECT TakeTouched() {
  auto& s = Screen();
  const int k = Scale();
  RECT r{s.touched.left * k, s.touched.top * k, s.touched.right * k, s.touched.bottom * k};
  const RECT all{0, 0, s.width, s.height};
  IntersectRect(&r, &r, &all);
  s.touched = {};
  return r;
}

int PixelWidth() { return Screen().width; }
int PixelHeight() { return Screen().height; }
int Width() { return Screen().width / Scale(); }
int Height() { return Screen().height / Scale(); }
RECT Bounds() { return {0, 0, Width(), Height()}; }
int TaskBarHeight() { return Width() > 320 && Height() > 320 ? 52 : 26; }
RECT WorkArea() { return {0, std::min(TaskBarHeight(), Height()), Width(), Height()}; }

void SetSize(int width, int height) {
  auto& s = Screen();
  width = std::max(1, width);
  height = std::max(1, height);
  const bool changed = width != s.width || height != s.height;
  s.width = width;
  s.height = height;
  s.surface = nullptr;
  GetSurface();
  ui::State& st = ui::S();
  if (!st.desktop) return;
  SetWindowPos(st.desktop->handle, nullptr, 0, 0, Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  ui::RelayoutShell();
  InvalidateRect(nullptr, nullptr, TRUE);
  if (!changed) return;
  std::vector<HWND> tops;
  for (ui::Window* t : st.desktop->children) tops.push_back(t->handle);
  for (HWND t : tops) SendMessage(t, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
}

void Rotate() { SetSize(PixelHeight(), PixelWidth()); }

}  // namespace DeviceScreen
