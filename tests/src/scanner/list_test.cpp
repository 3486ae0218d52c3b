// The network list: cell texts for every column, the status line, custom-draw colours, the star of
// the associated network, the signal bar, the font and the column widths, and font sizes far
// outside the slider's range.
#include <climits>

#include "tests/src/scanner/scanner_fixture.h"

namespace {

using ListTest = ScannerTest;

// The braces zero the fields not set here, so the weekday and the milliseconds are 0 and two times
// built from the same arguments compare equal byte for byte.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME t{};
  t.wYear = year, t.wMonth = month, t.wDay = day, t.wHour = hour, t.wMinute = minute, t.wSecond = second;
  return t;
}

// One network is heard three times at -50, -70 and -67 dBm. The last reading gives the current
// signal, the first is the best and the second the worst. The signal column drops the minus sign,
// while best and worst keep it.
TEST_F(ListTest, CellTextsOfEveryColumn) {
  CreatePage();
  DeviceClock::UseVirtualTime(At(2008, 3, 12, 14, 5, 9));
  SCAN_ENTRY home = Network(1, u"Home", -50, 6, 1, 11);
  const BYTE mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  std::memcpy(home.MacAddress, mac, 6);
  Tick({home});
  // First and last seen must differ for the two time columns to be told apart. They end up 63
  // seconds apart, 14:05:09 to 14:06:12: 61 from this step, and the other two pass while the ticks
  // run.
  DeviceClock::Advance(61000);
  home.Rssi = -70;
  Tick({home});
  home.Rssi = -67;
  Tick({home});
  ASSERT_EQ(page->GetListCtrl().GetItemCount(), 1);
  const char16_t* expected[] = {u"Home", u"67", u"11", u"AP", u"WPA2", u"00-1a-2b-3c-4d-5e",
                                u"-50", u"-70", u"08/03/12 14:05:09", u"08/03/12 14:06:12"};
  for (int column = 0; column < 10; ++column) EXPECT_EQ(Cell(0, column), CString(expected[column])) << column;
  EXPECT_EQ(Cell(0, 10), CString(u"")) << "no eleventh column";
}

// The cases pin the mapping with its fallbacks: security 0, 3 and 6 have texts of their own while
// 1, 4, 5 and 7 all read WEP, and a mode other than 0 or 1 reads as a question mark.
TEST_F(ListTest, SpecialValuesOfSignalTypeAndSecurity) {
  CreatePage();
  struct Case {
    DWORD security, mode;
    const char16_t* sec;
    const char16_t* type;
  };
  const Case cases[] = {{0, 0, u"Open", u"Peer"}, {1, 1, u"WEP", u"AP"}, {3, 2, u"WPA", u"?"},
                        {4, 7, u"WEP", u"?"},     {5, 1, u"WEP", u"AP"}, {6, 1, u"WPA2", u"AP"},
                        {7, 0, u"WEP", u"Peer"}};
  std::vector<SCAN_ENTRY> scan;
  // The network's number becomes the last digit of its address, which is how the loop below gets
  // from a row back to its case. Case 2 has number 3 and an address ending in 3.
  for (DWORD i = 0; i < std::size(cases); ++i) scan.push_back(Network(i + 1, u"N", -40, cases[i].security, cases[i].mode));
  Tick(scan);
  // The display order is the table's; find each network by its address.
  for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
    const CString address = Cell(row, 5);
    // A digit 3 gives index 2. This works for at most nine cases: a tenth address would end in the
    // hex digit a, whose index of 48 the range check below rejects.
    const int index = address.GetAt(address.GetLength() - 1) - u'1';
    ASSERT_GE(index, 0);
    ASSERT_LT(index, static_cast<int>(std::size(cases)));
    EXPECT_EQ(Cell(row, 4), CString(cases[index].sec)) << "security " << cases[index].security;
    EXPECT_EQ(Cell(row, 3), CString(cases[index].type)) << "mode " << cases[index].mode;
  }
  // Absent from the next scan: the signal is dashes, the best and worst keep their sign.
  Tick({Network(99, u"Other", -80)});
  // Guards against an empty pass: had the absent rows left the list, the loop would check nothing
  // and still succeed.
  bool sawAbsent = false;
  for (int row = 0; row < page->GetListCtrl().GetItemCount(); ++row) {
    if (Cell(row, 0) != CString(u"N")) continue;
    sawAbsent = true;
    EXPECT_EQ(Cell(row, 1), CString(u"-----"));
    EXPECT_EQ(Cell(row, 6), CString(u"-40"));
  }
  EXPECT_TRUE(sawAbsent);
}

