// The drop-down combo box: sorted strings, selection by message and by the user, its heights.
#include "platform/base/ustring.h"
#include "tests/platform/ui/controls/controls_test_util.h"

namespace {

class ComboTest : public CtlTest {
 protected:
  HWND MakeCombo(DWORD extra = CBS_SORT) {
    return Control(WC_COMBOBOX, u"", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP | extra, 58, 7, 100, 80, 1004);
  }
  static std::u16string Text(HWND combo, int i) {
    const auto n = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n < 0) return u"<none>";
    std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(n));
    return s;
  }
  // The screen point of a row of the dropped list, which opens below the field.
  static POINT RowPoint(HWND combo, int row) {
    RECT field;
    GetWindowRect(combo, &field);
    const int h = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    return POINT{field.left + 10, field.bottom + 1 + row * h + h / 2};
  }
};

TEST_F(ComboTest, KeepsItsStringsSortedAndSelectsByMessageWithoutTelling) {
  HWND combo = MakeCombo();
  struct Add {
    const char16_t* text;
    LRESULT index;
  };
  for (const Add& a : std::vector<Add>{{u"wlan1", 0}, {u"eth0", 0}, {u"Atheros", 0}, {u"WLAN0", 2}, {u"wlan1", 4}})
    EXPECT_EQ(SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(a.text)), a.index) << Utf16ToUtf8(a.text);
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 5);
  const std::vector<std::u16string> order{u"Atheros", u"eth0", u"WLAN0", u"wlan1", u"wlan1"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Text(combo, i), order[static_cast<std::size_t>(i)]);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetWindowTextString(combo), u"eth0");
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(GetWindowTextString(combo), u"");
  EXPECT_EQ(Text(combo, 5), u"<none>");
  EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"wlan0")), 2);
  EXPECT_TRUE(Commands(1004).empty()) << "changes by message are not the user's";
  // Without CBS_SORT the strings keep the order they came in.
  HWND plain = Control(WC_COMBOBOX, u"", CBS_DROPDOWN, 0, 100, 100, 80, 1005);
  SendMessage(plain, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"wlan1"));
  EXPECT_EQ(SendMessage(plain, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"eth0")), 1);
}

TEST_F(ComboTest, IsAsHighAsItsFieldAndRemembersTheDroppedHeight) {
  HWND combo = MakeCombo();
  const int item = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
  const int field = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  EXPECT_GE(item, 12);
  RECT r;
  GetWindowRect(combo, &r);
  EXPECT_EQ(RectHeight(r), field) << "taps below the field reach the controls there";
  RECT dropped;
  SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(RectHeight(dropped), 80);
  // A bigger font makes a higher field and keeps the dropped height.
  HFONT big = MakeFont(20);
  SendMessage(combo, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
  GetWindowRect(combo, &r);
  EXPECT_EQ(RectHeight(r), SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  EXPECT_GT(RectHeight(r), field);
  SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(RectHeight(dropped), 80);
  SendMessage(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  DeleteObject(big);
  // The options page sets six items' height, keeping place and width.
  MoveWindow(combo, 58, 7, 100, 6 * item, TRUE);
  GetWindowRect(combo, &r);
  EXPECT_EQ(RectHeight(r), field);
  EXPECT_EQ(RectWidth(r), 100);
  SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  EXPECT_EQ(RectHeight(dropped), 6 * item);
  EXPECT_EQ(dropped.top, r.top);
}

TEST_F(ComboTest, TellsTheParentOfEveryChangeTheUserMakes) {
  HWND combo = MakeCombo();
  for (const char16_t* s : {u"eth0", u"wlan0", u"wlan1"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  WindowSystem::PumpPending();
  int selWhenTold = -2;
  hook = [&](HWND h, UINT m, WPARAM w, LPARAM) -> LRESULT {
    if (h == parent && m == WM_COMMAND && HIWORD(w) == CBN_SELCHANGE)
      selWhenTold = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
    return kNotHandled;
  };
  struct Case {
    std::function<void()> inside;  // what the user does while the list is down
    int selection;
    std::size_t told;
  };
  const std::vector<Case> cases = {
      {[&] { const POINT p = RowPoint(combo, 2); Tap(p.x, p.y); }, 2, 1},
      {[&] { const POINT p = RowPoint(combo, 2); Tap(p.x, p.y); }, 2, 0},  // the same item again
      {[&] { Tap(10, 250); }, 2, 0},                                      // outside: closed, unchanged
      {[&] { const POINT p = RowPoint(combo, 0); Tap(p.x, p.y); }, 0, 1},
  };
  for (const Case& c : cases) {
    log.clear();
    selWhenTold = -2;
    bool droppedInside = false;
    steps.push_back([&] {
      droppedInside = SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
    });
    steps.push_back(c.inside);
    TapOn(combo, 50, 5);
    WindowSystem::PumpPending();
    EXPECT_TRUE(droppedInside);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), c.selection);
    std::size_t told = 0;
    for (WORD code : Commands(1004)) told += code == CBN_SELCHANGE;
    EXPECT_EQ(told, c.told);
    if (c.told) {
      EXPECT_EQ(selWhenTold, c.selection) << "the selection is in place when the parent hears of it";
    }
    EXPECT_EQ(Commands(1004).front(), CBN_DROPDOWN);
  }
  EXPECT_EQ(GetWindowTextString(combo), u"eth0");

  // A timer's handler that destroys the combo box while its list is down ends the list cleanly.
  hook = [&](HWND h, UINT m, WPARAM, LPARAM) -> LRESULT {
    if (h == parent && m == WM_TIMER) {
      KillTimer(parent, 9);
      DestroyWindow(combo);
      return 0;
    }
    return kNotHandled;
  };
  SetTimer(parent, 9, 100, nullptr);
  TapOn(combo, 50, 5);
  WindowSystem::PumpPending();
  EXPECT_FALSE(IsWindow(combo));
}

}  // namespace
