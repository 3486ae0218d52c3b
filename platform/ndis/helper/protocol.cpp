#include "platform/ndis/helper/protocol.h"

#include <linux/nl80211.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace radio_helper {

bool SendPacket(int socket, const void* data, std::size_t size, int passFd) {
  iovec io{const_cast<void*>(data), size};
  msghdr m{};
  m.msg_iov = &io;
  m.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (passFd >= 0) {
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &passFd, sizeof passFd);
  }
  ssize_t n;
  do n = sendmsg(socket, &m, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  if (static_cast<std::size_t>(n) != size) {
    errno = EMSGSIZE;
    return false;
  }
  return true;
}

long ReceivePacket(int socket, void* data, std::size_t capacity, int* passedFd) {
  if (passedFd) *passedFd = -1;
  iovec io{data, capacity};
  msghdr m{};
  m.msg_iov = &io;
  m.msg_iovlen = 1;
  // Room for a few descriptors, so that extra ones are received (and closed) rather than cut off.
  alignas(cmsghdr) char control[CMSG_SPACE(8 * sizeof(int))];
  m.msg_control = control;
  m.msg_controllen = sizeof control;
  ssize_t n;
  do n = recvmsg(socket, &m, MSG_CMSG_CLOEXEC);
  while (n < 0 && errno == EINTR);
  if (n < 0) return -1;
  for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS || c->cmsg_len < CMSG_LEN(0)) continue;
    const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
      if (passedFd && *passedFd < 0) *passedFd = fd;
      else close(fd);
    }
  }
  if ((m.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
    if (passedFd && *passedFd >= 0) {
      close(*passedFd);
      *passedFd = -1;
    }
    errno = EMSGSIZE;
    return -1;
  }
  return static_cast<long>(n);
}

int RadioService::Check(const Request& r, std::optional<InterfaceFacts>& facts) {
  if (r.magic != kMagic) return EPROTO;
  const auto op = static_cast<Op>(r.op);
  switch (op) {
    case Op::Hello:
      return 0;
    case Op::TriggerScan:
    case Op::AddMonitor:
    case Op::RemoveMonitor:
    case Op::SetChannel:
      if (!(m_caps & kCapNetAdmin)) return EPERM;
      break;
    case Op::OpenCapture:
      if (!(m_caps & kCapNetRaw)) return EPERM;
      break;
    default:
      return EOPNOTSUPP;
  }
  if (op == Op::AddMonitor) {
    if (!m_system.WiphyExists(r.wiphy)) return ENODEV;
    return m_added.size() < kMaxMonitors ? 0 : ENOSPC;
  }
  // Only what this helper added is ever removed.
  if (op == Op::RemoveMonitor) return m_added.count(r.ifindex) ? 0 : EPERM;
  facts = r.ifindex ? m_system.Interface(r.ifindex) : std::nullopt;
  if (!facts) return ENODEV;
  switch (op) {
    case Op::TriggerScan:
      if (!facts->nl80211) return ENODEV;
      return facts->type == NL80211_IFTYPE_STATION || facts->type == NL80211_IFTYPE_ADHOC ||
                     facts->type == NL80211_IFTYPE_P2P_CLIENT
                 ? 0
                 : EOPNOTSUPP;
    case Op::SetChannel:
      if (!facts->nl80211 || facts->type != NL80211_IFTYPE_MONITOR) return EOPNOTSUPP;
      // The 2.4, 5 and 6 GHz bands; the kernel checks the channel itself.
      return r.freqMHz >= 2400 && r.freqMHz <= 7200 ? 0 : EINVAL;
    case Op::OpenCapture:
      // A monitor's frames only: a packet socket on any other interface would hand the program
      // other users' traffic.
      if (!facts->radiotap) return EOPNOTSUPP;
      return facts->up ? 0 : ENETDOWN;
    default:
      return 0;
  }
}

Reply RadioService::Handle(const void* data, std::size_t size, int& passFd) {
  passFd = -1;
  Reply reply;
  Request r;
  if (size != sizeof r) {
    reply.error = EBADMSG;
    return reply;
  }
  std::memcpy(&r, data, sizeof r);
  std::optional<InterfaceFacts> facts;
  reply.error = Check(r, facts);
  if (reply.error) return reply;
  switch (static_cast<Op>(r.op)) {
    case Op::Hello:
      reply.value = m_caps;
      break;
    case Op::TriggerScan:
      reply.error = m_system.TriggerScan(r.ifindex);
      break;
    case Op::AddMonitor: {
      std::uint32_t ifindex = 0;
      reply.error = m_system.AddMonitor(r.wiphy, ifindex);
      if (!reply.error) {
        m_added.insert(ifindex);
        reply.value = ifindex;
      }
      break;
    }
    case Op::RemoveMonitor:
      reply.error = m_system.RemoveInterface(r.ifindex);
      // Gone either way: removed now, or already gone with its radio.
      if (!reply.error || reply.error == ENODEV) m_added.erase(r.ifindex);
      break;
    case Op::SetChannel:
      reply.error = m_system.SetChannel(r.ifindex, r.freqMHz);
      break;
    case Op::OpenCapture:
      reply.error = m_system.OpenCapture(r.ifindex, passFd);
      if (reply.error) passFd = -1;
      break;
  }
  return reply;
}

void RadioService::RemoveAdded() {
  for (std::uint32_t ifindex : m_added) m_system.RemoveInterface(ifindex);
  m_added.clear();
}

void Serve(int socket, RadioService& service) {
  for (;;) {
    // One byte more than a request, so that a longer packet is seen as one.
    unsigned char packet[sizeof(Request) + 1];
    const long n = ReceivePacket(socket, packet, sizeof packet);
    if (n == 0) break;
    int passFd = -1;
    Reply reply;
    if (n < 0) {
      if (errno != EMSGSIZE) break;
      reply.error = EBADMSG;
    } else {
      reply = service.Handle(packet, static_cast<std::size_t>(n), passFd);
    }
    const bool sent = SendPacket(socket, &reply, sizeof reply, passFd);
    if (passFd >= 0) close(passFd);
    if (!sent) break;
  }
  service.RemoveAdded();
}

}  // namespace radio_helper
