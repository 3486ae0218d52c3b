#include "platform/ndis/capture/capture_radio.h"

#include <pcap/pcap.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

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

bool NameRevealed(const BssDescription& bss) {
  return std::any_of(bss.ssid.begin(), bss.ssid.begin() + std::min<ULONG>(bss.ssidLength, 32),
                     [](BYTE b) { return b != 0; });
}

bool ParseSpeed(std::string_view text, double& out) {
  // Plain decimals only: digits, optionally a point and more digits.
  if (text.empty() || text.size() > 12) return false;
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

// One open capture file, read frame by frame.
class CaptureFile {
 public:
  ~CaptureFile() {
    if (m_pcap) pcap_close(m_pcap);  // closes the file too
  }

  static std::unique_ptr<CaptureFile> Open(const std::string& file, std::string& error) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) {
      error = file + ": cannot open the capture file: " + std::strerror(errno);
      return nullptr;
    }
    struct stat st {};
    if (fstat(fileno(in), &st) != 0 || S_ISDIR(st.st_mode)) {
      std::fclose(in);
      error = file + ": cannot read the capture file: it is a folder";
      return nullptr;
    }
    if (S_ISREG(st.st_mode) && st.st_size == 0) {
      std::fclose(in);
      error = file + ": the capture file is empty";
      return nullptr;
    }
    char message[PCAP_ERRBUF_SIZE] = {};
    pcap_t* pcap = pcap_fopen_offline(in, message);
    if (!pcap) {
      std::fclose(in);
      error = file + ": not a pcap or pcapng capture (" + message + ")";
      return nullptr;
    }
    auto f = std::unique_ptr<CaptureFile>(new CaptureFile(pcap));
    f->m_link = pcap_datalink(pcap);
    if (!IsReplayableLink(f->m_link)) {
      error = file + ": link type " + LinkTypeName(f->m_link) +
              " is not 802.11; replay needs plain 802.11 or 802.11 with a radiotap, Prism or AVS header";
      return nullptr;
    }
    return f;
  }

  int Link() const { return m_link; }
  pcap_t* Pcap() const { return m_pcap; }

 private:
  explicit CaptureFile(pcap_t* pcap) : m_pcap(pcap) {}
  pcap_t* m_pcap = nullptr;
  int m_link = 0;
};

bool IsCaptureSource(std::string_view source) {
  return source.substr(0, kPrefix.size()) == kPrefix && source.size() > kPrefix.size() &&
         (source[kPrefix.size()] == ':' || source[kPrefix.size()] == ',');
}

bool ParseCaptureSource(std::string_view source, std::string& file, CaptureOptions& options, std::string& error) {
  if (!IsCaptureSource(source)) {
    error = "a capture source is capture:FILE or capture,OPTIONS:FILE";
    return false;
  }
  const std::size_t colon = source.find(':');
  if (colon == std::string_view::npos) {
    error = "--radio capture,OPTIONS:FILE needs a capture file after the options";
    return false;
  }
  CaptureOptions o;
  std::string_view list = source.substr(kPrefix.size(), colon - kPrefix.size());
  while (!list.empty()) {
    list.remove_prefix(1);  // the comma
    const std::size_t next = std::min(list.find(','), list.size());
    const std::string_view option = list.substr(0, next);
    list.remove_prefix(next);
    const std::size_t eq = option.find('=');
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
  if (deviceTime <= m_start) return 0;
  return static_cast<ULONGLONG>(static_cast<double>(deviceTime - m_start) * m_options.speed);
}

bool CaptureRadio::ReadNext() {
  while (m_file) {
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    const int r = pcap_next_ex(m_file->Pcap(), &header, &data);
    if (r == 1) {
      ++m_stats.frames;
      const long long seconds = std::clamp<long long>(header->ts.tv_sec, -kMaxSeconds, kMaxSeconds);
      const long long us = seconds * 1000000 + std::clamp<long long>(header->ts.tv_usec, 0, 999999);
      if (!m_passStarted) {
        m_passStarted = true;
        m_passFirstUs = us;
      }
      const long long offset = us > m_passFirstUs ? (us - m_passFirstUs) / 1000 : 0;
      m_passOffset = std::max(m_passOffset, static_cast<ULONGLONG>(offset));
      m_frameAt = m_passBase + m_passOffset;
      m_kind = ParseCapturedFrame(m_file->Link(), data, header->caplen, m_options.defaultSignalDbm, m_frame);
      m_pending = true;
      return true;
    }
    if (r == PCAP_ERROR) Trace("%s: %s: reading stopped: %s", kName, m_fileName.c_str(), pcap_geterr(m_file->Pcap()));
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
    if (m_file && m_file->Link() != link) {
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
  m_position = std::max(m_position, target);
  while (m_pending || (!m_ended && ReadNext())) {
    if (m_frameAt > m_position) break;
    Take();
    m_pending = false;
  }
  const ULONGLONG oldest = m_position > m_options.windowMs ? m_position - m_options.windowMs : 0;
  std::erase_if(m_networks, [oldest](const auto& entry) { return entry.second.heardAt < oldest; });
}

std::vector<RadioAdapter> CaptureRadio::Adapters() { return {{kCaptureAdapter, true}}; }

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
  if (auto it = m_networks.find(ap); it != m_networks.end()) last = std::max(last, it->second.heardAt);
  if (last + m_options.windowMs < m_position) return std::nullopt;
  return ap;
}
