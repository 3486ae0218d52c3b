/*
 * Draws a scrolling bar chart from three off-screen surfaces: a grid with frame and labels, a plot
 * that holds just the bars on white, and a composed picture for painting. A rebuild has to come
 * first, since it sets the layout and creates the first two; each new value then shifts the plot
 * left and adds a bar at the right. Painting lays the plot over the grid with white left out. The
 * ink rectangle, grown while drawing and emptied by a rebuild, limits how much has to be composed
 * again.
 */
#include "src/graph/OScopeChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Truncation toward zero that stays defined for values no int holds (a NaN, an empty range):
// those would otherwise be undefined behaviour in the cast.
int Truncate(double value) {
  if (std::isnan(value)) return 0;
  // The bounds fit an int with room to spare, so sums with pixel coordinates do not overflow
  // either.
  return static_cast<int>(std::clamp(value, -1.0e9, 1.0e9));
}

// Digits of the integer part that the left margin must hold.
int Digits(double value) {
  // The logarithm of 0 is minus infinity, hence the early return. Otherwise the result is the
  // truncated size of the exponent: 100 gives 2, 50 gives 1 and 0.01 gives 2.
  if (value == 0.0) return 0;
  return std::abs(Truncate(std::log10(std::fabs(value))));
}

std::u16string FormatInt(int value) {
  // The longest int, -2147483648, takes 12 bytes with its terminator. The text is plain ASCII, so
  // widening byte by byte is enough.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return std::u16string(text, text + std::strlen(text));
}

LOGFONTW AxisFont(LONG escapement) {
  LOGFONTW font;
  font.lfHeight = 14;
  // The escapement is in tenths of a degree, so 900 turns the text to read upward.
  font.lfEscapement = escapement;
  font.lfWeight = FW_LIGHT;
  font.lfCharSet = ANSI_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  std::char_traits<char16_t>::copy(font.lfFaceName, u"Tahoma", 7);
  return font;
}

void FillWhite(HDC dc, int left, int top, int right, int bottom) {
  RECT rect{left, top, right, bottom};
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

}  // namespace

COScopeChart::COScopeChart() : m_BrushBack(CreateSolidBrush(m_BackColor)) {}

COScopeChart::~COScopeChart() {
  ReleaseSurface(m_DcGrid, m_BitmapGrid, m_BitmapOldGrid);
  ReleaseSurface(m_DcPlot, m_BitmapPlot, m_BitmapOldPlot);
  ReleaseSurface(m_DcPaint, m_BitmapPaint, m_BitmapOldPaint);
  DeleteObject(m_BrushBack);
}

// The scale changes at once, while labels and margin wait for the next rebuild. A plot 100 pixels
// high with limits 0 and 50 gets 2 pixels per unit.
void COScopeChart::SetLimits(double lower, double upper, int decimals) {
  m_LowerLimit = lower;
  m_UpperLimit = upper;
  m_Decimals = decimals;
  m_Range = m_UpperLimit - m_LowerLimit;
  m_VerticalFactor = static_cast<double>(m_PlotHeight) / m_Range;
}

// The new brush is used from the next fill on; a grid already drawn keeps its old colour until it
// is rebuilt.
void COScopeChart::SetBackColor(COLORREF color) {
  m_BackColor = color;
  DeleteObject(m_BrushBack);
  m_BrushBack = CreateSolidBrush(m_BackColor);
}

void COScopeChart::RecalcLayout(const RECT& client) {
  m_RectClient = client;
  m_ClientHeight = m_RectClient.bottom - m_RectClient.top;
  m_ClientWidth = m_RectClient.right - m_RectClient.left;

  // This left edge is provisional: RebuildSurfaces replaces it once it knows how wide the labels
  // are, and works out the plot width again.
  m_RectPlot.left = 20;
  m_RectPlot.top = 10;
  m_RectPlot.right = m_RectClient.right - 10;
  m_RectPlot.bottom = m_RectClient.bottom - 25;

  m_PlotHeight = m_RectPlot.bottom - m_RectPlot.top;
  m_PlotWidth = m_RectPlot.right - m_RectPlot.left;
  m_VerticalFactor = static_cast<double>(m_PlotHeight) / m_Range;
  // The plot starts empty after a layout change, so the next value has no bar to continue from.
  m_FirstValueDrawn = false;
}

void COScopeChart::CreateSurface(HDC like, HDC& dc, HBITMAP& bitmap, HBITMAP& oldBitmap) const {
  dc = CreateCompatibleDC(like);
  // The bitmap is made to match the caller's context. A new memory context holds a one-bit bitmap,
  // and matching that would give a monochrome surface.
  bitmap = CreateCompatibleBitmap(like, m_ClientWidth, m_ClientHeight);
  oldBitmap = static_cast<HBITMAP>(SelectObject(dc, bitmap));
}

