// The text host's parts that need no terminal: reading a list view from outside and laying its
// rows out as a screen or a pipe block.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <map>

#include "platform/base/ustring.h"
#include "platform/host/text/host.h"
#include "platform/host/text/list_reader.h"
#include "platform/host/options.h"
#include "platform/host/text/output.h"
#include "platform/host/text/render.h"
#include "platform/ui/controls/commctrl.h"
#include "tests/platform/host/screen_of.h"
#include "tests/platform/ui/ui_test_util.h"

namespace {

// ---- reading the list --------------------------------------------------------------------------

class ListReaderTest : public UiTest {
 protected:
  // Puts a report list of three rows and three columns on a page and plays the owner through the
  // hook. The list sends its WM_NOTIFY messages to its parent, so the hook answers for page_ and
  // not for list_.
  void SetUp() override {
    UiTest::SetUp();
    page_ = Top(0, 26, 240, 294);
    // LVS_OWNERDATA means the list keeps a row count but no texts, so what the reader finds has to
    // come from the owner's answers below.
    list_ = CreateWindowEx(0, u"SysListView32", u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 240, 200,
                           page_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(7)), nullptr, nullptr);
    ASSERT_NE(list_, nullptr);
    const char16_t* headings[] = {u"Name", u"Hidden", u"Sig"};
    // Width 0 is how a column is hidden here. It still counts as a column, so the positions of the
    // columns after it do not shift.
    const int widths[] = {60, 0, 40};
    for (int i = 0; i < 3; ++i) {
      LVCOLUMNW c;
      c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      c.fmt = i == 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
      c.cx = widths[i];
      c.pszText = const_cast<char16_t*>(headings[i]);
      SendMessage(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
    }
    SendMessage(list_, LVM_SETITEMCOUNT, 3, 0);
    // The owner: texts by position; row 1's name red with a graphic before it; row 2's signal
    // drawn by the owner itself.
    hook = [this](HWND h, UINT m, WPARAM, LPARAM l) -> LRESULT {
      // The lParam is an NMHDR only for WM_NOTIFY, so this check must stand before the cast.
      if (h != page_ || m != WM_NOTIFY) return kNotHandled;
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      if (hdr->code == LVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(l);
        // Each text names its own position, row 2 and column 1 giving "r2c1", so a mixed-up row or
        // column shows in the assertion.
        const std::u16string text = u"r" + Utf8ToUtf16(std::to_string(info->item.iItem)) + u"c" +
                                    Utf8ToUtf16(std::to_string(info->item.iSubItem));
        // cchTextMax is the size of the asker's buffer and bounds the copy.
        WideCopy(info->item.pszText, static_cast<std::size_t>(info->item.cchTextMax), text);
        return 0;
      }
      if (hdr->code != NM_CUSTOMDRAW) return kNotHandled;
      auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(l);
      // Counted before any return, so the stages answered with the default are in the totals too.
      ++drawStages_[cd->nmcd.dwDrawStage];
      // Each answer asks for the next finer stage. Without CDRF_NOTIFYITEMDRAW no row would be
      // announced, and without CDRF_NOTIFYSUBITEMDRAW no cell, so the colours and the skip below
      // would never be given.
      if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
      if (cd->nmcd.dwDrawStage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return CDRF_DODEFAULT;
      // Only the first cell of row 1 gets the mark: 10 pixels square, with the cell's left edge
      // then moved by 12 so that its text starts 2 pixels clear of it.
      if (cd->nmcd.dwItemSpec == 1 && cd->iSubItem == 0) {
        RECT mark{cd->nmcd.rc.left, cd->nmcd.rc.top, cd->nmcd.rc.left + 10, cd->nmcd.rc.top + 10};
        FillRect(cd->nmcd.hdc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));  // drawing must not fail
        cd->nmcd.rc.left += 12;
        cd->clrText = RGB(255, 0, 0);
      }
      // CDRF_SKIPDEFAULT says the owner has drawn this cell, so the list has no text of its own to
      // show there.
      if (cd->nmcd.dwItemSpec == 2 && cd->iSubItem == 2) return CDRF_SKIPDEFAULT;
      return CDRF_DODEFAULT;
    };
  }

