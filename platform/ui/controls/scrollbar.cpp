// "ScrollBar": a horizontal or vertical bar (SBS_VERT) with two arrows, a track and a thumb sized by
// the page. Taps on an arrow scroll a line, on the track a page, both repeating while held; the thumb
// is dragged. The parent hears every step as WM_HSCROLL / WM_VSCROLL with the bar as lParam.
#include "platform/ui/controls/scrollbar.h"

#include <algorithm>

#include "platform/base/lasterror.h"
#include "platform/ui/controls/control.h"

namespace ctl {
namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatDelay = 400;
constexpr UINT kRepeatPeriod = 100;
constexpr int kMinThumb = 8;

enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };

struct ScrollState {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  Part pressed = Part::None;
  bool over = false;        // the stylus is still over the pressed part
  int grab = 0;             // stylus offset inside the thumb while dragging
  POINT last;               // where the stylus is
};

struct Layout {
  bool vertical = false;
  int length = 0;     // along the bar
  int thickness = 0;  // across it
  int arrow = 0;
  int thumbStart = 0;  // along the bar, from the bar's start
  int thumbSize = 0;
  bool active = false;
};

int MaxPos(const ScrollState& s) {
  const int span = s.max - s.min + 1;
  if (s.page == 0) return s.max;
  if (static_cast<int>(s.page) >= span) return s.min;
  return s.max - static_cast<int>(s.page) + 1;
}

Layout LayoutOf(HWND hwnd, const ScrollState& s, int pos) {
  Layout l;
  RECT r;
  GetClientRect(hwnd, &r);
  l.vertical = (StyleOf(hwnd) & SBS_VERT) != 0;
  l.length = l.vertical ? RectHeight(r) : RectWidth(r);
  l.thickness = l.vertical ? RectWidth(r) : RectHeight(r);
  l.arrow = std::min(l.thickness, l.length / 2);
  const int track = l.length - 2 * l.arrow;
  const int span = s.max - s.min + 1;
  l.active = span > 1 && MaxPos(s) > s.min && IsWindowEnabled(hwnd);
  if (!l.active || track <= 0) return l;
  l.thumbSize = s.page ? static_cast<int>(static_cast<long long>(track) * s.page / span) : l.thickness;
  l.thumbSize = std::clamp(l.thumbSize, std::min(kMinThumb, track), track);
  const int range = MaxPos(s) - s.min;
  l.thumbStart = l.arrow + static_cast<int>(static_cast<long long>(track - l.thumbSize) * (pos - s.min) / range);
  return l;
}

RECT PartRect(const Layout& l, int start, int end) {
  return l.vertical ? RECT{0, start, l.thickness, end} : RECT{start, 0, end, l.thickness};
}

Part HitPart(const Layout& l, POINT pt) {
  const int at = l.vertical ? pt.y : pt.x;
  const int across = l.vertical ? pt.x : pt.y;
  if (at < 0 || at >= l.length || across < 0 || across >= l.thickness) return Part::None;
  if (at < l.arrow) return Part::LineUp;
  if (at >= l.length - l.arrow) return Part::LineDown;
  if (!l.active) return Part::None;
  if (at < l.thumbStart) return Part::PageUp;
  if (at >= l.thumbStart + l.thumbSize) return Part::PageDown;
  return Part::Thumb;
}

