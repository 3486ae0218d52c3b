// The whole program in process for the scan-cycle benchmarks: the main window with both pages on a
// QVGA screen, the simulated radio on a scenario, the fastest scan speed, no sound and no export.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/kernel/clock.h"
#include "platform/kernel/module.h"
#include "platform/ndis/radio.h"
#include "platform/ndis/sim/radio_sim.h"
#include "platform/ndis/sim/scenario.h"
#include "platform/ui/screen.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "src/app/MainDlg.h"
#include "src/netdata/NetworkTable.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Settings.h"
#include "src/res/resource.h"

// Runs the loop for `ms` of virtual time, timers and repaints in their order.
inline void RunFor(ULONGLONG ms) {
  const ULONGLONG end = DeviceClock::Now() + ms;
  while (true) {
    WindowSystem::PumpPending();
    const ULONGLONG next = WindowSystem::NextTimerDue();
    const ULONGLONG now = DeviceClock::Now();
    if (next == 0 || next > end) {
      if (end > now) DeviceClock::Advance(static_cast<DWORD>(end - now));
      WindowSystem::PumpPending();
      return;
    }
    if (next > now) DeviceClock::Advance(static_cast<DWORD>(next - now));
  }
}

// The program started on `scenarioJson`, run until the list is full (the second tick). `prepare`
// runs once the main window exists, before the first tick. A scenario that does not parse skips
// the benchmark with its error, and Ready() is false.
class RunningProgram {
 public:
  RunningProgram(benchmark::State& state, const std::string& scenarioJson, const std::function<void()>& prepare = {}) {
    DeviceClock::UseVirtualTime(SYSTEMTIME{2026, 3, 0, 12, 14, 5, 9, 0});
    DeviceModule::SetProgramDirectory(u"/nonexistent-fernwick-bench");  // no export at the end
    Scenario scenario;
    std::string error;
    if (!ParseScenario(scenarioJson, "bench", scenario, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    InstallRadioSource(std::make_shared<ScenarioRadio>(std::move(scenario)));
    DeviceScreen::SetSize(240, 320);
    WindowSystem::Reset();
    DeviceShell::Start();
    g_LanguageStrings.LoadLanguage(0);
    g_Settings.SetValue(CSettings::ScanSpeed, 1);
    g_Settings.SetValue(CSettings::SoundOff, 1);
    m_Dialog = std::make_unique<CMainDlg>();
    m_Dialog->Create(IDD_MAIN);  // empties the table
    if (prepare) prepare();
    RunFor(2000);
  }
  ~RunningProgram() {
    if (m_Dialog) m_Dialog->DestroyWindow();
    m_Dialog.reset();
    WindowSystem::Reset();
    g_NetworkTable.RemoveAll();
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Ready() const { return m_Dialog != nullptr; }
  CMainDlg& Dialog() { return *m_Dialog; }

  // Runs one 500 ms scan period per iteration; "core_percent" is the real time that takes as a share
  // of the period: the load on one core, in percent. "networks" and "in_last_scan" count the list.
  static void MeasureScanPeriods(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) RunFor(500);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["core_percent"] = spent.count() / static_cast<double>(state.iterations()) / 0.5 * 100.0;
    CountList(state);
  }

  static void CountList(benchmark::State& state) {
    int visible = 0, active = 0;
    g_NetworkTable.RebuildList(visible, active);
    state.counters["networks"] = visible;
    state.counters["in_last_scan"] = active;
  }

 private:
  std::unique_ptr<CMainDlg> m_Dialog;
};
