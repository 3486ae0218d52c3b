// The tab control's tests: a framework parent window that records every notification together
// with the control's state at that moment, and stylus helpers in the control's client coordinates.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/input.h"
#include "src/controls/CustomTabCtrl.h"
#include "tests/platform/ui/ui_test_util.h"

struct TabNote {
  UINT code;
  TAB_NOTIFY_INFO info;
  int selectedThen;  // the control's selected index while the notification was handled
};

class TabParent : public CWnd {
 public:
  std::vector<TabNote> notes;
  const CCustomTabCtrl* tabs = nullptr;
  std::vector<UINT> Codes() const {
    std::vector<UINT> out;
    for (const auto& n : notes) out.push_back(n.code);
    return out;
  }

 protected:
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    const auto* info = reinterpret_cast<const TAB_NOTIFY_INFO*>(lParam);
    notes.push_back({info->Hdr.code, *info, tabs ? tabs->GetSelectedIndex() : -99});
    *result = 0;
    return TRUE;
  }
};

class TabTest : public UiTest {
 protected:
  static constexpr DWORD kTabStyle = WS_VISIBLE | CTCS_AUTOHIDEBUTTONS | CTCS_CONTAINER | CTCS_TOP;
  static constexpr COLORREF kBackground = RGB(10, 200, 10);
  static constexpr COLORREF kFace = RGB(200, 200, 0);
  static constexpr COLORREF kSelectedFace = RGB(230, 230, 255);
  static constexpr COLORREF kText = RGB(90, 0, 0);
  static constexpr COLORREF kSelectedText = RGB(0, 0, 0);
  static constexpr COLORREF kOutline = RGB(0, 0, 160);
  static constexpr COLORREF kParentBack = RGB(255, 255, 255);
  static constexpr TAB_COLORS kColors{kBackground, kFace, kSelectedFace, kText, kSelectedText, kOutline, RGB(1, 2, 3)};

  // The window system (and with it the control's class) is fresh for each case; the screen size
  // decides the strip height, so it is chosen before the control is made.
  void Start(int screenWidth = 240, int screenHeight = 320) {
    DeviceScreen::SetSize(screenWidth, screenHeight);
    WNDCLASSW wc;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = u"TabTestParent";
    ASSERT_NE(RegisterClass(&wc), 0);
    ASSERT_TRUE(parent.CreateEx(0, u"TabTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 26, screenWidth,
                                screenHeight - 26, nullptr, nullptr));
  }
  void TearDown() override {
    if (parent.m_hWnd) parent.DestroyWindow();
    UiTest::TearDown();
  }

  // A control at (4, 6) of the parent, w x h, with the labels as tabs and tab 0 selected (as the
  // container's first insertion selects it).
  template <class Ctrl = CCustomTabCtrl>
  std::unique_ptr<Ctrl> Make(int w, int h, std::vector<const char16_t*> labels, DWORD style = kTabStyle) {
    auto c = std::make_unique<Ctrl>();
    c->SetTabColors(&kColors, FALSE);
    EXPECT_TRUE(c->CreateEx(0, CCustomTabCtrl::kClassName, u"", WS_CHILD | style, 4, 6, w, h, parent.m_hWnd,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1009))));
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(c->InsertTab(static_cast<int>(i), labels[i], 100 + static_cast<DWORD>(i)), static_cast<int>(i));
    if (!labels.empty()) c->SelectTab(0, FALSE);
    parent.tabs = c.get();
    WindowSystem::PumpPending();
    return c;
  }

  static POINT ScreenOf(const CWnd& w, int x, int y) {
    POINT p{x, y};
    w.ClientToScreen(&p);
    return p;
  }
  static COLORREF At(const CWnd& w, int x, int y) {
    const POINT p = ScreenOf(w, x, y);
    return ScreenPixel(p.x, p.y);
  }
  static void Down(const CWnd& w, int x, int y) {
    const POINT p = ScreenOf(w, x, y);
    DeviceInput::StylusDown(p.x, p.y);
    WindowSystem::PumpPending();
  }
  static void Up(const CWnd& w, int x, int y) {
    const POINT p = ScreenOf(w, x, y);
    DeviceInput::StylusUp(p.x, p.y);
    WindowSystem::PumpPending();
  }
  static void Tap(const CWnd& w, int x, int y) {
    Down(w, x, y);
    Up(w, x, y);
  }

  // The width DrawText gives a label in bold Tahoma of that cell height.
  static int BoldWidth(const char16_t* text, int height) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfClipPrecision = CLIP_CHARACTER_PRECIS;
    const std::u16string face = u"Tahoma";
    face.copy(lf.lfFaceName, face.size());
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawText(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return r.right - r.left;
  }

  TabParent parent;
};

// Enough labels to overflow a 232-pixel strip several times over.
inline const std::vector<const char16_t*> kManyLabels = {u"Scanner", u"Options", u"Channels", u"History",
                                                          u"Export",  u"About",   u"Language", u"Sound",
                                                          u"Filters", u"Adapter"};