// Sends the display request by hand instead of through Cell, so that the buffer, its stated length
// and the mask are all under the test's control.
TEST_F(ListTest, TheTextIsCutToTheBufferAndOnlyTextRequestsAreAnswered) {
  CreatePage();
  Tick({Network(1, u"Longer name", -40)});
  char16_t buffer[8];
  // The filler shows which characters the handler wrote; an untouched position still holds it.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  NMLVDISPINFOW info;
  info.hdr.hwndFrom = List();
  info.hdr.idFrom = IDC_LIST;
  info.hdr.code = LVN_GETDISPINFOW;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = 0;
  info.item.iSubItem = 0;
  info.item.pszText = buffer;
  // The stated length counts the terminator, so 4 leaves room for three letters and the zero. The
  // real buffer is larger, so index 4 can be read to detect a write past the stated end.
  info.item.cchTextMax = 4;
  EXPECT_EQ(page->SendMessage(WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(std::u16string(buffer), u"Lon");
  EXPECT_EQ(buffer[4], u'#') << "nothing past the buffer's length";

  std::fill(std::begin(buffer), std::end(buffer), u'#');
  info.item.mask = LVIF_IMAGE;
  // The full buffer is offered this time, so the missing LVIF_TEXT bit is the one reason left for
  // writing nothing.
  info.item.cchTextMax = 8;
  page->SendMessage(WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(buffer[0], u'#') << "a request without LVIF_TEXT is left alone";
}

TEST_F(ListTest, StatusCountsActiveAndVisibleAndFollowsTheFilters) {
  CreatePage();
  std::vector<SCAN_ENTRY> all;
  // Networks 1 and 2 are peers (mode 0) and the other eight are access points. The second scan
  // hears networks 1, 6 and 10, so exactly one of the active three is a peer.
  for (DWORD i = 1; i <= 10; ++i) all.push_back(Network(i, u"Net", -60, 0, i <= 2 ? 0 : 1));
  Tick(all);
  Tick({all[0], all[5], all[9]});
  EXPECT_EQ(page->GetStatusText(), CString(u"3/10 active"));
  EXPECT_EQ(page->GetListCtrl().GetItemCount(), 10);
  CString shown;
  page->GetDlgItem(IDC_STATUS)->GetWindowText(shown);
  EXPECT_EQ(shown, CString(u"3/10 active")) << "the static control shows it";

  g_Settings.SetValue(CSettings::HidePeer, 1);
  // The same scan again, so the filter alone accounts for the change: 3 active less one peer is 2,
  // and 10 known less two peers is 8.
  Tick({all[0], all[5], all[9]});
  EXPECT_EQ(page->GetStatusText(), CString(u"2/8 active")) << "the two peers leave both counts";
  EXPECT_EQ(page->GetListCtrl().GetItemCount(), 8);
}

// The list can hold a row whose record has already left the table, because its row count changes
// later than the table does. Texts and colours for such a row must come from a failed lookup
// without touching the removed record.
TEST_F(ListTest, ARecordPurgedUnderTheListReadsAsAnEmptyRowInSystemColours) {
  CreatePage();
  const SCAN_ENTRY old = Network(1, u"Twin", -60, 3);
  const SCAN_ENTRY fresh = Network(2, u"Twin", -55, 3);
  Tick({old, fresh});
  // Long enough for PurgeStale to drop the record that was not heard again. The tick that follows
  // renews the other one, so one of the two twins survives the purge.
  DeviceClock::Advance(121000);
  Tick({fresh});
  ASSERT_EQ(page->GetListCtrl().GetItemCount(), 2);
  // Proves that the row had text before the purge; otherwise the empty cells below would show
  // nothing.
  ASSERT_EQ(Cell(1, 0), CString(u"Twin"));
  g_NetworkTable.PurgeStale();  // between two ticks, as the purge timer does
  for (int column = 0; column < 10; ++column) EXPECT_EQ(Cell(1, column), CString(u"")) << column;
  Canvas canvas(60, 20);
  // The purged network is also made the associated one, so a star would appear if the row were
  // still matched to its old address.
  radio->associated = AddressOf(old);
  const Drawn d = DrawCell(canvas.dc, 1, 0, RECT{0, 0, 50, 16});
  EXPECT_EQ(d.cd.clrText, GetSysColor(COLOR_WINDOWTEXT)) << "not red, not grey";
  EXPECT_EQ(d.cd.clrTextBk, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(d.cd.nmcd.rc.left, 0) << "no star";
  EXPECT_EQ(canvas.At(0, 3), kWhite);
  RunFor(100);  // and the list paints such a row without harm
}

TEST_F(ListTest, CustomDrawColoursPerColumnAndRow) {
  CreatePage();
  const SCAN_ENTRY open = Network(1, u"Open", -50, 0);
  const SCAN_ENTRY wpa = Network(2, u"Locked", -50, 3);
  Tick({open, wpa});
  Canvas canvas(60, 20);
  // Rows are looked up by name since the table decides their order. The result -1 means not found,
  // and the loop covers just the two networks of this test.
  auto rowOf = [&](const char16_t* name) {
    for (int row = 0; row < 2; ++row)
      if (Cell(row, 0) == CString(name)) return row;
    return -1;
  };
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  const COLORREF red = RGB(255, 0, 0);
  struct Case {
    const char16_t* row;
    int column;
    COLORREF colour;
  };
  // A secured network turns red in the name and security columns and keeps the normal text colour
  // in the others. An open network is normal in the security column too.
  for (const Case& c : {Case{u"Open", 0, text}, Case{u"Open", 4, text}, Case{u"Locked", 0, red}, Case{u"Locked", 4, red},
                        Case{u"Locked", 2, text}, Case{u"Locked", 5, text}}) {
    const Drawn d = DrawCell(canvas.dc, rowOf(c.row), c.column, RECT{0, 0, 50, 16});
    // The three answers form a chain: the control sends the item stage only if the first answer
    // asks for it, and the subitem stage only if the second does. A wrong answer early on would
    // leave the cells without their colours.
    EXPECT_EQ(d.prePaint, CDRF_NOTIFYITEMDRAW);
    EXPECT_EQ(d.itemPrePaint, CDRF_NOTIFYSUBITEMDRAW);
    EXPECT_EQ(d.cellPrePaint, CDRF_DODEFAULT);
    EXPECT_EQ(d.cd.clrText, c.colour) << Utf16ToUtf8(c.row) << " column " << c.column;
    EXPECT_EQ(d.cd.clrTextBk, GetSysColor(COLOR_WINDOW));
  }
  // Gone from the scan: grey everywhere, the red name included, and no bar.
  Tick({open});
  // Columns 0 and 4 were red and column 1 had a bar while the network was heard; column 9 stands
  // for the plain ones. Grey has to win over all of these.
  for (int column : {0, 1, 4, 9}) {
    const Drawn d = DrawCell(canvas.dc, rowOf(u"Locked"), column, RECT{0, 0, 50, 16});
    EXPECT_EQ(d.cd.clrText, grey) << column;
    if (column == 1) {
      EXPECT_EQ(d.cd.nmcd.rc.left, 0) << "no bar, no shift";
    }
  }
  EXPECT_EQ(canvas.At(2, 14), kWhite);

  // The notification the list answers with 1, whatever it is.
  NMHDR other{List(), IDC_LIST, static_cast<UINT>(-50)};
  EXPECT_EQ(page->SendMessage(WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&other)), 1);
}

// The star of the associated network, for the font sizes of the three stars.
TEST_F(ListTest, TheStarSitsAtTheCellsLeftEdgeCentredOnTheFontSize) {
  CreatePage();
  const SCAN_ENTRY home = Network(1, u"Home", -50, 6);
  const SCAN_ENTRY other = Network(2, u"Other", -50, 6);
  Tick({home, other});
  const int homeRow = Cell(0, 0) == CString(u"Home") ? 0 : 1;
  struct Case {
    int fontSize, star, offset;
  };
  // The offset is half the difference between font size and star size, with the fraction dropped
  // towards zero. Size 12 gives (12 - 10) / 2 = 1, and size 17 gives (17 - 18) / 2 = 0, so a star
  // larger than the font starts at the cell's top.
  for (const Case& c : {Case{12, 10, 1}, Case{14, 14, 0}, Case{17, 18, 0}, Case{20, 18, 1}, Case{10, 10, 0}}) {
    g_Settings.SetValue(CSettings::FontSize, static_cast<DWORD>(c.fontSize));
    radio->associated = AddressOf(home);
    Canvas canvas(80, 40);
    // The cell is exactly one font size high and stands away from the canvas edges, which leaves
    // white pixels around the star to probe.
    const RECT cell{6, 10, 56, 10 + c.fontSize};
    const Drawn d = DrawCell(canvas.dc, homeRow, 0, cell);
    const int x = cell.left, y = cell.top + c.offset;
    EXPECT_EQ(canvas.At(x, y), kStarColour) << "top-left, size " << c.fontSize;
    EXPECT_EQ(canvas.At(x + c.star - 1, y + c.star - 1), kStarColour) << "bottom-right, size " << c.fontSize;
    EXPECT_EQ(canvas.At(x + c.star, y), kWhite) << "star size " << c.star;
    EXPECT_EQ(canvas.At(x, y + c.star), kWhite);
    if (c.offset > 0) {
      EXPECT_EQ(canvas.At(x, y - 1), kWhite);
    }
    // Two pixels separate the star from the text. At size 12 the text starts at 6 + 10 + 2 = 18.
    EXPECT_EQ(d.cd.nmcd.rc.left, cell.left + c.star + 2) << "the name follows the star";

    Canvas none(80, 40);
    const Drawn n = DrawCell(none.dc, 1 - homeRow, 0, cell);
    EXPECT_EQ(none.At(x, y), kWhite) << "no star for another network";
    EXPECT_EQ(n.cd.nmcd.rc.left, cell.left);
  }
  // The association query failing: no star anywhere.
  g_Settings.SetStringValue(CSettings::Adapter, u"NOSUCH1");
  // The radio still names the home network as associated, so the star can be missing here only
  // because the query through the adapter fails.
  Canvas canvas(80, 40);
  DrawCell(canvas.dc, homeRow, 0, RECT{6, 10, 56, 30});
  EXPECT_EQ(canvas.At(6, 10), kWhite);
}

// The bar's columns: the expected colour of column i of n, or white for none (column 0).
struct BarCase {
  int size;
  LONG rssi;
  // The number of columns in the fill colour, counted from column 0; columns from this index on
  // are drawn as empty.
  int filled;
  // Column indexes that take the separator colour whether they lie in the filled part or not.
  std::vector<int> separators;
};

// The bar is a staircase: column i stands at left + 1 + i and is i pixels high, growing up from
// the row above bottom. With bottom 35, column 5 covers rows 30 to 34 and row 29 is white again.
void ExpectBar(const Canvas& canvas, int left, int bottom, const BarCase& c) {
  const int n = c.size;
  for (int i = 0; i < n; ++i) {
    const int x = left + 1 + i;
    COLORREF want = i < c.filled ? kBarFill : kBarEmpty;
    if (std::find(c.separators.begin(), c.separators.end(), i) != c.separators.end()) want = kBarSeparator;
    if (i == 0) {
      EXPECT_EQ(canvas.At(x, bottom - 1), kWhite) << "column 0 is empty";
      // A column of height 0 has no top pixel; the checks below would look at row bottom, which is
      // outside the bar.
      continue;
    }
    EXPECT_EQ(canvas.At(x, bottom - 1), want) << "size " << c.size << " rssi " << c.rssi << " column " << i;
    EXPECT_EQ(canvas.At(x, bottom - i), want) << "column " << i << " is " << i << " pixels high";
    EXPECT_EQ(canvas.At(x, bottom - 1 - i), kWhite) << "column " << i << " stops there";
  }
  EXPECT_EQ(canvas.At(left, bottom - 1), kWhite);
  EXPECT_EQ(canvas.At(left + n + 1, bottom - 1), kWhite) << "nothing right of the last column";
}

TEST_F(ListTest, SignalBarFillAndSeparators) {
  CreatePage();
  // The fill runs linearly from -90 (none) to -10 (all) and is clamped outside that range: 12 x (1
  // - 40 / 80) = 6 at -50. Separators step by 3, 4 or 5 depending on the size.
  const BarCase cases[] = {
      {12, -50, 6, {3, 6, 9}},     // the fill ends on a separator: columns 7 and 8 are empty
      {12, -5, 12, {3, 6, 9}},     // stronger than -10 fills it
      {12, -95, 0, {3, 6, 9}},     // weaker than -90 leaves it empty
      {14, -30, 11, {4, 8, 12}},   // 14 - 20 x 0.0125 x 14 = 10.5, rounded up
      {20, -70, 5, {5, 10, 15}},   // 20 x (1 - 60 / 80)
      {13, -10, 13, {3, 6, 9}},    // the last column (12) is never a separator
      {17, -90, 0, {5, 10, 15}},
  };
  CListCtrlEx& list = page->GetListCtrl();
  for (const BarCase& c : cases) {
    Canvas canvas(60, 40);
    // The box is two pixels wider than the bar, one blank pixel on either side. Its width sets how
    // many columns are drawn; the size argument sets the separator step.
    list.DrawSignalBar(&canvas.dc, 10, 5, 10 + c.size + 2, 35, c.size, c.rssi);
    ExpectBar(canvas, 10, 35, c);
  }
}

TEST_F(ListTest, TheSignalCellDrawsTheBarAndMovesItsTextPastIt) {
  CreatePage();
  Tick({Network(1, u"Home", -50)});
  g_Settings.SetValue(CSettings::FontSize, 12);
  Canvas canvas(80, 40);
  const RECT cell{20, 4, 60, 20};
  const Drawn d = DrawCell(canvas.dc, 0, 1, cell);
  // The bar has as many columns as the font size plus its two blank pixels, and the text begins
  // right after that, at 34.
  EXPECT_EQ(d.cd.nmcd.rc.left, 20 + 12 + 2);
  EXPECT_EQ(d.cd.nmcd.rc.right, 60);
  ExpectBar(canvas, 20, 20, BarCase{12, -50, 6, {3, 6, 9}});
}

// The width table for every size of the slider.
TEST_F(ListTest, FontAndColumnWidthsFollowTheSize) {
  // Row f - 10 holds the widths for size f. Column 0 is five times the size and column 5 nine
  // times; fractions are dropped, as in column 4, where 3.5 x 11 = 38.5 gives 38.
  const int widths[11][10] = {
      {50, 35, 30, 40, 35, 90, 40, 40, 100, 100},   {55, 37, 33, 44, 38, 99, 44, 44, 110, 110},
      {60, 40, 36, 48, 42, 108, 48, 48, 120, 120},  {65, 42, 39, 52, 45, 117, 52, 52, 130, 130},
      {70, 45, 42, 56, 49, 126, 56, 56, 140, 140},  {75, 47, 45, 60, 52, 135, 60, 60, 150, 150},
      {80, 50, 48, 64, 56, 144, 64, 64, 160, 160},  {85, 52, 51, 68, 59, 153, 68, 68, 170, 170},
      {90, 54, 54, 72, 63, 162, 72, 72, 180, 180},  {95, 57, 57, 76, 66, 171, 76, 76, 190, 190},
      {100, 59, 60, 80, 70, 180, 80, 80, 200, 200},
  };
  g_Settings.SetValue(CSettings::FontSize, 12);
  CreatePage();
  CListCtrlEx& list = page->GetListCtrl();
  auto check = [&](int f) {
    for (int column = 0; column < 10; ++column)
      EXPECT_EQ(list.GetColumnWidth(column), widths[f - 10][column]) << "size " << f << " column " << column;
    LOGFONTW lf{};
    ASSERT_NE(list.GetFont(), nullptr);
    list.GetFont()->GetLogFont(&lf);
    // A positive height is the height of the whole character cell; a negative one would mean the
    // characters without their internal leading.
    EXPECT_EQ(lf.lfHeight, f);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Tahoma");
  };
  check(12);
  for (int f = 10; f <= 20; ++f) {
    page->SetListFontSize(f);
    // Setting the size leaves the widths alone until the page paints, so the previous size still
    // applies. For f = 10 that is the 12 the page was created with, 60 wide, and the table would
    // be indexed at -1.
    EXPECT_EQ(list.GetColumnWidth(0), f == 10 ? 60 : widths[f - 11][0]) << "nothing changes before the repaint";
    page->Invalidate();
    RunFor(10);
    check(f);
  }
}

TEST_F(ListTest, AStoredSizeOutsideTheSliderGivesTwelveToTheFontAndWidths) {
  // 9 and 21 are the nearest values outside the range of 10 to 20. The other two are huge when
  // read as unsigned, and the last is negative when read as signed.
  for (DWORD stored : {DWORD{9}, DWORD{21}, DWORD{2147483647u}, static_cast<DWORD>(-5)}) {
    g_Settings.SetValue(CSettings::FontSize, stored);
    CreatePage();
    EXPECT_EQ(page->GetListCtrl().GetColumnWidth(5), 108) << stored;
    // The size is taken up when the page is created, so each pass needs a new page, and the old
    // window has to go first.
    page->DestroyWindow();
    page.reset();
  }
}

// The cells use the stored size unchecked; a row painted with the extremes must come back with
// every pixel as the rule gives it and nothing computed out of range (run under the sanitizers).
TEST_F(ListTest, RowsPaintWithStoredSizesFarOutsideTheRange) {
  CreatePage();
  const SCAN_ENTRY home = Network(1, u"Home", -67, 6);
  radio->associated = AddressOf(home);
  Tick({home});
  // Cell rectangles are relative to the list while the pixels are read from the screen. Adding the
  // window's corner is right only as long as the list has no border.
  const RECT listRect = [&] {
    RECT r;
    ::GetWindowRect(List(), &r);
    return r;
  }();
  for (DWORD stored : {DWORD{2147483647u}, static_cast<DWORD>(-5), DWORD{0x80000000u}}) {
    g_Settings.SetValue(CSettings::FontSize, stored);
    ::InvalidateRect(List(), nullptr, TRUE);
    RunFor(10);
    // The stored bits read as a signed number, the way the cells see them: INT_MAX, -5 and
    // INT_MIN.
    const int s = static_cast<int>(stored);
    // The row's cells, from the list itself.
    CRect name, signal;
    ASSERT_TRUE(page->GetListCtrl().GetSubItemRect(0, 0, LVIR_BOUNDS, name));
    ASSERT_TRUE(page->GetListCtrl().GetSubItemRect(0, 1, LVIR_BOUNDS, signal));
    const int top = listRect.top + name.top;
    if (s == -5) {
      // The 10-pixel star starts 7 pixels above the cell: its lower three rows show.
      EXPECT_EQ(ScreenPixel(listRect.left + name.left, top), kStarColour);
      // The offset is (-5 - 10) / 2 = -7 after truncation, so the star covers rows -7 to 2 of the
      // cell. Row 2 at column 9 is its bottom-right corner.
      EXPECT_EQ(ScreenPixel(listRect.left + name.left + 9, top + 2), kStarColour);
      EXPECT_NE(ScreenPixel(listRect.left + name.left, top + 3), kStarColour);
    } else {
      EXPECT_NE(ScreenPixel(listRect.left + name.left, top + 1), kStarColour) << "the star lies far below";
    }
    if (s == 2147483647) {
      // Columns of the bar fill the whole signal cell, a separator every fifth.
      const int bottom = listRect.top + signal.bottom;
      // At -67 the fill is 23/80 of some two billion columns, so all that fit into the cell are
      // filled. Offset 2 is column 1, and offset 6 is column 5, the first separator.
      EXPECT_EQ(ScreenPixel(listRect.left + signal.left + 2, bottom - 1), kBarFill);
      EXPECT_EQ(ScreenPixel(listRect.left + signal.left + 6, bottom - 1), kBarSeparator);
      EXPECT_EQ(ScreenPixel(listRect.left + signal.right - 2, bottom - 1), kBarFill);
      EXPECT_EQ(ScreenPixel(listRect.left + signal.right - 2, top), kBarFill) << "as high as the row";
    } else {
      EXPECT_NE(ScreenPixel(listRect.left + signal.left + 2, listRect.top + signal.bottom - 1), kBarFill)
          << "no columns for a size below zero";
    }
  }
  // The bar alone, at the edges of the coordinates.
  Canvas canvas(40, 40);
  // Adding even a small width to this left edge would pass INT_MAX, so the arithmetic has to be
  // wider than int.
  page->GetListCtrl().DrawSignalBar(&canvas.dc, INT_MAX - 10, 0, INT_MAX, 40, INT_MAX, -50);
  EXPECT_EQ(canvas.At(39, 39), kWhite) << "the box starts right of the canvas";
  // The box is 4294967295 wide, and the column at x = 20 has index 2147483667, which no longer
  // fits an int.
  page->GetListCtrl().DrawSignalBar(&canvas.dc, INT_MIN, 0, INT_MAX, 40, INT_MAX, INT_MIN);
  EXPECT_EQ(canvas.At(20, 39), kBarEmpty) << "the signal INT_MIN leaves it empty";
  EXPECT_EQ(canvas.At(20, 0), kBarEmpty) << "columns billions of pixels high";
  // The canvas is reused, so the pixel at x = 20 has to change from the empty colour to the fill.
  page->GetListCtrl().DrawSignalBar(&canvas.dc, 0, 0, INT_MAX, 40, INT_MIN, -50);
  EXPECT_EQ(canvas.At(20, 39), kBarFill) << "column 19 of a half-filled bar";
  EXPECT_EQ(canvas.At(19, 39), kBarSeparator) << "column 18: a size below 14 steps by 3";
}

}  // namespace
