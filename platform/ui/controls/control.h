// Pieces shared by the standard controls' sources; not for use outside platform/ui/controls.
#pragma once

#include <string>

#include "platform/base/geometry.h"
#include "platform/ui/controls/commctrl.h"
#include "platform/ui/window.h"

namespace ctl {

// Each control keeps its state in a C++ object whose pointer sits in the window's first extra slot,
// made at WM_NCCREATE and deleted at WM_NCDESTROY. Controls subclassed by the framework still reach
// it, since the slot belongs to the window, not to the procedure.
inline constexpr int kStateSlot = 0;
inline constexpr int kExtraBytes = static_cast<int>(sizeof(LONG_PTR));

template <typename T>
T* StateOf(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtr(hwnd, kStateSlot));
}

// Handles creation and destruction of the state object; returns true when the message was one of
// them (with its result in `result`).
template <typename T>
bool ManageState(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtr(hwnd, kStateSlot, reinterpret_cast<LONG_PTR>(new T()));
    *result = DefWindowProc(hwnd, message, wParam, lParam);
    return true;
  }
  if (message == WM_NCDESTROY) {
    delete StateOf<T>(hwnd);
    SetWindowLongPtr(hwnd, kStateSlot, 0);
    *result = DefWindowProc(hwnd, message, wParam, lParam);
    return true;
  }
  return false;
}

inline DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// Asks the parent (or, for a window without one, the control itself) for its colours with a
// WM_CTLCOLOR* message; the DC comes back with the text colour, background colour and mode that
// the answer set. A null answer means the system's colours.
inline HBRUSH AskColors(HWND hwnd, HDC dc, UINT message) {
  HWND parent = GetParent(hwnd);
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessage(parent ? parent : hwnd, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  if (brush) return brush;
  return reinterpret_cast<HBRUSH>(DefWindowProc(hwnd, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
}

inline void NotifyCommand(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code), reinterpret_cast<LPARAM>(hwnd));
}

// Sends a WM_NOTIFY record to the parent after filling its header.
template <typename T>
LRESULT Notify(HWND hwnd, UINT code, T* record) {
  HWND parent = GetParent(hwnd);
  NMHDR* hdr = reinterpret_cast<NMHDR*>(record);
  hdr->hwndFrom = hwnd;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  hdr->code = code;
  if (!parent) return 0;
  return SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(record));
}

// Selects a font for the life of the object (null: the DC keeps its own).
class FontScope {
 public:
  FontScope(HDC dc, HFONT font) : dc_(dc), old_(font ? SelectObject(dc, font) : nullptr) {}
  ~FontScope() {
    if (old_) SelectObject(dc_, old_);
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// The cell height of a font (null: the system font), measured on a memory DC.
int FontHeight(HFONT font);

// Registers one of the standard controls' window classes.
void RegisterControlClass(LPCWSTR name, WNDPROC proc, int extraBytes, UINT style = CS_DBLCLKS);

inline POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// An opaque empty text fills with the background colour and makes no brush.
inline void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  const COLORREF old = SetBkColor(dc, color);
  ExtTextOut(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

// A one-pixel frame inside r.
inline void FrameSolid(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FrameRect(dc, &r, brush);
  DeleteObject(brush);
}

// The pop-ups' own message loop: timers, paints and posted messages are dispatched as usual while
// stylus messages go to `onStylus` with their screen point, and keys and the wheel to `onKey`,
// instead of to their windows. Runs until `done()` says so, or until WM_QUIT arrives (which is
// posted again for the outer loop).
template <typename OnStylus, typename Done, typename OnKey>
void RunPopupLoop(OnStylus&& onStylus, Done&& done, OnKey&& onKey) {
  while (!done()) {
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (IsStylusMessage(msg.message)) {
      onStylus(msg.message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : msg.message, msg.pt);
      continue;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_MOUSEWHEEL) {
      onKey(msg);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

}  // namespace ctl
