#include "platform/fw/wnd.h"

#include <array>
#include <cstdint>

#include "platform/base/geometry.h"
#include "platform/fw/app.h"
#include "platform/fw/tempmap.h"

IMPLEMENT_DYNAMIC(CWnd, CObject)

// Spelt out rather than taken from the HWND_ constants, whose initialisation may come later.
const CWnd CWnd::wndTop{nullptr};
// These objects carry placeholder handles that are not in the permanent map, so ~CWnd fails its
// ownership test and destroys nothing at exit.
const CWnd CWnd::wndBottom{reinterpret_cast<HWND>(static_cast<std::intptr_t>(1))};
const CWnd CWnd::wndTopMost{reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1))};
const CWnd CWnd::wndNoTopMost{reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2))};

namespace afx {

namespace {
// Inline here, where every message takes them.
// Never destroyed: framework objects may be global and outlive every function-local static.
TempObjects* g_temps = nullptr;
[[gnu::noinline]] TempObjects& MakeTemps() { return *(g_temps = new TempObjects); }
[[gnu::always_inline]] inline TempObjects& TheTemps() { return g_temps ? *g_temps : MakeTemps(); }
}  // namespace

TempObjects& Temps() { return TheTemps(); }

std::unordered_map<HWND, CWnd*>& Permanent() {
  static auto* map = new std::unordered_map<HWND, CWnd*>;
  return *map;
}

namespace {
struct LastMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<LastMessage>* g_stack = nullptr;
[[gnu::noinline]] std::vector<LastMessage>& MakeStack() { return *(g_stack = new std::vector<LastMessage>); }
[[gnu::always_inline]] inline std::vector<LastMessage>& MessageStack() { return g_stack ? *g_stack : MakeStack(); }

// Leaves the handle's entry in windowOrder; the scope that later pops it finds no wrapper here and
// simply returns.
void EraseTempWindow(HWND h) {
  auto& t = Temps();
  auto it = t.windows.find(h);
  if (it == t.windows.end()) return;
  it->second->m_hWnd = nullptr;
  t.windows.erase(it);
}

bool g_listening = false;
void ListenForDestroy() {
  if (g_listening) return;
  g_listening = true;
  // A temporary object must not outlive its window (a new window may reuse nothing, but the
  // object would point at a dead handle).
  WindowSystem::AddDestroyListener([](HWND h) { EraseTempWindow(h); });
}
}  // namespace

}  // namespace afx

AfxTempScope::AfxTempScope() : temps_(afx::TheTemps()), outer_(temps_.innermost) {
  temps_.innermost = this;
}

AfxTempScope::~AfxTempScope() {
  temps_.innermost = outer_;
  if (marked_) Release();
}

// Until its first wrapper a scope's counts are those at its start: only additions change them, and
// a nested scope takes back what it added.
void afx::NoteNewTemp(TempObjects& t) {
  AfxTempScope* scope = t.innermost;
  if (!scope || scope->marked_) return;
  scope->marked_ = true;
  scope->marks_[0] = t.windowOrder.size();
  scope->marks_[1] = t.dcs.size();
  scope->marks_[2] = t.gdi.size();
}

void AfxTempScope::Release() {
  auto& t = temps_;
  while (t.windowOrder.size() > marks_[0]) {
    const HWND h = t.windowOrder.back();
    t.windowOrder.pop_back();
    afx::EraseTempWindow(h);
  }
  while (t.dcs.size() > marks_[1]) {
    t.dcs.back()->m_hDC = nullptr;
    if (t.spareDcs.size() < afx::kTempReuse) t.spareDcs.push_back(std::move(t.dcs.back()));
    t.dcs.pop_back();
  }
  while (t.gdi.size() > marks_[2]) {
    t.gdi.back()->m_hObject = nullptr;
    if (t.spareGdi.size() < afx::kTempReuse) t.spareGdi.push_back(std::move(t.gdi.back()));
    t.gdi.pop_back();
  }
}

CWnd::~CWnd() {
  // Temporary wrappers and the placeholder objects fail this test, so they destroy no window.
  // Messages sent during the destruction reach CWnd's own handlers, because the derived part of
  // the object is already gone.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    ::DestroyWindow(m_hWnd);
    if (m_hWnd) Detach();
  }
}

