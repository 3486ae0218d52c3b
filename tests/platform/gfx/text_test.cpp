// Text: faces and metrics, output and measuring, DrawText layout, rotation, fallback and the cache.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx_test_util.h"
#include "platform/base/ustring.h"
#include "platform/gfx/text_engine.h"
#include "platform/kernel/resources.h"

// The language string table, defined in another translation unit. Only the last but one test
// installs it, and it takes it out again when done.
extern const RESOURCE_TABLE g_GfxTestResources;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A canvas with a font selected; the font is released with it.
class TextCanvas : public Canvas {
 public:
  // The previously selected font is kept so that the destructor can put it back. Transparent mode
  // makes glyph ink the only thing that changes the white canvas; tests that want to see the text
  // cell switch to OPAQUE themselves.
  TextCanvas(int w, int h, const LOGFONTW& lf) : Canvas(w, h) {
    font = CreateFontIndirect(&lf);
    oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  // The order matters: GDI does not delete a font that is still selected, so the old one goes back
  // first. The dc belongs to Canvas, whose destructor runs after this one, so it is still valid
  // here.
  ~TextCanvas() {
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
  // A copy would restore and delete the same font a second time.
  TextCanvas(const TextCanvas&) = delete;
  TextCanvas& operator=(const TextCanvas&) = delete;
  void Clear() { GetBitmapSurface(bitmap)->Fill(kWhite); }
  // Returns the size of the text cell, not of the ink. The length is passed explicitly because a
  // view need not end in a zero.
  SIZE Extent(std::u16string_view s) {
    SIZE size{};
    GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &size);
    return size;
  }
  HFONT font;
  HGDIOBJ oldFont;
};

// Shared edges count as inside. Right and bottom are exclusive in both rectangles, so they compare
// directly.
bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

std::string Show(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

}  // namespace

TEST(Text, TahomaIsTheFreeTahomaAndHeightsFollowTheSignRule) {
  TextCanvas c(10, 10, MakeFont(u"Tahoma", 12));
  WCHAR face[LF_FACESIZE] = {};
  GetTextFace(c.dc, LF_FACESIZE, face);
  EXPECT_EQ(std::u16string(face), u"Tahoma");
  TEXTMETRICW tm{};
  GetTextMetrics(c.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 12);  // a positive height is the cell
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_GT(tm.tmAveCharWidth, 0);

  // Heights must match exactly at both weights, so a scaling that rounds to a neighbouring pixel
  // size fails here.
  for (LONG height : {10, 11, 13, 16, 17, 20, 24, 100}) {
    for (LONG weight : {FW_NORMAL, FW_BOLD}) {
      TextCanvas sized(10, 10, MakeFont(u"Tahoma", height, weight));
      GetTextMetrics(sized.dc, &tm);
      EXPECT_EQ(tm.tmHeight, height) << weight;
      EXPECT_EQ(sized.Extent(u"Ag").cy, height);
    }
  }

  TextCanvas neg(10, 10, MakeFont(u"Tahoma", -12));
  GetTextMetrics(neg.dc, &tm);
  // The cell itself may be taller than 12; only what is left after the internal leading has to
  // match the request.
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);  // a negative one is the character height

  // The dialogs' face name is the system face; an unknown one falls back to DejaVu Sans.
  TextCanvas shell(10, 10, MakeFont(u"MS Shell Dlg", 12));
  GetTextFace(shell.dc, LF_FACESIZE, face);
  EXPECT_EQ(std::u16string(face), u"Tahoma");
  TextCanvas unknown(10, 10, MakeFont(u"No Such Face", 12));
  GetTextFace(unknown.dc, LF_FACESIZE, face);
  EXPECT_EQ(std::u16string(face), u"DejaVu Sans");
}