void Paint(HWND hwnd, ScrollState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  const Layout l = LayoutOf(hwnd, *s, s->pressed == Part::Thumb ? s->trackPos : s->pos);
  RECT track = PartRect(l, l.arrow, l.length - l.arrow);
  FillRect(dc, &track, AskColors(hwnd, dc, WM_CTLCOLORSCROLLBAR));
  FrameSolid(dc, PartRect(l, 0, l.length), GetSysColor(COLOR_BTNSHADOW));
  const UINT inactive = l.active ? 0 : DFCS_INACTIVE;
  RECT first = PartRect(l, 0, l.arrow);
  RECT last = PartRect(l, l.length - l.arrow, l.length);
  DrawFrameControl(dc, &first, DFC_SCROLL,
                   (l.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | DFCS_FLAT | inactive |
                       (s->pressed == Part::LineUp && s->over ? DFCS_PUSHED : 0));
  DrawFrameControl(dc, &last, DFC_SCROLL,
                   (l.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | DFCS_FLAT | inactive |
                       (s->pressed == Part::LineDown && s->over ? DFCS_PUSHED : 0));
  if (l.active && l.thumbSize > 0) {
    RECT thumb = PartRect(l, l.thumbStart, l.thumbStart + l.thumbSize);
    FillRect(dc, &thumb, GetSysColorBrush(s->pressed == Part::Thumb ? COLOR_BTNSHADOW : COLOR_BTNFACE));
    FrameSolid(dc, thumb, GetSysColor(COLOR_BTNSHADOW));
  }
  EndPaint(hwnd, &ps);
}

void Send(HWND hwnd, WORD code, int pos) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  const UINT message = (StyleOf(hwnd) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessage(parent, message, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

WORD CodeOf(Part p) {
  switch (p) {
    case Part::LineUp: return SB_LINEUP;
    case Part::PageUp: return SB_PAGEUP;
    case Part::PageDown: return SB_PAGEDOWN;
    default: return SB_LINEDOWN;
  }
}

int Clamp(const ScrollState& s, int pos) { return std::clamp(pos, s.min, std::max(s.min, MaxPos(s))); }

// Applies a SCROLLINFO; returns the new position. A bar set to what it shows already is not drawn
// again: a list sets its bars at every change of its count.
int SetInfo(HWND hwnd, ScrollState* s, const SCROLLINFO* info, bool redraw) {
  const int min = s->min, max = s->max, pos = s->pos;
  const UINT page = s->page;
  if (info->fMask & SIF_RANGE) {
    s->min = info->nMin;
    s->max = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & SIF_PAGE) s->page = std::min<UINT>(info->nPage, static_cast<UINT>(s->max - s->min + 1));
  if (info->fMask & SIF_POS) s->pos = info->nPos;
  s->pos = Clamp(*s, s->pos);
  const bool changed = s->min != min || s->max != max || s->page != page || s->pos != pos;
  if (redraw && changed) InvalidateRect(hwnd, nullptr, FALSE);
  return s->pos;
}

void GetInfo(const ScrollState* s, SCROLLINFO* info) {
  if (info->fMask & SIF_RANGE) {
    info->nMin = s->min;
    info->nMax = s->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s->page;
  if (info->fMask & SIF_POS) info->nPos = s->pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->pressed == Part::Thumb ? s->trackPos : s->pos;
}

int TrackPosAt(HWND hwnd, const ScrollState* s, POINT pt) {
  const Layout l = LayoutOf(hwnd, *s, s->pos);
  const int track = l.length - 2 * l.arrow - l.thumbSize;
  if (track <= 0) return s->pos;
  const int at = (l.vertical ? pt.y : pt.x) - s->grab - l.arrow;
  const int range = MaxPos(*s) - s->min;
  const long long scaled = (static_cast<long long>(at) * range + track / 2) / track;
  return Clamp(*s, s->min + static_cast<int>(scaled));
}

LRESULT CALLBACK_ScrollBar(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (ManageState<ScrollState>(hwnd, message, wParam, lParam, &result)) return result;
  ScrollState* s = StateOf<ScrollState>(hwnd);
  if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case SBM_SETSCROLLINFO:
      if (!lParam) return s->pos;
      return SetInfo(hwnd, s, reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0);
    case SBM_GETSCROLLINFO:
      if (!lParam) return FALSE;
      GetInfo(s, reinterpret_cast<SCROLLINFO*>(lParam));
      return TRUE;
    case SBM_SETPOS: {
      const int old = s->pos;
      SCROLLINFO si;
      si.fMask = SIF_POS;
      si.nPos = static_cast<int>(wParam);
      SetInfo(hwnd, s, &si, lParam != 0);
      return old;
    }
    case SBM_GETPOS:
      return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      SCROLLINFO si;
      si.fMask = SIF_RANGE;
      si.nMin = static_cast<int>(wParam);
      si.nMax = static_cast<int>(lParam);
      SetInfo(hwnd, s, &si, message == SBM_SETRANGEREDRAW);
      return s->pos;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = s->min;
      if (lParam) *reinterpret_cast<int*>(lParam) = s->max;
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT pt = PointOf(lParam);
      const Layout l = LayoutOf(hwnd, *s, s->pos);
      const Part part = HitPart(l, pt);
      if (part == Part::None || (!l.active && part != Part::Thumb)) return 0;
      SetCapture(hwnd);
      s->pressed = part;
      s->over = true;
      s->last = pt;
      if (part == Part::Thumb) {
        s->grab = (l.vertical ? pt.y : pt.x) - l.thumbStart;
        s->trackPos = s->pos;
      } else {
        Send(hwnd, CodeOf(part), s->pos);
        SetTimer(hwnd, kRepeatTimer, kRepeatDelay, nullptr);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (s->pressed == Part::None) return 0;
      const POINT pt = PointOf(lParam);
      s->last = pt;
      if (s->pressed == Part::Thumb) {
        const int track = TrackPosAt(hwnd, s, pt);
        if (track != s->trackPos) {
          s->trackPos = track;
          Send(hwnd, SB_THUMBTRACK, track);
          InvalidateRect(hwnd, nullptr, FALSE);
        }
      } else {
        const bool over = HitPart(LayoutOf(hwnd, *s, s->pos), pt) == s->pressed;
        if (over != s->over) {
          s->over = over;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam != kRepeatTimer) return 0;
      if (s->pressed == Part::None || s->pressed == Part::Thumb) {
        KillTimer(hwnd, kRepeatTimer);
        return 0;
      }
      SetTimer(hwnd, kRepeatTimer, kRepeatPeriod, nullptr);
      // Page steps stop once the thumb has reached the stylus.
      s->over = HitPart(LayoutOf(hwnd, *s, s->pos), s->last) == s->pressed;
      if (s->over) Send(hwnd, CodeOf(s->pressed), s->pos);
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      if (s->pressed == Part::None) return 0;
      if (message == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) == hwnd) return 0;
      const Part part = s->pressed;
      s->pressed = Part::None;
      KillTimer(hwnd, kRepeatTimer);
      if (message == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
      InvalidateRect(hwnd, nullptr, FALSE);
      if (part == Part::Thumb) {
        Send(hwnd, SB_THUMBPOSITION, s->trackPos);
        if (!IsWindow(hwnd)) return 0;  // the parent may have done away with the bar
      }
      Send(hwnd, SB_ENDSCROLL, s->pos);
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(hwnd, s);
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

bool CheckBar(HWND hwnd, int bar) {
  if (bar == SB_CTL && GetClassNameString(hwnd) == WC_SCROLLBAR) return true;
  SetLastError(bar == SB_CTL ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
  return false;
}

}  // namespace

void RegisterScrollBarClass() {
  RegisterControlClass(WC_SCROLLBAR, CALLBACK_ScrollBar, kExtraBytes);
}

}  // namespace ctl

using namespace ctl;

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (!info || !CheckBar(hwnd, bar)) return 0;
  return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (!info || !CheckBar(hwnd, bar)) return FALSE;
  return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (!CheckBar(hwnd, bar)) return 0;
  return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
}

int GetScrollPos(HWND hwnd, int bar) {
  if (!CheckBar(hwnd, bar)) return 0;
  return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (!CheckBar(hwnd, bar)) return FALSE;
  SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  if (!CheckBar(hwnd, bar)) return FALSE;
  SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
  return TRUE;
}