namespace {
// The bindings looked up last, by the handle's low bits: every message looks its window up, and a
// paint's notifications go to the same few windows. Attach and Detach keep it true.
struct RecentBinding {
  HWND hwnd = nullptr;
  CWnd* wnd = nullptr;
};
RecentBinding& RecentSlot(HWND hwnd) {
  static std::array<RecentBinding, 64> recent{};
  return recent[(reinterpret_cast<std::uintptr_t>(hwnd) >> 2) & 63];
}
}  // namespace

namespace {
// Apart from the look-up of a recent binding, which every message makes and which then needs no
// registers of its own.
[[gnu::noinline]] CWnd* FindPermanent(HWND hwnd, RecentBinding& slot) {
  auto& map = afx::Permanent();
  auto it = map.find(hwnd);
  CWnd* found = it == map.end() ? nullptr : it->second;
  slot = {hwnd, found};
  return found;
}

[[gnu::always_inline]] inline CWnd* LookUpPermanent(HWND hwnd) {
  if (!hwnd) return nullptr;
  RecentBinding& slot = RecentSlot(hwnd);
  if (slot.hwnd == hwnd) return slot.wnd;
  return FindPermanent(hwnd, slot);
}

// Counts the bindings ever removed: a window procedure that sees it unchanged after its message
// knows its object is still bound (and alive) without looking it up again.
std::uint64_t g_unbindings = 0;
}  // namespace

CWnd* CWnd::FromHandlePermanent(HWND hwnd) { return LookUpPermanent(hwnd); }

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd || !::IsWindow(hwnd)) return nullptr;
  if (CWnd* p = FromHandlePermanent(hwnd)) return p;
  auto& t = afx::Temps();
  auto it = t.windows.find(hwnd);
  if (it != t.windows.end()) return it->second.get();
  afx::ListenForDestroy();
  auto w = std::make_unique<CWnd>();
  w->m_hWnd = hwnd;
  CWnd* raw = w.get();
  t.windows.emplace(hwnd, std::move(w));
  afx::NoteNewTemp(t);
  t.windowOrder.push_back(hwnd);
  return raw;
}

BOOL CWnd::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd || FromHandlePermanent(hwnd)) return FALSE;
  afx::EraseTempWindow(hwnd);
  afx::Permanent()[hwnd] = this;
  RecentSlot(hwnd) = {hwnd, this};
  m_hWnd = hwnd;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    auto& map = afx::Permanent();
    auto it = map.find(h);
    if (it != map.end() && it->second == this) {
      map.erase(it);
      RecentSlot(h) = {h, nullptr};
      ++g_unbindings;
    }
  }
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!::IsWindow(hwnd) || !Attach(hwnd)) return FALSE;
  PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
  // Storing AfxWndProc as the previous procedure would make DefWindowProc call back into it
  // without end, so m_pfnSuper stays null and ::DefWindowProc is used.
  if (old != AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return FALSE;
  HWND h = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_hWnd) return nullptr;
  if (m_pfnSuper) ::SetWindowLongPtr(m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* context) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param) {
  // Turns edges into a size (left 10 and right 110 give width 100) and passes the id in the menu
  // parameter, where CreateWindowEx expects it for child windows.
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
  if (m_hWnd) return FALSE;
  CREATESTRUCT cs;
  cs.dwExStyle = exStyle;
  cs.lpszClass = className;
  cs.lpszName = windowName;
  cs.style = static_cast<LONG>(style);
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.hwndParent = parent;
  cs.hMenu = idOrMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = param;
  // An override may edit cs, since the creation call below reads its values from there; returning
  // FALSE cancels before a window exists.
  if (!PreCreateWindow(cs)) return FALSE;
  WindowSystem::SetCreationHook([this](HWND h) {
    Attach(h);
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    if (old != AfxWndProc) m_pfnSuper = old;
  });
  HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                            cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // The hook captures this object, so it is removed once the call ends; otherwise a window created
  // later would be handed to this object.
  WindowSystem::SetCreationHook(nullptr);
  return h ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // AfxWndProc clears m_hWnd on WM_NCDESTROY, and PostNcDestroy may delete the object during this
  // call, so no member is touched afterwards.
  return ::DestroyWindow(m_hWnd);
}

