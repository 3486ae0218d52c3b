// PNG files through libpng's simplified writer, saved whole.
#include "platform/gfx/png.h"

#include <png.h>

#include <vector>

#include "platform/base/ustring.h"
#include "platform/kernel/files.h"

bool WritePng(const Surface& surface, const std::string& path) {
  int w = surface.Width(), h = surface.Height();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* row = surface.Row(y);
    unsigned char* out = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3;
    for (int x = 0; x < w; ++x) {
      out[3 * x] = static_cast<unsigned char>(row[x] >> 16);
      out[3 * x + 1] = static_cast<unsigned char>(row[x] >> 8);
      out[3 * x + 2] = static_cast<unsigned char>(row[x]);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  // Encoded in memory and saved whole: a full disk or a crash leaves no empty or cut image. The
  // buffer has the largest size an image of these dimensions can take, so it is encoded once.
  std::vector<unsigned char> png(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t size = png.size();
  const bool ok = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), w * 3, nullptr) != 0;
  png_image_free(&image);
  if (!ok || size > 0xFFFFFFFFu) return false;
  SafeSaveFile file(Utf8ToUtf16(path));
  return file.IsOpen() && file.Write(png.data(), static_cast<DWORD>(size)) && file.Commit();
}

bool WritePng(HBITMAP bitmap, const std::string& path) {
  auto s = GetBitmapSurface(bitmap);
  return s && WritePng(*s, path);
}

bool WritePng(HDC hdc, const std::string& path) {
  auto s = GetDCSurface(hdc);
  return s && WritePng(*s, path);
}
