// The standard controls' classes, joined to the window system's class table.
#include "platform/ui/controls/register.h"

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combobox.h"
#include "platform/ui/controls/listview.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/controls/scrollbar.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/window.h"

namespace ctl {

void RegisterStandardControls() {
  RegisterStaticClass();
  RegisterButtonClass();
  RegisterScrollBarClass();
  RegisterComboBoxClass();
  RegisterListViewClass();
  RegisterMenuClass();
}

namespace {

// Before main: from then on every reset of the window system registers the controls after its
// own classes. (This library is linked whole, so that this object is never left out.)
[[maybe_unused]] const bool kJoined = (WindowSystem::AddClassRegistrar(&RegisterStandardControls), true);

}  // namespace
}  // namespace ctl
