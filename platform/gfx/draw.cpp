// Pixels, lines, shapes and fills.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/gfx/gdi_impl.h"

namespace gfx {

// Paints pixels, lines, rectangles, ellipses and brush fills into a device context's surface. The
// public calls look up the DC, shift logical coordinates to surface coordinates and pass them to
// helpers that cut the work to the rectangles in dc.effective. Fills end in FillSolid when one
// value covers the area, otherwise in a per-pixel loop that mixes brush and target through
// ApplyRop3 or ApplyRop2; lines and ellipse outlines go through PlotPen. Lines and shapes obey the
// DC's rop2, while FillRect, FrameRect, InvertRect, FillRgn and PatBlt bring a ternary code of
// their own.
std::uint32_t ApplyRop2(int rop2, std::uint32_t d, std::uint32_t p) {
  std::uint32_t r;
  switch (rop2) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_WHITE: r = ~0u; break;
    default: r = p; break;
  }
  return r & 0xFFFFFF;
}

// Bit i of a ternary code is the result for pattern, source and target bits (i >> 2, i >> 1, i) & 1.
std::uint32_t ApplyRop3(std::uint8_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t r;
  switch (rop) {
    case 0x00: r = 0; break;
    case 0xFF: r = ~0u; break;
    case 0xCC: r = s; break;
    case 0xEE: r = s | d; break;
    case 0x88: r = s & d; break;
    case 0x66: r = s ^ d; break;
    case 0x44: r = s & ~d; break;
    case 0x33: r = ~s; break;
    case 0x11: r = ~(s | d); break;
    case 0xC0: r = p & s; break;
    case 0xBB: r = ~s | d; break;
    case 0xF0: r = p; break;
    case 0xFB: r = p | ~s | d; break;
    case 0x5A: r = p ^ d; break;
    case 0x55: r = ~d; break;
    case 0xAA: r = d; break;
    // Other codes are assembled from their set bits, each adding the places where p, s and d match
    // the digits of i. For 0xA0, bits 5 (101) and 7 (111) give (p & ~s & d) | (p & s & d), which
    // is p & d.
    default:
      r = 0;
      for (int i = 0; i < 8; ++i)
        if (rop & (1 << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
      break;
  }
  return r & 0xFFFFFF;
}

namespace {
// The % operator keeps the sign of a, so a negative remainder is lifted by m: FloorMod(-3, 8) is
// 5. Needs m > 0.
int FloorMod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}
}  // namespace

// x and y are surface coordinates and matter only to pattern brushes, so callers read a solid
// brush once at (0, 0). The caller must have checked that the DC has a surface.
std::uint32_t BrushPixel(const DcObject& dc, const BrushObject& brush, int x, int y) {
  const Surface& target = *dc.surface();
  if (brush.log.lbStyle == BS_PATTERN && brush.pattern) {
    const Surface& pat = *brush.pattern;
    // The tile hangs from the DC's origin plus the brush origin, so separate fills join without a
    // seam. With origin 100, brush origin 2 and a pattern 8 wide, x = 101 gives FloorMod(-1, 8) =
    // 7, the last column.
    int px = FloorMod(x - dc.origin.x - dc.st.brushOrg.x, pat.Width());
    int py = FloorMod(y - dc.origin.y - dc.st.brushOrg.y, pat.Height());
    std::uint32_t v = pat.At(px, py);
    if (pat.IsMonochrome() && !target.IsMonochrome())
      return ColorToPixel(v ? dc.st.bkColor : dc.st.textColor) & 0xFFFFFF;
    return target.IsMonochrome() ? MonoPixel(v) : v;
  }
  return SurfacePixel(target, brush.Color());
}

void FillSolid(DcObject& dc, RECT r, std::uint32_t pixel) {
  Surface* s = dc.surface();
  if (!s) return;
  const int k = dc.scale();
  for (const RECT& c : dc.effective) {
    RECT i;
    if (!IntersectRect(&i, &r, &c)) continue;
    i = ScaleRect(i, k);
    // Fill one row, then copy it: memcpy outruns a loop of 32-bit stores, but for a few pixels
    // (an upright line, a bar's column) its call costs more than the stores.
    const std::size_t n = static_cast<std::size_t>(i.right - i.left);
    if (n <= 4) {
      for (int y = i.top; y < i.bottom; ++y) {
        std::uint32_t* row = s->Row(y) + i.left;
        for (std::size_t x = 0; x < n; ++x) row[x] = pixel;
      }
      continue;
    }
    std::uint32_t* first = s->Row(i.top) + i.left;
    // The first row too: a few stores, then copies of what is filled, each twice the last (the
    // stores alone, one pixel each, were most of a list row's fill).
    std::size_t done = std::min<std::size_t>(n, 8);
    std::fill_n(first, done, pixel);
    for (; done < n; done += std::min(done, n - done)) std::memcpy(first + done, first, std::min(done, n - done) * 4);
    for (int y = i.top + 1; y < i.bottom; ++y) std::memcpy(s->Row(y) + i.left, first, n * 4);
  }
}

namespace {
// Calls f(pixel, unit x, unit y) for every pixel of r (units) inside the clip.
template <typename F>
void ForEachPixel(DcObject& dc, RECT r, F&& f) {
  Surface* s = dc.surface();
  const int k = dc.scale();
  for (const RECT& c : dc.effective) {
    RECT i;
    if (!IntersectRect(&i, &r, &c)) continue;
    i = ScaleRect(i, k);
    for (int y = i.top; y < i.bottom; ++y) {
      std::uint32_t* row = s->Row(y);
      for (int x = i.left; x < i.right; ++x) f(row[x], x / k, y / k);
    }
  }
}
}  // namespace

void FillPattern(DcObject& dc, RECT r, std::uint8_t rop, const BrushObject* brush) {
  Surface* s = dc.surface();
  if (!s) return;
  bool usesPattern = ((rop >> 4) & 0x0F) != (rop & 0x0F);
  if (usesPattern && (!brush || brush->log.lbStyle == BS_NULL)) return;
  bool solid = !brush || brush->log.lbStyle != BS_PATTERN;
  if (rop == 0xF0 && solid) return FillSolid(dc, r, BrushPixel(dc, *brush, 0, 0));
  if (rop == 0x00) return FillSolid(dc, r, 0);
  if (rop == 0xFF) return FillSolid(dc, r, 0xFFFFFF);
  std::uint32_t p = (usesPattern && solid) ? BrushPixel(dc, *brush, 0, 0) : 0;
  ForEachPixel(dc, r, [&](std::uint32_t& d, int x, int y) {
    d = ApplyRop3(rop, (usesPattern && !solid) ? BrushPixel(dc, *brush, x, y) : p, 0, d);
  });
}

void FillBrushRop2(DcObject& dc, RECT r, const BrushObject* brush) {
  if (!brush || brush->log.lbStyle == BS_NULL) return;
  if (dc.st.rop2 == R2_COPYPEN) return FillPattern(dc, r, 0xF0, brush);
  if (!dc.surface()) return;
  ForEachPixel(dc, r, [&](std::uint32_t& d, int x, int y) { d = ApplyRop2(dc.st.rop2, d, BrushPixel(dc, *brush, x, y)); });
}

void PlotPen(DcObject& dc, int x, int y, std::uint32_t pixel) {
  if (!InClip(dc, x, y)) return;
  const int k = dc.scale();
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < k; ++i) {
      std::uint32_t& d = dc.surface()->At(x * k + i, y * k + j);
      d = dc.st.rop2 == R2_COPYPEN ? pixel : ApplyRop2(dc.st.rop2, d, pixel);
    }
}

