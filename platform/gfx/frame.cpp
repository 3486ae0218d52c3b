// Edges and frame controls in the device's look: 3D push buttons, flat check boxes and radio buttons,
// scroll arrows.
#include <algorithm>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/gfx/gdi_impl.h"

using namespace gfx;

namespace {

// Draws edges, push buttons, check boxes, radio buttons and scroll arrows in system colours.
// DrawEdge and DrawFrameControl look up the DC, return early when it has no surface, since the
// helpers rely on one, and work on a copy of the caller's rectangle. Coordinates stay logical
// until Fill or a pixel loop converts them. Ring shrinks the rectangle it is given, so Edge has to
// work from the outside in: outer ring, inner ring, then the middle of what is left.
void Fill(DcObject& dc, int l, int t, int r, int b, COLORREF c) {
  RECT s{dc.sx(l), dc.sy(t), dc.sx(r), dc.sy(b)};
  FillSolid(dc, s, SurfacePixel(*dc.surface(), c));
}

// One ring: the top and left sides in `light`, the bottom and right sides (with their corners) in
// `dark`; the rectangle shrinks by one pixel on each side drawn.
void Ring(DcObject& dc, RECT& r, COLORREF light, COLORREF dark, UINT sides) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (sides & BF_TOP) Fill(dc, r.left, r.top, r.right - ((sides & BF_RIGHT) ? 1 : 0), r.top + 1, light);
  if (sides & BF_LEFT) Fill(dc, r.left, r.top, r.left + 1, r.bottom - ((sides & BF_BOTTOM) ? 1 : 0), light);
  if (sides & BF_BOTTOM) Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, dark);
  if (sides & BF_RIGHT) Fill(dc, r.right - 1, r.top, r.right, r.bottom, dark);
  // The bounds move only after the four fills, which need the outer ones. A side not asked for
  // stays put, so the next ring and the middle reach right up to it.
  if (sides & BF_LEFT) ++r.left;
  if (sides & BF_TOP) ++r.top;
  if (sides & BF_RIGHT) --r.right;
  if (sides & BF_BOTTOM) --r.bottom;
}

