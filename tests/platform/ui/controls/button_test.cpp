// Buttons and static texts: check states, when a click counts, owner drawing, and the colours a
// static text takes from its parent.
#include "tests/platform/ui/controls/controls_test_util.h"

namespace {

class ButtonTest : public CtlTest {};

TEST_F(ButtonTest, CheckStatesFollowClicksAndMessagesByKind) {
  struct Case {
    DWORD style;
    std::vector<WPARAM> afterTaps;  // BM_GETCHECK after each of three taps
    bool takesSetCheck;
  };
  const std::vector<Case> cases = {
      {BS_AUTOCHECKBOX, {1, 0, 1}, true},
      {BS_CHECKBOX, {0, 0, 0}, true},  // the parent decides
      {BS_AUTO3STATE, {1, 2, 0}, true},
      {BS_PUSHBUTTON, {0, 0, 0}, false},
      {BS_AUTOCHECKBOX | BS_PUSHLIKE, {1, 0, 1}, true},
  };
  int id = 200;
  for (const Case& c : cases) {
    HWND b = Control(WC_BUTTON, u"Hide peers", c.style, 10, 10, 100, 20, ++id);
    WindowSystem::PumpPending();
    for (std::size_t i = 0; i < c.afterTaps.size(); ++i) {
      TapOn(b, 50, 10);
      WindowSystem::PumpPending();
      EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.afterTaps[i])) << "style " << c.style;
    }
    EXPECT_EQ(Commands(id), std::vector<WORD>(3, BN_CLICKED)) << "style " << c.style;
    SendMessage(b, BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessage(b, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.takesSetCheck ? 1 : 0) << "style " << c.style;
    EXPECT_EQ(Commands(id).size(), 3u) << "BM_SETCHECK tells nobody";
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, ClickedOnlyWhenThePressEndsOnTheButton) {
  HWND b = Control(WC_BUTTON, u"Exit", BS_PUSHBUTTON, 20, 20, 60, 22, 1000);
  WindowSystem::PumpPending();
  const POINT on = ScreenOf(b, 30, 11), off = ScreenOf(b, 120, 11);
  struct Case {
    POINT down, up;
    std::size_t clicks;
  };
  const std::vector<Case> cases = {
      {on, on, 1},
      {on, off, 0},   // slid off before the release
      {off, on, 0},   // began elsewhere
  };
  for (const Case& c : cases) {
    log.clear();
    DeviceInput::StylusDown(c.down.x, c.down.y);
    WindowSystem::PumpPending();
    if (c.down.x == on.x) {
      EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED) << "shown down";
    }
    DeviceInput::StylusMove(c.up.x, c.up.y);
    DeviceInput::StylusUp(c.up.x, c.up.y);
    WindowSystem::PumpPending();
    EXPECT_EQ(Commands(1000).size(), c.clicks);
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0u);
  }
  EnableWindow(b, FALSE);
  log.clear();
  TapOn(b, 30, 11);
  WindowSystem::PumpPending();
  EXPECT_TRUE(Commands(1000).empty()) << "a disabled button ignores the stylus";
}

TEST_F(ButtonTest, OwnerDrawnButtonsAskTheParentToDrawWithTheirDcAndRectangle) {
  std::vector<DRAWITEMSTRUCT> items;
  hook = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (h != parent || m != WM_DRAWITEM) return kNotHandled;
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    EXPECT_EQ(w, dis->CtlID);
    items.push_back(*dis);
    HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
    FillRect(dis->hDC, &dis->rcItem, brush);
    DeleteObject(brush);
    return TRUE;
  };
  HWND b = Control(WC_BUTTON, u"", BS_OWNERDRAW, 30, 40, 50, 20, 1002);
  WindowSystem::PumpPending();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].CtlType, ODT_BUTTON);
  EXPECT_EQ(items[0].hwndItem, b);
  EXPECT_EQ(items[0].rcItem.right, 50);
  EXPECT_EQ(items[0].rcItem.bottom, 20);
  EXPECT_EQ(items[0].itemState & ODS_SELECTED, 0u);
  const POINT corner = ScreenOf(b, 49, 19);
  EXPECT_EQ(ScreenPixel(corner.x, corner.y), RGB(0, 128, 0)) << "the parent drew through the button's DC";
  const POINT p = ScreenOf(b, 10, 10);
  DeviceInput::StylusDown(p.x, p.y);
  WindowSystem::PumpPending();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].itemState & ODS_SELECTED, ODS_SELECTED);
  DeviceInput::StylusUp(p.x, p.y);
  WindowSystem::PumpPending();
  EXPECT_EQ(Commands(1002), std::vector<WORD>{BN_CLICKED});
  // The second tap of a double tap is a double click, not a second click.
  Tap(p.x, p.y);
  WindowSystem::PumpPending();
  EXPECT_EQ(Commands(1002), (std::vector<WORD>{BN_CLICKED, BN_DBLCLK}));
}

