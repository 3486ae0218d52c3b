// The report list with owner data: which cells it asks for, the custom-draw protocol, what it draws
// from the handler's answers, taps, scrolling and the item count.
#include <algorithm>
#include <set>
#include <utility>

#include "tests/platform/ui/controls/controls_test_util.h"

namespace {

struct DrawCall {
  DWORD stage;
  DWORD_PTR item;
  int subItem;
  bool operator==(const DrawCall&) const = default;
};

class ListTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    hook = [this](HWND h, UINT m, WPARAM, LPARAM l) -> LRESULT {
      if (h != parent || m != WM_NOTIFY) return kNotHandled;
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      if (hdr->code == LVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(l);
        asked.emplace(info->item.iItem, info->item.iSubItem);
        const std::u16string text = u"R" + Number(info->item.iItem) + u"C" + Number(info->item.iSubItem);
        WideCopyTo(info->item.pszText, info->item.cchTextMax, text);
        return 0;
      }
      if (hdr->code == NM_CUSTOMDRAW) {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(l);
        draws.push_back({cd->nmcd.dwDrawStage, cd->nmcd.dwItemSpec, cd->iSubItem});
        return onDraw ? onDraw(cd) : CDRF_DODEFAULT;
      }
      if (hdr->code == NM_CLICK) clicks.push_back(*reinterpret_cast<NMITEMACTIVATE*>(l));
      if (hdr->code == NM_DBLCLK) doubleClicks.push_back(*reinterpret_cast<NMITEMACTIVATE*>(l));
      return 0;
    };
  }

  HWND MakeList(int width, int height, int columns, int columnWidth) {
    HWND list = Control(WC_LISTVIEW, u"List", LVS_REPORT | LVS_OWNERDATA, 0, 0, width, height, 1018);
    for (int i = 0; i < columns; ++i) {
      const std::u16string heading = u"H" + Number(i);
      LVCOLUMNW c;
      c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
      c.cx = columnWidth;
      c.pszText = const_cast<LPWSTR>(heading.c_str());
      EXPECT_EQ(SendMessage(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c)), i);
    }
    return list;
  }
  void Paint() {
    asked.clear();
    draws.clear();
    WindowSystem::PumpPending();
  }
  std::set<int> AskedRows() const {
    std::set<int> rows;
    for (const auto& a : asked) rows.insert(a.first);
    return rows;
  }
  static std::set<int> Range(int from, int to) {
    std::set<int> s;
    for (int i = from; i < to; ++i) s.insert(i);
    return s;
  }
  static std::u16string Number(int n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  }
  static void WideCopyTo(LPWSTR dst, int max, const std::u16string& s) {
    if (!dst || max <= 0) return;
    const std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(max - 1));
    std::copy_n(s.begin(), n, dst);
    dst[n] = 0;
  }
  static RECT ItemRect(HWND list, int item) {
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    return r;
  }

  std::set<std::pair<int, int>> asked;
  std::vector<DrawCall> draws;
  std::vector<NMITEMACTIVATE> clicks;
  std::vector<NMITEMACTIVATE> doubleClicks;
  std::function<LRESULT(NMLVCUSTOMDRAW*)> onDraw;
};