void PutUnit(DcObject& dc, int x, int y, std::uint32_t pixel) {
  if (!InClip(dc, x, y)) return;
  const int k = dc.scale();
  for (int j = 0; j < k; ++j) std::fill_n(dc.surface()->Row(y * k + j) + x * k, k, pixel);
}

}  // namespace gfx

using namespace gfx;

namespace {

// Floor of a / b for b > 0.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Ellipses and focus rectangles larger than this are not drawn: far beyond any screen.
constexpr int kMaxShape = 1 << 15;

bool PenDraws(const DcObject& dc) { return dc.st.pen && dc.st.pen->log.lopnStyle != PS_NULL && dc.surface(); }

void PlotWide(DcObject& dc, int x, int y, std::uint32_t pixel, int width) {
  if (width <= 1) return PlotPen(dc, x, y, pixel);
  // The minus applies before the division, which truncates toward zero: width 2 covers offsets 0
  // to 1, width 3 covers -1 to 1, width 4 covers -1 to 2.
  int lo = -(width - 1) / 2;
  for (int dy = lo; dy < lo + width; ++dy)
    for (int dx = lo; dx < lo + width; ++dx) PlotPen(dc, x + dx, y + dy, pixel);
}

// One-pixel line from (x0, y0) to (x1, y1) in surface coordinates, first pixel in, last out. On a tie
// between two pixels the upper one (x-major) or the left one (y-major) is lit, as the diamond rule
// of cosmetic lines does it.
void DrawLine(DcObject& dc, int x0, int y0, int x1, int y1) {
  if (!PenDraws(dc) || dc.effective.empty()) return;
  std::uint32_t pixel = SurfacePixel(*dc.surface(), dc.st.pen->log.lopnColor);
  int width = dc.st.pen->log.lopnWidth.x;
  long long dx = static_cast<long long>(x1) - x0, dy = static_cast<long long>(y1) - y0;
  long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  // A thin upright or level line that replaces what it covers (a bar, a rule) is a one-pixel-wide
  // fill of the same pixels: first in, last out.
  if (width <= 1 && dc.st.rop2 == R2_COPYPEN && (dx == 0) != (dy == 0)) {
    // Wide arithmetic, then brought into a coordinate's range: beyond it lies no clip.
    const auto edge = [](long long v) { return static_cast<LONG>(std::clamp<long long>(v, -(1LL << 30), 1LL << 30)); };
    const long long ax = x0, ay = y0, bx = x1, by = y1;
    const RECT span = dx == 0 ? RECT{edge(ax), edge(dy > 0 ? ay : by + 1), edge(ax + 1), edge(dy > 0 ? by : ay + 1)}
                              : RECT{edge(dx > 0 ? ax : bx + 1), edge(ay), edge(dx > 0 ? bx : ax + 1), edge(ay + 1)};
    FillSolid(dc, span, pixel);
    return;
  }
  // Only the steps whose major coordinate can reach the clip are walked.
  RECT box = BoundingBox(dc.effective);
  long long pad = std::max(width, 1);
  auto steps = [&](long long start, int step, long long lo, long long hi, long long n, long long& i0, long long& i1) {
    lo -= pad;
    hi += pad;
    if (step > 0) {
      i0 = std::max(0LL, lo - start);
      i1 = std::min(n, hi - start);
    } else {
      i0 = std::max(0LL, start - hi + 1);
      i1 = std::min(n, start - lo + 1);
    }
  };
  long long i0, i1;
  if (adx >= ady) {
    int step = dx < 0 ? -1 : 1;
    steps(x0, step, box.left, box.right, adx, i0, i1);
    for (long long i = i0; i < i1; ++i) {
      long long off = FloorDiv(2 * i * dy + adx - 1, 2 * adx);
      PlotWide(dc, static_cast<int>(x0 + i * step), static_cast<int>(y0 + off), pixel, width);
    }
  } else {
    int step = dy < 0 ? -1 : 1;
    steps(y0, step, box.top, box.bottom, ady, i0, i1);
    for (long long i = i0; i < i1; ++i) {
      long long off = FloorDiv(2 * i * dx + ady - 1, 2 * ady);
      PlotWide(dc, static_cast<int>(x0 + off), static_cast<int>(y0 + i * step), pixel, width);
    }
  }
}

RECT Ordered(int l, int t, int r, int b) { return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}; }

