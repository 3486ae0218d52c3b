// Objects, DC state, clipping, origins, regions and system colours.
#include <gtest/gtest.h>

#include <vector>

#include "gfx_test_util.h"
#include "platform/base/lasterror.h"

// Exercises the handles and the DC state that the drawing calls depend on: defaults, selection,
// deletion, saving, clipping, regions and system colours. Several tests read state back through
// the getters, while others draw and look at the pixels to see what an origin or a clip really
// does. Objects are generally selected, used, deselected and then deleted, and the tests that
// break this order do so to pin down the result. System colours are shared beyond a single DC, so
// the test that changes one puts it back.
TEST(GdiObjects, NewMemoryDcHasTheDeviceDefaults) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  BITMAP bm{};
  ASSERT_EQ(GetObject(GetCurrentObject(dc, OBJ_BITMAP), sizeof bm, &bm), static_cast<int>(sizeof bm));
  // A new memory DC holds a 1 x 1 monochrome bitmap until another is selected.
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // A bitmap compatible with a fresh memory DC is monochrome, as on the device.
  HBITMAP mono = CreateCompatibleBitmap(dc, 8, 7);
  HDC screenLike = nullptr;
  // A null DC stands for the screen here and gives a 32-bit bitmap.
  HBITMAP colour = CreateCompatibleBitmap(screenLike, 8, 7);
  GetObject(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // 8 pixels of one bit fill one byte, and rows are padded to 16 bits, which makes 2.
  EXPECT_EQ(bm.bmWidthBytes, 2);
  GetObject(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmHeight, 7);
  DeleteObject(mono);
  DeleteObject(colour);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiObjects, SelectReturnsThePreviousObjectAndDeletedHandlesDie) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  // SelectObject hands back the previous object of the same kind: the pen returns a pen and the
  // brush below a brush, though both go into one DC.
  EXPECT_EQ(SelectObject(dc, red), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, blue), GetStockObject(WHITE_BRUSH));
  // Putting the stock objects back frees `blue` and `red`, so that they can be deleted further
  // down.
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), blue);
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), red);

  LOGPEN lp{};
  EXPECT_EQ(GetObject(red, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
  EXPECT_TRUE(DeleteObject(red));
  // The handle value is still in the variable but no longer names an object: reading it yields 0
  // bytes and sets the last error, and selecting it yields null.
  EXPECT_EQ(GetObject(red, sizeof lp, &lp), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SelectObject(dc, red), nullptr);
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));  // stock objects stay
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
  DeleteObject(blue);
  DeleteDC(dc);
}

TEST(GdiObjects, BitmapGoesIntoOneDcAtATime) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateSurfaceBitmap(4, 4);
  HGDIOBJ oldA = SelectObject(a, bmp);
  EXPECT_NE(oldA, nullptr);
  // Refused while `a` still holds the bitmap; once `a` takes its old bitmap back, the same call
  // succeeds.
  EXPECT_EQ(SelectObject(b, bmp), nullptr);
  SelectObject(a, oldA);
  EXPECT_NE(SelectObject(b, bmp), nullptr);
  // Deleting a selected bitmap leaves the DC drawing into it until it is deselected.
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_NE(SetPixel(b, 1, 1, RGB(1, 2, 3)), CLR_INVALID);
  EXPECT_EQ(GetPixel(b, 1, 1), RGB(1, 2, 3));
  DeleteDC(a);
  DeleteDC(b);
}

