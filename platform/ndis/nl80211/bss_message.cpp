#include "platform/ndis/nl80211/bss_message.h"

#include <linux/genetlink.h>
#include <linux/netlink.h>
#include <linux/nl80211.h>
#include <netlink/attr.h>

#include <algorithm>
#include <cstdint>
#include <cstring>


namespace {

// 802.11 capability information bits (IEEE 802.11-2020, 9.4.1.4).
constexpr std::uint16_t kCapPrivacy = 0x0010;
// Element ids (9.4.2.1): SSID, Supported Rates, Extended Supported Rates.
constexpr BYTE kElementSsid = 0;
constexpr BYTE kElementRates = 1;
// A network with more rates than fit in element 1 puts the rest here, so both are gathered into
// one array.
constexpr BYTE kElementExtendedRates = 50;

// The attributes of one generic-netlink message: where they start and how many bytes they take.
bool GenericAttributes(const BYTE* message, std::size_t size, BYTE& command, const BYTE*& attrs, int& length,
                       std::vector<std::string>* problems) {
  // Returns false so that a check can report and fail in one statement. ParseInterfaceMessage
  // passes a null list and gets the false alone.
  auto problem = [&](std::string text) {
    if (problems) problems->push_back(std::move(text));
    return false;
  };
  if (size < NLMSG_HDRLEN + GENL_HDRLEN) return problem("message of " + std::to_string(size) + " bytes has no room for its heads");
  nlmsghdr head;
  std::memcpy(&head, message, sizeof head);
  // The length field is the message's own claim. The lower bound keeps the subtraction below from
  // wrapping, the upper one keeps the attributes inside the copied bytes; bytes after nlmsg_len
  // are not looked at.
  if (head.nlmsg_len < NLMSG_HDRLEN + GENL_HDRLEN || head.nlmsg_len > size)
    return problem("message length " + std::to_string(head.nlmsg_len) + " does not fit its " + std::to_string(size) +
                   " bytes");
  genlmsghdr generic;
  std::memcpy(&generic, message + NLMSG_HDRLEN, sizeof generic);
  command = generic.cmd;
  attrs = message + NLMSG_HDRLEN + GENL_HDRLEN;
  length = static_cast<int>(head.nlmsg_len - NLMSG_HDRLEN - GENL_HDRLEN);
  return true;
}

// Calls f(type, data, length) for each whole attribute in the span; true when the span held nothing
// else. The heads are read byte by byte, so the message may lie at any alignment, in place.
template <typename F>
bool ForEachAttribute(const BYTE* begin, int length, F&& f) {
  const auto size = static_cast<std::size_t>(std::max(length, 0));
  std::size_t pos = 0;
  while (pos < size && size - pos >= NLA_HDRLEN) {
    nlattr head;
    std::memcpy(&head, begin + pos, sizeof head);
    if (head.nla_len < NLA_HDRLEN || head.nla_len > size - pos) break;
    f(head.nla_type & NLA_TYPE_MASK, begin + pos + NLA_HDRLEN, std::size_t{head.nla_len} - NLA_HDRLEN);
    pos += NLA_ALIGN(std::size_t{head.nla_len});
  }
  return pos >= size;
}

const char* BssAttributeName(int type) {
  switch (type) {
    case NL80211_BSS_BSSID: return "bssid";
    case NL80211_BSS_FREQUENCY: return "frequency";
    case NL80211_BSS_TSF: return "tsf";
    case NL80211_BSS_BEACON_INTERVAL: return "beacon interval";
    case NL80211_BSS_CAPABILITY: return "capability";
    case NL80211_BSS_SIGNAL_MBM: return "signal";
    case NL80211_BSS_SIGNAL_UNSPEC: return "signal quality";
    case NL80211_BSS_STATUS: return "status";
    case NL80211_BSS_SEEN_MS_AGO: return "seen ms ago";
    case NL80211_BSS_BEACON_TSF: return "beacon tsf";
    case NL80211_BSS_FREQUENCY_OFFSET: return "frequency offset";
    default: return "attribute";
  }
}

// The BSS attributes this reads, each kept only when its size is the one nl80211 gives it.
struct BssAttributes {
  std::optional<std::array<BYTE, 6>> bssid;
  std::optional<std::uint32_t> frequency, frequencyOffset, status, seenMsAgo;
  std::optional<std::uint64_t> tsf, beaconTsf;
  std::optional<std::uint16_t> beaconInterval, capability;
  std::optional<std::int32_t> signalMbm;
  std::optional<std::uint8_t> signalQuality;
  // Points into the caller's message copy and is not owned. The has flags tell an empty attribute
  // from an absent one.
  const BYTE* ies = nullptr;
  std::size_t iesLength = 0;
  bool hasIes = false;
  const BYTE* beaconIes = nullptr;
  std::size_t beaconIesLength = 0;
  bool hasBeaconIes = false;
  bool fromProbeResponse = false;
};

// The optional's type sets the size expected on the wire, so changing a field's type in
// BssAttributes changes which attributes are accepted. A wrong size leaves the field as it was;
// when an attribute is repeated, the last one of the right size wins.
template <typename T>
void Take(std::optional<T>& out, int type, const BYTE* data, std::size_t length, std::vector<std::string>& problems) {
  if (length != sizeof(T)) {
    problems.push_back(std::string("BSS ") + BssAttributeName(type) + " has " + std::to_string(length) +
                       " bytes instead of " + std::to_string(sizeof(T)) + "; ignored");
    return;
  }
  T value;
  // Copied rather than read through a cast: attributes are aligned to 4 bytes, while the 64-bit
  // timestamps may need 8.
  std::memcpy(&value, data, sizeof value);
  out = value;
}

BssAttributes ReadBss(const BYTE* nested, std::size_t length, std::vector<std::string>& problems) {
  BssAttributes a;
  const bool whole = ForEachAttribute(nested, static_cast<int>(length), [&](int type, const BYTE* d, std::size_t n) {
    switch (type) {
      case NL80211_BSS_BSSID: {
        if (n != 6) {
          problems.push_back("BSS bssid has " + std::to_string(n) + " bytes instead of 6");
          break;
        }
        std::array<BYTE, 6> bssid;
        std::memcpy(bssid.data(), d, 6);
        a.bssid = bssid;
        break;
      }
      case NL80211_BSS_FREQUENCY: Take(a.frequency, type, d, n, problems); break;
      case NL80211_BSS_FREQUENCY_OFFSET: Take(a.frequencyOffset, type, d, n, problems); break;
      case NL80211_BSS_TSF: Take(a.tsf, type, d, n, problems); break;
      case NL80211_BSS_BEACON_TSF: Take(a.beaconTsf, type, d, n, problems); break;
      case NL80211_BSS_BEACON_INTERVAL: Take(a.beaconInterval, type, d, n, problems); break;
      case NL80211_BSS_CAPABILITY: Take(a.capability, type, d, n, problems); break;
      case NL80211_BSS_SIGNAL_MBM: Take(a.signalMbm, type, d, n, problems); break;
      case NL80211_BSS_SIGNAL_UNSPEC: Take(a.signalQuality, type, d, n, problems); break;
      case NL80211_BSS_STATUS: Take(a.status, type, d, n, problems); break;
      case NL80211_BSS_SEEN_MS_AGO: Take(a.seenMsAgo, type, d, n, problems); break;
      case NL80211_BSS_INFORMATION_ELEMENTS:
        a.ies = d;
        a.iesLength = n;
        a.hasIes = true;
        break;
      case NL80211_BSS_BEACON_IES:
        a.beaconIes = d;
        a.beaconIesLength = n;
        a.hasBeaconIes = true;
        break;
      // Only its presence matters: it says the information elements came from a probe response.
      case NL80211_BSS_PRESP_DATA: a.fromProbeResponse = true; break;
      default: break;  // channel width, boot time, chain signals, ...: not needed here
    }
  });
  if (!whole) problems.push_back("BSS attributes run past their nest; the rest is ignored");
  return a;
}

// The whole elements at the start of `data`, at most kNl80211MaxElementBytes of them.
std::size_t WholeElements(const BYTE* data, std::size_t length, std::vector<std::string>& problems) {
  std::size_t pos = 0;
  // pos never passes length, so the subtraction cannot wrap. Of 10 bytes holding a 7-byte element
  // and then 3 bytes whose length byte says 4, the second needs 6, so the walk stops at 7 and
  // reports 3 left over.
  while (length - pos >= 2) {
    const std::size_t total = 2 + std::size_t{data[pos + 1]};
    if (total > length - pos) break;
    // Cuts between elements, never inside one: at 4000, an element of 102 bytes would reach 4102,
    // so 4000 is returned.
    if (pos + total > kNl80211MaxElementBytes) {
      problems.push_back("element list of " + std::to_string(length) + " bytes is cut at " + std::to_string(pos));
      return pos;
    }
    pos += total;
  }
  if (pos != length)
    problems.push_back("element list runs past its attribute: " + std::to_string(length - pos) +
                       " bytes left over are dropped");
  return pos;
}

template <typename T>
BYTE* PutLittle(BYTE* out, T value) {
  for (std::size_t i = 0; i < sizeof value; ++i) *out++ = static_cast<BYTE>(value >> (8 * i));
  return out;
}

}  // namespace

