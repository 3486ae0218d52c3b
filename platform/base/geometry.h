// Rectangle and point helpers with the device's semantics: a rectangle holds left..right-1 and
// top..bottom-1; an empty rectangle contains nothing.
#pragma once

#include "platform/base/wintypes.h"

BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* r);
BOOL CopyRect(RECT* dst, const RECT* src);
BOOL IsRectEmpty(const RECT* r);
BOOL PtInRect(const RECT* r, POINT pt);
BOOL OffsetRect(RECT* r, int dx, int dy);
BOOL InflateRect(RECT* r, int dx, int dy);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

inline constexpr LONG RectWidth(const RECT& r) { return r.right - r.left; }
inline constexpr LONG RectHeight(const RECT& r) { return r.bottom - r.top; }
// Every edge times s: a rectangle of units in pixels of s to a unit.
inline constexpr RECT ScaleRect(const RECT& r, int s) { return {r.left * s, r.top * s, r.right * s, r.bottom * s}; }
