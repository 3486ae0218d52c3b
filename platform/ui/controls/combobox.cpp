// "ComboBox", drop-down styles: a white field with the chosen text and a drop button, over a list of
// strings (kept in order with CBS_SORT). The height given at creation or by a move is the height
// with the list dropped; the window itself is only as high as the field. A tap drops the list in a
// pop-up of its own whose loop keeps timers and paints going; a tap on an item chooses it, a tap
// outside closes the list unchanged. The parent hears CBN_SELCHANGE for every change the user makes,
// never for changes made by messages. There is no keyboard on the device, so the field is not edited.
#include "platform/ui/controls/combobox.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/base/ustring.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/system.h"

namespace ctl {
namespace {

constexpr const char16_t* kDropClass = u"ComboLBox";
constexpr int kDragThreshold = 4;

struct Item {
  std::u16string text;
  LPARAM data = 0;
};

struct ComboState {
  std::vector<Item> items;
  int sel = -1;
  HFONT font = nullptr;
  int fieldHeight = 0;
  int itemHeight = 0;
  bool itemHeightSet = false;
  int droppedHeight = 0;
  int droppedWidth = 0;
  bool resizing = false;
  // While dropped.
  HWND drop = nullptr;
  int hot = -1;
  int top = 0;
  int rows = 0;
  bool closeRequested = false;
};

void Measure(ComboState* st) {
  const int h = FontHeight(st->font);
  st->fieldHeight = h + 6;
  if (!st->itemHeightSet) st->itemHeight = h + 2;
}

// Keeps the window at the field's height; any other height asked for is the dropped height, unless
// the window only still has the height of the field before a font change.
void FitField(HWND hwnd, ComboState* st, int oldFieldHeight = -1) {
  RECT r;
  GetWindowRect(hwnd, &r);
  if (RectHeight(r) == st->fieldHeight || st->resizing) return;
  if (RectHeight(r) != oldFieldHeight) st->droppedHeight = RectHeight(r);
  st->resizing = true;
  SetWindowPos(hwnd, nullptr, 0, 0, RectWidth(r), st->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  st->resizing = false;
}

void SetSelection(HWND hwnd, ComboState* st, int index) {
  st->sel = (index >= 0 && index < static_cast<int>(st->items.size())) ? index : -1;
  const std::u16string text = st->sel >= 0 ? st->items[static_cast<std::size_t>(st->sel)].text : std::u16string();
  DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  InvalidateRect(hwnd, nullptr, FALSE);
}

int Find(const ComboState* st, WPARAM start, LPCWSTR text, bool exact) {
  if (!text) return static_cast<int>(CB_ERR);
  const std::u16string_view wanted(text);
  const int n = static_cast<int>(st->items.size());
  const int from = static_cast<int>(static_cast<std::intptr_t>(start));
  for (int k = 1; k <= n; ++k) {
    const int i = ((from < 0 || from >= n) ? k - 1 : from + k) % n;
    const std::u16string& t = st->items[static_cast<std::size_t>(i)].text;
    if (exact ? WideCompareNoCase(t, wanted) == 0
              : t.size() >= wanted.size() && WideCompareNoCase(std::u16string_view(t).substr(0, wanted.size()), wanted) == 0)
      return i;
  }
  return static_cast<int>(CB_ERR);
}

int Insert(HWND hwnd, ComboState* st, int index, LPCWSTR text, bool sorted) {
  Item item;
  if (text) item.text = text;
  std::size_t at = st->items.size();
  if (sorted) {
    // After every string that is not greater, so that equal strings keep their order of adding.
    const auto it = std::upper_bound(st->items.begin(), st->items.end(), item,
                                     [](const Item& a, const Item& b) { return WideCompareNoCase(a.text, b.text) < 0; });
    at = static_cast<std::size_t>(it - st->items.begin());
  } else if (index >= 0) {
    if (static_cast<std::size_t>(index) > st->items.size()) return static_cast<int>(CB_ERR);
    at = static_cast<std::size_t>(index);
  }
  st->items.insert(st->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  if (st->sel >= static_cast<int>(at)) ++st->sel;
  if (st->drop) InvalidateRect(st->drop, nullptr, FALSE);
  (void)hwnd;
  return static_cast<int>(at);
}

// ---- painting ---------------------------------------------------------------------------------------

void PaintField(HWND hwnd, ComboState* st) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT r;
  GetClientRect(hwnd, &r);
  const bool enabled = IsWindowEnabled(hwnd);
  HBRUSH brush = AskColors(hwnd, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  FillRect(dc, &r, brush);
  FrameSolid(dc, r, GetSysColor(COLOR_BTNSHADOW));
  const int button = GetSystemMetrics(SM_CXVSCROLL);
  RECT arrow{r.right - button - 1, r.top + 1, r.right - 1, r.bottom - 1};
  DrawFrameControl(dc, &arrow, DFC_SCROLL,
                   DFCS_SCROLLCOMBOBOX | DFCS_FLAT | (st->drop ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
  RECT text{r.left + 3, r.top + 1, arrow.left - 1, r.bottom - 1};
  const std::u16string s = GetWindowTextString(hwnd);
  FontScope font(dc, st->font);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  DrawText(dc, s.c_str(), static_cast<int>(s.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  EndPaint(hwnd, &ps);
}

HWND ComboOf(HWND drop) { return reinterpret_cast<HWND>(GetWindowLongPtr(drop, kStateSlot)); }

void PaintDrop(HWND drop) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(drop, &ps);
  if (!dc) return;
  HWND combo = ComboOf(drop);
  ComboState* st = combo ? StateOf<ComboState>(combo) : nullptr;
  RECT r;
  GetClientRect(drop, &r);
  if (!st) {
    EndPaint(drop, &ps);
    return;
  }
  HBRUSH brush = AskColors(combo, dc, WM_CTLCOLORLISTBOX);
  const COLORREF ink = GetTextColor(dc);
  FillRect(dc, &r, brush);
  FrameSolid(dc, r, GetSysColor(COLOR_WINDOWFRAME));
  FontScope font(dc, st->font);
  SetBkMode(dc, TRANSPARENT);
  const int count = static_cast<int>(st->items.size());
  const bool scrolls = count > st->rows;
  const int right = r.right - 1 - (scrolls ? 4 : 0);
  for (int row = 0; row < st->rows && st->top + row < count; ++row) {
    const int i = st->top + row;
    RECT line{1, 1 + row * st->itemHeight, right, 1 + (row + 1) * st->itemHeight};
    const bool hot = i == st->hot;
    if (hot) FillRect(dc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, hot ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
    RECT text = line;
    text.left += 2;
    const std::u16string& s = st->items[static_cast<std::size_t>(i)].text;
    DrawText(dc, s.c_str(), static_cast<int>(s.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  if (scrolls) {
    // Where the rows shown stand in the whole list; the list scrolls by dragging.
    const int track = RectHeight(r) - 2;
    RECT thumb{right + 1, 1 + track * st->top / count, r.right - 2, 1 + track * (st->top + st->rows) / count};
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNSHADOW));
  }
  EndPaint(drop, &ps);
}

LRESULT CALLBACK_Drop(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CANCELMODE:
    case WM_SETTINGCHANGE:  // a rotation: the list's place no longer fits the screen
      if (HWND combo = ComboOf(hwnd)) {
        if (ComboState* st = StateOf<ComboState>(combo)) st->closeRequested = true;
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintDrop(hwnd);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// ---- the dropped list -------------------------------------------------------------------------------

struct DropTracker {
  HWND combo;
  ComboState* st;
  RECT screen;         // the list's screen rectangle
  bool pressing;       // the stylus is down
  bool pressInList;    // ... and went down on the list
  bool enteredList;    // the opening press has slid onto the list
  bool dragging = false;
  POINT downPt{};
  int downTop = 0;
  int chosen = -1;
  bool finished = false;

  int ItemAt(POINT pt) const {
    if (!PtInRect(&screen, pt)) return -1;
    const int row = (pt.y - screen.top - 1) / std::max(1, st->itemHeight);
    const int i = st->top + row;
    return (row >= 0 && row < st->rows && i < static_cast<int>(st->items.size())) ? i : -1;
  }
  void SetHot(int i) {
    if (i == st->hot) return;
    st->hot = i;
    InvalidateRect(st->drop, nullptr, FALSE);
  }
  void Stylus(UINT message, POINT pt) {
    const bool inside = PtInRect(&screen, pt) != 0;
    if (message == WM_LBUTTONDOWN) {
      pressing = true;
      pressInList = inside;
      dragging = false;
      downPt = pt;
      downTop = st->top;
      if (!inside) finished = true;  // a tap outside closes the list, changing nothing
      else SetHot(ItemAt(pt));
      return;
    }
    if (message == WM_MOUSEMOVE) {
      if (!pressing) return;
      if (pressInList && !dragging && std::abs(pt.y - downPt.y) > kDragThreshold &&
          static_cast<int>(st->items.size()) > st->rows)
        dragging = true;
      if (dragging) {
        const int maxTop = std::max(0, static_cast<int>(st->items.size()) - st->rows);
        const int top = std::clamp(downTop + (downPt.y - pt.y) / std::max(1, st->itemHeight), 0, maxTop);
        if (top != st->top) {
          st->top = top;
          InvalidateRect(st->drop, nullptr, FALSE);
        }
        return;
      }
      if (inside) enteredList = true;
      if (inside || pressInList) SetHot(ItemAt(pt));
      return;
    }
    if (message == WM_LBUTTONUP) {
      const bool wasPressing = pressing;
      pressing = false;
      if (!wasPressing || dragging) return;
      const int i = ItemAt(pt);
      if (i >= 0 && (pressInList || enteredList)) {
        chosen = i;
        finished = true;
      }
      pressInList = enteredList = false;
    }
  }
};

void Drop(HWND hwnd, ComboState* st) {
  if (st->drop || !IsWindowEnabled(hwnd)) return;
  NotifyCommand(hwnd, CBN_DROPDOWN);
  if (!IsWindow(hwnd)) return;
  RECT field;
  GetWindowRect(hwnd, &field);
  const int count = static_cast<int>(st->items.size());
  const int room = std::max(st->itemHeight, st->droppedHeight - st->fieldHeight - 2);
  st->rows = std::max(1, std::min(count, room / std::max(1, st->itemHeight)));
  const int height = st->rows * st->itemHeight + 2;
  const int width = std::max<int>(RectWidth(field), st->droppedWidth);
  const RECT screen = DeviceScreen::Bounds();
  int y = field.bottom;
  if (y + height > screen.bottom && field.top - height >= screen.top) y = field.top - height;
  const int x = std::clamp<int>(field.left, screen.left, std::max<int>(screen.left, screen.right - width));
  st->hot = st->sel;
  st->top = std::clamp(st->sel - st->rows + 1, 0, std::max(0, count - st->rows));
  if (st->sel >= 0 && st->sel < st->top) st->top = st->sel;
  st->closeRequested = false;
  HWND drop = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kDropClass, nullptr, WS_POPUP, x, y, width, height, hwnd,
                             nullptr, nullptr, nullptr);
  if (!drop) return;
  SetWindowLongPtr(drop, kStateSlot, reinterpret_cast<LONG_PTR>(hwnd));
  st->drop = drop;
  ShowWindow(drop, SW_SHOWNA);
  InvalidateRect(hwnd, nullptr, FALSE);

  DropTracker t{hwnd, st, RECT{x, y, x + width, y + height}, DeviceInput::IsStylusDown(), false, false};
  RunPopupLoop([&](UINT message, POINT pt) { t.Stylus(message, pt); },
               // The combo box may be destroyed by what the loop dispatches: look before touching it.
               [&] { return !IsWindow(hwnd) || t.finished || st->closeRequested || !IsWindowVisible(hwnd); },
               // Escape closes the list, changing nothing.
               [&](const MSG& m) { t.finished = t.finished || (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE); });
  if (!IsWindow(hwnd)) return;
  st->drop = nullptr;
  DestroyWindow(drop);
  InvalidateRect(hwnd, nullptr, FALSE);
  const int before = st->sel;
  if (t.chosen >= 0) {
    SetSelection(hwnd, st, t.chosen);
    NotifyCommand(hwnd, CBN_SELENDOK);
  } else {
    NotifyCommand(hwnd, CBN_SELENDCANCEL);
  }
  if (!IsWindow(hwnd)) return;
  NotifyCommand(hwnd, CBN_CLOSEUP);
  if (IsWindow(hwnd) && t.chosen >= 0 && t.chosen != before) NotifyCommand(hwnd, CBN_SELCHANGE);
}

LRESULT CALLBACK_ComboBox(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ManageState<ComboState>(hwnd, message, wParam, lParam, &result)) {
    if (message == WM_NCCREATE) Measure(StateOf<ComboState>(hwnd));
    return result;
  }
  ComboState* st = StateOf<ComboState>(hwnd);
  if (!st) return DefWindowProc(hwnd, message, wParam, lParam);
  const bool sorted = (StyleOf(hwnd) & CBS_SORT) != 0;
  const int count = static_cast<int>(st->items.size());
  const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
  const bool valid = index >= 0 && index < count;
  switch (message) {
    case WM_CREATE:
    case WM_SIZE:
      FitField(hwnd, st);
      return 0;
    case WM_DESTROY:
      if (st->drop) {
        DestroyWindow(st->drop);
        st->drop = nullptr;
      }
      return 0;
    case WM_SETFONT: {
      const int oldField = st->fieldHeight;
      st->font = reinterpret_cast<HFONT>(wParam);
      Measure(st);
      FitField(hwnd, st, oldField);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);
    case WM_SETTEXT:
      result = DefWindowProc(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return result;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(hwnd);
      Drop(hwnd, st);
      return 0;
    case WM_CANCELMODE:
      if (st->drop) st->closeRequested = true;
      return 0;
    case CB_ADDSTRING:
      return Insert(hwnd, st, -1, reinterpret_cast<LPCWSTR>(lParam), sorted);
    case CB_INSERTSTRING:
      return Insert(hwnd, st, index, reinterpret_cast<LPCWSTR>(lParam), false);
    case CB_DELETESTRING:
      if (!valid) return CB_ERR;
      st->items.erase(st->items.begin() + index);
      if (st->sel == index) SetSelection(hwnd, st, -1);
      else if (st->sel > index) --st->sel;
      return static_cast<LRESULT>(st->items.size());
    case CB_RESETCONTENT:
      st->items.clear();
      SetSelection(hwnd, st, -1);
      return CB_OKAY;
    case CB_GETCOUNT:
      return count;
    case CB_GETCURSEL:
      return st->sel;
    case CB_SETCURSEL:
      SetSelection(hwnd, st, valid ? index : -1);
      return valid ? index : CB_ERR;
    case CB_GETLBTEXTLEN:
      return valid ? static_cast<LRESULT>(st->items[static_cast<std::size_t>(index)].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
      // The caller sizes the buffer from CB_GETLBTEXTLEN, as the message has no room for a size.
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      if (!valid || !buffer) return CB_ERR;
      const std::u16string& t = st->items[static_cast<std::size_t>(index)].text;
      WideCopy(buffer, t.size() + 1, t);
      return static_cast<LRESULT>(t.size());
    }
    case CB_FINDSTRING:
      return Find(st, wParam, reinterpret_cast<LPCWSTR>(lParam), false);
    case CB_FINDSTRINGEXACT:
      return Find(st, wParam, reinterpret_cast<LPCWSTR>(lParam), true);
    case CB_SELECTSTRING: {
      const int found = Find(st, wParam, reinterpret_cast<LPCWSTR>(lParam), false);
      if (found >= 0) SetSelection(hwnd, st, found);
      return found;
    }
    case CB_GETITEMDATA:
      return valid ? st->items[static_cast<std::size_t>(index)].data : CB_ERR;
    case CB_SETITEMDATA:
      if (!valid) return CB_ERR;
      st->items[static_cast<std::size_t>(index)].data = lParam;
      return TRUE;
    case CB_GETITEMHEIGHT:
      return index == -1 ? st->fieldHeight : st->itemHeight;
    case CB_SETITEMHEIGHT: {
      const int h = static_cast<int>(lParam);
      if (h <= 0 || h > 255) return CB_ERR;
      if (index == -1) {
        const int oldField = st->fieldHeight;
        st->fieldHeight = h;
        FitField(hwnd, st, oldField);
      } else {
        st->itemHeight = h;
        st->itemHeightSet = true;
      }
      return 0;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) Drop(hwnd, st);
      else if (st->drop) st->closeRequested = true;
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return st->drop != nullptr;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return CB_ERR;
      GetWindowRect(hwnd, r);
      r->bottom = r->top + std::max(st->droppedHeight, st->fieldHeight);
      return CB_OKAY;
    }
    case CB_GETDROPPEDWIDTH: {
      RECT r;
      GetWindowRect(hwnd, &r);
      return std::max<LRESULT>(st->droppedWidth, RectWidth(r));
    }
    case CB_SETDROPPEDWIDTH:
      st->droppedWidth = std::max(0, index);
      return st->droppedWidth;
    case CB_GETTOPINDEX:
      return st->top;
    case CB_SETTOPINDEX:
      if (!valid) return CB_ERR;
      st->top = index;
      return CB_OKAY;
    case CB_LIMITTEXT:
      return TRUE;
    case CB_GETEDITSEL:
      return 0;
    case CB_SETEDITSEL:
      return TRUE;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintField(hwnd, st);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

void RegisterComboBoxClass() {
  RegisterControlClass(WC_COMBOBOX, CALLBACK_ComboBox, kExtraBytes);
  RegisterControlClass(kDropClass, CALLBACK_Drop, kExtraBytes, 0);
}

}  // namespace ctl
