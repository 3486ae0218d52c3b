// Menus: templates, editing by position and by command, and tracking a pop-up with its own loop.
#include "platform/kernel/resources.h"
#include "tests/platform/ui/controls/controls_test_util.h"

namespace {

// A compiled MENU template: one pop-up with the scanner page's four commands and a separator.
std::vector<BYTE> ScannerMenuTemplate() {
  std::vector<BYTE> b;
  auto word = [&](WORD w) {
    b.push_back(static_cast<BYTE>(w & 0xFF));
    b.push_back(static_cast<BYTE>(w >> 8));
  };
  auto text = [&](std::u16string_view s) {
    for (char16_t c : s) word(c);
    word(0);
  };
  word(0);
  word(0);
  word(MF_POPUP | MF_END);
  text(u"Menu");
  word(0), word(32771), text(u"Go Large");
  word(0), word(32772), text(u"History");
  word(0), word(0), text(u"");
  word(0), word(32773), text(u"Connect");
  word(MF_END), word(32774), text(u"Disconnect");
  return b;
}

std::u16string ItemText(HMENU menu, UINT position) {
  char16_t buffer[32] = {};
  GetMenuString(menu, position, buffer, 32, MF_BYPOSITION);
  return buffer;
}

class MenuTest : public CtlTest {
 protected:
  void TearDown() override {
    SetModuleResources(nullptr);
    CtlTest::TearDown();
  }
  static HWND MenuWindow() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
          if (GetClassNameString(h) == u"#32768" && IsWindowVisible(h)) *reinterpret_cast<HWND*>(p) = h;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
};

TEST_F(MenuTest, LoadsTemplatesFromTheResourceStoreAndEditsThem) {
  const std::vector<BYTE> bytes = ScannerMenuTemplate();
  const RESOURCE_ENTRY entry{4, nullptr, 160, bytes.data(), static_cast<DWORD>(bytes.size())};
  const RESOURCE_TABLE table{&entry, 1};
  SetModuleResources(&table);
  HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(160));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(161)), nullptr);
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(GetMenuItemCount(popup), 5);
  EXPECT_EQ(GetMenuItemID(popup, 1), 32772u);
  EXPECT_EQ(GetMenuState(popup, 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);

  // What the scanner page does before it shows the menu.
  EXPECT_TRUE(DeleteMenu(popup, 0, MF_BYPOSITION));
  EXPECT_TRUE(InsertMenu(popup, 0, MF_BYPOSITION | MF_STRING, 32771, u"Maximize"));
  EXPECT_TRUE(DeleteMenu(menu, 32773, MF_BYCOMMAND)) << "found inside the pop-up";
  EXPECT_TRUE(RemoveMenu(popup, 32774, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(popup, 32774, MF_BYCOMMAND)) << "already gone";
  ASSERT_EQ(GetMenuItemCount(popup), 3);
  EXPECT_EQ(ItemText(popup, 0), u"Maximize");
  EXPECT_EQ(GetMenuItemID(popup, 0), 32771u);
  EXPECT_EQ(ItemText(popup, 1), u"History");
  EXPECT_TRUE(InsertMenu(popup, 99, MF_BYPOSITION, 40000, u"Last")) << "past the end appends";
  EXPECT_EQ(GetMenuItemID(popup, 3), 40000u);
  EXPECT_EQ(CheckMenuItem(popup, 40000, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(popup, 40000, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);

  // Removing a pop-up hands it back alive; destroying the menu takes its pop-ups along.
  EXPECT_TRUE(RemoveMenu(menu, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(popup));
  EXPECT_TRUE(AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), u"Menu"));
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_FALSE(IsMenu(popup));
  EXPECT_EQ(GetMenuItemCount(popup), -1) << "a stale handle fails";

  // A template cut anywhere is refused, never read past its end.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_EQ(LoadMenuFromBytes(bytes.data(), cut), nullptr) << cut;
}

TEST_F(MenuTest, TrackingLetsTimersFireAndPostsTheChosenCommand) {
  HMENU menu = LoadMenuFromBytes(ScannerMenuTemplate().data(), ScannerMenuTemplate().size());
  ASSERT_NE(menu, nullptr);
  HMENU popup = GetSubMenu(menu, 0);
  SetTimer(parent, 7, 500, nullptr);
  std::size_t ticksBeforeChoice = 0;
  RECT shown{};
  HMENU tracked = nullptr;
  steps.push_back([&] {
    HWND w = MenuWindow();
    ASSERT_NE(w, nullptr);
    GetWindowRect(w, &shown);
    tracked = reinterpret_cast<HMENU>(SendMessage(w, MN_GETHMENU, 0, 0));
  });
  Wait(2600);
  steps.push_back([&] {
    ticksBeforeChoice = Of(parent, WM_TIMER).size();
    Tap(shown.left + 20, shown.top + 3 * (RectHeight(shown) / 5) / 2);  // the second item, History
  });
  log.clear();
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN, 40, 100, 0, parent, nullptr));
  EXPECT_EQ(shown.left, 40);
  EXPECT_EQ(shown.top, 100);
  EXPECT_EQ(tracked, popup) << "the menu window names the menu it shows";
  EXPECT_EQ(ticksBeforeChoice, 5u) << "the parent's timer kept firing while the menu was open";
  EXPECT_EQ(MenuWindow(), nullptr) << "closed";
  EXPECT_TRUE(Of(parent, WM_COMMAND).empty()) << "the command comes after the call returns";
  WindowSystem::PumpPending();
  const auto commands = Of(parent, WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0].wParam), 32772);

  // A tap outside closes it with no command; a tap on the separator does not close it.
  log.clear();
  steps.push_back([&] { GetWindowRect(MenuWindow(), &shown); });
  steps.push_back([&] { Tap(shown.left + 20, shown.top + RectHeight(shown) / 2); });
  steps.push_back([&] { EXPECT_NE(MenuWindow(), nullptr) << "still open after a tap on the separator"; });
  steps.push_back([&] { Tap(5, 300); });
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_BOTTOMALIGN, 60, 200, 0, parent, nullptr));
  EXPECT_EQ(shown.left, 60);
  EXPECT_EQ(shown.bottom, 200) << "bottom-aligned at the point";
  WindowSystem::PumpPending();
  EXPECT_TRUE(Of(parent, WM_COMMAND).empty());

  // Kept on the screen; TPM_RETURNCMD returns the command instead of posting it.
  steps.push_back([&] { GetWindowRect(MenuWindow(), &shown); });
  steps.push_back([&] { Tap(shown.left + 10, shown.top + 5); });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTALIGN, 10, 310, 0, parent, nullptr), 32771);
  EXPECT_EQ(shown.left, 0);
  EXPECT_EQ(shown.bottom, 320);
  WindowSystem::PumpPending();
  EXPECT_TRUE(Of(parent, WM_COMMAND).empty());

  // Turning the screen closes an open menu, with no command.
  steps.push_back([] { DeviceScreen::Rotate(); });
  EXPECT_TRUE(TrackPopupMenu(popup, 0, 200, 250, 0, parent, nullptr));
  EXPECT_EQ(MenuWindow(), nullptr);
  WindowSystem::PumpPending();
  EXPECT_TRUE(Of(parent, WM_COMMAND).empty());
  DeviceScreen::Rotate();
  DestroyMenu(menu);
}

