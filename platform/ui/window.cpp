// Window classes, the window tree, creation and destruction, placement, visibility, focus,
// activation and capture.
#include <algorithm>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/ui/builtin_classes.h"
#include "platform/ui/dialog.h"
#include "platform/ui/screen.h"
#include "platform/ui/wndcore.h"

namespace ui {

State& S() {
  // Never destroyed, so that windows owned by global objects can still go at exit.
  static auto* state = new State;
  return *state;
}

Window* Get(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& windows = S().windows;
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second.get();
}

Window* GetOrFail(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

bool IsTopLevel(const Window* w) { return w && w->parent == S().desktop; }

Window* TopLevelOf(Window* w) {
  while (w && w->parent && w->parent != S().desktop) w = w->parent;
  return w;
}

bool IsVisibleChain(const Window* w) {
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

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
  std::vector<RECT> out;
  for (const RECT& r : rects) {
    RECT i;
    if (IntersectRect(&i, &r, &with)) out.push_back(i);
  }
  rects.swap(out);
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
  if (w->style & WS_CLIPCHILDREN)
    for (const Window* c : w->children)
      if (c->style & WS_VISIBLE) SubtractRect(rects, WindowRectScreen(c));
  return rects;
}

// ---- classes ----------------------------------------------------------------------------------------

namespace {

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
  if (FindClass(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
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

void SendSizeAndMove(Window* w) {
  const HWND h = w->handle;
  const RECT c = ClientRect(w);
  w->reportedClient = {c.right, c.bottom};
  SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom)));
  if (Window* again = Get(h)) {
    const POINT o = ClientOriginScreen(again);
    POINT p = o;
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
                          std::shared_ptr<DialogData> dialog) {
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
  w->dialog = std::move(dialog);
  w->extra.assign(static_cast<std::size_t>(cls->wndExtra + static_cast<int>(sizeof(LONG_PTR)) - 1) / sizeof(LONG_PTR), 0);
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
                              param, nullptr);
}

// ---- destruction --------------------------------------------------------------------------------------

namespace ui {
namespace {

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

void ActivateNext(Window* gone);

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
  for (auto& l : listeners) l(h);
  if (wasActive) ActivateNext(node.get());
}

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

}  // namespace
}  // namespace ui

BOOL DestroyWindow(HWND hwnd) {
  Window* w = GetOrFail(hwnd);
  if (!w) return FALSE;
  if (w->destroying) return TRUE;
  w->destroying = true;
  State& s = S();
  // Owned windows go first.
  std::vector<HWND> owned;
  for (auto& [h, other] : s.windows)
    if (other->owner == w) owned.push_back(h);
  for (HWND o : owned) DestroyWindow(o);
  w = Get(hwnd);
  if (!w) return TRUE;
  if (w->style & WS_VISIBLE) {
    const RECT area = WindowRectScreen(w);
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (w->parent) ExposeScreenRect(w->parent, area);
  }
  SendDestroyTree(hwnd);
  FinalDestroy(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Get(hwnd) != nullptr; }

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
  Window* w = GetOrFail(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent ? w->parent->handle : nullptr;
  return w->owner ? w->owner->handle : nullptr;
}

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

HWND GetDlgItem(HWND dialog, int id) {
  Window* w = GetOrFail(dialog);
  if (!w) return nullptr;
  for (Window* c : w->children)
    if (static_cast<int>(c->id) == id) return c->handle;
  SetLastError(ERROR_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = GetOrFail(hwnd);
  return w ? static_cast<int>(w->id) : 0;
}

namespace {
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
  Window* w = GetOrFail(hwnd);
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
  if (w->dialog && index >= 0 && index <= DWLP_USER) return GetDialogField(hwnd, index);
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
  if (w->dialog && index >= 0 && index <= DWLP_USER) return SetDialogField(hwnd, index, value);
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
  std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
  const int got = GetWindowText(hwnd, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(std::clamp(got, 0, n)));
  return s;
}

// ---- showing and placing --------------------------------------------------------------------------------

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

// ---- focus, activation, capture --------------------------------------------------------------------------

HWND SetCapture(HWND hwnd) {
  State& s = S();
  Window* w = Get(hwnd);
  HWND old = s.capture ? s.capture->handle : nullptr;
  if (!w || s.capture == w) return old;
  s.capture = w;
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  State& s = S();
  if (!s.capture) return TRUE;
  HWND old = s.capture->handle;
  s.capture = nullptr;
  s.releaseAfterUp = nullptr;
  SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return S().capture ? S().capture->handle : nullptr; }

HWND SetFocus(HWND hwnd) {
  State& s = S();
  HWND old = s.focus ? s.focus->handle : nullptr;
  Window* w = hwnd ? Get(hwnd) : nullptr;
  if (hwnd && !w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (w == s.focus) return old;
  if (w && (w->style & WS_DISABLED)) return old;
  s.focus = w;
  if (s.focusCues) {  // the mark moves
    if (old && Get(old)) InvalidateRect(old, nullptr, TRUE);
    if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (old && Get(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && Get(hwnd) && S().focus == Get(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() { return S().focus ? S().focus->handle : nullptr; }

SHORT GetKeyState(int vk) {
  return static_cast<SHORT>(vk == static_cast<int>(VK_SHIFT) && S().shiftDown ? 0x8000 : 0);
}

HWND SetActiveWindow(HWND hwnd) {
  State& s = S();
  Window* w = Get(hwnd);
  if (w) w = TopLevelOf(w);
  HWND old = s.active ? s.active->handle : nullptr;
  if (!w || w == s.active) return old;
  s.active = w;
  const HWND now = w->handle;
  if (old && Get(old)) SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(now));
  if (Get(now)) SendMessage(now, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
  NotifyShell();
  return old;
}

HWND GetActiveWindow() { return S().active ? S().active->handle : nullptr; }
HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL SetForegroundWindow(HWND hwnd) {
  if (!GetOrFail(hwnd)) return FALSE;
  SetActiveWindow(hwnd);
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

// ---- the system -------------------------------------------------------------------------------------------

namespace ui {
namespace {
std::function<void()>& ShellNotifier() {
  static std::function<void()> notifier;
  return notifier;
}
}  // namespace
void SetShellNotifier(std::function<void()> notifier) { ShellNotifier() = std::move(notifier); }
void NotifyShell() {
  if (ShellNotifier()) ShellNotifier()();
}
}  // namespace ui

namespace WindowSystem {

void Reset() {
  State& s = S();
  s.inputWaiter = nullptr;
  s.creationHook = nullptr;
  if (s.desktop) {
    // Top-level windows first, so that each sees a living desktop while it goes.
    std::vector<HWND> tops;
    for (Window* c : s.desktop->children) tops.push_back(c->handle);
    for (HWND t : tops) DestroyWindow(t);
    DestroyWindow(s.desktop->handle);
  }
  for (HDC dc : s.windowDcs) DeleteDC(dc);
  s.windowDcs.clear();
  s.windows.clear();
  s.classes.clear();
  s.desktop = nullptr;
  s.capture = nullptr;
  s.focus = nullptr;
  s.active = nullptr;
  s.releaseAfterUp = nullptr;
  s.lastDown = {};
  s.stylusDown = false;
  s.shiftDown = false;
  s.focusCues = false;
  s.paintsHeld = false;
  s.destroyListeners.clear();
  s.classFault = 0;
  ResetTimersAndQueue();
  ResetShell();
  RegisterDesktopClass();
  RegisterDialogClass();
  RegisterMessageBoxClass();
  RegisterShellClasses();
  RegisterBuiltinControlClasses();
  const RECT screen = DeviceScreen::Bounds();
  const HWND desktop = CreateWindowEx(0, u"DesktopExplorerWindow", u"", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                      RectWidth(screen), RectHeight(screen), nullptr, nullptr, nullptr, nullptr);
  s.desktop = Get(desktop);
  s.desktop->parent = nullptr;
  ShowWindow(desktop, SW_SHOWNA);
}

void SetInputWaiter(std::function<void()> waiter) { S().inputWaiter = std::move(waiter); }

void SetCreationHook(std::function<void(HWND)> hook) { S().creationHook = std::move(hook); }

void AddDestroyListener(std::function<void(HWND)> listener) { S().destroyListeners.push_back(std::move(listener)); }

void FailClassRegistrations(DWORD error) { S().classFault = error; }

}  // namespace WindowSystem
