#include "platform/host/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/base/geometry.h"
#include "platform/base/ustring.h"
#include "platform/gfx/png.h"
#include "platform/kernel/clock.h"
#include "platform/ui/input.h"
#include "platform/ui/screen.h"
#include "platform/ui/shell.h"
#include "platform/ui/system.h"

namespace {

// The longest wait a script may ask for: a (leap) year of device time.
constexpr long long kLongestWait = 366LL * 24 * 3600 * 1000;

// Accepts an optional minus sign followed by digits, with no plus sign or blanks, and writes out
// only on success. The 12-character cap keeps v below 10^12, so the sum cannot overflow before the
// range check.
bool ParseNumber(const std::string& s, long long lo, long long hi, long long& out) {
  if (s.empty() || s.size() > 12) return false;
  std::size_t i = 0;
  bool negative = false;
  if (s[0] == '-') {
    negative = true;
    i = 1;
  }
  // A lone "-" has no digits and would otherwise pass as 0.
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// A text from the script in a message: a bad line may be megabytes long or hold anything.
std::string Excerpt(std::string_view text, std::size_t limit = 40) { return Printable(text, limit); }

// A script word with its command. The args code decides both how many words ParseScript demands
// and how it reads them, so a new code needs a case in both places.
struct Word {
  const char* name;
  ScriptCommand::Kind kind;
  int args;  // 0 none, 1 ms, 2 x y, 3 answer, 4 file
};

const Word kWords[] = {
    {"wait", ScriptCommand::Wait, 1},       {"tap", ScriptCommand::Tap, 2},
    {"down", ScriptCommand::Down, 2},       {"move", ScriptCommand::Move, 2},
    {"up", ScriptCommand::Up, 2},           {"doubletap", ScriptCommand::DoubleTap, 2},
    {"rotate", ScriptCommand::Rotate, 0},   {"answer", ScriptCommand::Answer, 3},
    {"ok", ScriptCommand::Ok, 0},           {"screenshot", ScriptCommand::Screenshot, 4},
    {"dump", ScriptCommand::Dump, 4},
};

}  // namespace

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string& error) {
  std::vector<ScriptCommand> out;
  // An editor's byte-order mark is not part of the first command; lines end in LF, CR LF or CR alone.
  std::string_view rest(text);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  int number = 0;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
    std::string line(rest.substr(0, end));
    rest.remove_prefix(end);
    if (rest.substr(0, 2) == "\r\n") rest.remove_prefix(2);
    else if (!rest.empty()) rest.remove_prefix(1);
    ++number;
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    const Word* word = nullptr;
    for (const Word& k : kWords)
      if (w[0] == k.name) word = &k;
    if (!word) return fail("unknown command '" + Excerpt(w[0]) + "'");
    ScriptCommand c;
    c.kind = word->kind;
    c.line = number;
    const std::size_t wanted = word->args == 0 ? 1 : word->args == 2 ? 3 : 2;
    if (w.size() != wanted) return fail(w[0] + " takes " + (wanted == 1 ? "no arguments" : wanted == 2 ? "one argument" : "X and Y"));
    switch (word->args) {
      case 1:
        if (!ParseNumber(w[1], 0, kLongestWait, c.a)) return fail("wait takes milliseconds (0 to 31622400000, a year)");
        break;
      case 2:
        if (!ParseNumber(w[1], -32768, 32767, c.a) || !ParseNumber(w[2], -32768, 32767, c.b))
          return fail(w[0] + " takes two whole-number screen coordinates");
        break;
      case 3:
        if (w[1] != "yes" && w[1] != "no" && w[1] != "ok") return fail("answer takes yes, no or ok");
        c.text = w[1];
        break;
      case 4:
        c.text = w[1];
        break;
      default:
        break;
    }
    out.push_back(std::move(c));
  }
  return out;
}

