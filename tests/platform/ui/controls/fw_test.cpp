// The framework's control classes over the standard controls: reflection to the control's object,
// notifications left for the parent, and menus with their temporary pop-up objects.
#include <algorithm>

#include "platform/base/ustring.h"
#include "platform/fw/afx_ctl.h"
#include "platform/fw/afx_ctlmenu.h"
#include "platform/kernel/resources.h"
#include "tests/platform/ui/controls/controls_test_util.h"

namespace {

class CRecordingParent : public CWnd {
 public:
  std::vector<UINT> notified;
  std::vector<WPARAM> commands;
  int drawItems = 0;
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    notified.push_back(hdr->code);
    if (hdr->code == LVN_GETDISPINFOW) {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
      CString text;
      text.Format(u"%d/%d", info->item.iItem, info->item.iSubItem);
      WideCopy(info->item.pszText, static_cast<std::size_t>(info->item.cchTextMax), text.Str());
    }
    *result = 0;
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(wParam);
    return TRUE;
  }
  void OnDrawItem(int, LPDRAWITEMSTRUCT) override { ++drawItems; }
};

class COwnerButton : public CButton {
 public:
  std::vector<DRAWITEMSTRUCT> drawn;
  void DrawItem(LPDRAWITEMSTRUCT dis) override { drawn.push_back(*dis); }
};

// Like the program's list: colours its own cells from the reflected custom-draw notification.
class CColouredList : public CListCtrl {
 public:
  std::vector<DWORD> stages;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_REFLECT_BASE + WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == NM_CUSTOMDRAW) {
      auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
      stages.push_back(cd->nmcd.dwDrawStage);
      *result = cd->nmcd.dwDrawStage == CDDS_PREPAINT ? CDRF_NOTIFYITEMDRAW
                : cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT ? CDRF_NOTIFYSUBITEMDRAW
                                                             : CDRF_DODEFAULT;
      return TRUE;
    }
    return CListCtrl::OnWndMsg(message, wParam, lParam, result);
  }
};

class FwControlTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    DestroyWindow(parent);
    ASSERT_TRUE(owner.CreateEx(0, u"Logger", u"page", WS_POPUP | WS_VISIBLE, CRect(0, 26, 240, 320), nullptr, 0));
    parent = owner.m_hWnd;
  }
  void TearDown() override {
    SetModuleResources(nullptr);
    CtlTest::TearDown();
  }
  CRecordingParent owner;
};

TEST_F(FwControlTest, OwnerDrawnButtonsDrawThroughTheirObject) {
  COwnerButton button;
  ASSERT_TRUE(button.Create(u"Exit", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(20, 199, 80, 221), &owner, 1000));
  WindowSystem::PumpPending();
  ASSERT_EQ(button.drawn.size(), 1u);
  EXPECT_EQ(button.drawn[0].hwndItem, button.m_hWnd);
  EXPECT_NE(button.drawn[0].hDC, nullptr);
  EXPECT_EQ(button.drawn[0].rcItem.right, 60);
  EXPECT_EQ(button.drawn[0].rcItem.bottom, 22);
  EXPECT_EQ(owner.drawItems, 0) << "the button's object took it";
  TapOn(button.m_hWnd, 10, 10);
  WindowSystem::PumpPending();
  EXPECT_EQ(owner.commands, (std::vector<WPARAM>{MAKEWPARAM(1000, BN_CLICKED)}));

  CButton check;
  ASSERT_TRUE(check.Create(u"Sound enabled", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(3, 74, 72, 84), &owner, 1015));
  check.SetCheck(BST_CHECKED);
  EXPECT_EQ(check.GetCheck(), BST_CHECKED);
}

TEST_F(FwControlTest, ListControlsTakeTheirCustomDrawingAndLeaveTheRestToTheParent) {
  CColouredList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(0, 0, 232, 120), &owner, 1018));
  list.SetFont(nullptr, FALSE);
  EXPECT_EQ(list.InsertColumn(0, u"Name", LVCFMT_LEFT, 50), 0);
  EXPECT_EQ(list.InsertColumn(1, u"Sig", LVCFMT_LEFT, 35), 1);
  EXPECT_TRUE(list.SetColumnWidth(1, 40));
  EXPECT_EQ(list.GetColumnWidth(1), 40);
  list.SetItemCountEx(2, 0);
  WindowSystem::PumpPending();
  EXPECT_EQ(list.stages.front(), CDDS_PREPAINT);
  EXPECT_EQ(std::count(list.stages.begin(), list.stages.end(), CDDS_ITEMPREPAINT | CDDS_SUBITEM), 4);
  EXPECT_EQ(std::count(owner.notified.begin(), owner.notified.end(), LVN_GETDISPINFOW), 4);
  EXPECT_EQ(std::count(owner.notified.begin(), owner.notified.end(), NM_CUSTOMDRAW), 0);
  EXPECT_EQ(list.GetItemText(1, 1), CString(u"1/1"));
  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.HitTest(CPoint(10, 500)), -1);
}