TEST(Text, GlyphsAreBlendedInTheTextColourWithinTheMeasuredCell) {
  TextCanvas c(120, 40, MakeFont(u"Tahoma", 16));
  SetTextColor(c.dc, RGB(255, 0, 0));
  const std::u16string s = u"Hello, Wörld";
  SIZE size = c.Extent(s);
  EXPECT_TRUE(TextOut(c.dc, 10, 8, s.data(), static_cast<int>(s.size())));
  RECT ink{};
  int n = c.CountNot(kWhite, &ink);
  EXPECT_GT(n, 40);
  // The ink must stay inside the measured cell, and the next two checks keep it from being much
  // narrower: at most 2 pixels free on the left and 3 on the right.
  EXPECT_TRUE(Contains({10, 8, 10 + size.cx, 8 + size.cy}, ink)) << Show(ink);
  EXPECT_LE(ink.left - 10, 2);
  EXPECT_LE(10 + size.cx - ink.right, 3);
  // Anti-aliased: edge pixels lie between white and red, nothing else.
  int partial = 0;
  auto surface = GetBitmapSurface(c.bitmap);
  for (int y = ink.top; y < ink.bottom; ++y)
    for (int x = ink.left; x < ink.right; ++x) {
      COLORREF p = surface->GetColor(x, y);
      // Red on white keeps the red channel at 255 whatever the coverage, while green and blue fall
      // together. A half covered pixel is about (255, 128, 128), so any other mix means the blend
      // used a wrong colour.
      ASSERT_EQ(GetRValue(p), 255) << x << "," << y;
      ASSERT_EQ(GetGValue(p), GetBValue(p)) << x << "," << y;
      if (GetGValue(p) != 0 && GetGValue(p) != 255) ++partial;
    }
  EXPECT_GT(partial, 0);
}

TEST(Text, OpaqueModeFillsTheCellAndTransparentLeavesIt) {
  TextCanvas c(80, 30, MakeFont(u"Tahoma", 14));
  const std::u16string s = u"Opaque";
  SIZE size = c.Extent(s);
  SetBkColor(c.dc, RGB(0, 0, 255));
  SetBkMode(c.dc, OPAQUE);
  TextOut(c.dc, 5, 5, s.data(), static_cast<int>(s.size()));
  // Letters drawn over the blue only remove pixels inside the cell, so the box around the
  // remaining blue still spans the whole cell.
  EXPECT_EQ(c.BoxOf(RGB(0, 0, 255)), (RECT{5, 5, 5 + size.cx, 5 + size.cy}));
  EXPECT_EQ(c.At(5, 5), RGB(0, 0, 255));

  c.Clear();
  SetBkMode(c.dc, TRANSPARENT);
  TextOut(c.dc, 5, 5, s.data(), static_cast<int>(s.size()));
  EXPECT_EQ(c.At(5, 5), kWhite);
  auto surface = GetBitmapSurface(c.bitmap);
  // The background colour is still set to blue, so a single blue pixel would show that transparent
  // mode had filled something.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) ASSERT_NE(surface->GetColor(x, y), RGB(0, 0, 255));
}

TEST(Text, DrawTextPlacesTheLineByEachAlignment) {
  TextCanvas c(200, 80, MakeFont(u"Tahoma", 14, FW_BOLD));
  const std::u16string s = u"Align me";
  SIZE size = c.Extent(s);
  const RECT box{10, 10, 190, 70};
  struct Case {
    UINT format;
    LONG x, y;  // expected top-left of the text cell
  };
  // The width and height of box: 190 - 10 and 70 - 10.
  const LONG W = 180, H = 60;
  const Case cases[] = {
      {DT_LEFT | DT_TOP, 10, 10},
      {DT_CENTER | DT_TOP, 10 + (W - size.cx) / 2, 10},
      {DT_RIGHT | DT_TOP, 190 - size.cx, 10},
      {DT_LEFT | DT_VCENTER, 10, 10 + (H - size.cy) / 2},
      {DT_CENTER | DT_VCENTER, 10 + (W - size.cx) / 2, 10 + (H - size.cy) / 2},
      {DT_RIGHT | DT_BOTTOM, 190 - size.cx, 70 - size.cy},
  };
  // The opaque background paints the text cell, so its box is exactly where the line went.
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(200, 200, 0));
  for (const Case& k : cases) {
    // Background left from the previous case would widen the box found below.
    c.Clear();
    RECT r = box;
    int height = DrawText(c.dc, s.data(), -1, &r, k.format | DT_SINGLELINE);
    // DrawText returns the line height for top alignment, but the distance from the top of the box
    // to the bottom of the text for the other two. With a 14 pixel line, centring gives y = 33 and
    // returns 37, and bottom gives y = 56 and returns 60. DT_TOP is zero and cannot be tested as a
    // bit, so the condition looks for the others.
    EXPECT_EQ(height, (k.format & (DT_VCENTER | DT_BOTTOM)) ? k.y - 10 + size.cy : size.cy) << k.format;
    RECT cell = c.BoxOf(RGB(200, 200, 0));
    EXPECT_EQ(cell, (RECT{k.x, k.y, k.x + size.cx, k.y + size.cy})) << "format " << k.format << " got " << Show(cell);
  }
}

