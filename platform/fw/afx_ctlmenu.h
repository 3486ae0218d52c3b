// CMenu: a menu handle with the menu operations. An object that owns its menu destroys it with
// itself; the objects GetSubMenu and FromHandle give for menus nobody's object holds are kept by
// the framework until their menu is destroyed, and never destroy it themselves.
#pragma once

#include "platform/fw/cstring.h"
#include "platform/fw/object.h"
#include "platform/ui/controls/menu.h"

class CWnd;

class CMenu : public CObject {
  DECLARE_DYNAMIC(CMenu)
 public:
  HMENU m_hMenu = nullptr;

  CMenu() = default;
  ~CMenu() override;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const { return m_hMenu; }
  static CMenu* FromHandle(HMENU menu);
  BOOL Attach(HMENU menu);
  HMENU Detach();

  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  BOOL LoadMenu(UINT id);
  BOOL LoadMenu(LPCWSTR name);
  BOOL DestroyMenu();

  CMenu* GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
  UINT GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
  int GetMenuString(UINT item, CString& text, UINT flags) const;
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrMenu = 0, LPCWSTR text = nullptr) {
    return ::InsertMenu(m_hMenu, position, flags, idOrMenu, text);
  }
  BOOL AppendMenu(UINT flags, UINT_PTR idOrMenu = 0, LPCWSTR text = nullptr) {
    return ::AppendMenu(m_hMenu, flags, idOrMenu, text);
  }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrMenu = 0, LPCWSTR text = nullptr) {
    return ::ModifyMenu(m_hMenu, position, flags, idOrMenu, text);
  }
  BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
  UINT CheckMenuItem(UINT item, UINT check) { return ::CheckMenuItem(m_hMenu, item, check); }
  UINT EnableMenuItem(UINT item, UINT enable) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, enable)); }
  // Runs the menu's own loop until it closes; the command goes to `owner` as WM_COMMAND.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);
};
