// One generic-netlink socket to nl80211 (libnl-genl-3), shared by the radio sources and the
// privileged helper: a request sends one message and reads the kernel's answers up to its
// acknowledgement, the end of a dump, or its error.
#pragma once

#include <functional>
#include <memory>
#include <string>

struct nl_msg;
struct nl_sock;
struct nlmsghdr;

// An allocated netlink message, freed with its owner.
struct NlMessage {
  NlMessage();
  ~NlMessage();
  NlMessage(const NlMessage&) = delete;
  NlMessage& operator=(const NlMessage&) = delete;
  nl_msg* msg;
};

class Nl80211Socket {
 public:
  // Null with the reason in `error` when netlink or nl80211 cannot be reached.
  static std::unique_ptr<Nl80211Socket> Open(std::string& error);
  ~Nl80211Socket();

  int family() const { return m_family; }

  // 0 when the kernel acknowledged or finished; the kernel's errno (> 0) for its refusal; -1 when the
  // socket failed (`fault` says how; the socket must not be used again). `onMessage` sees each
  // nl80211 message of the answer.
  int Request(nl_msg* msg, const std::function<void(const nlmsghdr*)>& onMessage, std::string& fault);

 private:
  Nl80211Socket() = default;
  nl_sock* m_sock = nullptr;
  int m_family = 0;
};
