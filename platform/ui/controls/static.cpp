// "Static": a text (left, centred or right, wrapped or on one line), a filled rectangle or a bitmap,
// in the colours the parent answers to WM_CTLCOLORSTATIC. Transparent to the stylus unless
// SS_NOTIFY, which reports taps with STN_CLICKED.
#include "platform/ui/controls/static.h"

#include "platform/ui/controls/control.h"

namespace ctl {
namespace {

struct StaticState {
  HFONT font = nullptr;
  HBITMAP image = nullptr;  // not owned, as the platform's STM_SETIMAGE leaves it to the caller
};

UINT TextFormat(DWORD style) {
  UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  switch (style & 0x1F) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP: format |= DT_SINGLELINE; break;
    default: format |= DT_WORDBREAK; break;
  }
  // A centred image style on a text centres one line vertically.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  return format;
}

// The part of r (client coordinates) that the ancestors' client areas leave visible: a text is
// laid out there, so that one the parent's edge would cut is drawn smaller instead.
RECT ShownPart(HWND hwnd, RECT r) {
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  for (HWND w = hwnd, p = GetParent(w); p && (StyleOf(w) & WS_CHILD); w = p, p = GetParent(p)) {
    RECT client;
    GetClientRect(p, &client);
    MapWindowPoints(p, nullptr, reinterpret_cast<POINT*>(&client), 2);
    if (!IntersectRect(&r, &r, &client)) return RECT{};
  }
  MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void Paint(HWND hwnd, StaticState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT r;
  GetClientRect(hwnd, &r);
  const DWORD style = StyleOf(hwnd);
  const DWORD kind = style & 0x1F;
  if (kind == SS_BLACKRECT || kind == SS_GRAYRECT || kind == SS_WHITERECT) {
    const int color = kind == SS_BLACKRECT ? COLOR_WINDOWFRAME : kind == SS_GRAYRECT ? COLOR_BTNSHADOW : COLOR_WINDOW;
    FillRect(dc, &r, GetSysColorBrush(color));
    EndPaint(hwnd, &ps);
    return;
  }
  HBRUSH brush = AskColors(hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &r, brush);
  RECT inner = r;
  if (style & SS_SUNKEN) DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if (kind == SS_BITMAP) {
    BITMAP bm;
    if (st->image && GetObject(st->image, sizeof bm, &bm)) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, st->image);
      int x = inner.left, y = inner.top;
      if (style & SS_CENTERIMAGE) {
        x += (RectWidth(inner) - bm.bmWidth) / 2;
        y += (RectHeight(inner) - bm.bmHeight) / 2;
      }
      BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
    }
  } else {
    const std::u16string text = GetWindowTextString(hwnd);
    if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    FontScope font(dc, st->font);
    RECT shown = ShownPart(hwnd, inner);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), IsRectEmpty(&shown) ? &inner : &shown, TextFormat(style));
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK_Static(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ManageState<StaticState>(hwnd, message, wParam, lParam, &result)) return result;
  StaticState* st = StateOf<StaticState>(hwnd);
  if (!st) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);
    case WM_SETTEXT:
      result = DefWindowProc(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case STM_SETIMAGE: {
      if (wParam != IMAGE_BITMAP) return 0;
      HBITMAP old = st->image;
      st->image = reinterpret_cast<HBITMAP>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(st->image) : 0;
    case WM_NCHITTEST:
      return (StyleOf(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyCommand(hwnd, STN_DBLCLK);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      return 1;  // the paint fills the whole control
    case WM_PAINT:
      Paint(hwnd, st);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterStaticClass() {
  RegisterControlClass(WC_STATIC, CALLBACK_Static, kExtraBytes);
}

}  // namespace ctl
