/*
 * Ties menu handles to CMenu objects through two maps: one for objects that own their menu, one
 * for temporary wrappers made on demand. FromHandle looks among the owners first and creates a
 * wrapper only when none is found. Attach and Detach keep the owner map in step with m_hMenu.
 */
#include "platform/fw/afx_ctlmenu.h"

#include <memory>
#include <unordered_map>

#include "platform/fw/wnd.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

// Wrappers of menus that no object owns, one per handle, dropped once their menu is gone. They
// never destroy the menu they stand for.
struct TempDeleter {
  void operator()(CMenu* menu) const {
    // With the handle cleared, ~CMenu neither destroys the menu nor touches the owner map.
    menu->m_hMenu = nullptr;
    delete menu;
  }
};
using TempMenu = std::unique_ptr<CMenu, TempDeleter>;

std::unordered_map<HMENU, TempMenu>& TempMenus() {
  static std::unordered_map<HMENU, TempMenu> temps;
  return temps;
}

std::unordered_map<HMENU, CMenu*>& OwnedMenus() {
  static std::unordered_map<HMENU, CMenu*> owned;
  return owned;
}

void DropDeadTemps() {
  auto& temps = TempMenus();
  for (auto it = temps.begin(); it != temps.end();) {
    if (::IsMenu(it->first)) {
      ++it;
      continue;
    }
    it = temps.erase(it);
  }
}

}  // namespace

CMenu::~CMenu() {
  if (m_hMenu) OwnedMenus().erase(m_hMenu);
  // The menu may already be gone, for instance destroyed along with a parent menu, so the handle
  // is tested first.
  if (m_hMenu && ::IsMenu(m_hMenu)) ::DestroyMenu(m_hMenu);
}

CMenu* CMenu::FromHandle(HMENU menu) {
  if (!menu || !::IsMenu(menu)) return nullptr;
  if (const auto it = OwnedMenus().find(menu); it != OwnedMenus().end()) return it->second;
  // Frees wrappers of dead menus, so pointers to those wrappers end here. The entry for `menu`
  // survives, as IsMenu has just accepted it.
  DropDeadTemps();
  auto& slot = TempMenus()[menu];
  if (!slot) {
    slot = TempMenu(new CMenu());
    slot->m_hMenu = menu;
  }
  return slot.get();
}

BOOL CMenu::Attach(HMENU menu) {
  // An object holds one menu at a time; Detach or DestroyMenu must come before another Attach.
  if (!menu || m_hMenu) return FALSE;
  m_hMenu = menu;
  OwnedMenus()[menu] = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  if (menu) OwnedMenus().erase(menu);
  m_hMenu = nullptr;
  return menu;
}

BOOL CMenu::LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCE(id)); }

BOOL CMenu::LoadMenu(LPCWSTR name) {
  if (m_hMenu) return FALSE;
  return Attach(::LoadMenu(nullptr, name));
}

BOOL CMenu::DestroyMenu() {
  HMENU menu = Detach();
  if (!menu) return FALSE;
  const BOOL done = ::DestroyMenu(menu);
  // Destroying a menu takes its submenus with it, so wrappers handed out by GetSubMenu may now be
  // dead.
  DropDeadTemps();
  return done;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  // The first call, without a buffer, only measures the text.
  const int n = ::GetMenuString(m_hMenu, item, nullptr, 0, flags);
  std::u16string buffer(static_cast<std::size_t>(n) + 1, u'\0');
  const int copied = ::GetMenuString(m_hMenu, item, buffer.data(), n + 1, flags);
  text = CString(buffer.c_str(), copied);
  return copied;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
