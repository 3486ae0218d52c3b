// Device contexts: memory and window DCs, their selected objects, modes, origin and clip.
#include <algorithm>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/gfx/gdi_impl.h"

namespace gfx {

namespace {
// The one 1 x 1 monochrome bitmap that every new memory DC holds.
HGDIOBJ StockBitmap() {
  // Created on first use and shared from then on. The stock flag keeps SwapBitmap from marking it
  // as selected, so many DCs can hold it at once.
  static HGDIOBJ handle = [] {
    auto b = std::make_shared<BitmapObject>();
    b->stock = true;
    b->surface = std::make_shared<Surface>(1, 1, true);
    return Insert(b);
  }();
  return handle;
}

constexpr LONG kFar = 1 << 28;

// Cuts the DC's effective clip to a rectangle of the surface, as IntersectRects would.
void NarrowClip(DcObject& dc, const RECT& r) {
  std::size_t kept = 0;
  for (const RECT& e : dc.effective) {
    RECT i;
    if (IntersectRect(&i, &e, &r)) dc.effective[kept++] = i;
  }
  dc.effective.resize(kept);
  NormalizeRects(dc.effective);
}

}  // namespace

DcObject::~DcObject() {
  // The bitmap can outlive the DC, and a stale mark would make SelectObject refuse it elsewhere. A
  // mark that names another DC is left alone.
  if (st.bitmap && st.bitmap->selectedIn == this) st.bitmap->selectedIn = nullptr;
}

void DcObject::UpdateClip() {
  target = memory ? (st.bitmap ? st.bitmap->surface.get() : nullptr) : windowSurface.get();
  Surface* s = target;
  effective.clear();
  if (!s) return;
  RECT bounds{0, 0, s->UnitWidth(), s->UnitHeight()};
  if (memory) {
    effective.push_back(bounds);
  } else {
    for (const RECT& v : visible) {
      RECT i;
      if (IntersectRect(&i, &v, &bounds)) effective.push_back(i);
    }
  }
  if (!st.hasClip) return;
  // Most clips are one rectangle (a cell, a row): cut in place, without a list of its own.
  if (st.clip.size() == 1) {
    RECT c = st.clip.front();
    OffsetRect(&c, origin.x, origin.y);
    NarrowClip(*this, c);
    return;
  }
  std::vector<RECT> clip = st.clip;
  for (RECT& r : clip) OffsetRect(&r, origin.x, origin.y);
  effective = IntersectRects(effective, clip);
}

void DcObject::SavePending() {
  for (; pending > 0; --pending, ++savedCount) {
    if (savedCount < saved.size()) saved[savedCount] = st;
    else saved.push_back(st);
  }
}

ClipNarrowing::ClipNarrowing(DcObject& dc, const RECT& r) : dc_(dc) {
  if (dc.narrowings == dc.wider.size()) dc.wider.emplace_back();
  dc.wider[dc.narrowings++] = dc.effective;
  NarrowClip(dc, r);
}

ClipNarrowing::~ClipNarrowing() { dc_.effective.swap(dc_.wider[--dc_.narrowings]); }

const std::vector<RECT>& PixelClip(const DcObject& dc, std::vector<RECT>& scaled) {
  const int s = dc.scale();
  if (s == 1) return dc.effective;
  scaled.clear();
  for (const RECT& r : dc.effective) scaled.push_back(ScaleRect(r, s));
  return scaled;
}

bool InClip(const DcObject& dc, int x, int y) {
  // Right and bottom edges are exclusive, and the point is in surface coordinates, like the
  // rectangles.
  for (const RECT& r : dc.effective)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

}  // namespace gfx

using namespace gfx;

namespace {

// Each default is kept twice: the handle is what SelectObject returns later, and the shared
// pointer keeps the object alive while selected. The bitmap is left to the caller, as only memory
// DCs have one.
void InitState(DcObject& dc) {
  dc.st.penHandle = GetStockObject(BLACK_PEN);
  dc.st.brushHandle = GetStockObject(WHITE_BRUSH);
  dc.st.fontHandle = GetStockObject(SYSTEM_FONT);
  dc.st.pen = LookupAs<PenObject>(dc.st.penHandle, Kind::Pen);
  dc.st.brush = LookupAs<BrushObject>(dc.st.brushHandle, Kind::Brush);
  dc.st.font = LookupAs<FontObject>(dc.st.fontHandle, Kind::Font);
}

// Keeps the bitmaps' "selected in" marks right when a DC's bitmap changes.
void SwapBitmap(DcObject& dc, const std::shared_ptr<BitmapObject>& next, HGDIOBJ handle) {
  DcState& st = dc.Change();
  if (st.bitmap && st.bitmap->selectedIn == &dc) st.bitmap->selectedIn = nullptr;
  st.bitmap = next;
  st.bitmapHandle = handle;
  if (next && !next->stock) next->selectedIn = &dc;
  dc.UpdateClip();
}

}  // namespace

HDC CreateCompatibleDC(HDC like) {
  // The given DC is only checked for validity; nothing is copied from it, and null is accepted.
  if (like && !LookupDC(like)) return nullptr;
  auto dc = std::make_shared<DcObject>();
  dc->memory = true;
  InitState(*dc);
  HGDIOBJ stock = StockBitmap();
  // The stock bitmap's handle is what the first bitmap selection returns, so callers can put it
  // back before deleting the DC.
  SwapBitmap(*dc, LookupBitmap(stock), stock);
  return static_cast<HDC>(Insert(dc));
}

HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, std::span<const RECT> visible) {
  if (!surface) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dc = std::make_shared<DcObject>();
  dc->memory = false;
  dc->windowSurface = std::move(surface);
  InitState(*dc);
  HDC handle = static_cast<HDC>(Insert(dc));
  // The DC has to be registered first, because this call finds it through its handle. It also
  // computes the first drawable area.
  SetSurfaceDCArea(handle, origin, visible);
  return handle;
}

