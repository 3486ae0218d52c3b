/*
 * Fills the page's controls from the settings and the language texts, then writes changes back to
 * g_Settings as the controls report them. The two hide switches and the font slider also call the
 * scanner page, so that its list follows at once. An adapter choice is passed to the parent window
 * instead of being stored here. A new language is stored after confirmation, but the texts already
 * loaded stay in use.
 */
#include "src/options/OptionsDlg.h"

#include <algorithm>

#include "platform/fw/afx_ctlmenu.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Languages.h"
#include "src/options/Settings.h"
#include "src/res/resource.h"
#include "src/scanner/ScannerDlg.h"

IMPLEMENT_DYNAMIC(COptionsDlg, CColoredDlg)

namespace {

// The font preview's box, in pixels of the page's client area whatever the dialog units.
constexpr RECT kPreviewBox = {175, 67, 200, 92};

HBITMAP Bitmap(UINT id) { return ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(id)); }

// An index that GetValue refuses reads as 0, since the value is left untouched.
DWORD Setting(int index) {
  DWORD value = 0;
  g_Settings.GetValue(index, value);
  return value;
}

// Resizes a control, keeping its top-left corner.
void Resize(CWnd& control, int width, int height) {
  control.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

}  // namespace

const char16_t kLanguageChangedText[] =
    u"Program language changed. Restart the application for the change to take effect.";

std::u16string LanguageChangeQuestion(const std::u16string& languageName) {
  return u"Are you sure you want to change program language to " + languageName + u"?";
}

std::u16string AboutText() {
  return u"Fernwick " FERNWICK_VERSION_TEXT u"\n"
         u"Every Wi-Fi network in range, live: signal, channel and security.\n"
         u"fernwick(1) and README.md tell the rest.";
}

COptionsDlg::COptionsDlg(CWnd* parent) : CColoredDlg(IDD_OPTIONS, parent) {}

COptionsDlg::~COptionsDlg() = default;

// The strings reach their labels only when UpdateData(FALSE) runs, so code that changes one must
// call it afterwards.
void COptionsDlg::DoDataExchange(CDataExchange* dx) {
  CColoredDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_ADAPTER, m_AdapterList);
  DDX_Control(dx, IDC_SPEED_SLIDER, m_SpeedSlider);
  DDX_Control(dx, IDC_HIDE_PEERS, m_PeersToggle);
  DDX_Control(dx, IDC_HIDE_SECURE, m_SecurityToggle);
  DDX_Control(dx, IDC_SOUND_OFF, m_SoundToggle);
  DDX_Control(dx, IDC_FONTSIZE_SLIDER, m_FontSizeSlider);
  DDX_Control(dx, IDC_ABOUT, m_AboutButton);
  DDX_Control(dx, IDC_LANGUAGE, m_LanguageButton);
  DDX_Text(dx, IDC_SPEED_NAME, m_SpeedName);
  DDX_Text(dx, IDC_ADAPTER_LABEL, m_AdapterLabel);
  DDX_Text(dx, IDC_SPEED_LABEL, m_SpeedLabel);
  DDX_Text(dx, IDC_FONTSIZE_LABEL, m_FontSizeLabel);
}