TEST_F(ListTest, AsksOnlyForTheCellsOfVisibleRows) {
  HWND list = MakeList(200, 100, 2, 60);
  SendMessage(list, LVM_SETITEMCOUNT, 1000, 0);
  Paint();
  const int perPage = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(perPage, 2);
  const RECT first = ItemRect(list, 0);
  const int rowHeight = RectHeight(first);
  // A partly shown last row is visible too.
  const int shown = (100 - first.top + rowHeight - 1) / rowHeight;
  EXPECT_EQ(AskedRows(), Range(0, shown));
  EXPECT_EQ(asked.size(), static_cast<std::size_t>(2 * shown)) << "both columns of each visible row";

  SendMessage(list, LVM_ENSUREVISIBLE, 500, 0);
  const int top = static_cast<int>(SendMessage(list, LVM_GETTOPINDEX, 0, 0));
  EXPECT_EQ(top, 500 - perPage + 1);
  Paint();
  EXPECT_EQ(AskedRows(), Range(top, top + shown));

  // Dragging the rows up by two rows' height scrolls two rows and is no tap.
  const POINT from = ScreenOf(list, 50, first.top + 3 * rowHeight);
  DeviceInput::StylusDown(from.x, from.y);
  DeviceInput::StylusMove(from.x, from.y - 2 * rowHeight);
  DeviceInput::StylusUp(from.x, from.y - 2 * rowHeight);
  Paint();
  EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), top + 2);
  EXPECT_EQ(AskedRows(), Range(top + 2, top + 2 + shown));
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ListTest, ScrollBarsAppearForWhatDoesNotFitAndScrollTheRows) {
  HWND list = MakeList(200, 100, 3, 100);  // 300 pixels of columns in 200
  SendMessage(list, LVM_SETITEMCOUNT, 3, 0);
  HWND hbar = nullptr, vbar = nullptr;
  for (HWND c = GetWindow(list, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c)) ((GetWindowLong(c, GWL_STYLE) & SBS_VERT) ? vbar : hbar) = c;
  ASSERT_NE(hbar, nullptr);
  EXPECT_EQ(vbar, nullptr) << "three rows fit";
  RECT bar;
  GetWindowRect(hbar, &bar);
  RECT box;
  GetWindowRect(list, &box);
  EXPECT_EQ(bar.bottom, box.bottom);
  EXPECT_EQ(RectWidth(bar), 200);

  // The bar's right arrow moves the rows left; the header moves with them.
  TapOn(hbar, 195, 5);
  Paint();
  EXPECT_LT(ItemRect(list, 0).left, 0);
  SendMessage(list, LVM_SCROLL, 1000, 0);
  EXPECT_EQ(ItemRect(list, 0).left, -100) << "no further than the last column's right edge";

  SendMessage(list, LVM_SETITEMCOUNT, 100, 0);
  for (HWND c = GetWindow(list, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c) && (GetWindowLong(c, GWL_STYLE) & SBS_VERT)) vbar = c;
  ASSERT_NE(vbar, nullptr);
  GetWindowRect(vbar, &bar);
  TapOn(vbar, 5, RectHeight(bar) - 3);  // the down arrow
  WindowSystem::PumpPending();
  EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 1);
}

TEST_F(ListTest, CustomDrawStagesArriveInOrderForEachRowAndCell) {
  HWND list = MakeList(200, 100, 2, 60);
  SendMessage(list, LVM_SETITEMCOUNT, 2, 0);
  struct Case {
    LRESULT prePaint;
    LRESULT itemPrePaint;
    std::vector<DrawCall> expected;
  };
  const DWORD sub = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
  const std::vector<Case> cases = {
      {CDRF_DODEFAULT, CDRF_DODEFAULT, {{CDDS_PREPAINT, 0, 0}}},
      {CDRF_NOTIFYITEMDRAW, CDRF_DODEFAULT, {{CDDS_PREPAINT, 0, 0}, {CDDS_ITEMPREPAINT, 0, 0}, {CDDS_ITEMPREPAINT, 1, 0}}},
      {CDRF_NOTIFYITEMDRAW,
       CDRF_NOTIFYSUBITEMDRAW,
       {{CDDS_PREPAINT, 0, 0}, {CDDS_ITEMPREPAINT, 0, 0}, {sub, 0, 0}, {sub, 0, 1},
        {CDDS_ITEMPREPAINT, 1, 0}, {sub, 1, 0}, {sub, 1, 1}}},
      {CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT,
       CDRF_SKIPDEFAULT,
       {{CDDS_PREPAINT, 0, 0}, {CDDS_ITEMPREPAINT, 0, 0}, {CDDS_ITEMPREPAINT, 1, 0}, {CDDS_POSTPAINT, 0, 0}}},
  };
  for (const Case& c : cases) {
    onDraw = [&](NMLVCUSTOMDRAW* cd) -> LRESULT {
      const DWORD stage = cd->nmcd.dwDrawStage;
      if (stage == CDDS_PREPAINT) return c.prePaint;
      if (stage == CDDS_ITEMPREPAINT) return c.itemPrePaint;
      return CDRF_DODEFAULT;
    };
    InvalidateRect(list, nullptr, FALSE);
    Paint();
    EXPECT_EQ(draws, c.expected) << "answers " << c.prePaint << ", " << c.itemPrePaint;
    // A row skipped by its handler is drawn by the handler alone: its texts are never asked for.
    if (c.itemPrePaint == CDRF_SKIPDEFAULT) {
      EXPECT_TRUE(asked.empty());
    }
  }
}