BOOL SetSurfaceDCArea(HDC hdc, POINT origin, std::span<const RECT> visible) {
  auto dc = LookupDC(hdc);
  if (!dc || dc->memory) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  dc->origin = origin;
  dc->visible.assign(visible.begin(), visible.end());
  // Visible rectangles are in surface coordinates and are not moved by the origin, unlike the
  // application's clip.
  NormalizeRects(dc->visible);
  dc->UpdateClip();
  return TRUE;
}

std::shared_ptr<Surface> GetDCSurface(HDC hdc) {
  auto dc = LookupDC(hdc);
  return dc ? dc->surfacePtr() : nullptr;
}

POINT GetDCOrg(HDC hdc) {
  auto dc = LookupDC(hdc);
  return dc ? dc->origin : POINT{};
}

BOOL DeleteDC(HDC hdc) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (dc->st.bitmap && dc->st.bitmap->selectedIn == dc) dc->st.bitmap->selectedIn = nullptr;
  for (DcState& s : dc->saved)
    if (s.bitmap && s.bitmap->selectedIn == dc) s.bitmap->selectedIn = nullptr;
  dc->st = DcState{};
  dc->saved.clear();
  dc->savedCount = 0;
  dc->pending = 0;
  Erase(hdc);
  return TRUE;
}

namespace {
// Takes a saved state out of its slot; the slot keeps `storage` for a later save's clip.
DcState TakeSaved(DcState& slot, std::vector<RECT>&& storage) {
  DcState s = std::move(slot);
  slot.clip = std::move(storage);
  slot.clip.clear();
  return s;
}
}  // namespace

int SaveDC(HDC hdc) {
  auto dc = LookupDC(hdc);
  if (!dc) return 0;
  return static_cast<int>(dc->savedCount + ++dc->pending);
}

