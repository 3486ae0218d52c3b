// Stylus input as the hosts deliver it, in screen pixels. Events wait in the input queue and are
// routed to a window when the message loop takes them out.
#pragma once

#include "platform/base/wintypes.h"

namespace DeviceInput {
void StylusDown(int x, int y);
void StylusMove(int x, int y);
void StylusUp(int x, int y);
// A key pressed (a virtual-key code), for the focus window; `shift` as GetKeyState(VK_SHIFT) says.
void Key(UINT vk, bool shift);
// The mouse wheel turned at a screen point, in WHEEL_DELTA units (positive: away from the user).
void Wheel(int x, int y, int delta);
// The button state as the routed input last left it.
bool IsStylusDown();
}  // namespace DeviceInput