TEST_F(ListTest, DrawsTheHandlersColoursInTheRectangleItNarrowed) {
  HWND list = MakeList(200, 100, 2, 80);
  SendMessage(list, LVM_SETITEMCOUNT, 1, 0);
  const COLORREF green = RGB(0, 200, 0), blue = RGB(0, 0, 255), red = RGB(255, 0, 0);
  const int mark = 20;
  onDraw = [&](NMLVCUSTOMDRAW* cd) -> LRESULT {
    const DWORD stage = cd->nmcd.dwDrawStage;
    if (stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (stage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
    if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && cd->iSubItem == 0) {
      // Like the list's star: drawn by the handler, then the text moves right of it.
      RECT star{cd->nmcd.rc.left, cd->nmcd.rc.top, cd->nmcd.rc.left + mark, cd->nmcd.rc.bottom};
      HBRUSH b = CreateSolidBrush(blue);
      FillRect(cd->nmcd.hdc, &star, b);
      DeleteObject(b);
      cd->nmcd.rc.left += mark;
      cd->clrText = red;
      cd->clrTextBk = green;
    }
    return CDRF_DODEFAULT;
  };
  Paint();
  const RECT row = ItemRect(list, 0);
  const POINT origin = ScreenOf(list, 0, 0);
  auto area = [&](int l, int r) {
    return RECT{origin.x + l, origin.y + row.top, origin.x + r, origin.y + row.bottom};
  };
  const RECT starArea = area(0, mark);
  EXPECT_EQ(CountScreen(starArea, [&](COLORREF c) { return c != blue; }), 0) << "the handler's drawing stays";
  EXPECT_EQ(ScreenPixel(origin.x + mark, origin.y + row.top), green) << "background from the narrowed left edge";
  EXPECT_EQ(ScreenPixel(origin.x + 79, origin.y + row.bottom - 1), green);
  EXPECT_GT(CountScreen(area(mark, 80), Reddish), 5) << "the text in the handler's colour";
  EXPECT_EQ(CountScreen(area(mark, mark + 2), Reddish), 0) << "the text starts inside the narrowed rectangle";
  // The other column keeps the list's own colours.
  EXPECT_EQ(ScreenPixel(origin.x + 81, origin.y + row.top), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(CountScreen(area(80, 160), Reddish), 0);
  EXPECT_GT(CountScreen(area(80, 160), [](COLORREF c) { return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90; }), 0);
}

TEST_F(ListTest, CellsDrawInAFontTheHandlerSelectsWithNewFont) {
  HWND list = MakeList(200, 100, 2, 80);
  HFONT big = MakeFont(20, FW_BOLD);
  SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
  SendMessage(list, LVM_SETITEMCOUNT, 1, 0);
  onDraw = [&](NMLVCUSTOMDRAW* cd) -> LRESULT {
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
    if (cd->iSubItem != 1) return CDRF_DODEFAULT;
    SelectObject(cd->nmcd.hdc, font);  // the fixture's 12-pixel font
    return CDRF_NEWFONT;
  };
  Paint();
  const RECT row = ItemRect(list, 0);
  const POINT o = ScreenOf(list, 0, 0);
  auto inkHeight = [&](int l, int r) {
    int top = 1 << 20, bottom = -1;
    for (int y = o.y + row.top; y < o.y + row.bottom; ++y)
      for (int x = o.x + l; x < o.x + r; ++x)
        if (const COLORREF c = ScreenPixel(x, y); GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90)
          top = std::min(top, y), bottom = std::max(bottom, y);
    return bottom - top;
  };
  EXPECT_LT(inkHeight(80, 160), inkHeight(0, 80) - 3) << "R0C1 in the handler's smaller font, R0C0 in the list's";
  SendMessage(list, WM_SETFONT, 0, FALSE);
  DeleteObject(big);
}

TEST_F(ListTest, TapsReportTheRowAndThePointAndMinusOneBelowTheRows) {
  HWND list = MakeList(200, 150, 2, 60);
  SendMessage(list, LVM_SETITEMCOUNT, 3, 0);
  Paint();
  const RECT r0 = ItemRect(list, 0);
  const int h = RectHeight(r0);
  struct Case {
    POINT at;
    int item;
  };
  const std::vector<Case> cases = {
      {{10, static_cast<int>(r0.top) + 2}, 0},
      {{100, static_cast<int>(r0.top) + h + h / 2}, 1},
      {{10, static_cast<int>(r0.top) + 3 * h + 1}, -1},   // below the last row
      {{150, static_cast<int>(r0.top) + 2}, -1},          // beside the columns
  };
  for (const Case& c : cases) {
    clicks.clear();
    TapOn(list, c.at.x, c.at.y);
    WindowSystem::PumpPending();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].iItem, c.item);
    EXPECT_EQ(clicks[0].ptAction.x, c.at.x);
    EXPECT_EQ(clicks[0].ptAction.y, c.at.y);
    EXPECT_EQ(clicks[0].hdr.idFrom, 1018u);
  }
  clicks.clear();
  TapOn(list, 10, 2);  // a heading
  WindowSystem::PumpPending();
  EXPECT_TRUE(clicks.empty()) << "headings do nothing when tapped";

  TapOn(list, 20, r0.top + h + 3);
  TapOn(list, 21, r0.top + h + 4);
  WindowSystem::PumpPending();
  ASSERT_EQ(clicks.size(), 1u);
  ASSERT_EQ(doubleClicks.size(), 1u) << "the second tap of a double tap";
  EXPECT_EQ(doubleClicks[0].iItem, 1);
}