LONG MbmToDbm(int mbm) {
  // Round half away from zero, as the hundredths a tool like iw prints would round.
  const long long v = mbm;
  // -6549 gives -65 and -6550 gives -66. The wider type lets the lowest int be negated without
  // overflow.
  return static_cast<LONG>(v >= 0 ? (v + 50) / 100 : -((-v + 50) / 100));
}

bool ParseBssMessage(const BYTE* data, std::size_t size, Nl80211Bss& bss, std::vector<std::string>& problems) {
  // A caller reading a dump parses into one entry again and again: its element buffer is kept.
  std::vector<BYTE> buffer = std::move(bss.entry.ies);
  buffer.clear();
  bss = Nl80211Bss{};
  bss.entry.ies = std::move(buffer);
  if (!data) return false;
  BYTE command = 0;
  const BYTE* attrs = nullptr;
  int length = 0;
  if (!GenericAttributes(data, size, command, attrs, length, &problems)) return false;
  if (command != NL80211_CMD_NEW_SCAN_RESULTS) {
    problems.push_back("not a scan result (command " + std::to_string(command) + ")");
    return false;
  }

  const BYTE* nest = nullptr;
  std::size_t nestLength = 0;
  const bool whole = ForEachAttribute(attrs, length, [&](int type, const BYTE* d, std::size_t n) {
    if (type == NL80211_ATTR_IFINDEX) {
      std::optional<std::uint32_t> ifindex;
      if (n == 4) {
        std::memcpy(&ifindex.emplace(), d, 4);
        bss.ifindex = *ifindex;
      } else {
        problems.push_back("interface index has " + std::to_string(n) + " bytes instead of 4; ignored");
      }
    } else if (type == NL80211_ATTR_BSS) {
      nest = d;
      nestLength = n;
    }
  });
  if (!whole) problems.push_back("message attributes run past the message; the rest is ignored");
  if (!nest) {
    problems.push_back("scan result without a BSS");
    return false;
  }

  const BssAttributes a = ReadBss(nest, nestLength, problems);
  if (!a.bssid) {
    problems.push_back("BSS without a 6-byte address is left out");
    return false;
  }
  BssDescription& e = bss.entry;
  e.bssid = *a.bssid;

  // The elements of the probe response where the kernel has one, else those of the beacon.
  const BYTE* ies = nullptr;
  std::size_t iesLength = 0;
  std::optional<std::uint64_t> tsf = a.tsf;
  if (a.hasIes && (a.fromProbeResponse || !a.hasBeaconIes)) {
    ies = a.ies;
    iesLength = a.iesLength;
  } else if (a.hasBeaconIes) {
    ies = a.beaconIes;
    iesLength = a.beaconIesLength;
    if (a.beaconTsf) tsf = a.beaconTsf;
  }
  const std::size_t keep = ies ? WholeElements(ies, iesLength, problems) : 0;

  const std::uint16_t capability = a.capability.value_or(0);
  const std::uint16_t interval = a.beaconInterval.value_or(0);
  e.ies.resize(NDIS_802_11_FIXED_IES_LENGTH + keep);
  BYTE* out = PutLittle(e.ies.data(), tsf.value_or(0));
  out = PutLittle(out, interval);
  out = PutLittle(out, capability);
  if (keep) std::memcpy(out, ies, keep);

  // The name and the rates come from the elements kept.
  bool named = false;
  std::size_t rates = 0;
  for (std::size_t pos = 0; pos < keep; pos += 2 + std::size_t{ies[pos + 1]}) {
    const BYTE id = ies[pos];
    const std::size_t len = ies[pos + 1];
    const BYTE* body = ies + pos + 2;
    if (id == kElementSsid && !named) {
      named = true;
      const std::size_t n = std::min<std::size_t>(len, e.ssid.size());
      e.ssidLength = static_cast<ULONG>(n);
      std::memcpy(e.ssid.data(), body, n);
    } else if (id == kElementRates || id == kElementExtendedRates) {
      const std::size_t n = std::min(len, e.supportedRates.size() - rates);
      std::memcpy(e.supportedRates.data() + rates, body, n);
      rates += n;
    }
  }

  if (a.signalMbm) {
    e.rssi = MbmToDbm(*a.signalMbm);
  } else if (a.signalQuality) {
    e.rssi = static_cast<LONG>(std::min<unsigned>(*a.signalQuality, 100) / 2) - 100;
  } else {
    e.rssi = kNl80211NoSignalDbm;
    problems.push_back("BSS without a signal");
  }

  if (a.frequency) {
    const unsigned long long khz = std::uint64_t{*a.frequency} * 1000 + a.frequencyOffset.value_or(0);
    e.dsConfig = khz > 0xFFFFFFFFull ? 0 : static_cast<ULONG>(khz);
    e.networkTypeInUse = *a.frequency < 3000 ? Ndis802_11OFDM24 : Ndis802_11OFDM5;
  } else {
    problems.push_back("BSS without a frequency");
  }
  e.beaconPeriod = interval;
  e.privacy = (capability & kCapPrivacy) ? 1 : 0;
  e.infrastructureMode = InfrastructureModeOf(capability);

  bss.seenMsAgo = a.seenMsAgo;
  bss.associated = a.status && (*a.status == NL80211_BSS_STATUS_ASSOCIATED || *a.status == NL80211_BSS_STATUS_IBSS_JOINED);
  return true;
}

