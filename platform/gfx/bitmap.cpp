// Bitmaps: compatible, monochrome from bytes, 32-bit sections, and BMP images from the resources.
#include <cstring>

#include "platform/base/lasterror.h"
#include "platform/gfx/gdi_impl.h"
#include "platform/kernel/resources.h"

using namespace gfx;

namespace {

// Builds bitmap objects around pixel surfaces and hands them out as handles. The create functions
// check the size, allocate a Surface, fill it when source bytes are given, and end in Wrap, which
// registers the object. LoadBitmap finds resource bytes and passes them to CreateBitmapFromDib,
// which checks header, masks, palette and pixel range before it reads a pixel. Colour pixels are
// stored as 0xRRGGBB whatever the source depth. A refused size or malformed image sets the last
// error and yields null.
constexpr int kMaxSide = 16384;
// Both limits apply: 16384 x 4096 is exactly 1 << 26 and passes, while 16384 x 4097 fails although
// each side is allowed.
constexpr long long kMaxPixels = 1LL << 26;

// The sides are tested before the product, so the multiplication cannot overflow. Zero is refused
// here, so callers that give it a meaning must handle it first.
bool SizeOk(long long w, long long h) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

HBITMAP Wrap(std::shared_ptr<Surface> surface, void* bits = nullptr) {
  auto b = std::make_shared<BitmapObject>();
  b->surface = std::move(surface);
  b->dibBits = bits;
  return static_cast<HBITMAP>(Insert(b));
}

// Bytes are assembled low byte first, so the pointer needs no alignment. The caller must have
// checked that the bytes exist.
std::uint32_t U16(const BYTE* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const BYTE* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// One channel out of a bit-field pixel, scaled to 8 bits.
struct Field {
  int shift = 0, bits = 0;
  // Finds the lowest set bit and the length of its run: 0x03E0 gives shift 5 and bits 5. A zero
  // mask must leave early, or the first loop would never end.
  explicit Field(std::uint32_t mask) {
    if (!mask) return;
    while (!(mask & 1)) { mask >>= 1; ++shift; }
    while (mask & 1) { mask >>= 1; ++bits; }
  }
  std::uint32_t Get(std::uint32_t v) const {
    if (bits == 0) return 0;
    // Shifting a 32-bit value by 32 is undefined, so a full-width mask is handled apart.
    std::uint32_t x = (v >> shift) & ((bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1));
    if (bits >= 8) return x >> (bits - 8);
    std::uint32_t max = (1u << bits) - 1;
    // Scales with rounding to the nearest value: for 5 bits, 16 becomes (4080 + 15) / 31 = 132 and
    // 31 becomes 255.
    return (x * 255 + max / 2) / max;
  }
};

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  bool mono = false;
  int scale = 1;  // as many pixels a unit as the DC draws with, so that its copy is as sharp
  if (hdc) {
    auto dc = LookupDC(hdc);
    if (!dc) return nullptr;
    mono = dc->memory && dc->surface() && dc->surface()->IsMonochrome();
    scale = dc->scale();
  }
  if (width == 0 || height == 0) return Wrap(std::make_shared<Surface>(1, 1, true));
  if (!SizeOk(static_cast<long long>(width) * scale, static_cast<long long>(height) * scale)) return nullptr;
  auto surface = std::make_shared<Surface>(width * scale, height * scale, mono);
  surface->SetScale(scale);
  return Wrap(surface);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (width == 0 || height == 0) return Wrap(std::make_shared<Surface>(1, 1, true));
  if (!SizeOk(width, height)) return nullptr;
  auto s = std::make_shared<Surface>(width, height, bitsPerPixel == 1);
  if (bits) {
    const BYTE* p = static_cast<const BYTE*>(bits);
    if (bitsPerPixel == 1) {
      // Monochrome rows are padded to 16 bits: a width of 17 takes 4 bytes. The leftmost pixel is
      // the high bit.
      std::size_t stride = static_cast<std::size_t>((width + 15) / 16) * 2;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          s->At(x, y) = (p[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0;
    } else {
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          s->At(x, y) = U32(p + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4) & 0xFFFFFF;
    }
  }
  return Wrap(s);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
  // Cleared first so that a failed call leaves null in the caller's pointer.
  if (bits) *bits = nullptr;
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount != 32 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) || h.biPlanes > 1) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // Widened before negation, because the most negative 32-bit height has no positive counterpart
  // in 32 bits.
  long long height = h.biHeight < 0 ? -static_cast<long long>(h.biHeight) : h.biHeight;
  if (!SizeOk(h.biWidth, height)) return nullptr;
  int w = h.biWidth, hh = static_cast<int>(height);
  auto storage = std::make_shared<std::vector<std::uint32_t>>(static_cast<std::size_t>(w) * static_cast<std::size_t>(hh), 0u);
  std::uint32_t* base = storage->data();
  std::ptrdiff_t stride = w;
  if (h.biHeight > 0) {  // bottom-up: the first row in memory is the bottom one
    // With w = 4 and hh = 3, row 0 starts at element 8, row 1 at 4 and row 2 at 0, so Surface code
    // can still count rows from the top.
    base += static_cast<std::ptrdiff_t>(hh - 1) * w;
    stride = -w;
  }
  // The deleter holds a reference to the storage, so the pixels live as long as the surface that
  // points into them.
  std::shared_ptr<Surface> s(new Surface(w, hh, base, stride), [storage](Surface* p) { delete p; });
  if (bits) *bits = storage->data();
  return Wrap(s, storage->data());
}

HBITMAP CreateSurfaceBitmap(int width, int height) {
  if (!SizeOk(width, height)) return nullptr;
  return Wrap(std::make_shared<Surface>(width, height));
}

HBITMAP CreateBitmapFromDib(const BYTE* data, std::size_t size) {
  auto bad = [] {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  };
  if (!data || size < 12) return bad();
  std::uint32_t headerSize = U32(data);
  long long width, height;
  std::uint32_t planes, bpp, compression = BI_RGB, colorsUsed = 0;
  std::size_t paletteEntry = 4;
  if (headerSize == 12) {  // the old core header
    width = U16(data + 4);
    height = static_cast<std::int16_t>(U16(data + 6));
    planes = U16(data + 8);
    bpp = U16(data + 10);
    paletteEntry = 3;
  } else {
    // At least 40 bytes are now known to exist, which covers the field reads below.
    if (headerSize < 40 || headerSize > size) return bad();
    width = static_cast<std::int32_t>(U32(data + 4));
    height = static_cast<std::int32_t>(U32(data + 8));
    planes = U16(data + 12);
    bpp = U16(data + 14);
    compression = U32(data + 16);
    colorsUsed = U32(data + 32);
  }
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (planes != 1 || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    return bad();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return bad();
  if (!(compression == BI_RGB || (compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))) return bad();

  std::size_t offset = headerSize;
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (compression == BI_BITFIELDS) {
    // After a 40-byte header the masks are extra data and push the palette or pixels back by 12. A
    // longer header contains them at offset 40, so the offset stays.
    std::size_t at = headerSize == 40 ? headerSize : 40;
    if (at + 12 > size) return bad();
    for (int i = 0; i < 3; ++i) masks[i] = U32(data + at + 4 * static_cast<std::size_t>(i));
    if (headerSize == 40) offset += 12;
  }
  std::vector<std::uint32_t> palette;
  if (bpp <= 8) {
    // Zero means a full palette, for example 16 entries at 4 bits per pixel.
    std::size_t count = colorsUsed ? colorsUsed : (1u << bpp);
    if (count > (1u << bpp)) return bad();
    if (offset + count * paletteEntry > size) return bad();
    for (std::size_t i = 0; i < count; ++i) {
      const BYTE* q = data + offset + i * paletteEntry;
      palette.push_back(static_cast<std::uint32_t>(q[0]) | (static_cast<std::uint32_t>(q[1]) << 8) | (static_cast<std::uint32_t>(q[2]) << 16));
    }
    offset += count * paletteEntry;
  }
  // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, giving 12 bytes.
  std::size_t stride = static_cast<std::size_t>((width * bpp + 31) / 32) * 4;
  // The offset is compared first, since size - offset would wrap around if it were larger.
  if (offset > size || stride * static_cast<std::size_t>(height) > size - offset) return bad();

  int w = static_cast<int>(width), h = static_cast<int>(height);
  auto s = std::make_shared<Surface>(w, h);
  Field fr(masks[0]), fg(masks[1]), fb(masks[2]);
  for (int y = 0; y < h; ++y) {
    const BYTE* row = data + offset + stride * static_cast<std::size_t>(topDown ? y : h - 1 - y);
    std::uint32_t* out = s->Row(y);
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = 0;
      // A palette may be shorter than the depth allows, so an index past its end gives black.
      auto index = [&](std::uint32_t i) { return i < palette.size() ? palette[i] : 0u; };
      switch (bpp) {
        case 1: p = index((row[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: p = index((row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F); break;
        case 8: p = index(row[x]); break;
        case 16: {
          std::uint32_t v = U16(row + 2 * x);
          p = (fr.Get(v) << 16) | (fg.Get(v) << 8) | fb.Get(v);
          break;
        }
        case 24: p = static_cast<std::uint32_t>(row[3 * x]) | (static_cast<std::uint32_t>(row[3 * x + 1]) << 8) | (static_cast<std::uint32_t>(row[3 * x + 2]) << 16); break;
        case 32: {
          std::uint32_t v = U32(row + 4 * x);
          p = compression == BI_RGB ? (v & 0xFFFFFF) : ((fr.Get(v) << 16) | (fg.Get(v) << 8) | fb.Get(v));
          break;
        }
      }
      out[x] = p;
    }
  }
  return Wrap(s);
}

HBITMAP LoadBitmap(HINSTANCE, LPCWSTR name) {
  // Only integer identifiers are supported; a string name is reported as not found.
  if (!name || !IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
  auto bytes = FindResourceBytes(RT_BITMAP, id);
  if (bytes.empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return CreateBitmapFromDib(bytes.data(), bytes.size());
}

std::shared_ptr<Surface> GetBitmapSurface(HBITMAP bitmap) {
  auto b = LookupBitmap(bitmap);
  // The caller shares ownership, so the surface outlives the bitmap object if need be.
  return b ? b->surface : nullptr;
}