void COScopeChart::ReleaseSurface(HDC& dc, HBITMAP& bitmap, HBITMAP& oldBitmap) {
  if (dc != nullptr) {
    // A bitmap still selected in a context cannot be deleted, so the original one goes back in
    // first. The handles are cleared at the end, so a repeated release finds nothing to free.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
  }
  DeleteObject(bitmap);
  dc = nullptr;
  bitmap = nullptr;
  oldBitmap = nullptr;
}

void COScopeChart::AddInk(int left, int top, int right, int bottom) {
  if (left >= right || top >= bottom) return;
  // The first ink replaces the empty rectangle. A union with 0, 0, 0, 0 would stretch the area to
  // the top left corner.
  if (m_PlotInk.left >= m_PlotInk.right || m_PlotInk.top >= m_PlotInk.bottom) {
    m_PlotInk = RECT{left, top, right, bottom};
    return;
  }
  m_PlotInk.left = std::min(m_PlotInk.left, left);
  m_PlotInk.top = std::min(m_PlotInk.top, top);
  m_PlotInk.right = std::max(m_PlotInk.right, right);
  m_PlotInk.bottom = std::max(m_PlotInk.bottom, bottom);
}

void COScopeChart::RebuildSurfaces(HDC like, const RECT& client) {
  HPEN gridPen = CreatePen(PS_SOLID, 0, m_GridColor);
  // Must run before the surfaces are created, because their size comes from the client width and
  // height it stores.
  RecalcLayout(client);

  if (m_DcGrid == nullptr) CreateSurface(like, m_DcGrid, m_BitmapGrid, m_BitmapOldGrid);
  SetBkColor(m_DcGrid, m_BackColor);
  FillRect(m_DcGrid, &m_RectClient, m_BrushBack);

  const int digits = std::max(Digits(m_UpperLimit), Digits(m_LowerLimit));
  // For limits 0 and 100 with one decimal, the larger digit count is 2 and the margin 6 * (2 + 1 +
  // 4) = 42 pixels.
  m_RectPlot.left = m_RectClient.left + 6 * (digits + m_Decimals + 4);
  m_PlotWidth = m_RectPlot.right - m_RectPlot.left;

  // Frame one pixel outside the bars' right and bottom edges.
  HGDIOBJ oldPen = SelectObject(m_DcGrid, gridPen);
  MoveToEx(m_DcGrid, m_RectPlot.left, m_RectPlot.top, nullptr);
  LineTo(m_DcGrid, m_RectPlot.right + 1, m_RectPlot.top);
  LineTo(m_DcGrid, m_RectPlot.right + 1, m_RectPlot.bottom + 1);
  LineTo(m_DcGrid, m_RectPlot.left, m_RectPlot.bottom + 1);
  LineTo(m_DcGrid, m_RectPlot.left, m_RectPlot.top);
  SelectObject(m_DcGrid, oldPen);

  const int middle = (m_RectPlot.bottom + m_RectPlot.top) / 2;
  // Dotted guides at the half and quarter heights: a plot from 10 to 110 has its middle at 60 and
  // the others at 35 and 85.
  const int quarter = m_PlotHeight / 4;
  for (int x = m_RectPlot.left; x < m_RectPlot.right; x += 4) {
    SetPixel(m_DcGrid, x, middle - quarter, m_GridColor);
    SetPixel(m_DcGrid, x, middle, m_GridColor);
    SetPixel(m_DcGrid, x, middle + quarter, m_GridColor);
  }

  const LOGFONTW axisLog = AxisFont(0);
  const LOGFONTW unitsLog = AxisFont(900);
  HFONT axisFont = CreateFontIndirect(&axisLog);
  HFONT unitsFont = CreateFontIndirect(&unitsLog);

  HGDIOBJ oldFont = SelectObject(m_DcGrid, axisFont);
  SetTextColor(m_DcGrid, m_GridColor);
  SetBkMode(m_DcGrid, OPAQUE);

  // The labels show whole numbers only; the decimals widen the margin and nothing else.
  SIZE size;
  const std::u16string upper = FormatInt(Truncate(m_UpperLimit));
  GetTextExtentPoint32(m_DcGrid, upper.c_str(), static_cast<int>(upper.size()), &size);
  // The measured width right-aligns the label so that it ends 4 pixels before the axis. The lower
  // label is also raised by its own height, to sit on the bottom edge.
  TextOut(m_DcGrid, m_RectPlot.left - size.cx - 4, m_RectPlot.top, upper.c_str(),
          static_cast<int>(upper.size()));

  const std::u16string lower = FormatInt(Truncate(m_LowerLimit));
  GetTextExtentPoint32(m_DcGrid, lower.c_str(), static_cast<int>(lower.size()), &size);
  TextOut(m_DcGrid, m_RectPlot.left - size.cx - 4, m_RectPlot.bottom - size.cy, lower.c_str(),
          static_cast<int>(lower.size()));

  // Reads upward, centred on the plot's height.
  SelectObject(m_DcGrid, unitsFont);
  const int unitsLength = static_cast<int>(m_UnitsText.size());
  GetTextExtentPoint32(m_DcGrid, m_UnitsText.c_str(), unitsLength, &size);
  // The extent is measured along the text, so cx is its length on screen although it runs
  // vertically. Starting half of that below the middle centres it.
  TextOut(m_DcGrid, (m_RectClient.left + m_RectPlot.left) / 2, (m_RectPlot.bottom + m_RectPlot.top) / 2 + size.cx / 2,
          m_UnitsText.c_str(), unitsLength);
  SelectObject(m_DcGrid, oldFont);

  if (m_DcPlot == nullptr) CreateSurface(like, m_DcPlot, m_BitmapPlot, m_BitmapOldPlot);
  SetBkColor(m_DcPlot, m_BackColor);
  FillWhite(m_DcPlot, m_RectClient.left, m_RectClient.top, m_RectClient.right, m_RectClient.bottom);
  m_PlotInk = RECT{0, 0, 0, 0};
  // The grid has changed, so the next Paint has to copy all of it and not just the part under the
  // ink.
  m_PaintHoldsBackground = false;

  DeleteObject(gridPen);
  DeleteObject(axisFont);
  DeleteObject(unitsFont);
}

