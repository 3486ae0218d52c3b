// Invalid areas, WM_PAINT generation, begin/end painting and window DCs on the screen surface.
// A window's invalid area is kept as one bounding rectangle: merging is cheap and never grows
// past the client area.
#include <algorithm>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/ui/screen.h"
#include "platform/ui/wndcore.h"

namespace ui {

// Records what each window has to repaint and hands out DCs clipped to what can be seen of it.
// InvalidateInternal and ExposeScreenRect note client areas and dirty frames in the Window,
// FindPaintTarget picks the next window with such a note, and BeginPaint takes the note and
// returns a DC for it. WM_PAINT is not stored anywhere: UpdateWindow and the message queue look
// for a target each time. DCs made here are listed in the shared windowDcs and have to come back
// through EndPaint or ReleaseDC, which delete them.
void ClearInvalid(Window* w) {
  w->hasInvalid = false;
  w->erase = false;
  w->frameDirty = false;
}

void InvalidateInternal(Window* w, const RECT* r, bool erase) {
  const RECT client = ClientRect(w);
  RECT area = client;
  if (r && !IntersectRect(&area, r, &client)) {
    if (FrameInset(w) > 0) w->frameDirty = true;
    return;
  }
  if (r == nullptr && FrameInset(w) > 0) w->frameDirty = true;
  const bool had = w->hasInvalid;
  if (!IsRectEmpty(&area)) {
    if (w->hasInvalid) UnionRect(&w->invalid, &w->invalid, &area);
    else w->invalid = area;
    w->hasInvalid = true;
    w->erase = w->erase || erase;
  }
  // The invalid area is one bounding rectangle: grown, it reaches past what the children were told
  // of (two boxes closed one after the other uncover two places, and the rectangle spans both), and
  // what the window paints there the children must paint again.
  InvalidateChildren(w, had ? w->invalid : area, erase);
}

void InvalidateChildren(Window* w, const RECT& area, bool erase) {
  if (ClipsChildren(w)) return;
  for (Window* c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    RECT inChild;
    if (!IntersectRect(&inChild, &area, &c->rect)) continue;
    if (FrameInset(c) > 0) c->frameDirty = true;
    const int inset = FrameInset(c);
    OffsetRect(&inChild, -(c->rect.left + inset), -(c->rect.top + inset));
    InvalidateInternal(c, &inChild, erase);
  }
}

void ExposeScreenRect(Window* root, const RECT& screen) {
  if (!root || !(root->style & WS_VISIBLE)) return;
  RECT inRoot = screen;
  const RECT whole = WindowRectScreen(root);
  if (!IntersectRect(&inRoot, &inRoot, &whole)) return;
  if (FrameInset(root) > 0) root->frameDirty = true;
  const POINT o = ClientOriginScreen(root);
  RECT local = inRoot;
  OffsetRect(&local, -o.x, -o.y);
  const RECT client = ClientRect(root);
  RECT clipped;
  if (IntersectRect(&clipped, &local, &client)) {
    if (root->hasInvalid) {
      UnionRect(&root->invalid, &root->invalid, &clipped);
      InvalidateChildren(root, root->invalid, true);
    } else {
      root->invalid = clipped;
    }
    root->hasInvalid = true;
    root->erase = true;
  }
  for (Window* c : root->children) ExposeScreenRect(c, screen);
}

namespace {
// A parent comes before its children, so that its painting cannot cover what they have already
// drawn. A hidden window hides its whole subtree from the search.
Window* FindPaint(Window* w) {
  if (!(w->style & WS_VISIBLE)) return nullptr;
  if (w->hasInvalid || w->frameDirty) return w;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
    if (Window* found = FindPaint(*it)) return found;
  return nullptr;
}
}  // namespace

HWND FindPaintTarget(HWND within) {
  if (S().paintsHeld) return nullptr;
  Window* root = within ? Get(within) : S().desktop;
  if (!root || !IsVisibleChain(root)) return nullptr;
  Window* found = FindPaint(root);
  return found ? found->handle : nullptr;
}

namespace {
// A device context on the screen that may draw in `rects` (screen units); the screen hears where,
// when it is made and again when it goes, so that a host shows only what may have changed.
HDC MakeScreenDc(POINT origin, std::span<const RECT> rects) {
  HDC dc = CreateSurfaceDC(DeviceScreen::GetSurface(), origin, rects);
  if (!dc) return nullptr;
  RECT bounds{};
  for (const RECT& r : rects) UnionRect(&bounds, &bounds, &r);
  DeviceScreen::Touch(bounds);
  S().windowDcs.push_back({dc, bounds});
  return dc;
}

HDC MakeWindowDc(Window* w, bool client, const RECT* limitScreen) {
  std::vector<RECT> rects = VisibleRects(w, client);
  if (limitScreen) IntersectRects(rects, *limitScreen);
  const POINT origin = client ? ClientOriginScreen(w) : WindowOriginScreen(w);
  return MakeScreenDc(origin, rects);
}

bool ForgetDc(HDC dc) {
  auto& dcs = S().windowDcs;
  const auto it = std::find_if(dcs.begin(), dcs.end(), [&](const State::ScreenDc& d) { return d.dc == dc; });
  if (it == dcs.end()) return false;
  // Whatever it drew after the screen was last shown is still to be shown.
  DeviceScreen::Touch(it->bounds);
  dcs.erase(it);
  DeleteDC(dc);
  return true;
}
}  // namespace

}  // namespace ui

