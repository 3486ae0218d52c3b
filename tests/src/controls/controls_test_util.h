// Shared pieces of the owner-drawn controls' tests: a dialog template installed as the module's
// only resource, bitmaps made in memory, and the stylus and the screen in a window's client
// coordinates.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/fw/afxwin.h"
#include "platform/kernel/resources.h"
#include "tests/platform/ui/ui_test_util.h"

namespace controls_test {

// One dialog template as the module's resources while it lives.
struct OneDialog {
  std::vector<BYTE> bytes;
  RESOURCE_ENTRY entry{};
  RESOURCE_TABLE table{};
  OneDialog(std::span<const BYTE> b, UINT id) : bytes(b.begin(), b.end()) {
    entry = {5, nullptr, id, bytes.data(), static_cast<DWORD>(bytes.size())};
    table = {&entry, 1};
    SetModuleResources(&table);
  }
  ~OneDialog() { SetModuleResources(nullptr); }
  OneDialog(const OneDialog&) = delete;
  OneDialog& operator=(const OneDialog&) = delete;
};

// A 32-bit bitmap of that size in `fill`, with the rectangle `inner` (if not empty) in `ink`.
inline HBITMAP MakeBitmap(int width, int height, COLORREF fill, RECT inner = {}, COLORREF ink = 0) {
  auto pixel = [](COLORREF c) {
    return static_cast<std::uint32_t>(GetRValue(c)) << 16 | static_cast<std::uint32_t>(GetGValue(c)) << 8 |
           GetBValue(c);
  };
  std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), pixel(fill));
  for (int y = inner.top; y < inner.bottom; ++y)
    for (int x = inner.left; x < inner.right; ++x) bits[static_cast<std::size_t>(y * width + x)] = pixel(ink);
  return CreateBitmap(width, height, 1, 32, bits.data());
}

inline POINT ScreenOf(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

inline COLORREF At(HWND hwnd, int x, int y) {
  const POINT p = ScreenOf(hwnd, x, y);
  return DeviceScreen::GetSurface()->GetColor(p.x, p.y);
}

inline void Down(HWND hwnd, int x, int y) {
  const POINT p = ScreenOf(hwnd, x, y);
  DeviceInput::StylusDown(p.x, p.y);
  WindowSystem::PumpPending();
}
inline void Move(HWND hwnd, int x, int y) {
  const POINT p = ScreenOf(hwnd, x, y);
  DeviceInput::StylusMove(p.x, p.y);
  WindowSystem::PumpPending();
}
inline void Up(HWND hwnd, int x, int y) {
  const POINT p = ScreenOf(hwnd, x, y);
  DeviceInput::StylusUp(p.x, p.y);
  WindowSystem::PumpPending();
}
// A tap, then time enough for the next tap not to make a double tap with it.
inline void Tap(HWND hwnd, int x, int y) {
  Down(hwnd, x, y);
  Up(hwnd, x, y);
  DeviceClock::Advance(1000);
  WindowSystem::PumpPending();
}
// Two taps at the same moment: the second is a double tap on a class that asks for them.
inline void DoubleTap(HWND hwnd, int x, int y) {
  Down(hwnd, x, y);
  Up(hwnd, x, y);
  Down(hwnd, x, y);
  Up(hwnd, x, y);
  DeviceClock::Advance(1000);
  WindowSystem::PumpPending();
}

}  // namespace controls_test
