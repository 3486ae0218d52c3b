/*
 * Keeps one background brush in step with the background colour and hands it, with both colours
 * set on the DC, to a control that is about to paint.
 */
#include "src/controls/ColoredDlg.h"

IMPLEMENT_DYNAMIC(CColoredDlg, CDialog)

COLORREF PaleColor(COLORREF color) {
  // Half the way to white, rounded down: 0 becomes 127, 200 becomes 227 and 255 stays.
  auto pale = [](BYTE x) { return static_cast<BYTE>(x + (255 - x) / 2); };
  return RGB(pale(GetRValue(color)), pale(GetGValue(color)), pale(GetBValue(color)));
}

CColoredDlg::CColoredDlg(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_BackColor(PaleColor(GetSysColor(COLOR_ACTIVECAPTION))), m_TextColor(RGB(0, 0, 0)) {
  m_BackBrush.CreateSolidBrush(m_BackColor);
}

CColoredDlg::~CColoredDlg() {
  // The brush goes first, then the framework dialog.
  m_BackBrush.DeleteObject();
}

// Neither setter repaints; controls take the new colours when they next ask.
void CColoredDlg::SetBackColor(COLORREF color) {
  m_BackColor = color;
  m_BackBrush.DeleteObject();
  m_BackBrush.CreateSolidBrush(color);
}

void CColoredDlg::SetTextColor(COLORREF color) { m_TextColor = color; }

HBRUSH CColoredDlg::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SetBkColor(m_BackColor);
  dc->SetTextColor(m_TextColor);
  dc->SetBkMode(OPAQUE);
  return static_cast<HBRUSH>(m_BackBrush);
}
