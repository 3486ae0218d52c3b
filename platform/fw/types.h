// Points, sizes and rectangles with the framework's operations.
#pragma once

#include <utility>

#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"

// Adds constructors and arithmetic to the plain POINT, SIZE and RECT structures without adding
// data, so the objects can go straight to functions that take the plain types. Rectangle methods
// either work on the four edges or hand the object to the platform's rectangle functions. Right
// and bottom lie just outside the area, so a width is simply right minus left.
class CPoint : public POINT {
 public:
  CPoint() { x = y = 0; }
  CPoint(int ix, int iy) { x = ix, y = iy; }
  CPoint(POINT p) { x = p.x, y = p.y; }
  // From a packed pointer-message point (x low, y high, signed 16 bits each).
  explicit CPoint(LPARAM packed) {
    // The cast to SHORT restores the sign: a low word of 0xFFFB becomes -5, not 65531.
    x = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(packed)));
    y = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(packed)));
  }
  void Offset(int dx, int dy) { x += dx, y += dy; }
  CPoint operator+(POINT p) const { return {x + p.x, y + p.y}; }
  CPoint operator-(POINT p) const { return {x - p.x, y - p.y}; }
};

class CSize : public SIZE {
 public:
  CSize() { cx = cy = 0; }
  CSize(int w, int h) { cx = w, cy = h; }
  CSize(SIZE s) { cx = s.cx, cy = s.cy; }
};

class CRect : public RECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  CRect(const RECT& r) { left = r.left, top = r.top, right = r.right, bottom = r.bottom; }
  CRect(POINT p, SIZE s) { left = p.x, top = p.y, right = p.x + s.cx, bottom = p.y + s.cy; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return {Width(), Height()}; }
  CPoint TopLeft() const { return {left, top}; }
  CPoint BottomRight() const { return {right, bottom}; }
  CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
  bool IsRectEmpty() const { return ::IsRectEmpty(this) != FALSE; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool PtInRect(POINT p) const { return ::PtInRect(this, p) != FALSE; }
  void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
  void OffsetRect(POINT p) { ::OffsetRect(this, p.x, p.y); }
  void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
  void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
  // Moves each edge inward by its own amount without stopping at the middle: edges 0 and 10
  // deflated by 6 on both sides become 6 and 4, a width of -2.
  void DeflateRect(int l, int t, int r, int b) { left += l, top += t, right -= r, bottom -= b; }
  bool IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b) != FALSE; }
  bool UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b) != FALSE; }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  // The pointer refers to this object, so a function that writes through it changes the rectangle
  // in place.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
  bool operator==(const RECT& r) const { return ::EqualRect(this, &r) != FALSE; }
};
