// One value added to the strip chart and one paint, against one block copy of the whole client
// area between two memory surfaces of the same size: the floor any repaint of the chart pays.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/gfx/gdi.h"
#include "src/graph/OScopeChart.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 180;

struct MemorySurface {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, kWidth, kHeight);
  HGDIOBJ old = SelectObject(dc, bitmap);
  ~MemorySurface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

void BM_BlockCopy(benchmark::State& state) {
  MemorySurface source;
  MemorySurface target;
  PatBlt(source.dc, 0, 0, kWidth, kHeight, WHITENESS);
  for (auto _ : state) {
    BitBlt(target.dc, 0, 0, kWidth, kHeight, source.dc, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlockCopy);

void BM_AddValueAndPaint(benchmark::State& state) {
  COScopeChart chart;
  chart.SetLimits(-100.0, 0.0, 1);
  chart.SetUnitsText(u"dBm");
  chart.RebuildSurfaces(nullptr, RECT{0, 0, kWidth, kHeight});
  MemorySurface target;
  int i = 0;
  for (auto _ : state) {
    chart.AddValue(-60.0 + 35.0 * std::sin(++i * 0.1));
    chart.Paint(target.dc);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AddValueAndPaint);

}  // namespace