TEST(GdiObjects, FontRecordReadsBackAsCreated) {
  LOGFONTW lf = MakeFont(u"Tahoma", 12, FW_NORMAL);
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfClipPrecision = CLIP_CHARACTER_PRECIS;
  lf.lfPitchAndFamily = FF_SWISS;
  HFONT f = CreateFontIndirect(&lf);
  LOGFONTW back{};
  ASSERT_EQ(GetObject(f, sizeof back, &back), static_cast<int>(sizeof back));
  EXPECT_EQ(back.lfHeight, 12);
  EXPECT_EQ(back.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(back.lfClipPrecision, CLIP_CHARACTER_PRECIS);
  // Building the string from the array stops at the terminator, so the unused rest of the name
  // field is not compared.
  EXPECT_EQ(std::u16string(back.lfFaceName), u"Tahoma");
  DeleteObject(f);
}

TEST(GdiObjects, SaveAndRestoreBringBackTheState) {
  Canvas c(10, 10);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // The returned level names this saved state and is what RestoreDC is given below.
  int level = SaveDC(c.dc);
  SelectObject(c.dc, red);
  SetTextColor(c.dc, RGB(1, 1, 1));
  SetViewportOrgEx(c.dc, 3, 3, nullptr);
  IntersectClipRect(c.dc, 0, 0, 2, 2);
  EXPECT_TRUE(RestoreDC(c.dc, level));
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
  POINT org{};
  GetViewportOrgEx(c.dc, &org);
  EXPECT_EQ(org, (POINT{0, 0}));
  RECT box{};
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  // The clip set after SaveDC is gone and the box is the whole bitmap again.
  EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
  // -1 means the most recent saved state. Restoring `level` used up the only one, so none is left.
  EXPECT_FALSE(RestoreDC(c.dc, -1));
  DeleteObject(red);
}

// Saves stack up, whether or not the state changed between them, and a restore to any level
// brings back that level's state and drops the levels above it.
TEST(GdiObjects, NestedSavesComeBackAtTheirOwnLevel) {
  Canvas c(10, 10);
  SetTextColor(c.dc, RGB(1, 1, 1));
  const int first = SaveDC(c.dc);
  const int second = SaveDC(c.dc);  // the same state saved twice
  SetTextColor(c.dc, RGB(2, 2, 2));
  IntersectClipRect(c.dc, 0, 0, 5, 5);
  const int third = SaveDC(c.dc);
  SetTextColor(c.dc, RGB(3, 3, 3));
  const int fourth = SaveDC(c.dc);  // nothing changes after it
  EXPECT_EQ(std::vector<int>({first, second, third, fourth}), std::vector<int>({1, 2, 3, 4}));
  RECT box{};
  EXPECT_TRUE(RestoreDC(c.dc, fourth));
  EXPECT_EQ(GetTextColor(c.dc), RGB(3, 3, 3));
  EXPECT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_EQ(GetTextColor(c.dc), RGB(2, 2, 2));
  GetClipBox(c.dc, &box);
  EXPECT_EQ(box, (RECT{0, 0, 5, 5}));
  EXPECT_FALSE(RestoreDC(c.dc, third)) << "restored already";
  EXPECT_TRUE(RestoreDC(c.dc, second));
  EXPECT_EQ(GetTextColor(c.dc), RGB(1, 1, 1));
  GetClipBox(c.dc, &box);
  EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
  SetTextColor(c.dc, RGB(4, 4, 4));
  EXPECT_EQ(SaveDC(c.dc), 2) << "the levels above the restored one are gone";
  SetTextColor(c.dc, RGB(5, 5, 5));
  EXPECT_TRUE(RestoreDC(c.dc, first));
  EXPECT_EQ(GetTextColor(c.dc), RGB(1, 1, 1));
  EXPECT_FALSE(RestoreDC(c.dc, -1));
}

TEST(GdiObjects, ClipAndViewportOriginLimitAndMoveDrawing) {
  Canvas c(20, 20);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  SetViewportOrgEx(c.dc, 5, 5, nullptr);
  EXPECT_EQ(IntersectClipRect(c.dc, 0, 0, 10, 10), SIMPLEREGION);  // logical: pixels 5..14
  // Logical 2 to 3 is pixels 7 to 8. A hole in the middle cannot be described by one rectangle,
  // hence the complex region.
  EXPECT_EQ(ExcludeClipRect(c.dc, 2, 2, 4, 4), COMPLEXREGION);
  // With the origin at (5, 5) this covers pixels 0 to 19, the whole bitmap, so whatever stays
  // white was held back by the clip.
  RECT all{-5, -5, 15, 15};
  FillRect(c.dc, &all, black);
  EXPECT_EQ(c.At(4, 4), RGB(255, 255, 255));
  EXPECT_EQ(c.At(5, 5), RGB(0, 0, 0));
  EXPECT_EQ(c.At(14, 14), RGB(0, 0, 0));
  EXPECT_EQ(c.At(15, 15), RGB(255, 255, 255));
  EXPECT_EQ(c.At(7, 7), RGB(255, 255, 255));  // excluded
  EXPECT_EQ(c.At(9, 9), RGB(0, 0, 0));
  RECT box{};
  GetClipBox(c.dc, &box);
  // The box comes back in logical coordinates, not as (5, 5)-(15, 15), and the hole does not
  // shrink it.
  EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
  // Logical (2, 2) is pixel (7, 7): inside the bitmap, but in the excluded hole, so it cannot be
  // read either.
  EXPECT_EQ(GetPixel(c.dc, 2, 2), CLR_INVALID);
}

TEST(GdiObjects, SurfaceDcDrawsOnlyIntoItsVisibleArea) {
  auto screen = std::make_shared<Surface>(40, 30);
  screen->Fill(RGB(255, 255, 255));
  // A window at (10, 5) whose client area is 20 x 20, with a child covering (5, 5)-(10, 10).
  std::vector<RECT> visible = {{10, 5, 30, 25}};
  HRGN client = CreateRectRgn(10, 5, 30, 25);
  // The child in screen coordinates: its client position (5, 5) plus the window's (10, 5).
  HRGN child = CreateRectRgn(15, 10, 20, 15);
  EXPECT_EQ(CombineRgn(client, client, child, RGN_DIFF), COMPLEXREGION);
  std::vector<RECT> rects = GetRegionRects(client);
  // The origin and the visible rectangles are both in screen coordinates, while drawing through
  // the DC is relative to the origin.
  HDC dc = CreateSurfaceDC(screen, {10, 5}, rects);
  ASSERT_NE(dc, nullptr);
  // Reaches past every side of the surface once moved by (10, 5), so only the visible rectangles
  // can limit the fill.
  RECT whole{-10, -10, 40, 40};
  FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(screen->GetColor(9, 5), RGB(255, 255, 255));
  EXPECT_EQ(screen->GetColor(10, 5), RGB(0, 0, 0));
  EXPECT_EQ(screen->GetColor(29, 24), RGB(0, 0, 0));
  EXPECT_EQ(screen->GetColor(30, 24), RGB(255, 255, 255));
  EXPECT_EQ(screen->GetColor(17, 12), RGB(255, 255, 255));  // the child's pixels
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
  EXPECT_EQ(screen->GetColor(10, 5), RGB(255, 0, 0));
  // Moving the DC moves logical (0, 0).
  std::vector<RECT> all = {{0, 0, 40, 30}};
  // Replaces origin and visible area together. Pixel (0, 0) of the screen lay outside the old
  // area, so the next write would otherwise not reach it.
  SetSurfaceDCArea(dc, {0, 0}, all);
  SetPixel(dc, 0, 0, RGB(0, 255, 0));
  EXPECT_EQ(screen->GetColor(0, 0), RGB(0, 255, 0));
  DeleteDC(dc);
  DeleteObject(client);
  DeleteObject(child);
}

TEST(GdiObjects, RegionsCombineAsSetsOfPixels) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  // CombineRgn writes into an existing region, so the result needs a handle first; its empty
  // content does not matter.
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode;
    int type;
    POINT in;
    POINT out;
  };
  // The squares overlap in (5, 5)-(10, 10). Point (7, 7) lies in both, (2, 2) only in `a`, (12,
  // 12) only in `b` and (12, 2) in neither, which tells the four modes apart.
  for (const Case& k : {Case{RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}}, Case{RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
                        Case{RGN_DIFF, COMPLEXREGION, {2, 2}, {7, 7}}, Case{RGN_XOR, COMPLEXREGION, {12, 12}, {7, 7}}}) {
    EXPECT_EQ(CombineRgn(r, a, b, k.mode), k.type) << k.mode;
    EXPECT_TRUE(PtInRegion(r, k.in.x, k.in.y)) << k.mode;
    EXPECT_FALSE(PtInRegion(r, k.out.x, k.out.y)) << k.mode;
  }
  CombineRgn(r, a, b, RGN_OR);
  RECT box{};
  EXPECT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{0, 0, 15, 15}));
  // Builds the union a second way: the 15 x 15 bounding square less the two 5 x 5 corners that
  // neither square reaches. EqualRgn must find the same pixels whatever the route.
  HRGN same = CreateRectRgn(0, 0, 15, 15);
  CombineRgn(same, same, CreateRectRgn(10, 0, 15, 5), RGN_DIFF);
  CombineRgn(same, same, CreateRectRgn(0, 10, 5, 15), RGN_DIFF);
  EXPECT_TRUE(EqualRgn(r, same));
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(r);
  DeleteObject(same);
}

