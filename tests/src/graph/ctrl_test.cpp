// The strip chart as a window: its class, creation with Create and from a dialog template, painting
// on the device screen, suppressed erasing, and taps handed on to the parent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fw/afxwin.h"
#include "platform/gfx/png.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "src/graph/OScopeCtrl.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kPale = RGB(200, 220, 240);

// A top-level window that records the taps it gets.
class TapParent : public CWnd {
 public:
  // The point is kept as the handler receives it, in the parent's client coordinates, not the
  // chart's.
  struct Tap {
    UINT flags;
    CPoint point;
  };
  std::vector<Tap> taps;

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override {
    // The tap is recorded before the base class handles it, so the record doesn't depend on what
    // default handling does.
    taps.push_back({flags, point});
    CWnd::OnLButtonDown(flags, point);
  }
};

// Holds a visible popup parent and a chart object that has no window until a test calls
// CreateChart, Create or SubclassDlgItem. Tests read results either from the chart's memory
// surfaces or, through ScreenPixel, from the device screen.
class ScopeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = u"ScopeTestParent";
    ASSERT_NE(RegisterClass(&wc), 0);
    ASSERT_TRUE(parent.CreateEx(0, u"ScopeTestParent", u"", WS_POPUP | WS_VISIBLE, CRect(10, 40, 230, 300),
                                nullptr, 0));
  }
  void TearDown() override {
    // The child goes before its parent, so the chart's window is ended through its own object.
    chart.DestroyWindow();
    parent.DestroyWindow();
  }
  // The chart as the scanner page sets it up, at (7, 20) in the parent, 200 x 180.
  void CreateChart() {
    // The window must exist before the setters run: they rebuild the surfaces at the client size,
    // and without a window no surfaces are made.
    ASSERT_TRUE(chart.Create(WS_CHILD | WS_VISIBLE, CRect(7, 20, 207, 200), &parent, 1025));
    chart.SetLimits(-100.0, 0.0, 1);
    chart.SetUnitsText(u"dBm");
    chart.SetBackColor(kPale);
    chart.SetGridColor(kBlack);
  }
  CPoint ScreenOf(int x, int y) const {
    CPoint p(x, y);
    chart.ClientToScreen(&p);
    return p;
  }
  // Reads the screen surface itself, so a change shows here only after the chart has painted.
  // Tests call UpdateWindow first.
  COLORREF ScreenPixel(int x, int y) const {
    const CPoint p = ScreenOf(x, y);
    return DeviceScreen::GetSurface()->GetColor(p.x, p.y);
  }

  // The reset comes first: it forgets every class, and the chart registers its own on construction.
  struct FreshWindowSystem {
    // Members are constructed in declaration order, so this one has to stay above parent and
    // chart. Below chart, the reset would drop the class that chart had just registered.
    FreshWindowSystem() { WindowSystem::Reset(); }
  } fresh;
  TapParent parent;
  COScopeCtrl chart;
};

TEST_F(ScopeWindow, ClassIsRegisteredOnceForAllCharts) {
  WNDCLASS wc;
  // No chart window exists yet: constructing the fixture's chart object was enough to register the
  // class.
  ASSERT_TRUE(GetClassInfo(AfxGetInstanceHandle(), COScopeCtrl::kClassName, &wc));
  EXPECT_EQ(wc.style, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
  EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_BTNFACE + 1)));
  COScopeCtrl second;  // finds the class and does not throw
  ASSERT_TRUE(second.Create(WS_CHILD, CRect(0, 0, 100, 80), &parent, 2));
  EXPECT_EQ(GetClassNameString(second.m_hWnd), u"OScopeCtrlClass");
  second.DestroyWindow();
}

TEST_F(ScopeWindow, CreateBuildsTheSurfacesAtTheClientSize) {
  CreateChart();
  EXPECT_EQ(chart.GetDlgCtrlID(), 1025);
  EXPECT_EQ(chart.GetExStyle(), 0u);
  EXPECT_EQ(chart.GetWindowTextLength(), 0);
  ASSERT_NE(chart.Chart().PlotDC(), nullptr);
  // The 200 x 180 client leaves 10 pixels at the top and right and 25 at the bottom, giving 190
  // and 155. The left edge of 42 comes from the limits and the one decimal.
  EXPECT_EQ(chart.Chart().PlotRect(), (RECT{42, 10, 190, 155}));
}

