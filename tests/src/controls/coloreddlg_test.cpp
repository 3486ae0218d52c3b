/*
 * Shows template dialogs on the test screen and checks the colours that come out, then checks how
 * bitmap images are drawn and released. The dialog tests install a template, create the dialog,
 * pump the pending messages so it paints, and read pixels. The brush test instead sends the colour
 * messages by hand and inspects the device context and brush that come back. The image tests draw
 * into a red memory bitmap, so untouched pixels stay red.
 */
#include <gtest/gtest.h>

#include "platform/kernel/resources.h"
#include "src/controls/BitmapEx.h"
#include "src/controls/ColoredDlg.h"
#include "tests/platform/ui/ui_test_util.h"

namespace {

class ControlsTest : public UiTest {};

TEST(PaleColorTest, EachChannelMovesHalfWayToWhite) {
  // Each channel becomes (c + 255) / 2 rounded down: 0 gives 127, 1 gives 128, 100 gives 177 (from
  // 177.5), and 255 stays 255.
  EXPECT_EQ(PaleColor(RGB(0, 0, 0)), RGB(127, 127, 127));
  EXPECT_EQ(PaleColor(RGB(255, 255, 255)), RGB(255, 255, 255));
  EXPECT_EQ(PaleColor(RGB(1, 100, 254)), RGB(128, 177, 254));
}

// The table points at the entry and the entry points into the byte vector, so the object must stay
// where it was built and outlive the dialogs created from it.
struct OneDialog {
  std::vector<BYTE> bytes;
  RESOURCE_ENTRY entry{};
  RESOURCE_TABLE table{};
  OneDialog(std::span<const BYTE> b, UINT id) : bytes(b.begin(), b.end()) {
    entry = {5, nullptr, id, bytes.data(), static_cast<DWORD>(bytes.size())};
    table = {&entry, 1};
    SetModuleResources(&table);
  }
  ~OneDialog() { SetModuleResources(nullptr); }
};

TEST_F(ControlsTest, StaticTextsSitOnTheBackgroundColourWithoutBoxes) {
  TemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 160, 100, u"Colours");
  t.Control(u"Static", u"Hide peers", 1019, SS_LEFT, 10, 10, 100, 10);
  OneDialog res(t.Bytes(), 149);
  const COLORREF pale = PaleColor(GetSysColor(COLOR_ACTIVECAPTION));
  CColoredDlg dlg(149);
  ASSERT_TRUE(dlg.Create(149));
  WindowSystem::PumpPending();
  RECT r;
  ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, 1019), &r);
  RECT d;
  dlg.GetWindowRect(&d);
  EXPECT_EQ(ScreenPixel(d.left + 2, d.bottom - 3), pale) << "the dialog's own background";
  // The text is left-aligned and short, so the static's far right end holds background and no
  // glyphs.
  EXPECT_EQ(ScreenPixel(r.right - 2, r.bottom - 1), pale) << "beside the text, inside the static";
  int ink = 0;
  for (int x = r.left; x < r.right; ++x)
    for (int y = r.top; y < r.bottom; ++y) {
      const COLORREF c = ScreenPixel(x, y);
      EXPECT_NE(c, RGB(255, 255, 255)) << "no white box at " << x << "," << y;
      if (c != pale) ++ink;
    }
  EXPECT_GT(ink, 10) << "the text is drawn";
}

