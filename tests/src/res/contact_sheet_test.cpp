// The resources' contact sheet, left in the build tree to look at (resources_sheet.png): the three
// dialog templates laid out empty on a 240 x 320 screen by the headless host (tests/src/res/
// layout_app.cpp), and below them every bitmap at its real size and at 4x, each on the colour it
// will stand on and drawn the way the program draws it (transparent colour left out).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/ustring.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/png.h"
#include "src/res/resource.h"
#include "tests/e2e/e2e_util.h"

namespace {

namespace fs = std::filesystem;
using e2e::Png;
using e2e::ReadPng;

// Moves each channel halfway to white, rounding down: kCaption (0, 90, 180) becomes (127, 172,
// 217), since 90 + 165 / 2 is 172 in integers.
COLORREF Pale(COLORREF c) {
  auto p = [](BYTE x) { return static_cast<BYTE>(x + (255 - x) / 2); };
  return RGB(p(GetRValue(c)), p(GetGValue(c)), p(GetBValue(c)));
}

// How the program shows a bitmap: on what, and which colour it leaves out.
struct Shown {
  UINT id;
  const char* name;
  COLORREF ground;
  bool transparent;
  // Read when transparent is true; entries drawn opaque leave it 0.
  COLORREF key;
};

constexpr COLORREF kCaption = RGB(0, 90, 180);  // the device's active-caption colour
// Pale is not constexpr, so this may be set at start-up. It has to stay above kShown, which copies
// it: within one file such objects are initialised in order of definition.
const COLORREF kPale = Pale(kCaption);
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

// The order here is the order on the sheet: the layout loop makes one cell per entry, and the
// drawing loop pairs kShown[i] with cells[i].
const Shown kShown[] = {
    {IDB_SCANNING, "186 mast", kCaption, true, kWhite},
    {IDB_WARNING, "185 warning", kCaption, true, kWhite},
    {IDB_STAR_10, "188", kWhite, false, 0},
    {IDB_STAR_14, "189", kWhite, false, 0},
    {IDB_STAR_18, "187", kWhite, false, 0},
    {IDB_SLIDER_TRACK, "150 track", kPale, true, kBlack},
    {IDB_SLIDER_THUMB, "152 thumb", kPale, true, kBlack},
    {IDB_SLIDER_THUMB_PRESSED, "151 held", kPale, true, kBlack},
    {IDB_LOCK, "153", kPale, true, kBlack},
    {IDB_LOCK_OFF, "154", kPale, true, kBlack},
    {IDB_SOUND, "155", kPale, true, kBlack},
    {IDB_SOUND_OFF, "156", kPale, true, kBlack},
    {IDB_PEER, "159", kPale, true, kBlack},
    {IDB_PEER_OFF, "158", kPale, true, kBlack},
    {IDB_ABOUT, "164", kPale, true, kBlack},
    {IDB_FLAG_ENGLISH, "172 en", kPale, true, kBlack},
    {IDB_FLAG_HUNGARIAN, "173 hu", kPale, true, kBlack},
    {IDB_FLAG_POLISH, "174 pl", kPale, true, kBlack},
    {IDB_FLAG_FRENCH, "171 fr", kPale, true, kBlack},
    {IDB_FLAG_PORTUGUESE, "170 pt", kPale, true, kBlack},
    {IDB_FLAG_RUSSIAN, "176 ru", kPale, true, kBlack},
    {IDB_FLAG_GERMAN, "177 de", kPale, true, kBlack},
    {IDB_FLAG_DUTCH, "178 nl", kPale, true, kBlack},
    {IDB_FLAG_ITALIAN, "182 it", kPale, true, kBlack},
    {IDB_FLAG_CZECH, "180 cz", kPale, true, kBlack},
    {IDB_FLAG_DANISH, "181 dk", kPale, true, kBlack},
    {IDB_FLAG_NORWEGIAN, "183 no", kPale, true, kBlack},
    {IDB_FLAG_SWEDISH, "179 se", kPale, true, kBlack},
    {IDB_FLAG_SPANISH, "190 es", kPale, true, kBlack},
};

class ContactSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart; remove_all clears what
    // an earlier process with the same id may have left.
    dir_ = fs::temp_directory_path() / ("fernwick_res_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // After a failure the folder stays, so the script, the shots and stderr.txt can be looked at.
    if (!HasFailure()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(ContactSheet, TemplatesOnTheScreenAndEveryBitmap) {
  // The templates, laid out by the headless host.
  const char* shots[] = {"main.png", "scanner.png", "options.png"};
  {
    // The block around the stream closes it, which hands the whole script over before the layout
    // program is started.
    std::ofstream script(dir_ / "script.txt");
    // The waits match the layout program's one-second timer: the first shot shows the template
    // untouched, the first tick arranges the window with the scanner page and the second brings
    // the options page.
    script << "screenshot " << (dir_ / shots[0]).string() << "\nwait 1000\n"
           << "screenshot " << (dir_ / shots[1]).string() << "\nwait 1000\n"
           << "screenshot " << (dir_ / shots[2]).string() << "\nok\n";
  }
  const std::string cmd = std::string(RES_LAYOUT_APP) + " --headless --screen 240x320 --clock 2026-03-12T14:05:09 --script " +
                          (dir_ / "script.txt").string() + " --program-dir " + dir_.string() + " --registry " +
                          (dir_ / "registry.reg").string() + " 2> " + (dir_ / "stderr.txt").string();
  const int status = std::system(cmd.c_str());
  // system returns a wait status, not an exit code, so a normal exit and a code of 0 are tested
  // separately.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the layout program ran to its end";

  constexpr int kGap = 8, kScreenW = 240, kScreenH = 320, kZoom = 4;
  constexpr int kSheetW = kGap + 3 * (kScreenW + kGap);
  // Bitmap cells: the real size and 4x side by side over a label, flowed in rows.
  struct Cell {
    int x, y, w, h;
  };
  // The cells are worked out in a first pass because the sheet's height must be known before its
  // bitmap is made.
  std::vector<Cell> cells;
  // The rows start at 320 + 16 + 14 = 350, below the screens, which end at 328, and their
  // captions, which end at 344.
  int x = kGap, y = kScreenH + 2 * kGap + 14, rowHeight = 0;
  for (const Shown& s : kShown) {
    HBITMAP b = LoadBitmap(nullptr, MAKEINTRESOURCE(s.id));
    ASSERT_NE(b, nullptr) << s.id;
    BITMAP info;
    GetObject(b, sizeof info, &info);
    DeleteObject(b);
    // A 16 x 16 bitmap gives w = 4 + 16 + 4 + 64 + 4 = 92 and h = 4 + 64 + 4 + 14 = 86, the last
    // 14 being the label's strip.
    const int w = 4 + info.bmWidth + 4 + info.bmWidth * kZoom + 4, h = 4 + info.bmHeight * kZoom + 4 + 14;
    // A cell that would pass x = 744 opens a new row, placed under the tallest cell of the
    // finished one.
    if (x + w > kSheetW - kGap) {
      x = kGap;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    cells.push_back({x, y, w, h});
    x += w + kGap;
    rowHeight = std::max(rowHeight, h);
  }
  const int sheetH = y + rowHeight + kGap;

  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP sheet = CreateSurfaceBitmap(kSheetW, sheetH);
  HGDIOBJ oldSheet = SelectObject(screen, sheet);
  HBRUSH back = CreateSolidBrush(RGB(228, 228, 232));
  RECT all{0, 0, kSheetW, sheetH};
  FillRect(screen, &all, back);
  SetBkMode(screen, TRANSPARENT);
  SetTextColor(screen, RGB(40, 40, 48));

  for (int i = 0; i < 3; ++i) {
    const Png shot = ReadPng(dir_ / shots[i]);
    // The size must be right before the loops, which index the pixel data with kScreenW and
    // kScreenH.
    ASSERT_EQ(shot.width, kScreenW) << shots[i];
    ASSERT_EQ(shot.height, kScreenH);
    const int left = kGap + i * (kScreenW + kGap);
    for (int py = 0; py < kScreenH; ++py)
      for (int px = 0; px < kScreenW; ++px) {
        // Three bytes a pixel, row by row: px 10, py 2 starts at (480 + 10) * 3 = 1470.
        const unsigned char* p = &shot.rgb[static_cast<std::size_t>((py * kScreenW + px) * 3)];
        SetPixel(screen, left + px, kGap + py, RGB(p[0], p[1], p[2]));
      }
  }
  const char16_t* captions[] = {u"102 as compiled", u"102 + 148 (scanner page)", u"102 + 149 (options page)"};
  for (int i = 0; i < 3; ++i) {
    RECT r{kGap + i * (kScreenW + kGap), kScreenH + kGap + 2, kGap + i * (kScreenW + kGap) + kScreenW, kScreenH + kGap + 16};
    DrawText(screen, captions[i], -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
  }

  HDC source = CreateCompatibleDC(nullptr);
  for (std::size_t i = 0; i < std::size(kShown); ++i) {
    const Shown& s = kShown[i];
    const Cell& c = cells[i];
    HBITMAP b = LoadBitmap(nullptr, MAKEINTRESOURCE(s.id));
    BITMAP info;
    GetObject(b, sizeof info, &info);
    const int w = info.bmWidth, h = info.bmHeight;
    HBRUSH ground = CreateSolidBrush(s.ground);
    RECT g{c.x, c.y, c.x + c.w, c.y + c.h - 14};
    FillRect(screen, &g, ground);
    DeleteObject(ground);
    HGDIOBJ old = SelectObject(source, b);
    const int x1 = c.x + 4, x4 = c.x + 4 + w + 4, top = c.y + 4;
    if (s.transparent) {
      TransparentBlt(screen, x1, top, w, h, source, 0, 0, w, h, s.key);
      TransparentBlt(screen, x4, top, w * kZoom, h * kZoom, source, 0, 0, w, h, s.key);
    } else {
      BitBlt(screen, x1, top, w, h, source, 0, 0, SRCCOPY);
      StretchBlt(screen, x4, top, w * kZoom, h * kZoom, source, 0, 0, w, h, SRCCOPY);
    }
    // The bitmap has to leave the DC before DeleteObject, since GDI does not delete a bitmap that
    // is selected.
    SelectObject(source, old);
    DeleteObject(b);
    const std::u16string label = Utf8ToUtf16(s.name);
    RECT r{c.x, c.y + c.h - 13, c.x + c.w + kGap, c.y + c.h};
    DrawText(screen, label.c_str(), -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
  }
  DeleteDC(source);

  // Goes to the build's output folder, not dir_, so TearDown leaves it in place.
  const std::string out = std::string(RES_OUTPUT_DIR) + "/resources_sheet.png";
  EXPECT_TRUE(WritePng(sheet, out)) << out;
  SelectObject(screen, oldSheet);
  DeleteObject(sheet);
  DeleteObject(back);
  DeleteDC(screen);
}

}  // namespace