TEST_F(ListTest, SettingTheItemCountDrawsEveryRowAgain) {
  HWND list = MakeList(200, 150, 1, 60);
  SendMessage(list, LVM_SETITEMCOUNT, 5, 0);
  Paint();
  EXPECT_EQ(AskedRows(), Range(0, 5));
  Paint();
  EXPECT_TRUE(asked.empty()) << "nothing redrawn without a reason";
  SendMessage(list, LVM_SETITEMCOUNT, 5, 0);  // same count: the data behind the rows changed
  Paint();
  EXPECT_EQ(AskedRows(), Range(0, 5));
  SendMessage(list, LVM_SETITEMCOUNT, 7, LVSICF_NOINVALIDATEALL);
  Paint();
  EXPECT_EQ(AskedRows(), Range(5, 7)) << "only the new rows when the caller says so";
  SendMessage(list, LVM_REDRAWITEMS, 2, 3);
  Paint();
  EXPECT_EQ(AskedRows(), Range(2, 4));
  EXPECT_TRUE(SendMessage(list, LVM_DELETEALLITEMS, 0, 0));
  Paint();
  EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_TRUE(asked.empty());
  const POINT origin = ScreenOf(list, 0, 0);
  EXPECT_EQ(CountScreen(RECT{origin.x, origin.y + 20, origin.x + 60, origin.y + 100},
                        [](COLORREF c) { return c != GetSysColor(COLOR_WINDOW); }),
            0)
      << "the rows are wiped";
}

