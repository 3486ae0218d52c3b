// The scanner page: its set-up on the main window, the row menu, the large view, the history view,
// the return to the list, and screenshots of the three views.
#include <cmath>

#include "tests/src/scanner/scanner_fixture.h"

namespace {

// Adds menu handling and a pixel comparison of the large view to the scanner fixture. The menu
// runs its own message loop inside the tap, so whatever must happen while it is open is queued in
// steps beforehand.
class PageTest : public ScannerTest {
 protected:
  // The flag goes on to the base fixture; the screenshot class passes false to get the program's
  // own star bitmaps.
  explicit PageTest(bool testStars = true) : ScannerTest(testStars) {}
  static HWND MenuWindow() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
          // #32768 is the system's window class for popup menus. The lambda must not capture to
          // serve as a callback, so the result travels through the LPARAM, and it stays null when
          // no menu is visible.
          if (GetClassNameString(h) == u"#32768" && IsWindowVisible(h)) *reinterpret_cast<HWND*>(p) = h;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  // The screen point of a row of the list, a little in from its left.
  POINT RowPoint(int row) {
    RECT r{};
    EXPECT_TRUE(page->GetListCtrl().GetItemRect(row, &r, LVIR_BOUNDS));
    return ScreenOf(List(), 20, (r.top + r.bottom) / 2);
  }
  // The defaults describe a menu that never opened, so callers check open before they rely on the
  // rest.
  struct MenuSeen {
    bool open = false;
    BOOL flag = FALSE;
    std::vector<std::u16string> items;
    std::vector<UINT> commands;
  };
  // Taps a row; while the menu is open, reads it and taps its item `choice` (-1: taps outside).
  MenuSeen TapRow(int row, int choice) {
    MenuSeen seen;
    RECT shown{};
    // Queued before the tap, because the tap does not return to the test until the menu has
    // closed. This step reads the menu and the next one closes it, so their order matters.
    steps.push_back([&] {
      HWND w = MenuWindow();
      if (!w) return;
      seen.open = true;
      seen.flag = g_bMenuOpen;
      GetWindowRect(w, &shown);
      auto menu = reinterpret_cast<HMENU>(SendMessage(w, MN_GETHMENU, 0, 0));
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char16_t text[64] = {};
        GetMenuString(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        seen.items.push_back(text);
        seen.commands.push_back(GetMenuItemID(menu, i));
      }
    });
    steps.push_back([&] {
      if (choice < 0) {
        // A point near the bottom-right corner of the 240 x 320 screen, away from the menu; a tap
        // there dismisses it without a choice.
        Tap(236, 316);
        return;
      }
      // At least 1, so that a menu which could not be read does not lead to a division by zero
      // below.
      const int rows = std::max<int>(1, static_cast<int>(seen.items.size()));
      // Aims at the middle of the chosen item, taking all items as equally high. With two items in
      // a menu 40 pixels high, choice 1 gives 3 x 40 / 4 = 30, halfway down the second.
      Tap(shown.left + 10, shown.top + (2 * choice + 1) * RectHeight(shown) / (2 * rows));
    });
    const POINT p = RowPoint(row);
    Tap(p.x, p.y);
    RunFor(10);
    // The steps hold references to local variables of this call, so those left over when no menu
    // opened must not run after it returns.
    steps.clear();
    return seen;
  }
  // Tests the window's own style bit, which does not depend on the parent: a list shown on a
  // hidden page counts as shown here, while IsWindowVisible would say no.
  bool Shown(CWnd& w) { return (w.GetStyle() & WS_VISIBLE) != 0; }