TEST(GdiObjects, SystemColoursFollowThePocketPcScheme) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(0, 0, 0));
  COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
  EXPECT_GT(GetBValue(caption), GetRValue(caption));  // blue
  COLORREF face = GetSysColor(COLOR_3DFACE);
  EXPECT_EQ(GetRValue(face), GetGValue(face));  // grey
  EXPECT_LT(GetRValue(GetSysColor(COLOR_3DSHADOW)), GetRValue(face));
  EXPECT_EQ(GetSysColor(COLOR_GRAYTEXT), GetSysColor(COLOR_3DSHADOW));

  // The system brushes follow a change of the scheme; FillRect takes COLOR_* + 1 as well.
  Canvas c(4, 4);
  int index = COLOR_BTNFACE;
  COLORREF saved = GetSysColor(index), teal = RGB(0, 128, 128);
  // The old value is saved above because the scheme is not tied to this canvas; the change would
  // otherwise reach later tests.
  SetSysColors(1, &index, &teal);
  RECT r{0, 0, 2, 2};
  FillRect(c.dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  RECT r2{2, 2, 4, 4};
  FillRect(c.dc, &r2, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)));
  // Restored before the checks, which only need the pixels already painted.
  SetSysColors(1, &index, &saved);
  EXPECT_EQ(c.At(0, 0), teal);
  EXPECT_EQ(c.At(3, 3), teal);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), saved);
}