double COScopeChart::AddValue(double value) {
  const double old = m_CurrentValue;
  if (value < m_LowerLimit)
    m_CurrentValue = m_LowerLimit;
  else if (value > m_UpperLimit)
    m_CurrentValue = m_UpperLimit;
  else
    m_CurrentValue = value;
  // Averaging with the last value smooths the curve: after 20, a reading of 40 is drawn as 30 and
  // a second one as 35. The value returned is the previous smoothed one, not the previous reading.
  m_CurrentValue = (m_CurrentValue + old) * 0.5;
  DrawNewValue();
  return old;
}

// Runs from red at the lower limit through yellow in the middle to green at the upper limit. With
// limits 0 and 100, a value of 25 gives red 255 and green 127, and 75 gives red 127 and green 255.
COLORREF COScopeChart::BarColor(double value) const {
  const double middle = (m_UpperLimit + m_LowerLimit) * 0.5;
  int red = 255;
  int green = 255;
  if (value > middle)
    red = Truncate(255.0 * (1.0 - (value - middle) / (m_UpperLimit - middle)));
  else
    green = Truncate(255.0 * (value - m_LowerLimit) / (middle - m_LowerLimit));
  return RGB(static_cast<BYTE>(red & 0xFF), static_cast<BYTE>(green & 0xFF), 0);
}

