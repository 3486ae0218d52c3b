// "Button": push buttons (3D, flat, push-like toggles), check boxes, radio buttons, group boxes and
// owner-drawn buttons. A press captures the stylus and shows the button down while the stylus stays
// on it; BN_CLICKED reaches the parent only for a release on the button. Disabled buttons never see
// the stylus (the window system routes it past them), so they cannot be clicked.
#include "platform/ui/controls/button.h"

#include <algorithm>

#include "platform/ui/controls/control.h"

namespace ctl {
namespace {

struct ButtonState {
  HFONT font = nullptr;
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;    // shown down
  bool tracking = false;  // a press began on the button and has not ended
  bool focus = false;
};

constexpr int kBoxSize = 13;
constexpr int kBoxGap = 4;

DWORD TypeOf(DWORD style) { return style & BS_TYPEMASK; }

bool IsCheckType(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadioType(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsPushLook(DWORD style) {
  const DWORD type = TypeOf(style);
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ||
         ((IsCheckType(type) || IsRadioType(type)) && (style & BS_PUSHLIKE));
}

// Horizontal and vertical placement from the BS_ alignment bits; `center` is the default.
void DrawLabel(HDC dc, const std::u16string& text, RECT r, DWORD style, bool center) {
  if (text.empty()) return;
  UINT format = DT_NOPREFIX;
  switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
    default: format |= center ? DT_CENTER : DT_LEFT; break;
  }
  const DWORD vertical = style & BS_VCENTER;
  const int count = static_cast<int>(text.size());
  if (!(style & BS_MULTILINE)) {
    format |= DT_SINGLELINE | (vertical == BS_TOP ? DT_TOP : vertical == BS_BOTTOM ? DT_BOTTOM : DT_VCENTER);
    DrawText(dc, text.c_str(), count, &r, format);
    return;
  }
  format |= DT_WORDBREAK;
  RECT measure = r;
  DrawText(dc, text.c_str(), count, &measure, format | DT_CALCRECT);
  const int h = RectHeight(measure);
  if (vertical == BS_BOTTOM) r.top = r.bottom - h;
  else if (vertical != BS_TOP) r.top += (RectHeight(r) - h) / 2;
  DrawText(dc, text.c_str(), count, &r, format);
}

void PaintPush(HWND hwnd, HDC dc, const ButtonState& st, DWORD style, RECT r) {
  // A parent that answers the colour request with a brush of its own gives the face that brush and
  // the label the text colour it set (a coloured dialog's buttons sit on its colours, as its texts
  // do); the default answer, the static colour, leaves the system's face and text.
  const HBRUSH answered = AskColors(hwnd, dc, WM_CTLCOLORBTN);
  const bool own = answered && answered != GetSysColorBrush(COLOR_STATIC);
  const HBRUSH faceBrush = own ? answered : GetSysColorBrush(COLOR_BTNFACE);
  const bool down = st.pushed || ((style & BS_PUSHLIKE) && st.check == BST_CHECKED);
  const bool enabled = IsWindowEnabled(hwnd);
  COLORREF ink = !enabled ? GetSysColor(COLOR_GRAYTEXT) : own ? GetTextColor(dc) : GetSysColor(COLOR_BTNTEXT);
  RECT label = r;
  if (style & BS_FLAT) {
    // The handheld's flat button: a thin frame, inverted while held.
    FillRect(dc, &r, down ? GetSysColorBrush(COLOR_HIGHLIGHT) : faceBrush);
    FrameSolid(dc, r, GetSysColor(TypeOf(style) == BS_DEFPUSHBUTTON ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW));
    if (down && enabled) ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else {
    RECT face = r;
    if (TypeOf(style) == BS_DEFPUSHBUTTON) {
      FrameSolid(dc, face, GetSysColor(COLOR_WINDOWFRAME));
      InflateRect(&face, -1, -1);
    }
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (down ? DFCS_PUSHED : 0));
    if (own) FillRect(dc, &face, faceBrush);
    if (down) OffsetRect(&label, 1, 1);
  }
  InflateRect(&label, -2, -2);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);
  DrawLabel(dc, GetWindowTextString(hwnd), label, style, true);
}

void PaintCheck(HWND hwnd, HDC dc, const ButtonState& st, DWORD style, RECT r) {
  FillRect(dc, &r, AskColors(hwnd, dc, WM_CTLCOLORSTATIC));
  const bool enabled = IsWindowEnabled(hwnd);
  const int size = std::min<int>(kBoxSize, RectHeight(r));
  const DWORD vertical = style & BS_VCENTER;
  const int top = vertical == BS_TOP ? r.top : vertical == BS_BOTTOM ? r.bottom - size : r.top + (RectHeight(r) - size) / 2;
  const bool boxRight = (style & BS_LEFTTEXT) != 0;
  RECT box{boxRight ? r.right - size : r.left, top, 0, top + size};
  box.right = box.left + size;
  UINT state = IsRadioType(TypeOf(style)) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (st.check == BST_CHECKED) state |= DFCS_CHECKED;
  if (st.pushed) state |= DFCS_PUSHED;
  if (!enabled) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
  if (st.check == BST_INDETERMINATE && IsCheckType(TypeOf(style))) {
    RECT dot = box;
    InflateRect(&dot, -3, -3);
    FillRect(dc, &dot, GetSysColorBrush(COLOR_BTNSHADOW));
  }
  RECT label = r;
  if (boxRight) label.right -= size + kBoxGap;
  else label.left += size + kBoxGap;
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawLabel(dc, GetWindowTextString(hwnd), label, style, false);
}

void PaintGroup(HWND hwnd, HDC dc, RECT r) {
  FillRect(dc, &r, AskColors(hwnd, dc, WM_CTLCOLORSTATIC));
  const std::u16string text = GetWindowTextString(hwnd);
  TEXTMETRICW tm;
  GetTextMetrics(dc, &tm);
  RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
  FrameSolid(dc, frame, GetSysColor(COLOR_BTNSHADOW));
  if (text.empty()) return;
  RECT label{r.left + 6, r.top, r.right - 6, r.top + tm.tmHeight};
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  label.left -= 2;
  label.right += 2;
  FillRect(dc, &label, AskColors(hwnd, dc, WM_CTLCOLORSTATIC));
  InflateRect(&label, -2, 0);
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_NOPREFIX);
}

void Paint(HWND hwnd, ButtonState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT r;
  GetClientRect(hwnd, &r);
  const DWORD style = StyleOf(hwnd);
  if (TypeOf(style) == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (st->pushed ? ODS_SELECTED : 0) | (st->focus ? ODS_FOCUS : 0) |
                    (st->check == BST_CHECKED ? ODS_CHECKED : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = r;
    if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    EndPaint(hwnd, &ps);
    return;
  }
  FontScope font(dc, st->font);
  if (IsPushLook(style)) PaintPush(hwnd, dc, *st, style, r);
  else if (TypeOf(style) == BS_GROUPBOX) PaintGroup(hwnd, dc, r);
  else PaintCheck(hwnd, dc, *st, style, r);
  EndPaint(hwnd, &ps);
}

void SetPushed(HWND hwnd, ButtonState* st, bool pushed) {
  if (st->pushed == pushed) return;
  st->pushed = pushed;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// What a completed click does before the parent hears of it.
void Click(HWND hwnd) {
  const DWORD type = TypeOf(StyleOf(hwnd));
  ButtonState* st = StateOf<ButtonState>(hwnd);
  if (type == BS_AUTOCHECKBOX) {
    SendMessage(hwnd, BM_SETCHECK, st->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  } else if (type == BS_AUTO3STATE) {
    SendMessage(hwnd, BM_SETCHECK, (st->check + 1) % 3, 0);
  } else if (type == BS_AUTORADIOBUTTON) {
    // Checks this one and unchecks the other automatic radio buttons among its siblings.
    if (HWND parent = GetParent(hwnd)) {
      for (HWND sib = GetWindow(parent, GW_CHILD); sib; sib = GetWindow(sib, GW_HWNDNEXT)) {
        if (sib != hwnd && GetClassNameString(sib) == GetClassNameString(hwnd) &&
            TypeOf(StyleOf(sib)) == BS_AUTORADIOBUTTON)
          SendMessage(sib, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
    SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
  }
  NotifyCommand(hwnd, BN_CLICKED);
}

bool Inside(HWND hwnd, LPARAM lParam) {
  RECT r;
  GetClientRect(hwnd, &r);
  return PtInRect(&r, PointOf(lParam));
}

LRESULT CALLBACK_Button(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ManageState<ButtonState>(hwnd, message, wParam, lParam, &result)) return result;
  ButtonState* st = StateOf<ButtonState>(hwnd);
  if (!st) return DefWindowProc(hwnd, message, wParam, lParam);
  const DWORD style = StyleOf(hwnd);
  switch (message) {
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);
    case WM_SETTEXT:
      result = DefWindowProc(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    case WM_ENABLE:
      if (!wParam) st->tracking = false, st->pushed = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(hwnd)) return 0;
      // Owner-drawn and radio buttons report the second tap as a double click and not as a
      // second press; the others press again, and tell of the double click with BS_NOTIFY.
      const DWORD type = TypeOf(style);
      if (type == BS_OWNERDRAW || IsRadioType(type)) {
        NotifyCommand(hwnd, BN_DBLCLK);
        return 0;
      }
      if (style & BS_NOTIFY) NotifyCommand(hwnd, BN_DBLCLK);
      [[fallthrough]];
    }
    case WM_LBUTTONDOWN:
      if (!IsWindowEnabled(hwnd)) return 0;
      SetCapture(hwnd);
      st->tracking = true;
      SetPushed(hwnd, st, true);
      return 0;
    case WM_MOUSEMOVE:
      if (st->tracking) SetPushed(hwnd, st, Inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP: {
      if (!st->tracking) return 0;
      st->tracking = false;
      SetPushed(hwnd, st, false);
      if (GetCapture() == hwnd) ReleaseCapture();
      if (Inside(hwnd, lParam)) Click(hwnd);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (st->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
        st->tracking = false;
        SetPushed(hwnd, st, false);
      }
      return 0;
    case WM_SETFOCUS:
      st->focus = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      st->focus = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case BM_GETCHECK:
      return static_cast<LRESULT>(st->check);
    case BM_SETCHECK: {
      const DWORD type = TypeOf(style);
      if (!IsCheckType(type) && !IsRadioType(type)) return 0;
      WPARAM check = wParam;
      if (check > BST_INDETERMINATE || (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE))
        check = check == BST_INDETERMINATE ? BST_CHECKED : BST_UNCHECKED;
      if (st->check != check) {
        st->check = check;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case BM_GETSTATE:
      return static_cast<LRESULT>(st->check | (st->pushed ? BST_PUSHED : 0) | (st->focus ? BST_FOCUS : 0));
    case BM_SETSTATE:
      SetPushed(hwnd, st, wParam != 0);
      return 0;
    case BM_SETSTYLE:
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((style & 0xFFFF0000u) | LOWORD(wParam)));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case BM_CLICK:
      if (IsWindowEnabled(hwnd)) Click(hwnd);
      return 0;
    case WM_NCHITTEST:
      // A group box only frames others: taps inside it reach what lies below.
      return TypeOf(style) == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_GETDLGCODE: {
      const DWORD type = TypeOf(style);
      if (type == BS_GROUPBOX) return DLGC_STATIC;  // never takes the focus
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    }
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole button
    case WM_PAINT:
      Paint(hwnd, st);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterButtonClass() {
  RegisterControlClass(WC_BUTTON, CALLBACK_Button, kExtraBytes);
}

}  // namespace ctl
