#include "platform/ndis/capture/capture_radio.h"

#include <fcntl.h>
#include <pcap/pcap.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/trace.h"
#include "platform/kernel/clock.h"

namespace {

constexpr const char* kName = "CaptureRadio";
constexpr std::string_view kPrefix = "capture";
// A capture full of made-up stations must not grow without end; beyond this many, new stations
// are not counted (the capture's own station is long known by then).
constexpr std::size_t kMaxStations = 4096;
// A flood of made-up networks must not grow the store without end either: past this many it keeps
// those that a list would take first, as many as a list can hold.
constexpr std::size_t kMostNetworks = 2 * kMostBssidListEntries;
// Frame times are kept within this many seconds of the epoch, so that sums of them cannot overflow.
constexpr long long kMaxSeconds = 1000000000000LL;

// The stated length may exceed the 32 bytes stored, hence the limit. A name of length zero, or one
// whose bytes are all zero, counts as hidden.
bool NameRevealed(const BssDescription& bss) {
  return std::any_of(bss.ssid.begin(), bss.ssid.begin() + std::min<ULONG>(bss.ssidLength, 32),
                     [](BYTE b) { return b != 0; });
}

bool ParseSpeed(std::string_view text, double& out) {
  // Plain decimals only: digits, optionally a point and more digits.
  if (text.empty() || text.size() > 12) return false;
  // from_chars alone would also accept a minus sign, an exponent, inf or nan. This scan rejects
  // them, and digit rejects a lone point.
  bool point = false, digit = false;
  for (char c : text) {
    if (c == '.' && !point) point = true;
    else if (c >= '0' && c <= '9') digit = true;
    else return false;
  }
  if (!digit) return false;
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  if (v < 0.01 || v > 1000) return false;
  out = v;
  return true;
}

// Requiring r.ptr to reach the end refuses trailing text such as "10s". A minus sign is accepted,
// as signal levels need it; out is written only on success.
bool ParseWhole(std::string_view text, long long lo, long long hi, long long& out) {
  if (text.empty() || text.size() > 12) return false;
  long long v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

std::string LinkTypeName(int link) {
  const char* name = pcap_datalink_val_to_name(link);
  const char* description = pcap_datalink_val_to_description(link);
  std::string text = name ? name : std::to_string(link);
  if (description) text += std::string(" (") + description + ")";
  return text;
}

}  // namespace

// A capture read live from a pipe (a FIFO, or standard input fed by `tcpdump -w -`): a thread of
// its own waits for the bytes, so that the device never does, and queues the frames for the replay.
class LiveFeed {
 public:
  struct Frame {
    long long seconds = 0, micros = 0;
    std::vector<u_char> bytes;
  };

  // Takes `fd` (closed when it fails); null, with nothing started, when no thread can be made to
  // read it.
  static std::unique_ptr<LiveFeed> Start(int fd, std::string name) {
    auto feed = std::unique_ptr<LiveFeed>(new LiveFeed(fd, std::move(name)));
    if (::pipe2(feed->m_stop, O_CLOEXEC) != 0) return nullptr;
    try {
      feed->m_thread = std::thread([f = feed.get()] { f->Run(); });
    } catch (const std::system_error&) {
      return nullptr;
    }
    return feed;
  }

  ~LiveFeed() {
    if (m_thread.joinable()) {
      (void)!::write(m_stop[1], "x", 1);
      m_thread.join();
    }
    for (int fd : {m_fd, m_stop[0], m_stop[1]})
      if (fd >= 0) ::close(fd);
  }