void COScopeChart::DrawNewValue() {
  // Without a plot surface the value is still kept by AddValue, but no bar is drawn for it.
  if (m_DcPlot == nullptr) return;

  BitBlt(m_DcPlot, m_RectPlot.left, m_RectPlot.top + 1, m_PlotWidth, m_PlotHeight, m_DcPlot,
         m_RectPlot.left + kShift, m_RectPlot.top + 1, SRCCOPY);
  // What the scroll moves keeps its ink; a scroll of white leaves white.
  if (m_PlotInk.left < m_PlotInk.right && m_PlotInk.top < m_PlotInk.bottom)
    AddInk(m_RectPlot.left, m_RectPlot.top + 1, m_RectPlot.left + m_PlotWidth, m_RectPlot.top + 1 + m_PlotHeight);
  // The scroll leaves the old pixels in the rightmost columns, so they are whitened before the new
  // bar is drawn.
  FillWhite(m_DcPlot, m_RectPlot.right - kShift, m_RectPlot.top, m_RectPlot.right, m_RectPlot.bottom);

  // Rows count downward, so the height is taken off the bottom: with bottom 110, lower limit 0 and
  // factor 1, a value of 30 lies at row 80.
  int previousY = m_RectPlot.bottom - Truncate((m_PreviousValue - m_LowerLimit) * m_VerticalFactor);
  const int currentY = m_RectPlot.bottom - Truncate((m_CurrentValue - m_LowerLimit) * m_VerticalFactor);

  int firstColumn = m_RectPlot.right - kPlotShift;
  const int endColumn = m_RectPlot.right - kHalfShift;
  if (!m_FirstValueDrawn) {
    m_FirstValueDrawn = true;
    previousY = currentY;
    // The first value gets an empty column range: no bar is drawn and AddInk ignores it. It just
    // becomes the previous value for the next call.
    firstColumn = endColumn;
  }

  HPEN barPen = CreatePen(PS_SOLID, 1, BarColor(m_CurrentValue));
  HGDIOBJ oldPen = SelectObject(m_DcPlot, barPen);
  for (int x = firstColumn; x < endColumn; ++x) {
    MoveToEx(m_DcPlot, x, currentY, nullptr);
    // LineTo leaves out its end point, so the target one row lower makes the bar reach the bottom
    // row.
    LineTo(m_DcPlot, x, m_RectPlot.bottom + 1);
  }
  SelectObject(m_DcPlot, oldPen);
  DeleteObject(barPen);
  AddInk(firstColumn, std::min(currentY, m_RectPlot.bottom + 1), endColumn, std::max(currentY, m_RectPlot.bottom + 1));

  // A bar that reaches the top edge is trimmed there, through the top row itself, so the grid's
  // frame line shows through the white again.
  if (m_RectPlot.top >= previousY || m_RectPlot.top >= currentY)
    FillWhite(m_DcPlot, firstColumn, m_RectClient.top, endColumn + 1, m_RectPlot.top + 1);
  if (previousY >= m_RectPlot.bottom || currentY >= m_RectPlot.bottom)
    FillWhite(m_DcPlot, firstColumn, m_RectPlot.bottom + 1, endColumn + 1, m_RectClient.bottom + 1);

  m_PreviousValue = m_CurrentValue;
}

void COScopeChart::Paint(HDC target) const {
  if (m_DcPaint == nullptr || m_PaintWidth != m_ClientWidth || m_PaintHeight != m_ClientHeight) {
    // The composed picture is a cache tied to the client size. A new bitmap has undefined
    // contents, so the flag below is cleared to force a full grid copy.
    ReleaseSurface(m_DcPaint, m_BitmapPaint, m_BitmapOldPaint);
    m_DcPaint = CreateCompatibleDC(target);
    m_BitmapPaint = CreateCompatibleBitmap(target, m_ClientWidth, m_ClientHeight);
    m_BitmapOldPaint = static_cast<HBITMAP>(SelectObject(m_DcPaint, m_BitmapPaint));
    m_PaintWidth = m_ClientWidth;
    m_PaintHeight = m_ClientHeight;
    m_PaintHoldsBackground = false;
  }
  HDC memory = m_DcPaint;

  if (m_DcGrid != nullptr && m_DcPlot != nullptr) {
    // Outside its ink the plot surface is all transparent white: only the ink can change a pixel.
    // The ink only grows between rebuilds, so the last paint changed nothing outside it either.
    const int left = std::max(m_PlotInk.left, 0);
    // Ink may lie partly outside the client area, for instance in a window smaller than the
    // margins, so it is cut to the surface before copying.
    const int top = std::max(m_PlotInk.top, 0);
    const int right = std::min(m_PlotInk.right, m_ClientWidth);
    const int bottom = std::min(m_PlotInk.bottom, m_ClientHeight);
    const bool ink = left < right && top < bottom;
    if (!m_PaintHoldsBackground) {
      BitBlt(memory, 0, 0, m_ClientWidth, m_ClientHeight, m_DcGrid, 0, 0, SRCCOPY);
      m_PaintHoldsBackground = true;
    } else if (ink) {
      // Puts clean grid under the ink first. Bars that have scrolled away would otherwise remain,
      // because the transparent copy does not overwrite where the plot is white.
      BitBlt(memory, left, top, right - left, bottom - top, m_DcGrid, left, top, SRCCOPY);
    }
    if (ink)
      TransparentImage(memory, left, top, right - left, bottom - top, m_DcPlot, left, top, right - left,
                       bottom - top, kTransparent);
  } else {
    // Not configured yet: the background colour alone, as the first rebuild would start.
    RECT all{0, 0, m_ClientWidth, m_ClientHeight};
    FillRect(memory, &all, m_BrushBack);
    // The flat fill has replaced any grid, so the first paint after a rebuild must start from a
    // full copy.
    m_PaintHoldsBackground = false;
  }
  // The target receives one finished picture, so the steps of composing it are not seen on screen.
  BitBlt(target, 0, 0, m_ClientWidth, m_ClientHeight, memory, 0, 0, SRCCOPY);
}
