// "ScrollBar": horizontal and vertical scroll bars.
#pragma once

namespace ctl {

// Registers the class under its documented name (done at every reset of the window system).
void RegisterScrollBarClass();

}  // namespace ctl
