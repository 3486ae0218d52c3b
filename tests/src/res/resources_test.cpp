// The program's compiled resources as the screens will load them: the three dialog templates with
// their controls, both menus, every bitmap, and the language menu's way to the flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/gfx/gdi.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/resources.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resdefs.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "src/options/Languages.h"
#include "src/res/resource.h"

namespace {

// ---- templates -----------------------------------------------------------------------------------

struct ExpectedControl {
  WORD id;
  const char16_t* className;
  const char16_t* text;
  short x, y, cx, cy;
  DWORD typeMask;   // the bits that say what kind of control it is ...
  DWORD type;       // ... and their value
  DWORD flags;      // further bits it must have
  bool tabStop;
};

struct ExpectedTemplate {
  UINT id;
  const char16_t* caption;
  short cx, cy;
  bool child;
  std::vector<ExpectedControl> controls;
};

// A mask of 0, paired with type 0 in the table, makes the kind check pass for any style, so the
// kind of these controls is left open.
constexpr DWORD kAnyType = 0;

// Controls stand in the order of the compiled template, because they are compared by position, and
// the options page must stay third, because a layout test takes kTemplates[2]. A mask with type 0
// demands that its bits are clear: TBS_VERT with 0 means the slider must not be vertical.
const ExpectedTemplate kTemplates[] = {
    {IDD_MAIN, u"Fernwick", 162, 169, false,
     {
         {IDC_TAB, u"CCustomTabCtrl", u"Tab", 3, 4, 155, 107, kAnyType, 0, 0, true},
         {IDC_SUSPEND, u"Button", u"Suspend", 100, 125, 49, 14, BS_TYPEMASK | BS_CENTER, BS_PUSHBUTTON | BS_CENTER, 0, false},
         {IDC_EXIT, u"Button", u"Exit", 7, 125, 50, 14, BS_TYPEMASK, BS_PUSHBUTTON, 0, true},
     }},
    {IDD_SCANNER, u"", 145, 109, true,
     {
         {IDC_LIST, u"SysListView32", u"List", 3, 3, 135, 76, LVS_TYPEMASK, LVS_REPORT, LVS_OWNERDATA, true},
         {IDC_OSCOPE, u"OScopeCtrlClass", u"OScope", 5, 10, 134, 62, kAnyType, 0, 0, false},
         {IDC_STATUS, u"Static", u"Static", 7, 79, 53, 8, 0x1F, SS_LEFT, 0, false},
         {IDC_HINT, u"Static", u"Static", 66, 79, 79, 8, 0x1F, SS_RIGHT, 0, false},
     }},
    {IDD_OPTIONS, u"", 159, 140, true,
     {
         {IDC_ADAPTER_LABEL, u"Static", u"Use adapter:", 6, 10, 50, 8, 0x1F, SS_LEFT, 0, false},
         {IDC_ADAPTER, u"ComboBox", u"", 58, 7, 70, 30, 0x3, CBS_DROPDOWN, CBS_SORT | WS_VSCROLL, true},
         {IDC_SPEED_LABEL, u"Static", u"Scan speed:", 6, 28, 50, 8, 0x1F, SS_LEFT, 0, false},
         {IDC_SPEED_SLIDER, u"CustomSliderClass", u"Custom1", 57, 23, 56, 18, TBS_VERT, 0, 0, false},
         {IDC_SPEED_NAME, u"Static", u"xxx", 111, 28, 45, 8, 0x1F, SS_LEFT, 0, false},
         {IDC_FONTSIZE_LABEL, u"Static", u"List font size:", 6, 47, 51, 8, 0x1F, SS_LEFT, 0, false},
         {IDC_FONTSIZE_SLIDER, u"CustomSliderClass", u"Custom2", 57, 40, 56, 18, TBS_VERT, 0, 0, false},
         {IDC_HIDE_SECURE, u"Button", u"Hide secured", 3, 62, 65, 10, BS_TYPEMASK, BS_AUTOCHECKBOX, 0, false},
         {IDC_HIDE_PEERS, u"Button", u"Hide peers", 75, 62, 67, 10, BS_TYPEMASK, BS_AUTOCHECKBOX, 0, false},
         {IDC_SOUND_OFF, u"Button", u"Sound enabled", 3, 74, 69, 10, BS_TYPEMASK, BS_AUTOCHECKBOX, 0, false},
         {IDC_LANGUAGE, u"Button", u"", 76, 72, 18, 14, BS_TYPEMASK, BS_PUSHBUTTON, BS_FLAT | BS_BITMAP, false},
         {IDC_ABOUT, u"Button", u"", 101, 72, 18, 14, BS_TYPEMASK, BS_PUSHBUTTON, BS_FLAT | BS_BITMAP, false},
     }},
};

// Returns no value when the resource is absent, so a caller must test the result before reading
// it.
std::optional<DialogTemplate> Template(UINT id) {
  const auto bytes = FindResourceBytes(RT_DIALOG, id);
  if (bytes.empty()) return std::nullopt;
  return ParseDialogTemplate({bytes.data(), bytes.size()});
}

class ResourceTemplate : public ::testing::TestWithParam<ExpectedTemplate> {};

TEST_P(ResourceTemplate, HasItsStylesFontAndControlsInOrder) {
  const ExpectedTemplate& expected = GetParam();
  const auto t = Template(expected.id);
  ASSERT_TRUE(t) << "template " << expected.id;
  EXPECT_EQ(t->title, expected.caption);
  EXPECT_EQ(t->cx, expected.cx);
  EXPECT_EQ(t->cy, expected.cy);
  EXPECT_EQ(t->face, u"MS Shell Dlg");
  EXPECT_EQ(t->pointSize, 8);
  EXPECT_TRUE(t->style & DS_SETFONT);
  if (expected.child) {
    // The mask also holds bits that must be absent: equality with WS_CHILD proves that neither
    // WS_POPUP nor either bit of WS_CAPTION is set.
    EXPECT_EQ(t->style & (WS_CHILD | WS_POPUP | WS_CAPTION), static_cast<DWORD>(WS_CHILD)) << "a page: child, no caption";
    EXPECT_FALSE(t->style & WS_VISIBLE) << "a page shows when its tab is chosen";
  } else {
    EXPECT_EQ(t->style & (WS_CHILD | WS_POPUP | WS_VISIBLE | WS_CAPTION),
              static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION));
    EXPECT_EQ(t->exStyle, static_cast<DWORD>(WS_EX_APPWINDOW | WS_EX_CAPTIONOKBTN));
  }
  ASSERT_EQ(t->items.size(), expected.controls.size());
  for (std::size_t i = 0; i < expected.controls.size(); ++i) {
    const ExpectedControl& c = expected.controls[i];
    const DialogItemTemplate& item = t->items[i];
    SCOPED_TRACE(testing::Message() << "control " << c.id);
    EXPECT_EQ(item.id, c.id);
    EXPECT_EQ(item.className, c.className);
    EXPECT_EQ(item.title, c.text);
    EXPECT_EQ((std::array<short, 4>{item.x, item.y, item.cx, item.cy}), (std::array<short, 4>{c.x, c.y, c.cx, c.cy}));
    EXPECT_EQ(item.style & (WS_CHILD | WS_VISIBLE), static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    // The kind must match exactly within typeMask, while flags lists bits that must be there and
    // says nothing about others. For IDC_LIST, LVS_TYPEMASK must yield LVS_REPORT, and
    // LVS_OWNERDATA must be set.
    EXPECT_EQ(item.style & c.typeMask, c.type);
    EXPECT_EQ(item.style & c.flags, c.flags);
    EXPECT_EQ((item.style & WS_TABSTOP) != 0, c.tabStop);
    EXPECT_EQ(item.exStyle, 0u);
  }
}

// The suffix comes from the template id, so ids in kTemplates must be unique: googletest refuses
// two cases with the same name.
INSTANTIATE_TEST_SUITE_P(, ResourceTemplate, ::testing::ValuesIn(kTemplates),
                         [](const auto& p) { return "Dialog" + std::to_string(p.param.id); });

// The templates made into windows at 240 x 320, the program's own classes standing in as plain
// windows: pixel rectangles from the template font's base units.
class TemplateLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    DeviceClock::UseVirtualTime(SYSTEMTIME{2026, 3, 0, 12, 14, 5, 9, 0});
    DeviceScreen::SetSize(240, 320);
    // Comes before the registrations below, which must succeed for every test. The dialogs need
    // those classes: in Win32 a dialog is not created when a control's class is unknown.
    WindowSystem::Reset();
    for (const char16_t* name : {u"CCustomTabCtrl", u"CustomSliderClass", u"OScopeCtrlClass"}) {
      WNDCLASSW wc;
      wc.lpfnWndProc = DefWindowProc;
      wc.lpszClassName = name;
      ASSERT_NE(RegisterClass(&wc), 0);
    }
    // A screen-sized window to be the parent of the pages, whose templates are WS_CHILD. It
    // borrows one of the classes just registered, whose DefWindowProc adds no behaviour.
    top_ = CreateWindowEx(0, u"CCustomTabCtrl", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                          nullptr, nullptr);
  }
  void TearDown() override { WindowSystem::Reset(); }

  static INT_PTR Proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

  // Makes one dialog, with top_ as parent unless it is the main window. The check here does not
  // stop the test, so callers assert on the handle.
  HWND Make(UINT id) {
    const bool child = id != IDD_MAIN;
    HWND d = CreateDialogParam(nullptr, MAKEINTRESOURCE(id), child ? top_ : nullptr, Proc, 0);
    EXPECT_NE(d, nullptr) << "template " << id;
    return d;
  }
  // A control's rectangle in its dialog's client coordinates.
  static RECT Rect(HWND dialog, int id) {
    RECT r{};
    HWND c = GetDlgItem(dialog, id);
    EXPECT_NE(c, nullptr) << "control " << id;
    GetWindowRect(c, &r);
    // GetWindowRect answers in screen coordinates; taking away the screen position of the client
    // area's corner leaves coordinates that do not depend on the caption or on where the dialog
    // stands.
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    OffsetRect(&r, -origin.x, -origin.y);
    return r;
  }
  // Base units of 6 x 13 make a horizontal unit 6/4 and a vertical one 13/8 of a pixel. Position
  // and size are rounded apart and then added, which is not the same as rounding their sum: x 3
  // and cx 155 give 5 + 233 = 238, while 158 at once gives 237.
  static RECT FromUnits(short x, short y, short cx, short cy) {
    // Doubling first and adding half the divisor rounds halves up without fractions: 3 units are
    // 4.5 pixels, and (36 + 4) / 8 = 5.
    auto px = [](int du) { return (du * 6 * 2 + 4) / 8; };   // du * 6 / 4, rounded
    auto py = [](int du) { return (du * 13 * 2 + 8) / 16; };  // du * 13 / 8, rounded
    return RECT{px(x), py(y), px(x) + px(cx), py(y) + py(cy)};
  }
  HWND top_ = nullptr;
};