BOOL RestoreDC(HDC hdc, int saved) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  const int n = static_cast<int>(dc->savedCount + dc->pending);
  const int target = saved < 0 ? n + saved : saved - 1;
  if (saved == 0 || target < 0 || target >= n) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A save not yet copied is the state as it is: nothing to restore.
  if (target >= static_cast<int>(dc->savedCount)) {
    dc->pending = static_cast<std::size_t>(target) - dc->savedCount;
    return TRUE;
  }
  dc->pending = 0;
  for (int above = static_cast<int>(dc->savedCount) - 1; above > target; --above) TakeSaved(dc->saved[static_cast<std::size_t>(above)], {});
  DcState& slot = dc->saved[static_cast<std::size_t>(target)];
  // A state that clipped and drew on what the DC has now needs no new effective clip: a
  // notification's save and restore around a handler that changed neither is most of them.
  const bool sameClip = slot.bitmap == dc->st.bitmap && slot.hasClip == dc->st.hasClip && slot.clip == dc->st.clip;
  DcState next = TakeSaved(slot, std::move(dc->st.clip));
  dc->savedCount = static_cast<std::size_t>(target);
  if (sameClip) {
    dc->st = std::move(next);
    return TRUE;
  }
  auto bitmap = next.bitmap;
  HGDIOBJ bitmapHandle = next.bitmapHandle;
  next.bitmap = dc->st.bitmap;
  dc->st = std::move(next);
  SwapBitmap(*dc, bitmap, bitmapHandle);
  return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  auto dc = LookupDC(hdc);
  if (!dc) return nullptr;
  auto o = Lookup(object);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ previous = nullptr;
  switch (o->kind) {
    case Kind::Pen:
      previous = dc->st.penHandle;
      dc->Change().pen = std::static_pointer_cast<PenObject>(o);
      dc->st.penHandle = object;
      return previous;
    case Kind::Brush:
      previous = dc->st.brushHandle;
      dc->Change().brush = std::static_pointer_cast<BrushObject>(o);
      dc->st.brushHandle = object;
      return previous;
    case Kind::Font:
      previous = dc->st.fontHandle;
      dc->Change().font = std::static_pointer_cast<FontObject>(o);
      dc->st.fontHandle = object;
      return previous;
    case Kind::Bitmap: {
      auto b = std::static_pointer_cast<BitmapObject>(o);
      if (!dc->memory || (b->selectedIn && b->selectedIn != dc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      previous = dc->st.bitmapHandle;
      SwapBitmap(*dc, b, object);
      return previous;
    }
    case Kind::Region:
      return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(object))));
    case Kind::DC:
      break;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  auto dc = LookupDC(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->st.penHandle;
    case OBJ_BRUSH: return dc->st.brushHandle;
    case OBJ_FONT: return dc->st.fontHandle;
    case OBJ_BITMAP: return dc->st.bitmapHandle;
    default: return nullptr;
  }
}

#define DC_FIELD_ACCESSORS(Set, Get, Type, field, invalid)  \
  Type Set(HDC hdc, Type value) {                          \
    auto dc = LookupDC(hdc);                               \
    if (!dc) return invalid;                               \
    Type old = dc->st.field;                               \
    dc->Change().field = value;                            \
    return old;                                            \
  }                                                        \
  Type Get(HDC hdc) {                                      \
    auto dc = LookupDC(hdc);                               \
    return dc ? dc->st.field : invalid;                    \
  }

DC_FIELD_ACCESSORS(SetTextColor, GetTextColor, COLORREF, textColor, CLR_INVALID)
DC_FIELD_ACCESSORS(SetBkColor, GetBkColor, COLORREF, bkColor, CLR_INVALID)
DC_FIELD_ACCESSORS(SetTextAlign, GetTextAlign, UINT, textAlign, GDI_ERROR)
#undef DC_FIELD_ACCESSORS

