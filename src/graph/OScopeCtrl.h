// The strip chart: a child window showing the recent history of one value, scrolling right to
// left, two pixels a value. Create it with Create, or bind a dialog's "OScopeCtrlClass" control to
// it; size it before configuring it, since the off-screen surfaces take the client size of the
// first configuration and keep it.
#pragma once

#include "platform/fw/afxwin.h"
#include "src/graph/OScopeChart.h"

class COScopeCtrl : public CWnd {
 public:
  static constexpr const WCHAR* kClassName = u"OScopeCtrlClass";

  // Registers the window class unless it already is; throws CResourceException when it cannot.
  COScopeCtrl();
  ~COScopeCtrl() override;

  using CWnd::Create;
  // A child window of the class, no extended style and no title; the surfaces are built on success.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The caller gives an upper limit above the lower one. The decimals only widen the left margin.
  void SetLimits(double lower, double upper, int decimals);
  void SetUnitsText(const CString& units);
  void SetGridColor(COLORREF color);
  void SetBackColor(COLORREF color);
  // Clamps the value to the limits, averages it with the value drawn before, draws it and
  // schedules a repaint. Returns the smoothed value of the call before (0.0 at first).
  double AddValue(double value);
  // Blanks the plot; the smoothed value stays, so the next value is averaged with it.
  void ClearHistory();

  const COScopeChart& Chart() const { return m_Chart; }

 protected:
  void OnPaint() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  BOOL OnEraseBkgnd(CDC* dc) override;

 private:
  static void RegisterWindowClass();
  void RecalcLayout();
  void RebuildSurfaces();

  COScopeChart m_Chart;
};