void ExpectRect(const RECT& got, const RECT& want, const std::string& what) {
  EXPECT_EQ((std::array<LONG, 4>{got.left, got.top, got.right, got.bottom}),
            (std::array<LONG, 4>{want.left, want.top, want.right, want.bottom}))
      << what;
}

TEST_F(TemplateLayout, EveryControlSitsAtItsRectangleInTheFontsBaseUnits) {
  for (const ExpectedTemplate& expected : kTemplates) {
    HWND d = Make(expected.id);
    ASSERT_NE(d, nullptr);
    // The base units are checked first because FromUnits has 6 and 13 built in; with another font
    // the rectangles below would be off as well.
    const SIZE bu = GetDialogBaseUnitsOf(d);
    EXPECT_EQ(bu.cx, 6) << "\"MS Shell Dlg\" 8 pt is Tahoma, 6 x 13";
    EXPECT_EQ(bu.cy, 13);
    RECT client;
    GetClientRect(d, &client);
    ExpectRect(client, FromUnits(0, 0, expected.cx, expected.cy), "client area of " + std::to_string(expected.id));
    for (const ExpectedControl& c : expected.controls) {
      RECT want = FromUnits(c.x, c.y, c.cx, c.cy);
      const RECT got = Rect(d, c.id);
      // A combo box's height in the template includes its drop-down list; closed, it is the field.
      if (std::u16string(c.className) == u"ComboBox") {
        // The 30 units of height come to 49 pixels in the template, and the closed field must be
        // shorter than that. Its real bottom edge is then taken over, so the other three edges are
        // still compared.
        EXPECT_LT(got.bottom, want.bottom);
        want.bottom = got.bottom;
      }
      ExpectRect(got, want, "control " + std::to_string(c.id));
    }
    DestroyWindow(d);
  }
}

