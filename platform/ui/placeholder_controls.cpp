// Minimal "Static" and "Button" classes so that dialogs and message boxes work before the standard
// controls exist. The standard controls' source replaces this whole file (it defines
// RegisterBuiltinControlClasses, see builtin_classes.h).
#include <algorithm>

#include "platform/base/geometry.h"
#include "platform/ui/builtin_classes.h"
#include "platform/ui/window.h"

namespace {

// Draws and runs simple labels and buttons, the latter as push button, check box, group box or
// drawn by the parent. Each control keeps its font and state in two slots of its own window, so
// the window procedures hold no data themselves. Messages change a slot and invalidate the window;
// WM_PAINT reads the slots back and draws, and a click goes to the parent as WM_COMMAND.
// RegisterBuiltinControlClasses reserves the slots, so it has to run before a control of these
// classes is created.
constexpr int kFontSlot = 0;
// A byte offset just behind the font: 8 where LONG_PTR has 64 bits. A third slot would need a
// larger cbWndExtra.
constexpr int kStateSlot = static_cast<int>(sizeof(LONG_PTR));
// The two bits equal BST_CHECKED and BST_PUSHED, which lets BM_GETSTATE return the slot as it is.
constexpr LONG_PTR kChecked = 1;
constexpr LONG_PTR kPressed = 4;

// Without a font from WM_SETFONT the DC's own font is used and there is nothing to put back. The
// font stays the property of whoever sent it and is not deleted here.
void DrawLabel(HWND hwnd, HDC dc, RECT r, UINT format) {
  const std::u16string text = GetWindowTextString(hwnd);
  auto font = reinterpret_cast<HFONT>(GetWindowLongPtr(hwnd, kFontSlot));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  if (old) SelectObject(dc, old);
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT:
      SetWindowLongPtr(hwnd, kFontSlot, static_cast<LONG_PTR>(wParam));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtr(hwnd, kFontSlot);
    case WM_SETTEXT: {
      // The default procedure has to take the new text first, as the repaint reads it back from
      // the window.
      const LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_NCHITTEST:
      // A label without SS_NOTIFY lets presses through to the window beneath it.
      return (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_ERASEBKGND:
      // WM_PAINT fills the background itself with the parent's brush, so erasing is reported as
      // done.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      HWND parent = GetParent(hwnd);
      // The parent chooses the brush and may set the text colour on dc, so this has to come before
      // the label is drawn. A window without a parent asks itself, and a null brush leaves the
      // background alone.
      auto brush = reinterpret_cast<HBRUSH>(
          SendMessage(parent ? parent : hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
      RECT r;
      GetClientRect(hwnd, &r);
      if (brush) FillRect(dc, &r, brush);
      const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
      UINT format = DT_WORDBREAK | DT_NOPREFIX;
      // The low four bits hold one number and not separate flags, so they are compared as a whole.
      if ((style & 0xF) == SS_CENTER) format |= DT_CENTER;
      if ((style & 0xF) == SS_RIGHT) format |= DT_RIGHT;
      // Assigned and not added, because word breaking has to go for a single line.
      if ((style & 0xF) == SS_LEFTNOWORDWRAP) format = DT_SINGLELINE | DT_NOPREFIX;
      SetBkMode(dc, TRANSPARENT);
      DrawLabel(hwnd, dc, r, format);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The button type is a number under BS_TYPEMASK, so testing single bits would mix up the types.
bool IsCheckBox(DWORD style) {
  const DWORD type = style & BS_TYPEMASK;
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

// Sent and not posted, so the parent has acted on the click before this returns. It may have
// destroyed the button by then, so callers should not touch the window afterwards.
void Notify(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  if (parent)
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  // A copy taken on entry; it does not follow changes made by messages sent from the cases below.
  LONG_PTR state = GetWindowLongPtr(hwnd, kStateSlot);
  switch (message) {
    case WM_SETFONT:
      SetWindowLongPtr(hwnd, kFontSlot, static_cast<LONG_PTR>(wParam));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtr(hwnd, kFontSlot);
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case BM_GETCHECK:
      return (state & kChecked) ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      if (IsCheckBox(style)) {
        // Only the check bit changes, so a button that is being held down stays pressed.
        SetWindowLongPtr(hwnd, kStateSlot, wParam == BST_CHECKED ? (state | kChecked) : (state & ~kChecked));
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case BM_GETSTATE:
      return state;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS a quick second press arrives as this message in place of WM_LBUTTONDOWN;
    // without this label such a press would be lost.
    case WM_LBUTTONDBLCLK:
      // With the capture the button also gets the release when the stylus is lifted outside it, so
      // it cannot stay drawn as pressed.
      SetCapture(hwnd);
      SetWindowLongPtr(hwnd, kStateSlot, state | kPressed);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP: {
      const bool wasPressed = (state & kPressed) != 0;
      // Cleared before the parent hears of the click, so a handler that asks for the state no
      // longer sees the button pressed.
      SetWindowLongPtr(hwnd, kStateSlot, state & ~kPressed);
      InvalidateRect(hwnd, nullptr, TRUE);
      ReleaseCapture();
      RECT r;
      GetClientRect(hwnd, &r);
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Lifting the stylus outside the button cancels the click, and so does a release without a
      // press before it.
      if (wasPressed && PtInRect(&r, pt)) {
        // The automatic types toggle before the parent is told, so that its handler reads the new
        // state. With state 5 (checked and pressed) the box becomes unchecked.
        if ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX || (style & BS_TYPEMASK) == BS_AUTO3STATE)
          SendMessage(hwnd, BM_SETCHECK, (state & kChecked) ? BST_UNCHECKED : BST_CHECKED, 0);
        Notify(hwnd, BN_CLICKED);
      }
      return 0;
    }
    case BM_CLICK:
      Notify(hwnd, BN_CLICKED);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      HWND parent = GetParent(hwnd);
      // The parent does all the drawing within the call. dis is on the stack and dc ends with
      // EndPaint, so the parent must not keep either.
      if ((style & BS_TYPEMASK) == BS_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = ((state & kPressed) ? ODS_SELECTED : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = r;
        if (parent) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        EndPaint(hwnd, &ps);
        return 0;
      }
      auto brush = reinterpret_cast<HBRUSH>(
          SendMessage(parent ? parent : hwnd, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
      SetBkMode(dc, TRANSPARENT);
      if (IsCheckBox(style)) {
        if (brush) FillRect(dc, &r, brush);
        // The 13-pixel box is centred: a height of 21 gives (21 - 13) / 2 = 4, so it runs from 4
        // to 17. The text starts 4 pixels to its right.
        RECT box{0, (r.bottom - 13) / 2, 13, (r.bottom - 13) / 2 + 13};
        DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | ((state & kChecked) ? DFCS_CHECKED : 0));
        RECT text{17, 0, r.right, r.bottom};
        DrawLabel(hwnd, dc, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      } else if ((style & BS_TYPEMASK) == BS_GROUPBOX) {
        if (brush) FillRect(dc, &r, brush);
        // Starting 6 pixels down puts the top line of the frame at the middle of the 13-pixel
        // label row.
        RECT frame{0, 6, r.right, r.bottom};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        RECT text{6, 0, r.right, 13};
        DrawLabel(hwnd, dc, text, DT_SINGLELINE | DT_NOPREFIX);
      } else {
        RECT face = r;
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | ((state & kPressed) ? DFCS_PUSHED : 0));
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        // The face is drawn already, so only the label moves by a pixel and looks pushed in.
        if (state & kPressed) OffsetRect(&r, 1, 1);
        DrawLabel(hwnd, dc, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterBuiltinControlClasses() {
  WNDCLASSW wc;
  wc.cbWndExtra = 2 * static_cast<int>(sizeof(LONG_PTR));
  wc.lpfnWndProc = StaticProc;
  wc.lpszClassName = u"Static";
  RegisterClass(&wc);
  // wc is used again, so the slot size set above holds for Button too. The style is set after
  // Static is registered and lets the queue make double clicks for buttons only.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ButtonProc;
  wc.lpszClassName = u"Button";
  RegisterClass(&wc);
}
