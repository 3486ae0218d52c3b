// The application object and its start-up. The program defines one global object of a class
// derived from CWinApp; the platform's entry point (DeviceMain in platform/host), called once all
// global objects have been constructed, runs AfxWinMain: InitApplication, InitInstance and, when
// that returns TRUE, Run (the message loop until WM_QUIT), then ExitInstance. Destroying the
// application's main window asks the loop to quit.
#pragma once

#include "platform/fw/cstring.h"
#include "platform/fw/wnd.h"

class CWinApp : public CObject {
 public:
  explicit CWinApp(LPCWSTR appName = nullptr);
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitApplication();
  virtual BOOL InitInstance();
  virtual int Run();
  virtual int ExitInstance();
  void SetRegistryKey(LPCWSTR key);

  CWnd* m_pMainWnd = nullptr;
  HINSTANCE m_hInstance = nullptr;
  LPCWSTR m_pszAppName = nullptr;
  LPCWSTR m_pszRegistryKey = nullptr;

 private:
  CString appName_;
  CString registryKey_;
  int exitCode_ = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);
// Runs the application object; returns the program's exit code (-1 without an application).
int AfxWinMain();
