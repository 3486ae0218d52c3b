// Dialogs from templates in the resource store, in the standard compiled layouts (DLGTEMPLATE and
// DLGTEMPLATEEX, see tools/rcc/rcc_statements.cpp). Sizes and positions in dialog units become
// pixels through the base units of the dialog's font ("MS Shell Dlg" is the device's Tahoma):
// x = MulDiv(du, baseX, 4), y = MulDiv(du, baseY, 8). Controls are created by class name, so the
// platform's own controls and classes the program registered are found alike.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/window.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct DLGTEMPLATE;  // the compiled bytes; only ever used through pointers

struct DialogItemTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::u16string className;  // the standard classes' ordinals come out as their names
  std::u16string title;
  std::vector<BYTE> creationData;
};

struct DialogTemplate {
  bool extended = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::u16string menu;
  std::u16string className;
  std::u16string title;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::u16string face;
  std::vector<DialogItemTemplate> items;
};

// Reads a compiled template; nullopt when the bytes are cut short or malformed.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const BYTE> bytes);

// Modeless: returns the dialog window (shown when the template has WS_VISIBLE), or null.
HWND CreateDialogParam(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParam(HINSTANCE instance, std::span<const BYTE> templateBytes, HWND parent, DLGPROC proc,
                               LPARAM param);
// Modal: runs the dialog's own message loop until EndDialog; returns its result, -1 on failure.
// The owner's top-level window is disabled meanwhile. Timers and paints go on inside the loop.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, std::span<const BYTE> templateBytes, HWND parent, DLGPROC proc,
                               LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);
// True for a modal dialog whose loop is running.
bool IsModalDialogRunning(HWND dialog);

LRESULT DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dialog, MSG* msg);

// The dialog's base units (cx horizontal, cy vertical); for non-dialogs those of the system font.
SIZE GetDialogBaseUnitsOf(HWND dialog);
LONG GetDialogBaseUnits();
BOOL MapDialogRect(HWND dialog, RECT* rect);

BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int max);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);


// The class name dialogs get when their template names none.
inline constexpr const char16_t* kDialogClassName = u"#32770";
