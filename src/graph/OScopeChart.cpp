#include "src/graph/OScopeChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "platform/base/geometry.h"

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

// A row with more irregular pixels than this is combined again whole, not pixel by pixel.
constexpr std::size_t kFewSpots = 8;
// How many rows ahead a scroll asks for the pixels it reads.
constexpr int kRowsAhead = 4;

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

void COScopeChart::CreateSurface(HDC like, int width, int height, HDC& dc, HBITMAP& bitmap, HBITMAP& oldBitmap,
                                 std::uint32_t*& bits) {
  dc = CreateCompatibleDC(like);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row y at bits + y * width
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  bitmap = CreateDIBSection(like, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bitmap == nullptr) {
    bitmap = CreateCompatibleBitmap(like, width, height);
    pixels = nullptr;
  }
  bits = static_cast<std::uint32_t*>(pixels);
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
  RecalcLayout(client);

  if (m_DcGrid == nullptr) {
    m_SurfaceWidth = m_ClientWidth;
    m_SurfaceHeight = m_ClientHeight;
    CreateSurface(like, m_SurfaceWidth, m_SurfaceHeight, m_DcGrid, m_BitmapGrid, m_BitmapOldGrid, m_BitsGrid);
  }
  SetBkColor(m_DcGrid, m_BackColor);
  FillRect(m_DcGrid, &m_RectClient, m_BrushBack);

  const int digits = std::max(Digits(m_UpperLimit), Digits(m_LowerLimit));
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
  TextOut(m_DcGrid, (m_RectClient.left + m_RectPlot.left) / 2, (m_RectPlot.bottom + m_RectPlot.top) / 2 + size.cx / 2,
          m_UnitsText.c_str(), unitsLength);
  SelectObject(m_DcGrid, oldFont);

  if (m_DcPlot == nullptr) {
    m_PlotStride = m_SurfaceWidth + kSlack;
    CreateSurface(like, m_PlotStride, m_SurfaceHeight, m_DcPlot, m_BitmapPlot, m_BitmapOldPlot, m_BitsPlot);
  }
  SetBkColor(m_DcPlot, m_BackColor);
  // The whole bitmap, its slack too, with the plot's origin back at its left edge.
  m_PlotOrigin = 0;
  SetViewportOrgEx(m_DcPlot, 0, 0, nullptr);
  FillWhite(m_DcPlot, std::min<int>(m_RectClient.left, 0), std::min<int>(m_RectClient.top, 0),
            std::max<int>(m_RectClient.right, m_PlotStride), std::max<int>(m_RectClient.bottom, m_SurfaceHeight));
  m_PlotSlides = m_BitsPlot != nullptr;
  m_PlotInk = RECT{0, 0, 0, 0};
  m_PaintCurrent = false;
  FindIrregularBackground();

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
  if (m_DcPlot == nullptr) return;

  const bool slid = SlidePlot();
  if (!slid)
    BitBlt(m_DcPlot, m_RectPlot.left, m_RectPlot.top + 1, m_PlotWidth, m_PlotHeight, m_DcPlot,
           m_RectPlot.left + kShift, m_RectPlot.top + 1, SRCCOPY);
  // What the scroll moves keeps its ink, two pixels further left and in the same rows; a scroll of
  // white leaves white.
  const RECT block = ScrollBlock();
  if (m_PlotInk.left < m_PlotInk.right && m_PlotInk.top < block.bottom && m_PlotInk.bottom > block.top &&
      m_PlotInk.left - kShift < block.right && m_PlotInk.right - kShift > block.left)
    m_PlotInk.left = std::min(m_PlotInk.left, std::max<LONG>(m_PlotInk.left - kShift, block.left));
  // Slid, the strip holds what lay right of the block, which is white already.
  if (!slid) FillWhite(m_DcPlot, m_RectPlot.right - kShift, m_RectPlot.top, m_RectPlot.right, m_RectPlot.bottom);

  int previousY = m_RectPlot.bottom - Truncate((m_PreviousValue - m_LowerLimit) * m_VerticalFactor);
  const int currentY = m_RectPlot.bottom - Truncate((m_CurrentValue - m_LowerLimit) * m_VerticalFactor);

  int firstColumn = m_RectPlot.right - kPlotShift;
  const int endColumn = m_RectPlot.right - kHalfShift;
  if (!m_FirstValueDrawn) {
    m_FirstValueDrawn = true;
    previousY = currentY;
    firstColumn = endColumn;
  }

  HPEN barPen = CreatePen(PS_SOLID, 1, BarColor(m_CurrentValue));
  HGDIOBJ oldPen = SelectObject(m_DcPlot, barPen);
  for (int x = firstColumn; x < endColumn; ++x) {
    MoveToEx(m_DcPlot, x, currentY, nullptr);
    LineTo(m_DcPlot, x, m_RectPlot.bottom + 1);
  }
  SelectObject(m_DcPlot, oldPen);
  DeleteObject(barPen);
  AddInk(firstColumn, std::min(currentY, m_RectPlot.bottom + 1), endColumn, std::max(currentY, m_RectPlot.bottom + 1));

  if (m_RectPlot.top >= previousY || m_RectPlot.top >= currentY)
    FillWhite(m_DcPlot, firstColumn, m_RectClient.top, endColumn + 1, m_RectPlot.top + 1);
  if (previousY >= m_RectPlot.bottom || currentY >= m_RectPlot.bottom)
    FillWhite(m_DcPlot, firstColumn, m_RectPlot.bottom + 1, endColumn + 1, m_RectClient.bottom + 1);

  m_PreviousValue = m_CurrentValue;
  FollowInPaint();
}