TEST_F(TemplateLayout, MainWindowControlsStartNearWhereTheLayoutPutsThem) {
  HWND d = Make(IDD_MAIN);
  ASSERT_NE(d, nullptr);
  // The tab container is moved to (4, 6), 232 x 172; its template rectangle is within a pixel or two.
  const RECT tab = Rect(d, IDC_TAB);
  // From the template the tab lands at (5, 7) and measures 233 x 174, so it is 1 pixel off in
  // three numbers and 2 in the height, which has the wider tolerance.
  EXPECT_NEAR(tab.left, 4, 1);
  EXPECT_NEAR(tab.top, 6, 1);
  EXPECT_NEAR(RectWidth(tab), 232, 1);
  EXPECT_NEAR(RectHeight(tab), 172, 2);
  // Exit left of Suspend, both below the tab container, as in the portrait layout.
  const RECT exitButton = Rect(d, IDC_EXIT), suspend = Rect(d, IDC_SUSPEND);
  // Exit ends at 11 + 75 = 86 and Suspend starts at 150; both tops are at 203, below the tab's
  // bottom at 181.
  EXPECT_LT(exitButton.right, suspend.left);
  EXPECT_GT(exitButton.top, tab.bottom);
  EXPECT_EQ(exitButton.top, suspend.top);
}

