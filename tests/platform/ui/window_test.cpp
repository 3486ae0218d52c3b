/*
 * Checks the life and geometry of windows: creation and destruction messages, class registration,
 * coordinate mapping, position and order, text, subclassing and activation. The tests call the
 * window functions directly and mostly without pumping, since the messages they look for are sent
 * during the calls themselves. Where exact lists or counts matter, the log is cleared just before
 * the step under test.
 */
#include "platform/base/geometry.h"
#include "platform/base/lasterror.h"
#include "tests/platform/ui/ui_test_util.h"

namespace {

TEST_F(UiTest, CreationAndDestructionSendTheirMessagesInOrder) {
  HWND top = Top(0, 30, 100, 100);
  HWND child = Child(top, 5, 1, 2, 30, 40);
  // All five arrive before CreateWindowEx returns, as nothing has been pumped.
  EXPECT_EQ(MessagesOf(child), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  const auto size = Of(child, WM_SIZE)[0];
  // WM_SIZE packs the client width into the low word and the height into the high word; without a
  // border these equal the window's 30 x 40.
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(size.lParam)), 30);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(size.lParam)), 40);
  log.clear();
  DestroyWindow(top);
  std::vector<std::pair<HWND, UINT>> order;
  for (const auto& m : log)
    if (m.message == WM_DESTROY || m.message == WM_NCDESTROY) order.push_back({m.hwnd, m.message});
  // WM_DESTROY reaches the parent before the child, while WM_NCDESTROY reaches the child first, so
  // a parent outlives its children.
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{
                       {top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}}));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(top));
}

