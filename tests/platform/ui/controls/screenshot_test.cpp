// A test dialog holding each standard control, left as screenshots in the build tree to look at:
// the dialog itself, with a pop-up menu tracked over its list, and with its combo box dropped.
// The checks are the few pixels that say each control is where it should be and drawn at all.
#include <string>

#include "platform/base/ustring.h"
#include "platform/ui/shell.h"
#include "tests/platform/ui/controls/controls_test_util.h"

namespace {

constexpr int kList = 1018, kCombo = 1004, kStatus = 1019, kHint = 1020;

COLORREF Pale(COLORREF c) {
  auto p = [](BYTE x) { return static_cast<BYTE>(x + (255 - x) / 2); };
  return RGB(p(GetRValue(c)), p(GetGValue(c)), p(GetBValue(c)));
}

struct Row {
  const char16_t* name;
  int sig;
  int channel;
  bool secured;
  bool active;
};
const Row kRows[] = {
    {u"HomeNet", -48, 6, true, true},     {u"CafeFree", -61, 1, false, true}, {u"Office-5G", -70, 36, true, true},
    {u"NoName-1a2b", -82, 11, false, true}, {u"Airport", -90, 6, false, false}, {u"Library", -77, 11, true, false},
};

HBRUSH g_pale = nullptr;

INT_PTR DialogProc(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      SetBkColor(reinterpret_cast<HDC>(wParam), Pale(GetSysColor(COLOR_ACTIVECAPTION)));
      SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
      return reinterpret_cast<INT_PTR>(g_pale);
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      LRESULT result = 0;
      if (hdr->code == LVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
        const auto index = static_cast<std::size_t>(info->item.iItem);
        if (index < std::size(kRows)) {
          const Row& r = kRows[index];
          std::u16string text;
          switch (info->item.iSubItem) {
            case 0: text = r.name; break;
            case 1: text = r.active ? Utf8ToUtf16(std::to_string(-r.sig)) : u"-----"; break;
            case 2: text = Utf8ToUtf16(std::to_string(r.channel)); break;
            case 3: text = u"AP"; break;
            default: text = r.secured ? u"WPA2" : u"Open"; break;
          }
          WideCopy(info->item.pszText, static_cast<std::size_t>(info->item.cchTextMax), text);
        }
      } else if (hdr->code == NM_CUSTOMDRAW) {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        const auto index = static_cast<std::size_t>(cd->nmcd.dwItemSpec);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) result = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) result = CDRF_NOTIFYSUBITEMDRAW;
        else if (index < std::size(kRows)) {
          const Row& r = kRows[index];
          if ((cd->iSubItem == 0 || cd->iSubItem == 4) && r.secured) cd->clrText = RGB(255, 0, 0);
          if (!r.active) cd->clrText = GetSysColor(COLOR_GRAYTEXT);
          if (cd->iSubItem == 1 && r.active) {
            // A small bar before the signal, drawn by the handler in the space it takes.
            RECT bar{cd->nmcd.rc.left + 2, cd->nmcd.rc.top + 3, cd->nmcd.rc.left + 2 + (100 + r.sig) / 5,
                     cd->nmcd.rc.bottom - 3};
            HBRUSH green = CreateSolidBrush(RGB(50, 255, 50));
            FillRect(cd->nmcd.hdc, &bar, green);
            DeleteObject(green);
            cd->nmcd.rc.left += 14;
          }
        }
      }
      SetWindowLongPtr(dlg, DWLP_MSGRESULT, result);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

