// Placeholder bodies until each part is written.
#include "platform/gfx/gdi.h"
#include "platform/gfx/png.h"

// The empty braces make a null HDC, which callers must treat as failure.
HDC CreateCompatibleDC(HDC) { return {}; }
BOOL DeleteDC(HDC) { return {}; }
int SaveDC(HDC) { return {}; }
BOOL RestoreDC(HDC, int) { return {}; }
HGDIOBJ SelectObject(HDC, HGDIOBJ) { return {}; }
HGDIOBJ GetCurrentObject(HDC, UINT) { return {}; }
// Zero is black as a colour value, not CLR_INVALID, so the result looks like a real previous
// colour.
COLORREF SetTextColor(HDC, COLORREF) { return {}; }
COLORREF GetTextColor(HDC) { return {}; }
COLORREF SetBkColor(HDC, COLORREF) { return {}; }
COLORREF GetBkColor(HDC) { return {}; }
int SetBkMode(HDC, int) { return {}; }
int GetBkMode(HDC) { return {}; }
int SetROP2(HDC, int) { return {}; }
int GetROP2(HDC) { return {}; }
UINT SetTextAlign(HDC, UINT) { return {}; }
UINT GetTextAlign(HDC) { return {}; }
// The previous origin is not written through the pointer; a caller that reads it must set it
// first.
BOOL SetBrushOrgEx(HDC, int, int, POINT*) { return {}; }
BOOL GetBrushOrgEx(HDC, POINT*) { return {}; }
BOOL SetViewportOrgEx(HDC, int, int, POINT*) { return {}; }
BOOL GetViewportOrgEx(HDC, POINT*) { return {}; }
BOOL OffsetViewportOrgEx(HDC, int, int, POINT*) { return {}; }
// Zero is the region code ERROR, distinct from NULLREGION, which stands for an empty clip.
int IntersectClipRect(HDC, int, int, int, int) { return {}; }
int ExcludeClipRect(HDC, int, int, int, int) { return {}; }
int SelectClipRgn(HDC, HRGN) { return {}; }
int GetClipBox(HDC, RECT*) { return {}; }
int GetClipRgn(HDC, HRGN) { return {}; }
int GetDeviceCaps(HDC, int) { return {}; }
// The surface comes in by value, so the reference held by the parameter is released on return.
HDC CreateSurfaceDC(std::shared_ptr<Surface>, POINT, std::span<const RECT>) { return {}; }
BOOL SetSurfaceDCArea(HDC, POINT, std::span<const RECT>) { return {}; }
// An empty pointer makes the HDC form of WritePng in png.cpp return false before it encodes
// anything.
std::shared_ptr<Surface> GetDCSurface(HDC) { return {}; }
// Gives the point (0, 0), which cannot be told from a real origin there.
POINT GetDCOrg(HDC) { return {}; }
HBITMAP CreateCompatibleBitmap(HDC, int, int) { return {}; }
HBITMAP CreateBitmap(int, int, UINT, UINT, const void*) { return {}; }
// The pointer to the bits is not set, so the handle must be tested before the bits are used.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD) { return {}; }
HBITMAP CreateSurfaceBitmap(int, int) { return {}; }
HBITMAP LoadBitmap(HINSTANCE, LPCWSTR) { return {}; }
HBITMAP CreateBitmapFromDib(const BYTE*, std::size_t) { return {}; }
// Empty as well, so the HBITMAP form of WritePng stops at its null test.
std::shared_ptr<Surface> GetBitmapSurface(HBITMAP) { return {}; }
HGDIOBJ GetStockObject(int) { return {}; }
BOOL DeleteObject(HGDIOBJ) { return {}; }
// Zero bytes copied; the buffer keeps its earlier contents.
int GetObject(HGDIOBJ, int, void*) { return {}; }
DWORD GetObjectType(HGDIOBJ) { return {}; }
HPEN CreatePen(int, int, COLORREF) { return {}; }
HPEN CreatePenIndirect(const LOGPEN*) { return {}; }
HBRUSH CreateSolidBrush(COLORREF) { return {}; }
HBRUSH CreatePatternBrush(HBITMAP) { return {}; }
HBRUSH CreateBrushIndirect(const LOGBRUSH*) { return {}; }
HFONT CreateFontIndirect(const LOGFONTW*) { return {}; }
HRGN CreateRectRgn(int, int, int, int) { return {}; }
HRGN CreateRectRgnIndirect(const RECT*) { return {}; }
BOOL SetRectRgn(HRGN, int, int, int, int) { return {}; }
// Returns ERROR and leaves the destination region as it was.
int CombineRgn(HRGN, HRGN, HRGN, int) { return {}; }
int OffsetRgn(HRGN, int, int) { return {}; }
// The box is not written; only the zero result tells the caller so.
int GetRgnBox(HRGN, RECT*) { return {}; }
BOOL PtInRegion(HRGN, int, int) { return {}; }
BOOL RectInRegion(HRGN, const RECT*) { return {}; }
BOOL EqualRgn(HRGN, HRGN) { return {}; }
// An empty list, the same answer region.cpp gives for an invalid handle.
std::vector<RECT> GetRegionRects(HRGN) { return {}; }
BOOL FillRgn(HDC, HRGN, HBRUSH) { return {}; }
// Zero reads as a black pixel rather than as CLR_INVALID.
COLORREF GetPixel(HDC, int, int) { return {}; }
COLORREF SetPixel(HDC, int, int, COLORREF) { return {}; }
BOOL MoveToEx(HDC, int, int, POINT*) { return {}; }
BOOL GetCurrentPositionEx(HDC, POINT*) { return {}; }
BOOL LineTo(HDC, int, int) { return {}; }
BOOL Polyline(HDC, const POINT*, int) { return {}; }
BOOL Rectangle(HDC, int, int, int, int) { return {}; }
BOOL Ellipse(HDC, int, int, int, int) { return {}; }
int FillRect(HDC, const RECT*, HBRUSH) { return {}; }
int FrameRect(HDC, const RECT*, HBRUSH) { return {}; }
BOOL InvertRect(HDC, const RECT*) { return {}; }
BOOL DrawFocusRect(HDC, const RECT*) { return {}; }
BOOL PatBlt(HDC, int, int, int, int, DWORD) { return {}; }
BOOL BitBlt(HDC, int, int, int, int, HDC, int, int, DWORD) { return {}; }
BOOL StretchBlt(HDC, int, int, int, int, HDC, int, int, int, int, DWORD) { return {}; }
BOOL TransparentImage(HDC, int, int, int, int, HANDLE, int, int, int, int, COLORREF) { return {}; }
BOOL TransparentBlt(HDC, int, int, int, int, HDC, int, int, int, int, UINT) { return {}; }
BOOL ExtTextOut(HDC, int, int, UINT, const RECT*, LPCWSTR, UINT, const int*) { return {}; }
BOOL TextOut(HDC, int, int, LPCWSTR, int) { return {}; }
// FALSE with the SIZE untouched, so a caller must not use the extents without testing the result.
BOOL GetTextExtentPoint32(HDC, LPCWSTR, int, SIZE*) { return {}; }
BOOL GetTextExtentExPoint(HDC, LPCWSTR, int, int, int*, int*, SIZE*) { return {}; }
BOOL GetTextMetrics(HDC, TEXTMETRICW*) { return {}; }
// No characters and no terminator are written to the name buffer.
int GetTextFace(HDC, int, LPWSTR) { return {}; }
// A height of zero, and the rectangle is not adjusted even when only measuring is asked for.
int DrawText(HDC, LPCWSTR, int, RECT*, UINT) { return {}; }
BOOL DrawFrameControl(HDC, RECT*, UINT, UINT) { return {}; }
BOOL DrawEdge(HDC, RECT*, UINT, UINT) { return {}; }
// Black for every index.
DWORD GetSysColor(int) { return {}; }
HBRUSH GetSysColorBrush(int) { return {}; }
BOOL SetSysColors(int, const int*, const COLORREF*) { return {}; }
// False keeps to the contract in png.h, as no file is written.
bool WritePng(const Surface&, const std::string&) { return {}; }
bool WritePng(HBITMAP, const std::string&) { return {}; }
bool WritePng(HDC, const std::string&) { return {}; }