using namespace ui;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    if (S().desktop) InvalidateInternal(S().desktop, nullptr, erase != FALSE);
    // The top-level windows are marked separately because the call above would stop at a desktop
    // with WS_CLIPCHILDREN.
    for (Window* t : S().desktop ? S().desktop->children : std::vector<Window*>{}) InvalidateInternal(t, nullptr, erase != FALSE);
    return TRUE;
  }
  Window* w = GetOrFail(hwnd);
  if (!w) return FALSE;
  InvalidateInternal(w, rect, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Window* w = GetOrFail(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    ClearInvalid(w);
    return TRUE;
  }
  if (w->hasInvalid) {
    RECT u;
    UnionRect(&u, &w->invalid, rect);
    // One rectangle cannot have a piece cut out, so the area is dropped only if rect covers it
    // all. Validating (0,0,50,20) of (0,0,50,50) changes nothing.
    if (EqualRect(&u, rect)) {
      w->hasInvalid = false;
      w->erase = false;
    }
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  Window* w = GetOrFail(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->hasInvalid ? w->invalid : RECT{};
  return w->hasInvalid ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = GetOrFail(hwnd);
  if (!w) return FALSE;
  // Paints the window and then its children, each that needs it, now.
  for (int guard = 0; guard < 10000; ++guard) {
    HWND target = FindPaintTarget(hwnd);
    if (!target) break;
    SendMessage(target, WM_PAINT, 0, 0);
    // The handler may have destroyed the window, so it is looked up again. Clearing keeps a
    // handler that never calls BeginPaint from being picked again and again.
    if (Window* t = Get(target)) ClearInvalid(t);
  }
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags) {
  Window* w = hwnd ? GetOrFail(hwnd) : S().desktop;
  if (!w) return FALSE;
  RECT box;
  const RECT* r = rect;
  // A region counts as its bounding box and takes the place of rect; an empty one leaves rect in
  // force.
  if (region && GetRgnBox(region, &box) != NULLREGION) r = &box;
  if (flags & RDW_INVALIDATE) {
    InvalidateInternal(w, r, (flags & RDW_ERASE) != 0);
    if (flags & RDW_ALLCHILDREN)
      for (Window* c : w->children) InvalidateInternal(c, nullptr, (flags & RDW_ERASE) != 0);
    if (flags & RDW_FRAME) w->frameDirty = FrameInset(w) > 0;
  }
  if (flags & RDW_VALIDATE) ClearInvalid(w);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(w->handle);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  Window* w = GetOrFail(hwnd);
  if (!w || !paint) return nullptr;
  *paint = PAINTSTRUCT{};
  if (w->frameDirty) {
    // Reset before sending, so that a nested BeginPaint does not send it again. The handler may
    // destroy the window, which is why w is fetched anew.
    w->frameDirty = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    w = Get(hwnd);
    if (!w) return nullptr;
  }
  const bool erase = w->erase;
  // Stays empty when only the frame was dirty, and the DC is then limited to an empty area.
  RECT area{};
  if (w->hasInvalid) area = w->invalid;
  w->hasInvalid = false;
  w->erase = false;
  paint->rcPaint = area;
  RECT screenArea = area;
  const POINT o = ClientOriginScreen(w);
  OffsetRect(&screenArea, o.x, o.y);
  paint->hdc = MakeWindowDc(w, true, &screenArea);
  // fErase is TRUE when the handler answered 0, which leaves the background to the painting code.
  if (erase && paint->hdc) paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
  return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) ForgetDc(paint->hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd) {
    const RECT screen = DeviceScreen::Bounds();
    return MakeScreenDc({0, 0}, std::span<const RECT>(&screen, 1));
  }
  Window* w = GetOrFail(hwnd);
  return w ? MakeWindowDc(w, true, nullptr) : nullptr;
}

HDC GetWindowDC(HWND hwnd) {
  Window* w = hwnd ? GetOrFail(hwnd) : S().desktop;
  return w ? MakeWindowDc(w, false, nullptr) : nullptr;
}

int ReleaseDC(HWND, HDC hdc) { return ForgetDc(hdc) ? 1 : 0; }

void WindowSystem::KeepChildrenOutOfPaint(HWND hwnd) {
  if (Window* w = GetOrFail(hwnd)) w->clipsChildren = true;
}