TEST_F(ScopeWindow, PaintShowsBackgroundFrameAndBars) {
  CreateChart();
  chart.AddValue(-100.0);  // -50, primes
  chart.AddValue(-50.0);   // -50, drawn
  chart.UpdateWindow();
  const RECT& p = chart.Chart().PlotRect();
  EXPECT_EQ(ScreenPixel(p.left, p.top), kBlack);           // frame in the grid colour
  // Row 30 lies clear of the dotted grid lines, the highest of which is at row 82 - 36 = 46, so
  // this pixel can only show the plain background.
  EXPECT_EQ(ScreenPixel(p.left + 1, p.top + 20), kPale);   // background through white
  EXPECT_EQ(ScreenPixel(p.right - 3, p.bottom), kYellow);  // the bar
  // A bar fills the columns right - 3 and right - 2, so right - 1 is still white on the plot
  // surface and lets the background through.
  EXPECT_EQ(ScreenPixel(p.right - 1, p.bottom), kPale);
  EXPECT_EQ(ScreenPixel(2, 2), kPale);

  // Nothing left to paint once painted; a value schedules a repaint of the whole control.
  RECT update;
  EXPECT_FALSE(GetUpdateRect(chart.m_hWnd, &update, FALSE));
  // The return value is the smoothed value from before the call, -50. The new one is (-50 - 100) /
  // 2 = -75.
  EXPECT_DOUBLE_EQ(chart.AddValue(-100.0), -50.0);
  ASSERT_TRUE(GetUpdateRect(chart.m_hWnd, &update, FALSE));
  EXPECT_EQ(update, (RECT{0, 0, 200, 180}));
}

TEST_F(ScopeWindow, ClearHistoryBlanksThePlotButKeepsTheSmoothedValue) {
  CreateChart();
  const COScopeChart& c = chart.Chart();
  const int bar = c.PlotRect().right - 3;
  // Fetches PlotDC on each call instead of keeping a handle, so the check still reads the current
  // surface after ClearHistory.
  auto columnWhite = [&](int x) {
    for (int y = 0; y < 180; ++y)
      if (GetPixel(c.PlotDC(), x, y) != RGB(255, 255, 255)) return false;
    return true;
  };
  chart.AddValue(-80.0);  // -40
  chart.AddValue(-40.0);  // -40, drawn
  ASSERT_FALSE(columnWhite(bar));

  chart.ClearHistory();
  EXPECT_TRUE(columnWhite(bar));
  EXPECT_TRUE(columnWhite(bar - 2));
  // The mean carries on across the clear: -40 is returned and (-40 - 80) / 2 = -60 becomes
  // current. Had the clear reset it to 0, the result would be -40.
  EXPECT_DOUBLE_EQ(chart.AddValue(-80.0), -40.0);
  EXPECT_DOUBLE_EQ(c.CurrentValue(), -60.0);
  EXPECT_TRUE(columnWhite(bar));  // the first value after a clear only primes

  EXPECT_DOUBLE_EQ(chart.AddValue(-100.0), -60.0);
  EXPECT_DOUBLE_EQ(c.CurrentValue(), -80.0);
  // The smoothed value is now (-60 - 100) / 2 = -80, which is 20 above the lower limit. The bar's
  // top is therefore 20 times the vertical factor above the plot's bottom, cut to a whole pixel as
  // in the drawing.
  const int y = c.PlotRect().bottom - static_cast<int>(20.0 * c.VerticalFactor());
  EXPECT_EQ(GetPixel(c.PlotDC(), bar, y), c.BarColor(-80.0));
  EXPECT_EQ(GetPixel(c.PlotDC(), bar, y - 1), RGB(255, 255, 255));
}

TEST_F(ScopeWindow, ErasingDrawsNothing) {
  CreateChart();
  chart.UpdateWindow();
  HDC dc = ::GetDC(chart.m_hWnd);
  // Magenta occurs in neither the background nor the bars, so it marks any fill. The UpdateWindow
  // above has already used up the pending paint, which would otherwise be able to cover the mark.
  SetPixel(dc, 100, 100, RGB(255, 0, 255));
  // A nonzero answer tells the system that erasing is done, so it doesn't fill the control with
  // the class brush before each paint.
  EXPECT_NE(::SendMessage(chart.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
  EXPECT_EQ(GetPixel(dc, 100, 100), RGB(255, 0, 255));
  ::ReleaseDC(chart.m_hWnd, dc);
}

TEST_F(ScopeWindow, TapReachesTheParentAtTheSameScreenPixel) {
  CreateChart();
  const CPoint screen = ScreenOf(5, 7);
  DeviceInput::StylusDown(screen.x, screen.y);
  // The press is delivered before the release is queued, so the two are handled as separate
  // events.
  WindowSystem::PumpPending();
  DeviceInput::StylusUp(screen.x, screen.y);
  WindowSystem::PumpPending();

  ASSERT_EQ(parent.taps.size(), 1u);
  // Chart pixel (5, 7) plus the chart's offset (7, 20) in the parent gives (12, 27).
  EXPECT_EQ(parent.taps[0].point.x, 12);
  EXPECT_EQ(parent.taps[0].point.y, 27);
  EXPECT_TRUE(parent.taps[0].flags & MK_LBUTTON);
  CPoint back = parent.taps[0].point;
  parent.ClientToScreen(&back);
  EXPECT_EQ(back, screen);
}

TEST_F(ScopeWindow, ResizeBeforeConfiguringSizesTheSurfaces) {
  ASSERT_TRUE(chart.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 50), &parent, 1025));
  // A resize only recalculates the layout. The margin for the labels is measured when the surfaces
  // are rebuilt, which SetLimits does below at the new size.
  chart.MoveWindow(0, 0, 200, 180);
  EXPECT_EQ(chart.Chart().PlotRect().left, 20);  // the layout's placeholder until a rebuild
  EXPECT_EQ(chart.Chart().PlotRect().bottom, 155);
  chart.SetLimits(-100.0, 0.0, 1);
  EXPECT_EQ(chart.Chart().PlotRect().left, 42);
}

