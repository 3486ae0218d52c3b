// "Static": texts, filled rectangles and bitmaps.
#pragma once

namespace ctl {

// Registers the class under its documented name (done at every reset of the window system).
void RegisterStaticClass();

}  // namespace ctl
