#include "platform/ndis/nl80211/radio_nl80211.h"

#include <linux/nl80211.h>
#include <net/if.h>
#include <netlink/genl/ctrl.h>
#include <netlink/genl/genl.h>
#include <netlink/msg.h>
#include <netlink/netlink.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/ndis/helper/client.h"

namespace {

// How long a reading of the association serves the list's repaints before it is asked again.
constexpr auto kAssociationReuse = std::chrono::milliseconds(1000);
// The interfaces read within this long are answered again without asking the kernel: the list
// draws a row by asking the driver about its adapter, and each ask finds the adapter by name.
constexpr auto kAdapterReuse = std::chrono::milliseconds(1000);

std::string InterfaceName(std::u16string_view adapter) { return Utf16ToUtf8(adapter); }

unsigned IndexOf(std::u16string_view adapter) {
  const std::string name = InterfaceName(adapter);
  if (name.empty() || name.size() >= IF_NAMESIZE) return 0;
  return if_nametoindex(name.c_str());
}

}  // namespace

Nl80211Radio::Nl80211Radio() { Connection(); }
Nl80211Radio::~Nl80211Radio() = default;

void Nl80211Radio::TraceOnce(const std::string& text) {
  // Texts about malformed scan lists carry lengths that any access point chooses: past this many
  // different texts no more are kept (or traced), so the set stays small however long the run.
  constexpr std::size_t kMostTraced = 256;
  if (m_traced.size() < kMostTraced && m_traced.insert(text).second) Trace("%s: %s", "Nl80211Radio", text.c_str());
}

Nl80211Socket* Nl80211Radio::Connection() {
  if (!m_socket) {
    std::string error;
    m_socket = Nl80211Socket::Open(error);
    if (!m_socket) TraceOnce(error + "; wireless adapters are not available");
  }
  return m_socket.get();
}

std::set<unsigned> Nl80211Radio::WirelessInterfaces() {
  std::set<unsigned> found;
  Nl80211Socket* s = Connection();
  if (!s) return found;
  NlMessage m;
  if (!m.msg || !genlmsg_put(m.msg, NL_AUTO_PORT, NL_AUTO_SEQ, s->family(), 0, NLM_F_DUMP, NL80211_CMD_GET_INTERFACE, 0))
    return found;
  std::string fault;
  const int r = s->Request(
      m.msg,
      [&](const nlmsghdr* h) {
        Nl80211Interface i;
        if (ParseInterfaceMessage(reinterpret_cast<const BYTE*>(h), h->nlmsg_len, i) && ScansForNetworks(i))
          found.insert(i.ifindex);
      },
      fault);
  if (r < 0) {
    TraceOnce("listing wireless interfaces failed: " + fault);
    m_socket.reset();
  } else if (r > 0) {
    TraceOnce(std::string("listing wireless interfaces refused: ") + std::strerror(r));
  }
  return found;
}

std::vector<RadioAdapter> Nl80211Radio::Adapters() {
  const auto now = std::chrono::steady_clock::now();
  if (m_adaptersRead && now - m_adaptersReadAt <= kAdapterReuse) return m_adapters;
  m_adapters = ReadAdapters();
  m_adaptersRead = true;
  m_adaptersReadAt = now;
  return m_adapters;
}

std::vector<RadioAdapter> Nl80211Radio::ReadAdapters() {
  std::vector<RadioAdapter> adapters;
  struct if_nameindex* names = if_nameindex();
  if (!names) {
    TraceOnce(std::string("cannot list network interfaces: ") + std::strerror(errno));
    return adapters;
  }
  std::vector<std::pair<unsigned, std::string>> interfaces;
  for (const struct if_nameindex* n = names; n->if_index != 0 && n->if_name; ++n) interfaces.emplace_back(n->if_index, n->if_name);
  if_freenameindex(names);
  std::sort(interfaces.begin(), interfaces.end());

  const std::set<unsigned> wireless = WirelessInterfaces();
  const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  for (const auto& [index, name] : interfaces) {
    bool loopback = name == "lo";
    if (probe >= 0 && name.size() < IF_NAMESIZE) {
      ifreq request{};
      std::memcpy(request.ifr_name, name.c_str(), name.size() + 1);
      if (ioctl(probe, SIOCGIFFLAGS, &request) == 0) loopback = (request.ifr_flags & IFF_LOOPBACK) != 0;
    }
    if (loopback) continue;
    adapters.push_back({Utf8ToUtf16(name), wireless.count(index) != 0});
  }
  if (probe >= 0) close(probe);
  return adapters;
}

