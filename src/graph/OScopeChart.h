// The strip chart's state and drawing, apart from its window: the limits and the smoothing, the
// layout, and the two off-screen surfaces (the background with frame, dotted lines and labels; the
// bars on white) that a paint combines. COScopeCtrl owns one and gives it the window's client
// rectangle and drawing context; tests and benchmarks drive it on memory DCs directly.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/gfx/gdi.h"

class COScopeChart {
 public:
  // Scroll step per value, and the two columns it leaves for a bar.
  static constexpr int kShift = 2;
  static constexpr int kHalfShift = 1;
  static constexpr int kPlotShift = kShift + kHalfShift;
  // White in the plot surface is the transparent colour when the surfaces are combined.
  static constexpr COLORREF kTransparent = RGB(255, 255, 255);

  COScopeChart();
  ~COScopeChart();
  COScopeChart(const COScopeChart&) = delete;
  COScopeChart& operator=(const COScopeChart&) = delete;

  // Setters store only; the owner rebuilds afterwards.
  void SetLimits(double lower, double upper, int decimals);
  void SetUnitsText(std::u16string units) { m_UnitsText = std::move(units); }
  void SetGridColor(COLORREF color) { m_GridColor = color; }
  void SetBackColor(COLORREF color);

  // The layout of a client rectangle; plot left stays at its placeholder until the next rebuild.
  void RecalcLayout(const RECT& client);
  // Redraws both surfaces for the client rectangle, creating them (compatible with `like`, the
  // window's DC; null for the screen) at the first call with that moment's client size.
  void RebuildSurfaces(HDC like, const RECT& client);
  // Clamps, smooths and draws one value; returns the smoothed value of the call before.
  double AddValue(double value);
  // Combines the two surfaces in a third off-screen bitmap and copies it to `target` at (0, 0).
  // The third bitmap is made at the first paint (compatible with `target`) and kept while the
  // client size stays the same.
  void Paint(HDC target) const;

  // The bar colour of a drawn value.
  COLORREF BarColor(double value) const;

  double CurrentValue() const { return m_CurrentValue; }
  double PreviousValue() const { return m_PreviousValue; }
  double LowerLimit() const { return m_LowerLimit; }
  double UpperLimit() const { return m_UpperLimit; }
  int Decimals() const { return m_Decimals; }
  const std::u16string& UnitsText() const { return m_UnitsText; }
  COLORREF GridColor() const { return m_GridColor; }
  COLORREF BackColor() const { return m_BackColor; }
  const RECT& ClientRect() const { return m_RectClient; }
  const RECT& PlotRect() const { return m_RectPlot; }
  int PlotWidth() const { return m_PlotWidth; }
  int PlotHeight() const { return m_PlotHeight; }
  double VerticalFactor() const { return m_VerticalFactor; }
  // Null until the first rebuild.
  HDC BackgroundDC() const { return m_DcGrid; }
  HDC PlotDC() const { return m_DcPlot; }

 private:
  void DrawNewValue();
  // A surface of the given size: a memory DC compatible with `like` holding its own bitmap, a
  // 32-bit DIB section whose pixels `bits` points at (null when only a plain bitmap could be made).
  static void CreateSurface(HDC like, int width, int height, HDC& dc, HBITMAP& bitmap, HBITMAP& oldBitmap,
                            std::uint32_t*& bits);
  static void ReleaseSurface(HDC& dc, HBITMAP& bitmap, HBITMAP& oldBitmap);
  // Widens the part of the plot surface that may hold anything but white.
  void AddInk(int left, int top, int right, int bottom);
  // The block a new value scrolls: the plot's rows below its top, two pixels to the left.
  RECT ScrollBlock() const;
  // Finds the places where the background differs from itself two pixels to the right inside the
  // scrolled block: there a scrolled combination is wrong and must be combined again.
  void FindIrregularBackground();
  // Scrolls the plot by moving its origin two pixels into the bitmap's slack, which is the scroll
  // of the block while everything outside the block is white; false (nothing done) when it is not.
  bool SlidePlot();
  // After a value is drawn, while the combining bitmap is current: scrolls it as the plot scrolled
  // and combines the irregular places and the new value's columns again. Otherwise leaves it to
  // the next paint.
  void FollowInPaint();
  // The plot's pixels of a row, from its origin.
  const std::uint32_t* PlotRow(int y) const {
    return m_BitsPlot + static_cast<std::ptrdiff_t>(y) * m_PlotStride + m_PlotOrigin;
  }

