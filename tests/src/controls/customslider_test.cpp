/*
 * Drives a CCustomSlider the way a dialog would: the fixture creates a plain child window of the
 * slider's class, attaches the object to it, and sends presses, moves and releases at client
 * coordinates. Results are read back in three ways: the getters, pixels of the painted window, and
 * the scroll messages the parent received, which Scrolls() picks out of the fixture's log. A case
 * calls Make or SpeedSlider first, and clears the log just before the input whose messages it
 * counts. Painting has to be pumped before pixels are read.
 */
#include <gtest/gtest.h>

#include "src/controls/CustomSlider.h"
#include "tests/src/controls/controls_test_util.h"

namespace {

using namespace controls_test;

// Each part has a colour of its own, so a single pixel tells whether background, track, normal
// thumb or pressed thumb was drawn there.
constexpr COLORREF kPale = RGB(200, 220, 240);
constexpr COLORREF kBar = RGB(128, 128, 128);
constexpr COLORREF kThumb = RGB(220, 0, 0);
constexpr COLORREF kPressed = RGB(0, 200, 0);

struct Scroll {
  UINT message;
  UINT code;
  int pos;
  HWND from;
};

class SliderTest : public UiTest {
 protected:
  // The parent covers y 26 to 320, below the task bar. The slider object is made here without a
  // window; its constructor registers the window class, so it must exist before Make creates a
  // window by class name.
  void SetUp() override {
    UiTest::SetUp();
    parent = Top(0, 26, 240, 294);
    slider = std::make_unique<CCustomSlider>();
  }
  // Reverse order of SetUp: the slider goes while the base fixture is still up.
  void TearDown() override {
    slider.reset();
    UiTest::TearDown();
  }
  // The options page's speed slider: 80 x 30 at (20, 40), range 1 to 5, reversed, its bitmaps.
  void Make(DWORD style = 0, int w = 80, int h = 30) {
    // Created by class name and subclassed afterwards, the same two steps a control in a dialog
    // template goes through.
    HWND h_ = CreateWindowEx(0, CCustomSlider::kClassName, u"Custom1", WS_CHILD | WS_VISIBLE | style, 20, 40, w, h,
                             parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1010)), nullptr, nullptr);
    ASSERT_NE(h_, nullptr);
    ASSERT_TRUE(slider->SubclassWindow(h_));
    // Set only once both checks have passed. A failed ASSERT returns from Make alone, not from the
    // test that called it.
    hwnd = h_;
  }
  void SpeedSlider() {
    Make();
    slider->SetRange(1, 5);
    slider->SetReversed(TRUE);
    slider->SetBackColor(kPale);
    // The bar fills rows 12 to 17 of an otherwise black bitmap. Row 15, where most pixel checks
    // look, therefore crosses the bar, while rows 5 and 20 miss it.
    track = MakeBitmap(80, 30, RGB(0, 0, 0), {0, 12, 80, 18}, kBar);
    thumb = MakeBitmap(20, 30, kThumb);
    pressed = MakeBitmap(20, 30, kPressed);
    slider->SetBitmaps(track, thumb, pressed);
    // Lets the pending paint run, so that the pixels read next show the new bitmaps.
    WindowSystem::PumpPending();
  }
  std::vector<Scroll> Scrolls() const {
    std::vector<Scroll> out;
    // The low word of wParam is the scroll code, the high word the position, and lParam the
    // sending control. The position travels as 16 unsigned bits, so a negative one would read back
    // large: -1 as 65535.
    for (const auto& m : log)
      if (m.hwnd == parent && (m.message == WM_HSCROLL || m.message == WM_VSCROLL))
        out.push_back({m.message, LOWORD(m.wParam), static_cast<int>(HIWORD(m.wParam)), reinterpret_cast<HWND>(m.lParam)});
    return out;
  }
  // The thumb's columns on the row y: first and one past the last of colour `c`.
  std::pair<int, int> Columns(COLORREF c, int y = 15) const {
    // Both stay -1 when the colour is nowhere on the row, which the tests use to show that a thumb
    // is not drawn. Gaps between the two ends go unnoticed, and the scan assumes a slider 80 wide.
    int first = -1, end = -1;
    for (int x = 0; x < 80; ++x)
      if (At(hwnd, x, y) == c) {
        if (first < 0) first = x;
        end = x + 1;
      }
    return {first, end};
  }

  HWND parent = nullptr;
  HWND hwnd = nullptr;
  std::unique_ptr<CCustomSlider> slider;
  // The slider takes these over and deletes them when they are replaced or when it is destroyed,
  // so the fixture must not delete them.
  HBITMAP track = nullptr, thumb = nullptr, pressed = nullptr;
};

