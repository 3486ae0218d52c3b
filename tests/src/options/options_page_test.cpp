// The options page on a main window of our own that holds a scanner page beside it and records
// what the page sends it: the toggles, the sliders, the language menu and change, the about box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/system.h"
#include "src/options/OptionsDlg.h"
#include "src/res/resource.h"
#include "tests/src/scanner/scanner_fixture.h"

namespace {

// The page takes its state from the stored settings when it is created, so a test stores them
// first and then calls CreateOptions; the next case destroys the window, resets the pointer and
// creates it again, while the scanner page stays. Input goes in mostly as stylus taps, and results
// are read back from the windows, the settings, the screen pixels and the commands logged by the
// main window.
class OptionsPage : public ScannerTest {
 protected:
  OptionsPage() : ScannerTest(false) {}

  void TearDown() override {
    // The options window is created under `main`, which comes from the base class, so it has to go
    // before the base class cleans up.
    MessageBoxAnswers::SetSource(nullptr);
    if (options) {
      options->DestroyWindow();
      options.reset();
    }
    ScannerTest::TearDown();
  }

  // The options page over the scanner page, as the tab container shows the second tab.
  void CreateOptions() {
    if (!page) CreatePage();
    options = std::make_unique<COptionsDlg>();
    ASSERT_TRUE(options->Create(IDD_OPTIONS, &main));
    options->SetBackColor(PaleColor(GetSysColor(COLOR_ACTIVECAPTION)));
    options->SetTextColor(0);
    options->m_AdapterList.AddString(u"WLAN1");
    options->m_AdapterList.AddString(u"WLAN2");
    options->m_AdapterList.SetCurSel(0);
    page->ShowWindow(SW_HIDE);
    options->SetWindowPos(&CWnd::wndTop, kPageLeft, kPageTop, 232, 152, SWP_SHOWWINDOW);
    WindowSystem::PumpPending();
  }

  HWND Item(int id) const { return ::GetDlgItem(options->m_hWnd, id); }
  std::u16string Text(int id) const { return GetWindowTextString(Item(id)); }
  LRESULT Check(int id) const { return ::SendMessage(Item(id), BM_GETCHECK, 0, 0); }
  static DWORD Stored(int index) {
    // A mark that no setting here takes, so a read that leaves v alone does not pass for a stored
    // 0 or 1.
    DWORD v = 0xDEAD;
    g_Settings.GetValue(index, v);
    return v;
  }
  void TapItem(int id, int x, int y) {
    TapOn(Item(id), x, y);
    WindowSystem::PumpPending();
  }
  RECT ScreenRect(int id) const {
    RECT r;
    ::GetWindowRect(Item(id), &r);
    return r;
  }

  // Message boxes shown while `act` runs: their texts and types; each answered with `answer`.
  struct Box {
    std::u16string text;
    UINT type;
  };
  std::vector<Box> Boxes(int answer, const std::function<void()>& act) {
    std::vector<Box> boxes;
    // The source refers to the locals `boxes` and `answer`, so it must be removed again before
    // this call returns.
    MessageBoxAnswers::SetSource([&](const std::u16string& text, const std::u16string&, UINT type) {
      boxes.push_back({text, type});
      return answer;
    });
    act();
    MessageBoxAnswers::SetSource(nullptr);
    return boxes;
  }

