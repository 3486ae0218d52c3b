#include "platform/ndis/monitor/monitor_radio.h"

#include <linux/filter.h>
#include <linux/nl80211.h>
#include <net/if.h>
#include <netlink/genl/genl.h>
#include <netlink/msg.h>
#include <pcap/pcap.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/ndis/capture/capture_radio.h"
#include "platform/ndis/helper/client.h"
#include "platform/ndis/nl80211/nl80211_socket.h"

namespace {

constexpr std::string_view kPrefix = "monitor:";
constexpr const char* kName = "MonitorRadio";
constexpr unsigned kScanMs = 300;
// After a fault the capture is tried again this often: no busy loop while the interface is gone.
constexpr auto kRetry = std::chrono::milliseconds(1000);
// Frames read at one wake before the loop looks at the clock (hops, the stop) again, and at one call.
constexpr int kFramesPerWake = 256;
constexpr int kFramesPerCall = 64;
// Room for one frame: the largest 802.11 frame (an A-MSDU of 7,935 bytes) with its radiotap header.
constexpr std::size_t kFrameRoom = 8192;
// The counts of frames heard go to the trace this often while they change.
constexpr auto kCountsEvery = std::chrono::milliseconds(1000);
// Sweeps of a full table at most this often, so that a flood costs no more than a pass per interval.
constexpr unsigned long long kSweepEveryMs = 100;

unsigned long long NowMs() {
  return static_cast<unsigned long long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

bool NameRevealed(const BssDescription& bss) {
  return std::any_of(bss.ssid.begin(), bss.ssid.begin() + std::min<ULONG>(bss.ssidLength, 32),
                     [](BYTE b) { return b != 0; });
}

bool ParseNumber(std::string_view text, long long lo, long long hi, long long& out) {
  if (text.empty() || text.size() > 6) return false;
  long long v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// What nl80211 says of an interface (any user may ask).
struct Nl80211Facts {
  bool found = false;
  std::uint32_t type = 0, wiphy = 0;
};

bool U32(nlattr* a, std::uint32_t& out) {
  if (!a || nla_len(a) != sizeof(std::uint32_t)) return false;
  out = nla_get_u32(a);
  return true;
}

Nl80211Facts InterfaceFacts(Nl80211Socket& s, unsigned ifindex) {
  Nl80211Facts facts;
  NlMessage m;
  if (!m.msg || !genlmsg_put(m.msg, NL_AUTO_PORT, NL_AUTO_SEQ, s.family(), 0, 0, NL80211_CMD_GET_INTERFACE, 0) ||
      nla_put_u32(m.msg, NL80211_ATTR_IFINDEX, ifindex) < 0)
    return facts;
  std::string fault;
  s.Request(
      m.msg,
      [&](const nlmsghdr* h) {
        nlattr* tb[NL80211_ATTR_MAX + 1] = {};
        if (genlmsg_parse(const_cast<nlmsghdr*>(h), 0, tb, NL80211_ATTR_MAX, nullptr) < 0) return;
        std::uint32_t index = 0;
        facts.found = U32(tb[NL80211_ATTR_IFINDEX], index) && index == ifindex && U32(tb[NL80211_ATTR_IFTYPE], facts.type) &&
                      U32(tb[NL80211_ATTR_WIPHY], facts.wiphy);
      },
      fault);
  return facts;
}

// The radio's channels, in MHz, in the kernel's order; disabled ones are left out.
std::vector<unsigned> WiphyFrequencies(Nl80211Socket& s, unsigned wiphy) {
  std::vector<unsigned> out;
  NlMessage m;
  if (!m.msg || !genlmsg_put(m.msg, NL_AUTO_PORT, NL_AUTO_SEQ, s.family(), 0, NLM_F_DUMP, NL80211_CMD_GET_WIPHY, 0) ||
      nla_put_u32(m.msg, NL80211_ATTR_WIPHY, wiphy) < 0 || nla_put_flag(m.msg, NL80211_ATTR_SPLIT_WIPHY_DUMP) < 0)
    return out;
  std::string fault;
  s.Request(
      m.msg,
      [&](const nlmsghdr* h) {
        nlattr* tb[NL80211_ATTR_MAX + 1] = {};
        if (genlmsg_parse(const_cast<nlmsghdr*>(h), 0, tb, NL80211_ATTR_MAX, nullptr) < 0) return;
        std::uint32_t index = 0;
        if (!U32(tb[NL80211_ATTR_WIPHY], index) || index != wiphy || !tb[NL80211_ATTR_WIPHY_BANDS]) return;
        nlattr* band;
        int r1;
        nla_for_each_nested(band, tb[NL80211_ATTR_WIPHY_BANDS], r1) {
          nlattr* bt[NL80211_BAND_ATTR_MAX + 1] = {};
          if (nla_parse_nested(bt, NL80211_BAND_ATTR_MAX, band, nullptr) < 0 || !bt[NL80211_BAND_ATTR_FREQS]) continue;
          nlattr* freq;
          int r2;
          nla_for_each_nested(freq, bt[NL80211_BAND_ATTR_FREQS], r2) {
            nlattr* ft[NL80211_FREQUENCY_ATTR_MAX + 1] = {};
            std::uint32_t mhz = 0;
            if (nla_parse_nested(ft, NL80211_FREQUENCY_ATTR_MAX, freq, nullptr) < 0 || !U32(ft[NL80211_FREQUENCY_ATTR_FREQ], mhz))
              continue;
            if (!ft[NL80211_FREQUENCY_ATTR_DISABLED] && std::find(out.begin(), out.end(), mhz) == out.end()) out.push_back(mhz);
          }
        }
      },
      fault);
  return out;
}

// The centre frequency of a channel number among the radio's own: 2.4 GHz first, then 5 and 6 GHz.
unsigned ChannelFrequency(int channel, const std::vector<unsigned>& available) {
  for (int band : {2, 5, 6}) {
    const ULONG khz = ChannelToKHz(band, channel);
    if (khz && std::find(available.begin(), available.end(), khz / 1000) != available.end()) return khz / 1000;
  }
  return 0;
}

// Beacons, probe responses and data frames only: everything else the kernel drops before it is
// queued, which keeps a busy channel's load (and a flood of other frames) off the program.
void FilterFrames(int fd) {
  pcap_t* dead = pcap_open_dead(DLT_IEEE802_11_RADIO, 65535);
  if (!dead) return;
  bpf_program program{};
  if (pcap_compile(dead, &program, "type mgt subtype beacon or type mgt subtype probe-resp or type data", 1,
                   PCAP_NETMASK_UNKNOWN) == 0) {
    sock_fprog filter{static_cast<unsigned short>(program.bf_len), reinterpret_cast<sock_filter*>(program.bf_insns)};
    if (setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter) != 0)
      Trace("%s: the frame filter could not be attached: %s", kName, std::strerror(errno));
    pcap_freecode(&program);
  }
  pcap_close(dead);
}

}  // namespace

bool IsMonitorSource(std::string_view source) { return source.substr(0, kPrefix.size()) == kPrefix; }

bool ParseMonitorSource(std::string_view source, MonitorOptions& options, std::string& error) {
  if (!IsMonitorSource(source)) {
    error = "a monitor source is monitor:IFACE[,channels=LIST][,dwell=MS]";
    return false;
  }
  MonitorOptions o;
  std::string_view rest = source.substr(kPrefix.size());
  const std::size_t comma = std::min(rest.find(','), rest.size());
  o.interface.assign(rest.substr(0, comma));
  rest.remove_prefix(comma);
  if (o.interface.empty() || o.interface.size() >= IF_NAMESIZE || o.interface.find('/') != std::string::npos) {
    error = "--radio monitor:IFACE needs an interface name of 1 to " + std::to_string(IF_NAMESIZE - 1) + " characters";
    return false;
  }
  bool inChannels = false;
  while (!rest.empty()) {
    rest.remove_prefix(1);
    const std::size_t next = std::min(rest.find(','), rest.size());
    std::string_view item = rest.substr(0, next);
    rest.remove_prefix(next);
    long long v = 0;
    if (item.substr(0, 9) == "channels=") {
      inChannels = true;
      item.remove_prefix(9);
    } else if (item.substr(0, 6) == "dwell=") {
      inChannels = false;
      if (!ParseNumber(item.substr(6), kMonitorMinDwellMs, kMonitorMaxDwellMs, v)) {
        error = "monitor option dwell wants milliseconds from " + std::to_string(kMonitorMinDwellMs) + " to " +
                std::to_string(kMonitorMaxDwellMs) + ", not \"" + std::string(item.substr(6)) + "\"";
        return false;
      }
      o.dwellMs = static_cast<unsigned>(v);
      continue;
    } else if (!inChannels) {
      error = "unknown monitor option \"" + std::string(item) + "\" (use channels=LIST or dwell=MS)";
      return false;
    }
    if (!ParseNumber(item, 1, 233, v)) {
      error = "monitor option channels wants channel numbers from 1 to 233, not \"" + std::string(item) + "\"";
      return false;
    }
    if (std::find(o.channels.begin(), o.channels.end(), v) == o.channels.end()) o.channels.push_back(static_cast<int>(v));
  }
  options = o;
  return true;
}

std::size_t LiveNetworks::AddressHash::operator()(const Address& a) const noexcept {
  std::size_t h = 0;
  for (BYTE b : a) h = h * 131 + b;
  return h;
}

bool LiveNetworks::MakeRoom(unsigned long long nowMs) {
  if (m_networks.size() < kMaxNetworks) return true;
  if (nowMs < m_lastSweep + kSweepEveryMs) return false;
  m_lastSweep = nowMs;
  const unsigned long long oldest = nowMs > m_windowMs ? nowMs - m_windowMs : 0;
  std::erase_if(m_networks, [oldest](const auto& e) { return e.second.heardAt < oldest; });
  // A flood of made-up addresses: each is heard once, a real network again and again.
  if (m_networks.size() >= kMaxNetworks * 3 / 4)
    std::erase_if(m_networks, [](const auto& e) { return e.second.frames < 2; });
  return m_networks.size() < kMaxNetworks;
}

void LiveNetworks::Take(const BYTE* data, std::size_t size, unsigned long long nowMs) {
  ++m_stats.frames;
  switch (ParseCapturedFrame(kLinkIeee80211Radiotap, data, size, CaptureOptions{}.defaultSignalDbm, m_frame)) {
    case FrameKind::Network:
      break;
    case FrameKind::Malformed:
      ++m_stats.malformed;
      return;
    default:
      return;
  }
  ++m_stats.networkFrames;
  auto it = m_networks.find(m_frame.bss.bssid);
  if (it == m_networks.end()) {
    if (!MakeRoom(nowMs)) {
      ++m_stats.dropped;
      return;
    }
    it = m_networks.emplace(m_frame.bss.bssid, Network{}).first;
    it->second.order = m_nextOrder++;
  } else if (!m_frame.nameRevealed && NameRevealed(it->second.bss)) {
    // A hidden beacon does not take back the name a probe response has told.
    m_frame.bss.ssid = it->second.bss.ssid;
    m_frame.bss.ssidLength = it->second.bss.ssidLength;
  }
  Network& n = it->second;
  std::swap(n.bss, m_frame.bss);  // the old description's buffers serve the next frame
  n.heardAt = nowMs;
  ++n.frames;
}

std::vector<BYTE> LiveNetworks::List(unsigned long long nowMs) {
  const unsigned long long oldest = nowMs > m_windowMs ? nowMs - m_windowMs : 0;
  std::erase_if(m_networks, [oldest](const auto& e) { return e.second.heardAt < oldest; });
  std::vector<const Network*> heard;
  heard.reserve(m_networks.size());
  for (const auto& e : m_networks) heard.push_back(&e.second);
  std::sort(heard.begin(), heard.end(), [](const Network* a, const Network* b) { return a->order < b->order; });
  std::vector<HeardBss> entries;
  entries.reserve(heard.size());
  for (const Network* n : heard) entries.push_back({&n->bss, static_cast<long long>(n->heardAt)});
  return EncodeHeardBssidList(entries, kName);
}

MonitorRadio::MonitorRadio(MonitorOptions options, std::unique_ptr<RadioHelper> helper, std::string helperProblem)
    : m_options(std::move(options)),
      m_adapter(Utf8ToUtf16(m_options.interface)),
      m_helper(std::move(helper)),
      m_helperProblem(std::move(helperProblem)),
      m_buffer(kFramesPerCall * kFrameRoom) {
  if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) m_wake[0] = m_wake[1] = -1;
  SetUp();
  if (m_helper && m_wake[0] >= 0) m_thread = std::thread([this] { Run(); });
}

