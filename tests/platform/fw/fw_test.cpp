#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/fw/afxwin.h"
#include "platform/fw/tempmap.h"
#include "platform/kernel/resources.h"
#include "platform/ui/input.h"
#include "platform/ui/shell.h"
#include "tests/platform/ui/ui_test_util.h"

extern const RESOURCE_TABLE g_FwTestResources;

namespace {

// A control that answers some notifications for itself, as the list control does with its
// custom drawing.
class CSelfNotifying : public CWnd {
 public:
  int reflected = 0;
  int offered = 0;  // reflected notifications of any code
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == WM_REFLECT_BASE + WM_NOTIFY) ++offered;
    if (message == WM_REFLECT_BASE + WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == NM_CUSTOMDRAW) {
      ++reflected;
      *result = 0x20;
      return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
};

// The same, saying which code it takes: the others are not offered to it at all.
class CNarrowSelfNotifying : public CSelfNotifying {
 public:
  bool TakesReflectedNotify(UINT code) const override { return code == NM_CUSTOMDRAW; }
};

class CParent : public CWnd {
 public:
  std::vector<UINT> notified;
  std::vector<UINT_PTR> ticks;
  // Takes every notification that gets this far. The answer 7 differs from the control's 0x20, so
  // the value returned by Notify names the handler.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    notified.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
    *result = 7;
    return TRUE;
  }
  void OnTimer(UINT_PTR id) override { ticks.push_back(id); }
};

class FwTest : public UiTest {};

// Sends the notification as a control would. SendMessage returns only after it is handled, so the
// header can live on the stack.
LRESULT Notify(HWND parent, HWND from, UINT code) {
  NMHDR h;
  h.hwndFrom = from;
  h.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(from));
  h.code = code;
  return SendMessage(parent, WM_NOTIFY, h.idFrom, reinterpret_cast<LPARAM>(&h));
}

TEST_F(FwTest, NotificationsAreReflectedToTheChildsObjectFirst) {
  CSelfNotifying wide;
  CNarrowSelfNotifying narrow;
  for (auto [control, offeredClicks] : {std::pair<CSelfNotifying*, int>{&wide, 1}, {&narrow, 0}}) {
    CParent parent;
    ASSERT_TRUE(parent.CreateEx(0, u"Logger", u"parent", WS_POPUP | WS_VISIBLE, CRect(0, 26, 240, 320), nullptr, 0));
    HWND child = Child(parent.m_hWnd, 1018, 0, 0, 100, 100);
    ASSERT_TRUE(control->SubclassWindow(child));
    EXPECT_EQ(Notify(parent.m_hWnd, child, NM_CUSTOMDRAW), 0x20);
    EXPECT_EQ(control->reflected, 1);
    EXPECT_TRUE(parent.notified.empty()) << "a notification the child took never reaches the parent";
    EXPECT_EQ(Notify(parent.m_hWnd, child, NM_CLICK), 7);
    EXPECT_EQ(parent.notified, (std::vector<UINT>{NM_CLICK}));
    EXPECT_EQ(control->offered, 1 + offeredClicks);
    // The subclassed window's own procedure still runs for what the object leaves alone.
    log.clear();
    control->SendMessage(WM_USER);
    EXPECT_EQ(Of(child, WM_USER).size(), 1u);
    control->UnsubclassWindow();
  }
}

