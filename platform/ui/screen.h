// The device's screen: its size, the surface everything is drawn on, the task bar band at the top
// and the work area below it, and rotation between portrait and landscape.
#pragma once

#include <memory>

#include "platform/base/wintypes.h"
#include "platform/gfx/surface.h"

namespace DeviceScreen {
// A new screen of that size (default 240 x 320). Windows keep their places; the whole screen is
// invalidated and the top-level windows hear WM_SETTINGCHANGE.
void SetSize(int width, int height);
// Swaps width and height.
void Rotate();
int Width();
int Height();
RECT Bounds();
// 26 pixels, or 52 on screens wider or taller than 320.
int TaskBarHeight();
// The screen below the task bar.
RECT WorkArea();
// The pixels; replaced (not resized) when the size changes.
std::shared_ptr<Surface> GetSurface();
}  // namespace DeviceScreen
