#include "platform/base/geometry.h"
#include "tests/platform/ui/ui_test_util.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST_F(UiTest, SeveralInvalidationsMakeOnePaintOfTheirUnion) {
  HWND w = Top(10, 40, 100, 100);
  WindowSystem::PumpPending();
  log.clear();
  RECT paint{};
  hook = [&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m != WM_PAINT) return kNotHandled;
    PAINTSTRUCT ps;
    // BeginPaint also marks the area as valid; without it the window would stay due for painting
    // and WM_PAINT would come again.
    BeginPaint(h, &ps);
    paint = ps.rcPaint;
    EndPaint(h, &ps);
    return 0;
  };
  const RECT a{5, 5, 10, 10};
  const RECT b{50, 60, 70, 80};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  InvalidateRect(w, &a, FALSE);
  PostMessage(w, WM_USER, 0, 0);
  WindowSystem::PumpPending();
  EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_USER, WM_PAINT})) << "posted first, then one paint";
  // The paint rectangle is the box around both areas, (5, 5) to (70, 80), including the untouched
  // space between them.
  EXPECT_EQ(paint, (RECT{5, 5, 70, 80}));
}

// While nobody sees the screen nothing is painted; what became invalid meanwhile is painted, as
// one union, once the hold ends.
TEST_F(UiTest, HeldPaintsWaitAndAreAllPaintedWhenTheHoldEnds) {
  HWND w = Top(10, 40, 100, 100);
  WindowSystem::PumpPending();
  log.clear();
  RECT paint{};
  hook = [&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m != WM_PAINT) return kNotHandled;
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    paint = ps.rcPaint;
    EndPaint(h, &ps);
    return 0;
  };
  WindowSystem::HoldPaints(true);
  const RECT a{5, 5, 10, 10};
  const RECT b{50, 60, 70, 80};
  InvalidateRect(w, &a, FALSE);
  WindowSystem::PumpPending();
  InvalidateRect(w, &b, FALSE);
  WindowSystem::PumpPending();
  EXPECT_TRUE(Of(w, WM_PAINT).empty());
  EXPECT_FALSE(WindowSystem::HasPendingWork()) << "a held paint is no work: the host may sleep";
  WindowSystem::HoldPaints(false);
  WindowSystem::PumpPending();
  EXPECT_EQ(Of(w, WM_PAINT).size(), 1u);
  EXPECT_EQ(paint, (RECT{5, 5, 70, 80}));
}

// Two windows closed one after the other uncover two places; the parent's invalid rectangle spans
// both and its erase reaches a child that neither covered, so the child must paint again.
TEST_F(UiTest, AChildUnderAParentsGrownInvalidAreaPaintsAgain) {
  HWND parent = Top(0, 30, 200, 200);
  HWND child = Child(parent, 1, 80, 80, 40, 40);
  hook = [&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m != WM_PAINT || h != child) return kNotHandled;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT all{0, 0, 40, 40};
    FillRect(dc, &all, red);
    DeleteObject(red);
    EndPaint(h, &ps);
    return 0;
  };
  WindowSystem::PumpPending();
  ASSERT_EQ(ScreenPixel(100, 130), kRed);
  HWND first = Top(0, 30, 60, 60);
  HWND second = Top(140, 170, 60, 60);
  WindowSystem::PumpPending();
  DestroyWindow(first);
  DestroyWindow(second);
  WindowSystem::PumpPending();
  EXPECT_EQ(ScreenPixel(100, 130), kRed) << "the child is drawn again over its parent's erase";
  EXPECT_EQ(ScreenPixel(10, 40), GetSysColor(COLOR_WINDOW)) << "the parent repaints what was uncovered";
}