RadioHelper* Nl80211Radio::Helper() {
  if (m_helperTried) return m_helper.get();
  m_helperTried = true;
  std::string problem;
  m_helper = RadioHelper::Start(problem);
  if (m_helper && !m_helper->Holds(radio_helper::kCapNetAdmin)) {
    problem = "the radio helper " + m_helper->path() + " lacks CAP_NET_ADMIN";
    m_helper.reset();
  }
  if (m_helper) TraceOnce("the radio helper " + m_helper->path() + " holds CAP_NET_ADMIN; scans are triggered through it");
  if (!m_helper) {
    const std::string how = problem.rfind("the radio helper fernwick-radio is not installed", 0) == 0
                                ? "install Fernwick's package, which gives it the capability"
                                : "run: " + RadioHelperGrantCommand(RadioHelperPath());
    Announce("scans are not started: " + problem + "; listing the networks the kernel already holds. To let Fernwick scan, " + how);
  }
  return m_helper.get();
}

void Nl80211Radio::Announce(const std::string& text) {
  // Said once on standard error, where the user sees it, and in the trace.
  if (m_traced.insert(text).second) {
    std::fprintf(stderr, "fernwick: %s\n", text.c_str());
    Trace("%s: %s", "Nl80211Radio", text.c_str());
  }
}

ULONGLONG Nl80211Radio::BeginScan(std::u16string_view adapter, ULONGLONG now) {
  const unsigned ifindex = IndexOf(adapter);
  const std::string name = InterfaceName(adapter);
  if (!ifindex) {
    TraceOnce("no interface " + name + " to scan on");
    return now;
  }
  // The program holds no capability: the helper triggers the scan, the program reads its results.
  RadioHelper* helper = Helper();
  if (!helper) return now;
  const int r = helper->Call(radio_helper::Op::TriggerScan, ifindex);
  if (r == 0) {
    TraceOnce("scans on " + name + " are triggered");
  } else if (r == EPIPE) {
    Announce("the radio helper " + helper->path() + " stopped; scans are not started any more");
    m_helper.reset();
  } else if (r == EPERM || r == EACCES) {
    TraceOnce("scans on " + name + " need CAP_NET_ADMIN; listing the networks the kernel already holds");
  } else if (r == ENETDOWN) {
    TraceOnce("interface " + name + " is down; listing the networks the kernel already holds");
  } else if (r == EBUSY) {
    TraceOnce("interface " + name + " is busy (a scan is under way); its results follow");
  } else {
    TraceOnce("scan request on " + name + " refused: " + std::strerror(r));
  }
  // The kernel's list is read at once: it holds the last results until the new scan replaces them.
  return now;
}

bool Nl80211Radio::DumpScan(unsigned ifindex, std::vector<Nl80211Bss>& out) {
  out.clear();
  Nl80211Socket* s = Connection();
  if (!s) return false;
  NlMessage m;
  if (!m.msg || !genlmsg_put(m.msg, NL_AUTO_PORT, NL_AUTO_SEQ, s->family(), 0, NLM_F_DUMP, NL80211_CMD_GET_SCAN, 0) ||
      nla_put_u32(m.msg, NL80211_ATTR_IFINDEX, ifindex) < 0)
    return false;
  std::vector<std::string> problems;
  std::string fault;
  const int r = s->Request(
      m.msg,
      [&](const nlmsghdr* h) {
        Nl80211Bss bss;
        if (ParseBssMessage(reinterpret_cast<const BYTE*>(h), h->nlmsg_len, bss, problems) &&
            (bss.ifindex == 0 || bss.ifindex == ifindex))
          out.push_back(std::move(bss));
      },
      fault);
  for (const auto& p : problems) TraceOnce("scan list: " + p);
  if (r < 0) {
    TraceOnce("reading the scan list failed: " + fault);
    m_socket.reset();
    return false;
  }
  if (r > 0) {
    TraceOnce(std::string("reading the scan list refused: ") + std::strerror(r));
    return false;
  }
  return true;
}

