// Block transfers: BitBlt and StretchBlt with ternary raster operations, and the transparent transfer.
#include <algorithm>
#include <cstring>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/gfx/gdi_impl.h"

using namespace gfx;

namespace {

// How source pixels turn into target pixels before the raster operation.
struct Converter {
  enum Mode { Same, MonoToColor, ColorToMono } mode = Same;
  std::uint32_t zero = 0, one = 0;  // mono to colour: text and background colour
  std::uint32_t key = 0;            // colour to mono: the source's background colour becomes 1

  Converter(const Surface& src, COLORREF srcBk, const Surface& dst, COLORREF dstText, COLORREF dstBk) {
    if (src.IsMonochrome() && !dst.IsMonochrome()) {
      mode = MonoToColor;
      zero = ColorToPixel(dstText) & 0xFFFFFF;
      one = ColorToPixel(dstBk) & 0xFFFFFF;
    } else if (!src.IsMonochrome() && dst.IsMonochrome()) {
      mode = ColorToMono;
      key = ColorToPixel(srcBk) & 0xFFFFFF;
    }
  }
  std::uint32_t operator()(std::uint32_t s) const {
    switch (mode) {
      case MonoToColor: return s ? one : zero;
      case ColorToMono: return (s & 0xFFFFFF) == key ? 0xFFFFFFu : 0u;
      default: return s & 0xFFFFFF;
    }
  }
};

// One row of a one-to-one transparent copy: every source pixel but the key replaces the target's.
// A vector of pixels at a time as a select, without a branch per pixel, so it runs near the speed
// of a copy.
typedef std::uint32_t Lanes4 __attribute__((vector_size(16)));
typedef std::int32_t Mask4 __attribute__((vector_size(16)));
typedef std::uint32_t Lanes8 __attribute__((vector_size(32)));
typedef std::int32_t Mask8 __attribute__((vector_size(32)));

template <typename Lanes, typename Mask>
__attribute__((always_inline)) inline void CopyKeyedLanes(std::uint32_t* drow, const std::uint32_t* srow, int lo,
                                                          int hi, std::uint32_t key) {
  constexpr int kLanes = static_cast<int>(sizeof(Lanes) / sizeof(std::uint32_t));
  Lanes mask;
  Lanes keys;
  for (int i = 0; i < kLanes; ++i) {
    mask[i] = 0xFFFFFFu;
    keys[i] = key;
  }
  int x = lo;
  for (; x + kLanes <= hi; x += kLanes) {
    Lanes s;
    Lanes d;
    std::memcpy(&s, srow + x, sizeof s);
    std::memcpy(&d, drow + x, sizeof d);
    s &= mask;
    const Mask equal = s == keys;  // all ones where the source is the key
    Lanes keep;
    std::memcpy(&keep, &equal, sizeof keep);
    d = (d & keep) | (s & ~keep);
    std::memcpy(drow + x, &d, sizeof d);
  }
  for (; x < hi; ++x) {
    const std::uint32_t v = srow[x] & 0xFFFFFF;
    if (v != key) drow[x] = v;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Twice the width where the processor has it.
__attribute__((target("avx2"))) void CopyKeyedWide(std::uint32_t* drow, const std::uint32_t* srow, int lo, int hi,
                                                   std::uint32_t key) {
  CopyKeyedLanes<Lanes8, Mask8>(drow, srow, lo, hi, key);
}
bool HasWide() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

void CopyKeyed(std::uint32_t* drow, const std::uint32_t* srow, int lo, int hi, std::uint32_t key) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasWide()) return CopyKeyedWide(drow, srow, lo, hi, key);
#endif
  CopyKeyedLanes<Lanes4, Mask4>(drow, srow, lo, hi, key);
}

bool UsesSource(std::uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
bool UsesPattern(std::uint8_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }

struct SourceRef {
  const Surface* surface = nullptr;
  COLORREF bk = RGB(255, 255, 255);
  int x0 = 0, y0 = 0;  // surface coordinates of the source's logical (0, 0)
  int scale = 1;       // its pixels to a unit
};

// Maps a target column or row to its source column or row for a transfer of dn pixels from sn.
struct Axis {
  int dst = 0, dn = 0, src = 0, sn = 0;
  bool flip = false;
  Axis(int d, int dlen, int s, int slen) {
    if (dlen < 0) { d += dlen; dlen = -dlen; flip = !flip; }
    if (slen < 0) { s += slen; slen = -slen; flip = !flip; }
    dst = d; dn = dlen; src = s; sn = slen;
  }
  int Map(int i) const {  // i: 0..dn-1
    long long j = dn == sn ? i : (2LL * i + 1) * sn / (2LL * dn);
    if (flip) j = sn - 1 - j;
    return src + static_cast<int>(j);
  }
};

// An axis given in units of the target and of the source, in their pixels: a picture of one unit a
// pixel lands on a surface of two pixels a unit enlarged, each pixel a block.
Axis PixelAxis(int d, int dlen, int dscale, int s, int slen, int sscale) {
  return Axis(d * dscale, dlen * dscale, s * sscale, slen * sscale);
}

// The general transfer: target rectangle `ax` x `ay` in surface pixels.
void Transfer(DcObject& dst, const Axis& ax, const Axis& ay, const SourceRef& src, std::uint8_t rop,
              bool transparent, std::uint32_t key) {
  Surface* ds = dst.surface();
  if (!ds || ax.dn == 0 || ay.dn == 0) return;
  const BrushObject* brush = dst.st.brush.get();
  bool needPattern = UsesPattern(rop);
  if (needPattern && (!brush || brush->log.lbStyle == BS_NULL)) return;
  bool solidPattern = !needPattern || brush->log.lbStyle != BS_PATTERN;
  std::uint32_t pattern = needPattern && solidPattern ? BrushPixel(dst, *brush, 0, 0) : 0;

  RECT target{ax.dst, ay.dst, ax.dst + ax.dn, ay.dst + ay.dn};
  const int unit = dst.scale();
  std::vector<RECT> scaled;
  const std::vector<RECT>& clip = PixelClip(dst, scaled);
  Converter convert(*src.surface, src.bk, *ds, dst.st.textColor, dst.st.bkColor);
  const Surface& ss = *src.surface;
  bool same = &ss == ds;
  bool plainCopy = rop == 0xCC && convert.mode == Converter::Same && !transparent && ax.dn == ax.sn && !ax.flip;
  bool transparentCopy = transparent && !ds->IsMonochrome() && ax.dn == ax.sn && !ax.flip;
  std::vector<std::uint32_t> row;

  // A whole-surface copy between two surfaces of one shape is one move of contiguous rows.
  if (plainCopy && !same && ay.dn == ay.sn && !ay.flip && ax.dst == 0 && ax.src == 0 && ay.dst == 0 && ay.src == 0 &&
      ax.dn == ds->Width() && ss.Width() == ds->Width() && ay.dn == ds->Height() && ss.Height() == ds->Height() &&
      ds->Stride() == ds->Width() && ss.Stride() == ss.Width() && clip.size() == 1 &&
      clip[0] == RECT{0, 0, ds->Width(), ds->Height()}) {
    std::memcpy(ds->Row(0), ss.Row(0), static_cast<std::size_t>(ds->Width()) * static_cast<std::size_t>(ds->Height()) * 4);
    return;
  }
  for (const RECT& c : clip) {
    RECT i;
    if (!IntersectRect(&i, &target, &c)) continue;
    // Rows in the order that keeps an overlapping copy within one surface intact.
    bool upward = same && ay.dn == ay.sn && !ay.flip && ay.src < ay.dst;
    for (int k = 0; k < i.bottom - i.top; ++k) {
      int y = upward ? i.bottom - 1 - k : i.top + k;
      int sy = ay.Map(y - ay.dst);
      if (sy < 0 || sy >= ss.Height()) continue;
      std::uint32_t* drow = ds->Row(y);
      const std::uint32_t* srow = ss.Row(sy);
      if (plainCopy) {
        int sx0 = ax.Map(i.left - ax.dst);
        int lo = std::max(i.left, i.left - sx0);
        int hi = std::min(i.right, i.left + (ss.Width() - sx0));
        if (lo < hi) std::memmove(drow + lo, srow + (sx0 + lo - i.left), static_cast<std::size_t>(hi - lo) * 4);
        continue;
      }
      if (same) {  // read the source row before writing over it
        row.assign(srow, srow + ss.Width());
        srow = row.data();
      }
      if (transparentCopy) {  // one to one: skip the key, copy the rest
        int sx0 = ax.Map(i.left - ax.dst);
        int lo = std::max(i.left, i.left - sx0);
        int hi = std::min(i.right, i.left + (ss.Width() - sx0));
        CopyKeyed(drow, srow + (sx0 - i.left), lo, hi, key);
        continue;
      }
      for (int x = i.left; x < i.right; ++x) {
        int sx = ax.Map(x - ax.dst);
        if (sx < 0 || sx >= ss.Width()) continue;
        std::uint32_t raw = srow[sx] & 0xFFFFFF;
        if (transparent) {
          if (raw == key) continue;
          drow[x] = ds->IsMonochrome() ? MonoPixel(raw) : raw;
          continue;
        }
        if (needPattern && !solidPattern) pattern = BrushPixel(dst, *brush, x / unit, y / unit);
        drow[x] = ApplyRop3(rop, pattern, convert(raw), drow[x]);
      }
    }
  }
}

bool SourceOfDC(HDC hdc, SourceRef& ref) {
  auto dc = LookupDC(hdc);
  if (!dc || !dc->surface()) return false;
  ref.surface = dc->surface();
  ref.bk = dc->st.bkColor;
  ref.x0 = dc->sx(0);
  ref.y0 = dc->sy(0);
  ref.scale = dc->scale();
  return true;
}

BOOL Blit(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop) {
  auto dst = LookupDC(hdst);
  if (!dst) return FALSE;
  std::uint8_t code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
  if (!UsesSource(code)) {
    if (!dst->surface()) return TRUE;
    RECT r{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
    OffsetRect(&r, dst->sx(0), dst->sy(0));
    FillPattern(*dst, r, code, dst->st.brush.get());
    return TRUE;
  }
  SourceRef src;
  if (!SourceOfDC(hsrc, src)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Keep the source alive even if the same DC is the target.
  auto keep = LookupDC(hsrc)->surfacePtr();
  Transfer(*dst, PixelAxis(dst->sx(x), w, dst->scale(), src.x0 + sx, sw, src.scale),
           PixelAxis(dst->sy(y), h, dst->scale(), src.y0 + sy, sh, src.scale), src, code, false, 0);
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
  if (width < 0 || height < 0) {
    // Negative sizes move the rectangle, as the device does; no mirroring for BitBlt.
    if (width < 0) { x += width; sx += width; width = -width; }
    if (height < 0) { y += height; sy += height; height = -height; }
  }
  return Blit(dst, x, y, width, height, src, sx, sy, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth,
                int sheight, DWORD rop) {
  return Blit(dst, x, y, width, height, src, sx, sy, swidth, sheight, rop);
}

BOOL TransparentImage(HDC hdst, int x, int y, int width, int height, HANDLE hsrc, int sx, int sy,
                      int swidth, int sheight, COLORREF key) {
  auto dst = LookupDC(hdst);
  if (!dst) return FALSE;
  if (width <= 0 || height <= 0 || swidth <= 0 || sheight <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SourceRef src;
  std::shared_ptr<Surface> keep;
  if (auto bitmap = LookupBitmap(hsrc)) {
    keep = bitmap->surface;
    src.surface = keep.get();
    src.scale = keep->Scale();
  } else if (SourceOfDC(static_cast<HDC>(hsrc), src)) {
    keep = LookupDC(static_cast<HDC>(hsrc))->surfacePtr();
  } else {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Transfer(*dst, PixelAxis(dst->sx(x), width, dst->scale(), src.x0 + sx, swidth, src.scale),
           PixelAxis(dst->sy(y), height, dst->scale(), src.y0 + sy, sheight, src.scale), src, 0xCC, true,
           ColorToPixel(key) & 0xFFFFFF);
  return TRUE;
}

BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth,
                    int sheight, UINT key) {
  return TransparentImage(dst, x, y, width, height, src, sx, sy, swidth, sheight, key);
}