TEST(Text, CalcRectGivesTheRectangleTheTextFills) {
  TextCanvas c(240, 200, MakeFont(u"Tahoma", 12));
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 200, 200));
  TEXTMETRICW tm{};
  GetTextMetrics(c.dc, &tm);
  struct Case {
    const char16_t* text;
    UINT format;
    LONG width;
    // Zero means the count depends on where the words wrap; the test then only asks for more than
    // one line.
    int lines;
  };
  const Case cases[] = {
      {u"Tap an AP name", DT_SINGLELINE | DT_CENTER | DT_VCENTER, 200, 1},
      {u"Program language changed. Restart the application for the change to take effect.", DT_WORDBREAK, 120, 0},
      {u"First line\nSecond, longer line\r\nThird", DT_LEFT, 200, 3},
      {u"Col\tumn\tstops", DT_SINGLELINE | DT_EXPANDTABS, 200, 1},
  };
  for (const Case& k : cases) {
    // The rectangle starts with no height: DT_CALCRECT fills in the bottom and adjusts the right
    // edge without drawing.
    RECT calc{5, 5, 5 + k.width, 5};
    int h = DrawText(c.dc, k.text, -1, &calc, k.format | DT_CALCRECT);
    EXPECT_EQ(h, calc.bottom - calc.top);
    EXPECT_EQ(h % tm.tmHeight, 0);
    if (k.lines) {
      EXPECT_EQ(h, k.lines * tm.tmHeight) << std::string(Utf16ToUtf8(k.text));
    } else {
      EXPECT_GT(h, tm.tmHeight);  // wrapped
    }
    if (k.format & DT_WORDBREAK) {
      EXPECT_LE(calc.right - calc.left, k.width);
    }
    c.Clear();
    // Drawing into the measured rectangle makes both passes agree: if they wrapped or expanded
    // tabs differently, the painted area would no longer match calc.
    RECT drawn = calc;
    DrawText(c.dc, k.text, -1, &drawn, k.format);
    RECT ink{};
    c.CountNot(kWhite, &ink);
    EXPECT_TRUE(Contains(calc, ink)) << Utf16ToUtf8(k.text) << " calc " << Show(calc) << " ink " << Show(ink);
    // It is filled: the cells reach the top and the left (or run from the widest line's edges).
    EXPECT_EQ(ink.top, calc.top);
    EXPECT_EQ(ink.bottom, calc.bottom);
    EXPECT_EQ(ink.right - ink.left, calc.right - calc.left) << Utf16ToUtf8(k.text);
  }
}

TEST(Text, PrefixesUnderlineAndAmpersandsDouble) {
  TextCanvas c(100, 30, MakeFont(u"Tahoma", 14));
  // With left at 0 the right edge is the width. DT_CALCRECT paints nothing, so the canvas is still
  // white for the ink counts further down.
  auto width = [&](const char16_t* t, UINT f) {
    RECT r{0, 0, 100, 0};
    DrawText(c.dc, t, -1, &r, f | DT_CALCRECT | DT_SINGLELINE);
    return r.right;
  };
  EXPECT_EQ(width(u"&File", 0), c.Extent(u"File").cx);
  EXPECT_EQ(width(u"&File", DT_NOPREFIX), c.Extent(u"&File").cx);
  EXPECT_EQ(width(u"A&&B", 0), c.Extent(u"A&B").cx);
  // The prefixed letter is underlined: "&File" has more ink than "File".
  RECT r{0, 0, 100, 30};
  DrawText(c.dc, u"File", -1, &r, DT_SINGLELINE);
  int plain = c.CountNot(kWhite);
  c.Clear();
  DrawText(c.dc, u"&File", -1, &r, DT_SINGLELINE);
  EXPECT_GT(c.CountNot(kWhite), plain);
}

