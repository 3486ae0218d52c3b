// Showing, hiding and placing windows, their rectangles and coordinates, and hit testing.
#include <algorithm>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/ui/screen.h"
#include "platform/ui/wndcore.h"

namespace ui {

void InsertChild(Window* parent, Window* w) {
  auto& c = parent->children;
  if (parent == S().desktop && !(w->exStyle & WS_EX_TOPMOST)) {
    // New top-level windows go on top of the ordinary ones, below the topmost (the task bar).
    auto it = std::find_if(c.begin(), c.end(), [](const Window* x) { return !(x->exStyle & WS_EX_TOPMOST); });
    c.insert(it, w);
  } else if (parent == S().desktop) {
    c.insert(c.begin(), w);
  } else {
    c.push_back(w);  // new children go to the bottom, so the first created is first in tab order
  }
}

void Unlink(Window* w) {
  if (!w->parent) return;
  auto& c = w->parent->children;
  c.erase(std::remove(c.begin(), c.end(), w), c.end());
}

}  // namespace ui

using namespace ui;

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = Get(hwnd);
  return w && IsVisibleChain(w) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = GetOrFail(hwnd);
  if (!w) return FALSE;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE && command != SW_MINIMIZE;
  if (show == wasVisible) {
    if (show && IsTopLevel(w) && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
        !(w->exStyle & WS_EX_NOACTIVATE) && S().active != w)
      SetActiveWindow(hwnd);
    return wasVisible ? TRUE : FALSE;
  }
  SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  w = Get(hwnd);
  if (!w) return wasVisible;
  if (show) {
    w->style |= WS_VISIBLE;
    w->frameDirty = true;
    InvalidateInternal(w, nullptr, true);
    if (IsTopLevel(w) && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
        !(w->exStyle & WS_EX_NOACTIVATE))
      SetActiveWindow(hwnd);
  } else {
    const RECT area = WindowRectScreen(w);
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (w->parent) ExposeScreenRect(w->parent, area);
    State& s = S();
    if (s.capture && (s.capture == w || IsChild(hwnd, s.capture->handle))) ReleaseCapture();
    if (s.active == w) ActivateNext(w);
  }
  if (IsTopLevel(w)) NotifyShell();
  return wasVisible ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = GetOrFail(hwnd);
  if (!w) return FALSE;
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
  if (enable) w->style &= ~static_cast<DWORD>(WS_DISABLED);
  else w->style |= WS_DISABLED;
  State& s = S();
  if (!enable && s.capture == w) ReleaseCapture();
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  if (Window* again = Get(hwnd); again && IsTopLevel(again)) NotifyShell();
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Get(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  Window* w = GetOrFail(hwnd);
  if (!w) return FALSE;
  const RECT oldScreen = WindowRectScreen(w);
  const RECT oldRect = w->rect;
  const RECT oldClient = ClientRect(w);
  const bool visible = IsVisibleChain(w);
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) OffsetRect(&r, x - r.left, y - r.top);
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(0, width);
    r.bottom = r.top + std::max(0, height);
  }
  bool zChanged = false;
  if (!(flags & SWP_NOZORDER) && w->parent) {
    auto& sib = w->parent->children;
    Unlink(w);
    if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    if (insertAfter == HWND_BOTTOM) {
      sib.push_back(w);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
      if (w->parent == S().desktop) InsertChild(w->parent, w);
      else sib.insert(sib.begin(), w);
    } else {
      Window* after = Get(insertAfter);
      auto it = std::find(sib.begin(), sib.end(), after);
      if (it == sib.end()) sib.insert(sib.begin(), w);
      else sib.insert(it + 1, w);
    }
    zChanged = true;
  }
  w->rect = r;
  const bool moved = oldRect.left != r.left || oldRect.top != r.top;
  const bool sized = RectWidth(oldRect) != RectWidth(r) || RectHeight(oldRect) != RectHeight(r);
  if (flags & SWP_FRAMECHANGED) w->frameDirty = true;
  const RECT newClient = ClientRect(w);
  const bool clientSized = !EqualRect(&oldClient, &newClient) ||
                           w->reportedClient.cx != newClient.right || w->reportedClient.cy != newClient.bottom;
  const bool redraw = !(flags & SWP_NOREDRAW);
  if (visible && redraw && (moved || sized || zChanged || (flags & SWP_FRAMECHANGED))) {
    if (w->parent) ExposeScreenRect(w->parent, oldScreen);
    w->frameDirty = true;
    InvalidateInternal(w, nullptr, true);
  }
  if (clientSized) {
    w->reportedClient = {newClient.right, newClient.bottom};
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                  MAKELPARAM(static_cast<WORD>(newClient.right), static_cast<WORD>(newClient.bottom)));
  }
  if (moved && Get(hwnd)) SendMessage(hwnd, WM_MOVE, 0, MakePointLParam(r.left + FrameInset(w), r.top + FrameInset(w)));
  if (!Get(hwnd)) return TRUE;
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  else if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if ((moved || sized) && IsTopLevel(Get(hwnd))) NotifyShell();
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Window* w = GetOrFail(hwnd);
  if (!w || !rect) return FALSE;
  *rect = WindowRectScreen(w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Window* w = GetOrFail(hwnd);
  if (!w || !rect) return FALSE;
  *rect = ClientRect(w);
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  Window* w = GetOrFail(hwnd);
  if (!w || !point) return FALSE;
  const POINT o = ClientOriginScreen(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  Window* w = GetOrFail(hwnd);
  if (!w || !point) return FALSE;
  const POINT o = ClientOriginScreen(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{0, 0};
  POINT b{0, 0};
  if (from) {
    Window* w = GetOrFail(from);
    if (!w) return 0;
    a = ClientOriginScreen(w);
  }
  if (to) {
    Window* w = GetOrFail(to);
    if (!w) return 0;
    b = ClientOriginScreen(w);
  }
  const int dx = a.x - b.x;
  const int dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

namespace ui {
// The deepest visible, enabled window under a screen point, skipping windows that answer
// WM_NCHITTEST with HTTRANSPARENT (static texts). Null over a disabled top-level window.
HWND HitTest(POINT pt) {
  State& s = S();
  if (!s.desktop) return nullptr;
  Window* parent = s.desktop;
  Window* found = nullptr;
  while (true) {
    Window* next = nullptr;
    std::vector<HWND> order;
    for (Window* c : parent->children) order.push_back(c->handle);
    for (HWND h : order) {
      Window* c = Get(h);
      if (!c || !(c->style & WS_VISIBLE)) continue;
      const RECT r = WindowRectScreen(c);
      if (!PtInRect(&r, pt)) continue;
      if (parent == s.desktop && (c->style & WS_DISABLED)) return nullptr;
      if (c->style & WS_DISABLED) break;  // a disabled child: its parent takes the input
      if (parent != s.desktop &&
          SendMessage(h, WM_NCHITTEST, 0, MakePointLParam(pt.x, pt.y)) == HTTRANSPARENT)
        continue;
      next = Get(h);
      break;
    }
    if (!next) break;
    found = next;
    const RECT client = ClientRectScreen(next);
    if (!PtInRect(&client, pt)) break;
    parent = next;
  }
  return found ? found->handle : nullptr;
}
}  // namespace ui

HWND WindowFromPoint(POINT screenPoint) { return HitTest(screenPoint); }

HWND ChildWindowFromPoint(HWND parent, POINT clientPoint) {
  Window* w = GetOrFail(parent);
  if (!w) return nullptr;
  const RECT client = ClientRect(w);
  if (!PtInRect(&client, clientPoint)) return nullptr;
  for (Window* c : w->children)
    if (PtInRect(&c->rect, clientPoint)) return c->handle;
  return parent;
}
