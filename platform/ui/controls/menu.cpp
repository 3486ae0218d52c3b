// Menus and pop-up menu tracking. Menus live in a table of their own; a handle is never given twice,
// so a stale one fails cleanly. The tracked pop-up is a topmost window of class "#32768" that takes
// no activation, so the task bar keeps showing the owner's caption.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/base/lasterror.h"
#include "platform/base/ustring.h"
#include "platform/kernel/resources.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"

namespace ctl {
namespace {

constexpr const char16_t* kMenuClass = u"#32768";
constexpr UINT kNoId = 0xFFFFFFFFu;
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK | MF_DEFAULT;
constexpr int kMaxDepth = 16;
constexpr int kMarginLeft = 16;   // room for the check mark
constexpr int kMarginRight = 14;  // room for a pop-up's arrow
constexpr int kItemPadding = 6;  // 18-pixel items: fourteen languages fit a QVGA screen
constexpr int kSeparatorHeight = 7;

struct MenuItem {
  UINT flags = 0;  // MF_SEPARATOR, MF_POPUP and the state bits
  UINT id = 0;
  HMENU sub = nullptr;
  std::u16string text;
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
};

struct MenuTable {
  std::unordered_map<HMENU, std::unique_ptr<Menu>> menus;
  std::uintptr_t next = 0x20000;
};

MenuTable& Table() {
  static MenuTable t;
  return t;
}

Menu* Lookup(HMENU h) {
  auto& m = Table().menus;
  const auto it = m.find(h);
  if (it == m.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

HMENU NewMenu(bool popup) {
  MenuTable& t = Table();
  auto* h = reinterpret_cast<HMENU>(t.next);
  t.next += 4;
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  t.menus.emplace(h, std::move(m));
  return h;
}

struct Found {
  Menu* menu = nullptr;
  std::size_t index = 0;
};

// By position, or by command in the menu and then in its pop-ups.
Found FindItem(HMENU h, UINT item, UINT flags, int depth = 0) {
  Menu* m = Lookup(h);
  if (!m || depth > kMaxDepth) return {};
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return {};
    return {m, item};
  }
  for (std::size_t i = 0; i < m->items.size(); ++i)
    if (!(m->items[i].flags & MF_POPUP) && !(m->items[i].flags & MF_SEPARATOR) && m->items[i].id == item) return {m, i};
  for (const MenuItem& it : m->items) {
    if (!(it.flags & MF_POPUP)) continue;
    const Found f = FindItem(it.sub, item, flags, depth + 1);
    if (f.menu) return f;
  }
  return {};
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrMenu, LPCWSTR text) {
  MenuItem item;
  item.flags = flags & (kStateBits | MF_POPUP | MF_SEPARATOR);
  if (flags & MF_POPUP) {
    item.sub = reinterpret_cast<HMENU>(idOrMenu);
    item.id = kNoId;
  } else {
    item.id = static_cast<UINT>(idOrMenu);
  }
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) item.text = text;
  return item;
}

bool Selectable(const MenuItem& it) {
  return !(it.flags & (MF_SEPARATOR | MF_POPUP | MF_GRAYED | MF_DISABLED));
}

// ---- templates --------------------------------------------------------------------------------------

struct Reader {
  const BYTE* data;
  std::size_t size;
  std::size_t pos = 0;
  bool ok = true;