TEST_F(TemplateLayout, OptionsPageLeavesRoomForTheResizedSlidersAndTheFontPreview) {
  HWND d = Make(IDD_OPTIONS);
  ASSERT_NE(d, nullptr);
  RECT client;
  GetClientRect(d, &client);
  // The page resizes both sliders to 80 x 30 from their top-left corners and paints the font
  // preview into (175, 67)-(200, 92): inside the page, clear of every control.
  std::map<int, RECT> placed;
  // Works on copies of the rectangles, keyed by control id, so the sliders can be enlarged here
  // without moving the windows.
  for (const ExpectedControl& c : kTemplates[2].controls) placed[c.id] = Rect(d, c.id);
  for (int slider : {IDC_SPEED_SLIDER, IDC_FONTSIZE_SLIDER}) {
    RECT& r = placed[slider];
    r.right = r.left + 80;
    r.bottom = r.top + 30;
    EXPECT_LE(r.right, client.right);
  }
  // There is one pixel to spare: once resized, the slider runs from 86 to 166, and the name starts
  // at 167. Moving the name one unit left in the template puts it at 165 and fails here.
  EXPECT_LE(placed[IDC_SPEED_SLIDER].right, placed[IDC_SPEED_NAME].left) << "the speed name stays beside its slider";
  const RECT preview{175, 67, 200, 92};
  EXPECT_LE(preview.right, client.right);
  EXPECT_LE(preview.bottom, client.bottom);
  for (const auto& [id, r] : placed) {
    if (id == IDC_ADAPTER) continue;  // its drop-down part is only over the page while it is open
    RECT overlap;
    // IntersectRect returns FALSE when the rectangles have no area in common. The enlarged font
    // size slider covers (86, 65) to (166, 95), so it ends 9 pixels left of the preview.
    EXPECT_FALSE(IntersectRect(&overlap, &preview, &r)) << "control " << id << " under the font preview";
  }
}

TEST_F(TemplateLayout, PageControlsFitThePageAreaUnderTheTabStrip) {
  // The main window's tab container is 232 x 172 with a 25-pixel strip on a 240 x 320 screen; the
  // pages are cut to the 147 pixels below it.
  constexpr int kPageAreaHeight = 172 - 25;
  for (UINT id : {IDD_SCANNER, IDD_OPTIONS}) {
    HWND d = Make(id);
    ASSERT_NE(d, nullptr);
    for (const ExpectedTemplate& expected : kTemplates) {
      if (expected.id != id) continue;
      for (const ExpectedControl& c : expected.controls) {
        if (std::u16string(c.className) == u"ComboBox") continue;  // its list drops over what is below
        // The lowest edges are 141 on the scanner page (128 + 13 for the two texts under the list)
        // and 140 on the options page (117 + 23 for the language and about buttons), so 6 and 7 of
        // the 147 pixels are left.
        EXPECT_LE(Rect(d, c.id).bottom, kPageAreaHeight) << "control " << c.id << " of " << id;
      }
    }
    DestroyWindow(d);
  }
}

// ---- menus ----------------------------------------------------------------------------------------

struct Item {
  std::u16string text;
  UINT id;
};