  enum class Next { Frame, NotYet, End };
  Next Take(Frame& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames.empty()) return m_ended ? Next::End : Next::NotYet;
    out = std::move(m_frames.front());
    m_frames.pop_front();
    m_bytes -= out.bytes.size();
    return Next::Frame;
  }
  int Link() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_link;
  }
  std::string Problem() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problem;
  }

 private:
  LiveFeed(int fd, std::string name) : m_fd(fd), m_name(std::move(name)) {}

  // libpcap reads through this: it waits for bytes or for the feed to stop, which reads as the end.
  static ssize_t CookieRead(void* cookie, char* buf, size_t size) {
    auto* self = static_cast<LiveFeed*>(cookie);
    for (;;) {
      pollfd p[2] = {{self->m_fd, POLLIN, 0}, {self->m_stop[0], POLLIN, 0}};
      if (::poll(p, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (p[1].revents) {
        self->m_stopping = true;
        return 0;
      }
      const ssize_t n = ::read(self->m_fd, buf, size);
      if (n >= 0) return n;  // 0: the writer is gone
      if (errno != EINTR && errno != EAGAIN) return -1;
    }
  }

  void Run() {
    cookie_io_functions_t io{};
    io.read = &LiveFeed::CookieRead;
    std::FILE* in = ::fopencookie(this, "r", io);
    char message[PCAP_ERRBUF_SIZE] = {};
    pcap_t* pcap = in ? pcap_fopen_offline(in, message) : nullptr;
    if (!pcap) {
      if (in) std::fclose(in);
      End(m_stopping ? "" : m_name + ": not a pcap or pcapng capture (" + message + ")");
      return;
    }
    const int link = pcap_datalink(pcap);
    if (!IsReplayableLink(link)) {
      pcap_close(pcap);
      End(m_name + ": link type " + LinkTypeName(link) + " is not 802.11");
      return;
    }
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_link = link;
    }
    std::string problem;
    ULONGLONG dropped = 0;
    for (;;) {
      pcap_pkthdr* header = nullptr;
      const u_char* data = nullptr;
      const int r = pcap_next_ex(pcap, &header, &data);
      if (r != 1) {
        if (r == PCAP_ERROR && !m_stopping) problem = m_name + ": reading stopped: " + pcap_geterr(pcap);
        break;
      }
      std::lock_guard<std::mutex> lock(m_mutex);
      // A replay that does not take its frames (nothing scans) must not make memory grow.
      if (m_bytes + header->caplen > kMaxQueuedBytes) {
        ++dropped;
        continue;
      }
      m_frames.push_back({header->ts.tv_sec, header->ts.tv_usec, std::vector<u_char>(data, data + header->caplen)});
      m_bytes += header->caplen;
    }
    pcap_close(pcap);  // closes `in`; the descriptor stays the feed's
    if (dropped) problem += (problem.empty() ? m_name + ": " : "; ") + std::to_string(dropped) + " frames dropped while none were taken";
    End(problem);
  }

  void End(std::string problem) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_problem = std::move(problem);
    m_ended = true;
  }

  static constexpr std::size_t kMaxQueuedBytes = 16 << 20;

  int m_fd;
  int m_stop[2] = {-1, -1};
  std::string m_name;
  std::thread m_thread;
  std::atomic<bool> m_stopping{false};
  mutable std::mutex m_mutex;
  std::deque<Frame> m_frames;
  std::size_t m_bytes = 0;
  int m_link = -1;
  bool m_ended = false;
  std::string m_problem;
};

// One open capture, read frame by frame: a file as time goes on, or a pipe as its frames come.
class CaptureFile {
 public:
  ~CaptureFile() {
    if (m_pcap) pcap_close(m_pcap);  // closes the file too
  }

