// The program's own button look for a dialog template's button: a face in a colour or a vertical
// gradient, a two-pixel 3D frame (cut corners in the gradient look), an optional image beside,
// above or below the text, and a second text, face colour and image for the down state.
//
// Bind it to a push button or a check box of a template (DDX_Control); attaching turns the button
// owner-drawn and keeps the platform button underneath, so the parent still learns of taps from
// BN_CLICKED. A plain push button is down while the stylus holds it. A push-like button
// (BS_PUSHLIKE) and a check box show the look of their other state while the stylus is down on
// them and take that state only with a tap, that is a release on the button: the state and the
// caption change just before the parent hears BN_CLICKED, so all three always agree, and a press
// that slides off changes nothing. The second tap of a quick double tap is a tap like the first.
// The state changes through the button's own reflected BN_CLICKED, so the parent must be a
// framework window (every dialog of the program is).
#pragma once

#include "platform/fw/afx_ctl.h"
#include "platform/fw/afxwin.h"

class CCustomButton : public CButton {
  DECLARE_DYNAMIC(CCustomButton)
 public:
  static constexpr const WCHAR* kClassName = u"CustomButtonClass";

  // Layout bits: the arrangement of image and text (0 or 0x02 image left of the text, 0x01 text
  // left of the image, 0x04 text above the image, 0x08 image above the text) and the gradient face.
  static constexpr DWORD kImageLeft = 0x00;
  static constexpr DWORD kTextLeft = 0x01;
  static constexpr DWORD kTextAbove = 0x04;
  static constexpr DWORD kImageAbove = 0x08;
  static constexpr DWORD kGradient = 0x10;

  // Makes sure the class "CustomButtonClass" exists; a failed registration is ignored, since the
  // program's buttons all come from templates and are only subclassed.
  CCustomButton();
  // Deletes the images (a handle serving both states once) and the off-screen surface.
  ~CCustomButton() override;

  // The window text follows the state; an empty down text means the up text in both states.
  void SetTexts(const CString& upText, const CString& downText);
  // The button owns the images from now on. A null up image keeps the one held; a null down image
  // makes the up image serve for both states.
  void SetImages(HBITMAP upImage, HBITMAP downImage = nullptr);
  void SetFaceColor(COLORREF color);
  void SetDownFaceColor(COLORREF color);
  void SetGradientColors(COLORREF first, COLORREF second);
  void SetLayout(DWORD flags);
  // The font of the texts; the caller keeps it alive and deletes it. No repaint.
  void SetTextFont(CFont* font);
  void SetTextFont(HFONT font);

  // Each of red, green and blue c: 0 < f <= 1 darkens (c - c * f), -1 <= f < 0 lightens
  // (c + |c * f|, 255 once c * (1 - f) reaches 255), any other f leaves the colour as it is.
  static COLORREF ShadeColor(COLORREF color, double factor);

  bool IsDown() const { return m_Down != 0; }
  bool IsCheckBox() const { return m_Kind == Kind::CheckBox; }
  bool IsFlat() const { return m_Flat != 0; }
  // The off-screen surface's bitmap (null without one).
  HBITMAP SurfaceBitmap() const { return static_cast<HBITMAP>(m_MemBitmap.m_hObject); }

 protected:
  void PreSubclassWindow() override;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  enum class Kind { PushButton, CheckBox };

  static void RegisterWindowClass();
  // Invalidates with erasing once there is a window (configuring before attaching draws nothing).
  void Redraw();
  bool Toggles() const;
  void Press();
  void OnTap();
  void ShowStateText();
  void MakeSurface();
  void FreeSurface();
  void DeleteImages();
  UINT TextFormat() const;
  void FillFace(bool down, const CRect& item);
  void DrawGradient(bool down, int cw, int ch);
  void DrawFrame(bool down, const CRect& item);
  void DrawImage(HBITMAP image, int x, int y, int width, int height);
  void PaintPushButton(bool down, const CRect& item);
  void PaintCheckBox(bool down, const CRect& item);

  BYTE m_Down = 0;
  BYTE m_Flat = 1;
  BYTE m_Gradient = 0;
  COLORREF m_FaceColor;
  COLORREF m_TextColor;
  COLORREF m_DownFaceColor;
  COLORREF m_DownTextColor;
  COLORREF m_GradientFirst = RGB(0, 0, 0);
  COLORREF m_GradientSecond = RGB(255, 255, 255);
  HBITMAP m_DownImage = nullptr;
  HBITMAP m_UpImage = nullptr;
  int m_ImageWidth = 0;
  int m_ImageHeight = 0;
  DWORD m_Layout = 0;
  Kind m_Kind = Kind::PushButton;
  CString m_UpText;
  CString m_DownText;
  CDC m_MemDC;
  CBitmap m_MemBitmap;
  HGDIOBJ m_OldBitmap = nullptr;
  HFONT m_Font = nullptr;
};