MonitorRadio::~MonitorRadio() {
  m_stop = true;
  if (m_wake[1] >= 0) (void)!write(m_wake[1], "x", 1);
  if (m_thread.joinable()) m_thread.join();
  TearDown();
  if (m_addedIfindex && m_helper) m_helper->Call(radio_helper::Op::RemoveMonitor, m_addedIfindex);
  for (int fd : m_wake)
    if (fd >= 0) close(fd);
}

void MonitorRadio::Say(const std::string& text) {
  if (m_said.insert(text).second) {
    std::fprintf(stderr, "fernwick: monitor:%s: %s\n", m_options.interface.c_str(), text.c_str());
    Trace("%s: %s: %s", kName, m_options.interface.c_str(), text.c_str());
  }
}

void MonitorRadio::TearDown() {
  if (m_capture >= 0) close(m_capture);
  m_capture = -1;
  m_listening = false;
}

bool MonitorRadio::SetUp() {
  const std::string grant = m_helper ? RadioHelperGrantCommand(m_helper->path()) : std::string();
  if (!m_helper) {
    Say(m_helperProblem + "; listening needs it (no adapter)");
    return false;
  }
  if (!m_helper->Holds(radio_helper::kCapNetRaw)) {
    Say("capturing needs CAP_NET_RAW, which the radio helper lacks (no adapter); grant it with: " + grant);
    return false;
  }
  const unsigned ifindex = if_nametoindex(m_options.interface.c_str());
  if (!ifindex) {
    Say("no such interface; no adapter until it appears");
    return false;
  }
  std::string error;
  auto socket = Nl80211Socket::Open(error);
  const Nl80211Facts facts = socket ? InterfaceFacts(*socket, ifindex) : Nl80211Facts{};
  unsigned capture = ifindex;
  if (facts.found && facts.type != NL80211_IFTYPE_MONITOR) {
    // A managed interface: a monitor interface on the same radio, which the helper removes again.
    if (!m_helper->Holds(radio_helper::kCapNetAdmin)) {
      Say("adding a monitor interface needs CAP_NET_ADMIN, which the radio helper lacks (no adapter); grant it with: " + grant);
      return false;
    }
    if (m_addedIfindex && if_indextoname(m_addedIfindex, std::string(IF_NAMESIZE, '\0').data())) {
      capture = m_addedIfindex;
    } else {
      std::uint32_t added = 0;
      const int r = m_helper->Call(radio_helper::Op::AddMonitor, 0, facts.wiphy, 0, &added);
      if (r) {
        Say(std::string("cannot add a monitor interface on its radio: ") + std::strerror(r) + " (no adapter)");
        return false;
      }
      m_addedIfindex = capture = added;
      Trace("%s: %s: listening on monitor interface %u added on radio %u", kName, m_options.interface.c_str(), added,
            facts.wiphy);
    }
  }
  int fd = -1;
  const int r = m_helper->Call(radio_helper::Op::OpenCapture, capture, 0, 0, nullptr, &fd);
  if (r) {
    Say(r == ENETDOWN     ? std::string("the interface is down; no adapter until it is up")
        : r == EOPNOTSUPP ? std::string("neither a wireless interface nor a monitor (it delivers no radiotap frames); no adapter")
                          : std::string("cannot capture on it: ") + std::strerror(r) + " (no adapter)");
    return false;
  }
  FilterFrames(fd);
  m_capture = fd;
  m_captureIfindex = capture;
  // The hop list: the radio's channels, or those asked for that it has.
  m_frequencies.clear();
  const Nl80211Facts captureFacts = socket ? InterfaceFacts(*socket, capture) : Nl80211Facts{};
  if (!captureFacts.found) {
    Say("a monitor-only interface with no radio of its own: listening where it is, without hopping");
  } else if (!m_helper->Holds(radio_helper::kCapNetAdmin)) {
    Say("hopping needs CAP_NET_ADMIN, which the radio helper lacks: listening where it is; grant it with: " + grant);
  } else {
    const std::vector<unsigned> available = WiphyFrequencies(*socket, captureFacts.wiphy);
    if (m_options.channels.empty()) m_frequencies = available;
    for (int c : m_options.channels) {
      if (unsigned f = ChannelFrequency(c, available)) m_frequencies.push_back(f);
      else Say("channel " + std::to_string(c) + " is not among the radio's channels; skipped");
    }
  }
  m_hopping = !m_frequencies.empty();  // one channel: set once, then kept
  m_nextFrequency = 0;
  m_hopAt = std::chrono::steady_clock::now();
  m_listening = true;
  Trace("%s: %s: listening, %zu channels to hop, %u ms each", kName, m_options.interface.c_str(), m_frequencies.size(),
        m_options.dwellMs);
  return true;
}