TEST_F(ListTest, RowHeightFollowsTheFontAndTheTextsAreReadThroughTheParent) {
  HWND list = MakeList(200, 150, 2, 60);
  SendMessage(list, LVM_SETITEMCOUNT, 4, 0);
  const int small = RectHeight(ItemRect(list, 0));
  HFONT big = MakeFont(20, FW_BOLD);
  SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  const RECT r1 = ItemRect(list, 1);
  EXPECT_GE(RectHeight(r1), 20);
  EXPECT_EQ(RectHeight(r1) - small, 8);
  EXPECT_EQ(r1.top, ItemRect(list, 0).bottom);
  EXPECT_EQ(SendMessage(list, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(big));

  char16_t buffer[4] = {};
  LVITEMW item;
  item.iSubItem = 1;
  item.pszText = buffer;
  item.cchTextMax = 4;
  EXPECT_EQ(SendMessage(list, LVM_GETITEMTEXTW, 3, reinterpret_cast<LPARAM>(&item)), 3);
  EXPECT_EQ(std::u16string(buffer), u"R3C");
  EXPECT_EQ(SendMessage(list, LVM_GETITEMTEXTW, 4, reinterpret_cast<LPARAM>(&item)), 0) << "no such row";
  SendMessage(list, WM_SETFONT, 0, FALSE);
  DeleteObject(big);
}

// Reading a cell into the caller's buffer, whatever the owner does with the request: the text is
// never longer than the list's own buffer would hold when the owner writes it, nor than the
// caller's, and always terminated.
TEST_F(ListTest, ReadTextsAreBoundedAndTerminatedWhateverTheOwnerWrites) {
  enum class Owner { Nothing, IntoBuffer, Unterminated, OwnPointer };
  struct Case {
    Owner owner;
    int capacity;
    std::size_t length;
  };
  static const std::u16string kLong(300, u'w');
  const Case cases[] = {
      {Owner::Nothing, 8, 0},        {Owner::IntoBuffer, 8, 7},  {Owner::IntoBuffer, 512, 259},
      {Owner::Unterminated, 8, 7},   {Owner::OwnPointer, 8, 7},  {Owner::OwnPointer, 512, 300},
  };
  HWND list = MakeList(200, 150, 1, 60);
  SendMessage(list, LVM_SETITEMCOUNT, 1, 0);
  for (const Case& c : cases) {
    hook = [&c](HWND, UINT m, WPARAM, LPARAM l) -> LRESULT {
      if (m != WM_NOTIFY || reinterpret_cast<NMHDR*>(l)->code != LVN_GETDISPINFOW) return kNotHandled;
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(l)->item;
      switch (c.owner) {
        case Owner::Nothing: break;
        case Owner::IntoBuffer: WideCopyTo(item.pszText, item.cchTextMax, kLong); break;
        case Owner::Unterminated: std::fill_n(item.pszText, item.cchTextMax, u'u'); break;
        case Owner::OwnPointer: item.pszText = const_cast<LPWSTR>(kLong.c_str()); break;
      }
      return 0;
    };
    std::u16string buffer(static_cast<std::size_t>(c.capacity), u'x');
    LVITEMW item;
    item.iSubItem = 0;
    item.pszText = buffer.data();
    item.cchTextMax = c.capacity;
    EXPECT_EQ(SendMessage(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item)), static_cast<LRESULT>(c.length))
        << static_cast<int>(c.owner) << " into " << c.capacity;
    EXPECT_EQ(std::char_traits<char16_t>::length(buffer.c_str()), c.length) << static_cast<int>(c.owner);
  }
  hook = nullptr;
}