  int m_Decimals = 3;
  std::u16string m_UnitsText = u"Y units";
  COLORREF m_BackColor = RGB(0, 0, 0);
  COLORREF m_GridColor = RGB(0, 255, 255);
  double m_CurrentValue = 0.0;
  double m_PreviousValue = 0.0;
  // False: the next drawn value only primes the previous value.
  bool m_FirstValueDrawn = false;
  int m_ClientHeight = 0;
  int m_ClientWidth = 0;
  int m_PlotHeight = 0;
  int m_PlotWidth = 0;
  double m_LowerLimit = -10.0;
  double m_UpperLimit = 10.0;
  double m_Range = 20.0;
  double m_VerticalFactor = 0.0;
  RECT m_RectClient;
  RECT m_RectPlot;
  HBRUSH m_BrushBack = nullptr;
  HDC m_DcGrid = nullptr;
  HDC m_DcPlot = nullptr;
  HBITMAP m_BitmapGrid = nullptr;
  HBITMAP m_BitmapPlot = nullptr;
  HBITMAP m_BitmapOldGrid = nullptr;
  HBITMAP m_BitmapOldPlot = nullptr;
  // The size both surfaces were made with (the client size at the first rebuild), and their pixels.
  int m_SurfaceWidth = 0;
  int m_SurfaceHeight = 0;
  std::uint32_t* m_BitsGrid = nullptr;
  std::uint32_t* m_BitsPlot = nullptr;
  // The plot's bitmap is wider than the client by its slack; the plot's origin moves through it.
  static constexpr int kSlack = 128;
  int m_PlotStride = 0;
  int m_PlotOrigin = 0;
  bool m_PlotSlides = false;  // true from a rebuild while the plot outside the block stays white
  // The plot surface is white outside this rectangle (empty after a rebuild), so a paint lays
  // only this part of it over the background.
  RECT m_PlotInk{0, 0, 0, 0};
  // The paint's combining bitmap, kept from one paint to the next while the client size holds.
  mutable HDC m_DcPaint = nullptr;
  mutable HBITMAP m_BitmapPaint = nullptr;
  mutable HBITMAP m_BitmapOldPaint = nullptr;
  mutable int m_PaintWidth = 0;
  mutable int m_PaintHeight = 0;
  // True while the combining bitmap holds the plot laid over the background everywhere, so that a
  // paint is one copy (a rebuild redraws both; until the next paint it holds the old drawing).
  mutable bool m_PaintCurrent = false;
  mutable std::uint32_t* m_BitsPaint = nullptr;
  // The scrolled block the irregular places were found for, and those places: for each of its rows
  // from m_IrregularFor.top, the spots from m_RowSpots[row] to m_RowSpots[row + 1], or the one spot
  // kWholeRow. Each spot keeps its background pixel, and the new value's columns keep theirs for
  // every row, so that following a value reads little of the background, which lies cold.
  static constexpr int kWholeRow = -1;
  struct SPOT {
    int X;
    std::uint32_t Background;
  };
  RECT m_IrregularFor{0, 0, 0, 0};
  std::vector<int> m_RowSpots;
  std::vector<SPOT> m_Spots;
  std::vector<std::uint32_t> m_NewColumnsBackground;  // kPlotShift pixels a row
};
