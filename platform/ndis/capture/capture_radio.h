// Capture replay: a pcap or pcapng file of the air, played on the device clock as if the device
// were walking the street again (docs/capture.md). The file is read as time goes on, never whole:
// what is kept is one record per network heard within the recency window, at most twice as many as
// the adapter's list can hold.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ndis/capture/frame.h"
#include "platform/ndis/radio.h"

struct CaptureOptions {
  double speed = 1.0;             // capture time per device time
  bool loop = false;              // start again after the last frame
  ULONGLONG windowMs = 10000;     // a scan lists the networks heard within this much capture time
  LONG defaultSignalDbm = -65;    // for frames whose header gives no signal
};

// The adapter the capture is heard on, and how long its scans take (device time).
inline constexpr char16_t kCaptureAdapter[] = u"CAPTURE1";
inline constexpr ULONGLONG kCaptureScanMs = 300;
// With looping, the next pass starts this long (capture time) after the last frame.
inline constexpr ULONGLONG kCaptureLoopGapMs = 1000;

// True for "capture:FILE" and "capture,OPTIONS:FILE".
bool IsCaptureSource(std::string_view source);
// Splits a capture source into the file and its options; false with a message for the user.
bool ParseCaptureSource(std::string_view source, std::string& file, CaptureOptions& options, std::string& error);

class CaptureFile;

class CaptureRadio : public IRadioSource {
 public:
  struct Stats {
    ULONGLONG frames = 0;     // read, in all passes
    ULONGLONG networkFrames = 0;
    ULONGLONG malformed = 0;  // skipped
    ULONGLONG passes = 0;     // completed passes through the file
  };

  // Opens the file and reads its first frame; playing starts at device time `now`. Null with a
  // message naming the file when it is not a readable 802.11 capture with at least one frame, or
  // is a folder or a device. A pipe (a FIFO, or standard input for "-") is opened at once and read
  // live: each frame plays when it comes, and the clock starts with the first.
  static std::shared_ptr<CaptureRadio> Open(const std::string& file, const CaptureOptions& options, ULONGLONG now,
                                            std::string& error);
  ~CaptureRadio() override;

  std::vector<RadioAdapter> Adapters() override;
  ULONGLONG BeginScan(std::u16string_view adapter, ULONGLONG now) override;
  std::vector<BYTE> ScanResult(std::u16string_view adapter, ULONGLONG at) override;
  std::optional<std::array<BYTE, 6>> AssociatedBssid(std::u16string_view adapter, ULONGLONG now) override;

  const Stats& stats() const { return m_stats; }
  // Networks and stations held now: what memory grows with.
  std::size_t NetworksHeld() const { return m_networks.size(); }
  std::size_t StationsHeld() const { return m_stations.size(); }

 private:
  using Address = std::array<BYTE, 6>;
  struct AddressHash {
    std::size_t operator()(const Address& a) const noexcept;
  };
  struct Network {
    BssDescription bss;
    ULONGLONG heardAt = 0;  // capture time, ms from the start of the first pass
    ULONGLONG order = 0;    // when it was first heard, for the list's order
  };
  struct Station {
    ULONGLONG frames = 0;
    Address accessPoint{};
    ULONGLONG lastAt = 0;
  };

  CaptureRadio(std::string file, const CaptureOptions& options, ULONGLONG now);
  ULONGLONG PlayedAt(ULONGLONG deviceTime) const;
  // Reads the frames up to capture time `target` and forgets networks older than the window.
  void PlayUntil(ULONGLONG target);
  // Reads and parses the next frame into m_frame; false at the end of the capture.
  bool ReadNext();
  void Take();
  // Drops the networks a list would take last, down to as many as a list can hold.
  void ForgetLeastHeard();

  std::string m_fileName;
  CaptureOptions m_options;
  ULONGLONG m_start = 0;  // device time at which playing started
  bool m_clockStarted = true;  // a live capture's starts with its first frame
  std::unique_ptr<CaptureFile> m_file;
  Stats m_stats;

  // The frame read but not yet due.
  bool m_pending = false;
  FrameKind m_kind = FrameKind::Ignored;
  CapturedFrame m_frame;
  ULONGLONG m_frameAt = 0;

  // Capture time: frames of one pass count from the pass's first frame, never backwards.
  bool m_ended = false;
  bool m_passStarted = false;
  long long m_passFirstUs = 0;
  ULONGLONG m_passBase = 0;
  ULONGLONG m_passOffset = 0;
  ULONGLONG m_position = 0;  // capture time played so far

  std::unordered_map<Address, Network, AddressHash> m_networks;
  ULONGLONG m_nextOrder = 0;
  std::unordered_map<Address, Station, AddressHash> m_stations;
  const Station* m_ownStation = nullptr;
};

// Opens a capture source ("capture:FILE" or "capture,OPTIONS:FILE") at the device clock's present.
std::shared_ptr<CaptureRadio> OpenCaptureRadio(std::string_view source, std::string& error);
