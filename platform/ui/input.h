// Stylus input as the hosts deliver it, in screen pixels. Events wait in the input queue and are
// routed to a window when the message loop takes them out.
#pragma once

namespace DeviceInput {
void StylusDown(int x, int y);
void StylusMove(int x, int y);
void StylusUp(int x, int y);
// The button state as the routed input last left it.
bool IsStylusDown();
}  // namespace DeviceInput
