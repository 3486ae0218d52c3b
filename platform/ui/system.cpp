/*
 * Answers metric and work area queries. Sizes tied to the screen are read from DeviceScreen at
 * each call, so they follow a rotation, while the others are fixed pixel counts.
 */
#include "platform/ui/system.h"

#include "platform/base/lasterror.h"
#include "platform/ui/screen.h"

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return DeviceScreen::Width();
    case SM_CYSCREEN: return DeviceScreen::Height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 13;
    case SM_CYCAPTION:
    case SM_CYMENU: return DeviceScreen::TaskBarHeight();
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 1;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXFULLSCREEN: return DeviceScreen::Width();
    // The height left below the task bar: 320 - 26 = 294 on the default screen.
    case SM_CYFULLSCREEN: return DeviceScreen::Height() - DeviceScreen::TaskBarHeight();
    // A stylus lands less precisely than a mouse: the second tap may be 6 pixels off either way.
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 12;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    // An unknown index gives 0 without setting the last error, so a caller cannot tell it from a
    // metric of zero.
    default: return 0;
  }
}

BOOL SystemParametersInfo(UINT action, UINT, PVOID value, UINT) {
  if (action == SPI_GETWORKAREA) {
    if (!value) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *static_cast<RECT*>(value) = DeviceScreen::WorkArea();
    return TRUE;
  }
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}
