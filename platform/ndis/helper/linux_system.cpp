// The helper's kernel: nl80211 for interfaces, scans, monitors and channels; ioctls for an
// interface's link type and flags; a packet socket for a capture. It reads only the kernel's own
// answers about interfaces, never a frame.
#include "platform/ndis/helper/linux_system.h"

#include <net/if_arp.h>

#include <linux/nl80211.h>
#include <net/ethernet.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <netlink/genl/genl.h>
#include <netlink/msg.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/ndis/nl80211/nl80211_socket.h"

namespace radio_helper {

namespace {

// Sends one nl80211 command built by `fill`; 0 or an errno. `onMessage` sees the answers.
template <typename Fill>
int Command(std::unique_ptr<Nl80211Socket>& socket, std::uint8_t command, int flags, Fill fill,
            const std::function<void(const nlmsghdr*)>& onMessage = [](const nlmsghdr*) {}) {
  if (!socket) {
    std::string error;
    socket = Nl80211Socket::Open(error);
    if (!socket) return ENODEV;
  }
  NlMessage m;
  if (!m.msg || !genlmsg_put(m.msg, NL_AUTO_PORT, NL_AUTO_SEQ, socket->family(), 0, flags, command, 0) || !fill(m.msg))
    return ENOMEM;
  std::string fault;
  const int r = socket->Request(m.msg, onMessage, fault);
  if (r < 0) {
    socket.reset();
    return EIO;
  }
  return r;
}

// The u32 attribute `type` of an nl80211 answer, if present and of its size.
bool U32(const nlmsghdr* h, int type, std::uint32_t& out) {
  nlattr* tb[NL80211_ATTR_MAX + 1] = {};
  if (genlmsg_parse(const_cast<nlmsghdr*>(h), 0, tb, NL80211_ATTR_MAX, nullptr) < 0) return false;
  if (!tb[type] || nla_len(tb[type]) != sizeof(std::uint32_t)) return false;
  out = nla_get_u32(tb[type]);
  return true;
}

int Control() { return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); }

bool NameOf(int control, std::uint32_t ifindex, ifreq& request) {
  std::memset(&request, 0, sizeof request);
  request.ifr_ifindex = static_cast<int>(ifindex);
  return ioctl(control, SIOCGIFNAME, &request) == 0;
}

}  // namespace

LinuxRadioSystem::LinuxRadioSystem() = default;
LinuxRadioSystem::~LinuxRadioSystem() = default;

std::optional<InterfaceFacts> LinuxRadioSystem::Interface(std::uint32_t ifindex) {
  const int control = Control();
  if (control < 0) return std::nullopt;
  InterfaceFacts facts;
  ifreq request;
  bool found = NameOf(control, ifindex, request);
  if (found) {
    const std::string name(request.ifr_name, strnlen(request.ifr_name, IFNAMSIZ));
    if (ioctl(control, SIOCGIFHWADDR, &request) == 0) facts.radiotap = request.ifr_hwaddr.sa_family == ARPHRD_IEEE80211_RADIOTAP;
    std::memset(&request, 0, sizeof request);
    std::memcpy(request.ifr_name, name.data(), name.size());
    if (ioctl(control, SIOCGIFFLAGS, &request) == 0) facts.up = (request.ifr_flags & IFF_UP) != 0;
  }
  close(control);
  if (!found) return std::nullopt;
  Command(
      m_socket, NL80211_CMD_GET_INTERFACE, 0, [&](nl_msg* msg) { return nla_put_u32(msg, NL80211_ATTR_IFINDEX, ifindex) == 0; },
      [&](const nlmsghdr* h) {
        std::uint32_t index = 0;
        if (U32(h, NL80211_ATTR_IFINDEX, index) && index == ifindex && U32(h, NL80211_ATTR_IFTYPE, facts.type) &&
            U32(h, NL80211_ATTR_WIPHY, facts.wiphy))
          facts.nl80211 = true;
      });
  return facts;
}

