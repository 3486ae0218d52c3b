// Frame controls in the device's look.
#include <gtest/gtest.h>

#include "gfx_test_util.h"

namespace {
// Draws push buttons and check boxes on a green ground and compares edges, face and mark with the
// system colours, using green to show which pixels the control left alone.
constexpr COLORREF kGreen = RGB(0, 160, 0);
}

TEST(FrameControls, PushButtonIsRaisedAndSinksWhenPushed) {
  for (bool pushed : {false, true}) {
    Canvas c(24, 20, kGreen);
    RECT r{2, 2, 22, 18};
    EXPECT_TRUE(DrawFrameControl(c.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0)));
    COLORREF light = GetSysColor(COLOR_3DHIGHLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
    EXPECT_EQ(c.At(2, 2), pushed ? dark : light);
    EXPECT_EQ(c.At(21, 17), pushed ? light : dark);
    EXPECT_EQ(c.At(12, 10), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(c.At(1, 1), kGreen);
    EXPECT_EQ(c.At(22, 18), kGreen);
    // The rectangle is 20 x 16; the count proves that it is covered completely and nothing beyond
    // it is touched.
    EXPECT_EQ(c.CountNot(kGreen), 20 * 16);
  }
}

TEST(FrameControls, CheckBoxIsEmptyOrTicked) {
  for (bool checked : {false, true}) {
    Canvas c(20, 20, kGreen);
    RECT r{2, 2, 18, 18};
    EXPECT_TRUE(DrawFrameControl(c.dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0)));
    EXPECT_EQ(c.At(2, 2), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(c.At(17, 17), GetSysColor(COLOR_WINDOWTEXT));
    // The area leaves out the one-pixel border, so what differs from the window colour inside it
    // is the tick.
    int ink = c.CountNot(GetSysColor(COLOR_WINDOW), nullptr, {3, 3, 17, 17});
    if (checked) {
      EXPECT_GT(ink, 12);
    } else {
      EXPECT_EQ(ink, 0);
    }
    EXPECT_EQ(c.CountNot(kGreen, nullptr, {0, 0, 20, 2}), 0);
  }
}