bool ParseInterfaceMessage(const BYTE* data, std::size_t size, Nl80211Interface& interface) {
  interface = Nl80211Interface{};
  if (!data) return false;
  BYTE command = 0;
  const BYTE* attrs = nullptr;
  int length = 0;
  if (!GenericAttributes(data, size, command, attrs, length, nullptr)) return false;
  if (command != NL80211_CMD_NEW_INTERFACE) return false;
  bool found = false;
  ForEachAttribute(attrs, length, [&](int type, const BYTE* d, std::size_t n) {
    std::uint32_t v;
    if (n != sizeof v) return;
    std::memcpy(&v, d, sizeof v);
    if (type == NL80211_ATTR_IFINDEX) {
      interface.ifindex = v;
      found = v != 0;
    } else if (type == NL80211_ATTR_IFTYPE) {
      interface.type = v;
    }
  });
  return found;
}

bool ScansForNetworks(const Nl80211Interface& interface) {
  // An interface of unknown type is given the benefit of the doubt and stays listed as wireless.
  if (!interface.type) return true;
  switch (*interface.type) {
    case NL80211_IFTYPE_STATION:
    case NL80211_IFTYPE_ADHOC:
    case NL80211_IFTYPE_P2P_CLIENT:
      return true;
    default:
      return false;
  }
}