TEST_F(UiTest, ClassesAreLookedUpWithoutCaseAndRegisteredOnce) {
  WNDCLASSW wc;
  EXPECT_TRUE(GetClassInfo(nullptr, u"logger", &wc));
  EXPECT_EQ(wc.lpfnWndProc, &UiTest::LoggerProc);
  // The rest of wc comes from the registered class, so the name differs from it only in case.
  wc.lpszClassName = u"LOGGER";
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  EXPECT_EQ(CreateWindowEx(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(UiTest, AFullClassTableRefusesNewClassesUntilTheNextReset) {
  // From here on new registrations fail as if memory had run out, until Reset is called.
  WindowSystem::FailClassRegistrations();
  WNDCLASSW wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = u"Fresh";
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_FALSE(GetClassInfo(nullptr, u"Fresh", nullptr));
  EXPECT_TRUE(GetClassInfo(nullptr, u"Logger", nullptr)) << "classes already there stay";
  wc.lpszClassName = u"Logger";
  // The duplicate check comes before the check for room, so the error is that of a name in use.
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS) << "a name in use is still reported as such";
  WindowSystem::Reset();
  EXPECT_TRUE(GetClassInfo(nullptr, u"Button", nullptr)) << "the reset registers the built-in classes";
  wc.lpszClassName = u"Fresh";
  EXPECT_NE(RegisterClass(&wc), 0);
}

TEST_F(UiTest, CoordinatesMapBetweenClientWindowAndScreen) {
  HWND top = Top(10, 40, 200, 200);
  HWND framed = Child(top, 1, 20, 30, 50, 50, WS_CHILD | WS_VISIBLE | WS_BORDER);
  RECT r;
  GetWindowRect(framed, &r);
  // The parent has no frame, so the corner is (10 + 20, 40 + 30) = (30, 70), and 50 pixels on from
  // there is (80, 120).
  EXPECT_EQ(r, (RECT{30, 70, 80, 120}));
  GetClientRect(framed, &r);
  // The border takes one pixel from each side, 50 - 2 = 48, so the client area starts at (31, 71)
  // on the screen.
  EXPECT_EQ(r, (RECT{0, 0, 48, 48}));
  POINT p{0, 0};
  ClientToScreen(framed, &p);
  EXPECT_EQ(p, (POINT{31, 71}));
  ScreenToClient(top, &p);
  // Taking off the parent's origin (10, 40) leaves (21, 31).
  EXPECT_EQ(p, (POINT{21, 31}));
  POINT q{5, 6};
  MapWindowPoints(framed, top, &q, 1);
  // The framed client area starts at (21, 31) in the parent, and (5, 6) further on is (26, 37).
  EXPECT_EQ(q, (POINT{26, 37}));
  EXPECT_EQ(WindowFromPoint({31, 71}), framed);
  EXPECT_EQ(GetDlgItem(top, 1), framed);
  EXPECT_EQ(GetParent(framed), top);
}

TEST_F(UiTest, SetWindowPosMovesSizesShowsHidesAndOrders) {
  HWND top = Top(0, 30, 200, 200);
  HWND a = Child(top, 1, 0, 0, 50, 50);
  HWND b = Child(top, 2, 0, 0, 50, 50);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a) << "the first created is on top";
  log.clear();
  // Raises, moves and sizes in one call. The parent starts at y = 30, so b covers (10, 50) to (70,
  // 120) on the screen.
  SetWindowPos(b, HWND_TOP, 10, 20, 60, 70, SWP_SHOWWINDOW);
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);
  RECT r;
  GetWindowRect(b, &r);
  EXPECT_EQ(r, (RECT{10, 50, 70, 120}));
  EXPECT_EQ(Of(b, WM_SIZE).size(), 1u);
  EXPECT_EQ(Of(b, WM_MOVE).size(), 1u);
  SetWindowPos(b, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
  EXPECT_FALSE(IsWindowVisible(b));
  // The point (60, 100) was inside b and lies outside a, so with b hidden only the parent is left
  // there.
  EXPECT_EQ(WindowFromPoint({60, 100}), top);
  // A frame-changed update after a style change gives the client its new size.
  SetWindowLong(a, GWL_STYLE, static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_BORDER));
  log.clear();
  // Neither place nor size is passed on, so the single WM_SIZE can only come from the new border,
  // which shrinks the client area from 50 to 48.
  SetWindowPos(a, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  GetClientRect(a, &r);
  EXPECT_EQ(r, (RECT{0, 0, 48, 48}));
  ASSERT_EQ(Of(a, WM_SIZE).size(), 1u);
}

TEST_F(UiTest, WindowTextAndUserDataRoundTrip) {
  HWND w = Top(0, 30, 10, 10);
  SetWindowText(w, u"Fernwick");
  EXPECT_EQ(GetWindowTextString(w), u"Fernwick");
  char16_t small[4];
  // The length of 4 includes the closing zero, so three characters fit, and the returned count
  // leaves the zero out.
  EXPECT_EQ(GetWindowText(w, small, 4), 3);
  EXPECT_EQ(std::u16string(small), u"Fer");
  SetWindowLongPtr(w, GWL_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtr(w, GWL_USERDATA), 1234);
}

TEST_F(UiTest, SubclassingReplacesTheWindowProcedure) {
  HWND w = Top(0, 30, 10, 10);
  // Static because a lambda can become a WNDPROC only if it captures nothing. The counter is set
  // to 0 again below, as statics keep their values when the test is repeated in one process.
  static WNDPROC previous = nullptr;
  static int seen = 0;
  seen = 0;
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER) ++seen;
    return CallWindowProc(previous, h, m, wp, lp);
  })));
  log.clear();
  SendMessage(w, WM_USER, 0, 0);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(Of(w, WM_USER).size(), 1u) << "the old procedure still runs";
}

TEST_F(UiTest, ClosingTheActiveWindowActivatesItsOwner) {
  HWND main = Top(0, 30, 100, 100);
  EXPECT_EQ(GetActiveWindow(), main);
  // For a pop-up the parent argument names the owner, and no clipping or placement inside it
  // follows.
  HWND popup = CreateWindowEx(0, u"Logger", u"p", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, main, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetActiveWindow(), popup);
  EXPECT_EQ(GetParent(popup), main) << "a pop-up's parent is its owner";
  DestroyWindow(popup);
  EXPECT_EQ(GetActiveWindow(), main);
}

}  // namespace
