// Menus: menus loaded from the resource store or built in code, their pop-ups and items, and pop-up
// menus tracked at a point. Tracking runs a message loop of its own until the menu closes; timers,
// paints and posted messages go on being dispatched meanwhile, while every tap goes to the menu.
// The chosen command is posted to the owner as WM_COMMAND (so it arrives after the call returns);
// a tap outside the menu closes it with no command.
//
// Menu templates are read in the documented compiled layout: a MENUITEMTEMPLATEHEADER (version 0,
// offset 0) followed by the items, each a WORD of flags (MF_POPUP, MF_END on the last item of a
// level, MF_GRAYED, MF_CHECKED, ...), then, unless MF_POPUP, a WORD command id, then the zero-ended
// UTF-16 text; a pop-up's items follow it. An item with no flags, id 0 and no text is a separator.
#pragma once

#include "platform/ui/window.h"

inline constexpr UINT MF_INSERT = 0x00000000;
inline constexpr UINT MF_CHANGE = 0x00000080;
inline constexpr UINT MF_APPEND = 0x00000100;
inline constexpr UINT MF_DELETE = 0x00000200;
inline constexpr UINT MF_REMOVE = 0x00001000;
inline constexpr UINT MF_BYCOMMAND = 0x00000000;
inline constexpr UINT MF_BYPOSITION = 0x00000400;
inline constexpr UINT MF_SEPARATOR = 0x00000800;
inline constexpr UINT MF_ENABLED = 0x00000000;
inline constexpr UINT MF_GRAYED = 0x00000001;
inline constexpr UINT MF_DISABLED = 0x00000002;
inline constexpr UINT MF_UNCHECKED = 0x00000000;
inline constexpr UINT MF_CHECKED = 0x00000008;
inline constexpr UINT MF_STRING = 0x00000000;
inline constexpr UINT MF_BITMAP = 0x00000004;
inline constexpr UINT MF_OWNERDRAW = 0x00000100;
inline constexpr UINT MF_POPUP = 0x00000010;
inline constexpr UINT MF_MENUBARBREAK = 0x00000020;
inline constexpr UINT MF_MENUBREAK = 0x00000040;
inline constexpr UINT MF_UNHILITE = 0x00000000;
inline constexpr UINT MF_HILITE = 0x00000080;
inline constexpr UINT MF_DEFAULT = 0x00001000;
inline constexpr UINT MF_END = 0x00000080;  // templates only

inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_HORIZONTAL = 0x0000;
inline constexpr UINT TPM_VERTICAL = 0x0040;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// Sent to the window of a tracked pop-up menu: the handle of the menu it shows.
inline constexpr UINT MN_GETHMENU = 0x01E1;

struct TPMPARAMS {
  UINT cbSize = sizeof(TPMPARAMS);
  RECT rcExclude;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and every pop-up it holds.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// RT_MENU resource `name` (MAKEINTRESOURCE(id)); null with ERROR_RESOURCE_NAME_NOT_FOUND or
// ERROR_INVALID_DATA for a template that is cut short.
HMENU LoadMenu(HINSTANCE instance, LPCWSTR name);
HMENU LoadMenuIndirect(const void* menuTemplate);
// Reads a template of `size` bytes (LoadMenuIndirect trusts the template's own end marks).
HMENU LoadMenuFromBytes(const BYTE* data, std::size_t size);

HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// The command id at a position; -1 (as UINT) for a pop-up or a missing item.
UINT GetMenuItemID(HMENU menu, int position);
// The item's MF_ flags (for a pop-up, its item count in the high byte), or 0xFFFFFFFF.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPWSTR buffer, int max, UINT flags);

// flags: MF_BYPOSITION or MF_BYCOMMAND, and the new item's kind and state. With MF_POPUP, idOrMenu
// is the pop-up's HMENU, which the menu then owns. Inserting at a position past the end appends.
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCWSTR text);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrMenu, LPCWSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCWSTR text);
// DeleteMenu destroys a pop-up item's menu; RemoveMenu hands it back to the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Return the previous state (MF_CHECKED / MF_GRAYED | MF_DISABLED), or 0xFFFFFFFF.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);

// Shows a pop-up at (x, y) in screen pixels, aligned by TPM_* flags and kept on the screen, and
// tracks it until it closes. With TPM_RETURNCMD the chosen command is returned and not posted;
// otherwise the result is TRUE when the menu was shown. `owner` receives WM_INITMENUPOPUP first.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* reservedRect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
// Closes the menu being tracked (from a timer handler, say) with no command.
BOOL EndMenu();

namespace ctl {

// Registers the pop-up menu's window class "#32768" (done at every reset of the window system).
void RegisterMenuClass();

}  // namespace ctl