TEST_F(UiTest, EraseUsesTheClassBackgroundAndOnlyWhenAsked) {
  HWND w = Top(0, 30, 40, 40);
  WindowSystem::PumpPending();
  EXPECT_EQ(ScreenPixel(20, 50), GetSysColor(COLOR_WINDOW));
  HDC dc = GetDC(w);
  const RECT all{0, 0, 40, 40};
  HBRUSH red = CreateSolidBrush(kRed);
  // Drawn outside any paint, the red stays until something erases it, so the pixel tells whether
  // an erase took place.
  FillRect(dc, &all, red);
  ReleaseDC(w, dc);
  log.clear();
  InvalidateRect(w, nullptr, FALSE);
  WindowSystem::PumpPending();
  EXPECT_TRUE(Of(w, WM_ERASEBKGND).empty());
  EXPECT_EQ(ScreenPixel(20, 50), kRed);
  InvalidateRect(w, nullptr, TRUE);
  WindowSystem::PumpPending();
  EXPECT_EQ(Of(w, WM_ERASEBKGND).size(), 1u);
  EXPECT_EQ(ScreenPixel(20, 50), GetSysColor(COLOR_WINDOW));
  DeleteObject(red);
}

// Draws at once, without a WM_PAINT, through the window's own DC, so the clipping under test
// applies to it.
void FillClient(HWND w, COLORREF c) {
  HDC dc = GetDC(w);
  RECT r;
  GetClientRect(w, &r);
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
  ReleaseDC(w, dc);
}

TEST_F(UiTest, WindowDcsAreClippedToTheWindowAndWithClipChildrenExcludeChildren) {
  HWND plain = Top(0, 30, 100, 100);
  HWND clipping = Top(120, 30, 100, 100, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND c1 = Child(plain, 1, 10, 10, 20, 20);
  HWND c2 = Child(clipping, 2, 10, 10, 20, 20);
  WindowSystem::PumpPending();
  // The children are filled before their parents, so a child's blue lasts only where the parent's
  // fill is kept off it. The probes (15, 45) and (135, 45) lie inside the children, and x = 110
  // lies in the gap between the two windows.
  FillClient(c1, kBlue);
  FillClient(c2, kBlue);
  FillClient(plain, kRed);
  FillClient(clipping, kRed);
  EXPECT_EQ(ScreenPixel(15, 45), kRed) << "without WS_CLIPCHILDREN the parent paints over its child";
  EXPECT_EQ(ScreenPixel(135, 45), kBlue) << "WS_CLIPCHILDREN keeps the child";
  EXPECT_NE(ScreenPixel(110, 45), kRed) << "nothing leaks outside the window";
  // A window above another clips the one below.
  HWND above = Top(50, 30, 100, 100);
  // Gives the new window its background first. It starts at x = 50, so the probe at 60 belongs to
  // it and the one at 40 to the window below.
  WindowSystem::PumpPending();
  FillClient(plain, kBlue);
  EXPECT_EQ(ScreenPixel(60, 40), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(ScreenPixel(40, 40), kBlue);
  (void)above;
}

TEST_F(UiTest, HidingAWindowRepaintsWhatWasUnderIt) {
  HWND under = Top(0, 30, 100, 100);
  HWND over = Top(20, 50, 40, 40);
  WindowSystem::PumpPending();
  // With red on top, the background colour at (30, 60) can only come back through a repaint of the
  // window underneath.
  FillClient(over, kRed);
  log.clear();
  ShowWindow(over, SW_HIDE);
  WindowSystem::PumpPending();
  EXPECT_EQ(Of(under, WM_PAINT).size(), 1u);
  EXPECT_EQ(ScreenPixel(30, 60), GetSysColor(COLOR_WINDOW));
}

TEST_F(UiTest, HiddenWindowsAreNotPaintedUntilShown) {
  HWND w = Top(0, 30, 50, 50, WS_POPUP);
  WindowSystem::PumpPending();
  EXPECT_TRUE(Of(w, WM_PAINT).empty());
  ShowWindow(w, SW_SHOW);
  WindowSystem::PumpPending();
  EXPECT_EQ(Of(w, WM_PAINT).size(), 1u);
}

}  // namespace
