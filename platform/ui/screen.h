// The device's screen: its size, the surface everything is drawn on, the task bar band at the top
// and the work area below it, and rotation between portrait and landscape.
#pragma once

#include <memory>

#include "platform/base/wintypes.h"
#include "platform/gfx/surface.h"

namespace DeviceScreen {
// A new screen of that size in pixels (default 240 x 320). Windows keep their places; the whole
// screen is invalidated and the top-level windows hear WM_SETTINGCHANGE.
void SetSize(int width, int height);
// Swaps width and height.
void Rotate();
// Pixels to a unit: 2 where the screen holds the QVGA layout twice over in both directions (480 x
// 640, 640 x 480 and up), 1 elsewhere. Windows, metrics, dialog units, input and drawing are all in
// units, so the whole program is laid out at its QVGA size and drawn at twice it, text and lines
// sharp; only the surface and the hosts see pixels.
int Scale();
// The screen in units.
int Width();
int Height();
// The screen in pixels (the surface's size).
int PixelWidth();
int PixelHeight();
RECT Bounds();
// 26 units, or 52 on screens over 320 units in both directions (a screen of QVGA's height or width
// keeps QVGA's bar, which leaves the work area room for the tab strip's larger size).
int TaskBarHeight();
// The screen below the task bar.
RECT WorkArea();
// The pixels; replaced (not resized) when the size changes.
std::shared_ptr<Surface> GetSurface();
// Marks an area (in units) where something may have been drawn on the screen; the window system
// marks where each of its device contexts on the screen can draw.
void Touch(const RECT& area);
// The bounding box, in pixels, of what was marked since the last call, and forgets it: nothing
// outside it has changed since. Empty when nothing was marked.
RECT TakeTouched();
}  // namespace DeviceScreen