  HWND page_ = nullptr;
  HWND list_ = nullptr;
  std::map<DWORD, int> drawStages_;
};

// Reads the whole list once and checks each kind of answer the hook gives, then the edges: a later
// start, a row past the end and a hidden list.
TEST_F(ListReaderTest, CellsCarryTheOwnersTextsColoursGraphicsAndSkips) {
  const auto columns = ListColumns(list_);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].heading, u"Name");
  EXPECT_EQ(columns[1].width, 0);
  EXPECT_TRUE(columns[2].right);
  EXPECT_EQ(FindVisibleListView(), list_);

  const auto rows = ReadListCells(list_, columns, 0, 3);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0].text, u"r0c0");
  EXPECT_EQ(rows[2][1].text, u"r2c1");
  EXPECT_FALSE(rows[0][0].ownColor);
  EXPECT_EQ(rows[0][0].color, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_TRUE(rows[1][0].ownColor);
  EXPECT_EQ(rows[1][0].color, RGB(255, 0, 0));
  EXPECT_TRUE(rows[1][0].graphic);
  EXPECT_FALSE(rows[1][2].graphic);
  EXPECT_FALSE(rows[1][2].ownColor) << "a colour is the cell's own, not the row's after it";
  EXPECT_TRUE(rows[2][2].skipped);
  EXPECT_EQ(rows[2][2].text, u"");
  // One pass over the list, three rows and 3 x 3 = 9 cells: the zero-width column goes through the
  // draw stages like the others. These counts must be checked before the next read, which would
  // add to them.
  EXPECT_EQ(drawStages_[CDDS_PREPAINT], 1);
  EXPECT_EQ(drawStages_[CDDS_ITEMPREPAINT], 3);
  EXPECT_EQ(drawStages_[CDDS_ITEMPREPAINT | CDDS_SUBITEM], 9);

  // A window further down the list is read from its position; past the end nothing is asked.
  EXPECT_EQ(ReadListCells(list_, columns, 2, 1)[0][0].text, u"r2c0");
  // Rows run from 0 to 2. The hook would have answered "r3c0" for row 3, so an empty text shows
  // that the owner was not asked.
  EXPECT_EQ(ListCellText(list_, 3, 0), u"");

  ShowWindow(list_, SW_HIDE);
  EXPECT_EQ(FindVisibleListView(), nullptr) << "a hidden list is not what the screen shows";
}

TEST_F(ListReaderTest, UnderTheTextHostNothingIsPaintedAndTheTextsAreStillCurrent) {
  TextHost host(TextHost::Form::Pipe, STDOUT_FILENO, STDIN_FILENO);
  host.Install();
  InvalidateRect(page_, nullptr, TRUE);
  WindowSystem::PumpPending();
  EXPECT_TRUE(Of(page_, WM_PAINT).empty()) << "no screen is shown: nothing is painted";
  EXPECT_FALSE(WindowSystem::HasPendingWork()) << "a held paint is no work: the host may sleep";
  const std::vector<ListColumn> columns = ListColumns(list_);
  EXPECT_EQ(ReadListCells(list_, columns, 0, 3)[1][0].text, u"r1c0");
  EXPECT_EQ(ListCellText(list_, 2, 2), u"r2c2");
}

// ---- the screen --------------------------------------------------------------------------------

ListCell Cell(const std::u16string& text, bool graphic = false) {
  ListCell c;
  c.text = text;
  c.graphic = graphic;
  return c;
}

// A ready-made frame for the renderer, with no window behind it. Its middle column has width 0 and
// its cells say "hidden", so a leak of that column would show in the compared lines; row 1 alone
// carries a graphic.
ListFrame Frame(int count) {
  ListFrame f;
  f.found = true;
  f.columns = {{u"Name", 50, false}, {u"Gone", 0, false}, {u"Sig", 35, true}};
  f.count = count;
  for (int i = 0; i < count; ++i)
    f.rows.push_back({Cell(u"net" + Utf8ToUtf16(std::to_string(i)), i == 1), Cell(u"hidden"), Cell(u"7")});
  f.status = u"3/9 active";
  f.hint = u"Tap an AP name";
  return f;
}

// The heading and the status take one line each. On 10 lines that leaves 8, so 8 rows just fit;
// with 9, one of those lines goes to the count, leaving 7 rows and "+2 more". On 3 lines the
// single line left goes to the count, so 5 rows give none shown and "+5 more".
TEST(TextScreen, RowsThatDoNotFitAreCountedAndTheStatusKeepsTheBottomLine) {
  struct Case {
    int count, height;
    int rows;        // shown
    int more;        // the "+N more" count, 0 for none
  };
  const Case cases[] = {{3, 10, 3, 0}, {8, 10, 8, 0}, {9, 10, 7, 2}, {40, 10, 7, 33}, {5, 3, 0, 5}, {0, 4, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " rows on " + std::to_string(c.height) + " lines");
    const auto lines = RenderScreen(Frame(c.count), 40, c.height, TerminalColors::None);
    ASSERT_EQ(static_cast<int>(lines.size()), c.height);
    // The two leading spaces are the place of the mark. With 40 rows the five-letter names from
    // net10 on are not shown, and they do not widen the column either.
    EXPECT_EQ(lines[0], "  Name  Sig");
    int shown = 0;
    // "net" occurs only in the Name cells, so each line holding it is one row.
    for (const auto& l : lines) shown += l.find("net") != std::string::npos;
    EXPECT_EQ(shown, c.rows);
    // RowsThatFit has to agree with what RenderScreen really shows, or rows would be read for
    // nothing or be missing.
    EXPECT_EQ(RowsThatFit(c.count, c.height), c.rows);
    const std::string more = "  +" + std::to_string(c.more) + " more";
    // The count stands directly above the status line, which is the last one.
    if (c.more) EXPECT_EQ(lines[static_cast<std::size_t>(c.height - 2)], more);
    else for (const auto& l : lines) EXPECT_EQ(l.find("more"), std::string::npos);
    // The status is 10 columns wide and the hint 14, so 16 spaces push the hint to the right edge
    // of 40.
    EXPECT_EQ(lines.back(), "3/9 active" + std::string(40 - 10 - 14, ' ') + "Tap an AP name");
  }
}

