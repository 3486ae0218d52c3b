/*
 * Checks which window a stylus event reaches, in whose coordinates, and when two taps make a
 * double click. DeviceInput calls describe the stylus in screen pixels, PumpPending delivers the
 * resulting messages, and Pointer picks one window's mouse messages out of the shared log for
 * comparison. Hooks take the capture in the middle of delivery, and the virtual clock sets the
 * exact gap between taps.
 */
#include "tests/platform/ui/ui_test_util.h"
#include "platform/base/ustring.h"

#include <string>

namespace {

struct Tap {
  UINT message;
  int x;
  int y;
};

// The range runs from WM_MOUSEMOVE through button down and up to WM_LBUTTONDBLCLK. The coordinate
// macros keep the sign, so a point left of or above the client area comes out negative.
std::vector<Tap> Pointer(HWND hwnd) {
  std::vector<Tap> out;
  for (const auto& m : UiTest::log)
    if (m.hwnd == hwnd && m.message >= WM_MOUSEMOVE && m.message <= WM_LBUTTONDBLCLK)
      out.push_back({m.message, GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)});
  return out;
}

// Needed by EXPECT_EQ on vectors of Tap; it sits in the same namespace as Tap so that the lookup
// from inside the library finds it.
bool operator==(const Tap& a, const Tap& b) { return a.message == b.message && a.x == b.x && a.y == b.y; }

TEST_F(UiTest, StylusGoesToTheDeepestVisibleEnabledWindowWithClientPoints) {
  HWND top = Top(0, 30, 200, 200);
  // The child's origin is (20, 50) on the screen and the grandchild's (30, 60), so a tap at (35,
  // 65) is (5, 5) in the grandchild.
  HWND child = Child(top, 1, 20, 20, 100, 100);
  HWND grandchild = Child(child, 2, 10, 10, 30, 30);
  HWND hidden = Child(child, 3, 50, 50, 30, 30, WS_CHILD);
  HWND disabled = Child(child, 4, 50, 10, 30, 30, WS_CHILD | WS_VISIBLE | WS_DISABLED);
  WindowSystem::PumpPending();
  DeviceInput::StylusDown(35, 65);  // grandchild at (5, 5)
  // Without a capture the release goes to whatever lies under it, so a press and its release can
  // end in different windows.
  DeviceInput::StylusUp(75, 85);     // the hidden one's place: child at (55, 35)
  DeviceInput::StylusDown(85, 65);   // the disabled one's place: child at (65, 15)
  DeviceInput::StylusUp(85, 65);
  WindowSystem::PumpPending();
  EXPECT_EQ(Pointer(grandchild), (std::vector<Tap>{{WM_LBUTTONDOWN, 5, 5}}));
  EXPECT_EQ(Pointer(child), (std::vector<Tap>{{WM_LBUTTONUP, 55, 35}, {WM_LBUTTONDOWN, 65, 15}, {WM_LBUTTONUP, 65, 15}}));
  EXPECT_TRUE(Pointer(hidden).empty());
  EXPECT_TRUE(Pointer(disabled).empty());
  EXPECT_EQ(Of(grandchild, WM_LBUTTONDOWN)[0].wParam, MK_LBUTTON);
}

TEST_F(UiTest, CaptureTakesEverythingUntilTheButtonGoesUp) {
  HWND a = Top(0, 30, 100, 100);
  HWND b = Top(120, 30, 100, 100);
  WindowSystem::PumpPending();
  // Returning kNotHandled after taking the capture lets the press go on to its default handling.
  hook = [&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (h == a && m == WM_LBUTTONDOWN) SetCapture(h);
    return kNotHandled;
  };
  DeviceInput::StylusDown(10, 40);
  DeviceInput::StylusMove(130, 40);
  DeviceInput::StylusMove(140, 50);  // merges with the move before it
  DeviceInput::StylusUp(150, 60);
  WindowSystem::PumpPending();
  // Points stay relative to the capturing window even outside its 100 pixels: screen (140, 50)
  // minus the origin (0, 30) is (140, 20). The merged move keeps the later position.
  EXPECT_EQ(Pointer(a), (std::vector<Tap>{{WM_LBUTTONDOWN, 10, 10}, {WM_MOUSEMOVE, 140, 20}, {WM_LBUTTONUP, 150, 30}}));
  EXPECT_TRUE(Pointer(b).empty());
  EXPECT_EQ(GetCapture(), nullptr) << "a capture never outlives the button";
  EXPECT_EQ(Of(a, WM_CAPTURECHANGED).size(), 1u);
  // Proves that routing by position is back: the same area that was captured away from b now
  // reaches it.
  DeviceInput::StylusDown(130, 40);
  WindowSystem::PumpPending();
  EXPECT_EQ(Pointer(b).size(), 1u);
}

