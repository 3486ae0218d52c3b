#include <cstddef>
#include <string>

#include "tests/src/controls/tab_test_util.h"

namespace {

// ---- class, record layout, defaults ------------------------------------------------------------

TEST_F(TabTest, TheClassIsRegisteredOnceWithDoubleTapsAndTheFaceColour) {
  Start();
  // Constructing the object is enough to register the class; no window is needed.
  CCustomTabCtrl first;
  WNDCLASS wc;
  ASSERT_TRUE(GetClassInfo(AfxGetInstanceHandle(), u"CCustomTabCtrl", &wc));
  EXPECT_EQ(wc.style, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
  EXPECT_EQ(wc.lpfnWndProc, &::DefWindowProc);
  // A class background may be a system colour index plus one in place of a brush handle; the one
  // keeps index 0 apart from a null brush.
  EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_3DFACE + 1)));
  // From here on a registration would fail, so a second constructor that does not throw must have
  // found the existing class.
  WindowSystem::FailClassRegistrations();
  EXPECT_NO_THROW(CCustomTabCtrl second) << "the class is found, not registered again";
}

TEST_F(TabTest, AClassThatCannotBeRegisteredRaisesTheResourceException) {
  // Set before the first control object, since with the class in place the constructor would not
  // try to register it and nothing would be thrown.
  WindowSystem::FailClassRegistrations();
  EXPECT_THROW(CCustomTabCtrl ctrl, CResourceException);
  EXPECT_FALSE(GetClassInfo(nullptr, u"CCustomTabCtrl", nullptr));
}

TEST(TabRecords, TheNotificationStartsWithThePlatformHeaderOfPointerSizedFields) {
  EXPECT_EQ(sizeof(NMHDR::hwndFrom), sizeof(void*));
  EXPECT_EQ(sizeof(NMHDR::idFrom), sizeof(void*));
  // The parent gets a pointer to the header and casts it to the full record, which works only with
  // the header at offset 0.
  EXPECT_EQ(offsetof(TAB_NOTIFY_INFO, Hdr), 0u);
  EXPECT_EQ(offsetof(TAB_NOTIFY_INFO, Index), sizeof(NMHDR));
  // Room for 29 characters and the terminating zero, the limit that InsertTab enforces.
  EXPECT_EQ(sizeof(TAB_NOTIFY_INFO::Text) / sizeof(WCHAR), 30u);
  EXPECT_EQ(sizeof(TAB_ITEM::Text) / sizeof(WCHAR), 30u);
  EXPECT_EQ(sizeof(TAB_COLORS), 7 * sizeof(COLORREF));
}