TEST_F(FwControlTest, ComboBoxesListSortedAndReportTheUsersChoice) {
  CComboBox adapters;
  ASSERT_TRUE(adapters.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, CRect(58, 7, 158, 37), &owner, 1004));
  adapters.AddString(u"WLAN2");
  adapters.AddString(u"ATH1");
  EXPECT_EQ(adapters.GetCount(), 2);
  EXPECT_EQ(adapters.SetCurSel(0), 0);
  CString text;
  adapters.GetLBText(adapters.GetCurSel(), text);
  EXPECT_EQ(text, CString(u"ATH1"));
  CRect dropped;
  adapters.GetDroppedControlRect(&dropped);
  EXPECT_EQ(dropped.Height(), 30);
  // Room for six rows, as the options page gives it.
  CRect r;
  adapters.GetWindowRect(&r);
  owner.ScreenToClient(&r);
  adapters.MoveWindow(r.left, r.top, r.Width(), 6 * adapters.GetItemHeight(0));
  steps.push_back([&] {
    RECT field;
    adapters.GetWindowRect(&field);
    Tap(field.left + 5, field.bottom + 1 + adapters.GetItemHeight(0) * 3 / 2);
  });
  TapOn(adapters.m_hWnd, 5, 5);
  WindowSystem::PumpPending();
  EXPECT_EQ(adapters.GetCurSel(), 1);
  EXPECT_NE(std::find(owner.commands.begin(), owner.commands.end(), MAKEWPARAM(1004, CBN_SELCHANGE)), owner.commands.end());
}

std::vector<BYTE> LanguageMenu() {
  std::vector<BYTE> b;
  auto word = [&](WORD w) {
    b.push_back(static_cast<BYTE>(w & 0xFF));
    b.push_back(static_cast<BYTE>(w >> 8));
  };
  auto text = [&](std::u16string_view s) {
    for (char16_t c : s) word(c);
    word(0);
  };
  word(0), word(0);
  word(MF_POPUP | MF_END), text(u"Language");
  word(0), word(32780), text(u"Česky");
  word(0), word(32783), text(u"English");
  word(MF_END), word(32787), text(u"Magyar");
  return b;
}

TEST_F(FwControlTest, MenusLoadTrackAndGiveTemporaryPopups) {
  const std::vector<BYTE> bytes = LanguageMenu();
  const RESOURCE_ENTRY entry{4, nullptr, 175, bytes.data(), static_cast<DWORD>(bytes.size())};
  const RESOURCE_TABLE table{&entry, 1};
  SetModuleResources(&table);
  HMENU popupHandle = nullptr;
  {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(175));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, menu.GetSubMenu(0)) << "one object per handle";
    popupHandle = popup->m_hMenu;
    EXPECT_TRUE(popup->RemoveMenu(32783, MF_BYCOMMAND));  // the current language
    ASSERT_EQ(popup->GetMenuItemCount(), 2u);
    CString item;
    popup->GetMenuString(1, item, MF_BYPOSITION);
    EXPECT_EQ(item, CString(u"Magyar"));
    RECT button{101, 98, 119, 112};
    RECT shown{};
    steps.push_back([&] {
      EnumWindows(
          [](HWND h, LPARAM p) -> BOOL {
            if (GetClassNameString(h) == u"#32768") GetWindowRect(h, reinterpret_cast<RECT*>(p));
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&shown));
    });
    steps.push_back([&] { Tap(shown.left + 10, shown.bottom - 5); });
    EXPECT_TRUE(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_BOTTOMALIGN, button.left, button.top, &owner));
    EXPECT_EQ(shown.left, button.left);
    EXPECT_EQ(shown.bottom, button.top);
    WindowSystem::PumpPending();
    EXPECT_EQ(owner.commands, (std::vector<WPARAM>{MAKEWPARAM(32787, 0)}));
  }
  EXPECT_FALSE(IsMenu(popupHandle)) << "the menu object destroyed its menu and pop-ups";
  EXPECT_EQ(CMenu::FromHandle(popupHandle), nullptr);
}

}  // namespace
