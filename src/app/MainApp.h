// The application object: loads the settings and the chosen language, runs the main window as a
// modal dialog and, once it has closed (by Exit or by the caption's OK button), saves the settings.
#pragma once

#include "platform/fw/afxwin.h"

class CMainApp : public CWinApp {
 public:
  CMainApp() = default;
  BOOL InitInstance() override;
};