std::vector<BYTE> Nl80211Radio::ScanResult(std::u16string_view adapter, ULONGLONG) {
  const unsigned ifindex = IndexOf(adapter);
  const std::string key = InterfaceName(adapter);
  std::vector<Nl80211Bss> bsses;
  if (!ifindex) {
    TraceOnce("interface " + key + " is gone; no networks");
    m_lists.erase(key);
    return EncodeBssidList({});
  }
  if (!DumpScan(ifindex, bsses)) {
    // Keep what was read last rather than report every network gone over one failed read.
    auto last = m_lists.find(key);
    return last != m_lists.end() ? last->second : EncodeBssidList({});
  }
  NoteAssociation(key, bsses);
  std::vector<BYTE> list = BuildBssidList(bsses, kNl80211FreshnessMs);
  m_lists[key] = list;
  return list;
}

void Nl80211Radio::NoteAssociation(const std::string& key, const std::vector<Nl80211Bss>& bsses) {
  Association& a = m_associations[key];
  a.readAt = std::chrono::steady_clock::now();
  a.bssid.reset();
  for (const auto& b : bsses) {
    if (b.associated) {
      a.bssid = b.entry.bssid;
      break;
    }
  }
}

std::optional<std::array<BYTE, 6>> Nl80211Radio::AssociatedBssid(std::u16string_view adapter, ULONGLONG) {
  const std::string key = InterfaceName(adapter);
  auto known = m_associations.find(key);
  if (known == m_associations.end() || std::chrono::steady_clock::now() - known->second.readAt > kAssociationReuse) {
    const unsigned ifindex = IndexOf(adapter);
    std::vector<Nl80211Bss> bsses;
    if (!ifindex || !DumpScan(ifindex, bsses)) {
      m_associations.erase(key);
      return std::nullopt;
    }
    NoteAssociation(key, bsses);
    known = m_associations.find(key);
  }
  return known->second.bssid;
}

namespace {

bool HidesName(const BssDescription& e) {
  return std::all_of(e.ssid.begin(), e.ssid.begin() + std::min<ULONG>(e.ssidLength, 32), [](BYTE b) { return b == 0; });
}

// Which of two BSSs of one address stands for the network: the one that hides its name (a hidden
// network's beacon, not a probe response that a program asking for the name got), else the fresher.
bool Better(const Nl80211Bss& a, const Nl80211Bss& b) {
  const bool ha = HidesName(a.entry), hb = HidesName(b.entry);
  if (ha != hb) return ha;
  return a.seenMsAgo.value_or(0) < b.seenMsAgo.value_or(0);
}

}  // namespace

std::vector<BYTE> BuildBssidList(const std::vector<Nl80211Bss>& bsses, unsigned freshnessMs) {
  // One entry per address, as a device's driver lists networks: the kernel keeps a hidden network's
  // beacon and each probe response that named it as separate BSSs.
  std::vector<const Nl80211Bss*> kept;
  std::map<std::array<BYTE, 6>, std::size_t> byAddress;
  for (const auto& b : bsses) {
    if (b.seenMsAgo.value_or(0) > freshnessMs) continue;
    auto [it, added] = byAddress.emplace(b.entry.bssid, kept.size());
    if (added) kept.push_back(&b);
    else if (Better(b, *kept[it->second])) kept[it->second] = &b;
  }
  std::vector<HeardBss> entries;
  entries.reserve(kept.size());
  for (const Nl80211Bss* b : kept) entries.push_back({&b->entry, -static_cast<long long>(b->seenMsAgo.value_or(0))});
  return EncodeHeardBssidList(entries, "Nl80211Radio");
}

bool Nl80211HasWirelessInterface() { return !Nl80211Radio().WirelessInterfaces().empty(); }