  WORD Word() {
    if (pos + 2 > size) {
      ok = false;
      return 0;
    }
    const WORD w = static_cast<WORD>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    return w;
  }
  DWORD Dword() {
    const WORD lo = Word();
    const WORD hi = Word();
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
  }
  std::u16string Text() {
    std::u16string s;
    while (ok) {
      const WORD c = Word();
      if (!ok || c == 0) break;
      s.push_back(static_cast<char16_t>(c));
    }
    return s;
  }
  void AlignDword() { pos = (pos + 3) & ~static_cast<std::size_t>(3); }
};

bool ReadItems(Reader& r, HMENU into, int depth) {
  if (depth > kMaxDepth) return false;
  while (r.ok) {
    const WORD flags = r.Word();
    if (flags & MF_POPUP) {
      std::u16string text = r.Text();
      HMENU sub = NewMenu(true);
      if (!ReadItems(r, sub, depth + 1)) {
        DestroyMenu(sub);
        return false;
      }
      AppendMenu(into, MF_POPUP | (flags & kStateBits), reinterpret_cast<UINT_PTR>(sub), text.c_str());
    } else {
      const WORD id = r.Word();
      std::u16string text = r.Text();
      if (!r.ok) return false;
      if ((flags & ~MF_END) == 0 && id == 0 && text.empty()) AppendMenu(into, MF_SEPARATOR, 0, nullptr);
      else AppendMenu(into, MF_STRING | (flags & kStateBits), id, text.c_str());
    }
    if (flags & MF_END) return r.ok;
  }
  return false;
}

// The extended layout: DWORD type, state and id, WORD flags (0x80 last, 0x01 pop-up), the text,
// DWORD alignment, and for a pop-up a DWORD help id before its items.
bool ReadItemsEx(Reader& r, HMENU into, int depth) {
  constexpr DWORD kTypeSeparator = 0x0800;
  if (depth > kMaxDepth) return false;
  while (r.ok) {
    const DWORD type = r.Dword();
    const DWORD state = r.Dword();
    const DWORD id = r.Dword();
    const WORD flags = r.Word();
    std::u16string text = r.Text();
    r.AlignDword();
    if (!r.ok) return false;
    const UINT bits = (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT)) | (type & (MF_MENUBREAK | MF_MENUBARBREAK));
    if (flags & 0x01) {
      r.Dword();
      HMENU sub = NewMenu(true);
      if (!ReadItemsEx(r, sub, depth + 1)) {
        DestroyMenu(sub);
        return false;
      }
      AppendMenu(into, MF_POPUP | bits, reinterpret_cast<UINT_PTR>(sub), text.c_str());
    } else if (type & kTypeSeparator) {
      AppendMenu(into, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(into, MF_STRING | bits, id, text.c_str());
    }
    if (flags & MF_END) return r.ok;
  }
  return false;
}

}  // namespace
}  // namespace ctl

using namespace ctl;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }
BOOL IsMenu(HMENU menu) { return Table().menus.count(menu) != 0; }

