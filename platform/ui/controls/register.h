// The standard controls' classes ("Static", "Button", "ScrollBar", "ComboBox", "SysListView32" and
// the pop-up menu's "#32768"), registered under their documented names so that dialog templates
// (which name controls by class name or by the ordinals 0x0080 Button .. 0x0085 ComboBox) and
// CreateWindowEx find them like any program class.
#pragma once

namespace ctl {

// Registers every standard control's class. The controls join the window system's class table by
// themselves when the program starts, so that each reset of the window system registers them anew.
void RegisterStandardControls();

}  // namespace ctl
