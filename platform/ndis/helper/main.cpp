// fernwick-radio: the only part of Fernwick that holds a capability. The program starts it with one
// end of a socket pair as descriptor 3 and asks it, in fixed records of numbers, to trigger scans,
// add and remove monitor interfaces, set their channel and open capture sockets (protocol.h). It
// keeps CAP_NET_ADMIN and CAP_NET_RAW, where it was given them, and drops every other; it reads no
// file, no environment and nothing from the air. When the program goes away, it removes the monitor
// interfaces it added and ends.
#include <sys/capability.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/ndis/helper/linux_system.h"
#include "platform/ndis/helper/protocol.h"

namespace {

bool IsOurSocket(int fd) {
  int domain = 0, type = 0;
  socklen_t size = sizeof domain;
  if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0) return false;
  size = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && domain == AF_UNIX && type == SOCK_SEQPACKET;
}

// Keeps the two capabilities it may have and nothing else; returns those it holds (kCap*).
std::uint32_t KeepOnlyRadioCapabilities() {
  const cap_value_t wanted[] = {CAP_NET_ADMIN, CAP_NET_RAW};
  const std::uint32_t bits[] = {radio_helper::kCapNetAdmin, radio_helper::kCapNetRaw};
  cap_t now = cap_get_proc();
  cap_t keep = cap_init();
  std::uint32_t held = 0;
  cap_value_t kept[2];
  int count = 0;
  for (int i = 0; i < 2; ++i) {
    cap_flag_value_t permitted = CAP_CLEAR;
    if (now && cap_get_flag(now, wanted[i], CAP_PERMITTED, &permitted) == 0 && permitted == CAP_SET) {
      kept[count++] = wanted[i];
      held |= bits[i];
    }
  }
  // Root starts with every capability: the bounding set goes first, while it still may.
  for (cap_value_t c = 0; c <= CAP_LAST_CAP; ++c) {
    if (c != CAP_NET_ADMIN && c != CAP_NET_RAW && CAP_IS_SUPPORTED(c)) cap_drop_bound(c);
  }
  cap_reset_ambient();
  bool dropped = keep && (count == 0 || (cap_set_flag(keep, CAP_PERMITTED, count, kept, CAP_SET) == 0 &&
                                         cap_set_flag(keep, CAP_EFFECTIVE, count, kept, CAP_SET) == 0)) &&
                 cap_set_proc(keep) == 0;
  if (now) cap_free(now);
  if (keep) cap_free(keep);
  if (!dropped) {
    std::fputs("fernwick-radio: cannot drop the capabilities it does not need\n", stderr);
    _exit(1);
  }
  return held;
}

void EndOnTerm(int) { shutdown(radio_helper::kSocketFd, SHUT_RDWR); }

}  // namespace

int main() {
  using namespace radio_helper;
  if (!IsOurSocket(kSocketFd)) {
    std::fputs("fernwick-radio: Fernwick's radio helper; the program starts it (it is not run by hand)\n", stderr);
    return 2;
  }
  close_range(kSocketFd + 1, ~0U, 0);
  prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  const std::uint32_t held = KeepOnlyRadioCapabilities();
  // The terminal's signals are the program's to act on; the helper ends when the program's end of
  // the socket closes. SIGTERM ends it at once, with its monitor interfaces removed.
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGHUP, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction term {};
  term.sa_handler = EndOnTerm;
  sigaction(SIGTERM, &term, nullptr);
  LinuxRadioSystem system;
  RadioService service(system, held);
  Serve(kSocketFd, service);
  return 0;
}
