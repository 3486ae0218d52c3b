// "ComboBox": a drop-down list of strings.
#pragma once

namespace ctl {

// Registers the class under its documented name (done at every reset of the window system).
void RegisterComboBoxClass();

}  // namespace ctl
