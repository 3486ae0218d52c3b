// Bitmaps from BMP data and the resource store, DIB sections and PNG files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "gfx_test_util.h"
#include "platform/base/lasterror.h"
#include "platform/kernel/resources.h"

namespace {

// Little-endian, low byte first, as BMP fields are stored; bits above the sixteenth are dropped.
void Put16(std::vector<BYTE>& v, unsigned x) {
  v.push_back(static_cast<BYTE>(x));
  v.push_back(static_cast<BYTE>(x >> 8));
}
void Put32(std::vector<BYTE>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<BYTE>(x >> (8 * i)));
}

// A BMP without its file header: the info header, the colours, then rows bottom-up padded to 4 bytes.
std::vector<BYTE> Dib(int w, int h, int bpp, const std::vector<std::uint32_t>& palette, const std::vector<BYTE>& rows) {
  std::vector<BYTE> v;
  // The header's own size. The fields that follow fix the offsets that the malformed cases patch:
  // width at 4, compression at 16.
  Put32(v, 40);
  Put32(v, static_cast<std::uint32_t>(w));
  // A positive height means that the first row in the data is the bottom one.
  Put32(v, static_cast<std::uint32_t>(h));
  Put16(v, 1);
  Put16(v, static_cast<unsigned>(bpp));
  Put32(v, BI_RGB);
  Put32(v, static_cast<std::uint32_t>(rows.size()));
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, static_cast<std::uint32_t>(palette.size()));
  Put32(v, 0);
  for (std::uint32_t c : palette) Put32(v, c);  // 0x00RRGGBB is blue, green, red, 0 in the file
  v.insert(v.end(), rows.begin(), rows.end());
  return v;
}

// Coordinates count from the top-left corner, whatever the row order of the source. The surface is
// dereferenced unchecked, so tests assert the bitmap first.
COLORREF PixelOf(HBITMAP b, int x, int y) { return GetBitmapSurface(b)->GetColor(x, y); }

}  // namespace

