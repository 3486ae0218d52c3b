// A slider drawn from bitmaps: a track and a thumb (and a second thumb while it is held). It keeps
// an integer position between a minimum and a maximum and tells its parent of every change with
// WM_HSCROLL (WM_VSCROLL when vertical): code 4 (thumb position) on a press, a release and when a
// drag leaves the slider, code 5 (thumb track) on every move inside it, the position in the high
// word. Templates make it by its class name "CustomSliderClass"; bind the object to the control
// (DDX_Control). The window style TBS_VERT makes it vertical, with the minimum at the bottom unless
// reversed. Style and size are read at the first paint and kept: size the control before it is
// first painted, and make it wider (taller) than the thumb.
#pragma once

#include "platform/fw/afxwin.h"

class CCustomSlider : public CWnd {
  DECLARE_DYNAMIC(CCustomSlider)
 public:
  static constexpr const WCHAR* kClassName = u"CustomSliderClass";
  // The scroll codes it sends.
  static constexpr UINT kThumbPosition = 4;
  static constexpr UINT kThumbTrack = 5;

  // Registers the window class unless it already is; a failed registration is ignored (a template
  // naming the class then fails to make its dialog).
  CCustomSlider();
  // Releases the images (each distinct one once) and the off-screen surface.
  ~CCustomSlider() override;

  // The position is left as it is.
  void SetRange(int minimum, int maximum);
  // Clamped to the range; the parent is not told.
  void SetPos(int position);
  int GetPos() const { return m_Pos; }
  int GetRangeMin() const { return m_Min; }
  int GetRangeMax() const { return m_Max; }
  void SetReversed(BOOL reversed);
  void SetBackColor(COLORREF color);
  // The slider owns the images given from now on; a null one keeps the one held. Without a
  // pressed thumb the thumb serves for both states.
  void SetBitmaps(HBITMAP track, HBITMAP thumb, HBITMAP pressedThumb = nullptr);

  // The thumb centre on the axis for a position, and the position for a point on the axis (x when
  // horizontal, y when vertical), for the current client size.
  int CentreOf(int position) const;
  int PositionAt(int coordinate) const;

  bool IsPressed() const { return m_Pressed; }
  bool IsHorizontal() const { return m_Horizontal; }

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  // A desktop's keyboard: the arrow keys move the thumb one position the way they point.
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  UINT OnGetDlgCode() override;

 private:
  static void RegisterWindowClass();
  void Press(CPoint point);
  void Notify(UINT code);
  void Repaint();
  void ReleaseImage(HBITMAP image);
  void DrawImage(HBITMAP image, int x, int y, int width, int height);
  int Clamp(int position) const;

  int m_Min = 0;
  int m_Max = 100;
  int m_Pos = 50;
  HBITMAP m_Track = nullptr;
  HBITMAP m_Thumb = nullptr;
  HBITMAP m_PressedThumb = nullptr;
  int m_TrackWidth = 0;
  int m_TrackHeight = 0;
  int m_ThumbWidth = 0;
  int m_ThumbHeight = 0;
  bool m_Horizontal = true;
  bool m_Pressed = false;
  bool m_Reversed = false;
  bool m_Initialised = false;
  COLORREF m_BackColor;
  CDC m_MemDC;
  CBitmap m_MemBitmap;
  HGDIOBJ m_OldBitmap = nullptr;
};