// While it paints, the list asks every cell in a buffer as clear as a new one, whatever the cells
// before wrote there: long texts, short ones, and an answer of the owner's own after scribbling.
TEST_F(ListTest, EveryCellIsAskedInAClearBuffer) {
  static const std::u16string kOwn = u"own";
  HWND list = MakeList(300, 150, 3, 90);
  SendMessage(list, LVM_SETITEMCOUNT, 4, 0);
  int requests = 0, unclear = 0;
  hook = [&](HWND, UINT m, WPARAM, LPARAM l) -> LRESULT {
    if (m != WM_NOTIFY || reinterpret_cast<NMHDR*>(l)->code != LVN_GETDISPINFOW) return kNotHandled;
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(l)->item;
    ++requests;
    if (std::any_of(item.pszText, item.pszText + item.cchTextMax, [](char16_t c) { return c != 0; })) ++unclear;
    switch (item.iSubItem) {
      case 0: WideCopyTo(item.pszText, item.cchTextMax, std::u16string(40 + 10 * item.iItem, u'L')); break;
      case 1: WideCopyTo(item.pszText, item.cchTextMax, u"s"); break;
      default:
        std::fill_n(item.pszText, item.cchTextMax, u'x');
        item.pszText = const_cast<LPWSTR>(kOwn.c_str());
        break;
    }
    return 0;
  };
  Paint();
  hook = nullptr;
  EXPECT_EQ(requests, 12);
  EXPECT_EQ(unclear, 0);
}

TEST_F(ListTest, ColumnsKeepTheirWidthsAndHeadings) {
  HWND list = MakeList(200, 150, 3, 40);
  EXPECT_TRUE(SendMessage(list, LVM_SETCOLUMNWIDTH, 1, 75));
  EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0), 75);
  EXPECT_FALSE(SendMessage(list, LVM_SETCOLUMNWIDTH, 9, 75));
  char16_t heading[8] = {};
  LVCOLUMNW c;
  c.mask = LVCF_TEXT | LVCF_WIDTH;
  c.pszText = heading;
  c.cchTextMax = 8;
  EXPECT_TRUE(SendMessage(list, LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&c)));
  EXPECT_EQ(std::u16string(heading), u"H2");
  EXPECT_EQ(c.cx, 40);
  SendMessage(list, LVM_SETITEMCOUNT, 1, 0);
  RECT cell{LVIR_BOUNDS, 2, 0, 0};
  ASSERT_TRUE(SendMessage(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)));
  EXPECT_EQ(cell.left, 115);
  EXPECT_EQ(cell.right, 155);
}

// A desktop's keyboard and wheel: the arrows move the keyboard's row (scrolling it into view),
// Enter taps it, and a notch of the wheel scrolls three rows.
TEST_F(ListTest, KeysMoveTheRowAndEnterTapsItAndTheWheelScrolls) {
  HWND list = MakeList(200, 100, 2, 60);
  SendMessage(list, LVM_SETITEMCOUNT, 30, 0);
  Paint();
  SetFocus(list);
  const int perPage = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(perPage, 1);
  struct Case {
    std::vector<UINT> keys;
    int item;  // the row Enter then taps
    int top;   // the first row shown
  };
  const std::vector<Case> cases = {
      {{VK_DOWN}, 0, 0},                                   // the first arrow takes the top row
      {{VK_DOWN, VK_DOWN, VK_UP}, 1, 0},
      {{VK_UP}, 0, 0},                                     // never above the first
      {{VK_END}, 29, 30 - perPage},                        // scrolled into view
      {{VK_DOWN}, 29, 30 - perPage},                       // never below the last
      {{VK_HOME, VK_NEXT}, perPage, 1},
  };
  for (const Case& c : cases) {
    for (const UINT vk : c.keys) DeviceInput::Key(vk, false);
    clicks.clear();
    DeviceInput::Key(VK_RETURN, false);
    Paint();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].iItem, c.item);
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), c.top);
    // The tap is where the stylus would make it: on that row.
    LVHITTESTINFO hit;
    hit.pt = clicks[0].ptAction;
    EXPECT_EQ(SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), c.item);
  }
  SendMessage(list, LVM_ENSUREVISIBLE, 0, FALSE);
  POINT at{20, 50};
  ClientToScreen(list, &at);
  DeviceInput::Wheel(at.x, at.y, -WHEEL_DELTA);  // towards the user: down the list
  Paint();
  EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 3);
  DeviceInput::Wheel(at.x, at.y, 2 * WHEEL_DELTA);
  Paint();
  EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 0);
}

}  // namespace