// The release drops a capture held since before it, as in the test above, but must not undo one
// that the WM_LBUTTONUP handler itself has just taken.
TEST_F(UiTest, CaptureTakenAfterTheReleaseIsKept) {
  HWND a = Top(0, 30, 100, 100);
  WindowSystem::PumpPending();
  hook = [&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == WM_LBUTTONUP) SetCapture(h);  // as a pop-up that opens on the release
    return kNotHandled;
  };
  DeviceInput::StylusDown(10, 40);
  DeviceInput::StylusUp(10, 40);
  WindowSystem::PumpPending();
  EXPECT_EQ(GetCapture(), a);
}

// One pair of taps: the window class, the clock gap between them, the sideways distance in pixels,
// and the message expected for the second press.
struct DoubleTapCase {
  const char16_t* cls;
  DWORD gapMs;
  int dx;
  UINT second;
};

// Also serves as the test name, which may hold only letters, digits and underscores and must be
// unique; a negative dx would break that with its minus sign.
std::string Name(const DoubleTapCase& c) {
  return Utf16ToUtf8(c.cls) + "_" + std::to_string(c.gapMs) + "ms_" + std::to_string(c.dx) + "px";
}
// Printed (and named) by their values, so that test names stay the same from build to build.
void PrintTo(const DoubleTapCase& c, std::ostream* os) { *os << Name(c); }

class DoubleTapTest : public UiTest, public ::testing::WithParamInterface<DoubleTapCase> {};

TEST_P(DoubleTapTest, SecondTapIsADoubleClickOnlyWhenQuickCloseAndAsked) {
  const auto& c = GetParam();
  HWND w = Top(0, 30, 100, 100, WS_POPUP | WS_VISIBLE, c.cls);
  WindowSystem::PumpPending();
  DeviceInput::StylusDown(20, 50);
  DeviceInput::StylusUp(20, 50);
  // The first tap is delivered before the clock moves, so the gap between the two taps is exactly
  // gapMs.
  WindowSystem::PumpPending();
  DeviceClock::Advance(c.gapMs);
  DeviceInput::StylusDown(20 + c.dx, 50);
  DeviceInput::StylusUp(20 + c.dx, 50);
  DeviceInput::StylusDown(20 + c.dx, 50);  // a third tap starts afresh
  WindowSystem::PumpPending();
  const auto taps = Pointer(w);
  ASSERT_EQ(taps.size(), 5u);
  // The messages run down, up, down, up, down, so index 2 is the second press and index 4 the
  // third.
  EXPECT_EQ(taps[2].message, c.second);
  const bool asks = std::u16string_view(c.cls) == u"LoggerDbl";
  // After a double click the next tap is a plain one; after a plain one it may pair up again.
  EXPECT_EQ(taps[4].message, asks && c.second == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
}

// 500 and 501 ms pin the time limit as inclusive. For the distance, 3 px is near enough and 7 px
// is not; the exact edge is left open.
INSTANTIATE_TEST_SUITE_P(Cases, DoubleTapTest,
                         ::testing::Values(DoubleTapCase{u"LoggerDbl", 200, 3, WM_LBUTTONDBLCLK},
                                           DoubleTapCase{u"LoggerDbl", 500, 0, WM_LBUTTONDBLCLK},
                                           DoubleTapCase{u"LoggerDbl", 501, 0, WM_LBUTTONDOWN},
                                           DoubleTapCase{u"LoggerDbl", 100, 7, WM_LBUTTONDOWN},
                                           DoubleTapCase{u"Logger", 100, 0, WM_LBUTTONDOWN}),
                         [](const ::testing::TestParamInfo<DoubleTapCase>& param) { return Name(param.param); });

// A disabled child passes its input to the parent, as tested above; a disabled top-level window
// has no parent to take it, so the tap is lost.
TEST_F(UiTest, DisabledTopLevelWindowGetsNoInput) {
  HWND w = Top(0, 30, 100, 100);
  WindowSystem::PumpPending();
  EnableWindow(w, FALSE);
  DeviceInput::StylusDown(10, 40);
  DeviceInput::StylusUp(10, 40);
  WindowSystem::PumpPending();
  EXPECT_TRUE(Pointer(w).empty());
}

}  // namespace