TEST_F(SliderTest, ClassIsRegisteredWithDoubleTapsAndNoBackground) {
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(AfxGetInstanceHandle(), CCustomSlider::kClassName, &wc));
  // With CS_DBLCLKS the second press of a quick pair arrives as WM_LBUTTONDBLCLK instead of
  // WM_LBUTTONDOWN, so the slider has to handle both as a press.
  EXPECT_EQ(wc.style, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
  EXPECT_EQ(wc.hbrBackground, GetStockObject(NULL_BRUSH));
  EXPECT_STREQ(slider->GetRuntimeClass()->m_lpszClassName, "CCustomSlider");
  CCustomSlider second;  // finds the class
  EXPECT_EQ(slider->GetPos(), 50);
  EXPECT_EQ(slider->GetRangeMin(), 0);
  EXPECT_EQ(slider->GetRangeMax(), 100);
}

TEST_F(SliderTest, AClassThatCannotBeRegisteredIsIgnored) {
  // SetUp's slider has already registered the class, so it is dropped and the window system reset
  // before a new constructor can meet the failure.
  slider.reset();
  WindowSystem::Reset();
  WindowSystem::FailClassRegistrations();
  ASSERT_NO_THROW(slider = std::make_unique<CCustomSlider>());
  EXPECT_FALSE(GetClassInfo(nullptr, CCustomSlider::kClassName, nullptr));
  EXPECT_EQ(CreateWindowEx(0, CCustomSlider::kClassName, u"", WS_POPUP, 0, 0, 80, 30, nullptr, nullptr, nullptr,
                           nullptr),
            nullptr)
      << "a template naming the class cannot make its control";
  slider->SetPos(3);  // the object itself still works
  EXPECT_EQ(slider->GetPos(), 3);
  WindowSystem::FailClassRegistrations(0);
}

TEST_F(SliderTest, PositionAndThumbCentreBothWays) {
  SpeedSlider();
  // Reversed, 80 wide, thumb 20: the centre is 70 - 15 x (p - 1).
  for (int p = 1; p <= 5; ++p) EXPECT_EQ(slider->CentreOf(p), 70 - 15 * (p - 1)) << "position " << p;
  struct Tap {
    int x;
    int pos;
  };
  // Whole steps of 15 are counted from the left centre at x = 10, and the remainder is dropped.
  // For x = 69, (69 - 10) / 15 gives 3, and reversed 5 - 3 = 2; x = 70 gives 4 steps and position
  // 1. Points beyond the end centres clamp.
  for (const Tap& t : {Tap{40, 3}, Tap{69, 2}, Tap{70, 1}, Tap{71, 1}, Tap{79, 1}, Tap{24, 5}, Tap{10, 5}, Tap{9, 5},
                       Tap{0, 5}})
    EXPECT_EQ(slider->PositionAt(t.x), t.pos) << "x " << t.x;
  slider->SetReversed(FALSE);
  for (int p = 1; p <= 5; ++p) EXPECT_EQ(slider->CentreOf(p), 10 + 15 * (p - 1)) << "position " << p;
  for (const Tap& t : {Tap{10, 1}, Tap{9, 1}, Tap{70, 5}, Tap{71, 5}, Tap{40, 3}, Tap{24, 1}, Tap{25, 2}})
    EXPECT_EQ(slider->PositionAt(t.x), t.pos) << "x " << t.x;
}

