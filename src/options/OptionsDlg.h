// The options page: adapter, scan speed, list font size, the three switches, the about text and
// the language. Every change goes to the settings store at once.
#pragma once

#include <string>

#include "platform/fw/afxwin.h"
#include "src/controls/ColoredDlg.h"
#include "src/controls/CustomButton.h"
#include "src/controls/CustomSlider.h"

class CScannerDlg;

class COptionsDlg : public CColoredDlg {
  DECLARE_DYNAMIC(COptionsDlg)
 public:
  explicit COptionsDlg(CWnd* parent = nullptr);
  ~COptionsDlg() override;

  // Asks the user whether to switch to the language of this confirmation name; true for Yes.
  bool ConfirmLanguageChange(const std::u16string& languageName);

  // The controls the main window reaches: it fills the adapter list.
  CComboBox m_AdapterList;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  void OnHScroll(UINT code, UINT pos, CWnd* scrollBar) override;

 private:
  void SetSpeedName(DWORD speed);
  void SetUpToggle(CCustomButton& toggle, int upText, int downText, UINT upImage, UINT downImage, int setting);
  void OnToggle(CCustomButton& toggle, int setting, bool restoreList);
  void OnLanguageMenu();
  void OnLanguageCommand(UINT command);
  void OnAbout();
  void DrawFontPreview();
  // The scanner page beside this one under the main window, if there is one.
  CScannerDlg* ScannerPage() const;

  CFont m_ButtonFont;
  CCustomSlider m_SpeedSlider;
  CCustomButton m_PeersToggle;
  CCustomButton m_SecurityToggle;
  CCustomButton m_SoundToggle;
  CString m_SpeedName;
  CCustomSlider m_FontSizeSlider;
  CCustomButton m_AboutButton;
  CCustomButton m_LanguageButton;
  CString m_AdapterLabel;
  CString m_SpeedLabel;
  CString m_FontSizeLabel;
};

// The fixed English texts of the language change and of the about box.
std::u16string LanguageChangeQuestion(const std::u16string& languageName);
extern const char16_t kLanguageChangedText[];
std::u16string AboutText();
