// The strip chart's arithmetic and drawing on memory surfaces: smoothing and clamping, the layout,
// the background surface, the bars and their colours, the overflow fills and the combined paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/png.h"
#include "src/graph/OScopeChart.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kCyan = RGB(0, 255, 255);
// Client size used throughout: plot rows 10..155, so a value at the upper limit lands on row 10
// exactly (some plot heights lose a pixel to rounding in the vertical factor).
constexpr RECT kClient{0, 0, 240, 180};

// A memory DC with a colour bitmap of its own, released with it.
struct MemorySurface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  MemorySurface(int width, int height) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(nullptr, width, height);
    old = SelectObject(dc, bitmap);
  }
  ~MemorySurface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

LOGFONTW ChartFont(LONG escapement) {
  LOGFONTW font;
  font.lfHeight = 14;
  font.lfEscapement = escapement;
  font.lfWeight = FW_LIGHT;
  font.lfPitchAndFamily = FF_SWISS;
  std::char_traits<char16_t>::copy(font.lfFaceName, u"Tahoma", 7);
  return font;
}

// The chart as the scanner page configures it.
class SignalChart : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.SetLimits(-100.0, 0.0, 1);
    chart.SetUnitsText(u"dBm");
    chart.RebuildSurfaces(nullptr, kClient);
  }
  COLORREF Plot(int x, int y) const { return GetPixel(chart.PlotDC(), x, y); }
  COLORREF Background(int x, int y) const { return GetPixel(chart.BackgroundDC(), x, y); }
  int Right() const { return chart.PlotRect().right; }
  int Top() const { return chart.PlotRect().top; }
  int Bottom() const { return chart.PlotRect().bottom; }
  int YOf(double value) const {
    return Bottom() - static_cast<int>((value - chart.LowerLimit()) * chart.VerticalFactor());
  }
  // True when column x of the plot surface is white from the client top to the client bottom.
  bool ColumnWhite(int x) const {
    for (int y = kClient.top; y < kClient.bottom; ++y)
      if (Plot(x, y) != kWhite) return false;
    return true;
  }

  COScopeChart chart;
};

TEST(ChartLayout, LeftMarginFollowsDigitsAndDecimals) {
  struct Case {
    double lower, upper;
    int decimals;
    int margin;
  } cases[] = {
      {-100.0, 0.0, 1, 42},  // the signal chart
      {-10.0, 10.0, 3, 48},  // the defaults
      {-1000.0, 5.0, 0, 42},
      {0.0, 0.5, 2, 36},     // below one the integer part has no digits
  };
  for (const Case& c : cases) {
    COScopeChart chart;
    chart.SetLimits(c.lower, c.upper, c.decimals);
    chart.RebuildSurfaces(nullptr, kClient);
    EXPECT_EQ(chart.PlotRect().left, c.margin) << c.lower << " " << c.upper;
    EXPECT_EQ(chart.PlotWidth(), 230 - c.margin);
  }
  COScopeChart defaults;
  defaults.RebuildSurfaces(nullptr, kClient);
  EXPECT_EQ(defaults.PlotRect().left, 48);
}

TEST(ChartLayout, ResizeResetsPlaceholderMarginAndFactor) {
  COScopeChart chart;
  chart.SetLimits(-100.0, 0.0, 1);
  chart.RebuildSurfaces(nullptr, kClient);
  chart.RecalcLayout({0, 0, 200, 135});
  EXPECT_EQ(chart.PlotRect(), (RECT{20, 10, 190, 110}));
  EXPECT_EQ(chart.PlotHeight(), 100);
  EXPECT_EQ(chart.PlotWidth(), 170);
  EXPECT_DOUBLE_EQ(chart.VerticalFactor(), 1.0);
}

TEST(ChartValues, SmoothsClampsAndReturnsPrevious) {
  COScopeChart chart;
  chart.SetLimits(-100.0, 0.0, 1);
  chart.RebuildSurfaces(nullptr, kClient);
  EXPECT_DOUBLE_EQ(chart.AddValue(-100.0), 0.0);
  EXPECT_DOUBLE_EQ(chart.CurrentValue(), -50.0);
  EXPECT_DOUBLE_EQ(chart.AddValue(-300.0), -50.0);  // clamped to -100 before the mean
  EXPECT_DOUBLE_EQ(chart.CurrentValue(), -75.0);
  EXPECT_DOUBLE_EQ(chart.AddValue(45.0), -75.0);  // clamped to 0
  EXPECT_DOUBLE_EQ(chart.CurrentValue(), -37.5);
  EXPECT_DOUBLE_EQ(chart.AddValue(-20.0), -37.5);
}

