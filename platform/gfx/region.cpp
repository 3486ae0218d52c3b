// Regions as lists of disjoint rectangles: enough for clipping windows and their children.
#include <algorithm>

#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "platform/gfx/gdi_impl.h"

namespace gfx {

namespace {
// Right and bottom edges are exclusive, so equal edges hold no pixel; inverted rectangles count as
// empty too.
bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// a minus b as up to four rectangles.
void Subtract(const RECT& a, const RECT& b, std::vector<RECT>& out) {
  RECT i;
  // Without overlap, a survives whole. An empty a also lands here and is dropped later by
  // NormalizeRects.
  if (!IntersectRect(&i, &a, &b)) {
    out.push_back(a);
    return;
  }
  // The top and bottom bands take a's full width and the side pieces only the height of the
  // overlap, so no two pieces overlap. Taking {3,3,6,6} from {0,0,10,10} gives {0,0,10,3},
  // {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
  if (a.top < i.top) out.push_back({a.left, a.top, a.right, i.top});
  if (i.bottom < a.bottom) out.push_back({a.left, i.bottom, a.right, a.bottom});
  if (a.left < i.left) out.push_back({a.left, i.top, i.left, i.bottom});
  if (i.right < a.right) out.push_back({i.right, i.top, a.right, i.bottom});
}
}  // namespace

// Pairs every rectangle of a with every one of b; disjoint inputs give disjoint results.
std::vector<RECT> IntersectRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> out;
  for (const RECT& x : a)
    for (const RECT& y : b) {
      RECT i;
      if (IntersectRect(&i, &x, &y)) out.push_back(i);
    }
  NormalizeRects(out);
  return out;
}

std::vector<RECT> SubtractRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> cur = a;
  // Each rectangle of b cuts what the earlier ones left over, so cur shrinks step by step.
  for (const RECT& y : b) {
    std::vector<RECT> next;
    for (const RECT& x : cur) Subtract(x, y, next);
    cur.swap(next);
  }
  NormalizeRects(cur);
  return cur;
}

std::vector<RECT> UnionRects(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> out = a;
  // Only the part of b outside a is added, which keeps the list disjoint: {0,0,10,10} with
  // {5,0,15,10} adds {10,0,15,10}, and the two then merge into {0,0,15,10}.
  std::vector<RECT> extra = SubtractRects(b, a);
  out.insert(out.end(), extra.begin(), extra.end());
  NormalizeRects(out);
  return out;
}

// Drops empty rectangles, merges neighbours that line up, sorts top to bottom, left to right.
void NormalizeRects(std::vector<RECT>& rects) {
  std::erase_if(rects, [](const RECT& r) { return Empty(r); });
  if (rects.size() < 2) return;  // a clip's usual one rectangle
  bool merged = true;
  while (merged && rects.size() > 1) {
    merged = false;
    for (std::size_t i = 0; i < rects.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < rects.size() && !merged; ++j) {
        RECT& a = rects[i];
        const RECT& b = rects[j];
        if (a.top == b.top && a.bottom == b.bottom && (a.right == b.left || b.right == a.left)) {
          a.left = std::min(a.left, b.left);
          a.right = std::max(a.right, b.right);
          merged = true;
        } else if (a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top)) {
          a.top = std::min(a.top, b.top);
          a.bottom = std::max(a.bottom, b.bottom);
          merged = true;
        }
        if (merged) rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
      }
  }
  std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
}

RECT BoundingBox(const std::vector<RECT>& rects) {
  // No rectangles give the all-zero box.
  if (rects.empty()) return {};
  RECT box = rects[0];
  for (const RECT& r : rects) UnionRect(&box, &box, &r);
  return box;
}

}  // namespace gfx

using namespace gfx;

namespace {
// The shared pointer keeps the region alive for the caller's whole operation.
std::shared_ptr<RegionObject> Rgn(HRGN h) {
  auto r = LookupAs<RegionObject>(h, Kind::Region);
  if (!r) SetLastError(ERROR_INVALID_HANDLE);
  return r;
}
int TypeOf(const std::vector<RECT>& rects) {
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
// Corners may come in any order: (10, 0, 0, 5) becomes {0, 0, 10, 5}.
RECT Ordered(int l, int t, int r, int b) { return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}; }
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto r = std::make_shared<RegionObject>();
  // A rectangle of no width or height is dropped by NormalizeRects, which leaves a valid handle to
  // an empty region.
  r->rects.push_back(Ordered(left, top, right, bottom));
  NormalizeRects(r->rects);
  return static_cast<HRGN>(Insert(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto r = Rgn(region);
  if (!r) return FALSE;
  r->rects = {Ordered(left, top, right, bottom)};
  NormalizeRects(r->rects);
  return TRUE;
}

// The result is built in a local list and stored last, so dst may also be a or b, and a failed
// call leaves dst unchanged.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  auto d = Rgn(dst);
  auto ra = Rgn(a);
  if (!d || !ra) return ERROR;
  std::vector<RECT> result;
  // A copy never looks at b, which may then be null.
  if (mode == RGN_COPY) {
    result = ra->rects;
  } else {
    auto rb = Rgn(b);
    if (!rb) return ERROR;
    switch (mode) {
      case RGN_AND: result = IntersectRects(ra->rects, rb->rects); break;
      case RGN_OR: result = UnionRects(ra->rects, rb->rects); break;
      case RGN_DIFF: result = SubtractRects(ra->rects, rb->rects); break;
      // The two differences cannot overlap; their union is what exactly one region covers.
      case RGN_XOR: result = UnionRects(SubtractRects(ra->rects, rb->rects), SubtractRects(rb->rects, ra->rects)); break;
      default: SetLastError(ERROR_INVALID_PARAMETER); return ERROR;
    }
  }
  d->rects = std::move(result);
  return TypeOf(d->rects);
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto r = Rgn(region);
  if (!r) return ERROR;
  // Moving all rectangles by the same amount keeps them disjoint and sorted.
  for (RECT& x : r->rects) OffsetRect(&x, dx, dy);
  return TypeOf(r->rects);
}

int GetRgnBox(HRGN region, RECT* box) {
  auto r = Rgn(region);
  if (!r || !box) return ERROR;
  *box = BoundingBox(r->rects);
  return TypeOf(r->rects);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto r = Rgn(region);
  if (!r) return FALSE;
  // PtInRect leaves out the right and bottom edges, so a point on a shared edge belongs to one
  // rectangle only.
  for (const RECT& rc : r->rects)
    if (PtInRect(&rc, {x, y})) return TRUE;
  return FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  auto r = Rgn(region);
  if (!r || !rect) return FALSE;
  RECT i;
  for (const RECT& rc : r->rects)
    if (IntersectRect(&i, &rc, rect)) return TRUE;
  return FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = Rgn(a);
  auto rb = Rgn(b);
  if (!ra || !rb) return FALSE;
  // The same area can be cut into rectangles in different ways, so coverage is compared, not the
  // lists: nothing may remain in either direction.
  return SubtractRects(ra->rects, rb->rects).empty() && SubtractRects(rb->rects, ra->rects).empty();
}

std::vector<RECT> GetRegionRects(HRGN region) {
  auto r = Rgn(region);
  // The caller gets a copy; an invalid handle and an empty region both give an empty list.
  return r ? r->rects : std::vector<RECT>{};
}
