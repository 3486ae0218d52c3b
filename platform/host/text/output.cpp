#include "platform/host/text/output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

constexpr std::size_t kPage = 4096;
constexpr int kMaxPipeBytes = 1 << 20;  // what an ordinary user may grow a pipe to

bool IsPipe(int fd) {
  struct stat st{};
  return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

TextOutput::TextOutput(int fd) {
  struct stat st{};
  if (fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
    // Opened afresh, the pipe or terminal gets a file description of our own: non-blocking there
    // leaves the shell's (shared with our standard input and error) blocking.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    fd_ = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    own_ = fd_ >= 0;
  }
  if (!own_) {
    fd_ = fd;
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) sharedFlags_ = flags;
  }
  pipe_ = IsPipe(fd_);
}

TextOutput::~TextOutput() {
  RestoreFlags();
  if (own_) close(fd_);
}

void TextOutput::RestoreFlags() const {
  if (sharedFlags_ >= 0) fcntl(fd_, F_SETFL, sharedFlags_);
}

void TextOutput::Offer(std::string block) {
  if (gone_ || block.empty()) return;
  if (done_ == 0) {
    current_ = std::move(block);  // the one not begun is dropped whole
    next_.clear();
  } else {
    next_ = std::move(block);
  }
  Write();
}

void TextOutput::Flush() { Write(); }

void TextOutput::Write() {
  while (!current_.empty() && !gone_) {
    std::size_t n = current_.size() - done_;
    if (pipe_) {
      int capacity = fcntl(fd_, F_GETPIPE_SZ);
      if (done_ == 0 && capacity > 0 && current_.size() > static_cast<std::size_t>(capacity) &&
          current_.size() <= static_cast<std::size_t>(kMaxPipeBytes)) {
        const int grown = fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(current_.size()));
        if (grown > 0) capacity = grown;
      }
      int queued = 0;
      if (capacity > 0 && ioctl(fd_, FIONREAD, &queued) != 0) capacity = 0;  // then written as any descriptor
      // The pipe holds pages: a page partly read and one partly written may each take a whole one.
      const std::size_t used = queued > 0 ? (static_cast<std::size_t>(queued) + kPage - 1) / kPage * kPage + kPage : 0;
      const std::size_t room = static_cast<std::size_t>(capacity) > used ? static_cast<std::size_t>(capacity) - used : 0;
      if (capacity > 0 && n > room) {
        // A block that fits the pipe waits until it fits whole; a larger one goes in whole rows.
        if (done_ == 0 && current_.size() <= static_cast<std::size_t>(capacity)) return;
        const std::size_t cut = room == 0 ? std::string::npos : current_.rfind('\n', done_ + room - 1);
        if (cut == std::string::npos || cut < done_) return;
        n = cut + 1 - done_;
      }
    }
    const ssize_t k = write(fd_, current_.data() + done_, n);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (k <= 0) {
      gone_ = true;  // EPIPE, or EIO from a terminal that hung up
      return;
    }
    done_ += static_cast<std::size_t>(k);
    if (done_ == current_.size()) {
      current_ = std::move(next_);
      next_.clear();
      done_ = 0;
    }
  }
}

void TextOutput::NoteRevents(short revents) {
  // A pipe's write end reports POLLERR once its last reader closed; a terminal, POLLHUP.
  if (revents & (POLLERR | POLLHUP | POLLNVAL)) gone_ = true;
  else if (revents & POLLOUT) Write();
}

short TextOutput::PollEvents() const {
  // A pipe is writable with one free page, which a waiting block may not fit: it is tried again
  // at the host's next wake-up instead of at every page the reader frees.
  return Busy() && !pipe_ ? POLLOUT : 0;
}

void TextOutput::Drain(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (Write(); Busy() && !gone_; Write()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return;
    pollfd p{fd_, static_cast<short>(pipe_ ? 0 : POLLOUT), 0};
    if (poll(&p, 1, static_cast<int>(pipe_ ? std::min<long long>(left, 20) : left)) > 0) NoteRevents(p.revents);
  }
}