TEST_F(TabTest, DefaultColoursComeFromTheSystemAndNullRecordsAreIgnored) {
  Start();
  // The object has no window in this test: colours and counters must work before one is attached.
  CCustomTabCtrl ctrl;
  TAB_COLORS c;
  ctrl.GetTabColors(&c);
  EXPECT_EQ(c.Background, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(c.TabFace, GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(c.SelectedFace, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(c.TabText, GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(c.SelectedText, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(c.Outline, GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(c.Shadow, GetSysColor(COLOR_3DSHADOW));
  ctrl.SetTabColors(&kColors, FALSE);
  // The two null calls stand between setting and reading back, so the values below also show that
  // neither of them changed the colours.
  ctrl.SetTabColors(nullptr, TRUE);
  ctrl.GetTabColors(nullptr);
  ctrl.GetTabColors(&c);
  EXPECT_EQ(c.Outline, kOutline);
  EXPECT_EQ(c.Shadow, RGB(1, 2, 3));
  // An empty control has no selection, given as -1, while its first visible index is already 0.
  EXPECT_EQ(ctrl.GetSelectedIndex(), -1);
  EXPECT_EQ(ctrl.GetFirstVisibleIndex(), 0);
  EXPECT_EQ(ctrl.GetTabCount(), 0);
}

// ---- strip height, fonts, measuring --------------------------------------------------------------

struct ScreenCase {
  // Size of the screen, then the strip height and the font height in pixels expected for it.
  int width, height, strip, font;
};

class TabScreenTest : public TabTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(TabScreenTest, StripHeightAndBoldMeasuringFollowTheScreenSize) {
  const ScreenCase& s = GetParam();
  Start(s.width, s.height);
  auto ctrl = Make(1000, 100, {u"Scanner", u"Options"});
  EXPECT_EQ(ctrl->GetStripHeight(), s.strip);
  const int h = s.strip;
  const int w0 = BoldWidth(u"Scanner", s.font);
  const int w1 = BoldWidth(u"Options", s.font);
  // Guards the sums below: with a font that measures nothing they would hold without testing the
  // label width.
  ASSERT_GT(w0, 0);
  // A tab is as wide as H plus the bold label plus 4. With H = 25 and a label of 40 pixels it
  // would end at 69 and its text would run from 12 to 56. Width is measured in bold for unselected
  // tabs too, so that selecting one does not shift the others.
  EXPECT_EQ(ctrl->GetTab(0)->TabRect, (RECT{0, 0, h + w0 + 4, h}));
  EXPECT_EQ(ctrl->GetTab(0)->TextRect, (RECT{h / 2, 0, h / 2 + w0 + 4, h - 1}));
  EXPECT_EQ(ctrl->GetTab(1)->TabRect, (RECT{h + w0 + 4, 0, 2 * h + w0 + w1 + 8, h})) << "edge to edge";
  CRect page(0, 0, 50, 50);
  // With wParam 0 the message turns a window rectangle into the page area by moving its top down
  // to the strip height; the other sides stay.
  ctrl->SendMessage(TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(static_cast<RECT*>(&page)));
  EXPECT_EQ(page, (RECT{0, h, 50, 50}));
}

INSTANTIATE_TEST_SUITE_P(Screens, TabScreenTest,
                         ::testing::Values(ScreenCase{240, 320, 25, 12}, ScreenCase{320, 240, 25, 12},
                                           ScreenCase{321, 240, 50, 24}, ScreenCase{240, 321, 50, 24},
                                           ScreenCase{240, 400, 50, 24}, ScreenCase{480, 480, 50, 24},
                                           // Drawn at twice QVGA: in its units it is QVGA.
                                           ScreenCase{480, 640, 25, 12}, ScreenCase{640, 480, 25, 12},
                                           ScreenCase{1080, 1920, 50, 24}),
                         [](const auto& c) {
                           return std::to_string(c.param.width) + "x" + std::to_string(c.param.height);
                         });

TEST_F(TabTest, AFontThatCannotBeMadeFallsBackToTwelvePixelTahoma) {
  Start(240, 400);
  auto ctrl = Make(400, 100, {u"Scanner"});
  EXPECT_EQ(ctrl->GetTab(0)->TabRect.right, 50 + BoldWidth(u"Scanner", 24) + 4);
  ctrl->SetTabFont(nullptr, TRUE);
  EXPECT_EQ(ctrl->GetTab(0)->TabRect.right, 50 + BoldWidth(u"Scanner", 12) + 4);
}

TEST_F(TabTest, AdjustRectGivesTheWindowRectangleOrNothingWithoutThePageAreaBit) {
  Start();
  auto ctrl = Make(232, 172, {u"Scanner"});
  CRect r(1, 2, 3, 4);
  // With wParam 1 the values passed in are overwritten by the control's own window rectangle: left
  // 4, top 26 + 6 = 32, right 4 + 232 = 236, bottom 32 + 172 = 204.
  ctrl->SendMessage(TCM_ADJUSTRECT, 1, reinterpret_cast<LPARAM>(static_cast<RECT*>(&r)));
  EXPECT_EQ(r, (RECT{4, 32, 236, 204})) << "screen coordinates";
  EXPECT_EQ(ctrl->SendMessage(TCM_ADJUSTRECT, 0, 0), 0);
  // Made without CTCS_CONTAINER and CTCS_TOP, this control reserves no page area and hands the
  // rectangle back as it came.
  auto plain = Make(232, 172, {u"Scanner"}, WS_VISIBLE | CTCS_AUTOHIDEBUTTONS);
  r = CRect(0, 0, 10, 10);
  plain->SendMessage(TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(static_cast<RECT*>(&r)));
  EXPECT_EQ(r, (RECT{0, 0, 10, 10}));
}

// ---- inserting and selecting -----------------------------------------------------------------------

TEST_F(TabTest, InsertTabChecksIndexAndLengthAndChangesNothingOnError) {
  Start();
  auto ctrl = Make(232, 172, {u"One", u"Two"});
  // Valid positions run from 0 to the count, here 0 to 2, where 2 appends. -1 and 3 lie just
  // outside.
  EXPECT_EQ(ctrl->InsertTab(-1, u"x", 0), CTCERR_INDEXOUTOFRANGE);
  EXPECT_EQ(ctrl->InsertTab(3, u"x", 0), CTCERR_INDEXOUTOFRANGE);
  // 30 characters, one more than fits beside the terminating zero.
  EXPECT_EQ(ctrl->InsertTab(0, u"123456789012345678901234567890", 0), CTCERR_TEXTTOOLONG);
  EXPECT_EQ(ctrl->GetTabCount(), 2);
  EXPECT_EQ(ctrl->InsertTab(2, u"12345678901234567890123456789", 7), 2) << "29 characters fit; count appends";
  EXPECT_EQ(std::u16string(ctrl->GetTab(2)->Text), u"12345678901234567890123456789");
  EXPECT_EQ(ctrl->GetTab(2)->Data, 7u);
  EXPECT_EQ(ctrl->GetTab(2)->Selected, 0u);
  // Inserting before the selected tab keeps the same tab selected.
  ASSERT_EQ(ctrl->SelectTab(1, FALSE), 0);
  EXPECT_EQ(ctrl->InsertTab(0, u"Zero", 0), 0);
  // Tab 1 was selected and moved up by one; the index has to move with it, or the selection would
  // jump to another label.
  EXPECT_EQ(ctrl->GetSelectedIndex(), 2);
  EXPECT_EQ(std::u16string(ctrl->GetTab(2)->Text), u"Two");
  EXPECT_EQ(ctrl->GetTab(2)->Selected, 1u);
}

TEST_F(TabTest, SelectTabRefusesIndicesOutOfRangeAndMovesTheSelectedFlag) {
  Start();
  auto ctrl = Make(232, 172, {u"One", u"Two"});
  // Unlike for InsertTab the count itself is out of range here, because there is no tab to select
  // at it.
  EXPECT_EQ(ctrl->SelectTab(2, TRUE), CTCERR_INDEXOUTOFRANGE);
  EXPECT_EQ(ctrl->SelectTab(-1, FALSE), CTCERR_INDEXOUTOFRANGE);
  EXPECT_EQ(ctrl->GetSelectedIndex(), 0);
  EXPECT_EQ(ctrl->SelectTab(1, TRUE), 0);
  EXPECT_EQ(ctrl->GetTab(0)->Selected, 0u);
  EXPECT_EQ(ctrl->GetTab(1)->Selected, 1u);
  EXPECT_TRUE(parent.notes.empty()) << "selecting by call notifies nobody";
}

TEST_F(TabTest, SelectingByProgramStartsTheStripAtTheTabAsFarAsTheTabsAllow) {
  Start();
  auto ctrl = Make(232, 172, kManyLabels);
  // Selecting by call scrolls so that the chosen tab becomes the first shown one, at 47 (2 * 25 -
  // 3), right after the buttons.
  ctrl->SelectTab(3, FALSE);
  EXPECT_EQ(ctrl->GetFirstVisibleIndex(), 3);
  EXPECT_EQ(ctrl->GetTab(3)->TabRect.left, 47);
  // The last tab cannot start the strip: Refresh scrolls back while the last tab still ends
  // before the strip's end.
  ctrl->SelectTab(9, FALSE);
  const int first = ctrl->GetFirstVisibleIndex();
  EXPECT_LT(first, 9);
  EXPECT_LT(ctrl->GetTab(9)->TabRect.right, 232);
  EXPECT_EQ(ctrl->GetTab(first)->TabRect.left, 47);
  // One tab further back, the last tab would reach the strip's end.
  ASSERT_GT(first, 0);
  // The tab before the first shown one has an empty rectangle, so its width is worked out from its
  // label: H + bold label + 4.
  const int edgeWidth = 25 + BoldWidth(kManyLabels[static_cast<std::size_t>(first - 1)], 12) + 4;
  EXPECT_GE(ctrl->GetTab(9)->TabRect.right + edgeWidth, 232);
}

// ---- layout ------------------------------------------------------------------------------------------

TEST_F(TabTest, TabsThatFitShowNoButtonsAndStartAtZero) {
  Start();
  auto ctrl = Make(232, 172, {u"Scanner", u"Options"});
  EXPECT_EQ(ctrl->GetBackButtonState(), CCustomTabCtrl::kButtonHidden);
  EXPECT_EQ(ctrl->GetTab(0)->TabRect.left, 0);
  EXPECT_EQ(ctrl->HitTestTab(2, 5), 0) << "no button area to hit";
}

TEST_F(TabTest, ASingleTabNeverShowsButtonsHoweverWide) {
  Start();
  auto ctrl = Make(100, 100, {u"A very wide label indeed!!"});
  // Makes sure the tab really overflows; a tab that fits would have hidden buttons anyway. With
  // one tab there is nothing to scroll to.
  ASSERT_GT(ctrl->GetTab(0)->TabRect.right, 100);
  EXPECT_EQ(ctrl->GetBackButtonState(), CCustomTabCtrl::kButtonHidden);
  EXPECT_EQ(ctrl->GetTab(0)->TabRect.left, 0);
}

TEST_F(TabTest, WithoutTheAutoHideBitTheButtonsAreAlwaysShown) {
  Start();
  // One short tab fits easily, yet without CTCS_AUTOHIDEBUTTONS the button area is kept and the
  // tab starts at 47.
  auto ctrl = Make(232, 172, {u"One"}, WS_VISIBLE | CTCS_CONTAINER | CTCS_TOP);
  EXPECT_EQ(ctrl->GetBackButtonState(), CCustomTabCtrl::kButtonShown);
  EXPECT_EQ(ctrl->GetTab(0)->TabRect.left, 47);
}

TEST_F(TabTest, PlacingHidesTheTabsBeforeTheFirstAndEmptiesTheEdgeTab) {
  Start();
  auto ctrl = Make(232, 172, kManyLabels);
  // Copied by value, because SelectTab lays the tabs out again and overwrites the rectangles held
  // by the control. The width must survive the move.
  const RECT second = ctrl->GetTab(2)->TabRect;
  ctrl->SelectTab(2, FALSE);
  // With tab 2 first, the tab directly before it is the edge tab and those further back are
  // hidden. The edge tab keeps a state of its own because painting treats it differently when it
  // is selected.
  EXPECT_EQ(ctrl->GetTab(0)->Visibility, TabVisibility::Hidden);
  EXPECT_TRUE(::IsRectEmpty(&ctrl->GetTab(0)->TextRect));
  EXPECT_EQ(ctrl->GetTab(1)->Visibility, TabVisibility::Edge);
  EXPECT_EQ(ctrl->GetTab(1)->TabRect, (RECT{0, 0, 0, 0}));
  EXPECT_EQ(ctrl->GetTab(1)->TextRect, (RECT{0, 0, 0, 0}));
  EXPECT_EQ(ctrl->GetTab(2)->Visibility, TabVisibility::Shown);
  EXPECT_EQ(ctrl->GetTab(2)->TabRect.left, 47);
  EXPECT_EQ(ctrl->GetTab(2)->TabRect.right - ctrl->GetTab(2)->TabRect.left, second.right - second.left);
  EXPECT_EQ(ctrl->HitTestTab(40, 5), CTCHT_FORWARD) << "the buttons cover the edge";
  // Back takes columns 0 to 23 and forward 24 to 48. The tab starts at 47, but the buttons win
  // where they overlap, so its first column to hit is 49. Row 24 is the last one of the strip.
  EXPECT_EQ(ctrl->HitTestTab(0, 24), CTCHT_BACK);
  EXPECT_EQ(ctrl->HitTestTab(23, 24), CTCHT_BACK);
  EXPECT_EQ(ctrl->HitTestTab(24, 0), CTCHT_FORWARD);
  EXPECT_EQ(ctrl->HitTestTab(48, 0), CTCHT_FORWARD) << "hit areas reach 2H - 1";
  EXPECT_EQ(ctrl->HitTestTab(49, 0), 2);
  EXPECT_EQ(ctrl->HitTestTab(49, 25), CTCHT_NOWHERE) << "below the strip";
}

TEST_F(TabTest, ResizingRelaysTheTabs) {
  Start();
  auto ctrl = Make(400, 172, kManyLabels);
  ctrl->SelectTab(5, FALSE);
  // Confirms that the strip is scrolled before it is widened.
  ASSERT_GT(ctrl->GetFirstVisibleIndex(), 0);
  ctrl->MoveWindow(4, 6, 2000, 172);
  EXPECT_EQ(ctrl->GetBackButtonState(), CCustomTabCtrl::kButtonHidden) << "everything fits now";
  // The scroll position has to return to 0 when the buttons vanish, or the tabs before it could no
  // longer be reached.
  EXPECT_EQ(ctrl->GetFirstVisibleIndex(), 0);
  EXPECT_EQ(ctrl->GetTab(0)->TabRect.left, 0);
}

// ---- input ---------------------------------------------------------------------------------------------

TEST_F(TabTest, TappingAnotherTabSendsClickBeforeAndSelectionAfterTheChange) {
  Start();
  auto ctrl = Make(232, 172, kManyLabels);
  // Both rectangles are copied before the tap, which may lay the tabs out again.
  const RECT tab1 = ctrl->GetTab(1)->TabRect;
  const RECT text1 = ctrl->GetTab(1)->TextRect;
  Tap(*ctrl, tab1.left + 5, 10);
  ASSERT_EQ(parent.Codes(), (std::vector<UINT>{CTCN_CLICK, CTCN_SELCHANGE}));
  // selectedThen is the selection at the moment the note arrived, which tells whether the control
  // had already changed.
  EXPECT_EQ(parent.notes[0].selectedThen, 0) << "NM_CLICK comes before the control acts";
  EXPECT_EQ(parent.notes[1].selectedThen, 1);
  const TAB_NOTIFY_INFO& n = parent.notes[1].info;
  EXPECT_EQ(n.Hdr.hwndFrom, ctrl->m_hWnd);
  EXPECT_EQ(n.Hdr.idFrom, 1009u);
  EXPECT_EQ(n.Index, 1);
  EXPECT_EQ(std::u16string(n.Text), u"Options");
  EXPECT_EQ(n.Data, 101u);
  // The record carries the text rectangle of the tab, not the whole tab.
  EXPECT_EQ(n.Rect, text1);
  EXPECT_EQ(n.PointX, tab1.left + 5);
  EXPECT_EQ(n.PointY, 10);
  EXPECT_EQ(n.Selected, 1u);
  EXPECT_EQ(n.Highlighted, 0u);
  EXPECT_EQ(parent.notes[0].info.Selected, 0u) << "the click reports the tab as it was";
  EXPECT_EQ(::GetCapture(), nullptr) << "the release lets the stylus go";
}

TEST_F(TabTest, TappingTheSelectedTabSendsOnlyTheClick) {
  Start();
  auto ctrl = Make(232, 172, {u"Scanner", u"Options"});
  // Two short labels fit, so no buttons are shown and x = 10 lies in tab 0, which is selected from
  // the start.
  Tap(*ctrl, 10, 10);
  EXPECT_EQ(parent.Codes(), (std::vector<UINT>{CTCN_CLICK}));
  EXPECT_EQ(parent.notes[0].info.Index, 0);
}

TEST_F(TabTest, ATapOnTheEmptyStripReportsNothingHitAndChangesNothing) {
  Start();
  auto ctrl = Make(232, 172, {u"Scanner", u"Options"});
  // x = 225 is right of both tabs. The click is still sent, with a negative hit code in place of
  // an index.
  Tap(*ctrl, 225, 10);
  ASSERT_EQ(parent.Codes(), (std::vector<UINT>{CTCN_CLICK}));
  const TAB_NOTIFY_INFO& n = parent.notes[0].info;
  EXPECT_EQ(n.Index, CTCHT_NOWHERE);
  EXPECT_EQ(n.PointX, 225);
  EXPECT_EQ(n.Hdr.hwndFrom, ctrl->m_hWnd);
  // Only the header, the index and the point are filled for a negative index.
  EXPECT_EQ(n.Text[0], u'\0');
  EXPECT_EQ(n.Data, 0u);
  EXPECT_EQ(n.Rect, (RECT{0, 0, 0, 0}));
  EXPECT_EQ(n.Selected, 0u);
  EXPECT_EQ(ctrl->GetSelectedIndex(), 0);
}

TEST_F(TabTest, TappingAPartlyHiddenTabScrollsItIntoViewOneTabAtATime) {
  Start();
  auto ctrl = Make(232, 172, kManyLabels);
  // Looks for the tab cut off by the right end of the strip: it starts before x = 230, where the
  // tap goes, and ends after 232.
  int partly = -1;
  for (int i = 0; i < ctrl->GetTabCount(); ++i)
    if (ctrl->GetTab(i)->TabRect.left < 230 && ctrl->GetTab(i)->TabRect.right > 232) partly = i;
  ASSERT_GT(partly, 0);
  Tap(*ctrl, 230, 10);
  ASSERT_EQ(parent.Codes(), (std::vector<UINT>{CTCN_CLICK, CTCN_SELCHANGE}));
  EXPECT_EQ(parent.notes[0].info.Index, partly);
  EXPECT_EQ(ctrl->GetSelectedIndex(), partly);
  const RECT& r = ctrl->GetTab(partly)->TabRect;
  // Scrolling stops when the tab ends inside the strip or, if it is too wide for that, when it has
  // become the first shown one at 47.
  EXPECT_TRUE(r.right <= 232 || r.left <= 47);
  EXPECT_GT(ctrl->GetFirstVisibleIndex(), 0);
  EXPECT_EQ(ctrl->GetTab(ctrl->GetFirstVisibleIndex())->TabRect.left, 47);
}

// On the tall strip of a wide QVGA screen the Russian "Settings" tab alone is wider than the room
// right of the buttons: its tab ends at the strip's end and its caption is drawn smaller inside it.
TEST_F(TabTest, ATabWiderThanTheRoomBesideTheButtonsEndsAtTheStripAndItsCaptionFitsInside) {
  Start(240, 400);
  auto ctrl = Make(232, 172, {u"Сканер", u"Настройки"});
  ASSERT_GT(50 + BoldWidth(u"Настройки", 24) + 4, 232 - 97) << "the fixture must overflow";
  ctrl->SelectTab(1, TRUE);
  ctrl->UpdateWindow();
  const RECT r = ctrl->GetTab(1)->TabRect;
  EXPECT_EQ(r.left, 97);
  EXPECT_EQ(r.right, 232);
  EXPECT_EQ(ctrl->HitTestTab(231, 10), 1);
  int first = 1000, last = -1;
  for (int y = 2; y < 48; ++y)
    for (int x = 100; x < 232; ++x)
      if (At(*ctrl, x, y) == kSelectedText) first = std::min(first, x), last = std::max(last, x);
  ASSERT_GE(last, 0) << "the caption is drawn";
  EXPECT_GE(first, r.left + 25);
  EXPECT_LT(last, 232 - 25) << "inside the label box, never under the tab's frame or past the strip";
}

TEST_F(TabTest, PressingBackAtTheStartOnlyShowsTheButtonPushedUntilRelease) {
  Start();
  auto ctrl = Make(232, 172, kManyLabels);
  ctrl->UpdateWindow();
  // A pixel just inside the back button's outline, where the raised and the pushed look differ.
  const COLORREF raised = At(*ctrl, 1, 1);
  Down(*ctrl, 10, 10);
  EXPECT_EQ(parent.notes.back().info.Index, CTCHT_BACK);
  EXPECT_EQ(ctrl->GetBackButtonState(), CCustomTabCtrl::kButtonHeld);
  EXPECT_EQ(ctrl->GetFirstVisibleIndex(), 0);
  // Capture makes the release reach the control even when the stylus has left the button; without
  // it the button could stay held and the timer keep running.
  EXPECT_EQ(::GetCapture(), ctrl->m_hWnd);
  EXPECT_NE(At(*ctrl, 1, 1), raised) << "drawn pushed";
  Up(*ctrl, 10, 10);
  EXPECT_EQ(ctrl->GetBackButtonState(), CCustomTabCtrl::kButtonShown);
  EXPECT_EQ(ctrl->GetForwardButtonState(), CCustomTabCtrl::kButtonShown);
  EXPECT_EQ(At(*ctrl, 1, 1), raised);
  // 0 stands for no timer waiting.
  EXPECT_EQ(WindowSystem::NextTimerDue(), 0u) << "the repeat timer stops";
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(TabTest, PressingForwardWhenTheLastTabFitsChangesNothing) {
  Start();
  auto ctrl = Make(232, 172, kManyLabels);
  // Scroll forward until the last tab ends inside the strip.
  for (int guard = 0; guard < 10 && ctrl->GetTab(9)->TabRect.right > 232; ++guard) Tap(*ctrl, 30, 10);
  ASSERT_LE(ctrl->GetTab(9)->TabRect.right, 232);
  const int end = ctrl->GetFirstVisibleIndex();
  EXPECT_GT(end, 0);
  Tap(*ctrl, 30, 10);
  EXPECT_EQ(ctrl->GetFirstVisibleIndex(), end);
  // And back again, one tab a tap.
  Tap(*ctrl, 10, 10);
  EXPECT_EQ(ctrl->GetFirstVisibleIndex(), end - 1);
}

TEST_F(TabTest, HoldingForwardStepsAtThePressAndEveryHalfSecondUntilRelease) {
  Start();
  auto ctrl = Make(232, 172, kManyLabels);
  Down(*ctrl, 30, 10);
  // The press itself makes the first step. After that a 100 ms timer runs and each fifth tick
  // makes another, so the index is 2 after 500 ms and 3 after 1000 ms.
  EXPECT_EQ(ctrl->GetFirstVisibleIndex(), 1) << "one step at once";
  RunFor(499);
  EXPECT_EQ(ctrl->GetFirstVisibleIndex(), 1);
  RunFor(1);
  EXPECT_EQ(ctrl->GetFirstVisibleIndex(), 2) << "the fifth 100 ms tick";
  RunFor(500);
  EXPECT_EQ(ctrl->GetFirstVisibleIndex(), 3);
  // Stops part of the way to the next step, at two ticks of five. The release must end the repeat,
  // so the 2000 ms that follow add nothing.
  RunFor(200);
  Up(*ctrl, 30, 10);
  RunFor(2000);
  EXPECT_EQ(ctrl->GetFirstVisibleIndex(), 3);
  EXPECT_EQ(ctrl->GetForwardButtonState(), CCustomTabCtrl::kButtonShown);
  EXPECT_EQ(parent.Codes(), (std::vector<UINT>{CTCN_CLICK})) << "scrolling notifies only the click";
}

TEST_F(TabTest, ADoubleTapOnForwardScrollsTwiceAndReportsTheDoubleTapAfter) {
  Start();
  auto ctrl = Make(232, 172, kManyLabels);
  Tap(*ctrl, 30, 10);
  Tap(*ctrl, 30, 10);
  EXPECT_EQ(ctrl->GetFirstVisibleIndex(), 2);
  // The second press arrives as a double click message in place of a button press, so there is one
  // click note only. The control has to scroll on both messages, or every second quick tap would
  // be lost.
  ASSERT_EQ(parent.Codes(), (std::vector<UINT>{CTCN_CLICK, CTCN_DBLCLK}));
  EXPECT_EQ(parent.notes[1].info.Index, CTCHT_FORWARD);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(TabTest, ADoubleTapOnATabSelectsItAsATapWouldThenReportsTheDoubleTap) {
  Start();
  auto ctrl = Make(232, 172, {u"Scanner", u"Options"});
  const int x = ctrl->GetTab(1)->TabRect.left + 4;
  Tap(*ctrl, x, 10);
  Tap(*ctrl, x, 10);
  // No second selection change is sent, since the first tap has already selected the tab.
  ASSERT_EQ(parent.Codes(), (std::vector<UINT>{CTCN_CLICK, CTCN_SELCHANGE, CTCN_DBLCLK}));
  EXPECT_EQ(parent.notes[2].info.Index, 1);
  EXPECT_EQ(parent.notes[2].info.Selected, 1u);
  EXPECT_EQ(ctrl->GetSelectedIndex(), 1);
}

// ---- painting --------------------------------------------------------------------------------------

TEST_F(TabTest, TabsAreFilledOutlinedOpenTowardsThePageAndTheBaseLineGapsUnderTheSelected) {
  Start();
  auto ctrl = Make(232, 172, {u"Scanner", u"Options"});
  ctrl->UpdateWindow();
  const int r0 = ctrl->GetTab(0)->TabRect.right;
  const int r1 = ctrl->GetTab(1)->TabRect.right;
  EXPECT_EQ(At(*ctrl, 0, 10), kOutline) << "left side";
  EXPECT_EQ(At(*ctrl, 5, 0), kOutline) << "top";
  // The right side is drawn at TabRect.right, one column past the tab's own area, and so
  // neighbours share a single line.
  EXPECT_EQ(At(*ctrl, r0, 10), kOutline) << "right side on the next tab's left column";
  EXPECT_EQ(At(*ctrl, r1, 10), kOutline);
  EXPECT_EQ(At(*ctrl, 3, 21), kSelectedFace);
  EXPECT_EQ(At(*ctrl, r0 + 3, 21), kFace);
  EXPECT_EQ(At(*ctrl, r1 + 5, 10), kBackground) << "the strip right of the tabs";
  // The base line: open under the selected tab, closed under the other and beyond.
  EXPECT_EQ(At(*ctrl, 3, 24), kSelectedFace);
  EXPECT_EQ(At(*ctrl, r0 - 1, 24), kSelectedFace);
  EXPECT_EQ(At(*ctrl, r0, 24), kOutline);
  EXPECT_EQ(At(*ctrl, r0 + 3, 24), kOutline);
  EXPECT_EQ(At(*ctrl, 231, 24), kOutline) << "up to the strip's last column";
  EXPECT_EQ(At(*ctrl, 10, 25), kParentBack) << "the page area is left alone";
  // Counts pixels that differ from the face. Rows 2 to 22 keep clear of the top outline and the
  // base line, and the low limit of 20 avoids depending on exact letter shapes.
  int ink = 0;
  const RECT& text = ctrl->GetTab(0)->TextRect;
  for (int x = text.left; x < text.right; ++x)
    for (int y = 2; y < 23; ++y)
      if (At(*ctrl, x, y) != kSelectedFace) ++ink;
  EXPECT_GT(ink, 20) << "the label is drawn";
}

TEST_F(TabTest, AtTheLargeSizeTheFirstTabStartsUnderTheButtonArea) {
  Start(480, 480);
  auto ctrl = Make(464, 344, kManyLabels);
  ctrl->UpdateWindow();
  ASSERT_EQ(ctrl->GetBackButtonState(), CCustomTabCtrl::kButtonShown);
  EXPECT_EQ(ctrl->GetTab(0)->TabRect.left, 97) << "2H - 3";
  EXPECT_EQ(At(*ctrl, 0, 20), kOutline) << "the button area from x = 0";
  EXPECT_EQ(At(*ctrl, 98, 20), kOutline) << "to x = 98, over the first tab's left edge";
  EXPECT_EQ(At(*ctrl, 98, 0), kOutline);
  EXPECT_EQ(At(*ctrl, 99, 0), kOutline) << "the tab's top";
  EXPECT_EQ(At(*ctrl, 99, 20), kSelectedFace);
  // The base line's first segment runs from the button area's width (99) back to the tab's left
  // edge (97), so it covers two columns under the tab; the gap starts after them.
  EXPECT_EQ(At(*ctrl, 99, 49), kOutline);
  EXPECT_EQ(At(*ctrl, 100, 49), kSelectedFace);
  const int right = ctrl->GetTab(0)->TabRect.right;
  EXPECT_EQ(At(*ctrl, right - 1, 49), kSelectedFace);
  EXPECT_EQ(At(*ctrl, right, 49), kOutline);
  EXPECT_EQ(ctrl->HitTestTab(98, 10), CTCHT_FORWARD);
  EXPECT_EQ(ctrl->HitTestTab(99, 10), 0);
  // Glyphs are never scaled: the back triangle's middle row is three pixels wide.
  const int gx = 1 + (48 - 8) / 2, gy = 1 + (49 - 7) / 2;
  EXPECT_EQ(At(*ctrl, gx + 2, gy + 3), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(At(*ctrl, gx + 4, gy + 3), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(At(*ctrl, gx + 1, gy + 3), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(At(*ctrl, gx + 5, gy + 7), GetSysColor(COLOR_3DFACE)) << "below the glyph's seven rows";
}

TEST_F(TabTest, GlyphsTakeTheButtonTextColourAtEachPaintAndLeaveTheFaceAroundThem) {
  Start();
  auto ctrl = Make(232, 172, kManyLabels);
  const int index = COLOR_BTNTEXT;
  const COLORREF saved = GetSysColor(index);
  const COLORREF red = RGB(220, 0, 0);
  // Changed after the control was made, so red can appear only if the colour is read at paint time
  // and not kept from creation.
  SetSysColors(1, &index, &red);
  ctrl->Invalidate();
  ctrl->UpdateWindow();
  // Put back as soon as the paint is done, since the colour is shared beyond this test; the pixels
  // already drawn stay red.
  SetSysColors(1, &index, &saved);
  // Back glyph at (8, 9): cell 1, row 0 has ink at column 5, row 3 at columns 2 to 4.
  EXPECT_EQ(At(*ctrl, 8 + 5, 9), red);
  EXPECT_EQ(At(*ctrl, 8 + 4, 9), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(At(*ctrl, 8 + 2, 9 + 3), red);
  EXPECT_EQ(At(*ctrl, 8 + 5, 9 + 3), GetSysColor(COLOR_3DFACE));
  // Forward glyph at (32, 9): cell 2, row 0 ink at column 2, row 3 at columns 3 to 5.
  EXPECT_EQ(At(*ctrl, 32 + 2, 9), red);
  EXPECT_EQ(At(*ctrl, 32 + 3, 9), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(At(*ctrl, 32 + 5, 9 + 3), red);
  EXPECT_EQ(At(*ctrl, 32 + 6, 9 + 3), GetSysColor(COLOR_3DFACE));
}

TEST_F(TabTest, TheBaseLineCrossesTheButtonsWhenTheSelectedTabIsTheEdgeTab) {
  Start();
  auto ctrl = Make(232, 172, kManyLabels);
  Tap(*ctrl, 30, 10);  // forward: tab 0, selected, becomes the edge tab
  ASSERT_EQ(ctrl->GetTab(0)->Visibility, TabVisibility::Edge);
  ctrl->UpdateWindow();
  // As the edge tab, the selected tab leaves no gap: the line runs from column 0 over the buttons
  // to the last column, 231.
  for (int x : {0, 1, 10, 30, 48, 49, 100, 231}) EXPECT_EQ(At(*ctrl, x, 24), kOutline) << x;
  Tap(*ctrl, 30, 10);  // once more: tab 0 is hidden
  ASSERT_EQ(ctrl->GetTab(0)->Visibility, TabVisibility::Hidden);
  ctrl->UpdateWindow();
  EXPECT_NE(At(*ctrl, 10, 24), kOutline) << "the buttons' own bottom row";
  // The first shown tab starts at 47, so its face still shows in column 48 of the bottom row,
  // before the line begins at 49.
  EXPECT_EQ(At(*ctrl, 48, 24), kFace) << "the first shown tab, under the button area";
  EXPECT_EQ(At(*ctrl, 49, 24), kOutline) << "from the button area's width on";
  EXPECT_EQ(At(*ctrl, 231, 24), kOutline);
}

TEST_F(TabTest, AStripTooLargeForAnOffScreenBitmapDrawsNothing) {
  Start();
  auto ctrl = Make(12000, 9000, {u"Scanner"});
  // The parent is painted first to give the pixels a known colour.
  parent.UpdateWindow();
  ctrl->UpdateWindow();
  // On a strip that is drawn, (0, 10) would be the tab's outline and (5, 5) would lie inside the
  // tab. The parent's colour at both shows that the paint gave up as a whole and left nothing half
  // drawn.
  EXPECT_EQ(At(*ctrl, 5, 5), kParentBack);
  EXPECT_EQ(At(*ctrl, 0, 10), kParentBack);
}

TEST_F(TabTest, SubclassingATemplatesControlAddsClipChildren) {
  Start();
  HWND raw = CreateWindowEx(0, u"CCustomTabCtrl", u"Tab", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 6, 232, 172,
                            parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1009)), nullptr, nullptr);
  ASSERT_EQ(raw, nullptr) << "no class before the first control object";
  // The constructor registers the class, so a dialog template that names it can be created only
  // after a control object exists.
  CCustomTabCtrl ctrl;
  raw = CreateWindowEx(0, u"CCustomTabCtrl", u"Tab", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 4, 6, 232, 172,
                       parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1009)), nullptr, nullptr);
  ASSERT_NE(raw, nullptr);
  ASSERT_TRUE(ctrl.SubclassWindow(raw));
  // The window was created without this bit, so attaching the object must have added it.
  EXPECT_TRUE(ctrl.GetStyle() & WS_CLIPCHILDREN);
  ctrl.ModifyTabStyle(0, WS_VISIBLE | 0x0484, 0);
  // The low 16 bits of a window style belong to the window's class; the bits added through
  // ModifyTabStyle must end up there.
  EXPECT_EQ(ctrl.GetStyle() & 0x0484u, 0x0484u);
  EXPECT_EQ(ctrl.InsertTab(0, u"Scanner", 0), 0);
  EXPECT_EQ(ctrl.SelectTab(0, FALSE), 0);
  // A nonzero answer tells the system that the background is dealt with, so it is not filled
  // before the strip is painted, which would flicker.
  EXPECT_TRUE(ctrl.SendMessage(WM_ERASEBKGND, 0, 0)) << "erasing is left to the paint";
}

}  // namespace