TEST(TextScreen, TheMarkStandsBeforeTheRowWhoseFirstCellHasAGraphicAndColumnsAlign) {
  // Name is 4 columns wide and Sig 3, with two spaces between them. The "7" is padded on its left
  // by two more, which makes four spaces after "net0".
  const auto lines = RenderScreen(Frame(3), 40, 6, TerminalColors::None);
  EXPECT_EQ(lines[1], "  net0    7");
  EXPECT_EQ(lines[2], "* net1    7") << "the hidden column stays hidden; Sig is right-aligned";
}

TEST(TextScreen, EveryLineFitsTheWidthAndTheHintGivesWay) {
  ListFrame f = Frame(2);
  // The five wide characters take two columns each, so counting characters instead of columns
  // would let these lines run over.
  f.rows[0][0].text = u"\u5496\u5561\u5E97\u514D\u8D39WiFi-and-a-long-tail-of-text";  // wide characters first
  for (int width : {1, 5, 9, 12, 20, 33}) {
    SCOPED_TRACE(width);
    const auto lines = RenderScreen(f, width, 6, TerminalColors::None);
    for (const auto& l : lines) EXPECT_LE(DisplayWidth(l), width) << l;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // line begins with the status. At width 5 that is "3/9 a"; the 14 columns of the hint find
    // room beside the status only at 33.
    EXPECT_EQ(lines.back().rfind(FitColumns("3/9 active", width), 0), 0u) << "the status comes first";
  }
  const auto wide = RenderScreen(f, 80, 6, TerminalColors::None);
  // The wide characters take 10 columns, "WiFi-and-a-long-tail-" 21 and the ellipsis 1, together
  // 32.
  EXPECT_NE(wide[1].find("\u5496\u5561\u5E97\u514D\u8D39WiFi-and-a-long-tail-\u2026"), std::string::npos)
      << "a long cell is cut at 32 columns with an ellipsis: " << wide[1];
  // Two wide characters fill 4 of the 5 columns and a third would need 6, so the last column stays
  // unused.
  EXPECT_EQ(FitColumns("\u5496\u5561\u5E97", 5), "\u5496\u5561") << "a wide character is never cut in half";
  EXPECT_EQ(DisplayWidth("Cafe\xCC\x81"), 4) << "a combining mark takes no column";
}

