// The device shell: the task bar across the top of the screen with the active window's caption,
// the device clock's time and, for a window with WS_EX_CAPTIONOKBTN, the OK button, which sends
// that window WM_COMMAND with IDOK.
#pragma once

#include "platform/ui/window.h"

namespace DeviceShell {
// Creates the task bar (after WindowSystem::Reset).
void Start();
bool IsRunning();
HWND TaskBar();
// The OK button in screen pixels, where a host taps it; empty when the active window has none.
RECT OkButtonRect();
// The caption the task bar shows now.
std::u16string ShownCaption();
}  // namespace DeviceShell
