#include "src/app/MainApp.h"

#include "src/app/MainDlg.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Settings.h"

BOOL CMainApp::InitInstance() {
  // The handheld's shell library is readied here with one call; this platform has nothing to ready.
  SetRegistryKey(u"Fernwick");
  g_Settings.Load();

  DWORD language = 0;
  g_Settings.GetValue(CSettings::Language, language);
  // An index outside the fourteen languages runs in English; the stored value is left alone.
  g_LanguageStrings.LoadLanguage(language <= 13 ? static_cast<INT>(language) : 0);

  auto* dialog = new CMainDlg;
  m_pMainWnd = dialog;
  dialog->DoModal();  // ends the same way by Exit or by the caption's OK button
  g_Settings.Save();
  m_pMainWnd = nullptr;
  delete dialog;
  return TRUE;
}