// Loads a menu resource whose bar holds a single pop-up and returns that pop-up's entries in
// order. Without the menu the result is empty, which the callers' size checks catch.
std::vector<Item> PopupItems(UINT menuId) {
  std::vector<Item> out;
  HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(menuId));
  EXPECT_NE(menu, nullptr) << "menu " << menuId;
  if (!menu) return out;
  EXPECT_EQ(GetMenuItemCount(menu), 1) << "one pop-up";
  HMENU popup = GetSubMenu(menu, 0);
  EXPECT_NE(popup, nullptr);
  for (int i = 0; popup && i < GetMenuItemCount(popup); ++i) {
    char16_t text[64] = {};
    GetMenuString(popup, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    // The text is copied out of the local buffer, so the result stays valid after DestroyMenu,
    // which takes the pop-up with it.
    out.push_back({text, GetMenuItemID(popup, i)});
  }
  DestroyMenu(menu);
  return out;
}

TEST(ResourceMenu, ListMenuHasItsFourCommands) {
  const auto items = PopupItems(IDR_LIST_MENU);
  ASSERT_EQ(items.size(), 4u);
  const Item want[] = {{u"Go Large", 32771}, {u"History", 32772}, {u"Connect", 32773}, {u"Disconnect", 32774}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(items[i].text, want[i].text);
    EXPECT_EQ(items[i].id, want[i].id);
  }
  EXPECT_EQ(ID_GO_LARGE, 32771);
  EXPECT_EQ(ID_DISCONNECT, 32774);
}

TEST(ResourceMenu, LanguageMenuListsTheLanguagesAlphabeticallyWithTheirFlags) {
  const auto items = PopupItems(IDR_LANGUAGE_MENU);
  // The position comes from the name, and the command number does not follow it: Česky is first
  // with 32788, and English, fourth, has the lowest number, 32780. A lookup has to go by id.
  const Item want[] = {
      {u"Česky", 32788},    {u"Dansk", 32789},    {u"Deutsch", 32786},  {u"English", 32780}, {u"Español", 32793},
      {u"Français", 32781}, {u"Italiano", 32791}, {u"Magyar", 32782},   {u"Nederlands", 32787},
      {u"Norsk", 32790},    {u"Polski", 32783},   {u"Português", 32784}, {u"Pусский", 32785}, {u"Svenska", 32792},
  };
  ASSERT_EQ(items.size(), std::size(want));
  std::set<UINT> flags;
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "item " << i);
    EXPECT_EQ(items[i].text, want[i].text);
    EXPECT_EQ(items[i].id, want[i].id);
    // Each command is a language whose label it carries, and that language's flag is a bitmap.
    const LANGUAGE_INFO* language = LanguageByCommand(items[i].id);
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(std::u16string(language->MenuLabel), items[i].text);
    // The menu resource and LanguageMenuOrder are separate lists, so this is where a change to one
    // without the other shows.
    EXPECT_EQ(language->Index, LanguageMenuOrder()[i]);
    HBITMAP flag = LoadBitmap(nullptr, MAKEINTRESOURCE(language->FlagBitmapId));
    ASSERT_NE(flag, nullptr) << "flag " << language->FlagBitmapId;
    BITMAP info;
    GetObject(flag, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(info.bmHeight, 10);
    DeleteObject(flag);
    flags.insert(language->FlagBitmapId);
  }
  EXPECT_EQ(flags.size(), 14u) << "a flag of its own for every language";
}

// ---- bitmaps --------------------------------------------------------------------------------------

struct ExpectedBitmap {
  UINT id;
  int width, height, bits;
};