TEST(Bitmaps, BmpDataOfOneEightAndTwentyFourBitsLoads) {
  // 1 bit, 3 x 2: bottom row "1 0 1", top row "0 1 0"; colour 0 red, colour 1 blue.
  auto one = Dib(3, 2, 1, {0xFF0000, 0x0000FF}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0});
  HBITMAP b1 = CreateBitmapFromDib(one.data(), one.size());
  ASSERT_NE(b1, nullptr);
  // The first data row is 0xA0, binary 101 and padding. The highest bit is the leftmost pixel, so
  // x = 0 has index 1, blue, and the row lands at y = 1.
  EXPECT_EQ(PixelOf(b1, 0, 1), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(b1, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(b1, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(b1, 0, 0), RGB(255, 0, 0));

  // 8 bits, 2 x 1 with a palette of three.
  auto eight = Dib(2, 1, 8, {0x000000, 0x00FF00, 0x123456}, {2, 1, 0, 0});
  HBITMAP b8 = CreateBitmapFromDib(eight.data(), eight.size());
  ASSERT_NE(b8, nullptr);
  // The first index byte is 2, the third palette entry; the last two bytes of the row are padding.
  EXPECT_EQ(PixelOf(b8, 0, 0), RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(PixelOf(b8, 1, 0), RGB(0, 255, 0));

  // 24 bits, 2 x 2: rows are blue, green, red triples.
  auto full = Dib(2, 2, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0, 10, 20, 30, 40, 50, 60, 0, 0});
  HBITMAP b24 = CreateBitmapFromDib(full.data(), full.size());
  ASSERT_NE(b24, nullptr);
  // Two pixels take 6 bytes, padded to 8. The first triple 1, 2, 3 is blue, green, red of the
  // bottom-left pixel, hence RGB(3, 2, 1).
  EXPECT_EQ(PixelOf(b24, 0, 1), RGB(3, 2, 1));
  EXPECT_EQ(PixelOf(b24, 1, 0), RGB(60, 50, 40));
  BITMAP bm{};
  GetObject(b24, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 2);
  EXPECT_EQ(bm.bmHeight, 2);
  for (HBITMAP b : {b1, b8, b24}) DeleteObject(b);
}

TEST(Bitmaps, MalformedBmpDataIsRefused) {
  // Four pixels of 3 bytes make rows of 12, which need no padding. Each case below spoils a single
  // thing, so a refusal has one cause.
  auto good = Dib(4, 4, 24, {}, std::vector<BYTE>(4 * 12, 0));
  struct Case {
    const char* name;
    std::vector<BYTE> data;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated pixels", std::vector<BYTE>(good.begin(), good.end() - 1)});
  cases.push_back({"truncated header", std::vector<BYTE>(good.begin(), good.begin() + 20)});
  auto huge = good;
  // Bytes 4 to 7 hold the width, low byte first: FF FF FF 7F. A row size computed from it in 32
  // bits would overflow.
  for (std::size_t i : {4, 5, 6}) huge.at(i) = 0xFF;  // width 2^31 - 1
  huge.at(7) = 0x7F;
  cases.push_back({"huge width", huge});
  // An 8-bit index reaches 256 colours, so 257 is one too many; the pixel row itself is complete.
  auto palette = Dib(1, 1, 8, std::vector<std::uint32_t>(257, 0), {0, 0, 0, 0});
  cases.push_back({"palette too long", palette});
  auto rle = good;
  rle.at(16) = 1;  // BI_RLE8
  cases.push_back({"compressed", rle});
  for (const Case& k : cases) {
    // Cleared each time, so that the error left by the previous case cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(CreateBitmapFromDib(k.data.data(), k.data.size()), nullptr) << k.name;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << k.name;
  }
}

TEST(Bitmaps, LoadBitmapReadsTheResourceStore) {
  auto dib = Dib(1, 1, 24, {}, {0x30, 0x20, 0x10, 0});
  const RESOURCE_ENTRY entries[] = {{2, nullptr, 185, dib.data(), static_cast<DWORD>(dib.size())}};
  const RESOURCE_TABLE table{entries, 1};
  SetModuleResources(&table);
  HBITMAP b = LoadBitmap(nullptr, MAKEINTRESOURCE(185));
  HBITMAP missing = LoadBitmap(nullptr, MAKEINTRESOURCE(186));
  // Read straight after the failed load, before another call can replace it.
  DWORD error = GetLastError();
  // The table and its data are locals, so they are unregistered before an assertion can leave the
  // test.
  SetModuleResources(nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(PixelOf(b, 0, 0), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(error, ERROR_RESOURCE_NAME_NOT_FOUND);
  DeleteObject(b);
}

TEST(Bitmaps, DibSectionBitsAreThePixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = 2;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(bits, nullptr);
  // In memory this word is the bytes 33 22 11 00, that is blue, green, red and an unused byte.
  static_cast<std::uint32_t*>(bits)[0] = 0x00112233;  // first row in memory: the bottom one
  EXPECT_EQ(PixelOf(b, 0, 1), RGB(0x11, 0x22, 0x33));
  BITMAP bm{};
  GetObject(b, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBits, bits);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // Taken before the handle is deleted; from then on this reference alone is used to reach the
  // pixels.
  auto surface = GetBitmapSurface(b);
  DeleteObject(b);
  EXPECT_EQ(surface->GetColor(0, 1), RGB(0x11, 0x22, 0x33));  // the surface keeps its pixels alive
}

TEST(Bitmaps, PngFileHoldsTheSurface) {
  Canvas c(5, 3, RGB(1, 2, 3));
  std::string path = std::string(GFX_OUTPUT_DIR) + "/png_roundtrip.png";
  ASSERT_TRUE(WritePng(c.bitmap, path));
  std::ifstream in(path, std::ios::binary);
  // 24 bytes cover the 8-byte signature, the 8 bytes of chunk length and type, and the width and
  // height. Both are big-endian, so their low bytes are at 19 and 23.
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  ASSERT_TRUE(in);
  EXPECT_EQ(head[1], 'P');
  EXPECT_EQ(head[2], 'N');
  EXPECT_EQ(head[3], 'G');
  EXPECT_EQ(head[19], 5);  // IHDR width
  EXPECT_EQ(head[23], 3);  // IHDR height
  // A folder that does not exist must give false, not a silent success.
  EXPECT_FALSE(WritePng(c.bitmap, "/nonexistent-folder/x.png"));
}
