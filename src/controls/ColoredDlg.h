// The base of the program's dialogs: the dialog and all its standard controls in one background
// colour and one text colour.
#pragma once

#include "platform/fw/afxwin.h"

// Each of red, green and blue x becomes x + (255 - x) / 2: the pale form of a colour that the pages
// and most controls use as background.
COLORREF PaleColor(COLORREF color);

class CColoredDlg : public CDialog {
  DECLARE_DYNAMIC(CColoredDlg)
 public:
  // The background brush starts as the pale active-caption colour; creators set both colours
  // before showing the dialog.
  explicit CColoredDlg(UINT templateId, CWnd* parent = nullptr);
  ~CColoredDlg() override;

  // Replaces the background brush by one of this colour (the old one is released).
  void SetBackColor(COLORREF color);
  void SetTextColor(COLORREF color);

 protected:
  // Every control-colour request: background and text colour on the DC, opaque background, and
  // the background brush as the answer.
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  CBrush m_BackBrush;
  COLORREF m_BackColor;
  COLORREF m_TextColor;
};