// ---- dispatch -------------------------------------------------------------------------------------------

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = LookUpPermanent(hwnd);
  if (!wnd) return ::DefWindowProc(hwnd, message, wParam, lParam);
  AfxTempScope scope;
  auto& stack = afx::MessageStack();
  stack.push_back({message, wParam, lParam});
  wnd->m_messages.push_back({message, wParam, lParam});
  const std::uint64_t unbindings = g_unbindings;
  const LRESULT result = wnd->WindowProc(message, wParam, lParam);
  stack.pop_back();
  // The object may have deleted itself while handling the message (which unbinds it).
  if (g_unbindings != unbindings && LookUpPermanent(hwnd) != wnd) return result;
  wnd->m_messages.pop_back();
  if (message == WM_NCDESTROY) {
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == wnd) {
      PostQuitMessage(0);
      app->m_pMainWnd = nullptr;
    }
    wnd->Detach();
    wnd->m_pfnSuper = nullptr;
    wnd->PostNcDestroy();
  }
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Forwards the recorded parameters, so a handler that changes its arguments does not change what
// the previous procedure receives. Returns 0 when no message is in progress.
LRESULT CWnd::Default() {
  if (m_messages.empty()) return 0;
  const CurrentMessage m = m_messages.back();
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result) { return ReflectTo(FromHandlePermanent(child), result); }

bool CWnd::TakesReflectedNotify(UINT) const { return true; }

BOOL CWnd::ReflectTo(CWnd* c, LRESULT* result) {
  auto& stack = afx::MessageStack();
  if (!c || stack.empty()) return FALSE;
  const auto m = stack.back();
  LRESULT r = 0;
  const BOOL handled = c->OnChildNotify(m.message, m.wParam, m.lParam, &r);
  if (handled && result) *result = r;
  return handled;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // WM_COMMAND (0x0111) arrives as 0xBD11. CWnd's own switch has no case for such values and
  // returns FALSE, which hands the message back to the parent.
  return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
}

BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }

// The commonest messages are told apart before the switch, whose frame (it makes DC wrappers)
// costs more than their routing: every message routed by the switch is a system one, so a
// control's own (LVM_*, read for every cell of a list) and reflected ones leave at once, and a
// list's notifications go straight to their own path.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message >= WM_USER) return FALSE;
  if (message == WM_NOTIFY) return RouteNotify(wParam, lParam, result);
  return RouteSystemMessage(message, wParam, lParam, result);
}

BOOL CWnd::RouteNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->hwndFrom && header->hwndFrom != m_hWnd) {
    CWnd* child = FromHandlePermanent(header->hwndFrom);
    if (child && child->TakesReflectedNotify(header->code) && ReflectTo(child, result)) return TRUE;
  }
  LRESULT r = 0;
  if (!OnNotify(wParam, lParam, &r)) return FALSE;
  *result = r;
  return TRUE;
}

BOOL CWnd::RouteSystemMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_COMMAND:
      if (lParam && ReflectLastMsg(reinterpret_cast<HWND>(lParam), result)) return TRUE;
      if (!OnCommand(wParam, lParam)) return FALSE;
      *result = 0;
      return TRUE;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
      if (dis && dis->CtlType != ODT_MENU && ReflectLastMsg(dis->hwndItem, result)) return TRUE;
      OnDrawItem(static_cast<int>(wParam), dis);
      *result = TRUE;
      return TRUE;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      const auto child = reinterpret_cast<HWND>(lParam);
      if (child && child != m_hWnd && ReflectLastMsg(child, result)) return TRUE;
      CDC dc;
      dc.m_hDC = reinterpret_cast<HDC>(wParam);
      const HBRUSH brush = OnCtlColor(&dc, FromHandle(child), message - WM_CTLCOLORMSGBOX);
      dc.m_hDC = nullptr;
      *result = reinterpret_cast<LRESULT>(brush);
      return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const auto child = reinterpret_cast<HWND>(lParam);
      if (child && ReflectLastMsg(child, result)) return TRUE;
      if (message == WM_HSCROLL) OnHScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(child));
      else OnVScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(child));
      *result = 0;
      return TRUE;
    }
    case WM_CREATE:
      *result = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
      return TRUE;
    case WM_DESTROY:
      OnDestroy();
      return TRUE;
    case WM_NCDESTROY:
      OnNcDestroy();
      return TRUE;
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
      return TRUE;
    case WM_MOVE:
      OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return TRUE;
    case WM_PAINT:
      OnPaint();
      return TRUE;
    case WM_ERASEBKGND: {
      CDC dc;
      dc.m_hDC = reinterpret_cast<HDC>(wParam);
      *result = OnEraseBkgnd(&dc);
      dc.m_hDC = nullptr;
      return TRUE;
    }
    case WM_TIMER:
      OnTimer(wParam);
      return TRUE;
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wParam), CPoint(lParam));
      return TRUE;
    case WM_LBUTTONUP:
      OnLButtonUp(static_cast<UINT>(wParam), CPoint(lParam));
      return TRUE;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(static_cast<UINT>(wParam), CPoint(lParam));
      return TRUE;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), CPoint(lParam));
      return TRUE;
    case WM_SETTINGCHANGE:
      OnSettingChange(static_cast<UINT>(wParam), reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_SHOWWINDOW:
      OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
      return TRUE;
    case WM_CLOSE:
      OnClose();
      return TRUE;
    case WM_SETFOCUS:
      OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
      return TRUE;
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_GETDLGCODE:
      *result = OnGetDlgCode();
      return TRUE;
    case WM_KILLFOCUS:
      OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
      return TRUE;
    case WM_CAPTURECHANGED:
      OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
      return TRUE;
    case WM_ENABLE:
      OnEnable(static_cast<BOOL>(wParam));
      return TRUE;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnSettingChange(UINT, LPCWSTR) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }

void CWnd::DoDataExchange(CDataExchange*) {}

// ---- operations -------------------------------------------------------------------------------------------

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  if (!m_hWnd) return FALSE;
  const DWORD old = GetStyle();
  // A bit in both masks ends up set, because add is applied last: 0x5 with remove 0x4 and add 0x6
  // gives 0x7.
  const DWORD now = (old & ~remove) | add;
  // FALSE therefore also means that the style was already as asked.
  if (now == old) return FALSE;
  ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(now));
  if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  if (!m_hWnd) return FALSE;
  const DWORD old = GetExStyle();
  const DWORD now = (old & ~remove) | add;
  if (now == old) return FALSE;
  ::SetWindowLong(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(now));
  if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

void CWnd::ClientToScreen(LPRECT r) const {
  // Both corners move by the client origin's screen position: with the origin at (100, 50), the
  // rectangle 0, 0, 20, 10 becomes 100, 50, 120, 60.
  POINT o{0, 0};
  ::ClientToScreen(m_hWnd, &o);
  ::OffsetRect(r, o.x, o.y);
}

void CWnd::ScreenToClient(LPRECT r) const {
  POINT o{0, 0};
  ::ScreenToClient(m_hWnd, &o);
  ::OffsetRect(r, o.x, o.y);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int w, int h, UINT flags) {
  // A null insertAfter equals HWND_TOP, the same as passing wndTop.
  return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, w, h, flags);
}

BOOL CWnd::RedrawWindow(LPCRECT r, CRgn* region, UINT flags) {
  return ::RedrawWindow(m_hWnd, r, region ? static_cast<HRGN>(*region) : nullptr, flags);
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }

int CWnd::ReleaseDC(CDC* dc) {
  if (!dc) return 0;
  const int r = ::ReleaseDC(m_hWnd, dc->m_hDC);
  // The wrapper keeps its handle if the release failed.
  if (r) dc->m_hDC = nullptr;
  return r;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }

void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT area;
  HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetParent(m_hWnd);
  if (owner) ::GetWindowRect(owner, &area);
  else ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  RECT me;
  ::GetWindowRect(m_hWnd, &me);
  // Half the spare space goes before the window: an area at left 100 and 800 wide with a 200 wide
  // window gives x = 400.
  POINT p{area.left + (RectWidth(area) - RectWidth(me)) / 2, area.top + (RectHeight(area) - RectHeight(me)) / 2};
  // SetWindowPos takes a child's position in its parent's client coordinates, while the centre was
  // worked out on the screen.
  if (GetStyle() & WS_CHILD) ::ScreenToClient(::GetParent(m_hWnd), &p);
  ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
  CWinApp* app = AfxGetApp();
  // Without a caption the title falls back to the application's name, then to an empty string.
  return ::MessageBox(m_hWnd, text, caption ? caption : (app && app->m_pszAppName ? app->m_pszAppName : u""), type);
}