  // "-" is standard input. A folder or a device is refused before it is opened (opening a device
  // may do something, or wait); a pipe is opened without waiting for its writer and read live.
  static std::unique_ptr<CaptureFile> Open(const std::string& file, std::string& error) {
    const bool standardInput = file == "-";
    const std::string name = standardInput ? std::string("standard input") : file;
    struct stat st {};
    if (standardInput ? ::fstat(STDIN_FILENO, &st) != 0 : ::stat(file.c_str(), &st) != 0) {
      error = name + ": cannot open the capture file: " + std::strerror(errno);
      return nullptr;
    }
    const bool live = S_ISFIFO(st.st_mode) || (standardInput && S_ISSOCK(st.st_mode));
    if (!live && !S_ISREG(st.st_mode)) {
      error = name + ": cannot read the capture file: it is " +
              (S_ISDIR(st.st_mode) ? "a folder" : "a device or a terminal, not a file");
      return nullptr;
    }
    const int fd = standardInput ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                 : ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat opened {};
    if (fd < 0 || ::fstat(fd, &opened) != 0 || (opened.st_mode & S_IFMT) != (st.st_mode & S_IFMT)) {
      error = name + ": cannot open the capture file: " + (fd < 0 ? std::strerror(errno) : "it changed as it was opened");
      if (fd >= 0) ::close(fd);
      return nullptr;
    }
    auto f = std::unique_ptr<CaptureFile>(new CaptureFile);
    if (live) {
      f->m_live = LiveFeed::Start(fd, name);  // closes `fd` when it fails
      if (!f->m_live) {
        error = name + ": cannot read the capture live: " + std::strerror(errno);
        return nullptr;
      }
      return f;
    }
    if (!standardInput) (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (st.st_size == 0) {
      ::close(fd);
      error = name + ": the capture file is empty";
      return nullptr;
    }
    std::FILE* in = ::fdopen(fd, "rb");
    char message[PCAP_ERRBUF_SIZE] = {};
    pcap_t* pcap = in ? pcap_fopen_offline(in, message) : nullptr;
    if (!pcap) {
      if (in) std::fclose(in);
      else ::close(fd);
      error = name + ": not a pcap or pcapng capture (" + message + ")";
      return nullptr;
    }
    f->m_pcap = pcap;
    f->m_link = pcap_datalink(pcap);
    if (!IsReplayableLink(f->m_link)) {
      error = name + ": link type " + LinkTypeName(f->m_link) +
              " is not 802.11; replay needs plain 802.11 or 802.11 with a radiotap, Prism or AVS header";
      return nullptr;
    }
    return f;
  }

  bool Live() const { return m_live != nullptr; }
  // -1 while a live capture's header has not come.
  int Link() const { return m_live ? m_live->Link() : m_link; }

  // The next frame; its bytes stay valid until the next call. NotYet: a live capture has nothing
  // more for now. End: the capture is over (Problem says why, when it was not its end).
  using Next = LiveFeed::Next;
  Next Read(long long& seconds, long long& micros, const u_char*& data, std::size_t& size) {
    if (m_live) {
      const Next next = m_live->Take(m_frame);
      seconds = m_frame.seconds;
      micros = m_frame.micros;
      data = m_frame.bytes.data();
      size = m_frame.bytes.size();
      if (next == Next::End) m_problem = m_live->Problem();
      return next;
    }
    pcap_pkthdr* header = nullptr;
    const int r = pcap_next_ex(m_pcap, &header, &data);
    if (r != 1) {
      if (r == PCAP_ERROR) m_problem = std::string("reading stopped: ") + pcap_geterr(m_pcap);
      return Next::End;
    }
    seconds = header->ts.tv_sec;
    micros = header->ts.tv_usec;
    size = header->caplen;
    return Next::Frame;
  }
  const std::string& Problem() const { return m_problem; }

 private:
  CaptureFile() = default;
  pcap_t* m_pcap = nullptr;
  int m_link = 0;
  std::unique_ptr<LiveFeed> m_live;
  LiveFeed::Frame m_frame;
  std::string m_problem;
};

bool IsCaptureSource(std::string_view source) {
  // The character after the prefix must be a colon or a comma, so "captured:x" is not taken for a
  // capture source.
  return source.substr(0, kPrefix.size()) == kPrefix && source.size() > kPrefix.size() &&
         (source[kPrefix.size()] == ':' || source[kPrefix.size()] == ',');
}

bool ParseCaptureSource(std::string_view source, std::string& file, CaptureOptions& options, std::string& error) {
  if (!IsCaptureSource(source)) {
    error = "a capture source is capture:FILE or capture,OPTIONS:FILE";
    return false;
  }
  // The first colon ends the options, so the file name may itself contain colons.
  const std::size_t colon = source.find(':');
  if (colon == std::string_view::npos) {
    error = "--radio capture,OPTIONS:FILE needs a capture file after the options";
    return false;
  }
  // Options are gathered here and handed over only when the whole source has parsed, so an error
  // leaves the caller's options unchanged.
  CaptureOptions o;
  // This part is empty or begins with a comma. For "capture,speed=2,loop:a.pcap" it is
  // ",speed=2,loop", and each round drops one comma and takes the text up to the next.
  std::string_view list = source.substr(kPrefix.size(), colon - kPrefix.size());
  while (!list.empty()) {
    list.remove_prefix(1);  // the comma
    const std::size_t next = std::min(list.find(','), list.size());
    const std::string_view option = list.substr(0, next);
    list.remove_prefix(next);
    const std::size_t eq = option.find('=');
    // Without an equals sign eq is npos and key is the whole option; the eq tests below then send
    // a bare "speed" to the unknown option error.
    const std::string_view key = option.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : option.substr(eq + 1);
    long long whole = 0;
    if (option == "loop") {
      o.loop = true;
    } else if (key == "speed" && eq != std::string_view::npos) {
      if (!ParseSpeed(value, o.speed)) {
        error = "capture option speed wants a factor from 0.01 to 1000, not \"" + std::string(value) + "\"";
        return false;
      }
    } else if (key == "window" && eq != std::string_view::npos) {
      if (!ParseWhole(value, 1, 3600, whole)) {
        error = "capture option window wants whole seconds from 1 to 3600, not \"" + std::string(value) + "\"";
        return false;
      }
      o.windowMs = static_cast<ULONGLONG>(whole) * 1000;
    } else if (key == "signal" && eq != std::string_view::npos) {
      if (!ParseWhole(value, -150, 0, whole)) {
        error = "capture option signal wants dBm from -150 to 0, not \"" + std::string(value) + "\"";
        return false;
      }
      o.defaultSignalDbm = static_cast<LONG>(whole);
    } else {
      error = "unknown capture option \"" + std::string(option) +
              "\" (use speed=FACTOR, loop, window=SECONDS or signal=DBM)";
      return false;
    }
  }
  file.assign(source.substr(colon + 1));
  if (file.empty()) {
    error = "--radio capture:FILE needs a capture file";
    return false;
  }
  options = o;
  return true;
}

std::size_t CaptureRadio::AddressHash::operator()(const Address& a) const noexcept {
  std::size_t h = 0;
  for (BYTE b : a) h = h * 131 + b;
  return h;
}

CaptureRadio::CaptureRadio(std::string file, const CaptureOptions& options, ULONGLONG now)
    : m_fileName(std::move(file)), m_options(options), m_start(now) {}

CaptureRadio::~CaptureRadio() = default;

std::shared_ptr<CaptureRadio> CaptureRadio::Open(const std::string& file, const CaptureOptions& options,
                                                 ULONGLONG now, std::string& error) {
  auto radio = std::shared_ptr<CaptureRadio>(new CaptureRadio(file, options, now));
  radio->m_file = CaptureFile::Open(file, error);
  if (!radio->m_file) return nullptr;
  if (radio->m_file->Live()) {
    radio->m_clockStarted = false;  // until the first frame comes
    return radio;
  }
  if (!radio->ReadNext()) {
    error = file + ": the capture holds no frames";
    return nullptr;
  }
  return radio;
}

std::shared_ptr<CaptureRadio> OpenCaptureRadio(std::string_view source, std::string& error) {
  std::string file;
  CaptureOptions options;
  if (!ParseCaptureSource(source, file, options, error)) return nullptr;
  return CaptureRadio::Open(file, options, DeviceClock::Now(), error);
}

ULONGLONG CaptureRadio::PlayedAt(ULONGLONG deviceTime) const {
  if (!m_clockStarted || deviceTime <= m_start) return 0;
  return static_cast<ULONGLONG>(static_cast<double>(deviceTime - m_start) * m_options.speed);
}

bool CaptureRadio::ReadNext() {
  while (m_file) {
    long long seconds = 0, micros = 0;
    const u_char* data = nullptr;
    std::size_t size = 0;
    const CaptureFile::Next next = m_file->Read(seconds, micros, data, size);
    if (next == CaptureFile::Next::NotYet) return false;  // live: the next frame has not come yet
    if (next == CaptureFile::Next::Frame) {
      ++m_stats.frames;
      if (m_file->Live()) {
        // A live frame plays as it comes, whatever its timestamp; the replay's clock starts with
        // the first one, so that a writer that starts late is not late on every frame.
        if (!m_clockStarted) {
          m_clockStarted = true;
          m_start = DeviceClock::Now();
        }
        m_passStarted = true;
        m_frameAt = std::max(m_position, m_passBase);
        m_passOffset = m_frameAt - m_passBase;
      } else {
        seconds = std::clamp<long long>(seconds, -kMaxSeconds, kMaxSeconds);
        const long long us = seconds * 1000000 + std::clamp<long long>(micros, 0, 999999);
        if (!m_passStarted) {
          m_passStarted = true;
          m_passFirstUs = us;
        }
        const long long offset = us > m_passFirstUs ? (us - m_passFirstUs) / 1000 : 0;
        m_passOffset = std::max(m_passOffset, static_cast<ULONGLONG>(offset));
        m_frameAt = m_passBase + m_passOffset;
      }
      m_kind = ParseCapturedFrame(m_file->Link(), data, size, m_options.defaultSignalDbm, m_frame);
      m_pending = true;
      return true;
    }
    if (!m_file->Problem().empty()) Trace("%s: %s: %s", kName, m_fileName.c_str(), m_file->Problem().c_str());
    ++m_stats.passes;
    Trace("%s: %s: end of pass %llu: %llu frames, %llu beacons and probe responses, %llu malformed frames skipped",
          kName, m_fileName.c_str(), static_cast<unsigned long long>(m_stats.passes),
          static_cast<unsigned long long>(m_stats.frames), static_cast<unsigned long long>(m_stats.networkFrames),
          static_cast<unsigned long long>(m_stats.malformed));
    const int link = m_file->Link();
    m_file.reset();
    if (!m_options.loop || !m_passStarted) break;
    m_passBase += m_passOffset + kCaptureLoopGapMs;
    m_passOffset = 0;
    m_passStarted = false;
    std::string error;
    m_file = CaptureFile::Open(m_fileName, error);
    if (m_file && m_file->Link() >= 0 && m_file->Link() != link) {
      error = m_fileName + ": the capture's link type changed";
      m_file.reset();
    }
    if (!m_file) Trace("%s: %s", kName, error.c_str());
  }
  m_ended = true;
  m_pending = false;
  return false;
}

void CaptureRadio::Take() {
  switch (m_kind) {
    case FrameKind::Network: {
      ++m_stats.networkFrames;
      auto [it, inserted] = m_networks.try_emplace(m_frame.bss.bssid);
      Network& n = it->second;
      if (inserted) n.order = m_nextOrder++;
      // A hidden beacon does not take back the name a probe response has told.
      const bool keepName = !inserted && !m_frame.nameRevealed && NameRevealed(n.bss);
      if (keepName) {
        m_frame.bss.ssid = n.bss.ssid;
        m_frame.bss.ssidLength = n.bss.ssidLength;
      }
      std::swap(n.bss, m_frame.bss);  // the old description's buffers serve the next frame
      n.heardAt = m_frameAt;
      if (inserted && m_networks.size() > kMostNetworks) ForgetLeastHeard();
      break;
    }
    case FrameKind::Data: {
      auto it = m_stations.find(m_frame.station);
      if (it == m_stations.end()) {
        if (m_stations.size() >= kMaxStations) break;
        it = m_stations.emplace(m_frame.station, Station{}).first;
      }
      Station& s = it->second;
      ++s.frames;
      s.accessPoint = m_frame.accessPoint;
      s.lastAt = m_frameAt;
      if (!m_ownStation || s.frames > m_ownStation->frames) m_ownStation = &s;
      break;
    }
    case FrameKind::Malformed:
      ++m_stats.malformed;
      break;
    case FrameKind::Ignored:
      break;
  }
}

void CaptureRadio::ForgetLeastHeard() {
  using Entry = decltype(m_networks)::iterator;
  std::vector<Entry> all;
  all.reserve(m_networks.size());
  for (auto it = m_networks.begin(); it != m_networks.end(); ++it) all.push_back(it);
  const auto kept = all.begin() + static_cast<std::ptrdiff_t>(std::min(kMostBssidListEntries, all.size()));
  std::nth_element(all.begin(), kept, all.end(), [](const Entry& a, const Entry& b) {
    return HeardBefore({&a->second.bss, static_cast<long long>(a->second.heardAt)},
                       {&b->second.bss, static_cast<long long>(b->second.heardAt)});
  });
  for (auto it = kept; it != all.end(); ++it) m_networks.erase(*it);
}

void CaptureRadio::PlayUntil(ULONGLONG target) {
  // The position only moves forward. A query for an earlier time gets the state already reached,
  // as frames taken in cannot be undone.
  m_position = std::max(m_position, target);
  while (m_pending || (!m_ended && ReadNext())) {
    // A frame that is not yet due stays pending for a later call: at position 500, one at 520
    // waits.
    if (m_frameAt > m_position) break;
    Take();
    m_pending = false;
  }
  // The test prevents unsigned wraparound early in the replay. With a window of 60000 at position
  // 70000, a network heard at 10000 stays and one heard at 9999 goes. Once the capture has ended
  // the position still advances, so the networks fade out.
  const ULONGLONG oldest = m_position > m_options.windowMs ? m_position - m_options.windowMs : 0;
  std::erase_if(m_networks, [oldest](const auto& entry) { return entry.second.heardAt < oldest; });
}

std::vector<RadioAdapter> CaptureRadio::Adapters() { return {{kCaptureAdapter, true}}; }

// Only tells when the result is due; no frames are taken in until the result or the association is
// asked for.
ULONGLONG CaptureRadio::BeginScan(std::u16string_view, ULONGLONG now) { return now + kCaptureScanMs; }

std::vector<BYTE> CaptureRadio::ScanResult(std::u16string_view, ULONGLONG at) {
  PlayUntil(PlayedAt(at));
  std::vector<const Network*> heard;
  heard.reserve(m_networks.size());
  for (const auto& entry : m_networks) heard.push_back(&entry.second);
  std::sort(heard.begin(), heard.end(), [](const Network* a, const Network* b) { return a->order < b->order; });
  std::vector<HeardBss> entries;
  entries.reserve(heard.size());
  for (const Network* n : heard) entries.push_back({&n->bss, static_cast<long long>(n->heardAt)});
  return EncodeHeardBssidList(entries, kName);
}

std::optional<std::array<BYTE, 6>> CaptureRadio::AssociatedBssid(std::u16string_view, ULONGLONG now) {
  PlayUntil(PlayedAt(now));
  if (!m_ownStation) return std::nullopt;
  const Address ap = m_ownStation->accessPoint;
  ULONGLONG last = m_ownStation->lastAt;
  // Hearing the access point counts as well, so a station that sends no data stays associated
  // while its network is still heard.
  if (auto it = m_networks.find(ap); it != m_networks.end()) last = std::max(last, it->second.heardAt);
  // Adding to last avoids the wraparound a subtraction could cause. m_ownStation is kept, so the
  // association returns when newer frames arrive.
  if (last + m_options.windowMs < m_position) return std::nullopt;
  return ap;
}