int SetBkMode(HDC hdc, int mode) {
  auto dc = LookupDC(hdc);
  if (!dc) return 0;
  if (mode != OPAQUE && mode != TRANSPARENT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int old = dc->st.bkMode;
  dc->Change().bkMode = mode;
  return old;
}

int GetBkMode(HDC hdc) {
  auto dc = LookupDC(hdc);
  return dc ? dc->st.bkMode : 0;
}

int SetROP2(HDC hdc, int mode) {
  auto dc = LookupDC(hdc);
  if (!dc) return 0;
  if (mode < R2_BLACK || mode > R2_WHITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int old = dc->st.rop2;
  dc->Change().rop2 = mode;
  return old;
}

int GetROP2(HDC hdc) {
  auto dc = LookupDC(hdc);
  return dc ? dc->st.rop2 : 0;
}

namespace {
BOOL SetPoint(HDC hdc, POINT DcState::*field, int x, int y, POINT* previous, bool relative) {
  auto dc = LookupDC(hdc);
  if (!dc) return FALSE;
  POINT& p = dc->Change().*field;
  if (previous) *previous = p;
  p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
  return TRUE;
}
BOOL GetPoint(HDC hdc, POINT DcState::*field, POINT* out) {
  auto dc = LookupDC(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->st.*field;
  return TRUE;
}
}  // namespace

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* previous) { return SetPoint(hdc, &DcState::brushOrg, x, y, previous, false); }
BOOL GetBrushOrgEx(HDC hdc, POINT* origin) { return GetPoint(hdc, &DcState::brushOrg, origin); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) { return SetPoint(hdc, &DcState::viewport, x, y, previous, false); }
BOOL GetViewportOrgEx(HDC hdc, POINT* origin) { return GetPoint(hdc, &DcState::viewport, origin); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous) { return SetPoint(hdc, &DcState::viewport, dx, dy, previous, true); }
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) { return SetPoint(hdc, &DcState::position, x, y, previous, false); }
BOOL GetCurrentPositionEx(HDC hdc, POINT* position) { return GetPoint(hdc, &DcState::position, position); }

namespace {
int ClipType(const DcObject& dc) {
  // Judged on the drawable area, so a covered window or a small surface can change the answer even
  // when no clip is set.
  return dc.effective.empty() ? NULLREGION : dc.effective.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
RECT ToDcPixels(const DcObject& dc, int left, int top, int right, int bottom) {
  // Corners may come in either order. The viewport is added now, so moving it later does not move
  // a clip already set. With viewport (5, 5), the corners (10, 10) and (0, 0) give (5, 5, 15, 15).
  RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  OffsetRect(&r, dc.st.viewport.x, dc.st.viewport.y);
  return r;
}
}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = LookupDC(hdc);
  if (!dc) return ERROR;
  const RECT r = ToDcPixels(*dc, left, top, right, bottom);
  std::vector<RECT>& clip = dc->Change().clip;
  const bool first = !dc->st.hasClip;
  if (first) {
    clip.assign(1, r);
  } else if (clip.size() == 1) {
    if (!IntersectRect(&clip.front(), &clip.front(), &r)) clip.clear();
  } else {
    clip = IntersectRects(clip, {r});
  }
  NormalizeRects(clip);
  dc->st.hasClip = true;
  // The first clip of one rectangle cuts what the DC showed without one, as computing it anew would.
  if (first && clip.size() == 1 && dc->narrowings == 0 && dc->target) {
    RECT c = clip.front();
    OffsetRect(&c, dc->origin.x, dc->origin.y);
    NarrowClip(*dc, c);
  } else {
    dc->UpdateClip();
  }
  return ClipType(*dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = LookupDC(hdc);
  if (!dc) return ERROR;
  std::vector<RECT> base = dc->st.hasClip ? dc->st.clip : std::vector<RECT>{{-kFar, -kFar, kFar, kFar}};
  dc->Change().clip = SubtractRects(base, {ToDcPixels(*dc, left, top, right, bottom)});
  dc->st.hasClip = true;
  dc->UpdateClip();
  return ClipType(*dc);
}

int SelectClipRgn(HDC hdc, HRGN region) {
  auto dc = LookupDC(hdc);
  if (!dc) return ERROR;
  if (!region) {
    dc->Change().hasClip = false;
    dc->st.clip.clear();
  } else {
    auto r = LookupAs<RegionObject>(region, Kind::Region);
    if (!r) {
      SetLastError(ERROR_INVALID_HANDLE);
      return ERROR;
    }
    dc->Change().clip = r->rects;
    dc->st.hasClip = true;
  }
  dc->UpdateClip();
  return ClipType(*dc);
}

int GetClipBox(HDC hdc, RECT* box) {
  auto dc = LookupDC(hdc);
  if (!dc || !box) return ERROR;
  *box = BoundingBox(dc->effective);
  // Turns surface coordinates back into logical ones by undoing both origin and viewport. An empty
  // box is not shifted.
  if (!dc->effective.empty())
    OffsetRect(box, -(dc->origin.x + dc->st.viewport.x), -(dc->origin.y + dc->st.viewport.y));
  return ClipType(*dc);
}

int GetClipRgn(HDC hdc, HRGN region) {
  auto dc = LookupDC(hdc);
  auto r = LookupAs<RegionObject>(region, Kind::Region);
  if (!dc || !r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  // Zero means no clip was set and leaves the region untouched. Otherwise it receives the
  // application's clip, not the visible area.
  if (!dc->st.hasClip) return 0;
  r->rects = dc->st.clip;
  return 1;
}

int GetDeviceCaps(HDC hdc, int index) {
  auto dc = LookupDC(hdc);
  if (!dc) return 0;
  Surface* s = dc->surface();
  switch (index) {
    case HORZRES: return s ? s->UnitWidth() : 0;
    case VERTRES: return s ? s->UnitHeight() : 0;
    case BITSPIXEL: return 32;  // the device's, whatever bitmap a memory DC holds
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
  }
}