void MonitorRadio::Hop() {
  if (!m_hopping || std::chrono::steady_clock::now() < m_hopAt) return;
  const unsigned freq = m_frequencies[m_nextFrequency];
  const int r = m_helper->Call(radio_helper::Op::SetChannel, m_captureIfindex, 0, freq);
  if (r) {
    Say(std::string("cannot change channel (") + std::strerror(r) + "): listening where it is");
    m_hopping = false;
    return;
  }
  m_nextFrequency = (m_nextFrequency + 1) % m_frequencies.size();
  m_hopAt += std::chrono::milliseconds(m_options.dwellMs);
  // Behind by more than a dwell (the machine was busy): the next hop waits a whole dwell.
  const auto now = std::chrono::steady_clock::now();
  if (m_hopAt < now) m_hopAt = now + std::chrono::milliseconds(m_options.dwellMs);
  if (m_frequencies.size() == 1) m_hopping = false;
}

void MonitorRadio::Read() {
  // Frames come in batches, one system call each, as many as a wake allows.
  mmsghdr messages[kFramesPerCall];
  iovec parts[kFramesPerCall];
  for (int wake = 0; wake < kFramesPerWake; wake += kFramesPerCall) {
    for (int i = 0; i < kFramesPerCall; ++i) {
      parts[i] = {m_buffer.data() + static_cast<std::size_t>(i) * kFrameRoom, kFrameRoom};
      messages[i] = {};
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int n = recvmmsg(m_capture, messages, kFramesPerCall, MSG_DONTWAIT, nullptr);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) return;
      Say(std::string("capture stopped: ") + std::strerror(errno) + "; no adapter until the interface is back");
      TearDown();
      return;
    }
    const unsigned long long now = NowMs();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // A frame longer than its room arrives cut: the parser sees only what is there.
      for (int i = 0; i < n; ++i) m_networks.Take(static_cast<const BYTE*>(parts[i].iov_base), messages[i].msg_len, now);
    }
    if (n < kFramesPerCall) return;
  }
}