TEST(Text, EscapementNineHundredReadsUpward) {
  // Escapement is in tenths of a degree, so 900 is a quarter turn anticlockwise. The canvas is
  // tall and narrow to suit.
  LOGFONTW lf = MakeFont(u"Tahoma", 14, 300, 900);
  TextCanvas c(40, 120, lf);
  const std::u16string s = u"dBm units";
  SIZE size = c.Extent(s);  // measured along the text
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(255, 255, 0));
  TextOut(c.dc, 10, 110, s.data(), static_cast<int>(s.size()));
  // The cell turns about the reference point: it runs up from y = 110 and right from x = 10.
  EXPECT_EQ(c.BoxOf(RGB(255, 255, 0)), (RECT{10, 110 - size.cx, 10 + size.cy, 110}));
  c.Clear();
  SetBkMode(c.dc, TRANSPARENT);
  TextOut(c.dc, 10, 110, s.data(), static_cast<int>(s.size()));
  RECT ink{};
  c.CountNot(kWhite, &ink);
  EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);
  // The first letter is at the bottom: adding letters grows the ink upward only.
  c.Clear();
  TextOut(c.dc, 10, 110, u"d", 1);
  RECT first{};
  c.CountNot(kWhite, &first);
  EXPECT_GT(first.top, ink.top);
  // Both texts start at the same point, so their lower edges agree but for one pixel of slack.
  EXPECT_GE(first.bottom, ink.bottom - 1);
}

TEST(Text, GlyphsAreRasterisedOncePerFont) {
  LOGFONTW lf = MakeFont(u"Tahoma", 13);
  auto face = gfx::RealiseFont(lf);
  TextCanvas c(200, 30, lf);
  const std::u16string s = u"cache me, cache me";
  TextOut(c.dc, 0, 0, s.data(), static_cast<int>(s.size()));
  // The baseline: the first draw has needed every glyph of the string, so the two draws that
  // follow must not raise the count.
  std::size_t after = face->Rasterised();
  TextOut(c.dc, 0, 10, s.data(), static_cast<int>(s.size()));
  HFONT again = CreateFontIndirect(&lf);  // a second font of the same record shares the glyphs
  SelectObject(c.dc, again);
  TextOut(c.dc, 0, 20, s.data(), static_cast<int>(s.size()));
  // The canvas font goes back before the second one is deleted, since a selected font cannot be
  // deleted.
  SelectObject(c.dc, c.font);
  DeleteObject(again);
  EXPECT_EQ(face->Rasterised(), after);
}

TEST(Text, OtherScriptsComeFromFallbackFacesAndUnknownCharactersShowABox) {
  auto face = gfx::RealiseFont(MakeFont(u"Tahoma", 12, FW_BOLD));
  for (char32_t cp : {U'ł', U'ő', U'ř', U'Ж', U'안', U'中', U'é', U'★'}) {
    EXPECT_FALSE(face->Get(cp).missing) << static_cast<unsigned>(cp);
    EXPECT_GT(face->Get(cp).advance, 0) << static_cast<unsigned>(cp);
  }
  // These code points lie above U+FFFF, so they also show that lookup is not limited to 16 bits.
  for (char32_t emoji : {0x1F600u, 0x1F525u, 0x1F4F6u}) EXPECT_FALSE(face->Get(emoji).missing) << std::hex << static_cast<unsigned>(emoji);
  EXPECT_FALSE(face->Get(U'あ').missing);
  const gfx::Glyph& box = face->Get(0x10FFFD);  // a private-use code point no face has
  EXPECT_TRUE(box.missing);
  TextCanvas c(40, 20, MakeFont(u"Tahoma", 12, FW_BOLD));
  // The surrogate pair for U+10FFFD: less 0x10000 it is 0xFFFFD, whose upper ten bits 0x3FF give
  // 0xDBFF and lower ten bits 0x3FD give 0xDFFD. The length passed below is 2 because it counts
  // UTF-16 units, not characters.
  const char16_t unknown[] = {0xDBFF, 0xDFFD, 0};
  TextOut(c.dc, 2, 2, unknown, 2);
  EXPECT_GT(c.CountNot(kWhite), 10);  // seen, not dropped
}