HeadlessRunner::HeadlessRunner(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

// Both callbacks keep a plain pointer to this runner, so it has to stay alive and in place for as
// long as they are installed.
void HeadlessRunner::Install() {
  WindowSystem::SetInputWaiter([this] { Step(); });
  MessageBoxAnswers::SetSource(
      [this](const std::u16string& text, const std::u16string&, UINT type) { return Answer(text, type); });
}

void HeadlessRunner::Fail(const ScriptCommand* c, const std::string& message, int code) {
  std::u16string box;
  const std::string waiting =
      MessageBoxAnswers::Waiting(&box) ? " (a message box waits: \"" + Utf16ToUtf8(box) + "\")" : "";
  if (c) std::fprintf(stderr, "fernwick: script line %d: %s%s\n", c->line, message.c_str(), waiting.c_str());
  else std::fprintf(stderr, "fernwick: %s%s\n", message.c_str(), waiting.c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  // An abnormal end: the program's exit code and destructors do not run, so nothing is saved.
  std::_Exit(code);
}

void HeadlessRunner::Step() {
  const unsigned long long now = DeviceClock::Now();
  if (waitUntil_ > now) {
    const unsigned long long due = WindowSystem::NextTimerDue();
    const unsigned long long to = due > now && due < waitUntil_ ? due : waitUntil_;
    // The clock moves by at most 32 bits of milliseconds at a time; a longer stretch takes steps.
    DeviceClock::Advance(static_cast<DWORD>(std::min<unsigned long long>(to - now, 0xFFFFFFFFull)));
    return;
  }
  if (next_ >= commands_.size()) Fail(nullptr, "the script ended while the program was still running", 3);
  Execute(commands_[next_++]);
}

void HeadlessRunner::Execute(const ScriptCommand& c) {
  const int x = static_cast<int>(c.a);
  const int y = static_cast<int>(c.b);
  switch (c.kind) {
    case ScriptCommand::Wait:
      waitUntil_ = DeviceClock::Now() + static_cast<unsigned long long>(c.a);
      break;
    case ScriptCommand::Tap:
      DeviceInput::StylusDown(x, y);
      DeviceInput::StylusUp(x, y);
      break;
    case ScriptCommand::Down:
      DeviceInput::StylusDown(x, y);
      break;
    case ScriptCommand::Move:
      DeviceInput::StylusMove(x, y);
      break;
    case ScriptCommand::Up:
      DeviceInput::StylusUp(x, y);
      break;
    case ScriptCommand::DoubleTap:
      DeviceInput::StylusDown(x, y);
      DeviceInput::StylusUp(x, y);
      DeviceInput::StylusDown(x, y);
      DeviceInput::StylusUp(x, y);
      break;
    case ScriptCommand::Rotate:
      DeviceScreen::Rotate();
      break;
    case ScriptCommand::Answer: {
      std::u16string text;
      UINT type = 0;
      if (HWND box = MessageBoxAnswers::Waiting(&text, &type))
        PostMessage(box, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(ButtonFor(c.line, c.text, text, type)), BN_CLICKED), 0);
      else
        answers_.push_back({c.line, c.text});  // for the next box
      break;
    }
    case ScriptCommand::Ok: {
      const RECT ok = DeviceShell::OkButtonRect();
      if (IsRectEmpty(&ok)) Fail(&c, "ok: the active window has no OK button", 4);
      const int cx = (ok.left + ok.right) / 2;
      const int cy = (ok.top + ok.bottom) / 2;
      DeviceInput::StylusDown(cx, cy);
      DeviceInput::StylusUp(cx, cy);
      break;
    }
    case ScriptCommand::Screenshot:
      if (!WritePng(*DeviceScreen::GetSurface(), c.text)) Fail(&c, "cannot write " + Excerpt(c.text, 200), 4);
      break;
    case ScriptCommand::Dump:
      if (!WriteWindowDump(c.text)) Fail(&c, "cannot write " + Excerpt(c.text, 200), 4);
      break;
  }
}

int HeadlessRunner::ButtonFor(int line, const std::string& word, const std::u16string& text, UINT type) {
  const UINT kind = type & MB_TYPEMASK;
  const bool yesNo = kind == MB_YESNO || kind == MB_YESNOCANCEL;
  if (word == "yes" && yesNo) return IDYES;
  if (word == "no" && yesNo) return IDNO;
  if (word == "ok" && (kind == MB_OK || kind == MB_OKCANCEL)) return IDOK;
  ScriptCommand at;
  at.line = line;
  Fail(&at, "answer " + word + " fits no button of the message box \"" + Utf16ToUtf8(text) + "\"", 4);
}

int HeadlessRunner::Answer(const std::u16string& text, UINT type) {
  // A box that finds no answer waiting takes the script's next line when that is an answer: so a
  // box shown while the program starts up, before the script has had a turn, can be answered too.
  if (answers_.empty() && next_ < commands_.size() && commands_[next_].kind == ScriptCommand::Answer) {
    answers_.push_back({commands_[next_].line, commands_[next_].text});
    ++next_;
  }
  // Otherwise the box waits and the script goes on: it can look at the box, then answer it.
  if (answers_.empty()) return 0;
  const auto [line, word] = answers_.front();
  answers_.erase(answers_.begin());
  return ButtonFor(line, word, text, type);
}