void MonitorRadio::TraceCounts() {
  LiveNetworks::Stats stats;
  std::size_t held = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    stats = m_networks.stats();
    held = m_networks.Held();
  }
  if (stats.frames == m_tracedFrames) return;
  m_tracedFrames = stats.frames;
  Trace("%s: %s: heard %llu frames, %llu beacons and probe responses, %llu malformed, %llu new addresses dropped "
        "while the table was full; %zu networks held",
        kName, m_options.interface.c_str(), stats.frames, stats.networkFrames, stats.malformed, stats.dropped, held);
}

void MonitorRadio::Run() {
  auto retryAt = std::chrono::steady_clock::now() + kRetry;
  auto countsAt = std::chrono::steady_clock::now() + kCountsEvery;
  while (!m_stop) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= countsAt) {
      countsAt = now + kCountsEvery;
      TraceCounts();
    }
    if (m_capture < 0 && now >= retryAt) {
      retryAt = now + kRetry;
      if (SetUp()) {
        m_said.clear();  // a fault that comes again is said again
        Say("listening again");
      }
    }
    if (m_capture >= 0) Hop();
    auto until = std::min(countsAt, m_capture >= 0 ? (m_hopping ? m_hopAt : now + kRetry) : retryAt);
    const int timeout = static_cast<int>(std::clamp<long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count(), 0, 1000));
    pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {m_capture, POLLIN, 0}};
    const int ready = poll(fds, m_capture >= 0 ? 2 : 1, timeout);
    if (ready < 0 && errno != EINTR) break;
    if (m_capture >= 0 && (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL))) {
      int error = 0;
      socklen_t size = sizeof error;
      getsockopt(m_capture, SOL_SOCKET, SO_ERROR, &error, &size);
      Say(std::string("capture stopped: ") + std::strerror(error ? error : EIO) + "; no adapter until the interface is back");
      TearDown();
      retryAt = std::chrono::steady_clock::now() + kRetry;
    } else if (m_capture >= 0 && (fds[1].revents & POLLIN)) {
      Read();
      if (m_capture < 0) retryAt = std::chrono::steady_clock::now() + kRetry;
    }
  }
}

std::vector<RadioAdapter> MonitorRadio::Adapters() {
  if (!m_listening) return {};
  return {{m_adapter, true}};
}

ULONGLONG MonitorRadio::BeginScan(std::u16string_view, ULONGLONG now) { return now + kScanMs; }

std::vector<BYTE> MonitorRadio::ScanResult(std::u16string_view, ULONGLONG) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_networks.List(NowMs());
}

std::optional<std::array<BYTE, 6>> MonitorRadio::AssociatedBssid(std::u16string_view, ULONGLONG) {
  // A monitor interface is associated with nothing.
  return std::nullopt;
}

std::shared_ptr<MonitorRadio> OpenMonitorRadio(std::string_view source, std::string& error) {
  MonitorOptions options;
  if (!ParseMonitorSource(source, options, error)) return nullptr;
  std::string problem;
  auto helper = RadioHelper::Start(problem);
  return std::make_shared<MonitorRadio>(std::move(options), std::move(helper), std::move(problem));
}
