// The scroll bar control: what each part of it sends, repeats while held, and thumb dragging.
#include "tests/platform/ui/controls/controls_test_util.h"

namespace {

class ScrollBarTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    bar = Control(WC_SCROLLBAR, nullptr, SBS_VERT, 200, 0, 13, 113, 7);
    SetBar(0, 99, 10, 0);
    // The parent moves the bar as a list does.
    hook = [this](HWND h, UINT m, WPARAM w, LPARAM) -> LRESULT {
      if (h != parent || m != WM_VSCROLL) return kNotHandled;
      codes.push_back(LOWORD(w));
      const int pos = GetScrollPos(bar, SB_CTL);
      switch (LOWORD(w)) {
        case SB_LINEDOWN: SetScrollPos(bar, SB_CTL, pos + 1, TRUE); break;
        case SB_PAGEDOWN: SetScrollPos(bar, SB_CTL, pos + 10, TRUE); break;
        case SB_THUMBTRACK: tracked.push_back(HIWORD(w)); break;
        case SB_THUMBPOSITION: SetScrollPos(bar, SB_CTL, HIWORD(w), TRUE); break;
        default: break;
      }
      return 0;
    };
    WindowSystem::PumpPending();
  }
  // Sets all of the bar's values at once, redrawing it if they changed.
  void SetBar(int min, int max, UINT page, int pos) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = min;
    si.nMax = max;
    si.nPage = page;
    si.nPos = pos;
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
  }

  HWND bar = nullptr;
  std::vector<WORD> codes;
  std::vector<int> tracked;
};

TEST_F(ScrollBarTest, PartsSendTheirStepsAndKeepThePositionInRange) {
  TapOn(bar, 6, 110);  // the down arrow
  WindowSystem::PumpPending();
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1);
  codes.clear();
  TapOn(bar, 6, 95);  // the track below the thumb
  WindowSystem::PumpPending();
  EXPECT_EQ(codes, (std::vector<WORD>{SB_PAGEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 11);
  SetScrollPos(bar, SB_CTL, 500, TRUE);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 90) << "the last page starts at max - page + 1";

  // Held on the arrow, it repeats after a pause until the stylus lifts.
  SetScrollPos(bar, SB_CTL, 0, TRUE);
  codes.clear();
  const POINT arrow = ScreenOf(bar, 6, 110);
  DeviceInput::StylusDown(arrow.x, arrow.y);
  RunFor(1000);  // 400 ms pause, then every 100 ms
  DeviceInput::StylusUp(arrow.x, arrow.y);
  WindowSystem::PumpPending();
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1 + 7);
  EXPECT_EQ(codes.back(), SB_ENDSCROLL);

  // Held on the track, pages stop where the thumb reaches the stylus.
  SetScrollPos(bar, SB_CTL, 0, TRUE);
  const POINT track = ScreenOf(bar, 6, 60);
  DeviceInput::StylusDown(track.x, track.y);
  RunFor(2000);
  DeviceInput::StylusUp(track.x, track.y);
  WindowSystem::PumpPending();
  const int pos = GetScrollPos(bar, SB_CTL);
  EXPECT_GT(pos, 10);
  EXPECT_LT(pos, 90) << "not run on to the end";
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksThenSetsThePosition) {
  const POINT thumb = ScreenOf(bar, 6, 16);  // just below the up arrow
  DeviceInput::StylusDown(thumb.x, thumb.y);
  DeviceInput::StylusMove(thumb.x, thumb.y + 40);
  WindowSystem::PumpPending();
  DeviceInput::StylusMove(thumb.x + 30, thumb.y + 400);  // beyond the end, and beside the bar
  DeviceInput::StylusUp(thumb.x + 30, thumb.y + 400);
  WindowSystem::PumpPending();
  ASSERT_EQ(tracked.size(), 2u);
  EXPECT_GT(tracked[0], 0);
  EXPECT_LT(tracked[0], 90);
  EXPECT_EQ(tracked[1], 90);
  EXPECT_EQ(codes, (std::vector<WORD>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 90);
  SCROLLINFO si;
  si.fMask = SIF_PAGE | SIF_RANGE;
  ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &si));
  EXPECT_EQ(si.nPage, 10u);
  EXPECT_EQ(si.nMax, 99);
  EXPECT_FALSE(GetScrollInfo(parent, SB_VERT, &si)) << "window scroll bars are not offered";
}

}  // namespace

// A list sets its bars again at every change of its count: a bar set to what it shows already is
// not drawn again, one set to anything else is.
TEST_F(ScrollBarTest, OnlyASetThatChangesTheBarDrawsItAgain) {
  struct Case {
    const char* what;
    int min, max;
    UINT page;
    int pos;
    bool drawn;
  };
  const Case cases[] = {
      {"the same values", 0, 99, 10, 0, false},
      {"a position clamped to the one it has", 0, 99, 10, -5, false},
      {"another position", 0, 99, 10, 3, true},
      {"another page", 0, 99, 11, 0, true},
      {"another range", 0, 120, 10, 0, true},
      {"another start", 1, 99, 10, 1, true},
  };
  for (const Case& c : cases) {
    SetBar(0, 99, 10, 0);
    WindowSystem::PumpPending();
    ASSERT_FALSE(GetUpdateRect(bar, nullptr, FALSE));
    SetBar(c.min, c.max, c.page, c.pos);
    EXPECT_EQ(GetUpdateRect(bar, nullptr, FALSE) != FALSE, c.drawn) << c.what;
  }
  SetScrollRange(bar, SB_CTL, 0, 99, TRUE);
  SetScrollPos(bar, SB_CTL, 0, TRUE);
  WindowSystem::PumpPending();
  SetScrollPos(bar, SB_CTL, 0, TRUE);
  EXPECT_FALSE(GetUpdateRect(bar, nullptr, FALSE)) << "the same position";
  SetScrollRange(bar, SB_CTL, 0, 99, TRUE);
  EXPECT_FALSE(GetUpdateRect(bar, nullptr, FALSE)) << "the same range";
}
