// Any bytes as a headless script: parsing must neither crash nor read out of bounds; a script it
// refuses gets a message that names a line and is safe to print on a terminal (printable ASCII
// only: the script's own bytes are escaped); one it takes gives commands in the order of their lines.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/host/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto commands = ParseScript(text, error);
  if (!commands) {
    if (error.rfind("line ", 0) != 0) std::abort();
    for (unsigned char c : error)
      if (c < 0x20 || c >= 0x7F) std::abort();
    return 0;
  }
  int line = 0;
  for (const ScriptCommand& c : *commands) {
    if (c.line <= line) std::abort();
    line = c.line;
    if (c.kind == ScriptCommand::Wait && (c.a < 0 || c.a > 24LL * 3600 * 1000)) std::abort();
  }
  return 0;
}
