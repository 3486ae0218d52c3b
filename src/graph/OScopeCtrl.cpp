#include "src/graph/OScopeCtrl.h"

COScopeCtrl::COScopeCtrl() { RegisterWindowClass(); }

COScopeCtrl::~COScopeCtrl() = default;

void COScopeCtrl::RegisterWindowClass() {
  HINSTANCE instance = AfxGetInstanceHandle();
  WNDCLASS wc;
  if (GetClassInfo(instance, kClassName, &wc)) return;

  wc = WNDCLASS{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_BTNFACE + 1));
  wc.lpszClassName = kClassName;
  if (!RegisterClass(&wc)) AfxThrowResourceException();
}

BOOL COScopeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CWnd::CreateEx(0, kClassName, nullptr, style, rect, parent, id)) return FALSE;
  RebuildSurfaces();
  return TRUE;
}

void COScopeCtrl::SetLimits(double lower, double upper, int decimals) {
  m_Chart.SetLimits(lower, upper, decimals);
  RebuildSurfaces();
}

void COScopeCtrl::SetUnitsText(const CString& units) {
  m_Chart.SetUnitsText(units.Str());
  RebuildSurfaces();
}

void COScopeCtrl::SetGridColor(COLORREF color) {
  m_Chart.SetGridColor(color);
  RebuildSurfaces();
}

void COScopeCtrl::SetBackColor(COLORREF color) {
  m_Chart.SetBackColor(color);
  RebuildSurfaces();
}

double COScopeCtrl::AddValue(double value) {
  const double old = m_Chart.AddValue(value);
  if (m_hWnd != nullptr) Invalidate();
  return old;
}

void COScopeCtrl::ClearHistory() { RebuildSurfaces(); }

void COScopeCtrl::RecalcLayout() {
  CRect client;
  GetClientRect(&client);
  m_Chart.RecalcLayout(client);
}

void COScopeCtrl::RebuildSurfaces() {
  // Configured before it has a window: keep the settings for the first rebuild that has a client
  // size, rather than make surfaces of no size that would then last for the control's life.
  if (m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  CDC* dc = GetDC();
  m_Chart.RebuildSurfaces(dc != nullptr ? dc->m_hDC : nullptr, client);
  ReleaseDC(dc);
  Invalidate();
}

void COScopeCtrl::OnPaint() {
  CPaintDC dc(this);
  m_Chart.Paint(dc.m_hDC);
}

void COScopeCtrl::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

// A tap on the chart acts on the parent as a tap on the parent at the same screen pixel.
void COScopeCtrl::OnLButtonDown(UINT flags, CPoint point) {
  CPoint where = point;
  ClientToScreen(&where);
  if (CWnd* parent = GetParent()) {
    parent->ScreenToClient(&where);
    parent->SendMessage(WM_LBUTTONDOWN, flags,
                        MAKELPARAM(static_cast<WORD>(where.x), static_cast<WORD>(where.y)));
  }
  CWnd::OnLButtonDown(flags, point);
}

// Painting covers the whole client area from the off-screen surfaces; erasing first would flicker.
BOOL COScopeCtrl::OnEraseBkgnd(CDC*) { return TRUE; }