TEST_F(ButtonTest, StaticTextsTakeTheParentsColoursAndAlignment) {
  const COLORREF face = RGB(128, 172, 217), ink = RGB(200, 0, 0);
  HBRUSH brush = CreateSolidBrush(face);
  hook = [&](HWND h, UINT m, WPARAM w, LPARAM) -> LRESULT {
    if (h != parent || m != WM_CTLCOLORSTATIC) return kNotHandled;
    HDC dc = reinterpret_cast<HDC>(w);
    SetTextColor(dc, ink);
    SetBkColor(dc, face);
    SetBkMode(dc, OPAQUE);
    return reinterpret_cast<LRESULT>(brush);
  };
  const int w = 150;
  HWND left = Control(WC_STATIC, u"Use adapter:", SS_LEFT, 0, 10, w, 16, 1021);
  HWND center = Control(WC_STATIC, u"Use adapter:", SS_CENTER, 0, 40, w, 16, 1022);
  HWND right = Control(WC_STATIC, u"Use adapter:", SS_RIGHT, 0, 70, w, 16, 1023);
  WindowSystem::PumpPending();
  auto inkBox = [&](HWND s) {
    const POINT o = ScreenOf(s, 0, 0);
    RECT box{1 << 20, 0, -1, 0};
    for (int y = o.y; y < o.y + 16; ++y)
      for (int x = o.x; x < o.x + w; ++x)
        if (Reddish(ScreenPixel(x, y))) {
          box.left = std::min<LONG>(box.left, x - o.x);
          box.right = std::max<LONG>(box.right, x - o.x + 1);
        }
    return box;
  };
  const RECT l = inkBox(left), c = inkBox(center), r = inkBox(right);
  ASSERT_GT(l.right, 0) << "text drawn in the parent's colour";
  EXPECT_LE(l.left, 2);
  EXPECT_GE(r.right, w - 2);
  EXPECT_NEAR(c.left, w - c.right, 3);
  EXPECT_EQ(RectWidth(l), RectWidth(r));
  const POINT corner = ScreenOf(left, w - 1, 15);
  EXPECT_EQ(ScreenPixel(corner.x, corner.y), face) << "background from the parent's brush";

  // A label is transparent to the stylus: the page under it gets the tap.
  log.clear();
  TapOn(left, 5, 5);
  WindowSystem::PumpPending();
  EXPECT_EQ(Of(parent, WM_LBUTTONDOWN).size(), 1u);

  SetWindowText(left, u"Scan speed:");
  EXPECT_EQ(GetWindowTextString(left), u"Scan speed:");
  RECT dirty;
  EXPECT_TRUE(GetUpdateRect(left, &dirty, FALSE)) << "a new text repaints";
  WindowSystem::PumpPending();
  DeleteObject(brush);
}

}  // namespace

// A static whose box reaches past its parent's edge (the speed name on the options page) lays its
// text out in the part the parent shows: a word too long for it is drawn smaller, not cut.
TEST_F(ButtonTest, AStaticPastItsParentsEdgeDrawsItsTextSmallerInsideIt) {
  const COLORREF ink = RGB(200, 0, 0);
  HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
  hook = [&](HWND h, UINT m, WPARAM w, LPARAM) -> LRESULT {
    if (h != parent || m != WM_CTLCOLORSTATIC) return kNotHandled;
    SetTextColor(reinterpret_cast<HDC>(w), ink);
    return reinterpret_cast<LRESULT>(brush);
  };
  RECT client;
  GetClientRect(parent, &client);
  const int shown = 50;
  HWND name = Control(WC_STATIC, u"Najwolniejsza", SS_LEFT, client.right - shown, 10, 80, 16, 1017);
  WindowSystem::PumpPending();
  const POINT o = ScreenOf(name, 0, 0);
  int left = 1 << 20, right = -1;
  for (int y = o.y; y < o.y + 16; ++y)
    for (int x = o.x; x < o.x + shown; ++x)
      if (Reddish(ScreenPixel(x, y))) left = std::min(left, x - o.x), right = std::max(right, x - o.x + 1);
  ASSERT_GE(right, 0) << "the text is drawn";
  EXPECT_LT(right, shown) << "not cut at the parent's edge";
  EXPECT_GT(right - left, shown / 2) << "the whole word, smaller";
  DestroyWindow(name);
  DeleteObject(brush);
}