TEST_F(SliderTest, TheThumbIsPaintedAtItsCentreOnTheTrack) {
  SpeedSlider();
  for (int p = 1; p <= 5; ++p) {
    slider->SetPos(p);
    WindowSystem::PumpPending();
    // Position 5 gives centre 10 and columns 0 to 19; position 1 gives centre 70 and columns 60 to
    // 79, so the thumb stays inside the window at both ends.
    const int centre = 70 - 15 * (p - 1);
    EXPECT_EQ(Columns(kThumb), std::make_pair(centre - 10, centre + 10)) << "position " << p;
    EXPECT_EQ(At(hwnd, centre - 10, 0), kThumb) << "the thumb fills the height";
    EXPECT_EQ(At(hwnd, centre - 10, 29), kThumb);
  }
  // Position 5 is at the left: the track shows right of the thumb, the background above the bar.
  EXPECT_EQ(At(hwnd, 50, 15), kBar);
  EXPECT_EQ(At(hwnd, 50, 5), kPale) << "black is transparent";
  EXPECT_EQ(At(hwnd, 50, 20), kPale);
}

TEST_F(SliderTest, TheSpeedSliderTapsOfTheExample) {
  SpeedSlider();
  slider->SetPos(1);
  struct Case {
    int x;
    int pos;
  };
  for (const Case& c : {Case{40, 3}, Case{69, 2}, Case{70, 1}, Case{75, 1}, Case{24, 5}}) {
    log.clear();
    Tap(hwnd, c.x, 15);
    EXPECT_EQ(slider->GetPos(), c.pos) << "tap at " << c.x;
    const auto scrolls = Scrolls();
    // A tap has no move in it, so no tracking message comes between the two, and both carry the
    // final position.
    ASSERT_EQ(scrolls.size(), 2u) << "press and release";
    for (const Scroll& s : scrolls) {
      EXPECT_EQ(s.message, static_cast<UINT>(WM_HSCROLL));
      EXPECT_EQ(s.code, CCustomSlider::kThumbPosition);
      EXPECT_EQ(s.pos, c.pos);
      EXPECT_EQ(s.from, hwnd);
    }
    const int centre = 70 - 15 * (c.pos - 1);
    EXPECT_EQ(Columns(kThumb), std::make_pair(centre - 10, centre + 10)) << "tap at " << c.x;
  }
}

TEST_F(SliderTest, DragTracksInsideAndEndsWhenItLeaves) {
  SpeedSlider();
  slider->SetPos(1);
  log.clear();
  Down(hwnd, 40, 15);
  EXPECT_TRUE(slider->IsPressed());
  EXPECT_EQ(GetCapture(), hwnd);
  EXPECT_EQ(Columns(kPressed), std::make_pair(30, 50)) << "the pressed thumb at position 3";
  EXPECT_EQ(Columns(kThumb).first, -1);
  Move(hwnd, 69, 15);
  Move(hwnd, 24, 15);
  EXPECT_EQ(Columns(kPressed), std::make_pair(0, 20));
  // The slider's rows are 0 to 29, so row 31 is outside. Leaving ends the drag at once: capture is
  // released and the closing message is sent without waiting for the button.
  Move(hwnd, 24, 31);  // just below the slider
  EXPECT_FALSE(slider->IsPressed());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Columns(kThumb), std::make_pair(0, 20)) << "the normal thumb where the drag left it";
  Move(hwnd, 60, 15);  // back inside: nothing until the next press
  Up(hwnd, 60, 31);    // released outside, over the parent
  EXPECT_EQ(slider->GetPos(), 5);
  const auto s = Scrolls();
  // Press at 40 (position 3), moves to 69 (2) and 24 (5), then the exit, which repeats 5. The move
  // back inside and the late release add nothing.
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(std::make_pair(s[0].code, s[0].pos), std::make_pair(4u, 3));
  EXPECT_EQ(std::make_pair(s[1].code, s[1].pos), std::make_pair(5u, 2));
  EXPECT_EQ(std::make_pair(s[2].code, s[2].pos), std::make_pair(5u, 5));
  EXPECT_EQ(std::make_pair(s[3].code, s[3].pos), std::make_pair(4u, 5)) << "the drag ends with code 4";
}

