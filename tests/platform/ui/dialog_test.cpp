/*
 * Checks how in-memory dialog templates become windows: control placement, font and WM_INITDIALOG,
 * refusal of bad templates, and the modal loop. Each test builds its bytes with TemplateBuilder
 * and hands them to the dialog calls or to the parser. RecordingProc appends the dialog's messages
 * to UiTest::log, the list the Logger windows also write to, so one search covers both.
 */
#include "platform/base/geometry.h"
#include "tests/platform/ui/ui_test_util.h"

namespace {

// Rounds halves up for non-negative input: 145 units at base 6 over 4 give (870 + 2) / 4 = 218,
// where the exact value is 217.5.
int MulDivRound(int v, int m, int d) { return (v * m + d / 2) / d; }

// Returning TRUE for WM_INITDIALOG leaves the focus to the dialog code, which gives it to the
// first tab stop; the GetFocus check below relies on that.
INT_PTR RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  UiTest::log.push_back({hwnd, message, wParam, lParam, DeviceClock::Now()});
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    EndDialog(hwnd, IDOK);
    return TRUE;
  }
  return FALSE;
}

TEST_F(UiTest, TemplateControlsArePlacedByTheDialogFontsBaseUnits) {
  TemplateBuilder t(WS_CHILD | WS_VISIBLE, 0, 0, 0, 145, 109, u"");
  t.Control(u"Logger", u"Tab", 1009, WS_TABSTOP, 3, 4, 155, 107).Control(u"Static", u"Label", 1019, 0, 7, 79, 53, 8);
  HWND parent = Top(0, 26, 240, 294);
  HWND dlg = CreateDialogIndirectParam(nullptr, t.Bytes(), parent, RecordingProc, 77);
  ASSERT_NE(dlg, nullptr);
  const SIZE bu = GetDialogBaseUnitsOf(dlg);
  // Tahoma 8 pt at 96 dpi: 6 x 13 base units, as on the device.
  EXPECT_EQ(bu.cx, 6);
  EXPECT_EQ(bu.cy, 13);
  RECT r;
  GetClientRect(dlg, &r);
  EXPECT_EQ(r, (RECT{0, 0, MulDivRound(145, bu.cx, 4), MulDivRound(109, bu.cy, 8)}));
  HWND tab = GetDlgItem(dlg, 1009);
  ASSERT_NE(tab, nullptr);
  GetWindowRect(tab, &r);
  POINT origin{0, 0};
  ClientToScreen(dlg, &origin);
  OffsetRect(&r, -origin.x, -origin.y);
  // Position and size are rounded apart and then added: 3 gives 5 and 155 gives 233, so the right
  // edge is 238. Converting 158 in one go would give 237.
  EXPECT_EQ(r, (RECT{MulDivRound(3, bu.cx, 4), MulDivRound(4, bu.cy, 8), MulDivRound(3, bu.cx, 4) + MulDivRound(155, bu.cx, 4),
                     MulDivRound(4, bu.cy, 8) + MulDivRound(107, bu.cy, 8)}));
  EXPECT_EQ(GetClassNameString(GetDlgItem(dlg, 1019)), u"Static");
  EXPECT_EQ(GetWindowTextString(GetDlgItem(dlg, 1019)), u"Label");
  // WM_INITDIALOG comes after the controls exist, with the first tab stop and the parameter.
  std::vector<LoggedMessage> init;
  for (const auto& m : log)
    if (m.hwnd == dlg && m.message == WM_INITDIALOG) init.push_back(m);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(reinterpret_cast<HWND>(init[0].wParam), tab);
  EXPECT_EQ(init[0].lParam, 77);
  EXPECT_EQ(GetFocus(), tab);
  EXPECT_TRUE(IsWindowVisible(dlg));
  EXPECT_NE(SendMessage(GetDlgItem(dlg, 1019), WM_GETFONT, 0, 0), 0) << "controls get the dialog's font";
}

TEST_F(UiTest, ADialogWithAnUnknownControlClassIsNotCreated) {
  TemplateBuilder t(WS_POPUP, 0, 0, 0, 50, 50, u"x");
  t.Control(u"NoSuchControl", u"", 1, 0, 0, 0, 10, 10);
  EXPECT_EQ(CreateDialogIndirectParam(nullptr, t.Bytes(), nullptr, RecordingProc, 0), nullptr);
}

TEST_F(UiTest, MalformedTemplatesAreRefused) {
  TemplateBuilder t(WS_POPUP, 0, 0, 0, 50, 50, u"caption");
  t.Control(u"Static", u"text", 1, 0, 0, 0, 10, 10);
  const auto whole = t.Bytes();
  EXPECT_TRUE(ParseDialogTemplate(whole).has_value());
  // The longest prefix tried lacks two bytes, the size of the word that closes the last control,
  // so even that small a loss must be noticed.
  for (std::size_t cut = 0; cut + 1 < whole.size(); cut += 3)
    EXPECT_FALSE(ParseDialogTemplate(whole.first(cut)).has_value()) << "cut at " << cut;
}

TEST_F(UiTest, ModalDialogRunsItsOwnLoopAndDisablesItsOwner) {
  HWND owner = Top(0, 26, 240, 294);
  TemplateBuilder t(WS_POPUP | WS_CAPTION, 0x80000000, 0, 0, 100, 50, u"Modal");
  t.Control(u"Button", u"OK", IDOK, WS_TABSTOP, 10, 10, 40, 14);
  bool ownerWasDisabled = false;
  // Has to be installed before the modal call, which returns only once the dialog has ended. The
  // step runs when the dialog's loop is idle and taps just inside the OK button; the resulting
  // WM_COMMAND makes RecordingProc call EndDialog.
  WaitByTimers([&] {
    HWND dlg = GetActiveWindow();
    ownerWasDisabled = !IsWindowEnabled(owner);
    RECT r;
    GetWindowRect(GetDlgItem(dlg, IDOK), &r);
    DeviceInput::StylusDown(r.left + 2, r.top + 2);
    DeviceInput::StylusUp(r.left + 2, r.top + 2);
  });
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, t.Bytes(), owner, RecordingProc, 0), IDOK);
  EXPECT_TRUE(ownerWasDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
}

}  // namespace