// Push buttons take the dialog's colours for their face and label, as texts and check boxes do; a
// plain dialog's push buttons keep the system's.
TEST_F(ControlsTest, PushButtonsTakeTheColouredDialogsBackground) {
  TemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 0, 160, 100, u"Colours");
  t.Control(u"Button", u"About", 1000, BS_PUSHBUTTON, 10, 10, 60, 20);
  t.Control(u"Button", u"Flat", 1001, BS_PUSHBUTTON | BS_FLAT, 10, 40, 60, 20);
  t.Control(u"Button", u"Sound", 1002, BS_AUTOCHECKBOX, 10, 70, 60, 12);
  OneDialog res(t.Bytes(), 149);
  const COLORREF pale = PaleColor(GetSysColor(COLOR_ACTIVECAPTION));
  auto faceOf = [](HWND dlg, int id) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(dlg, id), &r);
    return ScreenPixel(r.left + 4, r.top + 4);  // inside the frame, clear of the centred label
  };
  {
    CColoredDlg dlg(149);
    dlg.SetTextColor(RGB(200, 0, 0));
    ASSERT_TRUE(dlg.Create(149));
    WindowSystem::PumpPending();
    EXPECT_EQ(faceOf(dlg.m_hWnd, 1000), pale);
    EXPECT_EQ(faceOf(dlg.m_hWnd, 1001), pale);
    for (int id : {1000, 1001}) {
      RECT r;
      ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, id), &r);
      int red = 0;
      for (int x = r.left; x < r.right; ++x)
        for (int y = r.top; y < r.bottom; ++y) {
          const COLORREF c = ScreenPixel(x, y);
          // Loose limits also count label pixels blended at the glyph edges. The background can't
          // be counted, as a pale colour has at least 127 in each channel.
          if (GetRValue(c) > 150 && GetGValue(c) < 90 && GetBValue(c) < 90) ++red;
        }
      EXPECT_GT(red, 10) << "button " << id << "'s label takes the dialog's text colour";
    }
    RECT check;
    ::GetWindowRect(::GetDlgItem(dlg.m_hWnd, 1002), &check);
    EXPECT_EQ(ScreenPixel(check.right - 2, check.top + 1), pale) << "check boxes already did";
  }
  CDialog plain(149);
  ASSERT_TRUE(plain.Create(149));
  WindowSystem::PumpPending();
  EXPECT_EQ(faceOf(plain.m_hWnd, 1000), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(faceOf(plain.m_hWnd, 1001), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ControlsTest, SetBackColorReleasesTheOldBrushAndAnswersWithTheNew) {
  TemplateBuilder t(WS_POPUP, 0, 0, 0, 50, 50, u"x");
  OneDialog res(t.Bytes(), 148);
  CColoredDlg dlg(148);
  ASSERT_TRUE(dlg.Create(148));
  // The dialog's own DC goes along as WPARAM, as a control's would, so what the handler sets on it
  // can be read back.
  CDC* probe = CDC::FromHandle(::GetDC(dlg.m_hWnd));
  const auto first = reinterpret_cast<HBRUSH>(dlg.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(probe->m_hDC), 0));
  ASSERT_NE(first, nullptr);
  dlg.SetBackColor(RGB(10, 20, 30));
  dlg.SetTextColor(RGB(200, 0, 0));
  EXPECT_EQ(GetObjectType(first), 0u) << "the old brush is gone";
  // OPAQUE is the default mode of a DC, so it is changed first; otherwise the check below would
  // pass even if the handler never set it.
  probe->SetBkMode(TRANSPARENT);
  const auto second = reinterpret_cast<HBRUSH>(dlg.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(probe->m_hDC), 0));
  ASSERT_NE(second, nullptr);
  LOGBRUSH lb;
  ASSERT_GT(GetObject(second, sizeof lb, &lb), 0);
  EXPECT_EQ(lb.lbColor, RGB(10, 20, 30));
  EXPECT_EQ(probe->GetBkColor(), RGB(10, 20, 30));
  EXPECT_EQ(probe->GetTextColor(), RGB(200, 0, 0));
  EXPECT_EQ(probe->GetBkMode(), OPAQUE);
  dlg.ReleaseDC(probe);
}

// A 4 x 4 white bitmap with a blue pixel at (1, 2).
void MakeImage(CBitmapEx& image) {
  std::uint32_t pixels[16];
  for (auto& p : pixels) p = 0xFFFFFF;
  // Row 2, column 1 is index 2 * 4 + 1 = 9. Pixel words hold blue in the low byte, while a
  // COLORREF holds red there.
  pixels[2 * 4 + 1] = 0x0000FF;
  ASSERT_TRUE(image.CreateBitmap(4, 4, 1, 32, pixels));
}

// The old bitmap goes back before the members are destroyed, because a bitmap still selected in a
// DC can't be deleted.
struct Canvas {
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
  Canvas() {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(10, 10, 1, 32, nullptr);
    old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
  }
  ~Canvas() { dc.SelectObject(old); }
};

TEST(BitmapExTest, DrawTransparentLeavesTheKeyColoursTargetVisible) {
  CBitmapEx image;
  MakeImage(image);
  Canvas canvas;
  image.DrawTransparent(&canvas.dc, 3, 3, RGB(255, 255, 255));
  // Image pixel (1, 2) drawn at (3, 3) lands on (4, 5). The image covers 3 to 6 both ways, so (7,
  // 7) below is the first pixel outside it.
  EXPECT_EQ(canvas.dc.GetPixel(4, 5), RGB(0, 0, 255));
  EXPECT_EQ(canvas.dc.GetPixel(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(canvas.dc.GetPixel(6, 6), RGB(255, 0, 0));
  image.Draw(&canvas.dc, 3, 3);
  EXPECT_EQ(canvas.dc.GetPixel(3, 3), RGB(255, 255, 255)) << "Draw copies every pixel";
  EXPECT_EQ(canvas.dc.GetPixel(7, 7), RGB(255, 0, 0)) << "and nothing beyond the image";
}

TEST(BitmapExTest, WithoutABitmapNothingIsDrawn) {
  CBitmapEx empty;
  Canvas canvas;
  empty.Draw(&canvas.dc, 0, 0);
  empty.DrawTransparent(&canvas.dc, 0, 0, RGB(255, 255, 255));
  EXPECT_EQ(canvas.dc.GetPixel(0, 0), RGB(255, 0, 0));
}

TEST(BitmapExTest, TheBitmapIsReleasedWithTheObjectAndSkippedWhileSelectedElsewhere) {
  HGDIOBJ handle = nullptr;
  Canvas canvas;
  {
    CBitmapEx image;
    MakeImage(image);
    handle = image.m_hObject;
    CDC holder;
    holder.CreateCompatibleDC(nullptr);
    CBitmap* old = holder.SelectObject(&image);
    image.Draw(&canvas.dc, 0, 0);  // selected in another DC: the selection fails, nothing drawn
    EXPECT_EQ(canvas.dc.GetPixel(0, 0), RGB(255, 0, 0));
    // Deselected again before the scope ends, or the image's destructor could not delete the
    // bitmap and the last check would fail.
    holder.SelectObject(old);
  }
  EXPECT_EQ(GetObjectType(handle), 0u);
}

}  // namespace
