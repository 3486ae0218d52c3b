// The program's side of fernwick-radio: starts the helper beside the program over a socket pair and
// sends it requests. The program itself holds no capability; what needs one goes through here.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <sys/types.h>

#include "platform/ndis/helper/protocol.h"

class RadioHelper {
 public:
  // Starts the helper found beside the program (RadioHelperPath) and greets it. Null with a
  // sentence for the user in `problem` when there is none or it cannot be started.
  static std::unique_ptr<RadioHelper> Start(std::string& problem);
  // Talks to a helper already at the other end of `socket` (tests), which it then owns.
  RadioHelper(int socket, pid_t pid, std::string path);
  ~RadioHelper();
  RadioHelper(const RadioHelper&) = delete;
  RadioHelper& operator=(const RadioHelper&) = delete;

  // Asks for the helper's capabilities; false when it does not answer.
  bool Greet();
  bool Holds(std::uint32_t capability) const { return (m_caps & capability) != 0; }
  const std::string& path() const { return m_path; }

  // One request: 0, the helper's errno, or EPIPE when the helper is gone (or answers nonsense).
  // `value` and `fd` receive the reply's number and passed descriptor (-1 without one).
  int Call(radio_helper::Op op, std::uint32_t ifindex, std::uint32_t wiphy = 0, std::uint32_t freqMHz = 0,
           std::uint32_t* value = nullptr, int* fd = nullptr);

 private:
  std::mutex m_mutex;
  int m_socket = -1;
  pid_t m_pid = -1;
  std::string m_path;
  std::uint32_t m_caps = 0;
};

// Where the helper lies for this program: lib/fernwick/fernwick-radio beside the installed program's
// bin folder, or platform/ndis/helper/fernwick-radio in the build tree; empty when neither exists.
std::string RadioHelperPath();
// The command that gives the helper at `path` its capabilities.
std::string RadioHelperGrantCommand(const std::string& path);
