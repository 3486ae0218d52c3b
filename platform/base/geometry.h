// Rectangle and point helpers with the device's semantics: a rectangle holds left..right-1 and
// top..bottom-1; an empty rectangle contains nothing.
#pragma once

#include "platform/base/wintypes.h"

BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* r);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL InflateRect(RECT* r, int dx, int dy);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

inline constexpr LONG RectWidth(const RECT& r) { return r.right - r.left; }
inline constexpr LONG RectHeight(const RECT& r) { return r.bottom - r.top; }
// Every edge times s: a rectangle of units in pixels of s to a unit.
inline constexpr RECT ScaleRect(const RECT& r, int s) { return {r.left * s, r.top * s, r.right * s, r.bottom * s}; }

// Inline: drawing and window code calls these for every cell, clip rectangle and child.
inline BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

inline BOOL PtInRect(const RECT* r, POINT pt) {
  return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

inline BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}

inline BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  const RECT r{a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
               a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
  if (IsRectEmpty(&r)) {
    *dst = RECT{};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}