void Edge(DcObject& dc, RECT& r, UINT edge, UINT flags) {
  UINT sides = flags & BF_RECT;
  // BF_MONO wins over BF_FLAT. In both styles a ring has one colour, so raised and sunken look
  // alike.
  if (flags & BF_MONO) {
    if (edge & BDR_OUTER) Ring(dc, r, SysColor(COLOR_WINDOWFRAME), SysColor(COLOR_WINDOWFRAME), sides);
    if (edge & BDR_INNER) Ring(dc, r, SysColor(COLOR_WINDOW), SysColor(COLOR_WINDOW), sides);
  } else if (flags & BF_FLAT) {
    if (edge & BDR_OUTER) Ring(dc, r, SysColor(COLOR_BTNSHADOW), SysColor(COLOR_BTNSHADOW), sides);
    if (edge & BDR_INNER) Ring(dc, r, SysColor(COLOR_BTNFACE), SysColor(COLOR_BTNFACE), sides);
  } else {
    // BF_SOFT exchanges the top-left colours of the two rings: a raised edge normally has 3DLIGHT
    // outside and 3DHIGHLIGHT inside, a soft one the reverse. The bottom-right colours stay the
    // same.
    bool soft = (flags & BF_SOFT) != 0;
    // If the raised and sunken bits of one ring are both set, raised is drawn.
    if (edge & BDR_RAISEDOUTER)
      Ring(dc, r, SysColor(soft ? COLOR_3DHIGHLIGHT : COLOR_3DLIGHT), SysColor(COLOR_3DDKSHADOW), sides);
    else if (edge & BDR_SUNKENOUTER)
      Ring(dc, r, SysColor(soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW), SysColor(COLOR_3DHIGHLIGHT), sides);
    if (edge & BDR_RAISEDINNER)
      Ring(dc, r, SysColor(soft ? COLOR_3DLIGHT : COLOR_3DHIGHLIGHT), SysColor(COLOR_3DSHADOW), sides);
    else if (edge & BDR_SUNKENINNER)
      Ring(dc, r, SysColor(soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW), SysColor(COLOR_3DLIGHT), sides);
  }
  if (flags & BF_MIDDLE) Fill(dc, r.left, r.top, r.right, r.bottom, SysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
}

void CheckBox(DcObject& dc, const RECT& area, UINT state) {
  int w = area.right - area.left, h = area.bottom - area.top;
  int size = std::min(w, h);
  if (size <= 2) return;
  int l = area.left, t = area.top + (h - size) / 2;
  bool inactive = (state & DFCS_INACTIVE) != 0;
  COLORREF ink = SysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  RECT r{l, t, l + size, t + size};
  Ring(dc, r, ink, ink, BF_RECT);
  Fill(dc, r.left, r.top, r.right, r.bottom, SysColor((inactive || (state & DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW));
  if (!(state & DFCS_CHECKED)) return;
  // A tick: down from the left third to the lower middle, then up to the top right, two pixels thick.
  int n = r.right - r.left;
  auto px = [&](double f) { return r.left + static_cast<int>(f * n); };
  auto py = [&](double f) { return r.top + static_cast<int>(f * n); };
  int ax = px(0.18), ay = py(0.45), bx = px(0.40), by = py(0.68), cx = px(0.80), cy = py(0.20);
  std::uint32_t pixel = SurfacePixel(*dc.surface(), ink);
  auto segment = [&](int x0, int y0, int x1, int y1) {
    int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
      int x = x0 + (steps ? (x1 - x0) * i / steps : 0);
      int y = y0 + (steps ? (y1 - y0) * i / steps : 0);
      for (int k = 0; k < std::max(2, n / 7); ++k) {
        PutUnit(dc, dc.sx(x), dc.sy(y + k), pixel);
      }
    }
  };
  segment(ax, ay, bx, by);
  segment(bx, by, cx, cy);
}

void RadioButton(DcObject& dc, const RECT& area, UINT state) {
  int w = area.right - area.left, h = area.bottom - area.top;
  int size = std::min(w, h);
  if (size <= 2) return;
  int l = area.left, t = area.top + (h - size) / 2;
  bool inactive = (state & DFCS_INACTIVE) != 0;
  std::uint32_t ink = SurfacePixel(*dc.surface(), SysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  std::uint32_t face = SurfacePixel(*dc.surface(), SysColor(inactive ? COLOR_BTNFACE : COLOR_WINDOW));
  double c = (size - 1) / 2.0, outer = size / 2.0, dot = size / 4.5;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double d2 = (x - c) * (x - c) + (y - c) * (y - c);
      if (d2 > outer * outer) continue;
      bool ring = d2 > (outer - 1.2) * (outer - 1.2);
      bool filled = (state & DFCS_CHECKED) && d2 <= dot * dot;
      PutUnit(dc, dc.sx(l + x), dc.sy(t + y), (ring || filled) ? ink : face);
    }
}

void Arrow(DcObject& dc, const RECT& r, UINT kind, bool inactive) {
  int w = r.right - r.left, h = r.bottom - r.top;
  // A 16 by 16 area gives size 4: the up arrow's rows are 1, 3, 5 and 7 pixels wide, the down
  // arrow's the reverse. Left and right do the same with columns.
  int size = std::max(1, std::min(w, h) / 4);  // half the triangle's base
  int cx = r.left + w / 2, cy = r.top + h / 2;
  COLORREF ink = SysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  for (int i = 0; i < size; ++i) {
    int half = size - 1 - i;  // rows from the point outward
    switch (kind) {
      case DFCS_SCROLLUP: Fill(dc, cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1, ink); break;
      case DFCS_SCROLLDOWN:
      case DFCS_SCROLLCOMBOBOX: Fill(dc, cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1, ink); break;
      case DFCS_SCROLLLEFT: Fill(dc, cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1, ink); break;
      case DFCS_SCROLLRIGHT: Fill(dc, cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1, ink); break;
      default: break;
    }
  }
}

}  // namespace

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags) {
  auto dc = LookupDC(hdc);
  if (!dc || !rect) return FALSE;
  if (!dc->surface()) return TRUE;
  RECT r = *rect;
  Edge(*dc, r, edge, flags);
  // Hands back the area inside the edge; without BF_ADJUST the caller's rectangle stays unchanged.
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state) {
  auto dc = LookupDC(hdc);
  if (!dc || !rect) return FALSE;
  if (!dc->surface()) return TRUE;
  RECT r = *rect;
  if (type == DFC_BUTTON) {
    // The low five bits name the kind of button; the higher bits are state flags.
    UINT kind = state & 0x1F;
    if (kind == DFCS_BUTTONPUSH) {
      // A checked push button looks the same as one held down.
      bool down = (state & (DFCS_PUSHED | DFCS_CHECKED)) != 0;
      UINT flags = BF_RECT | BF_MIDDLE | BF_SOFT | ((state & DFCS_FLAT) ? BF_FLAT : 0) | ((state & DFCS_MONO) ? BF_MONO : 0);
      Edge(*dc, r, down ? EDGE_SUNKEN : EDGE_RAISED, flags);
      if (state & DFCS_ADJUSTRECT) *rect = r;
      return TRUE;
    }
    if (kind == DFCS_BUTTONCHECK || kind == DFCS_BUTTON3STATE) {
      CheckBox(*dc, r, state);
      return TRUE;
    }
    if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
      RadioButton(*dc, r, state);
      return TRUE;
    }
    return FALSE;
  }
  if (type == DFC_SCROLL) {
    bool down = (state & DFCS_PUSHED) != 0;
    Edge(*dc, r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT | ((state & DFCS_FLAT) ? BF_FLAT : 0));
    // Edge has reduced r to the inside, so only the arrow moves, one pixel right and down, to look
    // pressed.
    if (down) OffsetRect(&r, 1, 1);
    Arrow(*dc, r, state & 0x1F, (state & DFCS_INACTIVE) != 0);
    return TRUE;
  }
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}