RECT COScopeChart::ScrollBlock() const {
  return RECT{m_RectPlot.left, m_RectPlot.top + 1, m_RectPlot.left + m_PlotWidth, m_RectPlot.top + 1 + m_PlotHeight};
}

void COScopeChart::FindIrregularBackground() {
  m_IrregularFor = ScrollBlock();
  m_RowSpots.assign(1, 0);
  m_Spots.clear();
  m_NewColumnsBackground.clear();
  if (m_BitsGrid == nullptr) return;
  // Only what the scroll moves: a pixel whose source lies outside the surface stays in both.
  const int width = m_SurfaceWidth;
  const int left = std::max<int>(m_IrregularFor.left, 0);
  const int right = std::min<int>(m_IrregularFor.right, width - kShift);
  const int top = std::max<int>(m_IrregularFor.top, 0);
  const int bottom = std::min<int>(m_IrregularFor.bottom, m_SurfaceHeight);
  // The new value's columns are combined again in every row of the block after the spots (the
  // frame's edge lies there): a spot among them would be written twice.
  const int spotsEnd = std::min(right, std::max<int>(m_IrregularFor.right - kPlotShift, 0));
  for (int y = top; y < bottom; ++y) {
    const std::uint32_t* row = m_BitsGrid + static_cast<std::ptrdiff_t>(y) * width;
    const std::size_t first = m_Spots.size();
    for (int x = left; x < spotsEnd; ++x)
      if (row[x] != row[x + kShift]) m_Spots.push_back(SPOT{x, row[x]});
    // The dotted lines change every other pixel: such a row is combined whole.
    if (m_Spots.size() - first > kFewSpots) {
      m_Spots.resize(first);
      m_Spots.push_back(SPOT{kWholeRow, 0});
    }
    m_RowSpots.push_back(static_cast<int>(m_Spots.size()));
  }
  const int newLeft = m_IrregularFor.right - kPlotShift;
  m_NewColumnsBackground.resize(static_cast<std::size_t>(m_SurfaceHeight) * kPlotShift);
  for (int y = 0; y < m_SurfaceHeight; ++y)
    for (int k = 0; k < kPlotShift; ++k) {
      const int x = newLeft + k;
      m_NewColumnsBackground[static_cast<std::size_t>(y) * kPlotShift + k] =
          x >= 0 && x < width ? m_BitsGrid[static_cast<std::ptrdiff_t>(y) * width + x] : 0;
    }
}

namespace {

// A pixel of the plot laid over the background, as the transparent transfer lays it.
inline std::uint32_t Over(std::uint32_t plot, std::uint32_t background) {
  const std::uint32_t p = plot & 0xFFFFFF;
  return p == 0xFFFFFF ? background : p;
}

}  // namespace

