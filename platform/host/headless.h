// The headless host's script: one command a line, run whenever the program's message loop has
// nothing left to do (see docs/scripting.md).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

struct ScriptCommand {
  enum Kind { Wait, Tap, Down, Move, Up, DoubleTap, Rotate, Answer, Ok, Screenshot, Dump } kind = Wait;
  int line = 0;
  long long a = 0;  // ms, or x
  long long b = 0;  // y
  std::string text;  // answer word, or file name
};

// Nullopt with "line N: ..." in error for the first line that cannot be parsed.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string& error);

// Writes the window tree as JSON; false when the file cannot be written.
bool WriteWindowDump(const std::string& path);

// Runs the script against the running program: installs itself as the window system's input
// waiter and message-box answer source. Failures end the process with the exit codes of host.h.
class HeadlessRunner {
 public:
  explicit HeadlessRunner(std::vector<ScriptCommand> commands);
  void Install();
  std::size_t Remaining() const { return commands_.size() - next_; }

 private:
  void Step();
  int Answer(const std::u16string& text, UINT type);
  // The button an answer word (of script line `line`) stands for in a box of that type; a word that
  // fits no button of the box ends the run.
  int ButtonFor(int line, const std::string& word, const std::u16string& text, UINT type);
  void Execute(const ScriptCommand& c);
  [[noreturn]] void Fail(const ScriptCommand* c, const std::string& message, int code);

  std::vector<ScriptCommand> commands_;
  std::size_t next_ = 0;
  unsigned long long waitUntil_ = 0;
  std::vector<std::pair<int, std::string>> answers_;  // line, word
};
