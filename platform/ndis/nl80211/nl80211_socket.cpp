#include "platform/ndis/nl80211/nl80211_socket.h"

#include <netlink/genl/ctrl.h>
#include <netlink/genl/genl.h>
#include <netlink/msg.h>
#include <netlink/netlink.h>
#include <sys/socket.h>

namespace {

// Every answer the kernel owes comes at once (a trigger is acknowledged before the scan runs), so
// a socket that stays silent this long is broken and is opened afresh on the next call.
constexpr int kAnswerTimeoutMs = 2000;

}  // namespace

NlMessage::NlMessage() : msg(nlmsg_alloc()) {}
NlMessage::~NlMessage() {
  if (msg) nlmsg_free(msg);
}

std::unique_ptr<Nl80211Socket> Nl80211Socket::Open(std::string& error) {
  std::unique_ptr<Nl80211Socket> s(new Nl80211Socket);
  s->m_sock = nl_socket_alloc();
  if (!s->m_sock) {
    error = "cannot allocate a netlink socket";
    return nullptr;
  }
  int r = genl_connect(s->m_sock);
  if (r < 0) {
    error = std::string("cannot open a generic netlink socket: ") + nl_geterror(r);
    return nullptr;
  }
  r = genl_ctrl_resolve(s->m_sock, "nl80211");
  if (r < 0) {
    error = std::string("the kernel has no nl80211: ") + nl_geterror(r);
    return nullptr;
  }
  s->m_family = r;
  // Messages as large as the kernel sends them (a BSS with long elements exceeds a page).
  nl_socket_enable_msg_peek(s->m_sock);
  const timeval timeout{kAnswerTimeoutMs / 1000, (kAnswerTimeoutMs % 1000) * 1000};
  setsockopt(nl_socket_get_fd(s->m_sock), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return s;
}

Nl80211Socket::~Nl80211Socket() {
  if (m_sock) nl_socket_free(m_sock);
}

int Nl80211Socket::Request(nl_msg* msg, const std::function<void(const nlmsghdr*)>& onMessage, std::string& fault) {
  struct Exchange {
    bool done = false;
    int error = 0;
    const std::function<void(const nlmsghdr*)>* onMessage;
    int family;
  } x{false, 0, &onMessage, m_family};
  nl_cb* cb = nl_cb_alloc(NL_CB_DEFAULT);
  if (!cb) {
    fault = "cannot allocate netlink callbacks";
    return -1;
  }
  nl_cb_err(
      cb, NL_CB_CUSTOM,
      [](sockaddr_nl*, nlmsgerr* e, void* arg) {
        auto* ex = static_cast<Exchange*>(arg);
        ex->error = e->error < 0 ? -e->error : e->error;
        ex->done = true;
        return static_cast<int>(NL_STOP);
      },
      &x);
  // The end of a dump and the acknowledgement of a request both end the exchange.
  const nl_recvmsg_msg_cb_t ended = [](nl_msg*, void* arg) {
    static_cast<Exchange*>(arg)->done = true;
    return static_cast<int>(NL_STOP);
  };
  nl_cb_set(cb, NL_CB_FINISH, NL_CB_CUSTOM, ended, &x);
  nl_cb_set(cb, NL_CB_ACK, NL_CB_CUSTOM, ended, &x);
  nl_cb_set(
      cb, NL_CB_VALID, NL_CB_CUSTOM,
      [](nl_msg* m, void* arg) {
        auto* ex = static_cast<Exchange*>(arg);
        const nlmsghdr* h = nlmsg_hdr(m);
        if (h->nlmsg_type == ex->family) (*ex->onMessage)(h);
        return static_cast<int>(NL_SKIP);
      },
      &x);

  int result = 0;
  const int sent = nl_send_auto(m_sock, msg);
  if (sent < 0) {
    fault = std::string("cannot send to nl80211: ") + nl_geterror(sent);
    result = -1;
  }
  while (result == 0 && !x.done) {
    const int n = nl_recvmsgs_report(m_sock, cb);
    if (x.done) break;
    if (n < 0) {
      fault = std::string("reading nl80211's answer failed: ") + nl_geterror(n);
      result = -1;
    } else if (n == 0) {
      fault = "nl80211 did not answer";
      result = -1;
    }
  }
  nl_cb_put(cb);
  return result == 0 ? x.error : result;
}