  // Opens the language menu with a tap on its button; reads the items, then taps item `choice` (or
  // outside the menu for -1).
  std::vector<std::u16string> LanguageMenu(int choice, const std::string& screenshot = "") {
    std::vector<std::u16string> items;
    RECT shown{};
    // Both steps are queued before the tap, since an open popup menu runs a message loop of its
    // own until it is closed. The first fills `items` and `shown`, which the second needs to place
    // its tap; if no menu is found, `items` stays empty and the second taps outside.
    steps.push_back([&] {
      HWND w = nullptr;
      // "#32768" is the system's window class for menus. The callback has no captures, as
      // EnumWindows takes a plain function pointer, and hands the window back through the LPARAM.
      EnumWindows(
          [](HWND h, LPARAM p) -> BOOL {
            if (GetClassNameString(h) == u"#32768" && IsWindowVisible(h)) *reinterpret_cast<HWND*>(p) = h;
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&w));
      if (!w) return;
      GetWindowRect(w, &shown);
      auto menu = reinterpret_cast<HMENU>(SendMessage(w, MN_GETHMENU, 0, 0));
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char16_t text[64] = {};
        GetMenuString(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        items.push_back(text);
      }
      if (!screenshot.empty()) Screenshot(screenshot);
    });
    steps.push_back([&] {
      if (choice < 0 || items.empty()) {
        Tap(236, 316);
        return;
      }
      const int rows = static_cast<int>(items.size());
      // The middle of row `choice`, taking all rows as equally high: with 13 rows in 260 pixels,
      // choice 2 gives 5 * 260 / 26 = 50, halfway down the third row (40 to 60).
      Tap(shown.left + 10, shown.top + (2 * choice + 1) * RectHeight(shown) / (2 * rows));
    });
    TapItem(IDC_LANGUAGE, 8, 6);
    RunFor(10);
    // The steps hold references to locals of this call and must not outlive it.
    steps.clear();
    return items;
  }

  std::unique_ptr<COptionsDlg> options;
};

TEST_F(OptionsPage, TogglesShowTheStoredStateAndStoreEachTap) {
  struct Case {
    int id;
    int setting;
    const char16_t* up;
    const char16_t* down;
    // Whether a tap empties the scanner's list: the two filters do, the sound toggle does not.
    bool restoresList;
  } cases[] = {
      {IDC_HIDE_PEERS, CSettings::HidePeer, u"Show peers", u"Hide peers", true},
      {IDC_HIDE_SECURE, CSettings::HideWEP, u"Show secure", u"Hide secure", true},
      {IDC_SOUND_OFF, CSettings::SoundOff, u"Sound on", u"Sound off", false},
  };
  for (DWORD stored : {0u, 1u}) {
    // All three are stored before the page is created; each tap changes just its own setting, so
    // the later cases still meet `stored`.
    for (const Case& c : cases) g_Settings.SetValue(c.setting, stored);
    CreateOptions();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "toggle " << c.id << ", stored " << stored);
      EXPECT_EQ(Check(c.id), stored ? BST_CHECKED : BST_UNCHECKED);
      EXPECT_EQ(Text(c.id), stored ? c.down : c.up);
      // The struck-through image (red) shows exactly while checked.
      const RECT r = ScreenRect(c.id);
      const RECT indicator{r.left, r.top, r.left + 16, r.bottom};
      EXPECT_EQ(CountScreen(indicator, Reddish) > 0, stored == 1);

      // A filled list under the options page; a tap on the toggle flips and stores it.
      Tick({Network(1, u"Cafe", -50)});
      // Without a filled list, the 0 expected after a filter tap would prove nothing.
      ASSERT_EQ(page->GetListCtrl().GetItemCount(), 1);
      TapItem(c.id, 30, 5);
      EXPECT_EQ(Stored(c.setting), stored ? 0u : 1u);
      EXPECT_EQ(Text(c.id), stored ? c.up : c.down);
      EXPECT_EQ(page->GetListCtrl().GetItemCount(), c.restoresList ? 0 : 1) << "the filters return the list";
    }
    options->DestroyWindow();
    options.reset();
  }
}

TEST_F(OptionsPage, SpeedSliderStoresItsEndsAndNamesTheSpeed) {
  // 0 lies outside the speeds, which run from 1 (fastest) to 5 (slowest).
  g_Settings.SetValue(CSettings::ScanSpeed, 0);
  CreateOptions();
  EXPECT_EQ(Text(IDC_SPEED_NAME), u"Fast") << "an unknown speed shows as 2";
  EXPECT_EQ(Stored(CSettings::ScanSpeed), 0u) << "until the slider moves";
  EXPECT_EQ(Text(IDC_SPEED_LABEL), u"Scan speed:");

  TapItem(IDC_SPEED_SLIDER, 78, 15);  // reversed: the right end is the fastest
  EXPECT_EQ(Stored(CSettings::ScanSpeed), 1u);
  EXPECT_EQ(Text(IDC_SPEED_NAME), u"Fastest");
  TapItem(IDC_SPEED_SLIDER, 1, 15);
  EXPECT_EQ(Stored(CSettings::ScanSpeed), 5u);
  EXPECT_EQ(Text(IDC_SPEED_NAME), u"Slowest");
}

