// The default window procedure and the desktop window.
#include <algorithm>

#include "platform/base/geometry.h"
#include "platform/base/ustring.h"
#include "platform/ui/wndcore.h"

namespace ui {

// Supplies the behaviour a window gets for messages its own procedure passes on: text storage,
// frame, background, control colours and closing. DefWindowProc looks up the Window record and
// answers from it, so the text WM_SETTEXT stores is what WM_GETTEXT reads back. ClassBrush
// resolves the class background that WM_ERASEBKGND fills with, and the desktop class relies on
// that, its procedure adding nothing of its own.
HBRUSH ClassBrush(HBRUSH brush) {
  // (HBRUSH)(COLOR_x + 1) names a system colour.
  const auto v = reinterpret_cast<std::uintptr_t>(brush);
  // The added one keeps 0 free for "no brush": value 1 means colour 0, and values above
  // SYSCOLOR_COUNT are taken as real handles.
  if (v > 0 && v <= static_cast<std::uintptr_t>(SYSCOLOR_COUNT)) return GetSysColorBrush(static_cast<int>(v) - 1);
  return brush;
}

namespace {

// Works from the outside in: each ring drawn shrinks r, so that the next one lands inside it.
void DrawFrame(HWND hwnd, Window* w) {
  if (FrameInset(w) == 0) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  // A window DC has its origin at the window's own corner, so the rectangle starts at 0,0 and not
  // at the screen position.
  RECT r{0, 0, RectWidth(w->rect), RectHeight(w->rect)};
  if (w->style & (WS_BORDER | WS_DLGFRAME)) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (w->exStyle & WS_EX_DLGMODALFRAME) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (w->exStyle & WS_EX_CLIENTEDGE) {
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  }
  if (w->exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  ReleaseDC(hwnd, dc);
}

LRESULT CtlColor(UINT message, WPARAM wParam) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_STATICTEXT));
  SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_STATIC));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_STATIC));
}

}  // namespace
}  // namespace ui

using namespace ui;

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A resource number in lpszName is not a pointer and must not be read as text.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      w->text = text ? std::u16string(text) : std::u16string();
      if (IsTopLevel(w)) NotifyShell();
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      if (!buffer || wParam == 0) return 0;
      WideCopy(buffer, wParam, w->text);
      // The count leaves out the terminator: ten characters into a buffer of four report 3.
      return static_cast<LRESULT>(std::min<std::size_t>(w->text.size(), wParam - 1));
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_NCPAINT:
      DrawFrame(hwnd, w);
      return 0;
    case WM_ERASEBKGND: {
      HBRUSH brush = ClassBrush(w->cls->background);
      if (!brush) return 0;
      RECT r = ClientRect(w);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      return 1;
    }
    case WM_PAINT: {
      // The empty pair validates the update region; without it WM_PAINT would keep coming back.
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return CtlColor(message, wParam);
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    default:
      return 0;
  }
}

namespace ui {
namespace {
LRESULT CALLBACK_Desktop(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}
}  // namespace

void RegisterDesktopClass() {
  WNDCLASSW wc;
  wc.lpfnWndProc = CALLBACK_Desktop;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BACKGROUND + 1));
  wc.lpszClassName = u"DesktopExplorerWindow";
  RegisterClass(&wc);
}
}  // namespace ui
