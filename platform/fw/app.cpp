#include "platform/fw/app.h"

#include "platform/kernel/module.h"
#include "platform/kernel/resources.h"
#include "platform/ui/resdefs.h"

namespace {
CWinApp* g_app = nullptr;

// The default application name: the program's file name without folder and extension.
CString ModuleBaseName() {
  std::u16string name = DeviceModule::FileName();
  const auto slash = name.find_last_of(u"/\\");
  if (slash != std::u16string::npos) name.erase(0, slash + 1);
  const auto dot = name.find_last_of(u'.');
  // A dot in first place is kept: "demo.exe" gives "demo", but ".demo" stays whole.
  if (dot != std::u16string::npos && dot > 0) name.erase(dot);
  return CString(name);
}
}  // namespace

CWinApp::CWinApp(LPCWSTR appName) {
  if (appName) appName_ = appName;
  g_app = this;
}

CWinApp::~CWinApp() {
  // A later object may have taken over the pointer, so only the current one clears it.
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitApplication() {
  // Unnamed, the application is called by its title string, or else by its file.
  if (appName_.IsEmpty()) appName_ = CString(FindString(AFX_IDS_APP_TITLE));
  if (appName_.IsEmpty()) appName_ = ModuleBaseName();
  m_pszAppName = appName_;
  return TRUE;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  // GetMessage returned 0 for WM_QUIT, whose wParam carries the exit code.
  exitCode_ = static_cast<int>(m.wParam);
  return ExitInstance();
}

int CWinApp::ExitInstance() { return exitCode_; }

void CWinApp::SetRegistryKey(LPCWSTR key) {
  registryKey_ = key ? key : u"";
  m_pszRegistryKey = registryKey_;
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return GetModuleHandle(nullptr); }
HINSTANCE AfxGetResourceHandle() { return GetModuleHandle(nullptr); }

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
  CWnd* main = AfxGetMainWnd();
  const LPCWSTR caption = g_app && g_app->m_pszAppName ? g_app->m_pszAppName : u"";
  return ::MessageBox(main ? main->m_hWnd : nullptr, text, caption, type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId) {
  CString text;
  text.LoadString(stringId);
  return AfxMessageBox(text, type, helpId);
}

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->m_hInstance = GetModuleHandle(nullptr);
  if (!app->InitApplication() || !app->InitInstance()) {
    // A failed start may already have created the main window. Run is skipped, so the base
    // ExitInstance returns the initial 0.
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}