RECT ToSurface(const DcObject& dc, RECT r) {
  OffsetRect(&r, dc.sx(0), dc.sy(0));
  return r;
}

}  // namespace

COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = LookupDC(hdc);
  if (!dc || !dc->surface()) return CLR_INVALID;
  int sx = dc->sx(x), sy = dc->sy(y);
  if (!InClip(*dc, sx, sy)) return CLR_INVALID;
  return PixelToColor(dc->surface()->At(sx * dc->scale(), sy * dc->scale()));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  auto dc = LookupDC(hdc);
  if (!dc || !dc->surface()) return CLR_INVALID;
  int sx = dc->sx(x), sy = dc->sy(y);
  if (!InClip(*dc, sx, sy)) return CLR_INVALID;
  std::uint32_t p = SurfacePixel(*dc->surface(), color);
  PutUnit(*dc, sx, sy, p);
  return PixelToColor(p);
}

BOOL LineTo(HDC hdc, int x, int y) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  DrawLine(*dc, dc->sx(dc->st.position.x), dc->sy(dc->st.position.y), dc->sx(x), dc->sy(y));
  dc->Change().position = {x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (!points || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A segment omits its last pixel and the next one starts there, so a one-pixel pen draws each
  // joint once. The current position is neither used nor moved.
  for (int i = 1; i < count; ++i)
    DrawLine(*dc, dc->sx(points[i - 1].x), dc->sy(points[i - 1].y), dc->sx(points[i].x), dc->sy(points[i].y));
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (!dc->surface()) return TRUE;
  RECT r = ToSurface(*dc, Ordered(left, top, right, bottom));
  if (!PenDraws(*dc)) {
    // Without a pen the fill stops one pixel short at the right and bottom: a 10 by 10 rectangle
    // paints 9 by 9.
    FillBrushRop2(*dc, {r.left, r.top, r.right - 1, r.bottom - 1}, dc->st.brush.get());
    return TRUE;
  }
  FillBrushRop2(*dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, dc->st.brush.get());
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
  // The outline as four one-pixel strips; each pixel once, so that R2_XORPEN corners come out right.
  RECT strips[4] = {{r.left, r.top, r.right, r.top + 1},
                    {r.left, r.bottom - 1, r.right, r.bottom},
                    {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                    {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
  // At height 1 the bottom strip equals the top one, and at width 1 the right equals the left;
  // drawing it again would cancel an XOR.
  bool tall = r.bottom - r.top > 1, wide = r.right - r.left > 1;
  auto pen = std::make_shared<BrushObject>();
  pen->log.lbStyle = BS_SOLID;
  pen->log.lbColor = dc->st.pen->log.lopnColor;
  for (int i = 0; i < 4; ++i)
    if ((i != 1 || tall) && (i != 3 || wide)) FillBrushRop2(*dc, strips[i], pen.get());
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (!dc->surface()) return TRUE;
  RECT r = ToSurface(*dc, Ordered(left, top, right, bottom));
  int w = r.right - r.left - 1, h = r.bottom - r.top - 1;
  if (w < 0 || h < 0 || w > kMaxShape || h > kMaxShape) return TRUE;
  // The centre lies midway between the end pixels, and the extra 0.5 extends the radii to the
  // pixels' outer edges: a box 5 wide at 0 has cx = 2 and a = 2.5.
  double cx = r.left + w / 2.0, cy = r.top + h / 2.0, a = w / 2.0 + 0.5, b = h / 2.0 + 0.5;
  // Each row's span, then the outline is every span pixel that a neighbouring row does not cover.
  std::vector<std::pair<int, int>> spans(static_cast<std::size_t>(h + 1));
  for (int i = 0; i <= h; ++i) {
    double dy = (r.top + i) - cy;
    double t = 1.0 - (dy * dy) / (b * b);
    double hw = t > 0 ? a * std::sqrt(t) : 0.0;
    // The 0.5 shifts round the left end up and the right end down, keeping pixels whose centres
    // lie within hw of cx. In a 5 by 5 box the top row has t = 0.36 and hw = 1.5, so it spans 1 to
    // 3.
    spans[static_cast<std::size_t>(i)] = {static_cast<int>(std::lround(cx - hw + 0.5)), static_cast<int>(std::lround(cx + hw - 0.5))};
  }
  bool pen = PenDraws(*dc);
  std::uint32_t pixel = pen ? SurfacePixel(*dc->surface(), dc->st.pen->log.lopnColor) : 0;
  for (int i = 0; i <= h; ++i) {
    auto [x0, x1] = spans[static_cast<std::size_t>(i)];
    int y = r.top + i;
    auto covered = [&](int row, int x) {
      if (row < 0 || row > h) return false;
      auto [a0, a1] = spans[static_cast<std::size_t>(row)];
      return x >= a0 && x <= a1;
    };
    for (int x = x0; x <= x1; ++x) {
      // Rows beyond the shape count as uncovered, which makes the first and last rows all outline.
      // Without a pen, outline pixels fall through to the brush. A pixel is painted at most once,
      // as XOR modes require.
      bool edge = x == x0 || x == x1 || !covered(i - 1, x) || !covered(i + 1, x);
      if (edge && pen)
        PlotPen(*dc, x, y, pixel);
      else if (InClip(*dc, x, y) && dc->st.brush && dc->st.brush->log.lbStyle != BS_NULL)
        FillBrushRop2(*dc, {x, y, x + 1, y + 1}, dc->st.brush.get());
    }
  }
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto dc = LookupDC(hdc);
  if (!dc || !rect) return 0;
  auto b = LookupBrush(brush);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  FillPattern(*dc, ToSurface(*dc, *rect), 0xF0, b.get());
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto dc = LookupDC(hdc);
  if (!dc || !rect) return 0;
  auto b = LookupBrush(brush);
  if (!b) return 0;
  RECT r = ToSurface(*dc, *rect);
  if (r.left >= r.right || r.top >= r.bottom) return 1;
  // In a frame one pixel high or wide these strips coincide, which does no harm because 0xF0
  // ignores the old pixel.
  FillPattern(*dc, {r.left, r.top, r.right, r.top + 1}, 0xF0, b.get());
  FillPattern(*dc, {r.left, r.bottom - 1, r.right, r.bottom}, 0xF0, b.get());
  FillPattern(*dc, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, 0xF0, b.get());
  FillPattern(*dc, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, 0xF0, b.get());
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  auto dc = LookupDC(hdc);
  if (!dc || !rect) return FALSE;
  FillPattern(*dc, ToSurface(*dc, *rect), 0x55, nullptr);
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  auto dc = LookupDC(hdc);
  if (!dc || !rect) return FALSE;
  if (!dc->surface()) return TRUE;
  RECT r = ToSurface(*dc, *rect);
  if (r.right - r.left > kMaxShape || r.bottom - r.top > kMaxShape) return TRUE;
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0) ForEachPixel(*dc, {x, y, x + 1, y + 1}, [](std::uint32_t& d, int, int) { d ^= 0xFFFFFF; });
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  std::uint8_t code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
  // Compares the results for source bit 1 with those for source bit 0. 0xF0 gives 0x30 on both
  // sides and passes; 0xCC gives 0x33 against 0 and is refused.
  if (((code >> 2) & 0x33) != (code & 0x33)) {  // a source is not allowed here
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Ordered lets sizes be negative: x = 10 with width -4 covers 6 to 10.
  FillPattern(*dc, ToSurface(*dc, Ordered(x, y, x + width, y + height)), code, dc->st.brush.get());
  return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  auto dc = LookupDC(hdc);
  auto rg = LookupAs<RegionObject>(region, Kind::Region);
  auto b = LookupBrush(brush);
  if (!dc || !rg || !b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  for (const RECT& r : rg->rects) {
    RECT s = r;
    OffsetRect(&s, dc->sx(0), dc->sy(0));
    FillPattern(*dc, s, 0xF0, b.get());
  }
  return TRUE;
}