// Every text of the fourteen languages' string table draws with faces that have all its glyphs.
TEST(Text, EveryLanguageStringDrawsWithoutMissingGlyphs) {
  // The table is module-wide state and must be reset at the end. The loops use EXPECT and not
  // ASSERT, because an early return would leave it installed for later tests.
  SetModuleResources(&g_GfxTestResources);
  int strings = 0;
  for (LONG weight : {FW_NORMAL, FW_BOLD}) {
    TextCanvas c(240, 40, MakeFont(u"Tahoma", 12, weight));
    auto face = gfx::RealiseFont(MakeFont(u"Tahoma", 12, weight));
    for (int language = 0; language < 14; ++language)
      for (int k = 0; k < 45; ++k) {
        // Each language has a block of 200 ids, of which the first 45 are tried: language 3, entry
        // 7 is id 2607. Ids without a string are skipped.
        UINT id = static_cast<UINT>(2000 + 200 * language + k);
        std::u16string_view text = FindString(id);
        if (text.empty()) continue;
        ++strings;
        ForEachCodePoint(text, [&](char32_t cp) {
          EXPECT_FALSE(face->Get(cp).missing) << "string " << id << " U+" << std::hex << static_cast<unsigned>(cp);
        });
        RECT r{0, 0, 240, 40};
        c.Clear();
        DrawText(c.dc, text.data(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
        // A string of spaces rightly leaves no ink.
        if (text.find_first_not_of(u' ') != std::u16string_view::npos) {
          EXPECT_GT(c.CountNot(kWhite), 0) << id;
        }
      }
  }
  SetModuleResources(nullptr);
  // Guards against lookups that find nothing, which would let the loops pass unchecked. Strings
  // count once per weight, so at most 2 * 14 * 45 = 1260 are possible.
  EXPECT_GT(strings, 14 * 40);
}

TEST(Text, LongLinesEndInAnEllipsisAndFitCountsWhatFits) {
  TextCanvas c(100, 20, MakeFont(u"Tahoma", 12));
  const std::u16string name = u"A very long network name indeed";
  RECT r{0, 0, 60, 20};
  DrawText(c.dc, name.data(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_GT(r.right, 30);
  EXPECT_LE(r.right, 60);
  RECT full{0, 0, 60, 20};
  // DT_NOCLIP lets an overlong line run past 60 where the ink box would show it, instead of having
  // the clip hide it.
  DrawText(c.dc, name.data(), -1, &full, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  RECT ink{};
  c.CountNot(kWhite, &ink);
  EXPECT_LE(ink.right, 61);

  int fit = 0;
  std::vector<int> dx(name.size());
  SIZE size{};
  ASSERT_TRUE(GetTextExtentExPoint(c.dc, name.data(), static_cast<int>(name.size()), 60, &fit, dx.data(), &size));
  // These two stop the test before fit is used as an index: 0 would read before the start of dx,
  // and the full length would read past its end.
  ASSERT_GT(fit, 0);
  ASSERT_LT(fit, static_cast<int>(name.size()));
  // dx holds running widths, so the limit falls between two neighbours: with 58 at index 8 and 63
  // at index 9, fit is 9. The size returned covers the whole string, whatever the limit.
  EXPECT_LE(dx[static_cast<std::size_t>(fit) - 1], 60);
  EXPECT_GT(dx[static_cast<std::size_t>(fit)], 60);
  EXPECT_EQ(size.cx, c.Extent(name).cx);
  EXPECT_EQ(dx.back(), size.cx);
}

// A text is cut for the box it is drawn in at each time, also when the same text was cut for
// another width before (a list's column made wider or narrower).
TEST(Text, AnEllipsisFollowsTheWidthOfEachBox) {
  TextCanvas c(200, 20, MakeFont(u"Tahoma", 12));
  const std::u16string name = u"A very long network name indeed";
  const auto inkAt = [&](LONG width) {
    c.Clear();
    RECT r{0, 0, width, 20};
    DrawText(c.dc, name.data(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_NOCLIP);
    RECT ink{};
    c.CountNot(kWhite, &ink);
    return ink;
  };
  const RECT narrow = inkAt(60);
  const RECT wide = inkAt(120);
  const RECT again = inkAt(60);
  EXPECT_LE(narrow.right, 61);
  EXPECT_LE(wide.right, 121);
  EXPECT_GT(wide.right, narrow.right + 30) << Show(wide) << " against " << Show(narrow);
  EXPECT_EQ(Show(again), Show(narrow));
}

// Without the Wine fonts (a machine without their package) Tahoma is DejaVu Sans, however often it
// is asked for; in a child process, since the missing folder is remembered for the process.
TEST(TextDeathTest, AMissingTahomaFileFallsBackEveryTime) {
  EXPECT_EXIT(
      {
        gfx::SetWineFontFolder("/nonexistent/wine/fonts");
        bool ok = true;
        for (LONG height : {12, 13, 20})
          for (LONG weight : {FW_NORMAL, FW_BOLD}) {
            TextCanvas c(80, 30, MakeFont(u"Tahoma", height, weight));
            WCHAR face[LF_FACESIZE] = {};
            GetTextFace(c.dc, LF_FACESIZE, face);
            ok = ok && std::u16string(face) == u"DejaVu Sans";
            ok = ok && TextOut(c.dc, 2, 2, u"Scan", 4) && c.CountNot(kWhite) > 0;
          }
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

namespace {

// The program's captions, labels and statuses with the boxes and formats their controls give them
// at QVGA: the custom buttons' room inside the frame (Tahoma 12), the toggles' text beside the image,
// the dialog font's statics (left or right, wrapping) and the speed name's part inside the page.
struct TextBox {
  const char* what;
  std::vector<int> offsets;  // language string offsets
  const char16_t* before;
  const char16_t* after;
  int width, height;
  LONG fontHeight;
  UINT format;
};

const std::vector<TextBox>& TextBoxes() {
  static const std::vector<TextBox> boxes{
      {"button", {2, 3, 4}, u"", u"", 52, 22, 12, DT_SINGLELINE | DT_CENTER | DT_TOP},
      {"toggle", {5, 6, 7, 8, 9, 10}, u"", u"", 70, 16, 12, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_WORDBREAK},
      {"label", {11, 12, 13}, u"", u":", 75, 13, -11, DT_WORDBREAK},
      {"speed name", {14, 15, 16, 17, 18}, u"", u"", 65, 13, -11, DT_WORDBREAK},
      {"status", {19}, u"42/42 ", u"", 80, 13, -11, DT_WORDBREAK},
      {"hint", {20}, u"", u"", 119, 13, -11, DT_RIGHT | DT_WORDBREAK},
  };
  return boxes;
}

std::u16string BoxText(const TextBox& b, int language, int offset) {
  std::u16string_view s = FindString(static_cast<UINT>(2000 + 200 * language + offset));
  return std::u16string(b.before) + std::u16string(s) + b.after;
}

}  // namespace

// Drawn without clipping, each text of the fourteen languages keeps inside its box: a translation
// too long for it is drawn smaller, never past the edge or onto a line below.
TEST(TextFit, EveryCaptionLabelAndStatusOfEveryLanguageStaysInItsBox) {
  SetModuleResources(&g_GfxTestResources);
  constexpr int kMargin = 40;
  for (const TextBox& b : TextBoxes()) {
    TextCanvas c(b.width + 2 * kMargin, b.height + 2 * kMargin, MakeFont(u"Tahoma", b.fontHeight));
    const RECT box{kMargin, kMargin, kMargin + b.width, kMargin + b.height};
    for (int language = 0; language < 14; ++language)
      for (int offset : b.offsets) {
        const std::u16string text = BoxText(b, language, offset);
        c.Clear();
        RECT r = box;
        DrawText(c.dc, text.c_str(), static_cast<int>(text.size()), &r, b.format | DT_NOCLIP | DT_NOPREFIX);
        RECT ink{};
        ASSERT_GT(c.CountNot(kWhite, &ink), 0) << b.what << " " << Utf16ToUtf8(text);
        RECT bearings = box;  // a glyph's ink may reach a pixel past its advance at either end
        bearings.left -= 1, bearings.right += 1;
        EXPECT_TRUE(Contains(bearings, ink)) << b.what << " of language " << language << " \"" << Utf16ToUtf8(text)
                                        << "\": ink " << Show(ink) << " in " << Show(box);
      }
  }
  SetModuleResources(nullptr);
}

// A text that fits its box is drawn exactly as in a box with room to spare: the English captions
// and every other fitting text keep their pixels.
TEST(TextFit, ATextThatFitsIsDrawnAsBefore) {
  SetModuleResources(&g_GfxTestResources);
  constexpr int kMargin = 200;
  int fitting = 0;
  for (const TextBox& b : TextBoxes()) {
    TextCanvas inBox(b.width + 2 * kMargin, b.height + kMargin, MakeFont(u"Tahoma", b.fontHeight));
    TextCanvas roomy(b.width + 2 * kMargin, b.height + kMargin, MakeFont(u"Tahoma", b.fontHeight));
    const RECT box{kMargin, 0, kMargin + b.width, b.height};
    RECT wide = box;
    wide.bottom += kMargin;  // top-aligned: more room below changes nothing
    if (b.format & DT_RIGHT) wide.left -= kMargin;
    else if (b.format & DT_CENTER) wide.left -= kMargin, wide.right += kMargin;
    else wide.right += kMargin;
    for (int language = 0; language < 14; ++language)
      for (int offset : b.offsets) {
        const std::u16string text = BoxText(b, language, offset);
        // Fitting as measured: as wide as the box at most, and one line or as high as the box.
        RECT calc = box;
        DrawText(inBox.dc, text.c_str(), static_cast<int>(text.size()), &calc, b.format | DT_NOPREFIX | DT_CALCRECT);
        TEXTMETRICW tm{};
        GetTextMetrics(inBox.dc, &tm);
        if (calc.right - calc.left > b.width || calc.bottom - calc.top > std::max<LONG>(b.height, tm.tmHeight)) {
          EXPECT_NE(language, 0) << "English " << b.what << " \"" << Utf16ToUtf8(text) << "\" does not fit";
          continue;
        }
        ++fitting;
        inBox.Clear();
        roomy.Clear();
        RECT r = box, w = wide;
        DrawText(inBox.dc, text.c_str(), static_cast<int>(text.size()), &r, b.format | DT_NOPREFIX);
        DrawText(roomy.dc, text.c_str(), static_cast<int>(text.size()), &w, b.format | DT_NOPREFIX);
        for (int y = 0; y < b.height; ++y)  // the box is what the control shows
          for (int x = kMargin; x < kMargin + b.width; ++x)
            ASSERT_EQ(inBox.At(x, y), roomy.At(x, y)) << b.what << " \"" << Utf16ToUtf8(text) << "\" at " << x << "," << y;
      }
  }
  SetModuleResources(nullptr);
  EXPECT_GT(fitting, 14 * 10);
}

// Weight 700 draws strokes measurably wider than weight 400: with a bold face whose strokes are
// bold (DejaVu Sans Bold), with one that is bold only in its spacing (the Wine Tahoma Bold), and
// without a bold face (WenQuanYi Micro Hei, emboldened).
TEST(Text, BoldStrokesAreWiderThanRegularOnes) {
  // The ink across the middle row of an 'l', in pixels of full coverage.
  auto stem = [](const char16_t* face, LONG height, LONG weight) {
    TextCanvas c(3 * height, 2 * height, MakeFont(face, height, weight));
    TextOut(c.dc, height, 0, u"l", 1);
    RECT ink{};
    c.CountNot(kWhite, &ink);
    double sum = 0;
    const int y = (ink.top + ink.bottom) / 2;
    for (int x = ink.left; x < ink.right; ++x) sum += (255 - GetRValue(c.At(x, y))) / 255.0;
    return sum;
  };
  for (const char16_t* face : {u"Tahoma", u"DejaVu Sans", u"WenQuanYi Micro Hei"})
    for (LONG height : {12, 13, 20, 24, 50}) {
      const double regular = stem(face, height, FW_NORMAL), bold = stem(face, height, FW_BOLD);
      EXPECT_GT(bold, regular * 1.3) << Utf16ToUtf8(face) << " " << height << ": " << regular << " against " << bold;
    }
}

namespace {

// hb-shape's glyph indices for text in a font file, in its visual order.
std::vector<unsigned> HbShape(const std::string& file, std::u16string_view text, bool rtl) {
  std::string command = "hb-shape --no-glyph-names --no-positions --no-clusters";
  if (rtl) command += " --direction=rtl";
  command += " '" + file + "' '" + Utf16ToUtf8(text) + "'";
  std::vector<unsigned> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char line[4096] = {};
  if (std::fgets(line, sizeof line, pipe)) {
    for (const char* p = line; *p; ++p)
      if (*p >= '0' && *p <= '9') {
        char* end = nullptr;
        out.push_back(static_cast<unsigned>(std::strtoul(p, &end, 10)));
        p = end - 1;
      }
  }
  pclose(pipe);
  return out;
}

}  // namespace

// Arabic letters join and mixed-direction text reads in the right order: the glyphs drawn are
// HarfBuzz's for each direction's run (hb-shape on the same font), the runs in the order the
// bidirectional algorithm gives them.
TEST(TextShaping, JoinedLettersInTheirVisualOrderAsHbShapeGivesThem) {
  auto font = gfx::RealiseFont(MakeFont(u"Tahoma", 20));
  struct Case {
    std::u16string text;
    std::vector<std::pair<std::u16string, bool>> visualRuns;  // as hb-shape shapes them, rtl
  };
  const std::vector<Case> cases{
      {u"مقهى", {{u"مقهى", true}}},
      // A digit after Arabic letters is an Arabic number (rule W2), so the 5 reads right to left
      // with the word, before it, and G goes on after them.
      {u"Café مقهى 5G", {{u"Café ", false}, {u"5", false}, {u" ", true}, {u"مقهى", true}, {u"G", false}}},
      {u"Café مقهى G5", {{u"Café ", false}, {u"مقهى", true}, {u" G5", false}}},
      {u"مقهى 5G", {{u"5G", false}, {u" ", true}, {u"مقهى", true}}},
  };
  for (const Case& c : cases) {
    std::vector<gfx::PlacedGlyph> glyphs;
    const int width = gfx::ShapeRun(*font, c.text, glyphs);
    ASSERT_FALSE(glyphs.empty());
    const std::string file = font->FileOf(glyphs[0].face);
    std::vector<unsigned> drawn, expected;
    int last = -1;
    for (const gfx::PlacedGlyph& g : glyphs) {
      EXPECT_EQ(font->FileOf(g.face), file);
      EXPECT_GE(g.x, last) << "pen positions run left to right";
      last = g.x;
      drawn.push_back(g.index);
    }
    for (const auto& [run, rtl] : c.visualRuns)
      for (unsigned gid : HbShape(file, run, rtl)) expected.push_back(gid);
    EXPECT_EQ(drawn, expected) << Utf16ToUtf8(c.text);
    EXPECT_GT(width, 0);
  }
  // Joined: the word's glyphs are not its letters' isolated forms.
  std::vector<unsigned> isolated;
  for (char16_t letter : std::u16string(u"ىهقم")) {
    const auto one = HbShape(font->FileOf(0), std::u16string(1, letter), true);
    isolated.insert(isolated.end(), one.begin(), one.end());
  }
  std::vector<gfx::PlacedGlyph> word;
  gfx::ShapeRun(*font, u"مقهى", word);
  ASSERT_EQ(word.size(), isolated.size());
  for (std::size_t i = 0; i < word.size(); ++i) EXPECT_NE(word[i].index, isolated[i]) << i;

  // Drawn, the word has ink; the languages' own texts need no shaping, so they are drawn as ever.
  TextCanvas canvas(200, 40, MakeFont(u"Tahoma", 20));
  TextOut(canvas.dc, 4, 4, u"Café مقهى 5G", 12);
  EXPECT_GT(canvas.CountNot(kWhite), 100);
  SetModuleResources(&g_GfxTestResources);
  for (int language = 0; language < 14; ++language)
    for (int k = 0; k < 45; ++k)
      EXPECT_FALSE(gfx::NeedsShaping(FindString(static_cast<UINT>(2000 + 200 * language + k)))) << language << " " << k;
  SetModuleResources(nullptr);
}

// A run drawn again on a plain background is copied from what it left there before; the pixels are
// those the glyphs blended one by one give (a stray pixel under the text forces the blending).
TEST(Text, ARunDrawnAgainOnAPlainBackgroundHasTheBlendedPixels) {
  for (COLORREF back : {kWhite, RGB(10, 36, 106)})
    for (const char16_t* text : {u"Hotel Aurora 5G", u"fjord Tj", u"مقهى 5G", u"नमस्ते"}) {
      const std::u16string s(text);
      TextCanvas copied(120, 30, MakeFont(u"Tahoma", 16, FW_BOLD)), blended(120, 30, MakeFont(u"Tahoma", 16, FW_BOLD));
      for (TextCanvas* c : {&copied, &blended}) {
        GetBitmapSurface(c->bitmap)->Fill(back);
        SetTextColor(c->dc, RGB(255, 0, 0));
      }
      TextOut(copied.dc, 3, 5, s.c_str(), static_cast<int>(s.size()));  // first: blended and kept
      GetBitmapSurface(copied.bitmap)->Fill(back);
      TextOut(copied.dc, 3, 5, s.c_str(), static_cast<int>(s.size()));  // again: copied
      RECT ink{};
      ASSERT_GT(copied.CountNot(back, &ink), 0);
      const int strayX = ink.left, strayY = ink.bottom - 1;
      SetPixel(blended.dc, strayX, strayY, RGB(0, 255, 0));
      TextOut(blended.dc, 3, 5, s.c_str(), static_cast<int>(s.size()));
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
          if (x != strayX || y != strayY) {
            ASSERT_EQ(copied.At(x, y), blended.At(x, y)) << Utf16ToUtf8(s) << " at " << x << "," << y;
          }
    }
}
