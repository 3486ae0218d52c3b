// One value added to the strip chart and one paint, against one block copy of the whole client
// area between two memory surfaces of the same size: the floor any repaint of the chart pays.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/fw/afxwin.h"
#include "platform/gfx/gdi.h"
#include "src/graph/OScopeChart.h"
#include "src/graph/OScopeCtrl.h"

namespace {

// The chart's client size as the scanner page gives it on a portrait screen.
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

double Signal(int i) { return -60.0 + 35.0 * std::sin(i * 0.1); }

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

// The drawing alone: a value into the plot surface, then the paint's three-surface combination
// copied into a memory target.
void BM_ChartAddValueAndPaint(benchmark::State& state) {
  COScopeChart chart;
  chart.SetLimits(-100.0, 0.0, 1);
  chart.SetUnitsText(u"dBm");
  chart.RebuildSurfaces(nullptr, RECT{0, 0, kWidth, kHeight});
  MemorySurface target;
  int i = 0;
  for (auto _ : state) {
    chart.AddValue(Signal(++i));
    chart.Paint(target.dc);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ChartAddValueAndPaint);

// The control on the device screen: AddValue, then the WM_PAINT it scheduled.
void BM_ControlAddValueAndPaint(benchmark::State& state) {
  WindowSystem::Reset();
  {
    COScopeCtrl chart;
    CWnd parent;
    WNDCLASS wc;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.lpszClassName = u"ScopeBenchParent";
    RegisterClass(&wc);
    parent.CreateEx(0, u"ScopeBenchParent", u"", WS_POPUP | WS_VISIBLE, CRect(0, 26, kWidth, 320), nullptr, 0);
    chart.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &parent, 1025);
    chart.SetLimits(-100.0, 0.0, 1);
    chart.SetUnitsText(u"dBm");
    parent.UpdateWindow();
    int i = 0;
    for (auto _ : state) {
      chart.AddValue(Signal(++i));
      chart.UpdateWindow();
      benchmark::ClobberMemory();
    }
    chart.DestroyWindow();
    parent.DestroyWindow();
  }
  WindowSystem::Reset();
}
BENCHMARK(BM_ControlAddValueAndPaint);

}  // namespace
