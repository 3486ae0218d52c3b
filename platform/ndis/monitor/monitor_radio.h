// Monitor mode: the air itself, heard live on a wireless interface in monitor mode (docs/monitor.md).
// The radio helper adds the monitor interface where needed, hops its channel and opens the capture
// socket, which it passes to the program; the program parses the frames that arrive with the capture
// replay's frame parser and holds no capability.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/ndis/capture/frame.h"
#include "platform/ndis/radio.h"

class RadioHelper;

struct MonitorOptions {
  std::string interface;
  std::vector<int> channels;  // channel numbers; empty: every channel the radio supports
  unsigned dwellMs = 250;
};

inline constexpr unsigned kMonitorMinDwellMs = 20;
inline constexpr unsigned kMonitorMaxDwellMs = 10000;
// A scan lists the networks heard within this long (real time), as the capture replay's window.
inline constexpr unsigned kMonitorWindowMs = 10000;

// True for "monitor:IFACE[,options]".
bool IsMonitorSource(std::string_view source);
// "monitor:IFACE[,channels=LIST][,dwell=MS]"; false with a message for the user.
bool ParseMonitorSource(std::string_view source, MonitorOptions& options, std::string& error);

// The networks heard, from radiotap frames: the capture replay's rules (a hidden beacon does not
// take back a name a probe response told; the latest frame's signal), bounded in size whatever
// a flood brings: past kMaxNetworks the addresses heard only once go first, so that real networks,
// which beacon several times a second, are kept.
class LiveNetworks {
 public:
  static constexpr std::size_t kMaxNetworks = 4096;
  struct Stats {
    unsigned long long frames = 0, networkFrames = 0, malformed = 0, dropped = 0;
  };

  explicit LiveNetworks(unsigned windowMs = kMonitorWindowMs) : m_windowMs(windowMs) {}
  // One frame as the monitor interface delivers it (radiotap header first), heard at `nowMs`.
  void Take(const BYTE* data, std::size_t size, unsigned long long nowMs);
  // The driver's list: every network heard within the window before `nowMs`, first heard first.
  std::vector<BYTE> List(unsigned long long nowMs);
  std::size_t Held() const { return m_networks.size(); }
  const Stats& stats() const { return m_stats; }

 private:
  using Address = std::array<BYTE, 6>;
  struct AddressHash {
    std::size_t operator()(const Address& a) const noexcept;
  };
  struct Network {
    BssDescription bss;
    unsigned long long heardAt = 0, order = 0, frames = 0;
  };
  bool MakeRoom(unsigned long long nowMs);

  unsigned m_windowMs;
  std::unordered_map<Address, Network, AddressHash> m_networks;
  unsigned long long m_nextOrder = 0;
  unsigned long long m_lastSweep = 0;
  CapturedFrame m_frame;
  Stats m_stats;
};

class MonitorRadio : public IRadioSource {
 public:
  // Sets up the capture through `helper` (null: none could be started, `helperProblem` says why)
  // and starts listening. It never fails: without the interface or the privilege it says why once
  // (standard error and trace) and lists no adapter, as with a missing one; the adapter comes
  // and goes with its interface.
  MonitorRadio(MonitorOptions options, std::unique_ptr<RadioHelper> helper, std::string helperProblem);
  ~MonitorRadio() override;

  std::vector<RadioAdapter> Adapters() override;
  ULONGLONG BeginScan(std::u16string_view adapter, ULONGLONG now) override;
  std::vector<BYTE> ScanResult(std::u16string_view adapter, ULONGLONG at) override;
  std::optional<std::array<BYTE, 6>> AssociatedBssid(std::u16string_view adapter, ULONGLONG now) override;

  // Whether frames are being heard now (the capture is open).
  bool Listening() const { return m_listening; }

 private:
  void Run();
  bool SetUp();   // the capture socket, the hop list; false (said) when not now
  void TearDown();
  void Hop();
  void Read();
  void Say(const std::string& text);
  void TraceCounts();

  MonitorOptions m_options;
  std::u16string m_adapter;
  std::unique_ptr<RadioHelper> m_helper;
  std::string m_helperProblem;
  bool m_hopping = false;
  std::vector<unsigned> m_frequencies;  // MHz, the hop list
  std::size_t m_nextFrequency = 0;
  std::chrono::steady_clock::time_point m_hopAt;
  unsigned m_captureIfindex = 0;
  unsigned m_addedIfindex = 0;  // the monitor interface the helper added for us
  int m_capture = -1;
  int m_wake[2] = {-1, -1};
  std::vector<BYTE> m_buffer;
  std::set<std::string> m_said;
  unsigned long long m_tracedFrames = 0;

  std::mutex m_mutex;  // guards m_networks
  LiveNetworks m_networks;
  std::atomic<bool> m_listening{false};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// Opens a monitor source ("monitor:IFACE[,options]"): null only for options that cannot be parsed.
std::shared_ptr<MonitorRadio> OpenMonitorRadio(std::string_view source, std::string& error);