bool LinuxRadioSystem::WiphyExists(std::uint32_t wiphy) {
  bool found = false;
  const int r = Command(
      m_socket, NL80211_CMD_GET_WIPHY, 0, [&](nl_msg* msg) { return nla_put_u32(msg, NL80211_ATTR_WIPHY, wiphy) == 0; },
      [&](const nlmsghdr* h) {
        std::uint32_t index = 0;
        found = found || (U32(h, NL80211_ATTR_WIPHY, index) && index == wiphy);
      });
  return r == 0 && found;
}

int LinuxRadioSystem::TriggerScan(std::uint32_t ifindex) {
  return Command(m_socket, NL80211_CMD_TRIGGER_SCAN, 0, [&](nl_msg* msg) {
    if (nla_put_u32(msg, NL80211_ATTR_IFINDEX, ifindex) < 0) return false;
    // One wildcard name makes the scan active (probe requests), as a device's driver scans.
    nlattr* ssids = nla_nest_start(msg, NL80211_ATTR_SCAN_SSIDS);
    if (!ssids || nla_put(msg, 1, 0, "") < 0) return false;
    nla_nest_end(msg, ssids);
    return true;
  });
}

int LinuxRadioSystem::AddMonitor(std::uint32_t wiphy, std::uint32_t& ifindex) {
  // The name is the helper's own: fwmon and the radio's number.
  const std::string name = "fwmon" + std::to_string(wiphy);
  ifindex = 0;
  int r = Command(
      m_socket, NL80211_CMD_NEW_INTERFACE, 0,
      [&](nl_msg* msg) {
        return nla_put_u32(msg, NL80211_ATTR_WIPHY, wiphy) == 0 && nla_put_string(msg, NL80211_ATTR_IFNAME, name.c_str()) == 0 &&
               nla_put_u32(msg, NL80211_ATTR_IFTYPE, NL80211_IFTYPE_MONITOR) == 0;
      },
      [&](const nlmsghdr* h) { U32(h, NL80211_ATTR_IFINDEX, ifindex); });
  if (r == 0 && ifindex == 0) ifindex = if_nametoindex(name.c_str());
  if (r != 0) return r;
  if (ifindex == 0) return ENODEV;
  // Up, so that it hears and its channel can be set.
  const int control = Control();
  ifreq request{};
  std::memcpy(request.ifr_name, name.c_str(), name.size() + 1);
  if (control < 0 || ioctl(control, SIOCGIFFLAGS, &request) != 0 ||
      (request.ifr_flags |= IFF_UP, ioctl(control, SIOCSIFFLAGS, &request) != 0)) {
    r = errno ? errno : EIO;
    RemoveInterface(ifindex);
  }
  if (control >= 0) close(control);
  return r;
}

int LinuxRadioSystem::RemoveInterface(std::uint32_t ifindex) {
  return Command(m_socket, NL80211_CMD_DEL_INTERFACE, 0,
                 [&](nl_msg* msg) { return nla_put_u32(msg, NL80211_ATTR_IFINDEX, ifindex) == 0; });
}

int LinuxRadioSystem::SetChannel(std::uint32_t ifindex, std::uint32_t freqMHz) {
  return Command(m_socket, NL80211_CMD_SET_WIPHY, 0, [&](nl_msg* msg) {
    return nla_put_u32(msg, NL80211_ATTR_IFINDEX, ifindex) == 0 && nla_put_u32(msg, NL80211_ATTR_WIPHY_FREQ, freqMHz) == 0 &&
           nla_put_u32(msg, NL80211_ATTR_WIPHY_CHANNEL_TYPE, NL80211_CHAN_NO_HT) == 0;
  });
}

int LinuxRadioSystem::OpenCapture(std::uint32_t ifindex, int& fd) {
  // Protocol 0 hears nothing until the bind names the interface: no other interface's frame is
  // ever queued on it.
  fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  sockaddr_ll address{};
  address.sll_family = AF_PACKET;
  address.sll_protocol = htons(ETH_P_ALL);
  address.sll_ifindex = static_cast<int>(ifindex);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int e = errno;
    close(fd);
    fd = -1;
    return e;
  }
  return 0;
}

}  // namespace radio_helper