TEST(TextScreen, ColoursOnlyWhereTheTerminalHasThemAndOnlyForTheOwnersColours) {
  // Row 0 gets red and row 2 grey from the owner. Row 1 has only its graphic, so any colour on its
  // line belongs to the mark.
  ListFrame f = Frame(3);
  f.rows[0][0].ownColor = true;
  f.rows[0][0].color = RGB(255, 0, 0);
  f.rows[2][0].ownColor = true;
  f.rows[2][0].color = RGB(128, 128, 128);
  const auto plain = RenderScreen(f, 40, 6, TerminalColors::None);
  for (const auto& l : plain) EXPECT_EQ(l.find('\x1b'), std::string::npos) << l;
  const auto basic = RenderScreen(f, 40, 6, TerminalColors::Basic);
  // Basic picks the nearest of the terminal's fixed colours, 91 for bright red and 90 for grey,
  // while Full below passes the owner's red, green and blue on unchanged.
  EXPECT_NE(basic[1].find("\x1b[91mnet0"), std::string::npos) << basic[1];
  EXPECT_NE(basic[2].find("\x1b[1;33m* "), std::string::npos) << basic[2];
  // The bright foreground codes all begin with this prefix, so the name beside the mark is left in
  // the terminal's own colour.
  EXPECT_EQ(basic[2].find("\x1b[9"), std::string::npos) << "no colour of its own: " << basic[2];
  EXPECT_NE(basic[3].find("\x1b[90mnet2"), std::string::npos) << basic[3];
  const auto full = RenderScreen(f, 40, 6, TerminalColors::Full);
  EXPECT_NE(full[1].find("\x1b[38;2;255;0;0mnet0"), std::string::npos) << full[1];
  // Black or white of the owner's would vanish on one background or the other: the terminal's own.
  f.rows[0][0].color = RGB(0, 0, 0);
  // The plain foreground codes start with 3, black being 30. Row 0 has no mark whose colour could
  // get in the way of the search.
  EXPECT_EQ(RenderScreen(f, 40, 6, TerminalColors::Basic)[1].find("\x1b[3"), std::string::npos);

  const std::map<std::string, std::string> env0{{"TERM", "xterm"}};
  struct Env {
    std::map<std::string, std::string> vars;
    TerminalColors colors;
  };
  // COLORTERM raises a usable terminal to Full. NO_COLOR, a dumb terminal or no TERM at all each
  // mean no colours.
  const Env envs[] = {{{{"TERM", "xterm"}}, TerminalColors::Basic},
                      {{{"TERM", "xterm"}, {"COLORTERM", "truecolor"}}, TerminalColors::Full},
                      {{{"TERM", "xterm"}, {"COLORTERM", "24bit"}}, TerminalColors::Full},
                      {{{"TERM", "xterm"}, {"NO_COLOR", "1"}}, TerminalColors::None},
                      {{{"TERM", "dumb"}}, TerminalColors::None},
                      {{}, TerminalColors::None}};
  for (const Env& e : envs) {
    // The lookup is passed in, so the cases never touch the process's real environment. A missing
    // name gives null, as getenv does.
    const auto got = ColorsFromEnvironment([&](const char* name) -> const char* {
      const auto it = e.vars.find(name);
      return it == e.vars.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(got, e.colors);
  }
}

// Names come off the air: nothing in them reaches the terminal as a control.
TEST(TextScreen, ControlCharactersInNamesAreShownAsQuestionMarks) {
  EXPECT_EQ(TerminalSafe(u"\x1b]0;owned\x07\x1b[2J"), "?]0;owned??[2J");
  EXPECT_EQ(TerminalSafe(u"a\tb\nc\rd\x7f\x85\u2028\u202Eevil"), "a?b?c?d????evil");
  EXPECT_EQ(TerminalSafe(u"Caf\u00E9 \U0001F600"), "Caf\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(TerminalSafe(std::u16string(1, static_cast<char16_t>(0xD800))), "\xEF\xBF\xBD") << "a lone surrogate";
  // The edges of what passes as it is, at every place in a name (texts are looked at in fours).
  const std::pair<char16_t, std::string> edges[] = {{0x00, "?"}, {0x1F, "?"}, {0x20, " "}, {0x7E, "~"}, {0x7F, "?"},
                                                    {0x80, "?"}, {0x9F, "?"}, {0xFF, "\xC3\xBF"}, {0x7FFF, "\xE7\xBF\xBF"},
                                                    {0x8000, "\xE8\x80\x80"}, {0xFFFD, "\xEF\xBF\xBD"}};
  for (std::size_t at = 0; at < 9; ++at)
    for (const auto& [c, shown] : edges) {
      std::u16string name = u"abcdefghi";
      name[at] = c;
      EXPECT_EQ(TerminalSafe(name), std::string("abcdefghi").substr(0, at) + shown + std::string("abcdefghi").substr(at + 1))
          << static_cast<int>(c) << " at " << at;
    }

  ListFrame f = Frame(1);
  f.rows[0][0].text = u"\x1b[31mred";
  f.status = u"\x1b[2J";
  for (const auto& l : RenderScreen(f, 40, 4, TerminalColors::None)) EXPECT_EQ(l.find('\x1b'), std::string::npos) << l;
}

// Widths by Unicode 15's East Asian Width and emoji presentation: the rows that shifted before.
TEST(TextScreen, CharacterWidthsFollowEastAsianWidthAndEmojiPresentation) {
  struct Case {
    const char* utf8;
    int width;
  };
  const Case cases[] = {
      {"a", 1},           {"\u00E9", 1},       {"\u2026", 1} /* ambiguous: narrow */,
      {"e\u0301", 1},     {"\u4E00", 2},       {"\uAC00", 2},
      {"\u1100\u1161", 2} /* a jamo syllable */, {"\uFF21", 2} /* fullwidth A */,
      {"\U0001F680", 2},  {"\U0001F6FC", 2},   {"\U0001FA70", 2},
      {"\u231A", 2},      {"\u2614", 2},       {"\u26A1", 2},
      {"\U0001F600", 2},  {"\U0001F1E9", 2} /* a regional indicator */,
      {"\u2764", 1} /* text presentation by default */, {"\U0002A6E0", 2} /* unassigned, in a wide block */,
      {"\u200D", 0},      {"\u00AD", 1} /* the soft hyphen shows */,
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayWidth(c.utf8), c.width) << c.utf8;
}

TEST(TextKeys, TheKeysOfATerminalAndItsMouseWheel) {
  using K = TextKey;
  struct Case {
    std::string bytes;
    std::vector<TextKey> keys;
  };
  const Case cases[] = {
      {"q", {K::Quit}},
      {"\x03", {K::Quit}},
      {"\x1b", {K::Escape}},
      {"\r", {K::Enter}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {K::Up, K::Down, K::Right, K::Left}},
      {"\x1bOA\x1bOB", {K::Up, K::Down}},
      {"\x1b[5~\x1b[6~", {K::PageUp, K::PageDown}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1b[8~", {K::Home, K::End, K::Home, K::End, K::Home, K::End}},
      {"\x1b[<64;10;5M\x1b[<65;10;5M", {K::WheelUp, K::WheelDown}},
      {"\x1b[<0;10;5M\x1b[<0;10;5m", {}},  // a click: nothing
      {"\x1b[M`!!\x1b[Ma!!", {K::WheelUp, K::WheelDown}},
      {"\x1b[1;5A", {K::Up}},  // with Ctrl
      {"\x1bx\x13\x11", {}},   // Alt-x, Ctrl-S, Ctrl-Q
      {"\x1b[", {}},           // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeKeys(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

TEST(TextScreen, TheSelectedRowIsMarkedAndRowsAndColumnsScroll) {
  ListFrame f = Frame(9);
  f.rows.erase(f.rows.begin(), f.rows.begin() + 4);  // read from the fifth row
  f.first = 4;
  const auto lines = RenderScreen(f, 40, 6, TerminalColors::None, 5, 0);
  EXPECT_EQ(lines[1], "  net4    7");
  EXPECT_EQ(lines[2], "> net5    7");
  EXPECT_EQ(lines[4], "  4 above, +2 more");
  const auto colored = RenderScreen(f, 40, 6, TerminalColors::Basic, 5, 0);
  EXPECT_EQ(colored[2].rfind("\x1b[7m", 0), 0u) << colored[2];
  EXPECT_EQ(colored[1].find("\x1b[7m"), std::string::npos);
  // Columns after the name scroll off to the left; the name and the last column stay.
  f.columns.push_back({u"Ch", 30, false});
  for (auto& row : f.rows) row.push_back(Cell(u"11"));
  EXPECT_EQ(RenderScreen(f, 40, 6, TerminalColors::None, -1, 1)[1], "  net4  11");
  EXPECT_EQ(RenderScreen(f, 40, 6, TerminalColors::None, -1, 9)[1], "  net4  11");
}

TEST(TextScreen, ANetworkAloneShowsItsSignalBigAndItsHistoryOneColumnAScan) {
  NetworkView v;
  v.name = u"Home";
  v.signal = u"50";
  v.history = {-100, 0, -50};  // oldest first
  v.status = u"3/4 active";
  v.hint = u"Esc: back";
  const auto lines = RenderNetwork(v, 30, 14, TerminalColors::None);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "  Home");
  EXPECT_NE(lines[2].find("\u2588\u2588\u2588\u2588\u2588\u2588  \u2588\u2588\u2588\u2588\u2588\u2588"), std::string::npos) << lines[2];
  // Five chart rows from 0 dBm down to -100: the newest value at the right edge, -50 dBm two rows
  // and a half high.
  ASSERT_EQ(lines[8].rfind("   0 ", 0), 0u) << lines[8];
  EXPECT_EQ(lines[12].rfind("-100 ", 0), 0u) << lines[12];
  const char* const expected[] = {" \u2588 ", " \u2588 ", " \u2588\u2584", " \u2588\u2588", " \u2588\u2588"};
  for (int r = 0; r < 5; ++r) {
    const std::string& l = lines[static_cast<std::size_t>(8 + r)];
    const std::string end = expected[r];
    EXPECT_EQ(l.substr(l.size() - std::min(l.size(), end.size())), end) << r;
  }
  EXPECT_EQ(lines[13], "3/4 active" + std::string(30 - 10 - 9, ' ') + "Esc: back");
  // Out of range: "--"; on a small terminal the figure on one line.
  v.signal = u"-----";
  const auto small = RenderNetwork(v, 30, 6, TerminalColors::None);
  ASSERT_EQ(small.size(), 6u);
  EXPECT_NE(small[1].find("--"), std::string::npos) << small[1];
  for (const auto& l : small) EXPECT_LE(DisplayWidth(l), 30) << l;
}

// Only what changed is written, and what is written brings the terminal to the new screen.
TEST(TextScreen, AScreenIsWrittenAsTheCellsThatChanged) {
  TerminalScreen screen;
  std::vector<std::string> lines(20, std::string(70, 'x'));
  lines[5] = "\x1b[91mred\x1b[0m and plain";
  std::string bytes = screen.Update(lines, 80, 24, true);
  EXPECT_EQ(screen.Update(lines, 80, 24, false), "") << "nothing changed";
  lines[7][33] = 'y';
  const std::string one = screen.Update(lines, 80, 24, false);
  EXPECT_EQ(one, "\x1b[8;34Hy");
  bytes += one;
  lines[9] = "short";  // the rest of the line cleared in one go
  lines[5] = "\x1b[91mrEd\x1b[0m and plain";
  const std::string two = screen.Update(lines, 80, 24, false);
  EXPECT_LT(two.size(), 40u) << two;
  EXPECT_NE(two.find("\x1b[91mE"), std::string::npos) << "in the colour of its cell: " << two;
  bytes += two;
  const auto shown = ScreenOf(bytes, 80, 24);
  EXPECT_EQ(shown[7], std::string(33, 'x') + "y" + std::string(36, 'x') + std::string(10, ' '));
  EXPECT_EQ(shown[9], "short" + std::string(75, ' '));
  EXPECT_EQ(shown[5].rfind("rEd and plain", 0), 0u);
  // A new size starts from a cleared screen.
  EXPECT_EQ(screen.Update(lines, 60, 24, false).rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  // A wide character over two narrow ones, and narrow ones over its halves.
  TerminalScreen wide;
  wide.Update({"abcd"}, 10, 1, true);
  EXPECT_EQ(wide.Update({"a\u4E00d"}, 10, 1, false), "\x1b[1;2H\u4E00");
  EXPECT_EQ(wide.Update({"abcd"}, 10, 1, false), "\x1b[1;2Hbc");
  // A combining mark belongs to the cell of the character before it: a mark that comes, changes
  // or goes rewrites that cell with its marks, and one that stays writes nothing.
  TerminalScreen marks;
  marks.Update({"cafe"}, 10, 1, true);
  EXPECT_EQ(marks.Update({"cafe\u0301"}, 10, 1, false), "\x1b[1;4He\u0301");
  EXPECT_EQ(marks.Update({"cafe\u0301"}, 10, 1, false), "");
  EXPECT_EQ(marks.Update({"cafe\u0308"}, 10, 1, false), "\x1b[1;4He\u0308");
  EXPECT_EQ(marks.Update({"cafe"}, 10, 1, false), "\x1b[1;4He");
  EXPECT_EQ(marks.Update({"a\u4E00\u0301b"}, 10, 1, false), "\x1b[1;1Ha\u4E00\u0301b");
}

// A street's screens in turn, as the host makes them: each scan moves signals and last-seen times,
// networks come and go, the selection and the columns scroll, the terminal is resized, in every
// colouring. The bytes are pinned step by step, so that a faster renderer writes exactly what the
// one before wrote; and each step leaves on the terminal what a cleared one shows.
std::vector<ListFrame> Street() {
  std::vector<ListFrame> frames;
  const std::u16string names[] = {u"Quantum-WPA3", u"Hotel Aurora", u"", u"\u5496\u5561\u5E97\u514D\u8D39WiFi",
                                  u"Cafe\u0301 Mu\u0308ller", u"Exactly32BytesLongNetworkName_AB", u"tab\there\x1b[31m",
                                  u"\U0001F600 smile", u"\u039A\u03B1\u03C6\u03B5\u03BD\u03B5\u03AF\u03BF",
                                  u"A name far longer than any column may be shown"};
  std::uint32_t seed = 29;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  ListFrame f;
  f.found = true;
  const char16_t* headings[] = {u"Name", u"Sig", u"Ch", u"Type", u"Sec", u"MAC", u"Gone", u"Best sig", u"First seen", u"Last seen"};
  for (int c = 0; c < 10; ++c) f.columns.push_back({headings[c], c == 6 ? 0 : 40, c == 1 || c == 7});
  f.status = u"0/0 active";
  f.hint = u"\u2191\u2193 PgUp PgDn \u2190\u2192 scroll \u00B7 Enter: one network \u00B7 q: quit";
  std::vector<std::vector<ListCell>> all;
  for (int scan = 0; scan < 24; ++scan) {
    const int arrive = scan < 6 ? 7 : static_cast<int>(next(3));
    for (int k = 0; k < arrive; ++k) {
      std::vector<ListCell> row(10);
      row[0].text = names[next(10)] + (next(2) ? u"-" + Utf8ToUtf16(std::to_string(all.size())) : u"");
      row[2].text = Utf8ToUtf16(std::to_string(1 + next(165)));
      row[3].text = next(5) ? u"AP" : u"Peer";
      row[4].text = next(3) ? u"WPA2" : u"Open";
      row[5].text = Utf8ToUtf16("02-fe-00-00-00-" + std::to_string(10 + all.size() % 90));
      row[6].text = u"hidden";
      row[8].text = Utf8ToUtf16("27/01/03 02:" + std::to_string(10 + scan) + ":00");
      all.push_back(std::move(row));
    }
    if (scan > 8 && !all.empty() && next(3) == 0) all.erase(all.begin() + next(static_cast<std::uint32_t>(all.size())));
    for (std::size_t i = 0; i < all.size(); ++i) {
      auto& row = all[i];
      const bool heard = next(6) != 0;
      const int signal = 40 + static_cast<int>(next(55));
      row[1].text = heard ? Utf8ToUtf16(std::to_string(signal)) : u"";
      row[7].text = Utf8ToUtf16("-" + std::to_string(signal - 3));
      if (heard) row[9].text = Utf8ToUtf16("27/01/03 02:" + std::to_string(10 + scan) + ":" + std::to_string(10 + next(50)));
      for (std::size_t c = 0; c < row.size(); ++c) {
        const bool secured = c == 0 || c == 4 ? row[4].text == u"WPA2" : false;
        row[c].color = !heard ? RGB(128, 128, 128) : secured ? RGB(255, 0, 0) : RGB(0, 0, 0);
        row[c].ownColor = !heard || secured;
        row[c].graphic = c == 0 && i == 3;
        row[c].skipped = c == 1 && next(9) == 0;
      }
    }
    f.count = static_cast<int>(all.size());
    f.first = scan % 5 == 4 ? 2 : 0;
    f.rows.assign(all.begin() + std::min<std::ptrdiff_t>(f.first, f.count), all.end());
    f.status = Utf8ToUtf16(std::to_string(all.size() - 1) + "/" + std::to_string(all.size())) + u" active";
    frames.push_back(f);
  }
  return frames;
}

// What a terminal shows after `bytes`, with the columns each character takes: a wide one two (its
// right half ""), a combining mark none.
std::vector<std::vector<std::string>> TerminalOf(const std::string& bytes, int width, int height) {
  return CellsOf(bytes, width, height, [](const std::string& c) { return DisplayWidth(c); });
}

std::uint64_t Fnv(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

TEST(TextScreen, AStreetIsWrittenByteForByteAsBeforeAndEachStepShowsWhatAClearedScreenShows) {
  struct Size {
    int width, height;
  };
  // The narrow ones cut a right-aligned column in its padding at the right edge.
  const Size sizes[] = {{120, 40}, {120, 40}, {80, 24}, {80, 24}, {37, 10}, {40, 12}, {38, 12}, {200, 60}};
  const TerminalColors colorings[] = {TerminalColors::Basic, TerminalColors::Full, TerminalColors::None};
  const std::vector<ListFrame> frames = Street();
  std::vector<std::uint64_t> hashes;
  for (const TerminalColors colors : colorings) {
    TerminalScreen screen;
    std::string all;
    Size was{0, 0};
    for (std::size_t step = 0; step < frames.size(); ++step) {
      const Size size = sizes[step / 3 % std::size(sizes)];
      const ListFrame& f = frames[step];
      const int selected = static_cast<int>(step * 3 % static_cast<std::size_t>(std::max(1, f.count)));
      const int scrolled = static_cast<int>(step % 7 == 6 ? step % 4 : 0);
      const auto lines = RenderScreen(f, size.width, size.height, colors, selected, scrolled);
      const bool clear = size.width != was.width || size.height != was.height || step == 13;
      const std::string bytes = screen.Update(lines, size.width, size.height, clear);
      hashes.push_back(Fnv(bytes));
      all = clear ? bytes : all + bytes;
      was = size;
      TerminalScreen fresh;
      ASSERT_EQ(TerminalOf(all, size.width, size.height), TerminalOf(fresh.Update(lines, size.width, size.height, true), size.width, size.height))
          << "step " << step;
    }
  }
  // What each step wrote before the renderer was made cheaper (a191468).
  const std::uint64_t before[] = {
      3574227711500378517ull, 1457642978748804575ull, 470155675128703072ull, 12449703253187246054ull,
      13045307922908457757ull, 11147067995900227831ull, 1933755327906831457ull, 17072538319498173227ull,
      4342507840170529891ull, 881167284944650207ull, 6098061552312387388ull, 6231439460136078781ull,
      14255416112353416425ull, 8370974778670308525ull, 9008514944064168593ull, 13875719154313522251ull,
      13922600758853686023ull, 6644645448908618375ull, 18133404618003840763ull, 15870767776358962676ull,
      5785629999829364299ull, 9810577989621045545ull, 1481870234084469947ull, 14291732427000574981ull,
      15894940262358372191ull, 7174019827344582840ull, 8397190927278454291ull, 2643110996466000376ull,
      13114496546963673951ull, 5130460428926197951ull, 17290328750624038845ull, 7132891387176338683ull,
      17814752091221150043ull, 3563969787817616660ull, 7866468742749175591ull, 16973005461732309652ull,
      8447305821555156404ull, 8056775147373901715ull, 11609951457166055976ull, 3365861905313220005ull,
      3765141825480077721ull, 1568463334250631925ull, 4937697964633962568ull, 12477861635998380281ull,
      17674020115289148780ull, 9385849663472901249ull, 10517139895606365884ull, 2379126433802983870ull,
      12435430114907915815ull, 367189259744679310ull, 10481363246017429766ull, 16603950494308735490ull,
      3406390818022338130ull, 8392366722451235728ull, 17487148949533729614ull, 15557854257578952210ull,
      9347309128100300268ull, 4378433955488028916ull, 3005183050272390697ull, 7630389875100781325ull,
      7151374687779502581ull, 7288395910327271473ull, 14831240362114262983ull, 9007618435138621332ull,
      10546499574426185266ull, 13421860688317797305ull, 1208091497179402718ull, 7162011169363756425ull,
      9360474203462225389ull, 6540643999253349088ull, 11925969445328413658ull, 1280119558535660764ull};
  ASSERT_EQ(hashes.size(), std::size(before));
  for (std::size_t i = 0; i < hashes.size(); ++i) EXPECT_EQ(hashes[i], before[i]) << "step " << i % frames.size() << " of colouring " << i / frames.size();
}

TEST(TextPipe, ABlockIsTabSeparatedRowsAndABlankLine) {
  // Tabs and newlines inside a cell become question marks, so each row keeps its number of fields.
  // The empty third cell still has its tab before it, and the extra newline ends the block.
  EXPECT_EQ(RenderBlock({{u"Home", u"50", u""}, {u"a\tb\nc", u"\x1b[2J", u"Caf\u00E9"}}),
            "Home\t50\t\na?b?c\t?[2J\tCaf\xC3\xA9\n\n");
  // An empty list still sends its blank line, so a reader of the pipe can tell an empty block from
  // no block.
  EXPECT_EQ(RenderBlock({}), "\n");
}

// ---- the output that never blocks --------------------------------------------------------------

class TextOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    ASSERT_EQ(fcntl(fds_[1], F_SETPIPE_SZ, 4096), 4096);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  std::string ReadAll() {
    std::string s;
    char buf[4096];
    for (ssize_t n; (n = read(fds_[0], buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
    return s;
  }
  // A block of `rows` rows of 100 bytes, each row naming the block.
  static std::string Block(char tag, int rows) {
    std::string b;
    for (int i = 0; i < rows; ++i) b += std::string(99, tag) + "\n";
    return b + "\n";
  }
  int fds_[2] = {-1, -1};
};

TEST_F(TextOutputTest, ABlockThatDoesNotFitIsDroppedWholeForTheNextAndWrittenWholeOnceItFits) {
  TextOutput out(fds_[1]);
  out.Offer(Block('a', 25));
  out.Offer(Block('b', 25));  // the pipe is full: waits, and is never begun
  out.Offer(Block('c', 25));  // b dropped for it
  EXPECT_TRUE(out.Busy());
  EXPECT_EQ(ReadAll(), Block('a', 25)) << "nothing of b or c besides a";
  out.Flush();
  EXPECT_FALSE(out.Busy());
  EXPECT_EQ(ReadAll(), Block('c', 25));
}

TEST_F(TextOutputTest, ABlockLargerThanThePipeGrowsItOrGoesInWholeRows) {
  TextOutput out(fds_[1]);
  out.Offer(Block('a', 60));  // 6 KB into a pipe of 4 KB
  std::string read;
  for (int i = 0; i < 10 && out.Busy(); ++i) {
    const std::string part = ReadAll();
    EXPECT_TRUE(part.empty() || part.back() == '\n') << "whole rows only";
    read += part;
    out.Flush();
  }
  read += ReadAll();
  EXPECT_EQ(read, Block('a', 60));
}

TEST_F(TextOutputTest, AReaderThatWentAwayIsSeenWithoutWaiting) {
  signal(SIGPIPE, SIG_IGN);  // as the host has it
  TextOutput out(fds_[1]);
  EXPECT_FALSE(out.Gone());
  close(fds_[0]);
  fds_[0] = open("/dev/null", O_RDONLY);
  out.Offer(Block('a', 1));
  EXPECT_TRUE(out.Gone());
  EXPECT_FALSE(out.Busy() && out.PollEvents() != 0);
}

// Nothing but the list shows: a timer due before the next scan waits for it (the blink at the
// half period shares the scan's wake-up), a late scan holds nothing back, no wait passes a second.
TEST(TextTimers, ATimerDueBeforeTheNextScanWaitsForItButNoLongerThanASecond) {
  struct Case {
    int timerMs;
    ULONGLONG now, lastScan, scanEvery;
    int wait;
  };
  const Case cases[] = {
      {250, 10000, 10000, 500, 501},   // the blink, half a scan away: with the scan
      {490, 10000, 10000, 500, 501},
      {500, 10000, 10000, 500, 500},   // the scan itself, or a timer due with it
      {520, 10000, 10000, 500, 520},
      {5, 10600, 10000, 500, 5},       // the scan is late (stopped): the timers as they fall due
      {-1, 10000, 10000, 500, 1000},   // no timer runs: a second
      {250, 10000, 0, 0, 250},         // no scan seen twice yet: as the timers say
      {2500, 10000, 0, 0, 1000},
      {1000, 10000, 10000, 4000, 1000},  // slow scans: still at least one wake-up a second
      {3000, 10000, 10000, 2000, 1000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextTimerWait(c.timerMs, c.now, c.lastScan, c.scanEvery), c.wait)
        << c.timerMs << " ms at " << c.now << ", a scan at " << c.lastScan << " every " << c.scanEvery;
}

TEST(TextOptions, TextIsAnOptionOfItsOwnAndNotForScripts) {
  std::string error;
  const auto o = ParseDeviceOptions({"--text"}, error);
  ASSERT_TRUE(o.has_value()) << error;
  EXPECT_TRUE(o->text);
  EXPECT_FALSE(o->headless);
  // Refused whichever of the two options comes first, and the message has to name the option.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--text", "--headless"},
                                               std::vector<std::string>{"--script", "s.txt", "--text"}}) {
    EXPECT_FALSE(ParseDeviceOptions(args, error).has_value());
    EXPECT_NE(error.find("--text"), std::string::npos) << error;
  }
}

// Which host presents the device, from the options, the display and standard output.
TEST(TextOptions, TheHostIsAWindowWithADisplayElseTheTerminalElseRealTimeUntilASignal) {
  struct Case {
    std::vector<std::string> args;
    bool display, terminal;
    HostChoice host;
  };
  // Without options a display wins over a terminal. With --text the display no longer matters and
  // the terminal decides between Text and Pipe; --headless and --script ignore both.
  const Case cases[] = {
      {{}, true, true, HostChoice::Window},
      {{}, true, false, HostChoice::Window},
      {{}, false, true, HostChoice::Text},
      {{}, false, false, HostChoice::Unattended},
      {{"--text"}, true, true, HostChoice::Text},
      {{"--text"}, false, true, HostChoice::Text},
      {{"--text"}, true, false, HostChoice::Pipe},
      {{"--text"}, false, false, HostChoice::Pipe},
      {{"--headless"}, true, true, HostChoice::Headless},
      {{"--script", "s.txt"}, false, true, HostChoice::Headless},
      {{"--script", "s.txt"}, false, false, HostChoice::Headless},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto o = ParseDeviceOptions(c.args, error);
    ASSERT_TRUE(o.has_value()) << error;
    const bool opened = WantsWindow(*o, c.display);  // a window that opens where it is tried
    EXPECT_EQ(ChooseHost(*o, opened, c.terminal), c.host)
        << (c.args.empty() ? "no options" : c.args[0]) << " display " << c.display << " terminal " << c.terminal;
  }
  // A display on which no window opens is no display.
  std::string error;
  EXPECT_EQ(ChooseHost(*ParseDeviceOptions({}, error), false, true), HostChoice::Text);
}

}  // namespace