TEST(ScopeUnbound, ConfiguringWithoutAWindowKeepsTheSettings) {
  // The reset must come before the chart is constructed, because the constructor registers the
  // window class.
  WindowSystem::Reset();
  COScopeCtrl chart;
  chart.SetLimits(-100.0, 0.0, 1);
  chart.SetUnitsText(u"dBm");
  EXPECT_EQ(chart.Chart().PlotDC(), nullptr);
  // Smoothing works without surfaces: the mean of the initial 0 and -40 is -20, and the call
  // returns the old 0.
  EXPECT_DOUBLE_EQ(chart.AddValue(-40.0), 0.0);
  EXPECT_DOUBLE_EQ(chart.Chart().CurrentValue(), -20.0);
  EXPECT_EQ(chart.Chart().UnitsText(), u"dBm");
  WindowSystem::Reset();
}

// A dialog template with one "OScopeCtrlClass" control, laid out as the compiler writes it.
std::vector<BYTE> ChartDialogTemplate() {
  std::vector<BYTE> bytes;
  // Template fields are little-endian 16-bit words, so the low byte goes first, and a double word
  // is its low word followed by its high word.
  auto word = [&](WORD w) {
    bytes.push_back(static_cast<BYTE>(w & 0xFF));
    bytes.push_back(static_cast<BYTE>(w >> 8));
  };
  auto dword = [&](DWORD d) {
    word(static_cast<WORD>(d & 0xFFFF));
    word(static_cast<WORD>(d >> 16));
  };
  auto text = [&](const std::u16string& s) {
    for (char16_t c : s) word(c);
    word(0);
  };
  // The style lacks DS_SETFONT, so the header ends with the title and no font size or face name
  // may follow it.
  dword(WS_CHILD | WS_VISIBLE);
  dword(0);
  word(1);                            // one item
  word(0), word(0), word(160), word(200);
  word(0), word(0);                   // no menu, default class
  text(u"");
  while (bytes.size() % 4) bytes.push_back(0);
  // An item must start on a four-byte boundary, hence the padding before it. Unaligned, the reader
  // would take its fields from the wrong offsets.
  dword(WS_CHILD | WS_VISIBLE);
  dword(0);
  // Position and size are in dialog units, not pixels.
  word(5), word(10), word(134), word(62);
  word(1025);
  text(u"OScopeCtrlClass");
  text(u"OScope");
  word(0);                            // no creation data
  return bytes;
}

// FALSE leaves each message to the dialog's default handling.
INT_PTR NoDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST_F(ScopeWindow, BindsToATemplateControl) {
  const std::vector<BYTE> bytes = ChartDialogTemplate();
  HWND dialog = CreateDialogIndirectParam(AfxGetInstanceHandle(), bytes, parent.m_hWnd, NoDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  HWND control = ::GetDlgItem(dialog, 1025);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(GetClassNameString(control), u"OScopeCtrlClass");

  ASSERT_TRUE(chart.SubclassDlgItem(1025, CWnd::FromHandle(dialog)));
  // The template's size depends on the dialog font, so the control is set to a known pixel size
  // before the plot is checked.
  chart.MoveWindow(0, 0, 200, 180);
  chart.SetLimits(-100.0, 0.0, 1);
  chart.SetBackColor(kPale);
  chart.AddValue(-100.0);
  chart.AddValue(-50.0);
  chart.UpdateWindow();
  EXPECT_EQ(ScreenPixel(chart.Chart().PlotRect().right - 3, chart.Chart().PlotRect().bottom), kYellow);
  EXPECT_EQ(ScreenPixel(2, 2), kPale);
  // Detaches the chart object first, so destroying the dialog ends a plain control and leaves the
  // fixture's member without a window.
  chart.UnsubclassWindow();
  ::DestroyWindow(dialog);
}

// The history view's chart on the device screen, after a signal that rises and falls.
TEST_F(ScopeWindow, Screenshot) {
  CreateChart();
  parent.UpdateWindow();
  // The signal stays within -62 ± 36, that is -98 to -26, so nothing is clamped at the limits.
  for (int i = 0; i < 100; ++i) chart.AddValue(-62.0 + 30.0 * std::sin(i * 0.11) + 6.0 * std::sin(i * 0.7));
  chart.UpdateWindow();
  EXPECT_TRUE(WritePng(*DeviceScreen::GetSurface(), std::string(GRAPH_OUTPUT_DIR) + "/strip_chart_screen.png"));
}

}  // namespace
