// The text host's output to a terminal or a pipe, which must never hold the program: a reader that
// stops reading (a pipe nobody reads, a terminal whose output is stopped) cannot keep a signal from
// ending it. Nothing waits to write: what does not fit now waits as one block at most, replaced by
// the next, so blocks are dropped whole rather than queued. Into a pipe a block is begun only when
// it fits whole, so a reader never sees half a row; a block larger than the pipe is written in
// whole rows.
#pragma once

#include <string>

class TextOutput {
 public:
  // Writes to `fd` through a non-blocking descriptor of its own where it can make one, so that the
  // descriptor the shell shares stays as it was.
  explicit TextOutput(int fd);
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  int Fd() const { return fd_; }
  // Hands a block over and writes what can be written now. A block not yet begun is dropped for
  // it; a begun one is finished first, and this one waits for it (replacing any that waited).
  void Offer(std::string block);
  // Writes what can be written now, without waiting.
  void Flush();
  // A block is still (partly) unwritten.
  bool Busy() const { return !current_.empty(); }
  // The reader went away (a closed pipe, a hung-up terminal), seen by a write or by `revents` of a
  // poll on Fd().
  bool Gone() const { return gone_; }
  void NoteRevents(short revents);
  // The events to poll Fd() for: room, when waiting for it is worth a wake-up.
  short PollEvents() const;
  // At the end: goes on writing for at most `ms` milliseconds.
  void Drain(int ms);
  // Puts a shared descriptor's flags back (when no descriptor of its own could be made).
  // Async-signal-safe.
  void RestoreFlags() const;

 private:
  void Write();

  int fd_ = -1;
  bool own_ = false;       // fd_ is ours to close
  int sharedFlags_ = -1;   // the shared descriptor's flags before O_NONBLOCK, or -1
  bool pipe_ = false;
  bool gone_ = false;
  std::string current_;    // the block being written
  std::size_t done_ = 0;   // bytes of it written
  std::string next_;       // the block waiting for it
};