BOOL COptionsDlg::OnInitDialog() {
  // Goes first because the dialog base class does the first data exchange, which attaches the
  // control members used below.
  CColoredDlg::OnInitDialog();
  // A member rather than a local, because the toggles are handed its address.
  m_ButtonFont.CreateFont(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"Tahoma");
  m_AdapterLabel = CString(g_LanguageStrings.GetString(11)) + u":";
  m_SpeedLabel = CString(g_LanguageStrings.GetString(13)) + u":";
  m_FontSizeLabel = CString(g_LanguageStrings.GetString(12)) + u":";

  if (m_AdapterList.GetSafeHwnd()) {
    // The height of a combo box includes its dropped list: six items' worth.
    RECT r;
    m_AdapterList.GetWindowRect(&r);
    // With items 16 pixels high the box becomes 96 pixels, keeping its width.
    Resize(m_AdapterList, r.right - r.left, 6 * m_AdapterList.GetItemHeight(0));
  }

  const COLORREF pale = PaleColor(GetSysColor(COLOR_ACTIVECAPTION));
  DWORD speed = Setting(CSettings::ScanSpeed);
  if (speed < 1 || speed > 5) speed = 2;  // shown only; the store keeps its value until the slider moves
  Resize(m_SpeedSlider, 80, 30);
  m_SpeedSlider.SetRange(1, 5);
  m_SpeedSlider.SetReversed(true);
  m_SpeedSlider.SetPos(static_cast<int>(speed));
  SetSpeedName(speed);
  m_SpeedSlider.SetBackColor(pale);
  m_SpeedSlider.SetBitmaps(Bitmap(IDB_SLIDER_TRACK), Bitmap(IDB_SLIDER_THUMB), Bitmap(IDB_SLIDER_THUMB_PRESSED));

  // Compared as a signed number: a negative size shows as 10, not as the unsigned top of the range.
  const auto storedSize = static_cast<LONG>(Setting(CSettings::FontSize));
  // Too large falls back to the default, too small is raised to the minimum: 25 shows as 12, 4 as
  // 10, and 0xFFFFFFFF, read as -1, as 10.
  const int size = storedSize > 20 ? 12 : static_cast<int>(std::max<LONG>(storedSize, 10));
  Resize(m_FontSizeSlider, 80, 30);
  m_FontSizeSlider.SetRange(10, 20);
  m_FontSizeSlider.SetPos(size);
  m_FontSizeSlider.SetBackColor(pale);
  m_FontSizeSlider.SetBitmaps(Bitmap(IDB_SLIDER_TRACK), Bitmap(IDB_SLIDER_THUMB), Bitmap(IDB_SLIDER_THUMB_PRESSED));

  SetUpToggle(m_PeersToggle, 5, 6, IDB_PEER, IDB_PEER_OFF, CSettings::HidePeer);
  SetUpToggle(m_SecurityToggle, 7, 8, IDB_LOCK, IDB_LOCK_OFF, CSettings::HideWEP);
  SetUpToggle(m_SoundToggle, 9, 10, IDB_SOUND, IDB_SOUND_OFF, CSettings::SoundOff);

  for (CCustomButton* button : {&m_AboutButton, &m_LanguageButton}) {
    button->SetFaceColor(pale);
    button->SetDownFaceColor(pale);
  }
  m_AboutButton.SetImages(Bitmap(IDB_ABOUT), nullptr);
  const auto language = static_cast<INT>(Setting(CSettings::Language));
  m_LanguageButton.SetImages(Bitmap(LanguageByIndex(language).FlagBitmapId), nullptr);

  // Sends the labels and the speed name set above to their controls.
  UpdateData(FALSE);
  return TRUE;
}