TEST_F(FwTest, HandlersAreReachedThroughTheDispatchSwitch) {
  CParent w;
  ASSERT_TRUE(w.CreateEx(0, u"Logger", u"w", WS_POPUP | WS_VISIBLE, CRect(0, 26, 100, 100), nullptr, 0));
  EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
  w.SetTimer(3, 100);
  RunFor(300);
  // A 100 ms timer run for 300 ms is due at 100, 200 and 300, so the tick at the very end counts
  // too.
  EXPECT_EQ(w.ticks, (std::vector<UINT_PTR>{3, 3, 3}));
  // Kept because DestroyWindow clears m_hWnd, and the lookup below needs the old value to show
  // that the handle map forgot the object.
  HWND h = w.m_hWnd;
  w.DestroyWindow();
  EXPECT_EQ(w.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

class CTestDlg : public CDialog {
 public:
  explicit CTestDlg(UINT id) : CDialog(id) {}
  CString name{u"from member"};
  int check = 1;
  CWnd label;
  bool initialised = false;
  // One function serves both directions: dx decides whether members fill the controls or the
  // controls fill the members. The ids must match those in the test's template.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, 1019, label);
    DDX_Text(dx, 1020, name);
    DDX_Check(dx, 1021, check);
  }
  BOOL OnInitDialog() override {
    // The base call runs the first data exchange, which binds label and fills the controls.
    CDialog::OnInitDialog();
    initialised = true;
    return TRUE;
  }
};

// Registers a single dialog template for as long as the object lives. The entry points into bytes
// and the table points to the entry, so a copied or moved object would leave the registration
// pointing at the old one.
struct Resources {
  std::vector<BYTE> bytes;
  RESOURCE_ENTRY entry{};
  RESOURCE_TABLE table{};
  explicit Resources(std::span<const BYTE> dialog, UINT id) : bytes(dialog.begin(), dialog.end()) {
    entry = {5, nullptr, id, bytes.data(), static_cast<DWORD>(bytes.size())};
    table = {&entry, 1};
    SetModuleResources(&table);
  }
  ~Resources() { SetModuleResources(nullptr); }
};

TEST_F(FwTest, CaptionOkButtonEndsAModalDialogWithIdokAfterDataExchange) {
  DeviceShell::Start();
  TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_EX_CAPTIONOKBTN, 0, 0, 160, 160, u"Test");
  t.Control(u"Static", u"label", 1019, 0, 5, 5, 50, 8)
      .Control(u"Static", u"", 1020, 0, 5, 20, 50, 8)
      .Control(u"Button", u"check", 1021, BS_AUTOCHECKBOX, 5, 35, 50, 10);
  Resources res(t.Bytes(), 102);
  CTestDlg dlg(102);
  CString seenName;
  bool sawChecked = false;
  // Queued before DoModal because that call does not return until the dialog ends; the steps run
  // from inside its message loop.
  WaitByTimers([&] {
    seenName = CString(GetWindowTextString(GetDlgItem(dlg.m_hWnd, 1020)));
    sawChecked = IsDlgButtonChecked(dlg.m_hWnd, 1021) == BST_CHECKED;
    // Both controls are changed from their initial state, so the members can only match later if
    // OK copied them back.
    SetDlgItemText(dlg.m_hWnd, 1020, u"typed");
    CheckDlgButton(dlg.m_hWnd, 1021, BST_UNCHECKED);
    const RECT ok = DeviceShell::OkButtonRect();
    // Two pixels inside the corner is enough to hit the button; the release at the same point
    // completes the tap.
    DeviceInput::StylusDown(ok.left + 2, ok.top + 2);
    DeviceInput::StylusUp(ok.left + 2, ok.top + 2);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(dlg.initialised);
  EXPECT_EQ(seenName, CString(u"from member")) << "initialisation moves members to controls";
  EXPECT_TRUE(sawChecked);
  EXPECT_EQ(dlg.name, CString(u"typed")) << "OK moves controls to members";
  EXPECT_EQ(dlg.check, 0);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  // Ending the dialog destroys its child windows as well, so the bound member must have let go of
  // its handle.
  EXPECT_EQ(dlg.label.m_hWnd, nullptr);
}

TEST_F(FwTest, ModelessChildDialogAndFromHandleTemporaries) {
  TemplateBuilder t(WS_CHILD | WS_VISIBLE, 0, 0, 0, 100, 100, u"");
  t.Control(u"Static", u"text", 1019, 0, 5, 5, 50, 8);
  Resources res(t.Bytes(), 148);
  CParent main;
  ASSERT_TRUE(main.CreateEx(0, u"Logger", u"main", WS_POPUP | WS_VISIBLE, CRect(0, 26, 240, 320), nullptr, 0));
  // Declared after main and res, so it is destroyed first, while its parent window and the
  // template still exist.
  CTestDlg page(148);
  ASSERT_TRUE(page.Create(148, &main));
  EXPECT_TRUE(page.initialised);
  EXPECT_EQ(::GetParent(page.m_hWnd), main.m_hWnd);
  CWnd* label = page.GetDlgItem(1019);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label, &page.label) << "a bound control is its object";
  {
    // Bounds the life of the temporary wrappers made by FromHandle. Within it the same handle
    // gives the same object, yet the permanent map never lists it.
    AfxTempScope scope;
    CWnd* temp = CWnd::FromHandle(GetDesktopWindow());
    EXPECT_EQ(temp, CWnd::FromHandle(GetDesktopWindow()));
    EXPECT_EQ(CWnd::FromHandlePermanent(GetDesktopWindow()), nullptr);
  }
}

// Each message's scope takes back the wrappers made while it was the innermost, and only those,
// also when the scope around it had made none yet.
TEST_F(FwTest, NestedTemporaryScopesReleaseWhatEachMade) {
  const auto& dcs = afx::Temps().dcs;
  HDC handles[3] = {CreateCompatibleDC(nullptr), CreateCompatibleDC(nullptr), CreateCompatibleDC(nullptr)};
  const std::size_t before = dcs.size();
  {
    AfxTempScope outer;
    {
      AfxTempScope inner;
      EXPECT_EQ(CDC::FromHandle(handles[0])->m_hDC, handles[0]);
      EXPECT_EQ(dcs.size(), before + 1);
    }
    EXPECT_EQ(dcs.size(), before);
    CDC::FromHandle(handles[1]);
    {
      AfxTempScope inner;
      CDC::FromHandle(handles[2]);
      EXPECT_EQ(dcs.size(), before + 2);
    }
    ASSERT_EQ(dcs.size(), before + 1);
    EXPECT_EQ(dcs.back()->m_hDC, handles[1]);
  }
  EXPECT_EQ(dcs.size(), before);
  for (HDC h : handles) DeleteDC(h);
}

TEST_F(FwTest, DrawingObjectWrappersReleaseWhatTheyOwn) {
  HBRUSH handle = nullptr;
  {
    CBrush brush(RGB(1, 2, 3));
    handle = brush;
    LOGBRUSH lb;
    EXPECT_GT(GetObject(handle, sizeof lb, &lb), 0);
    brush.CreateSolidBrush(RGB(4, 5, 6));  // replacing releases the first
    // The old handle must be dead, which also requires that the new brush did not receive the same
    // handle value.
    EXPECT_EQ(GetObjectType(handle), 0u);
    handle = brush;
  }
  EXPECT_EQ(GetObjectType(handle), 0u);
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateBitmap(4, 4, 1, 32, nullptr));
  CBitmap* old = mem.SelectObject(&bmp);
  ASSERT_NE(old, nullptr);
  mem.FillSolidRect(0, 0, 4, 4, RGB(9, 8, 7));
  EXPECT_EQ(mem.GetPixel(3, 3), RGB(9, 8, 7));
  // Puts the original bitmap back before the locals go: bmp is destroyed before mem and must not
  // still be selected then.
  mem.SelectObject(old);
}