TEST_F(OptionsPage, FontSizeSliderStoresEveryValueWhileDraggingAndRedrawsThePreview) {
  CreateOptions();
  CRect client;
  options->GetClientRect(&client);
  auto preview = [&] {
    std::vector<COLORREF> pixels;
    POINT origin{0, 0};
    ::ClientToScreen(options->m_hWnd, &origin);
    // Row by row over 25 by 25 pixels, the same order as `expected` below, so the two vectors
    // compare directly.
    for (int y = 67; y < 92; ++y)
      for (int x = 175; x < 200; ++x) pixels.push_back(ScreenPixel(origin.x + x, origin.y + y));
    return pixels;
  };
  const auto atTwelve = preview();
  const int listWidthAtTwelve = page->GetListCtrl().GetColumnWidth(0);

  std::vector<DWORD> stored;
  const POINT start = ScreenOf(Item(IDC_FONTSIZE_SLIDER), 1, 15);
  DeviceInput::StylusDown(start.x, start.y);
  WindowSystem::PumpPending();
  // The stylus goes from the left end to 78 pixels right of it in one-pixel moves, about 8 for
  // each of the 10 size steps. Only changes are noted, so the list shows that no size is skipped
  // and none comes back.
  for (int x = 1; x < 80; ++x) {
    DeviceInput::StylusMove(start.x + x - 1, start.y);
    WindowSystem::PumpPending();
    if (stored.empty() || stored.back() != Stored(CSettings::FontSize)) stored.push_back(Stored(CSettings::FontSize));
  }
  // Read while the stylus is still down: the preview has to follow the drag and not wait for the
  // release.
  const auto atTwenty = preview();
  DeviceInput::StylusUp(start.x + 78, start.y);
  WindowSystem::PumpPending();
  EXPECT_EQ(stored, (std::vector<DWORD>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
  EXPECT_NE(atTwenty, atTwelve) << "the preview follows the slider";

  // The preview is the number in bold Tahoma of that size on the page's colour.
  Canvas want(25, 25);
  const COLORREF back = PaleColor(GetSysColor(COLOR_ACTIVECAPTION));
  want.dc.FillSolidRect(0, 0, 25, 25, back);
  CFont bold;
  bold.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
  CFont* old = want.dc.SelectObject(&bold);
  want.dc.SetBkColor(back);
  want.dc.SetTextColor(0);
  RECT box{0, 0, 25, 25};
  want.dc.DrawText(u"20", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // `bold` is destroyed before `want`, and a font must not be deleted while it is selected into a
  // device context.
  want.dc.SelectObject(old);
  std::vector<COLORREF> expected;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x) expected.push_back(want.At(x, y));
  EXPECT_EQ(atTwenty, expected);

  // The scanner page takes the size at its next paint.
  options->ShowWindow(SW_HIDE);
  page->ShowWindow(SW_SHOW);
  Tick({Network(1, u"Cafe", -50)});
  EXPECT_GT(page->GetListCtrl().GetColumnWidth(0), listWidthAtTwelve);
}

TEST_F(OptionsPage, StoredFontSizesOutsideTheRangeShowAtTheirReplacements) {
  // Below 10 shows as 10, above 20 as 12. -5 is stored as 4294967291 and still shows as 10, so the
  // value is taken as signed; as unsigned it would count as above 20 and show as 12.
  struct Case {
    LONG stored;
    int shown;
  } cases[] = {{-5, 10}, {0, 10}, {9, 10}, {10, 10}, {20, 20}, {21, 12}, {2147483647, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    g_Settings.SetValue(CSettings::FontSize, static_cast<DWORD>(c.stored));
    CreateOptions();
    // Gives the object already attached to the window, never a temporary wrapper, so the cast can
    // reach the page's own slider.
    auto* slider = dynamic_cast<CCustomSlider*>(CWnd::FromHandlePermanent(Item(IDC_FONTSIZE_SLIDER)));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetPos(), c.shown);
    EXPECT_EQ(Stored(CSettings::FontSize), static_cast<DWORD>(c.stored)) << "kept until the slider moves";
    options->DestroyWindow();
    options.reset();
  }
}

TEST_F(OptionsPage, LanguageMenuLeavesOutTheCurrentLanguage) {
  // 20 is no language index (they run from 0 to 13) and counts as English, so English is the one
  // left out.
  struct Case {
    DWORD stored;
    const char16_t* missing;
  } cases[] = {{0, u"English"}, {20, u"English"}, {5, u"Pусский"}, {13, u"Español"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    g_Settings.SetValue(CSettings::Language, c.stored);
    CreateOptions();
    const auto items = LanguageMenu(-1);
    EXPECT_EQ(items.size(), 13u);
    EXPECT_EQ(std::count(items.begin(), items.end(), std::u16string(c.missing)), 0);
    EXPECT_EQ(Stored(CSettings::Language), c.stored) << "cancelling changes nothing";
    options->DestroyWindow();
    options.reset();
  }
}

TEST_F(OptionsPage, ALanguageIsChangedOnlyOnYesAndThenTheRestartIsAnnounced) {
  CreateOptions();
  // Menu order without English: Česky, Dansk, Deutsch, Español, ...
  auto no = Boxes(IDNO, [&] { LanguageMenu(2); });
  ASSERT_EQ(no.size(), 1u);
  EXPECT_EQ(no[0].text, u"Are you sure you want to change program language to german?");
  EXPECT_EQ(no[0].type, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
  EXPECT_EQ(Stored(CSettings::Language), 0u);

  // The refusal left English in force, so row 2 is German again. IDYES also answers the second
  // box, which has only an OK button.
  auto yes = Boxes(IDYES, [&] { LanguageMenu(2); });
  ASSERT_EQ(yes.size(), 2u);
  EXPECT_EQ(yes[1].text, kLanguageChangedText);
  EXPECT_EQ(yes[1].type, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));
  // German's index in the language table, not its row in the menu.
  EXPECT_EQ(Stored(CSettings::Language), 6u);
  EXPECT_EQ(Text(IDC_SPEED_LABEL), u"Scan speed:") << "no text changes before a restart";
}

TEST_F(OptionsPage, OnlyTheAdapterListsChangesReachTheMainWindow) {
  CreateOptions();
  log.clear();
  // SetCurSel sends no notification by itself, so CBN_SELCHANGE is sent by hand, the way a combo
  // box sends it to its parent.
  options->m_AdapterList.SetCurSel(1);
  ::SendMessage(options->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_ADAPTER, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(Item(IDC_ADAPTER)));
  EXPECT_EQ(Commands(IDC_ADAPTER), std::vector<WORD>{CBN_SELCHANGE});

  // The about button shares its id with the main window's Exit: it must not reach the main window.
  const auto boxes = Boxes(IDOK, [&] { TapItem(IDC_ABOUT, 8, 6); });
  EXPECT_TRUE(Commands(IDC_ABOUT).empty());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));
  EXPECT_EQ(std::count(boxes[0].text.begin(), boxes[0].text.end(), u'\n'), 2) << "three lines";
  // With position 0, rfind can match only at the start, so this is a prefix test.
  EXPECT_EQ(boxes[0].text.rfind(u"Fernwick ", 0), 0u);
}

TEST_F(OptionsPage, Screenshots) {
  CreateOptions();
  Screenshot("options_english");
  LanguageMenu(-1, "options_language_menu");
  options->DestroyWindow();
  options.reset();
  // The scanner page goes too, so that CreateOptions makes both pages again after the Russian
  // texts are loaded.
  page->DestroyWindow();
  page.reset();
  ASSERT_TRUE(g_LanguageStrings.LoadLanguage(5));
  g_Settings.SetValue(CSettings::Language, 5);
  CreateOptions();
  EXPECT_EQ(Text(IDC_HIDE_PEERS), u"Пользователи");
  Screenshot("options_russian");
}

}  // namespace