bool COScopeChart::SlidePlot() {
  const RECT block = ScrollBlock();
  // Outside the block the plot is white as long as every value since the rebuild was drawn with
  // this layout, and the slid-in columns on the right are white like those the scroll leaves.
  if (!m_PlotSlides || !EqualRect(&block, &m_IrregularFor) || block.left < 0 || block.top < 0 ||
      block.right + kShift > m_SurfaceWidth || block.bottom > m_SurfaceHeight) {
    m_PlotSlides = false;
    return false;
  }
  if (m_PlotOrigin + kShift + m_SurfaceWidth > m_PlotStride) {
    // Out of slack: the plot moves back to the bitmap's left edge, and the slack is white again.
    for (int y = 0; y < m_SurfaceHeight; ++y) {
      std::uint32_t* row = m_BitsPlot + static_cast<std::ptrdiff_t>(y) * m_PlotStride;
      std::memmove(row, row + m_PlotOrigin, static_cast<std::size_t>(m_SurfaceWidth) * 4);
    }
    m_PlotOrigin = 0;
    SetViewportOrgEx(m_DcPlot, 0, 0, nullptr);
    FillWhite(m_DcPlot, m_SurfaceWidth, 0, m_PlotStride, m_SurfaceHeight);
  }
  m_PlotOrigin += kShift;
  SetViewportOrgEx(m_DcPlot, m_PlotOrigin, 0, nullptr);
  // The block's first two columns slid out of it: left of the block the plot is white. Only ink
  // there needs clearing.
  if (m_PlotInk.left < m_PlotInk.right && m_PlotInk.left < block.left + kShift)
    FillWhite(m_DcPlot, block.left - kShift, std::max<LONG>(block.top, m_PlotInk.top), block.left,
              std::min<LONG>(block.bottom, m_PlotInk.bottom));
  return true;
}

void COScopeChart::FollowInPaint() {
  if (!m_PaintCurrent) return;
  const RECT block = ScrollBlock();
  // The places were found for this block on surfaces of the combining bitmap's size; after a
  // resize without a rebuild, or without the pixels at hand, the next paint combines afresh.
  if (m_BitsPaint == nullptr || m_BitsGrid == nullptr || m_BitsPlot == nullptr || m_PaintWidth != m_SurfaceWidth ||
      m_PaintHeight != m_SurfaceHeight || !EqualRect(&block, &m_IrregularFor)) {
    m_PaintCurrent = false;
    return;
  }
  const int width = m_SurfaceWidth;
  const auto paintRow = [&](int y) { return m_BitsPaint + static_cast<std::ptrdiff_t>(y) * width; };
  // The columns the new value drew or cleared, in every row the plot may hold ink in (its overflow
  // fills elsewhere leave white as it was).
  const bool ink = m_PlotInk.left < m_PlotInk.right && m_PlotInk.top < m_PlotInk.bottom;
  const int newLeft = std::max<int>(m_RectPlot.right - kPlotShift, 0);
  const int newRight = std::min<int>(m_RectPlot.right, width);
  const int newTop = std::max<int>(ink ? std::min(m_RectPlot.top, m_PlotInk.top) : m_RectPlot.top, 0);
  const int newBottom =
      std::min<int>(ink ? std::max(m_RectPlot.bottom + 1, m_PlotInk.bottom) : m_RectPlot.bottom + 1, m_SurfaceHeight);
  const auto combineNew = [&](int y, std::uint32_t* paint, const std::uint32_t* plot) {
    const std::uint32_t* background =
        &m_NewColumnsBackground[static_cast<std::size_t>(y) * kPlotShift] - (m_RectPlot.right - kPlotShift);
    for (int x = newLeft; x < newRight; ++x) paint[x] = Over(plot[x], background[x]);
  };

  // The block as the transfer clips it: no pixel whose source lies outside the surface moves.
  // Outside the plot's ink (which already holds the new value's) both stay as they were: white
  // scrolled over white, the background under it. So only its rows move, and in them the columns
  // that held ink or receive it.
  const int left = std::max<int>(block.left, 0);
  const int right = std::min<int>(block.right, width - kShift);
  const int top = std::max<int>(block.top, 0);
  const int bottom = top + static_cast<int>(m_RowSpots.size()) - 1;
  const int first = ink ? std::max(top, static_cast<int>(m_PlotInk.top)) : top;
  const int last = ink ? std::min(bottom, static_cast<int>(m_PlotInk.bottom)) : top;
  const int moveLeft = std::max<int>(left, m_PlotInk.left - kShift);
  const int moveRight = std::min<int>(right, m_PlotInk.right);
  const auto bytes = static_cast<std::size_t>(std::max(moveRight - moveLeft, 0)) * 4;
  for (int y = newTop; y < std::min(first, newBottom); ++y) combineNew(y, paintRow(y), PlotRow(y));
  for (int y = first; y < last; ++y) {
    std::uint32_t* paint = paintRow(y);
    const std::uint32_t* plot = PlotRow(y);
    // The plot's rows lie far apart and nothing else reads them here: ask for the spots of a later
    // row ahead, so that they do not wait one after another.
    if (y + kRowsAhead < last) {
      const std::size_t ahead = static_cast<std::size_t>(y + kRowsAhead - top);
      const std::uint32_t* later = PlotRow(y + kRowsAhead);
      for (int k = m_RowSpots[ahead]; k < m_RowSpots[ahead + 1]; ++k)
        if (m_Spots[static_cast<std::size_t>(k)].X != kWholeRow) __builtin_prefetch(later + m_Spots[static_cast<std::size_t>(k)].X);
    }
    if (bytes) std::memmove(paint + moveLeft, paint + moveLeft + kShift, bytes);
    const SPOT* spot = m_Spots.data() + m_RowSpots[static_cast<std::size_t>(y - top)];
    const SPOT* end = m_Spots.data() + m_RowSpots[static_cast<std::size_t>(y - top) + 1];
    if (spot != end && spot->X == kWholeRow) {
      const std::uint32_t* grid = m_BitsGrid + static_cast<std::ptrdiff_t>(y) * width;
      for (int x = left; x < right; ++x) paint[x] = Over(plot[x], grid[x]);
    } else {
      for (; spot != end; ++spot) paint[spot->X] = Over(plot[spot->X], spot->Background);
    }
    if (y >= newTop && y < newBottom) combineNew(y, paint, plot);
  }
  for (int y = std::max(last, newTop); y < newBottom; ++y) combineNew(y, paintRow(y), PlotRow(y));
}