// A desktop's keyboard and wheel: Escape closes with no command; Down from nothing takes the first
// command, further Downs skip what cannot be chosen, Enter chooses; a menu taller than the screen
// scrolls with the wheel and follows the highlight, never leaving a gap at either end.
TEST_F(MenuTest, KeysChooseAndCloseAndTheWheelScrollsATallMenu) {
  HMENU menu = LoadMenuFromBytes(ScannerMenuTemplate().data(), ScannerMenuTemplate().size());
  ASSERT_NE(menu, nullptr);
  HMENU popup = GetSubMenu(menu, 0);
  steps.push_back([] { DeviceInput::Key(VK_ESCAPE, false); });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 40, 100, 0, parent, nullptr), 0);
  EXPECT_EQ(MenuWindow(), nullptr) << "closed";
  steps.push_back([] {
    DeviceInput::Key(VK_DOWN, false);
    DeviceInput::Key(VK_DOWN, false);
    DeviceInput::Key(VK_RETURN, false);
  });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 40, 100, 0, parent, nullptr), 32772) << "the second item, History";
  DestroyMenu(menu);

  HMENU tall = CreatePopupMenu();
  for (UINT i = 0; i < 40; ++i) AppendMenu(tall, MF_STRING, 100 + i, u"Language");
  RECT shown{}, wheeled{}, last{};
  steps.push_back([&] {
    GetWindowRect(MenuWindow(), &shown);
    DeviceInput::Wheel(shown.left + 5, 100, -WHEEL_DELTA);  // towards the user: the menu moves up
  });
  steps.push_back([&] {
    GetWindowRect(MenuWindow(), &wheeled);
    DeviceInput::Key(VK_UP, false);  // from nothing: the last command, scrolled into view
  });
  steps.push_back([&] {
    GetWindowRect(MenuWindow(), &last);
    DeviceInput::Key(VK_RETURN, false);
  });
  EXPECT_EQ(TrackPopupMenu(tall, TPM_RETURNCMD, 0, 0, 0, parent, nullptr), 139);
  ASSERT_GT(RectHeight(shown), 320);
  EXPECT_EQ(shown.top, 0);
  EXPECT_LT(wheeled.top, 0);
  EXPECT_EQ(RectHeight(wheeled), RectHeight(shown));
  EXPECT_EQ(last.bottom, 320) << "the last row at the screen's bottom, no gap below";
  DestroyMenu(tall);
}

}  // namespace
