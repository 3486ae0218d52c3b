// The window tree: window classes, creation and destruction, and the fields of a window.
// (Placement is in placement.cpp, focus and capture in focus.cpp, the reset in windowsystem.cpp.)
#include <algorithm>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/ui/screen.h"
#include "platform/ui/wndcore.h"

namespace ui {

// A plain pointer, set before any constructor runs: S() is a test and a load.
State* g_state = nullptr;

State& MakeState() {
  // Never destroyed, so that windows owned by global objects can still go at exit.
  if (!g_state) g_state = new State;
  return *g_state;
}

Window* FindWindowOf(HWND hwnd) {
  State& s = S();
  auto it = s.windows.find(hwnd);
  if (it == s.windows.end()) return nullptr;
  s.RecentSlot(hwnd) = {hwnd, it->second.get()};
  return it->second.get();
}

void FailDeadWindow() { SetLastError(ERROR_INVALID_WINDOW_HANDLE); }

Window* Get(HWND hwnd) { return LookUp(hwnd); }

Window* GetOrFail(HWND hwnd) { return LookUpOrFail(hwnd); }

bool IsTopLevel(const Window* w) { return w && w->parent == S().desktop; }

// Climbs until the parent is the desktop. The desktop has no parent, so it comes back as itself,
// which callers looking for an owner must allow for.
Window* TopLevelOf(Window* w) {
  while (w && w->parent && w->parent != S().desktop) w = w->parent;
  return w;
}

// The walk includes the window and the desktop, so one hidden ancestor hides the whole subtree. A
// null window counts as visible.
bool IsVisibleChain(const Window* w) {
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

// Pixels between window edge and client area, equal on all four sides. WS_BORDER together with
// WS_DLGFRAME counts once, so a child with both and WS_EX_CLIENTEDGE has an inset of 1 + 2 = 3.
int FrameInset(const Window* w) {
  if (!w || !w->parent || IsTopLevel(w)) return 0;  // the device draws no frames round top-level windows
  int inset = 0;
  if (w->style & WS_BORDER) inset += 1;
  if ((w->style & WS_DLGFRAME) && !(w->style & WS_BORDER)) inset += 1;
  if (w->exStyle & WS_EX_CLIENTEDGE) inset += 2;
  if (w->exStyle & WS_EX_STATICEDGE) inset += 1;
  if (w->exStyle & WS_EX_DLGMODALFRAME) inset += 1;
  return inset;
}

// A window's rect is relative to its parent's client area, so this and ClientOriginScreen call
// each other up the tree until a window without a parent is reached. A child at 10,20 in a
// top-level window at 0,26 starts at 10,46 on the screen.
POINT WindowOriginScreen(const Window* w) {
  if (!w->parent) return {w->rect.left, w->rect.top};
  const POINT p = ClientOriginScreen(w->parent);
  return {p.x + w->rect.left, p.y + w->rect.top};
}

POINT ClientOriginScreen(const Window* w) {
  const POINT p = WindowOriginScreen(w);
  const int inset = FrameInset(w);
  return {p.x + inset, p.y + inset};
}

RECT WindowRectScreen(const Window* w) {
  const POINT p = WindowOriginScreen(w);
  return {p.x, p.y, p.x + RectWidth(w->rect), p.y + RectHeight(w->rect)};
}

// Clamped at zero, so a window smaller than its own frame has an empty client area and not a
// negative one.
RECT ClientRect(const Window* w) {
  const int inset = FrameInset(w);
  return {0, 0, std::max<LONG>(0, RectWidth(w->rect) - 2 * inset), std::max<LONG>(0, RectHeight(w->rect) - 2 * inset)};
}

RECT ClientRectScreen(const Window* w) {
  RECT r = ClientRect(w);
  const POINT p = ClientOriginScreen(w);
  OffsetRect(&r, p.x, p.y);
  return r;
}

void SubtractRect(std::vector<RECT>& rects, const RECT& cut) {
  if (IsRectEmpty(&cut)) return;
  // Most windows above another one lie beside it: nothing to cut, nothing to copy.
  RECT overlap;
  if (std::none_of(rects.begin(), rects.end(), [&](const RECT& r) { return IntersectRect(&overlap, &r, &cut); })) return;
  std::vector<RECT> out;
  out.reserve(rects.size() + 4);
  for (const RECT& r : rects) {
    RECT i;
    if (!IntersectRect(&i, &r, &cut)) {
      out.push_back(r);
      continue;
    }
    if (r.top < i.top) out.push_back({r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back({r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back({r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back({i.right, i.top, r.right, i.bottom});
  }
  rects.swap(out);
}

void IntersectRects(std::vector<RECT>& rects, const RECT& with) {
  std::size_t kept = 0;
  for (const RECT& r : rects) {
    RECT i;
    if (IntersectRect(&i, &r, &with)) rects[kept++] = i;
  }
  rects.resize(kept);
}

std::vector<RECT> VisibleRects(const Window* w, bool client) {
  if (!IsVisibleChain(w)) return {};
  RECT r = client ? ClientRectScreen(w) : WindowRectScreen(w);
  for (const Window* a = w->parent; a; a = a->parent) {
    const RECT c = ClientRectScreen(a);
    if (!IntersectRect(&r, &r, &c)) return {};
  }
  const RECT screen = DeviceScreen::Bounds();
  if (!IntersectRect(&r, &r, &screen)) return {};
  std::vector<RECT> rects{r};
  // Windows above this one (and above each of its ancestors) cover it.
  for (const Window* x = w; x->parent; x = x->parent) {
    for (const Window* s : x->parent->children) {
      if (s == x) break;
      if (s->style & WS_VISIBLE) SubtractRect(rects, WindowRectScreen(s));
    }
  }
  if (ClipsChildren(w))
    for (const Window* c : w->children)
      if (c->style & WS_VISIBLE) SubtractRect(rects, WindowRectScreen(c));
  return rects;
}

// ---- classes ----------------------------------------------------------------------------------------

namespace {

// Accepts an atom passed in place of a name, as Win32 does, and otherwise compares names without
// regard to case. The result shares ownership, so it stays valid if the class is unregistered
// meanwhile.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name) {
  if (!name) return nullptr;
  auto& classes = S().classes;
  if (IS_INTRESOURCE(name)) {
    const auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
    for (auto& c : classes)
      if (c->atom == atom) return c;
    return nullptr;
  }
  const std::u16string_view n{name};
  for (auto& c : classes)
    if (WideCompareNoCase(c->name, n) == 0) return c;
  return nullptr;
}


}  // namespace

}  // namespace ui

using namespace ui;

ATOM RegisterClass(const WNDCLASSW* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The lookup ignores case, so a name that differs from a registered one in case alone is also a
  // duplicate.
  if (FindClass(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // Tested after the argument and duplicate checks, so those errors are still reported as
  // themselves while registrations are set to fail.
  if (S().classFault) {
    SetLastError(S().classFault);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  c->name = wc->lpszClassName;
  c->atom = S().nextAtom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->instance = wc->hInstance;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  c->wndExtra = std::max(0, wc->cbWndExtra);
  S().classes.push_back(c);
  return c->atom;
}

BOOL UnregisterClass(LPCWSTR className, HINSTANCE) {
  auto c = FindClass(className);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  auto& classes = S().classes;
  // Takes the class out of the list alone. Windows already made from it hold their own shared
  // pointer and go on working.
  classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCWSTR className, WNDCLASSW* wc) {
  auto c = FindClass(className);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (wc) {
    *wc = WNDCLASSW{};
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbWndExtra = c->wndExtra;
    wc->hInstance = c->instance;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    // Points into the class record and is not a copy, so it is good only as long as that record
    // lives.
    wc->lpszClassName = c->name.c_str();
  }
  return TRUE;
}

std::u16string GetClassNameString(HWND hwnd) {
  Window* w = GetOrFail(hwnd);
  return w ? w->cls->name : std::u16string{};
}

int GetClassName(HWND hwnd, LPWSTR buffer, int max) {
  Window* w = GetOrFail(hwnd);
  if (!w || !buffer || max <= 0) return 0;
  WideCopy(buffer, static_cast<std::size_t>(max), w->cls->name);
  return static_cast<int>(WideLength(buffer));
}

// The handles serve as identities: IDC_WAIT gets one of its own, and all other names share the
// second.
HCURSOR LoadCursor(HINSTANCE, LPCWSTR name) {
  static HCURSOR__ cursors[2];
  return name == IDC_WAIT ? &cursors[1] : &cursors[0];
}

HCURSOR SetCursor(HCURSOR cursor) {
  static HCURSOR current = nullptr;
  HCURSOR old = current;
  current = cursor;
  return old;
}

// ---- creation -----------------------------------------------------------------------------------------

namespace ui {

namespace {

void SendSizeAndMove(Window* w) {
  const HWND h = w->handle;
  const RECT c = ClientRect(w);
  // Recorded before sending, so that a SetWindowPos made inside the WM_SIZE handler compares with
  // the size being reported now.
  w->reportedClient = {c.right, c.bottom};
  SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
  if (Window* again = Get(h)) {
    const POINT o = ClientOriginScreen(again);
    POINT p = o;
    // A child reports its client origin relative to its parent's client area, a top-level window
    // in screen coordinates.
    if (again->parent && again->parent != S().desktop) {
      const POINT po = ClientOriginScreen(again->parent);
      p = {o.x - po.x, o.y - po.y};
    }
    SendMessage(h, WM_MOVE, 0, MakePointLParam(p.x, p.y));
  }
}

}  // namespace

HWND CreateWindowInternal(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param,
                          const CreationExtras& extras) {
  State& s = S();
  auto cls = FindClass(className);
  if (!cls) {
    Trace("%s: no window class %S. Err: %d", "CreateWindowEx",
          className && !IS_INTRESOURCE(className) ? className : u"(atom)", ERROR_CLASS_DOES_NOT_EXIST);
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  Window* parent = nullptr;
  if (parentHandle) {
    parent = Get(parentHandle);
    if (!parent) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  }
  if ((style & WS_CHILD) && !parent) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->handle = reinterpret_cast<HWND>(s.nextHandle);
  s.nextHandle += 4;
  w->cls = cls;
  w->proc = cls->proc;
  w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
  w->exStyle = exStyle;
  w->instance = instance;
  const int extraBytes = std::max(cls->wndExtra, extras.extraBytes);
  w->extra.assign(static_cast<std::size_t>(extraBytes + static_cast<int>(sizeof(LONG_PTR)) - 1) / sizeof(LONG_PTR), 0);
  const bool child = (style & WS_CHILD) != 0;
  if (child) {
    w->parent = parent;
    w->id = reinterpret_cast<UINT_PTR>(menu);
  } else {
    w->parent = s.desktop ? s.desktop : nullptr;
    w->owner = parent ? TopLevelOf(parent) : nullptr;
    if (w->owner == s.desktop) w->owner = nullptr;
  }
  if (x == CW_USEDEFAULT) x = 0;
  if (y == CW_USEDEFAULT) y = 0;
  if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
    const RECT work = DeviceScreen::WorkArea();
    if (!child && width == CW_USEDEFAULT) {
      x = work.left;
      y = work.top;
    }
    width = width == CW_USEDEFAULT ? RectWidth(work) : width;
    height = height == CW_USEDEFAULT ? RectHeight(work) : height;
  }
  w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
  w->frameDirty = true;
  const HWND h = w->handle;
  s.windows.emplace(h, std::move(owned));
  if (w->parent) InsertChild(w->parent, w);

  if (extras.prepare) extras.prepare(h);
  if (s.creationHook) {
    auto hook = std::move(s.creationHook);
    s.creationHook = nullptr;
    hook(h);
  }
  CREATESTRUCTW cs;
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parentHandle;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = cls->name.c_str();
  cs.dwExStyle = exStyle;
  if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!Get(h)) return nullptr;
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  Window* again = Get(h);
  if (!again) return nullptr;
  SendSizeAndMove(again);
  if ((style & WS_VISIBLE) && Get(h)) ShowWindow(h, SW_SHOW);
  return Get(h) ? h : nullptr;
}

}  // namespace ui

HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowInternal(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                              param, {});
}

// ---- destruction --------------------------------------------------------------------------------------

namespace ui {

// Chooses who becomes active after a window is destroyed or hidden: its owner if that is visible,
// else the topmost visible window that accepts activation. WS_EX_NOACTIVATE keeps the task bar
// from being chosen. The shell is notified even when there is no candidate, since the caption
// shown may have changed.
void ActivateNext(Window* gone) {
  State& s = S();
  if (!s.desktop) return;
  Window* next = nullptr;
  if (gone->owner && IsVisibleChain(gone->owner) && Get(gone->owner->handle)) next = gone->owner;
  if (!next)
    for (Window* t : s.desktop->children)
      if ((t->style & WS_VISIBLE) && !(t->exStyle & WS_EX_NOACTIVATE)) {
        next = t;
        break;
      }
  if (next) SetActiveWindow(next->handle);
  NotifyShell();
}

namespace {

// Sends WM_DESTROY from the top down, so a parent hears it while its children still exist. Marking
// each child first makes a DestroyWindow call on it from a handler return at once and not start a
// second destruction.
void SendDestroyTree(HWND h) {
  SendMessage(h, WM_DESTROY, 0, 0);
  Window* w = Get(h);
  if (!w) return;
  std::vector<HWND> kids;
  for (Window* c : w->children) kids.push_back(c->handle);
  for (HWND k : kids) {
    if (Window* c = Get(k)) {
      c->destroying = true;
      SendDestroyTree(k);
    }
  }
}

void FinalDestroy(HWND h) {
  Window* w = Get(h);
  if (!w) return;
  std::vector<HWND> kids;
  for (Window* c : w->children) kids.push_back(c->handle);
  for (HWND k : kids) FinalDestroy(k);
  w = Get(h);
  if (!w) return;
  SendMessage(h, WM_NCDESTROY, 0, 0);
  w = Get(h);
  if (!w) return;
  State& s = S();
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [h](const Timer& t) { return t.hwnd == h; }),
                 s.timers.end());
  if (s.capture == w) s.capture = nullptr;
  if (s.releaseAfterUp == w) s.releaseAfterUp = nullptr;
  if (s.focus == w) s.focus = nullptr;
  if (s.lastDown.target == h) s.lastDown.valid = false;
  const bool wasActive = s.active == w;
  if (wasActive) s.active = nullptr;
  for (auto& [handle, other] : s.windows)
    if (other->owner == w) other->owner = nullptr;
  Unlink(w);
  auto listeners = s.destroyListeners;
  auto node = std::move(s.windows[h]);
  s.windows.erase(h);
  if (s.RecentSlot(h).handle == h) s.RecentSlot(h) = {};
  for (auto& l : listeners) l(h);
  if (wasActive) ActivateNext(node.get());
}

}  // namespace
}  // namespace ui

BOOL DestroyWindow(HWND hwnd) {
  Window* w = GetOrFail(hwnd);
  if (!w) return FALSE;
  // A second call during destruction, for instance from a WM_DESTROY handler, counts as success
  // and does nothing.
  if (w->destroying) return TRUE;
  w->destroying = true;
  State& s = S();
  // Owned windows go first.
  std::vector<HWND> owned;
  // Collected first, because destroying a window erases entries from the map being walked.
  for (auto& [h, other] : s.windows)
    if (other->owner == w) owned.push_back(h);
  for (HWND o : owned) DestroyWindow(o);
  w = Get(hwnd);
  if (!w) return TRUE;
  if (w->style & WS_VISIBLE) {
    const RECT area = WindowRectScreen(w);
    // The bit is cleared before the area is exposed, so that this window no longer counts as
    // covering what lies under it.
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (w->parent) ExposeScreenRect(w->parent, area);
  }
  SendDestroyTree(hwnd);
  FinalDestroy(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Get(hwnd) != nullptr; }

// True for descendants at any depth, but not for the window itself. The desktop is not accepted as
// a parent here.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* p = Get(parent);
  Window* w = Get(hwnd);
  if (!p || !w) return FALSE;
  for (Window* a = w->parent; a && a != S().desktop; a = a->parent) {
    if (a == p) return TRUE;
    if (IsTopLevel(a)) break;
  }
  return FALSE;
}

HWND GetParent(HWND hwnd) {
  Window* w = LookUpOrFail(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent ? w->parent->handle : nullptr;
  return w->owner ? w->owner->handle : nullptr;
}

// A null parent means the desktop. The rect is kept and now counts from the new parent's client
// area, so the window may jump on the screen, which is why the old area is exposed before the
// move. The style bits stay as they are.
HWND SetParent(HWND hwnd, HWND parent) {
  Window* w = GetOrFail(hwnd);
  if (!w) return nullptr;
  Window* p = parent ? GetOrFail(parent) : S().desktop;
  if (!p) return nullptr;
  HWND old = w->parent ? w->parent->handle : nullptr;
  const bool visible = (w->style & WS_VISIBLE) != 0;
  if (visible) {
    const RECT area = WindowRectScreen(w);
    if (w->parent) ExposeScreenRect(w->parent, area);
  }
  Unlink(w);
  w->parent = p;
  InsertChild(p, w);
  if (visible) InvalidateInternal(w, nullptr, true);
  return old;
}

HWND GetDesktopWindow() { return S().desktop ? S().desktop->handle : nullptr; }

HWND GetWindow(HWND hwnd, UINT relation) {
  Window* w = GetOrFail(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->handle;
  if (relation == GW_OWNER) return w->owner ? w->owner->handle : nullptr;
  // Sibling relations need a parent, so the desktop gives null for them. Next means lower in the
  // z-order and previous means higher.
  if (!w->parent) return nullptr;
  const auto& sib = w->parent->children;
  const auto it = std::find(sib.begin(), sib.end(), w);
  switch (relation) {
    case GW_HWNDFIRST: return sib.front()->handle;
    case GW_HWNDLAST: return sib.back()->handle;
    case GW_HWNDNEXT: return (it + 1) != sib.end() ? (*(it + 1))->handle : nullptr;
    case GW_HWNDPREV: return it != sib.begin() ? (*(it - 1))->handle : nullptr;
    default: return nullptr;
  }
}

// Looks at direct children only. If several share an id, the first in the children list wins.
HWND GetDlgItem(HWND dialog, int id) {
  Window* w = GetOrFail(dialog);
  if (!w) return nullptr;
  for (Window* c : w->children)
    if (static_cast<int>(c->id) == id) return c->handle;
  SetLastError(ERROR_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = LookUpOrFail(hwnd);
  return w ? static_cast<int>(w->id) : 0;
}

namespace {
// Goes depth first over a copy of the handles, since the callback may destroy windows, and skips
// those that have gone. FALSE from the callback passes up through every level and ends the whole
// walk.
BOOL EnumChildren(Window* w, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> kids;
  for (Window* c : w->children) kids.push_back(c->handle);
  for (HWND k : kids) {
    if (!Get(k)) continue;
    if (!proc(k, lParam)) return FALSE;
    if (Window* c = Get(k))
      if (!EnumChildren(c, proc, lParam)) return FALSE;
  }
  return TRUE;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  Window* w = parent ? GetOrFail(parent) : S().desktop;
  if (!w || !proc) return FALSE;
  // The result is dropped on purpose of the contract here: a walk that the callback stopped early
  // still returns TRUE.
  EnumChildren(w, proc, lParam);
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!S().desktop || !proc) return FALSE;
  std::vector<HWND> tops;
  for (Window* c : S().desktop->children) tops.push_back(c->handle);
  for (HWND t : tops)
    if (Get(t) && !proc(t, lParam)) break;
  return TRUE;
}

// ---- fields ---------------------------------------------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Window* w = LookUpOrFail(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(GetParent(hwnd));
    case GWL_ID: return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWL_USERDATA: return w->userData;
    default: break;
  }
  if (index >= 0 && static_cast<std::size_t>(index) / sizeof(LONG_PTR) < w->extra.size())
    return w->extra[static_cast<std::size_t>(index) / sizeof(LONG_PTR)];
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Window* w = GetOrFail(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWL_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWL_ID: w->id = static_cast<UINT_PTR>(value); return old;
    case GWL_USERDATA: w->userData = value; return old;
    case GWL_HWNDPARENT: {
      Window* o = Get(reinterpret_cast<HWND>(value));
      if (!(w->style & WS_CHILD)) w->owner = o ? TopLevelOf(o) : nullptr;
      return old;
    }
    case GWL_STYLE: {
      const DWORD before = w->style;
      w->style = static_cast<DWORD>(value);
      if ((before ^ w->style) & WS_VISIBLE) {
        // The visibility bit set directly: repaint what appears, or what was under what went.
        if (w->style & WS_VISIBLE) {
          InvalidateInternal(w, nullptr, true);
        } else {
          w->style |= WS_VISIBLE;
          const RECT area = WindowRectScreen(w);
          w->style &= ~static_cast<DWORD>(WS_VISIBLE);
          if (w->parent) ExposeScreenRect(w->parent, area);
        }
        if (IsTopLevel(w)) NotifyShell();
      }
      if (before != w->style) {
        w->frameDirty = true;
        SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), 0);
      }
      return old;
    }
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      w->frameDirty = true;
      if (IsTopLevel(w)) NotifyShell();
      return old;
    default: break;
  }
  if (index >= 0 && static_cast<std::size_t>(index) / sizeof(LONG_PTR) < w->extra.size()) {
    w->extra[static_cast<std::size_t>(index) / sizeof(LONG_PTR)] = value;
    return old;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  // Styles are 32-bit values; keep their bits rather than sign-extending into the pointer field.
  LONG_PTR v = (index == GWL_STYLE || index == GWL_EXSTYLE) ? static_cast<LONG_PTR>(static_cast<DWORD>(value)) : value;
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, v));
}

BOOL SetWindowText(HWND hwnd, LPCWSTR text) {
  if (!GetOrFail(hwnd)) return FALSE;
  // Text is kept by the window procedure, so setting and reading it both go through messages. A
  // null text is sent as an empty string.
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPWSTR buffer, int max) {
  if (!GetOrFail(hwnd) || !buffer || max <= 0) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  if (!GetOrFail(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

std::u16string GetWindowTextString(HWND hwnd) {
  const int n = GetWindowTextLength(hwnd);
  if (n <= 0) return {};
  // One unit more than the length, for the terminator: 5 characters need a buffer of 6. The string
  // is then cut to what was really copied, clamped to 0..n in case the procedure reports something
  // else.
  std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
  const int got = GetWindowText(hwnd, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(std::clamp(got, 0, n)));
  return s;
}