void COScopeChart::Paint(HDC target) const {
  if (m_DcPaint == nullptr || m_PaintWidth != m_ClientWidth || m_PaintHeight != m_ClientHeight) {
    ReleaseSurface(m_DcPaint, m_BitmapPaint, m_BitmapOldPaint);
    CreateSurface(target, m_ClientWidth, m_ClientHeight, m_DcPaint, m_BitmapPaint, m_BitmapOldPaint, m_BitsPaint);
    m_PaintWidth = m_ClientWidth;
    m_PaintHeight = m_ClientHeight;
    m_PaintCurrent = false;
  }
  HDC memory = m_DcPaint;

  if (m_DcGrid != nullptr && m_DcPlot != nullptr) {
    if (!m_PaintCurrent) {
      BitBlt(memory, 0, 0, m_ClientWidth, m_ClientHeight, m_DcGrid, 0, 0, SRCCOPY);
      // Outside its ink the plot surface is all transparent white.
      const int left = std::max<int>(m_PlotInk.left, 0);
      const int top = std::max<int>(m_PlotInk.top, 0);
      const int right = std::min<int>(m_PlotInk.right, m_ClientWidth);
      const int bottom = std::min<int>(m_PlotInk.bottom, m_ClientHeight);
      if (left < right && top < bottom)
        TransparentImage(memory, left, top, right - left, bottom - top, m_DcPlot, left, top, right - left,
                         bottom - top, kTransparent);
      m_PaintCurrent = true;
    }
  } else {
    // Not configured yet: the background colour alone, as the first rebuild would start.
    RECT all{0, 0, m_ClientWidth, m_ClientHeight};
    FillRect(memory, &all, m_BrushBack);
    m_PaintCurrent = false;
  }
  BitBlt(target, 0, 0, m_ClientWidth, m_ClientHeight, memory, 0, 0, SRCCOPY);
}