  // The large view's figure and name as the page should draw them, on the page's colours.
  void ExpectLargeView(const char16_t* figure, const char16_t* name) {
    CRect client;
    page->GetClientRect(&client);
    // The expected picture is drawn here with the same fonts and rectangles the page should use,
    // then compared pixel by pixel with the screen. Any change to the view's layout has to be
    // repeated here.
    Canvas want(client.Width(), client.Height());
    const COLORREF back = PaleColor(GetSysColor(COLOR_ACTIVECAPTION));
    want.dc.FillSolidRect(0, 0, client.Width(), client.Height(), back);
    want.dc.SetTextColor(0);
    want.dc.SetBkColor(back);
    want.dc.SetBkMode(OPAQUE);
    CFont big, small;
    big.CreateFont(100, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
    small.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
    CFont* old = want.dc.SelectObject(&big);
    // The figure is centred in the client area less 20 pixels at the top and at the bottom; the
    // name takes the upper 20.
    CRect figureRect(0, 20, client.Width(), client.Height() - 20);
    want.dc.DrawText(figure, -1, &figureRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    want.dc.SelectObject(&small);
    CRect band(0, 0, client.Width(), 20);
    // A null name leaves the band blank, which is what a network dropped from the table should
    // show.
    if (name) want.dc.DrawText(name, -1, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The fonts are destroyed at the end of this function and must not be selected into the canvas
    // by then.
    want.dc.SelectObject(old);
    POINT origin{0, 0};
    page->ClientToScreen(&origin);
    // Above the two status texts, which paint themselves.
    CRect status;
    page->GetDlgItem(IDC_STATUS)->GetWindowRect(&status);
    int wrong = 0, ink = 0;
    for (int y = 0; y < status.top - origin.y; ++y)
      for (int x = 0; x < client.Width(); ++x) {
        if (want.At(x, y) != back) ++ink;
        if (ScreenPixel(origin.x + x, origin.y + y) != want.At(x, y)) ++wrong;
      }
    // Makes sure the reference itself contains text; two blank pictures would match as well.
    EXPECT_GT(ink, 50);
    EXPECT_EQ(wrong, 0) << "pixels that differ from \"" << Utf16ToUtf8(figure) << "\"";
  }
};

TEST_F(PageTest, SetUpPutsTheListAndChartOverTheTabWidth) {
  CreatePage();
  CRect list, chart, tab;
  page->GetListCtrl().GetWindowRect(&list);
  page->GetChart().GetWindowRect(&chart);
  ::GetWindowRect(tabs, &tab);
  POINT origin{0, 0};
  page->ClientToScreen(&origin);
  EXPECT_EQ(list.TopLeft(), CPoint(origin.x, origin.y));
  EXPECT_EQ(list.Width(), tab.Width());
  // The template gives 76 vertical dialog units, converted at 13 pixels to 8 units and rounded:
  // 123.5 becomes 124.
  EXPECT_EQ(list.Height(), (76 * 13 + 4) / 8) << "the template's height";
  // List and chart share one rectangle, so switching between them is a matter of visibility, as
  // the next two checks show.
  EXPECT_EQ(chart, list);
  EXPECT_TRUE(Shown(page->GetListCtrl()));
  EXPECT_FALSE(Shown(page->GetChart()));
  EXPECT_EQ(page->GetChart().Chart().UnitsText(), u"dBm");
  EXPECT_EQ(page->GetChart().Chart().LowerLimit(), -100.0);
  EXPECT_EQ(page->GetChart().Chart().BackColor(), PaleColor(GetSysColor(COLOR_ACTIVECAPTION)));
  CString hint;
  page->GetDlgItem(IDC_HINT)->GetWindowText(hint);
  EXPECT_EQ(hint, CString(u"Tap an AP name"));
  const char16_t* headings[] = {u"Name", u"Sig", u"Ch", u"Type", u"Sec", u"MAC", u"Best sig", u"Worst sig",
                                u"First seen", u"Last seen"};
  for (int column = 0; column < 10; ++column) {
    char16_t text[32] = {};
    LVCOLUMNW c;
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.pszText = text;
    c.cchTextMax = 32;
    ASSERT_TRUE(page->GetListCtrl().GetColumn(column, &c));
    EXPECT_EQ(std::u16string(text), headings[column]);
    EXPECT_EQ(c.fmt, LVCFMT_LEFT);
  }
  EXPECT_EQ(page->GetListCtrl().GetItemCount(), 0) << "empty until the first tick";
}

TEST_F(PageTest, WithoutATabControlTheListKeepsItsWidth) {
  ::DestroyWindow(tabs);
  // The tab control is destroyed before the page exists, because the page measures it during
  // set-up.
  CreatePage();
  CRect list;
  page->GetListCtrl().GetWindowRect(&list);
  // 135 horizontal units at 6 pixels to 4 units are 202.5, rounded to 203.
  EXPECT_EQ(list.Width(), (135 * 6 + 2) / 4) << "the template's width";
}

TEST_F(PageTest, TheRowMenuOffersTwoItemsWhileTheFlagIsSet) {
  CreatePage();
  Tick({Network(1, u"Home", -50)});
  const MenuSeen english = TapRow(0, -1);
  ASSERT_TRUE(english.open);
  EXPECT_TRUE(english.flag) << "g_bMenuOpen while the menu is open";
  EXPECT_FALSE(g_bMenuOpen) << "and cleared when it closes";
  EXPECT_EQ(english.items, (std::vector<std::u16string>{u"Maximize", u"History"}));
  EXPECT_EQ(english.commands, (std::vector<UINT>{ID_GO_LARGE, ID_HISTORY}));
  EXPECT_EQ(page->GetViewMode(), CScannerDlg::VIEW_LIST) << "a tap outside chooses nothing";

  // The page stays as it is, so this also shows that the menu texts are fetched anew for each tap
  // and not kept from creation.
  ASSERT_TRUE(g_LanguageStrings.LoadLanguage(1));
  const MenuSeen hungarian = TapRow(0, -1);
  EXPECT_EQ(hungarian.items, (std::vector<std::u16string>{u"Nagyítás", u"Diagram"}));
}

// Uses the same twins as the list test of purged records: row 1 stays in the list after its record
// has gone, and a tap on it must not open a menu for a network that no longer exists.
TEST_F(PageTest, NoMenuForATapBelowTheRowsOrOnARecordPurgedSince) {
  CreatePage();
  const SCAN_ENTRY old = Network(1, u"Twin", -60, 3);
  const SCAN_ENTRY fresh = Network(2, u"Twin", -55, 3);
  Tick({old, fresh});
  DeviceClock::Advance(121000);
  Tick({fresh});
  // A menu's message loop would run this step and fail the test. The size check at the end
  // confirms that the step was never taken from the queue.
  steps.push_back([] { ADD_FAILURE() << "a menu loop ran"; });
  // The list is 124 pixels high and has two rows at its top, so this point is inside the list but
  // below its rows.
  const POINT below = ScreenOf(List(), 20, 110);
  Tap(below.x, below.y);
  RunFor(10);
  g_NetworkTable.PurgeStale();
  const POINT purged = RowPoint(1);
  Tap(purged.x, purged.y);
  RunFor(10);
  EXPECT_EQ(steps.size(), 1u);
  steps.clear();
}

TEST_F(PageTest, TheLargeViewShowsTheSignalThenDashesAndReturnsByATap) {
  CreatePage();
  const SCAN_ENTRY home = Network(1, u"Home", -67, 6);
  const SCAN_ENTRY other = Network(2, u"Other", -80, 0);
  Tick({home, other});
  // Both networks are in the table and its order decides the row, so the row is found by name.
  const int row = Cell(0, 0) == CString(u"Home") ? 0 : 1;
  ASSERT_TRUE(TapRow(row, 0).open);
  EXPECT_EQ(page->GetViewMode(), CScannerDlg::VIEW_LARGE);
  EXPECT_FALSE(Shown(page->GetListCtrl()));
  EXPECT_FALSE(Shown(page->GetChart()));
  EXPECT_EQ(page->GetHintText(), CString(u"Tap to restore"));
  ExpectLargeView(u"67", u"Home");

  Tick({other});  // Home is no longer heard: dashes, the name stays
  ExpectLargeView(u"--", u"Home");
  g_NetworkTable.RemoveAll();  // and dropped from the table: dashes, no name
  // An empty scan makes the page repaint after the table was emptied behind its back.
  Tick({});
  ExpectLargeView(u"--", nullptr);

  // A tap on the page returns to an empty list, which the next tick fills.
  POINT p{100, 60};
  page->ClientToScreen(&p);
  Tap(p.x, p.y);
  RunFor(10);
  EXPECT_EQ(page->GetViewMode(), CScannerDlg::VIEW_LIST);
  EXPECT_TRUE(Shown(page->GetListCtrl()));
  // Going back clears the list, so code that wants to tap a row afterwards needs a tick first.
  EXPECT_EQ(page->GetListCtrl().GetItemCount(), 0);
  EXPECT_EQ(page->GetHintText(), CString(u"Tap an AP name"));
  Tick({home, other});
  EXPECT_EQ(page->GetListCtrl().GetItemCount(), 2);
}

// The chart gains one value per repaint of the page: a scan tick's, or any other.
TEST_F(PageTest, TheHistoryViewAddsOneValuePerPaint) {
  CreatePage();
  const SCAN_ENTRY home = Network(1, u"Home", -40, 6);
  const SCAN_ENTRY other = Network(2, u"Other", -80, 0);
  Tick({home, other});
  const int row = Cell(0, 0) == CString(u"Home") ? 0 : 1;
  ASSERT_TRUE(TapRow(row, 1).open);
  ASSERT_EQ(page->GetViewMode(), CScannerDlg::VIEW_HISTORY);
  EXPECT_FALSE(Shown(page->GetListCtrl()));
  EXPECT_TRUE(Shown(page->GetChart())) << "shown by the paint after the choice";
  // Each value is averaged with the one before, starting from 0: the value tells the count.
  const COScopeChart& chart = page->GetChart().Chart();
  // The mean of 0 and -40 is -20. Further values of -40 give -30 and then -35, so a missing or
  // doubled paint shows up as a different number.
  EXPECT_EQ(chart.CurrentValue(), -20.0) << "one value for the paint after the choice";
  page->Invalidate();
  RunFor(10);
  EXPECT_EQ(chart.CurrentValue(), -30.0) << "a repaint that is not a tick adds one too";
  RunFor(3000);
  EXPECT_EQ(chart.CurrentValue(), -30.0) << "no paint, no value";
  Tick({home});
  EXPECT_EQ(chart.CurrentValue(), -35.0);
  Tick({other});
  // The mean of -35 and -100 is -67.5. The network is still in the table but absent from the scan,
  // unlike in the next step, where its record is gone.
  EXPECT_EQ(chart.CurrentValue(), -67.5) << "an absent network adds -100";
  g_NetworkTable.RemoveAll();
  Tick({});
  EXPECT_EQ(chart.CurrentValue(), -67.5) << "a network gone from the table adds nothing";

  // A tap on the chart returns to the list and hides the chart.
  POINT p{100, 60};
  page->ClientToScreen(&p);
  Tap(p.x, p.y);
  RunFor(10);
  EXPECT_EQ(page->GetViewMode(), CScannerDlg::VIEW_LIST);
  EXPECT_FALSE(Shown(page->GetChart()));
  EXPECT_TRUE(Shown(page->GetListCtrl()));
  EXPECT_EQ(page->GetListCtrl().GetItemCount(), 0);
}

// Behind the options page the page does not paint, so the chart waits; the switch back paints once.
TEST_F(PageTest, BehindTheOptionsPageTheChartGainsOneValueWhenShownAgain) {
  CreatePage();
  const SCAN_ENTRY home = Network(1, u"Home", -40, 6);
  Tick({home});
  ASSERT_TRUE(TapRow(0, 1).open);
  const COScopeChart& chart = page->GetChart().Chart();
  ASSERT_EQ(chart.CurrentValue(), -20.0);
  page->ShowWindow(SW_HIDE);
  // Had these ticks reached the chart, its value would have moved on to -37.5. The single paint
  // after the page is shown again brings it to -30.
  for (int i = 0; i < 3; ++i) Tick({home});
  EXPECT_EQ(chart.CurrentValue(), -20.0);
  page->ShowWindow(SW_SHOW);
  RunFor(10);
  EXPECT_EQ(chart.CurrentValue(), -30.0);
  EXPECT_TRUE(Shown(page->GetChart()));
}

// A filter changed on the options page returns the hidden page to its list.
TEST_F(PageTest, RestoreListWhileThePageIsHidden) {
  CreatePage();
  Tick({Network(1, u"Home", -40, 6)});
  ASSERT_TRUE(TapRow(0, 0).open);
  page->ShowWindow(SW_HIDE);
  page->RestoreList();
  // The page is still hidden, so this looks at the list's own style; real visibility is checked
  // once the page is back.
  EXPECT_TRUE(Shown(page->GetListCtrl()));
  EXPECT_EQ(page->GetListCtrl().GetItemCount(), 0);
  page->ShowWindow(SW_SHOW);
  RunFor(10);
  EXPECT_TRUE(::IsWindowVisible(List()));
  EXPECT_FALSE(::IsWindowVisible(page->GetChart().m_hWnd));
  EXPECT_EQ(page->GetHintText(), CString(u"Tap an AP name"));
}

TEST_F(PageTest, ChoosingHistoryAgainStartsANewTrace) {
  CreatePage();
  const SCAN_ENTRY home = Network(1, u"Home", -40, 6);
  Tick({home});
  ASSERT_TRUE(TapRow(0, 1).open);
  // With the value added by the choice itself, the trace now holds six.
  for (int i = 0; i < 5; ++i) Tick({home});
  const COScopeChart& chart = page->GetChart().Chart();
  const RECT plot = chart.PlotRect();
  // Measures the trace by counting the columns that are not white in one row near the bottom of
  // the plot. A longer trace inks more of them.
  auto inked = [&] {
    int n = 0;
    for (int x = plot.left; x < plot.right; ++x)
      if (GetPixel(chart.PlotDC(), x, plot.bottom - 2) != kWhite) ++n;
    return n;
  };
  const int before = inked();
  EXPECT_GT(before, 8);
  page->RestoreList();
  // RestoreList leaves the list empty; without this tick there would be no row to tap.
  Tick({home});
  ASSERT_TRUE(TapRow(0, 1).open);
  // The new trace has one value, so it must cover fewer columns than the earlier six did.
  EXPECT_LT(inked(), before) << "the chart was cleared";
}

// Screenshots at 240 x 320 on the program's own resources, stars included.
class PageScreens : public PageTest {
 protected:
  PageScreens() : PageTest(false) {}
  void SetUp() override {
    PageTest::SetUp();
    // The stand-in main window in the main window's colour.
    hook = [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
      if (message != WM_ERASEBKGND || (hwnd != parent && hwnd != tabs)) return kNotHandled;
      RECT r;
      ::GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_ACTIVECAPTION));
      return 1;
    };
    ::InvalidateRect(parent, nullptr, TRUE);
  }
  // A part of the screen at four times its size, to look at the star and the bars.
  static void Zoomed(const std::string& name, RECT area) {
    const int w = RectWidth(area), h = RectHeight(area);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(w * 4, h * 4, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    StretchBlt(dc, 0, 0, w * 4, h * 4, screen, area.left, area.top, w, h, SRCCOPY);
    // The bitmap is taken out of the device context before it is written and deleted, since a
    // selected bitmap cannot be deleted.
    SelectObject(dc, old);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    WritePng(bitmap, std::string(UI_OUTPUT_DIR) + "/" + name + "_" + info->name() + ".png");
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
  }
};

// Gives the scan for a certain second, with signals that depend on that second alone, so the
// screenshots come out the same in each run. The list mixes open and secured networks, peers and
// access points.
std::vector<SCAN_ENTRY> Street(int second) {
  const double t = second;
  auto wave = [&](double base, double depth, double period) {
    // A sine around the base value; 6.283 is one full turn. Home starts at -48 and peaks at -42
    // after 5 of its 20 seconds.
    return static_cast<LONG>(std::lround(base + depth * std::sin(t * 6.283 / period)));
  };
  std::vector<SCAN_ENTRY> s = {
      Network(0x01, u"Home", wave(-48, 6, 20), 6, 1, 6),
      Network(0x02, u"Café Lumen", wave(-65, 8, 30), 0, 1, 1),
      Network(0x03, u"Bakery-Guest", -72, 0, 1, 11),
      Network(0x04, u"OldRouter", -83, 1, 1, 3),
      Network(0x05, u"Office WPA", wave(-58, 4, 15), 3, 1, 9),
      Network(0x06, u"HP-Print", -77, 1, 0, 11),
      Network(0x07, u"Game Party", -61, 0, 0, 4),
      Network(0x08, u"Telekom_5G", -88, 6, 1, 44),
      Network(0x09, u"NoName-00-11-22", -93, 6, 2, 36),
      Network(0x0A, u"Library", wave(-55, 10, 40), 6, 1, 1),
  };
  return s;
}

TEST_F(PageScreens, ScreenshotsOfTheThreeViews) {
  CreatePage();
  // The associated network is Library, whose star then falls inside the enlarged part of the list.
  radio->associated = AddressOf(Street(0)[9]);  // the first row of the table's order
  // Two that were heard once and then not again, so that absent rows show too.
  Tick({Network(0x0B, u"Tram Wi-Fi", -70, 0), Network(0x0C, u"Neighbour", -85, 3)});
  for (int s = 0; s < 3; ++s) Tick(Street(s));
  // The two networks heard once stay in the list beside the ten of the street, which gives 12 rows
  // and 10 active.
  EXPECT_EQ(page->GetListCtrl().GetItemCount(), 12);
  EXPECT_EQ(page->GetStatusText(), CString(u"10/12 active"));
  Screenshot("scanner_list");
  Zoomed("scanner_list_zoom", RECT{4, 52, 124, 112});
  page->GetListCtrl().EnsureVisible(11, FALSE);  // the two absent rows at the end
  RunFor(10);
  Screenshot("scanner_list_end");
  // Scrolls back, because the next tap aims at row 0, which has to be on screen.
  page->GetListCtrl().EnsureVisible(0, FALSE);

  ASSERT_TRUE(TapRow(0, 0).open);
  Tick(Street(3));
  Screenshot("scanner_large");

  page->RestoreList();
  Tick(Street(4));
  ASSERT_TRUE(TapRow(0, 1).open);
  // Sixty more seconds follow the first value, enough to show several periods of the first row's
  // neighbours and one and a half of its own 40-second wave.
  for (int s = 5; s < 65; ++s) Tick(Street(s));
  Screenshot("scanner_history");
}

}  // namespace