TEST(ChartValues, WithoutSurfacesSmoothsButDrawsNothing) {
  COScopeChart chart;
  chart.SetLimits(-100.0, 0.0, 1);
  EXPECT_EQ(chart.PlotDC(), nullptr);
  EXPECT_DOUBLE_EQ(chart.AddValue(-60.0), 0.0);
  EXPECT_DOUBLE_EQ(chart.AddValue(-60.0), -30.0);
  EXPECT_DOUBLE_EQ(chart.CurrentValue(), -45.0);
  EXPECT_DOUBLE_EQ(chart.PreviousValue(), 0.0);  // nothing drawn, so nothing advanced

  // A paint before any rebuild shows the background colour alone.
  chart.RecalcLayout(kClient);
  MemorySurface target(240, 180);
  PatBlt(target.dc, 0, 0, 240, 180, WHITENESS);
  chart.Paint(target.dc);
  EXPECT_EQ(GetPixel(target.dc, 120, 90), kBlack);
}

TEST(ChartValues, BarColoursRunFromRedThroughYellowToGreen) {
  COScopeChart chart;
  chart.SetLimits(-100.0, 0.0, 1);
  struct Case {
    double value;
    COLORREF color;
  } cases[] = {
      {-100.0, RGB(255, 0, 0)},  {-75.0, RGB(255, 127, 0)}, {-50.0, RGB(255, 255, 0)},
      {-25.0, RGB(127, 255, 0)}, {0.0, RGB(0, 255, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(chart.BarColor(c.value), c.color) << c.value;
}

TEST_F(SignalChart, FirstValueDrawsNoBarAndSecondDrawsTwoColumns) {
  chart.AddValue(-100.0);  // -50
  for (int x = Right() - 4; x <= Right() + 1; ++x) EXPECT_TRUE(ColumnWhite(x)) << x;

  chart.AddValue(-50.0);  // -50 again
  const int y = YOf(-50.0);
  for (int x : {Right() - 3, Right() - 2}) {
    EXPECT_EQ(Plot(x, y - 1), kWhite) << x;
    EXPECT_EQ(Plot(x, y), RGB(255, 255, 0)) << x;
    EXPECT_EQ(Plot(x, Bottom()), RGB(255, 255, 0)) << x;
    EXPECT_EQ(Plot(x, Bottom() + 1), kWhite) << x;
  }
  EXPECT_TRUE(ColumnWhite(Right() - 4));
  EXPECT_TRUE(ColumnWhite(Right() - 1));

  // The next value scrolls the bar two columns left and draws its own beside it.
  chart.AddValue(-100.0);  // -75
  EXPECT_EQ(Plot(Right() - 5, y), RGB(255, 255, 0));
  EXPECT_EQ(Plot(Right() - 4, y), RGB(255, 255, 0));
  EXPECT_EQ(Plot(Right() - 3, YOf(-75.0)), RGB(255, 127, 0));
  EXPECT_EQ(Plot(Right() - 3, YOf(-75.0) - 1), kWhite);
}

TEST_F(SignalChart, ValueAtUpperLimitLosesOnlyTheTopRow) {
  chart.AddValue(0.0);  // 0: primes
  chart.AddValue(0.0);
  ASSERT_EQ(YOf(0.0), Top());
  for (int x : {Right() - 3, Right() - 2}) {
    EXPECT_EQ(Plot(x, Top()), kWhite) << x;
    EXPECT_EQ(Plot(x, Top() + 1), RGB(0, 255, 0)) << x;
  }
}

TEST_F(SignalChart, ValueAtLowerLimitIsOneRowAtTheBottom) {
  for (int i = 0; i < 80; ++i) chart.AddValue(-100.0);
  ASSERT_DOUBLE_EQ(chart.CurrentValue(), -100.0);
  EXPECT_EQ(Plot(Right() - 3, Bottom()), RGB(255, 0, 0));
  EXPECT_EQ(Plot(Right() - 3, Bottom() - 1), kWhite);
  EXPECT_EQ(Plot(Right() - 3, Bottom() + 1), kWhite);
}

TEST_F(SignalChart, BackgroundHasFrameDotsAndBlackInside) {
  const RECT& p = chart.PlotRect();
  EXPECT_EQ(p, (RECT{42, 10, 230, 155}));
  EXPECT_EQ(Background(p.left, p.top), kCyan);
  EXPECT_EQ(Background(p.right + 1, p.top), kCyan);
  EXPECT_EQ(Background(p.right + 1, p.bottom + 1), kCyan);
  EXPECT_EQ(Background(p.left, p.bottom + 1), kCyan);
  EXPECT_EQ(Background(p.right + 2, p.top), kBlack);
  EXPECT_EQ(Background(p.left, p.bottom + 2), kBlack);

  const int middle = (p.bottom + p.top) / 2;  // 82
  const int quarter = chart.PlotHeight() / 4;  // 36
  for (int y : {middle - quarter, middle, middle + quarter}) {
    EXPECT_EQ(Background(p.left + 4, y), kCyan) << y;
    EXPECT_EQ(Background(p.left + 8, y), kCyan) << y;
    EXPECT_EQ(Background(p.left + 5, y), kBlack) << y;
    EXPECT_EQ(Background(p.left + 4, y + 1), kBlack) << y;
  }
  EXPECT_EQ(Background(p.left + 4 * 47, middle), kBlack);  // x = 230 is not below plot right
  EXPECT_EQ(Background(p.left + 4 * 46, middle), kCyan);
}

// Each label against the same text drawn by hand where it belongs.
TEST(ChartLabels, ShowTheLimitsTruncatedToWholeNumbers) {
  struct Case {
    double lower, upper;
    int decimals;
    std::u16string lowerText, upperText;
  } cases[] = {
      {-100.0, 0.0, 1, u"-100", u"0"},
      {-10.0, 10.0, 3, u"-10", u"10"},
      {-10.7, 20.9, 2, u"-10", u"20"},
  };
  for (const Case& c : cases) {
    COScopeChart chart;
    chart.SetLimits(c.lower, c.upper, c.decimals);
    chart.RebuildSurfaces(nullptr, kClient);
    const RECT& p = chart.PlotRect();

    MemorySurface expected(240, 180);
    PatBlt(expected.dc, 0, 0, 240, 180, BLACKNESS);
    const LOGFONTW axisLog = ChartFont(0);
    HFONT axis = CreateFontIndirect(&axisLog);
    HGDIOBJ oldFont = SelectObject(expected.dc, axis);
    SetTextColor(expected.dc, kCyan);
    SetBkColor(expected.dc, kBlack);
    std::vector<RECT> boxes;
    for (const auto& [text, top] : {std::pair{c.upperText, true}, std::pair{c.lowerText, false}}) {
      SIZE size;
      const int length = static_cast<int>(text.size());
      GetTextExtentPoint32(expected.dc, text.c_str(), length, &size);
      const int y = top ? p.top : p.bottom - size.cy;
      TextOut(expected.dc, p.left - size.cx - 4, y, text.c_str(), length);
      boxes.push_back({p.left - size.cx - 4, y, p.left - 4, y + size.cy});
    }
    SelectObject(expected.dc, oldFont);
    DeleteObject(axis);

    for (const RECT& box : boxes) {
      int ink = 0;
      for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
          const COLORREF pixel = GetPixel(chart.BackgroundDC(), x, y);
          ASSERT_EQ(pixel, GetPixel(expected.dc, x, y)) << c.lower << "..." << c.upper << " at " << x << "," << y;
          ink += pixel != kBlack;
        }
      }
      EXPECT_GT(ink, 8);  // really drawn
    }
  }
}

// "dBm" by where its ink lies: everything in the margin but the two labels.
TEST_F(SignalChart, UnitsTextReadsUpwardInTheMargin) {
  const RECT& p = chart.PlotRect();
  RECT units{240, 180, -1, -1};
  for (int y = p.top + 16; y < p.bottom - 16; ++y) {  // clear of the labels' rows
    for (int x = 0; x < p.left; ++x) {
      if (Background(x, y) == kBlack) continue;
      units = {std::min(units.left, LONG{x}), std::min(units.top, LONG{y}),
               std::max(units.right, LONG{x + 1}), std::max(units.bottom, LONG{y + 1})};
    }
  }
  // It stands in the 14-pixel column from x = 21, centred on the plot's middle row, taller than
  // wide; its top faces left, and "m" (no ascender) is the top letter: it reads upward.
  const int middle = (p.bottom + p.top) / 2;
  EXPECT_GE(units.left, 21);
  EXPECT_LE(units.right, 21 + 14);
  EXPECT_GT(units.bottom - units.top, 2 * (units.right - units.left) - 10);
  EXPECT_NEAR((units.top + units.bottom) / 2, middle, 3);
  int mLeft = 240;
  for (int y = units.top; y < units.top + 6; ++y)
    for (int x = 0; x < p.left; ++x)
      if (Background(x, y) != kBlack) mLeft = std::min(mLeft, x);
  EXPECT_GT(mLeft, units.left + 2);
}

TEST_F(SignalChart, PaintLaysBarsOverTheBackgroundWithWhiteTransparent) {
  const RECT& p = chart.PlotRect();
  const int middle = (p.bottom + p.top) / 2;
  chart.AddValue(-100.0);
  chart.AddValue(-50.0);  // a yellow bar from row 83 to the bottom
  MemorySurface target(240, 180);
  chart.Paint(target.dc);

  EXPECT_EQ(GetPixel(target.dc, p.right + 1, p.top), kCyan);      // frame
  EXPECT_EQ(GetPixel(target.dc, p.left + 4, middle), kCyan);      // dots show through white
  EXPECT_EQ(GetPixel(target.dc, p.left + 5, middle), kBlack);     // background through white
  EXPECT_EQ(GetPixel(target.dc, p.right - 3, p.bottom), RGB(255, 255, 0));  // bar
  EXPECT_EQ(GetPixel(target.dc, p.right - 1, p.bottom), kBlack);

  // A bar covers a dot of the lower dotted line (x = 42 + 4k): column 226 is plot right - 4.
  chart.AddValue(-50.0);
  chart.Paint(target.dc);
  const int lowerDots = middle + chart.PlotHeight() / 4;
  EXPECT_EQ(GetPixel(target.dc, p.right - 4, lowerDots), RGB(255, 255, 0));
  EXPECT_EQ(GetPixel(target.dc, p.right - 4, middle - chart.PlotHeight() / 4), kCyan);
}

// Every pixel of a paint is the plot surface's where that is not white and the background's
// elsewhere: after values at both limits, repeated paints, a clear, and a resize without a rebuild
// (which moves the plot while the surfaces keep their drawing).
TEST_F(SignalChart, PaintCombinesBothSurfacesEverywhere) {
  const auto expectCombined = [&](int width, int height, const char* when) {
    MemorySurface target(width, height);
    chart.Paint(target.dc);
    int mismatches = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const COLORREF plot = Plot(x, y);
        const COLORREF expected = plot == kWhite ? Background(x, y) : plot;
        if (GetPixel(target.dc, x, y) != expected) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0) << when;
  };
  expectCombined(240, 180, "after the rebuild");
  for (int i = 0; i < 30; ++i) chart.AddValue(-60.0 + 35.0 * std::sin(i * 0.4));
  expectCombined(240, 180, "after a rising and falling signal");
  chart.AddValue(0.0);
  chart.AddValue(0.0);
  chart.AddValue(-100.0);
  chart.AddValue(-100.0);
  expectCombined(240, 180, "after both limits");
  expectCombined(240, 180, "painted again unchanged");
  chart.RebuildSurfaces(nullptr, kClient);
  expectCombined(240, 180, "after a clear");
  for (int i = 0; i < 10; ++i) chart.AddValue(-30.0 - 5.0 * i);
  chart.RecalcLayout(RECT{0, 0, 200, 150});
  for (int i = 0; i < 10; ++i) chart.AddValue(-90.0 + 8.0 * i);
  expectCombined(200, 150, "after a resize without a rebuild");
}

