// Full-screen fills and copies against memset and memcpy of the same bytes, timed in turn within one
// loop so that the ratio holds on a noisy machine; text drawing per glyph from the cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/gfx/gdi.h"

namespace {

using Clock = std::chrono::steady_clock;

// Owns one memory DC with a w by h bitmap selected into it for as long as the object lives. Every
// benchmark here draws into such a surface, so no window or display is involved. Don't copy one:
// the destructor deletes the handles it holds.
struct Screen {
  Screen(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateSurfaceBitmap(w, h);
    old = SelectObject(dc, bitmap);
  }
  ~Screen() {
    // The DC's first bitmap goes back before the delete, since GDI does not allow a bitmap to be
    // deleted while it is selected into a DC.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_FillRect(benchmark::State& state) {
  int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Screen screen(w, h);
  // Four bytes a pixel: 240 by 320 gives memset 307,200 bytes per iteration.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
  RECT r{0, 0, w, h};
  Clock::duration gdi{}, base{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    FillRect(screen.dc, &r, brush);
    // Makes the compiler treat the drawn pixels as read, so the writes can't be dropped or put off
    // past the clock reading at t1.
    benchmark::ClobberMemory();
    auto t1 = Clock::now();
    std::memset(bytes.data(), 0x5A, bytes.size());
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    gdi += t1 - t0;
    base += t2 - t1;
  }
  // Both sums cover the same iterations, so the count cancels out: 3 ms of fills against 2 ms of
  // memset gives 1.5.
  state.counters["x_memset"] = Seconds(gdi) / Seconds(base);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
  DeleteObject(brush);
}

void BM_BitBlt(benchmark::State& state) {
  int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Screen src(w, h), dst(w, h);
  // Filling both vectors here touches their pages before the loop, which keeps first-use page
  // faults out of the memcpy time.
  std::vector<unsigned char> from(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 1), to(from.size());
  Clock::duration gdi{}, base{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    BitBlt(dst.dc, 0, 0, w, h, src.dc, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
    auto t1 = Clock::now();
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    gdi += t1 - t0;
    base += t2 - t1;
  }
  state.counters["x_memcpy"] = Seconds(gdi) / Seconds(base);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(from.size()));
}

// A line of the network list: glyphs come from the cache after the first call.
void BM_TextOut(benchmark::State& state) {
  Screen screen(240, 320);
  LOGFONTW lf{};
  lf.lfHeight = static_cast<LONG>(state.range(0));
  lf.lfWeight = FW_BOLD;
  const char16_t face[] = u"Tahoma";
  // The array's end lies past its terminating zero, so seven characters are copied: the six
  // letters and the zero.
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(screen.dc, font);
  SetBkMode(screen.dc, TRANSPARENT);
  const std::u16string line = u"00:1A:2B:3C:4D:5E  HomeNet-5G  -67  11";
  // Drawn once before any clock reading, with the same font and text as the loop, so that making
  // the glyphs is not counted in the time per glyph.
  TextOut(screen.dc, 2, 2, line.data(), static_cast<int>(line.size()));
  Clock::duration spent{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    TextOut(screen.dc, 2, 2, line.data(), static_cast<int>(line.size()));
    spent += Clock::now() - t0;
  }
  // Spaces count as glyphs too: the line has 38 characters, so a call of 3,800 ns reports 100.
  state.counters["ns_per_glyph"] =
      Seconds(spent) * 1e9 / (static_cast<double>(state.iterations()) * static_cast<double>(line.size()));
  // The font must leave the DC before it is deleted, and before the screen's destructor deletes
  // the DC itself.
  SelectObject(screen.dc, old);
  DeleteObject(font);
}

}  // namespace

BENCHMARK(BM_FillRect)->Args({240, 320})->Args({640, 480});
BENCHMARK(BM_BitBlt)->Args({240, 320})->Args({640, 480});
BENCHMARK(BM_TextOut)->Arg(12)->Arg(20);