void COptionsDlg::SetUpToggle(CCustomButton& toggle, int upText, int downText, UINT upImage, UINT downImage,
                              int setting) {
  const COLORREF pale = PaleColor(GetSysColor(COLOR_ACTIVECAPTION));
  toggle.SetTexts(g_LanguageStrings.GetString(upText).c_str(), g_LanguageStrings.GetString(downText).c_str());
  toggle.SetImages(Bitmap(upImage), Bitmap(downImage));
  toggle.SetFaceColor(pale);
  toggle.SetDownFaceColor(pale);
  toggle.SetTextFont(&m_ButtonFont);
  // Any nonzero stored value shows as checked; OnToggle later stores exactly 0 or 1.
  toggle.SendMessage(BM_SETCHECK, Setting(setting) != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void COptionsDlg::SetSpeedName(DWORD speed) {
  // An out-of-range speed leaves the previous name standing.
  if (speed < 1 || speed > 5) return;
  m_SpeedName = CString(g_LanguageStrings.GetString(static_cast<INT>(19 - speed)));  // 1 "Fastest" (18) .. 5 "Slowest" (14)
}

// Sorts commands by source: the adapter list first, then language menu items, then this page's
// buttons. What none of them takes goes to the base class.
BOOL COptionsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_ADAPTER) {
    // The main window keeps the "Adapter" setting: only this notification goes on to it. Nothing
    // else does, since the about button shares its id with the main window's Exit button.
    if (code == CBN_SELCHANGE && GetParent()) GetParent()->SendMessage(WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  // BN_CLICKED is also 0, so the code alone can't tell a menu item from a button. A control's
  // notification carries its window handle in lParam, while a menu command has 0 there.
  if (lParam == 0 && code == 0 && LanguageByCommand(id)) {
    OnLanguageCommand(id);
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_HIDE_PEERS: OnToggle(m_PeersToggle, CSettings::HidePeer, true); return TRUE;
      case IDC_HIDE_SECURE: OnToggle(m_SecurityToggle, CSettings::HideWEP, true); return TRUE;
      case IDC_SOUND_OFF: OnToggle(m_SoundToggle, CSettings::SoundOff, false); return TRUE;
      case IDC_LANGUAGE: OnLanguageMenu(); return TRUE;
      case IDC_ABOUT: OnAbout(); return TRUE;
      default: break;
    }
  }
  return CColoredDlg::OnCommand(wParam, lParam);
}

// The setting is stored before RestoreList, so that a rebuild started there finds the new filter
// value. The sound switch passes false, since it affects announcements and not which networks are
// listed.
void COptionsDlg::OnToggle(CCustomButton& toggle, int setting, bool restoreList) {
  const bool checked = toggle.SendMessage(BM_GETCHECK) == BST_CHECKED;
  g_Settings.SetValue(setting, checked ? 1 : 0);
  if (!restoreList) return;
  if (CScannerDlg* scanner = ScannerPage()) scanner->RestoreList();
}

// Takes pos as the new position whatever the scroll code, so the sliders must send it with every
// notification. The cast also turns away a null scrollBar, which is what a window's own scroll bar
// gives.
void COptionsDlg::OnHScroll(UINT, UINT pos, CWnd* scrollBar) {
  if (!dynamic_cast<CCustomSlider*>(scrollBar)) return;
  switch (scrollBar->GetDlgCtrlID()) {
    case IDC_SPEED_SLIDER:
      SetSpeedName(pos);
      UpdateData(FALSE);
      g_Settings.SetValue(CSettings::ScanSpeed, pos);
      break;
    case IDC_FONTSIZE_SLIDER:
      // The preview reads the slider's own position, not pos, so the slider must have moved before
      // it notifies.
      DrawFontPreview();
      g_Settings.SetValue(CSettings::FontSize, pos);
      if (CScannerDlg* scanner = ScannerPage()) scanner->SetListFontSize(static_cast<int>(pos));
      break;
    default: break;
  }
}

void COptionsDlg::OnPaint() {
  // The base class paints first; otherwise its painting could cover the preview.
  CColoredDlg::OnPaint();
  DrawFontPreview();
}

// Draws straight to the client area, so a slider move updates the preview without a repaint of the
// page. Without a slider window the size is 0, which CreateFont takes as a default height.
void COptionsDlg::DrawFontPreview() {
  CClientDC dc(this);
  const int size = m_FontSizeSlider.GetSafeHwnd() ? m_FontSizeSlider.GetPos() : 0;
  CFont font;
  font.CreateFont(size, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"Tahoma");
  CFont* old = dc.SelectObject(&font);
  // Asks the page for its colours as a static control would. The returned brush is not used: the
  // background colour is read back from the device context for the fill.
  SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(m_hWnd));
  RECT box = kPreviewBox;
  CBrush fill;
  fill.CreateSolidBrush(dc.GetBkColor());
  dc.FillRect(&box, &fill);
  CString number;
  number.Format(u"%d", size);
  dc.DrawText(number, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The font must be out of the device context before its destructor deletes it, and it is
  // destroyed before dc.
  dc.SelectObject(old);
}

void COptionsDlg::OnLanguageMenu() {
  RECT button;
  m_LanguageButton.GetWindowRect(&button);
  CMenu menu;
  if (!menu.LoadMenu(IDR_LANGUAGE_MENU)) return;
  if (CMenu* popup = menu.GetSubMenu(0)) {
    const auto language = static_cast<INT>(Setting(CSettings::Language));
    // The menu offers only languages other than the stored one. An out-of-range setting counts as
    // English, so English is the item removed.
    popup->RemoveMenu(LanguageByIndex(language).CommandId, MF_BYCOMMAND);
    // The menu's bottom-left corner sits at the button's top-left, so it opens upwards. The choice
    // comes back to this window as a command and reaches OnLanguageCommand through OnCommand.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_BOTTOMALIGN, button.left, button.top, this);
  }
  // Destroys the popup too, which belongs to the loaded menu.
  menu.DestroyMenu();
}

void COptionsDlg::OnLanguageCommand(UINT command) {
  const LANGUAGE_INFO* language = LanguageByCommand(command);
  // Answering No leaves the setting as it was and shows no further message.
  if (!language || !ConfirmLanguageChange(language->ConfirmName)) return;
  g_Settings.SetValue(CSettings::Language, static_cast<DWORD>(language->Index));
  MessageBox(kLanguageChangedText, nullptr, MB_ICONINFORMATION | MB_OK);
}

bool COptionsDlg::ConfirmLanguageChange(const std::u16string& languageName) {
  return MessageBox(LanguageChangeQuestion(languageName).c_str(), nullptr, MB_ICONQUESTION | MB_YESNO) == IDYES;
}

void COptionsDlg::OnAbout() { MessageBox(AboutText().c_str(), nullptr, MB_ICONINFORMATION | MB_OK); }

// Walks the parent's children and returns the first scanner page. FromHandlePermanent gives null
// for a window without a lasting C++ object, and the cast passes null on, so such siblings are
// skipped. Callers must expect null.
CScannerDlg* COptionsDlg::ScannerPage() const {
  const HWND parent = ::GetParent(m_hWnd);
  if (!parent) return nullptr;
  for (HWND w = ::GetWindow(parent, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (auto* page = dynamic_cast<CScannerDlg*>(CWnd::FromHandlePermanent(w))) return page;
  }
  return nullptr;
}