// A paint after every value of a long signal (longer than the plot is wide, so the plot's own
// bitmap is moved back and forth) equals the plot laid over the background by the transparent
// transfer, and the plot holds each value's bar where the scrolls have carried it: for the signal
// chart, the defaults, and the narrowest margin.
TEST(ChartPaint, EveryPaintOfALongSignalCombinesBothSurfaces) {
  struct Case {
    double lower, upper;
    int decimals;
  } cases[] = {{-100.0, 0.0, 1}, {-10.0, 10.0, 3}, {-1.0, 0.0, 0}};
  const auto pixels = [](const MemorySurface& s, int x, int y) { return GetPixel(s.dc, x, y); };
  for (const Case& c : cases) {
    COScopeChart chart;
    chart.SetLimits(c.lower, c.upper, c.decimals);
    chart.SetUnitsText(u"dBm");
    chart.RebuildSurfaces(nullptr, kClient);
    const RECT p = chart.PlotRect();

    MemorySurface painted(240, 180);
    MemorySurface expected(240, 180);
    std::vector<double> drawn;
    const double span = c.upper - c.lower;
    int mismatchedPaints = 0;
    for (int i = 0; i < 260; ++i) {
      // Rising and falling, now and then at either limit.
      const double value = i % 37 == 0 ? c.upper : i % 41 == 0 ? c.lower - span
                                                               : c.lower + span * (0.5 + 0.45 * std::sin(i * 0.13));
      chart.AddValue(value);
      drawn.push_back(chart.CurrentValue());
      chart.Paint(painted.dc);
      BitBlt(expected.dc, 0, 0, 240, 180, chart.BackgroundDC(), 0, 0, SRCCOPY);
      TransparentImage(expected.dc, 0, 0, 240, 180, chart.PlotDC(), 0, 0, 240, 180, kWhite);
      bool same = true;
      for (int y = 0; y < 180 && same; ++y)
        for (int x = 0; x < 240 && same; ++x) same = pixels(painted, x, y) == pixels(expected, x, y);
      if (!same && mismatchedPaints++ == 0) ADD_FAILURE() << "first wrong paint after value " << i << " of " << c.lower;
    }
    EXPECT_EQ(mismatchedPaints, 0);

    // The k-th value from the end lies in columns right - 3 - 2k and right - 2 - 2k.
    int wrongColumns = 0;
    for (std::size_t k = 0; k + 1 < drawn.size(); ++k) {
      const int x = p.right - 3 - 2 * static_cast<int>(k);
      if (x < p.left) break;
      const double v = drawn[drawn.size() - 1 - k];
      int y0 = p.bottom - static_cast<int>((v - c.lower) * chart.VerticalFactor());
      if (y0 <= p.top) y0 = p.top + 1;  // the top overflow blanks the plot's top row
      for (int dx = 0; dx < 2; ++dx)
        for (int y = p.top; y <= p.bottom; ++y) {
          const COLORREF want = y >= y0 ? chart.BarColor(v) : kWhite;
          if (GetPixel(chart.PlotDC(), x + dx, y) != want) {
            ++wrongColumns;
            y = p.bottom;
          }
        }
    }
    // Left of the plot nothing was ever drawn.
    for (int x = 0; x < p.left; ++x)
      for (int y = 0; y < 180; ++y)
        if (GetPixel(chart.PlotDC(), x, y) != kWhite) ++wrongColumns;
    EXPECT_EQ(wrongColumns, 0) << c.lower;
  }
}

TEST(ChartColours, RebuildUsesNewGridAndBackColours) {
  COScopeChart chart;
  chart.SetLimits(-100.0, 0.0, 1);
  chart.SetGridColor(RGB(200, 0, 0));
  chart.SetBackColor(RGB(0, 0, 128));
  chart.RebuildSurfaces(nullptr, kClient);
  EXPECT_EQ(GetPixel(chart.BackgroundDC(), 42, 10), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(chart.BackgroundDC(), 100, 100), RGB(0, 0, 128));
  EXPECT_EQ(GetPixel(chart.BackgroundDC(), 2, 2), RGB(0, 0, 128));
}

// The chart the history view shows, after a signal that rises and falls, for a person to look at.
TEST_F(SignalChart, Screenshot) {
  for (int i = 0; i < 100; ++i) {
    const double signal = -62.0 + 30.0 * std::sin(i * 0.11) + 6.0 * std::sin(i * 0.7);
    chart.AddValue(signal);
  }
  MemorySurface target(240, 180);
  chart.Paint(target.dc);
  EXPECT_TRUE(WritePng(target.dc, std::string(GRAPH_OUTPUT_DIR) + "/strip_chart.png"));
}

}  // namespace
