#include "platform/host/text/host.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/ustring.h"
#include "platform/host/ending.h"
#include "platform/host/text/list_reader.h"
#include "platform/host/text/render.h"
#include "platform/ui/controls/commctrl.h"
#include "platform/ui/resdefs.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

namespace {

// ---- the terminal's state, restorable from signal handlers ----------------------------------------

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

struct TerminalState {
  int out = -1;
  int in = -1;             // the terminal whose modes were changed, or -1
  termios saved{};
  volatile std::sig_atomic_t active = 0;  // the terminal is ours
  volatile std::sig_atomic_t redraw = 0;  // set when it was given back for a while (Ctrl-Z)
};
TerminalState g_term;

void WriteRaw(int fd, const char* s, std::size_t n) {
  while (n > 0) {
    const ssize_t k = write(fd, s, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return;
    s += k;
    n -= static_cast<std::size_t>(k);
  }
}

// Async-signal-safe: write and tcsetattr only.
void GiveBack() {
  if (!g_term.active) return;
  g_term.active = 0;
  WriteRaw(g_term.out, kLeave, sizeof kLeave - 1);
  if (g_term.in >= 0) tcsetattr(g_term.in, TCSANOW, &g_term.saved);
}

void TakeOver() {
  if (g_term.in >= 0) {
    termios raw = g_term.saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(g_term.in, TCSANOW, &raw);
  }
  WriteRaw(g_term.out, kEnter, sizeof kEnter - 1);
  g_term.active = 1;
  g_term.redraw = 1;
}

// Ctrl-Z: the shell gets its terminal back while we are stopped, and we take it again after.
void OnStop(int) {
  const int saved = errno;
  const bool mine = g_term.active != 0;
  GiveBack();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued.
  struct sigaction sa{};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &sa, nullptr);
  if (mine) TakeOver();
  EndSignals::Wake();
  errno = saved;
}

// A crash or an abort: the terminal first, then the signal's own default action.
void OnFatal(int sig) {
  GiveBack();
  signal(sig, SIG_DFL);
  raise(sig);
}

void GiveBackAtExit() { GiveBack(); }

}  // namespace

struct TextHost::Impl {
  Form form;
  int out;
  int in;
  bool keys = false;       // keys are read from `in`
  bool started = false;
  bool finished = false;
  bool ending = false;     // the output is gone: end the program
  TerminalColors colors = TerminalColors::None;
  ListFrame last;
  bool drawn = false;
  int lastWidth = 0, lastHeight = 0;
  std::string lastBlock;
  std::vector<std::string> messages;

  void Write(const std::string& s) {
    const char* p = s.data();
    std::size_t n = s.size();
    while (n > 0) {
      const ssize_t k = write(out, p, n);
      if (k < 0 && errno == EINTR) continue;
      if (k < 0 && errno == EAGAIN) {
        pollfd writable{out, POLLOUT, 0};
        if (poll(&writable, 1, 1000) > 0) continue;
      }
      if (k <= 0) {
        // A reader that went away (a closed pipe, a hung-up terminal) ends the program normally.
        ending = true;
        return;
      }
      p += k;
      n -= static_cast<std::size_t>(k);
    }
  }

