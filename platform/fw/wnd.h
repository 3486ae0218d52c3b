// CWnd: a framework object bound to a window. The framework's window procedure (AfxWndProc)
// sends every message of a bound window to its object's WindowProc, whose one switch (OnWndMsg)
// routes each message to the virtual handler named after it (OnPaint, OnTimer, OnLButtonDown, ...);
// a handler that is not overridden calls Default(), the window's previous procedure.
//
// How a control class plugs in: derive from CWnd (or a control class) and override the handlers
// it needs; for messages without a handler here (a control's own messages, or notifications
// reflected to it) override OnWndMsg with a switch of its own and fall back to the base class.
// The object is bound to its window in one of three ways: Create/CreateEx (the object is attached
// before the window's first message), SubclassWindow / SubclassDlgItem (an existing window, e.g. a
// dialog's control, taken over: PreSubclassWindow runs first), or DDX_Control in data exchange.
// A window class registered with DefWindowProc as its procedure works with all three.
//
// Reflection: WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLOR*, WM_HSCROLL and WM_VSCROLL from a
// child are first offered to the child's object (OnChildNotify, which by default calls its
// OnWndMsg with WM_REFLECT_BASE + the message); only if it does not take them does the parent
// handle them. A control handling NM_CUSTOMDRAW for itself matches WM_REFLECT_BASE + WM_NOTIFY.
#pragma once

#include <vector>

#include "platform/fw/cstring.h"
#include "platform/fw/dc.h"
#include "platform/fw/object.h"
#include "platform/fw/types.h"
#include "platform/ui/dialog.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

inline constexpr UINT WM_REFLECT_BASE = 0xBC00;

// CTLCOLOR kinds of OnCtlColor.
inline constexpr UINT CTLCOLOR_MSGBOX = 0;
inline constexpr UINT CTLCOLOR_EDIT = 1;
inline constexpr UINT CTLCOLOR_LISTBOX = 2;
inline constexpr UINT CTLCOLOR_BTN = 3;
inline constexpr UINT CTLCOLOR_DLG = 4;
inline constexpr UINT CTLCOLOR_SCROLLBAR = 5;
inline constexpr UINT CTLCOLOR_STATIC = 6;

class CDataExchange;
namespace afx {
struct TempObjects;
void NoteNewTemp(TempObjects& temps);  // tempmap.h
}

class CWnd : public CObject {
  DECLARE_DYNAMIC(CWnd)
 public:
  HWND m_hWnd = nullptr;

  CWnd() = default;
  // Stand-ins for HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST in SetWindowPos.
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;
  // Destroys the window if the object still owns one.
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The bound object, or a temporary one that lives until the current message returns.
  static CWnd* FromHandle(HWND hwnd);
  static CWnd* FromHandlePermanent(HWND hwnd);
  BOOL Attach(HWND hwnd);
  HWND Detach();
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      void* context = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, LPVOID param = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  // ---- dispatch ----
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's previous procedure for the message being handled.
  LRESULT Default();
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Offers the message being handled to the child's object; true when it took it.
  static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
  // Whether reflected WM_NOTIFY of `code` may be taken by this object: a class that takes only a
  // few codes says so, and the others go straight to the parent without the reflection's round trip
  // (a list's owner answers a request for every cell it shows). A class deriving from one that
  // narrows this must widen it again for the codes its own OnWndMsg takes.
  virtual bool TakesReflectedNotify(UINT code) const;
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual void PreSubclassWindow();
  // After the window is gone; the object may delete itself here.
  virtual void PostNcDestroy();

  // ---- handlers ----
  virtual int OnCreate(LPCREATESTRUCT cs);
  virtual void OnDestroy();
  virtual void OnNcDestroy();
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnMove(int x, int y);
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual void OnTimer(UINT_PTR id);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnHScroll(UINT code, UINT pos, CWnd* scrollBar);
  virtual void OnVScroll(UINT code, UINT pos, CWnd* scrollBar);
  virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  virtual void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  virtual void OnSettingChange(UINT flags, LPCWSTR section);
  virtual void OnShowWindow(BOOL show, UINT status);
  virtual void OnClose();
  virtual void OnSetFocus(CWnd* old);
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual UINT OnGetDlgCode();
  virtual void OnKillFocus(CWnd* next);
  virtual void OnCaptureChanged(CWnd* wnd);
  virtual void OnEnable(BOOL enable);
  virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);

  // ---- data exchange ----
  virtual void DoDataExchange(CDataExchange* dx);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // ---- operations ----
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
  }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_EXSTYLE)); }
  // Style changes with the SetWindowPos flags given (SWP_FRAMECHANGED and the like) when not 0.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  void GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
  void GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
  void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
  void ClientToScreen(LPRECT r) const;
  void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
  void ScreenToClient(LPRECT r) const;
  void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
  }
  void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
  void MoveWindow(LPCRECT r, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
  }
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int w, int h, UINT flags);
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(LPCRECT r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
  void ValidateRect(LPCRECT r) { ::ValidateRect(m_hWnd, r); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT r = nullptr, CRgn* region = nullptr, UINT flags = RDW_INVALIDATE | RDW_ERASE);
  // A temporary CDC for the client area; give it back with ReleaseDC.
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* dc);
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  void SetWindowText(LPCWSTR text) { ::SetWindowText(m_hWnd, text); }
  void GetWindowText(CString& text) const { text = CString(::GetWindowTextString(m_hWnd)); }
  int GetWindowText(LPWSTR buffer, int max) const { return ::GetWindowText(m_hWnd, buffer, max); }
  int GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
  void SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemText(m_hWnd, id, text); }
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const;
  CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  void CenterWindow(CWnd* alternateOwner = nullptr);
  int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK);

 protected:
  WNDPROC m_pfnSuper = nullptr;

 private:
  friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend struct AfxWndAccess;
  struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<CurrentMessage> m_messages;
  static BOOL ReflectTo(CWnd* child, LRESULT* result);
  [[gnu::noinline]] BOOL RouteNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  [[gnu::noinline]] BOOL RouteSystemMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  explicit CWnd(HWND placeholder) : m_hWnd(placeholder) {}
};

// The framework's window procedure for every bound window.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Temporary wrappers made by FromHandle while one message is handled are deleted when it returns.
// The scopes nest with the messages; one notes how many wrappers there were only when its message
// makes its first (most make none, and then enter and leave with a few stores).
class AfxTempScope {
 public:
  AfxTempScope();
  ~AfxTempScope();
  AfxTempScope(const AfxTempScope&) = delete;
  AfxTempScope& operator=(const AfxTempScope&) = delete;

 private:
  friend void afx::NoteNewTemp(afx::TempObjects& temps);
  void Release();  // what the message made

  afx::TempObjects& temps_;
  AfxTempScope* outer_;
  bool marked_ = false;
  std::size_t marks_[3];
};