TEST_F(SliderTest, AReleaseAloneReportsTheCurrentPosition) {
  SpeedSlider();
  slider->SetPos(4);
  log.clear();
  // Sent straight to the control with no press before it. x = 70 would map to position 1, so the 4
  // reported can only be the stored position.
  slider->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(70, 15));
  const auto s = Scrolls();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].code, CCustomSlider::kThumbPosition);
  EXPECT_EQ(s[0].pos, 4) << "the release point is not used";
}

TEST_F(SliderTest, TheSecondTapOfADoubleTapIsAPress) {
  SpeedSlider();
  slider->SetPos(1);
  log.clear();
  Down(hwnd, 40, 15);
  Up(hwnd, 40, 15);
  Down(hwnd, 41, 15);  // at once and nearby: a double tap
  EXPECT_TRUE(slider->IsPressed());
  EXPECT_EQ(GetCapture(), hwnd);
  EXPECT_EQ(Columns(kPressed), std::make_pair(30, 50));
  Move(hwnd, 69, 15);
  Up(hwnd, 69, 15);
  EXPECT_EQ(slider->GetPos(), 2);
  const auto s = Scrolls();
  // Two messages from the first tap, then the second press, one move and the release. x = 41 is
  // still two whole steps from the left centre, hence position 3 again.
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(std::make_pair(s[2].code, s[2].pos), std::make_pair(4u, 3));
  EXPECT_EQ(std::make_pair(s[3].code, s[3].pos), std::make_pair(5u, 2));
  EXPECT_EQ(std::make_pair(s[4].code, s[4].pos), std::make_pair(4u, 2));
}

TEST_F(SliderTest, PositionsOutOfRangeAreClamped) {
  SpeedSlider();
  struct Case {
    int set;
    int stored;
  };
  for (const Case& c : {Case{9, 5}, Case{0, 1}, Case{-7, 1}, Case{3, 3}, Case{5, 5}, Case{1, 1}}) {
    slider->SetPos(c.set);
    EXPECT_EQ(slider->GetPos(), c.stored) << "SetPos " << c.set;
  }
  slider->SetPos(4);
  // 4 now lies outside 10 to 20 and stays there until the next SetPos, which clamps to the new
  // range.
  slider->SetRange(10, 20);
  EXPECT_EQ(slider->GetPos(), 4) << "SetRange leaves the position alone";
  slider->SetPos(25);
  EXPECT_EQ(slider->GetPos(), 20);
  // The pointer too: every point gives a position in the range, even with no room to slide.
  slider->SetRange(3, 3);
  WindowSystem::PumpPending();
  // The position is still 20 here, so the 3 must come from the tap. With minimum equal to maximum
  // there are no steps to divide the travel by.
  Tap(hwnd, 40, 15);
  EXPECT_EQ(slider->GetPos(), 3);
}

TEST_F(SliderTest, VerticalSliderHasItsMinimumAtTheBottom) {
  Make(TBS_VERT, 30, 80);
  slider->SetRange(10, 20);
  slider->SetBackColor(kPale);
  slider->SetBitmaps(MakeBitmap(30, 80, RGB(0, 0, 0), {12, 0, 18, 80}, kBar), MakeBitmap(30, 20, kThumb));
  slider->SetPos(10);
  WindowSystem::PumpPending();
  EXPECT_FALSE(slider->IsHorizontal());
  // The thumb is 20 high in a height of 80, leaving 60 pixels for 10 steps, 6 each. The minimum is
  // centred at 80 - 10 = 70 and covers rows 60 to 79.
  EXPECT_EQ(slider->CentreOf(10), 70);
  EXPECT_EQ(slider->CentreOf(20), 10);
  EXPECT_EQ(At(hwnd, 15, 60), kThumb);
  EXPECT_EQ(At(hwnd, 15, 79), kThumb);
  EXPECT_EQ(At(hwnd, 15, 59), kBar);
  log.clear();
  Tap(hwnd, 15, 5);
  EXPECT_EQ(slider->GetPos(), 20);
  const auto s = Scrolls();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(s[0].pos, 20);
  EXPECT_EQ(At(hwnd, 15, 0), kThumb);
  EXPECT_EQ(At(hwnd, 15, 20), kBar);
  slider->SetReversed(TRUE);
  EXPECT_EQ(slider->CentreOf(10), 10) << "reversed: the minimum at the top";
  EXPECT_EQ(slider->PositionAt(5), 10);
  // (40 - 10) / 6 is 5 steps down from the minimum, which is now at the top: 10 + 5 = 15.
  EXPECT_EQ(slider->PositionAt(40), 15);
}