  void Size(int& width, int& height) const {
    winsize ws{};
    if (ioctl(out, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      width = ws.ws_col;
      height = ws.ws_row;
    } else {
      width = 80;
      height = 24;
    }
  }

  // The list's page texts: the visible static controls beside the list, left- and right-aligned.
  static void PageTexts(HWND list, std::u16string& status, std::u16string& hint) {
    HWND page = GetParent(list);
    if (!page) return;
    for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      if (!IsWindowVisible(c) || WideCompareNoCase(GetClassNameString(c), u"Static") != 0) continue;
      const std::u16string text = GetWindowTextString(c);
      if (text.empty()) continue;
      const DWORD type = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE)) & 0x1F;  // the static's kind
      std::u16string& into = type == SS_RIGHT ? hint : status;
      if (!into.empty()) into += u"  ";
      into += text;
    }
  }

  ListFrame Read(int rows) const {
    ListFrame f;
    HWND list = FindVisibleListView();
    if (!list) return f;
    f.found = true;
    f.columns = ListColumns(list);
    f.count = std::max(0, static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0)));
    f.rows = ReadListCells(list, f.columns, 0, std::min(rows, f.count));
    PageTexts(list, f.status, f.hint);
    return f;
  }

  void ShowTerminal() {
    int width, height;
    Size(width, height);
    const bool full = g_term.redraw != 0 || EndSignals::TakeResize() || width != lastWidth || height != lastHeight;
    g_term.redraw = 0;
    ListFrame frame = Read(std::max(0, height - 2));
    if (drawn && !full && frame == last) return;
    std::string s = full ? "\x1b[H\x1b[2J" : "\x1b[H";
    const auto lines = RenderScreen(frame, width, height, colors);
    // Each line is cleared before it is written: clearing after a line that fills the width would
    // erase its last character on terminals that keep the cursor on it.
    for (std::size_t i = 0; i < lines.size(); ++i) s += "\x1b[" + std::to_string(i + 1) + ";1H\x1b[2K" + lines[i] + "\x1b[0m";
    if (static_cast<int>(lines.size()) < height) s += "\x1b[" + std::to_string(lines.size() + 1) + ";1H\x1b[J";
    Write(s);
    last = std::move(frame);
    lastWidth = width;
    lastHeight = height;
    drawn = true;
  }

  void ShowPipe() {
    HWND list = FindVisibleListView();
    const std::vector<std::vector<std::u16string>> rows = list ? ListTexts(list) : std::vector<std::vector<std::u16string>>{};
    // Nothing is written until the list first has rows; then at every change.
    std::string block = RenderBlock(rows);
    if (block == lastBlock || (lastBlock.empty() && rows.empty())) return;
    Write(block);
    lastBlock = std::move(block);
  }

  // q, Escape, Ctrl-C (as a byte, when the terminal does not make it a signal); escape sequences
  // of other keys are skipped.
  bool ReadKeys() {
    char buf[256];
    const ssize_t n = read(in, buf, sizeof buf);
    if (n <= 0) {
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) keys = false;  // the terminal is gone
      return false;
    }
    bool end = false;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == 'q' || c == 'Q' || c == 0x03) {
        end = true;
      } else if (c == 0x1b) {
        if (i + 1 < n && (buf[i + 1] == '[' || buf[i + 1] == 'O')) {
          i += 2;
          if (buf[i - 1] == '[')
            while (i < n && !(buf[i] >= 0x40 && buf[i] <= 0x7E)) ++i;
        } else if (i + 1 == n) {
          end = true;  // Escape on its own
        }
      }
    }
    return end;
  }
};

TextHost::TextHost(Form form, int out, int in) : impl_(std::make_unique<Impl>()) {
  impl_->form = form;
  impl_->out = out;
  impl_->in = in;
}

TextHost::~TextHost() { Finish(); }

void TextHost::Start() {
  if (impl_->started) return;
  impl_->started = true;
  EndSignals::Install();
  // A closed pipe or terminal shows as a failed write, which ends the program normally.
  signal(SIGPIPE, SIG_IGN);
  if (impl_->form == Form::Pipe) return;
  impl_->colors = ColorsFromEnvironment([](const char* name) { return std::getenv(name); });
  g_term.out = impl_->out;
  g_term.in = -1;
  if (isatty(impl_->in) && tcgetattr(impl_->in, &g_term.saved) == 0) {
    g_term.in = impl_->in;
    impl_->keys = true;
  } else if (tcgetattr(impl_->out, &g_term.saved) == 0) {
    g_term.in = impl_->out;  // no keys from elsewhere, but nothing typed is echoed over the list
  }
  std::atexit(GiveBackAtExit);
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnFatal;
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = OnStop;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &sa, nullptr);
  TakeOver();
}

void TextHost::Install() {
  WindowSystem::SetInputWaiter([this] { Pump(RealTimeWaitMs()); });
  // No one can tap a message box here: one with only an OK button is answered OK and its text
  // shown when the program has ended (on the terminal's own screen it would be drawn over).
  MessageBoxAnswers::SetSource([this](const std::u16string& text, const std::u16string&, UINT type) {
    if ((type & MB_TYPEMASK) != MB_OK) return 0;
    impl_->messages.push_back(TerminalSafe(text));
    if (impl_->form == Form::Pipe) {
      std::fprintf(stderr, "fernwick: message: %s\n", impl_->messages.back().c_str());
      impl_->messages.pop_back();
    }
    return static_cast<int>(IDOK);
  });
}

void TextHost::Pump(int timeoutMs) {
  if (impl_->form == Form::Terminal) impl_->ShowTerminal();
  else impl_->ShowPipe();
  pollfd p[2] = {{EndSignals::WakeFd(), POLLIN, 0}, {impl_->keys ? impl_->in : -1, POLLIN, 0}};
  bool end = impl_->ending;
  if (!end && poll(p, 2, std::max(0, timeoutMs)) > 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR)))
    end = impl_->ReadKeys();
  if (EndSignals::TakeEnd()) end = true;
  if (end) {
    impl_->ending = false;
    AskProgramToEnd();
  }
}

void TextHost::Finish() {
  if (impl_->finished || !impl_->started) return;
  impl_->finished = true;
  if (impl_->form == Form::Terminal) GiveBack();
  for (const std::string& m : impl_->messages) std::fprintf(stderr, "fernwick: message: %s\n", m.c_str());
  impl_->messages.clear();
}
