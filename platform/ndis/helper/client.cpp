#include "platform/ndis/helper/client.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A helper that does not answer within this long is taken as gone.
constexpr int kReplyTimeoutSeconds = 5;

bool IsExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace

std::string RadioHelperPath() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string dir(self, static_cast<std::size_t>(n));
  dir.erase(dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
  // Installed: PREFIX/bin/fernwick and PREFIX/lib/fernwick/fernwick-radio. Built: build/src/app/
  // fernwick and build/platform/ndis/helper/fernwick-radio.
  for (const char* relative : {"/../lib/fernwick/fernwick-radio", "/../../platform/ndis/helper/fernwick-radio"}) {
    char resolved[PATH_MAX];
    if (realpath((dir + relative).c_str(), resolved) && IsExecutable(resolved)) return resolved;
  }
  return {};
}

std::string RadioHelperGrantCommand(const std::string& path) {
  return "sudo setcap cap_net_admin,cap_net_raw+ep " + path;
}

RadioHelper::RadioHelper(int socket, pid_t pid, std::string path) : m_socket(socket), m_pid(pid), m_path(std::move(path)) {
  const timeval timeout{kReplyTimeoutSeconds, 0};
  setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

RadioHelper::~RadioHelper() {
  // The helper removes what it added and ends when our end closes.
  if (m_socket >= 0) close(m_socket);
  if (m_pid > 0) {
    int status;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

std::unique_ptr<RadioHelper> RadioHelper::Start(std::string& problem) {
  const std::string path = RadioHelperPath();
  if (path.empty()) {
    problem = "the radio helper fernwick-radio is not installed beside the program";
    return nullptr;
  }
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    problem = std::string("cannot make a socket pair for the radio helper: ") + std::strerror(errno);
    return nullptr;
  }
  // The helper's end becomes its descriptor 3; kept off 3 itself so that dup2 clears close-on-exec.
  int child = fcntl(pair[1], F_DUPFD_CLOEXEC, radio_helper::kSocketFd + 1);
  close(pair[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, child, radio_helper::kSocketFd);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  char* envp[] = {nullptr};
  pid_t pid = -1;
  const int r = child < 0 ? errno : posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (child >= 0) close(child);
  if (r != 0) {
    close(pair[0]);
    problem = "cannot start the radio helper " + path + ": " + std::strerror(r);
    return nullptr;
  }
  auto helper = std::make_unique<RadioHelper>(pair[0], pid, path);
  if (!helper->Greet()) {
    problem = "the radio helper " + path + " does not answer (is it from another build?)";
    return nullptr;
  }
  return helper;
}

bool RadioHelper::Greet() {
  std::uint32_t caps = 0;
  if (Call(radio_helper::Op::Hello, 0, 0, 0, &caps) != 0) return false;
  m_caps = caps;
  return true;
}

int RadioHelper::Call(radio_helper::Op op, std::uint32_t ifindex, std::uint32_t wiphy, std::uint32_t freqMHz,
                      std::uint32_t* value, int* fd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (fd) *fd = -1;
  if (m_socket < 0) return EPIPE;
  radio_helper::Request request;
  request.op = static_cast<std::uint32_t>(op);
  request.ifindex = ifindex;
  request.wiphy = wiphy;
  request.freqMHz = freqMHz;
  radio_helper::Reply reply;
  int passed = -1;
  if (!radio_helper::SendPacket(m_socket, &request, sizeof request) ||
      radio_helper::ReceivePacket(m_socket, &reply, sizeof reply, &passed) != static_cast<long>(sizeof reply) ||
      reply.magic != radio_helper::kMagic) {
    if (passed >= 0) close(passed);
    // A helper that failed once is not asked again: its answers could no longer be matched.
    close(m_socket);
    m_socket = -1;
    return EPIPE;
  }
  if (value) *value = reply.value;
  if (fd) *fd = passed;
  else if (passed >= 0) close(passed);
  return reply.error;
}
