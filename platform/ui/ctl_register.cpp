// The standard controls' classes, registered at every reset of the window system.
#include "platform/ui/builtin_classes.h"
#include "platform/ui/ctl_internal.h"

namespace ctl {

void RegisterStaticClass();
void RegisterButtonClass();
void RegisterScrollBarClass();
void RegisterComboBoxClass();
void RegisterListViewClass();
void RegisterMenuClass();

// Measures in a temporary memory DC. A null font leaves the DC's default font selected, so that
// one is measured; if the metrics can't be read the height is 12.
int FontHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW tm;
  const int height = GetTextMetrics(dc, &tm) ? static_cast<int>(tm.tmHeight) : 12;
  // Puts the DC's own font back before the DC is deleted, so the caller's font isn't left selected
  // in it.
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  return height;
}

// `extraBytes` reserves per-window storage in every window of the class.
void RegisterControlClass(LPCWSTR name, WNDPROC proc, int extraBytes, UINT style) {
  WNDCLASSW wc;
  wc.style = style;
  wc.cbWndExtra = extraBytes;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace ctl

void RegisterBuiltinControlClasses() {
  ctl::RegisterStaticClass();
  ctl::RegisterButtonClass();
  ctl::RegisterScrollBarClass();
  ctl::RegisterComboBoxClass();
  ctl::RegisterListViewClass();
  ctl::RegisterMenuClass();
}