class ScreenshotTest : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    DestroyWindow(parent);
    DeviceShell::Start();
    g_pale = CreateSolidBrush(Pale(GetSysColor(COLOR_ACTIVECAPTION)));
    TemplateBuilder t(WS_POPUP | WS_VISIBLE | WS_CAPTION, WS_EX_CAPTIONOKBTN, 0, 0, 160, 180, u"Controls");
    t.Control(u"Static", u"Use adapter:", 1021, SS_LEFT, 6, 8, 50, 8)
        .Control(u"ComboBox", u"", kCombo, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 58, 6, 90, 60)
        .Control(u"SysListView32", u"List", kList, LVS_REPORT | LVS_OWNERDATA, 3, 24, 154, 80)
        .Control(u"Static", u"Static", kStatus, SS_LEFT, 5, 106, 60, 8)
        .Control(u"Static", u"Static", kHint, SS_RIGHT, 70, 106, 86, 8)
        .Control(u"Button", u"Hide secured", 1014, BS_AUTOCHECKBOX, 4, 118, 70, 10)
        .Control(u"Button", u"Hide peers", 1013, BS_AUTOCHECKBOX, 82, 118, 70, 10)
        .Control(u"Button", u"Sound enabled", 1015, BS_AUTOCHECKBOX, 4, 131, 75, 10)
        .Control(u"Static", u"Centred text", 1022, SS_CENTER, 82, 131, 70, 8)
        .Control(u"Button", u"Exit", 1000, BS_PUSHBUTTON, 6, 148, 44, 14)
        .Control(u"Button", u"Suspend", 1006, BS_PUSHBUTTON | BS_FLAT, 58, 148, 44, 14)
        .Control(u"Button", u"Resume", 1007, BS_AUTOCHECKBOX | BS_PUSHLIKE, 110, 148, 44, 14);
    dialog = CreateDialogIndirectParam(nullptr, t.Bytes(), nullptr, DialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    const RECT work = DeviceScreen::WorkArea();
    MoveWindow(dialog, work.left, work.top, RectWidth(work), RectHeight(work), TRUE);
    parent = dialog;

    HWND combo = GetDlgItem(dialog, kCombo);
    for (const char16_t* s : {u"WLAN1", u"ATH0", u"eth0"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    HWND list = GetDlgItem(dialog, kList);
    const struct {
      const char16_t* heading;
      int width;
    } columns[] = {{u"Name", 70}, {u"Sig", 40}, {u"Ch", 30}, {u"Type", 40}, {u"Sec", 42}};
    for (int i = 0; i < 5; ++i) {
      LVCOLUMNW c;
      c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
      c.cx = columns[i].width;
      c.pszText = const_cast<LPWSTR>(columns[i].heading);
      SendMessage(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
    }
    SendMessage(list, LVM_SETITEMCOUNT, std::size(kRows), 0);
    SetDlgItemText(dialog, kStatus, u"4/6 active");
    SetDlgItemText(dialog, kHint, u"Tap an AP name");
    CheckDlgButton(dialog, 1014, BST_CHECKED);
    EnableWindow(GetDlgItem(dialog, 1015), FALSE);
    WindowSystem::PumpPending();
  }
  void TearDown() override {
    if (dialog) DestroyWindow(dialog);
    parent = nullptr;
    DeleteObject(g_pale);
    CtlTest::TearDown();
  }
  POINT Center(int id) const {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  HWND dialog = nullptr;
};

TEST_F(ScreenshotTest, EachControlOnAHandheldScreen) {
  Screenshot("controls");
  const COLORREF pale = Pale(GetSysColor(COLOR_ACTIVECAPTION));
  RECT r;
  GetWindowRect(GetDlgItem(dialog, 1021), &r);
  EXPECT_EQ(ScreenPixel(r.right - 1, r.top), pale) << "a label on the dialog's colour";
  GetWindowRect(GetDlgItem(dialog, kCombo), &r);
  EXPECT_EQ(ScreenPixel(r.left + 1, r.top + 1), GetSysColor(COLOR_WINDOW)) << "a white field";
  EXPECT_EQ(ScreenPixel(r.left, r.top), GetSysColor(COLOR_BTNSHADOW)) << "in a thin grey frame";
  GetWindowRect(GetDlgItem(dialog, kList), &r);
  EXPECT_GT(CountScreen(RECT{r.left, r.top + 20, r.left + 70, r.bottom}, Reddish), 10) << "secured names in red";
  EXPECT_EQ(ScreenPixel(r.left + 73, r.top + 24), RGB(50, 255, 50)) << "the handler's bar in the signal cell";

  // The list's menu, tracked where a row was tapped.
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 32771, u"Maximize");
  AppendMenu(menu, MF_STRING, 32772, u"History");
  steps.push_back([] {
    Screenshot("controls_menu");
    EXPECT_EQ(DeviceShell::ShownCaption(), u"Controls") << "the menu takes no activation";
  });
  steps.push_back([] { Tap(5, 300); });
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, r.left + 30, r.top + 40, 0, dialog, nullptr);
  DestroyMenu(menu);

  // The combo box dropped, then closed by a choice.
  const POINT combo = Center(kCombo);
  steps.push_back([] {
    Screenshot("controls_combo");
    EXPECT_EQ(DeviceShell::ShownCaption(), u"Controls");
  });
  steps.push_back([&] {
    RECT field;
    GetWindowRect(GetDlgItem(dialog, kCombo), &field);
    Tap(field.left + 10, field.bottom + 20);
  });
  Tap(combo.x, combo.y);
  WindowSystem::PumpPending();
  EXPECT_NE(SendMessage(GetDlgItem(dialog, kCombo), CB_GETCURSEL, 0, 0), 0);
}

}  // namespace
