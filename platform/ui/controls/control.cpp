// The helpers the standard controls share: font heights and class registration.
#include "platform/ui/controls/control.h"

namespace ctl {

int FontHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW tm;
  const int height = GetTextMetrics(dc, &tm) ? static_cast<int>(tm.tmHeight) : 12;
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  return height;
}

void RegisterControlClass(LPCWSTR name, WNDPROC proc, int extraBytes, UINT style) {
  WNDCLASSW wc;
  wc.style = style;
  wc.cbWndExtra = extraBytes;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace ctl
