// "Button": push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.
#pragma once

namespace ctl {

// Registers the class under its documented name (done at every reset of the window system).
void RegisterButtonClass();

}  // namespace ctl