const ExpectedBitmap kBitmaps[] = {
    {IDB_SLIDER_TRACK, 80, 30, 24}, {IDB_SLIDER_THUMB_PRESSED, 20, 30, 24}, {IDB_SLIDER_THUMB, 20, 30, 24},
    {IDB_LOCK, 16, 16, 24},         {IDB_LOCK_OFF, 16, 16, 24},             {IDB_SOUND, 16, 16, 24},
    {IDB_SOUND_OFF, 16, 16, 24},    {IDB_PEER_OFF, 16, 16, 8},              {IDB_PEER, 16, 16, 8},
    {IDB_ABOUT, 16, 15, 24},        {IDB_STAR_18, 18, 18, 24},              {IDB_STAR_10, 10, 10, 24},
    {IDB_STAR_14, 14, 14, 24},      {IDB_WARNING, 42, 42, 24},              {IDB_SCANNING, 42, 42, 24},
    {IDB_FLAG_PORTUGUESE, 16, 10, 24}, {IDB_FLAG_FRENCH, 16, 10, 24},  {IDB_FLAG_ENGLISH, 16, 10, 24},
    {IDB_FLAG_HUNGARIAN, 16, 10, 24},  {IDB_FLAG_POLISH, 16, 10, 24},  {IDB_FLAG_RUSSIAN, 16, 10, 24},
    {IDB_FLAG_GERMAN, 16, 10, 24},     {IDB_FLAG_DUTCH, 16, 10, 24},   {IDB_FLAG_SWEDISH, 16, 10, 24},
    {IDB_FLAG_CZECH, 16, 10, 24},      {IDB_FLAG_DANISH, 16, 10, 24},  {IDB_FLAG_ITALIAN, 16, 10, 24},
    {IDB_FLAG_NORWEGIAN, 16, 10, 24},  {IDB_FLAG_SPANISH, 16, 10, 24},
};

TEST(ResourceBitmap, EveryBitmapHasItsSizeAndDepth) {
  EXPECT_EQ((std::array<UINT, 3>{IDB_SLIDER_TRACK, IDB_ABOUT, IDB_SCANNING}), (std::array<UINT, 3>{150, 164, 186}));
  for (const ExpectedBitmap& b : kBitmaps) {
    SCOPED_TRACE(testing::Message() << "bitmap " << b.id);
    const auto bytes = FindResourceBytes(RT_BITMAP, b.id);
    // A bitmap resource starts directly with the 40-byte BITMAPINFOHEADER, without the file header
    // of a .bmp; with shorter data the reads below could pass its end.
    ASSERT_GE(bytes.size(), 40u);
    // Joins two little-endian bytes: 0x18, 0x00 gives 24. Offset 0 is the header's own size and
    // offset 14 the bits per pixel.
    auto u16 = [&](std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    EXPECT_EQ(u16(0), 40) << "an info header";
    EXPECT_EQ(u16(14), b.bits);
    HBITMAP h = LoadBitmap(nullptr, MAKEINTRESOURCE(b.id));
    ASSERT_NE(h, nullptr);
    BITMAP info;
    ASSERT_NE(GetObject(h, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, b.width);
    EXPECT_EQ(info.bmHeight, b.height);
    DeleteObject(h);
  }
}

// A bitmap's pixels, for the checks below.
class Pixels {
 public:
  // The surface is fetched from the bitmap, so bitmap_ must stay declared before surface_: members
  // are initialised in order of declaration, whatever this list says.
  explicit Pixels(UINT id) : bitmap_(LoadBitmap(nullptr, MAKEINTRESOURCE(id))), surface_(GetBitmapSurface(bitmap_)) {}
  ~Pixels() { DeleteObject(bitmap_); }
  // A copy would delete the same bitmap a second time in its destructor.
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;
  // To be asked first, because width, height and At use surface_ without a test for null.
  bool ok() const { return surface_ != nullptr; }
  int width() const { return surface_->Width(); }
  int height() const { return surface_->Height(); }
  COLORREF At(int x, int y) const { return surface_->GetColor(x, y); }
  int Count(bool (*test)(COLORREF)) const {
    int n = 0;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) n += test(At(x, y));
    return n;
  }
  // Row by row from the top left. The size is not part of the result, so comparing two lists is
  // meaningful for bitmaps of equal size, such as the 16 x 10 flags.
  std::vector<COLORREF> All() const {
    std::vector<COLORREF> out;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) out.push_back(At(x, y));
    return out;
  }

 private:
  HBITMAP bitmap_;
  std::shared_ptr<Surface> surface_;
};

// Exact, because the transparent colour is one value: RGB(1, 1, 1) is not black here. IsDark below
// takes both.
bool IsBlack(COLORREF c) { return c == RGB(0, 0, 0); }
bool IsRed(COLORREF c) { return GetRValue(c) > 180 && GetGValue(c) < 60 && GetBValue(c) < 60; }
bool IsYellow(COLORREF c) { return GetRValue(c) > 220 && GetGValue(c) > 160 && GetBValue(c) < 110; }
bool IsDark(COLORREF c) { return GetRValue(c) < 48 && GetGValue(c) < 48 && GetBValue(c) < 48; }