TEST_F(SliderTest, MissingImagesLeaveTheBackgroundOrTheTrack) {
  Make();
  slider->SetBackColor(kPale);
  // Bitmaps that cannot be loaded are null: nothing changes and only the background shows.
  slider->SetBitmaps(::LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(150)),
                     ::LoadBitmap(AfxGetInstanceHandle(), MAKEINTRESOURCE(152)), nullptr);
  WindowSystem::PumpPending();
  for (int x : {0, 40, 79}) EXPECT_EQ(At(hwnd, x, 15), kPale);
  // A thumb without a track: still only the background.
  slider->SetBitmaps(nullptr, MakeBitmap(20, 30, kThumb));
  WindowSystem::PumpPending();
  for (int x : {0, 40, 79}) EXPECT_EQ(At(hwnd, x, 15), kPale);
  // A track: track and thumb.
  slider->SetBitmaps(MakeBitmap(80, 30, RGB(0, 0, 0), {0, 12, 80, 18}, kBar), nullptr);
  WindowSystem::PumpPending();
  // A null argument keeps the image already held, so the thumb from the previous call appears now
  // that there is a track. The default position 50 of 0 to 100 centres it at 40, covering columns
  // 30 to 49.
  EXPECT_EQ(At(hwnd, 40, 15), kThumb);
  EXPECT_EQ(At(hwnd, 5, 15), kBar);
  EXPECT_EQ(At(hwnd, 5, 5), kPale);
}

TEST_F(SliderTest, OneThumbServesBothStatesAndIsReleasedOnce) {
  Make();
  // Six steps of 10 pixels put position 3 at x = 40, so the press there leaves the thumb where it
  // was.
  slider->SetRange(0, 6);
  slider->SetPos(3);
  const HBITMAP first = MakeBitmap(20, 30, kThumb);
  const HBITMAP oldTrack = MakeBitmap(80, 30, RGB(0, 0, 0));
  slider->SetBitmaps(oldTrack, first);
  const HBITMAP newTrack = MakeBitmap(80, 30, RGB(0, 0, 0), {0, 12, 80, 18}, kBar);
  slider->SetBitmaps(newTrack, nullptr);
  EXPECT_EQ(GetObjectType(oldTrack), 0u) << "a replaced image is released";
  EXPECT_NE(GetObjectType(first), 0u);
  WindowSystem::PumpPending();
  EXPECT_EQ(Columns(kThumb), std::make_pair(30, 50));
  Down(hwnd, 40, 15);
  // No pressed image has been given, so the normal thumb is drawn in its place.
  EXPECT_EQ(Columns(kThumb), std::make_pair(30, 50)) << "pressed, the same thumb";
  Up(hwnd, 40, 15);
  // The same handle as thumb and pressed thumb, then replaced as thumb: it stays while it serves.
  const HBITMAP both = MakeBitmap(20, 30, kPressed);
  slider->SetBitmaps(nullptr, both, both);
  EXPECT_EQ(GetObjectType(first), 0u);
  const HBITMAP next = MakeBitmap(20, 30, kThumb);
  // Only the thumb slot changes. The old handle still fills the pressed slot, so deleting it now
  // would leave the slider drawing with a dead bitmap.
  slider->SetBitmaps(nullptr, next);
  EXPECT_NE(GetObjectType(both), 0u) << "still the pressed thumb";
  // Destroying the slider releases what it still holds: the track, the thumb and the separate
  // pressed thumb.
  slider.reset();
  EXPECT_EQ(GetObjectType(both), 0u);
  EXPECT_EQ(GetObjectType(next), 0u);
  EXPECT_EQ(GetObjectType(newTrack), 0u);
}

}  // namespace