BOOL DestroyMenu(HMENU menu) {
  auto& m = Table().menus;
  const auto it = m.find(menu);
  if (it == m.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::unique_ptr<Menu> gone = std::move(it->second);
  m.erase(it);
  for (const MenuItem& item : gone->items)
    if (item.flags & MF_POPUP) DestroyMenu(item.sub);
  return TRUE;
}

HMENU LoadMenuFromBytes(const BYTE* data, std::size_t size) {
  Reader r{data, size};
  const WORD version = r.Word();
  const WORD offset = r.Word();
  if (!r.ok || (version != 0 && version != 1)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  if (version == 1) r.Dword();  // the extended header's help id
  r.pos = (version == 1 ? 4 : 4) + offset;
  if (r.pos > size) r.ok = false;
  HMENU menu = CreateMenu();
  if (!r.ok || !(version == 1 ? ReadItemsEx(r, menu, 0) : ReadItems(r, menu, 0))) {
    DestroyMenu(menu);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return menu;
}

HMENU LoadMenuIndirect(const void* menuTemplate) {
  if (!menuTemplate) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The caller vouches for the template; its end marks end the reading.
  return LoadMenuFromBytes(static_cast<const BYTE*>(menuTemplate), static_cast<std::size_t>(-1) / 2);
}

HMENU LoadMenu(HINSTANCE, LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const auto bytes = FindResourceBytes(RT_MENU, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
  if (bytes.empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return LoadMenuFromBytes(bytes.data(), bytes.size());
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu* m = Lookup(menu);
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return nullptr;
  const MenuItem& it = m->items[static_cast<std::size_t>(position)];
  return (it.flags & MF_POPUP) ? it.sub : nullptr;
}

int GetMenuItemCount(HMENU menu) {
  Menu* m = Lookup(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu* m = Lookup(menu);
  if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return kNoId;
  const MenuItem& it = m->items[static_cast<std::size_t>(position)];
  return (it.flags & MF_POPUP) ? kNoId : it.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  const Found f = FindItem(menu, item, flags);
  if (!f.menu) return kNoId;
  const MenuItem& it = f.menu->items[f.index];
  if (it.flags & MF_POPUP) {
    Menu* sub = Lookup(it.sub);
    const UINT count = sub ? static_cast<UINT>(std::min<std::size_t>(sub->items.size(), 255)) : 0;
    return (count << 8) | (it.flags & 0xFF);
  }
  return it.flags;
}

int GetMenuString(HMENU menu, UINT item, LPWSTR buffer, int max, UINT flags) {
  const Found f = FindItem(menu, item, flags);
  if (!f.menu) return 0;
  const std::u16string& text = f.menu->items[f.index].text;
  if (!buffer || max <= 0) return static_cast<int>(text.size());
  WideCopy(buffer, static_cast<std::size_t>(max), text);
  return static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(max - 1)));
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCWSTR text) {
  if ((flags & MF_POPUP) && !IsMenu(reinterpret_cast<HMENU>(idOrMenu))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Menu* into = Lookup(menu);
  if (!into) return FALSE;
  std::size_t at = into->items.size();
  if (flags & MF_BYPOSITION) {
    at = std::min<std::size_t>(position, into->items.size());
  } else {
    const Found f = FindItem(menu, position, MF_BYCOMMAND);
    if (!f.menu) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    into = f.menu;
    at = f.index;
  }
  into->items.insert(into->items.begin() + static_cast<std::ptrdiff_t>(at), MakeItem(flags, idOrMenu, text));
  return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrMenu, LPCWSTR text) {
  return InsertMenu(menu, kNoId, (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, idOrMenu, text);
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCWSTR text) {
  const Found f = FindItem(menu, position, flags);
  if (!f.menu) return FALSE;
  MenuItem& it = f.menu->items[f.index];
  if ((it.flags & MF_POPUP) && it.sub != reinterpret_cast<HMENU>(idOrMenu)) DestroyMenu(it.sub);
  it = MakeItem(flags, idOrMenu, text);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  const Found f = FindItem(menu, position, flags);
  if (!f.menu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  const Found f = FindItem(menu, position, flags);
  if (!f.menu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const MenuItem item = f.menu->items[f.index];
  f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
  if (item.flags & MF_POPUP) DestroyMenu(item.sub);
  return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  const Found f = FindItem(menu, item, check);
  if (!f.menu) return kNoId;
  MenuItem& it = f.menu->items[f.index];
  const DWORD old = it.flags & MF_CHECKED;
  it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  const Found f = FindItem(menu, item, enable);
  if (!f.menu) return static_cast<BOOL>(kNoId);
  MenuItem& it = f.menu->items[f.index];
  const UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

// ---- tracking ---------------------------------------------------------------------------------------

namespace ctl {
namespace {

struct Tracker {
  Menu* menu = nullptr;
  HMENU handle = nullptr;
  HWND window = nullptr;
  RECT screen;
  HFONT font = nullptr;
  std::vector<RECT> rows;  // client rectangles of the items
  int hot = -1;
  bool pressing = false;
  bool finished = false;
  int chosen = -1;

  int ItemAt(POINT pt) const {
    if (!PtInRect(&screen, pt)) return -1;
    const POINT local{pt.x - screen.left, pt.y - screen.top};
    const std::size_t n = std::min(rows.size(), menu->items.size());  // the owner may change it meanwhile
    for (std::size_t i = 0; i < n; ++i)
      if (PtInRect(&rows[i], local)) return static_cast<int>(i);
    return -1;
  }
  void SetHot(int i) {
    if (i >= 0 && !Selectable(menu->items[static_cast<std::size_t>(i)])) i = -1;
    if (i == hot) return;
    hot = i;
    InvalidateRect(window, nullptr, FALSE);
  }
  // Escape closes the menu with no command; Up and Down move the highlight over the commands,
  // Enter or Space chooses it; the wheel scrolls a menu taller than the screen.
  void Key(const MSG& m) {
    if (m.message == WM_MOUSEWHEEL) {
      const int row = rows.empty() ? 1 : std::max<int>(1, rows.front().bottom - rows.front().top);
      ScrollBy(static_cast<SHORT>(HIWORD(m.wParam)) * 3 / WHEEL_DELTA * row);
      return;
    }
    const int n = static_cast<int>(std::min(rows.size(), menu->items.size()));
    switch (m.wParam) {
      case VK_ESCAPE: finished = true; break;
      case VK_UP:
      case VK_DOWN: {
        const int step = m.wParam == VK_UP ? n - 1 : 1;
        int i = hot;
        for (int k = 0; k < n; ++k) {
          i = i < 0 ? (m.wParam == VK_UP ? n - 1 : 0) : (i + step) % n;
          if (Selectable(menu->items[static_cast<std::size_t>(i)])) break;
        }
        if (i >= 0 && Selectable(menu->items[static_cast<std::size_t>(i)])) {
          SetHot(i);
          // Kept in view on a menu taller than the screen, with the frame beside a first or
          // last row.
          const RECT bounds = DeviceScreen::Bounds();
          const RECT& r = rows[static_cast<std::size_t>(i)];
          if (screen.top + r.top - 1 < bounds.top) ScrollBy(bounds.top - (screen.top + r.top - 1));
          else if (screen.top + r.bottom + 1 > bounds.bottom) ScrollBy(bounds.bottom - (screen.top + r.bottom + 1));
        }
        break;
      }
      case VK_RETURN:
      case VK_SPACE:
        if (hot >= 0) {
          chosen = hot;
          finished = true;
        }
        break;
      default: break;
    }
  }
  // Moves a menu taller than the screen by dy pixels, never leaving a gap at either end.
  void ScrollBy(int dy) {
    const RECT bounds = DeviceScreen::Bounds();
    const int height = screen.bottom - screen.top;
    if (height <= bounds.bottom - bounds.top) return;
    const int top = std::clamp<int>(screen.top + dy, bounds.bottom - height, bounds.top);
    if (top == screen.top) return;
    OffsetRect(&screen, 0, top - screen.top);
    SetWindowPos(window, nullptr, screen.left, screen.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void Stylus(UINT message, POINT pt) {
    const int i = ItemAt(pt);
    if (message == WM_LBUTTONDOWN) {
      pressing = true;
      if (!PtInRect(&screen, pt)) finished = true;  // a tap outside: no command
      else SetHot(i);
    } else if (message == WM_MOUSEMOVE) {
      if (pressing) SetHot(i);
    } else if (message == WM_LBUTTONUP) {
      pressing = false;
      // Released on a command: chosen. Anywhere else the menu stays open for another tap.
      if (i >= 0 && Selectable(menu->items[static_cast<std::size_t>(i)])) {
        chosen = i;
        finished = true;
      } else {
        SetHot(-1);
      }
    }
  }
};

Tracker* g_tracking = nullptr;

void PaintMenu(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  auto* t = reinterpret_cast<Tracker*>(GetWindowLongPtr(hwnd, kStateSlot));
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
  FrameSolid(dc, r, GetSysColor(COLOR_WINDOWFRAME));
  if (!t) {
    EndPaint(hwnd, &ps);
    return;
  }
  FontScope font(dc, t->font);
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < std::min(t->rows.size(), t->menu->items.size()); ++i) {
    const MenuItem& it = t->menu->items[i];
    const RECT row = t->rows[i];
    if (it.flags & MF_SEPARATOR) {
      const RECT line{row.left + 2, (row.top + row.bottom) / 2, row.right - 2, (row.top + row.bottom) / 2 + 1};
      FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
      continue;
    }
    const bool hot = static_cast<int>(i) == t->hot;
    if (hot) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    const bool gray = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
    const COLORREF ink = GetSysColor(gray ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    SetTextColor(dc, ink);
    if (it.flags & MF_CHECKED) {
      // A tick in the left margin.
      HPEN pen = CreatePen(PS_SOLID, 1, ink);
      HGDIOBJ old = SelectObject(dc, pen);
      const int cx = row.left + 4, cy = (row.top + row.bottom) / 2;
      for (int k = 0; k < 2; ++k) {
        MoveToEx(dc, cx, cy - 1 + k, nullptr);
        LineTo(dc, cx + 3, cy + 2 + k);
        LineTo(dc, cx + 9, cy - 4 + k);
      }
      SelectObject(dc, old);
      DeleteObject(pen);
    }
    RECT text{row.left + kMarginLeft, row.top, row.right - kMarginRight, row.bottom};
    const std::size_t tab = it.text.find(u'\t');
    const std::u16string label = it.text.substr(0, tab);
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (tab != std::u16string::npos) {
      const std::u16string keys = it.text.substr(tab + 1);
      DrawText(dc, keys.c_str(), static_cast<int>(keys.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    if (it.flags & MF_POPUP) {
      RECT arrow{row.right - kMarginRight, row.top, row.right - 2, row.bottom};
      const int cx = (arrow.left + arrow.right) / 2, cy = (row.top + row.bottom) / 2;
      for (int k = 0; k < 4; ++k) {
        const RECT col{cx - 2 + k, cy - 3 + k, cx - 1 + k, cy + 4 - k};
        FillSolid(dc, col, ink);
      }
    }
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK_Menu(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CANCELMODE:
    case WM_SETTINGCHANGE:  // a rotation: the menu's place no longer fits the screen
      if (auto* t = reinterpret_cast<Tracker*>(GetWindowLongPtr(hwnd, kStateSlot))) t->finished = true;
      return 0;
    case MN_GETHMENU: {
      const auto* t = reinterpret_cast<const Tracker*>(GetWindowLongPtr(hwnd, kStateSlot));
      return t ? reinterpret_cast<LRESULT>(t->handle) : 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintMenu(hwnd);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// Lays the items out and returns the menu's size.
SIZE LayOut(Tracker& t) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, t.font);
  TEXTMETRICW tm;
  GetTextMetrics(dc, &tm);
  const int itemHeight = tm.tmHeight + kItemPadding;
  int width = 40;
  for (const MenuItem& it : t.menu->items) {
    if (it.flags & MF_SEPARATOR) continue;
    std::u16string label = it.text;
    for (char16_t& c : label)
      if (c == u'\t') c = u' ';
    RECT calc{0, 0, 0, 0};
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &calc, DT_SINGLELINE | DT_CALCRECT);
    // The rows sit one pixel inside the frame on each side.
    width = std::max<int>(width,
                          RectWidth(calc) + kMarginLeft + kMarginRight + 2 + (label.size() != it.text.size() ? 12 : 0));
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  width = std::min(width, DeviceScreen::Width());
  int y = 1;
  t.rows.clear();
  for (const MenuItem& it : t.menu->items) {
    const int h = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : itemHeight;
    t.rows.push_back(RECT{1, y, width - 1, y + h});
    y += h;
  }
  return SIZE{width, y + 1};
}

}  // namespace

void RegisterMenuClass() {
  RegisterControlClass(kMenuClass, CALLBACK_Menu, kExtraBytes, 0);
}

}  // namespace ctl

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*) {
  Menu* m = Lookup(menu);
  if (!m) return FALSE;
  if (!IsWindow(owner) || g_tracking) {
    SetLastError(g_tracking ? ERROR_INVALID_FUNCTION : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!(flags & TPM_NONOTIFY)) {
    SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    m = Lookup(menu);  // the owner may have changed or destroyed it
    if (!m || !IsWindow(owner)) return FALSE;
  }
  Tracker t;
  t.menu = m;
  t.handle = menu;
  t.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const SIZE size = LayOut(t);
  if (flags & TPM_RIGHTALIGN) x -= size.cx;
  else if (flags & TPM_CENTERALIGN) x -= size.cx / 2;
  if (flags & TPM_BOTTOMALIGN) y -= size.cy;
  else if (flags & TPM_VCENTERALIGN) y -= size.cy / 2;
  // Kept on the screen.
  const RECT bounds = DeviceScreen::Bounds();
  x = std::clamp<int>(x, bounds.left, std::max<int>(bounds.left, bounds.right - size.cx));
  y = std::clamp<int>(y, bounds.top, std::max<int>(bounds.top, bounds.bottom - size.cy));
  t.screen = RECT{x, y, x + size.cx, y + size.cy};
  t.pressing = DeviceInput::IsStylusDown();
  t.window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMenuClass, nullptr, WS_POPUP, x, y, size.cx, size.cy,
                            owner, nullptr, nullptr, nullptr);
  if (!t.window) return FALSE;
  SetWindowLongPtr(t.window, kStateSlot, reinterpret_cast<LONG_PTR>(&t));
  ShowWindow(t.window, SW_SHOWNA);
  g_tracking = &t;
  RunPopupLoop([&](UINT message, POINT pt) { t.Stylus(message, pt); },
               [&] { return t.finished || !IsWindow(owner) || !IsMenu(menu); }, [&](const MSG& key) { t.Key(key); });
  g_tracking = nullptr;
  SetWindowLongPtr(t.window, kStateSlot, 0);
  DestroyWindow(t.window);
  UINT command = 0;
  if (Menu* after = t.chosen >= 0 && IsMenu(menu) ? Lookup(menu) : nullptr;
      after && static_cast<std::size_t>(t.chosen) < after->items.size())
    command = after->items[static_cast<std::size_t>(t.chosen)].id;
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
  if (command && IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
  if (!g_tracking) return FALSE;
  g_tracking->finished = true;
  return TRUE;
}