TEST(ResourceBitmap, FlagsHaveNoPureBlackAndAreAllDifferent) {
  // The language button draws its image with black as transparent colour.
  std::set<std::vector<COLORREF>> seen;
  for (const LANGUAGE_INFO& language : Languages()) {
    Pixels flag(language.FlagBitmapId);
    ASSERT_TRUE(flag.ok());
    EXPECT_EQ(flag.Count(IsBlack), 0) << "flag " << language.FlagBitmapId << " would show holes";
    seen.insert(flag.All());
  }
  EXPECT_EQ(seen.size(), 14u);
  Pixels germany(IDB_FLAG_GERMAN);
  // IsDark accepts pure black as well, but the count above has already tested for that, so here it
  // means dark yet drawn.
  EXPECT_TRUE(IsDark(germany.At(8, 1))) << "a near-black top band";
  EXPECT_TRUE(IsRed(germany.At(8, 5)));
  EXPECT_TRUE(IsYellow(germany.At(8, 8)));
}

TEST(ResourceBitmap, ImagesOnBlackKeepTheirGroundBlackAndTheirPictureNot) {
  // Drawn black-transparent: the corners are ground, the middle is picture.
  for (UINT id : {IDB_SLIDER_TRACK, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB_PRESSED, IDB_LOCK, IDB_LOCK_OFF, IDB_SOUND,
                  IDB_SOUND_OFF, IDB_PEER, IDB_PEER_OFF, IDB_ABOUT}) {
    Pixels p(id);
    ASSERT_TRUE(p.ok());
    SCOPED_TRACE(testing::Message() << "bitmap " << id);
    for (POINT corner : {POINT{0, 0}, POINT{p.width() - 1, 0}})
      EXPECT_TRUE(IsBlack(p.At(corner.x, corner.y)));
    EXPECT_FALSE(IsBlack(p.At(p.width() / 2, p.height() / 2)));
  }
  // The struck forms add the red cross the plain ones lack.
  for (auto [plain, struck] : {std::pair{IDB_LOCK, IDB_LOCK_OFF}, std::pair{IDB_SOUND, IDB_SOUND_OFF},
                                std::pair{IDB_PEER, IDB_PEER_OFF}}) {
    // Read without ok(): these six ids are also in the loop above, whose fatal check ends the test
    // if one does not load.
    EXPECT_EQ(Pixels(plain).Count(IsRed), 0) << plain;
    EXPECT_GE(Pixels(struck).Count(IsRed), 16) << struck;
  }
  // The pressed thumb is the lighter one.
  auto level = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
  // The sums run from 0 to 765, so a margin of 150 asks for more than 50 extra per channel on
  // average.
  EXPECT_GT(level(Pixels(IDB_SLIDER_THUMB_PRESSED).At(10, 5)), level(Pixels(IDB_SLIDER_THUMB).At(10, 5)) + 150);
}

TEST(ResourceBitmap, IndicatorAndStarsStandOnWhite) {
  Pixels warning(IDB_WARNING), mast(IDB_SCANNING);
  // Pointers, because Pixels cannot be copied into the list.
  for (const Pixels* p : {&warning, &mast}) {
    ASSERT_TRUE(p->ok());
    EXPECT_EQ(p->At(0, 0), RGB(255, 255, 255)) << "white is the indicator's transparent colour";
    EXPECT_EQ(p->At(41, 41), RGB(255, 255, 255));
  }
  EXPECT_TRUE(IsYellow(warning.At(12, 33))) << "a yellow triangle";
  EXPECT_TRUE(IsDark(warning.At(21, 18))) << "with a dark exclamation mark";
  EXPECT_TRUE(IsRed(mast.At(21, 11))) << "the mast's red beacon";
  for (UINT id : {IDB_STAR_10, IDB_STAR_14, IDB_STAR_18}) {
    Pixels star(id);
    ASSERT_TRUE(star.ok());
    EXPECT_EQ(star.At(0, 0), RGB(255, 255, 255)) << id;
    EXPECT_EQ(star.At(star.width() - 1, star.height() - 1), RGB(255, 255, 255)) << id;
    EXPECT_TRUE(IsYellow(star.At(star.width() / 2, star.height() / 2))) << id;
  }
}

}  // namespace
