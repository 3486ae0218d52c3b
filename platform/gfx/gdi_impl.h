// The drawing services' own objects behind the handles; private to platform/gfx.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/surface.h"

namespace gfx {

enum class Kind { Pen, Brush, Font, Bitmap, Region, DC };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
};

struct PenObject : Object {
  PenObject() : Object(Kind::Pen) {}
  LOGPEN log;
};

struct BrushObject : Object {
  BrushObject() : Object(Kind::Brush) {}
  LOGBRUSH log;
  std::shared_ptr<Surface> pattern;  // BS_PATTERN: a copy of the bitmap
  int sysColor = -1;                 // a system-colour brush follows SetSysColors
  COLORREF Color() const;
};

class FontFace;  // text.cpp: a realised font (faces, size, glyph cache)

struct FontObject : Object {
  FontObject() : Object(Kind::Font) {}
  LOGFONTW log;
  std::shared_ptr<FontFace> face;  // realised on first use
};

struct DcObject;

struct BitmapObject : Object {
  BitmapObject() : Object(Kind::Bitmap) {}
  std::shared_ptr<Surface> surface;
  void* dibBits = nullptr;  // DIB sections: the bits handed out
  DcObject* selectedIn = nullptr;
};

struct RegionObject : Object {
  RegionObject() : Object(Kind::Region) {}
  std::vector<RECT> rects;  // disjoint
};

struct DcState {
  HGDIOBJ penHandle = nullptr;
  HGDIOBJ brushHandle = nullptr;
  HGDIOBJ fontHandle = nullptr;
  HGDIOBJ bitmapHandle = nullptr;
  std::shared_ptr<PenObject> pen;
  std::shared_ptr<BrushObject> brush;
  std::shared_ptr<FontObject> font;
  std::shared_ptr<BitmapObject> bitmap;  // memory DCs
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINT brushOrg;
  POINT viewport;
  POINT position;
  bool hasClip = false;
  std::vector<RECT> clip;  // application clip, DC pixels
};

struct DcObject : Object {
  DcObject() : Object(Kind::DC) {}
  ~DcObject() override;
  bool memory = true;
  std::shared_ptr<Surface> windowSurface;  // window DCs
  POINT origin;                            // window DCs: logical (0, 0) before the viewport
  std::vector<RECT> visible;               // window DCs: surface coordinates
  // The state; everything that changes it goes through Change().
  DcState st;
  // SaveDC's states: saved[0, savedCount), then `pending` more saves of the state as it is now,
  // copied only when it is about to change (most saves around a handler see no change). The
  // slots above savedCount hold no object, only their clip's storage, so that saving a clipped
  // state again allocates nothing.
  std::vector<DcState> saved;
  std::size_t savedCount = 0;
  std::size_t pending = 0;
  DcState& Change() {
    if (pending) SavePending();
    return st;
  }
  void SavePending();
  std::vector<RECT> effective;  // clip in surface coordinates, recomputed on change
  // The effective clips that narrowings (ClipNarrowing) put aside, kept with their storage.
  std::vector<std::vector<RECT>> wider;
  std::size_t narrowings = 0;

  Surface* target = nullptr;  // what the DC draws into: its bitmap's surface or the window surface
  Surface* surface() const { return target; }
  std::shared_ptr<Surface> surfacePtr() const { return memory ? (st.bitmap ? st.bitmap->surface : nullptr) : windowSurface; }
  // Pixels to a unit of the surface drawn on (see Surface::Scale). Logical and surface coordinates,
  // the clip and the origin are in units; only the lowest writers below turn them into pixels.
  int scale() const { return target ? target->Scale() : 1; }
  // Logical to surface coordinates.
  int sx(int x) const { return x + st.viewport.x + origin.x; }
  int sy(int y) const { return y + st.viewport.y + origin.y; }
  void UpdateClip();
  // Brush pattern pixel at surface (x, y) for the current brush; false for a null brush.
  bool HasPattern() const;
};

// Handle table.
HGDIOBJ Insert(std::shared_ptr<Object> object);
std::shared_ptr<Object> Lookup(const void* handle);
void Erase(const void* handle);
template <typename T>
std::shared_ptr<T> LookupAs(const void* handle, Kind kind) {
  auto o = Lookup(handle);
  if (!o || o->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(std::move(o));
}
// The DC behind a handle, valid until the handle is deleted: drawing calls look it up each time,
// so it is not shared (no reference count to change).
DcObject* LookupDC(HDC hdc);
std::shared_ptr<BitmapObject> LookupBitmap(const void* handle);
// A brush handle or a COLOR_* + 1 value, as FillRect takes it.
std::shared_ptr<BrushObject> LookupBrush(HBRUSH brush);

// Rectangle lists.
std::vector<RECT> IntersectRects(const std::vector<RECT>& a, const std::vector<RECT>& b);
std::vector<RECT> SubtractRects(const std::vector<RECT>& a, const std::vector<RECT>& b);
std::vector<RECT> UnionRects(const std::vector<RECT>& a, const std::vector<RECT>& b);
void NormalizeRects(std::vector<RECT>& rects);
RECT BoundingBox(const std::vector<RECT>& rects);
// Narrows the DC's effective clip to a rectangle of the surface (a text's box, ETO_CLIPPED) for the
// life of the object; the clip comes back as it was, without being computed again.
class ClipNarrowing {
 public:
  ClipNarrowing(DcObject& dc, const RECT& r);
  ~ClipNarrowing();
  ClipNarrowing(const ClipNarrowing&) = delete;
  ClipNarrowing& operator=(const ClipNarrowing&) = delete;

 private:
  DcObject& dc_;
};

// Pixel helpers.
inline std::uint32_t MonoPixel(std::uint32_t p) {
  unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return (r * 2 + g * 5 + b) >= 128 * 8 ? 0xFFFFFFu : 0u;
}
// A colour as it lands on a surface (black or white on a monochrome one).
inline std::uint32_t SurfacePixel(const Surface& s, COLORREF c) {
  std::uint32_t p = ColorToPixel(c) & 0xFFFFFF;
  return s.IsMonochrome() ? MonoPixel(p) : p;
}
std::uint32_t ApplyRop2(int rop2, std::uint32_t dst, std::uint32_t pen);
std::uint32_t ApplyRop3(std::uint8_t rop, std::uint32_t p, std::uint32_t s, std::uint32_t d);

// Drawing in surface coordinates, clipped by the DC's effective clip.
void FillSolid(DcObject& dc, RECT r, std::uint32_t pixel);
// Fills with the DC's brush under a ternary raster operation that uses no source.
void FillPattern(DcObject& dc, RECT r, std::uint8_t rop, const BrushObject* brush);
// Fills with the brush under the DC's binary raster operation (shape interiors).
void FillBrushRop2(DcObject& dc, RECT r, const BrushObject* brush);
bool InClip(const DcObject& dc, int x, int y);
void PlotPen(DcObject& dc, int x, int y, std::uint32_t pixel);
// Sets the pixels of one unit at surface (x, y) when it is inside the clip.
void PutUnit(DcObject& dc, int x, int y, std::uint32_t pixel);
// The effective clip in pixels of the surface: the clip itself on a surface of one pixel a unit,
// else `scaled` filled with it.
const std::vector<RECT>& PixelClip(const DcObject& dc, std::vector<RECT>& scaled);
std::uint32_t BrushPixel(const DcObject& dc, const BrushObject& brush, int x, int y);

// System colours.
COLORREF SysColor(int index);

}  // namespace gfx