TEST_F(FwTest, FormatBuildsWideTextFromArguments) {
  CString s;
  s.Format(u"%d/%d %s", 3, 7, u"active");
  EXPECT_EQ(s, CString(u"3/7 active"));
  s.Format(u"%02x-%02X %5.1f|%-4s|%c", 0x1a, 0x2b, -67.25, u"ab", u'Z');
  // -67.25 is exact in binary, so the tie rounds to the even digit and gives -67.2, which already
  // fills the width of five.
  EXPECT_EQ(s, CString(u"1a-2B -67.2|ab  |Z"));
  s.Format(u"%02d/%02d/%02d %02d:%02d:%02d", 8, 3, 12, 14, 5, 9);
  EXPECT_EQ(s, CString(u"08/03/12 14:05:09"));
  const char16_t outside[] = u"%s%n%d";  // a network name is data, never a format
  s.Format(u"%s", outside);
  EXPECT_EQ(s, CString(outside));
}

// Numbers come out as the C library prints them, whichever way they are made.
TEST_F(FwTest, FormatWritesNumbersAsPrintfDoes) {
  const char* const formats[] = {"%d", "%i", "%5d", "%05d", "%02d", "%-4d", "%+d", "% d", "%u",
                                 "%02x", "%X", "%8X", "%o", "%03o", "%.3d", "%#x", "%-05d"};
  const int values[] = {0, 7, -7, 255, -1000, INT_MIN, INT_MAX};
  for (const char* format : formats)
    for (int v : values) {
      char expected[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      std::snprintf(expected, sizeof expected, format, v);  // the table's own formats
#pragma GCC diagnostic pop
      CString s;
      const std::u16string wide(format, format + std::strlen(format));
      s.Format(wide.c_str(), v);
      EXPECT_EQ(s, CString(std::u16string(expected, expected + std::strlen(expected)).c_str())) << format << " of " << v;
    }
}

}  // namespace

// An application made with no name is called by its title string ("Fernwick", not the program
// file's "fernwick") in its message boxes, and so is the task bar while one is open; with no title
// string, by its file's name.
TEST_F(FwTest, AnUnnamedApplicationIsCalledByItsTitleInItsBoxesAndTheTaskBar) {
  DeviceShell::Start();
  SetModuleResources(&g_FwTestResources);
  struct App : CWinApp {} app;
  ASSERT_TRUE(app.InitApplication());
  EXPECT_EQ(std::u16string(app.m_pszAppName), u"Fernwick");
  std::u16string caption, taskBar;
  MessageBoxAnswers::SetSource([&](const std::u16string&, const std::u16string& c, UINT) {
    caption = c;
    taskBar = DeviceShell::ShownCaption();
    return IDOK;
  });
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, u"Logger", u"Owner", WS_POPUP | WS_VISIBLE, CRect(0, 26, 240, 320), nullptr, 0));
  EXPECT_EQ(owner.MessageBox(u"About"), IDOK);
  EXPECT_EQ(caption, u"Fernwick");
  EXPECT_EQ(taskBar, u"Fernwick");
  EXPECT_EQ(AfxMessageBox(u"Restart"), IDOK);
  EXPECT_EQ(caption, u"Fernwick");
  MessageBoxAnswers::SetSource(nullptr);
  owner.DestroyWindow();
  SetModuleResources(nullptr);

  struct Unnamed : CWinApp {} other;
  ASSERT_TRUE(other.InitApplication());
  EXPECT_FALSE(std::u16string(other.m_pszAppName).empty());
  EXPECT_NE(std::u16string(other.m_pszAppName), u"Fernwick");
}
