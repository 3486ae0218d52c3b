#include "platform/host/text/host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/ustring.h"
#include "platform/host/ending.h"
#include "platform/host/text/list_reader.h"
#include "platform/host/text/output.h"
#include "platform/host/text/render.h"
#include "platform/kernel/clock.h"
#include "platform/ui/controls/commctrl.h"
#include "platform/ui/resdefs.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

namespace {

// ---- the terminal's state, restorable from signal handlers ----------------------------------------

// The terminal's second screen, no cursor, and mouse reports (button presses and the wheel, in
// the SGR form); all undone on leaving.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?1006h\x1b[H\x1b[2J";
constexpr char kLeave[] = "\x1b[?1006l\x1b[?1000l\x1b[0m\x1b[?25h\x1b[?1049l";

struct TerminalState {
  int out = -1;            // the output's own descriptor: never blocks
  const TextOutput* output = nullptr;
  int in = -1;             // the terminal whose modes were changed, or -1
  termios saved{};
  volatile std::sig_atomic_t active = 0;  // the terminal is ours
  volatile std::sig_atomic_t redraw = 0;  // set when it was given back for a while (Ctrl-Z)
  volatile std::sig_atomic_t stalled = 0;  // it took not even the last bytes
};
TerminalState g_term;

// Waits a little for room, never long: a terminal whose output is stopped gets what fits.
// Whether all was written.
bool WriteRaw(int fd, const char* s, std::size_t n) {
  for (int waits = 0; n > 0;) {
    const ssize_t k = write(fd, s, n);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && errno == EAGAIN && waits++ < 3) {
      pollfd room{fd, POLLOUT, 0};
      poll(&room, 1, 100);
      continue;
    }
    if (k <= 0) return false;
    s += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

// Async-signal-safe: write and tcsetattr only.
void GiveBack() {
  if (!g_term.active) return;
  g_term.active = 0;
  if (!WriteRaw(g_term.out, kLeave, sizeof kLeave - 1)) g_term.stalled = 1;
  if (g_term.in >= 0) tcsetattr(g_term.in, TCSANOW, &g_term.saved);
  if (g_term.output) g_term.output->RestoreFlags();
}

void TakeOver() {
  if (g_term.in >= 0) {
    termios raw = g_term.saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // Ctrl-S would stop our output until Ctrl-Q, keys and signals unanswered meanwhile.
    raw.c_iflag &= static_cast<tcflag_t>(~IXON);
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

// The keys that work here, in place of the page's hint (which speaks of tapping).
constexpr const char16_t* kListHint = u"\u2191\u2193 PgUp PgDn \u2190\u2192 scroll \u00B7 Enter: one network \u00B7 q: quit";
constexpr const char16_t* kNetworkHint = u"Esc: back to the list \u00B7 q: quit";
constexpr std::size_t kHistory = 4096;  // scans of history kept: more than any terminal is wide
constexpr int kWheelRows = 3;
constexpr int kEscapeWaitMs = 30;

// Each scan sets the list's item count: watching that message counts the scans, which a network
// shown alone takes its values at.
WNDPROC g_listProc = nullptr;
HWND g_watched = nullptr;
unsigned g_scans = 0;

LRESULT WatchProc(HWND h, UINT message, WPARAM w, LPARAM l) {
  if (message == LVM_SETITEMCOUNT && h == g_watched) ++g_scans;
  return CallWindowProc(g_listProc, h, message, w, l);
}

void Watch(HWND list) {
  const auto watching = [](HWND h) { return GetWindowLongPtr(h, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(WatchProc); };
  if (list == g_watched && watching(list)) return;
  // One list at a time: another one found gets its own procedure back first.
  if (g_watched && IsWindow(g_watched) && watching(g_watched))
    SetWindowLongPtr(g_watched, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
  g_listProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchProc)));
  g_watched = list;
}

unsigned ScansOf(HWND list) { return list == g_watched ? g_scans : 0; }

// Six pairs of hexadecimal digits joined by '-' or ':'.
bool LooksLikeAddress(const std::u16string& t) {
  if (t.size() != 17) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char16_t c = t[i];
    if (i % 3 == 2 ? (c != u'-' && c != u':') : !std::isxdigit(c < 128 ? static_cast<int>(c) : 0)) return false;
  }
  return true;
}

void GiveBackAtExit() { GiveBack(); }

}  // namespace

int TextTimerWait(int timerMs, ULONGLONG now, ULONGLONG lastScan, ULONGLONG scanEvery) {
  constexpr int kLongest = 1000;
  const int timers = timerMs < 0 ? kLongest : std::min(timerMs, kLongest);
  if (scanEvery == 0) return timers;
  const ULONGLONG next = lastScan + scanEvery;  // when the list's next refresh is expected
  if (now + static_cast<ULONGLONG>(timers) >= next) return timers;
  // A millisecond more, as TimerWaitMs: the clock counts whole milliseconds.
  return static_cast<int>(std::min<ULONGLONG>(next + 1 - now, kLongest));
}

struct TextHost::Impl {
  Form form;
  int out;
  int in;
  bool keys = false;       // keys are read from `in`
  bool started = false;
  bool finished = false;
  std::unique_ptr<TextOutput> output;
  bool askedToEnd = false;  // for a gone output, which stays gone
  TerminalColors colors = TerminalColors::None;
  ListFrame last;
  ListFrame next;  // the reading being made, in the room of the one before last
  bool drawn = false;
  int lastWidth = 0, lastHeight = 0;
  bool dirty = false;  // a key changed the view
  HWND lastList = nullptr;
  unsigned lastScans = 0;
  std::chrono::steady_clock::time_point lastRead;
  // When the list was last seen refreshed, on the device clock, and the shortest time seen between
  // two refreshes: the scan's period (a scan that waited longer is no measure of it).
  unsigned scansSeen = 0;
  ULONGLONG scanAt = 0, scanEvery = 0;
  TerminalScreen screen;
  std::string lastBlock;
  std::vector<std::string> messages;

  // Where the list view stands: its selected row, its first row shown, the columns scrolled off.
  int selected = 0, top = 0, scrolled = 0;
  // The network Enter chose, while it is shown alone: known by its hardware address (else its
  // name), its signal read from the list's second column once a scan.
  bool alone = false;
  int keyColumn = 0;
  std::u16string key;
  NetworkView network;
  unsigned seenScans = 0;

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

  static int Count(HWND list) { return std::max(0, static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0))); }

  // The rows that fit from `top`, which follows the selection; the page's hint (which speaks of
  // tapping) gives way to the keys that work here.
  // Into `f`, whose room (the cells' texts) the reading uses again.
  void Read(HWND list, int height, ListFrame& f) {
    f.found = list != nullptr;
    f.status.clear();
    f.hint.clear();
    f.first = f.count = 0;
    if (!list) {
      f.columns.clear();
      f.rows.clear();
      return;
    }
    f.columns = ListColumns(list);
    f.count = Count(list);
    const int fit = std::max(1, RowsThatFit(f.count, height));
    selected = std::clamp(selected, 0, std::max(0, f.count - 1));
    top = std::clamp(top, std::max(0, selected - fit + 1), selected);
    top = std::clamp(top, 0, std::max(0, f.count - fit));
    f.first = top;
    ReadListCells(list, f.columns, top, std::min(fit, f.count - top), f.rows);
    PageTexts(list, f.status, f.hint);
    f.hint = kListHint;
  }

  // One value a scan for the network shown alone, found by its key wherever its row is now.
  void ReadNetwork(HWND list) {
    network.status.clear();
    network.hint = kNetworkHint;
    if (!list) return;
    std::u16string hint;
    PageTexts(list, network.status, hint);
    const int count = Count(list);
    int row = -1;
    for (int i = 0; i < count && row < 0; ++i)
      if (ListCellText(list, i, keyColumn) == key) row = i;
    // Gone from the list (filtered out, purged): nothing is added, as on the device.
    network.signal = row >= 0 ? ListCellText(list, row, 1) : u"";
    if (row >= 0) network.name = ListCellText(list, row, 0);
    const unsigned scans = ScansOf(list);
    if (row >= 0 && scans != seenScans) {
      const std::string text = Utf16ToUtf8(network.signal);
      const bool number = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
      network.history.push_back(number ? -std::min(100, std::atoi(text.c_str())) : -100);
      if (network.history.size() > kHistory) network.history.erase(network.history.begin());
    }
    seenScans = scans;
  }

  void Choose(HWND list) {
    if (!list || selected >= Count(list)) return;
    alone = true;
    network = NetworkView{};
    network.name = ListCellText(list, selected, 0);
    // The hardware address names a network for good; the name is the best there is without one.
    keyColumn = 0;
    const int columns = static_cast<int>(ListColumns(list).size());
    for (int c = 0; c < columns; ++c)
      if (LooksLikeAddress(ListCellText(list, selected, c))) {
        keyColumn = c;
        break;
      }
    key = ListCellText(list, selected, keyColumn);
    seenScans = ScansOf(list);
    ReadNetwork(list);
  }

  void ShowTerminal() {
    const bool resized = EndSignals::TakeResize() || g_term.redraw != 0;
    g_term.redraw = 0;
    HWND list = FindVisibleListView();
    // The size is asked when the screen may change: a terminal that says nothing of a new size
    // (SIGWINCH goes to the controlling terminal's programs) is seen at the next reading.
    if (!MayHaveChanged(list) && drawn && !resized && !dirty) return;
    int width, height;
    Size(width, height);
    const bool full = resized || width != lastWidth || height != lastHeight;
    dirty = false;
    std::vector<std::string> lines;
    if (alone) {
      ReadNetwork(list);
      lines = RenderNetwork(network, width, height, colors);
    } else {
      Read(list, height, next);
      if (drawn && !full && next == last) return;
      lines = RenderScreen(next, width, height, colors, selected, scrolled);
      std::swap(last, next);
    }
    output->Offer(screen.Update(lines, width, height, full));
    lastWidth = width;
    lastHeight = height;
    drawn = true;
  }

  // The list changes at a scan's refresh: between them (the blink ticks, twice a scan) it is not
  // read, but once a second whatever happens. Notes the reading.
  bool MayHaveChanged(HWND list) {
    if (list) Watch(list);
    const auto now = std::chrono::steady_clock::now();
    if (list == lastList && ScansOf(list) == lastScans && now - lastRead < std::chrono::seconds(1)) return false;
    lastList = list;
    lastScans = ScansOf(list);
    lastRead = now;
    return true;
  }

  void ShowPipe() {
    HWND list = FindVisibleListView();
    if (!MayHaveChanged(list)) return;
    const std::vector<std::vector<std::u16string>> rows = list ? ListTexts(list) : std::vector<std::vector<std::u16string>>{};
    // Nothing is written until the list first has rows; then at every change.
    std::string block = RenderBlock(rows);
    if (block == lastBlock || (lastBlock.empty() && rows.empty())) return;
    output->Offer(block);
    lastBlock = std::move(block);
  }

  // The timers' wait, after noting a refresh of the list since the last one.
  int TimerWait() {
    const ULONGLONG now = DeviceClock::Now();
    if (g_scans != scansSeen) {
      if (scansSeen && now > scanAt && (scanEvery == 0 || now - scanAt < scanEvery)) scanEvery = now - scanAt;
      scanAt = now;
      scansSeen = g_scans;
    }
    return TextTimerWait(TimerWaitMs(), now, scanAt, scanEvery);
  }

  // Acts on the keys; true when they ask to end the program.
  bool ReadKeys() {
    char buf[256];
    ssize_t n = read(in, buf, sizeof buf);
    if (n <= 0) {
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) keys = false;  // the terminal is gone
      return false;
    }
    std::string bytes(buf, static_cast<std::size_t>(n));
    // An escape at the end may be the start of a key's sequence that a slow line split: a moment
    // for the rest before it counts as Escape.
    pollfd more{in, POLLIN, 0};
    if (bytes.back() == '\x1b' && poll(&more, 1, kEscapeWaitMs) > 0 && (n = read(in, buf, sizeof buf)) > 0)
      bytes.append(buf, static_cast<std::size_t>(n));
    HWND list = FindVisibleListView();
    const int count = list ? Count(list) : 0;
    const int page = std::max(1, RowsThatFit(count, lastHeight) - 1);
    for (TextKey k : DecodeKeys(bytes)) {
      if (k == TextKey::Quit) return true;
      if (alone) {
        if (k == TextKey::Escape) alone = false;
        continue;
      }
      switch (k) {
        case TextKey::Escape: return true;
        case TextKey::Enter: Choose(list); break;
        case TextKey::Up: --selected; break;
        case TextKey::Down: ++selected; break;
        case TextKey::PageUp:
          selected -= page;
          top -= page;
          break;
        case TextKey::PageDown:
          selected += page;
          top += page;
          break;
        case TextKey::Home: selected = 0; break;
        case TextKey::End: selected = count - 1; break;
        case TextKey::WheelUp: selected -= kWheelRows; break;
        case TextKey::WheelDown: selected += kWheelRows; break;
        case TextKey::Left: scrolled = std::max(0, scrolled - 1); break;
        case TextKey::Right: scrolled = std::min(scrolled + 1, std::max(0, VisibleColumns(list) - 2)); break;
        default: break;
      }
      selected = std::clamp(selected, 0, std::max(0, count - 1));
    }
    dirty = true;  // drawn again at once
    return false;
  }

  static int VisibleColumns(HWND list) {
    if (!list) return 0;
    const auto columns = ListColumns(list);
    return static_cast<int>(std::count_if(columns.begin(), columns.end(), [](const ListColumn& c) { return c.width > 0; }));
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
  // A closed pipe or terminal shows as a failed write or in the wait, and ends the program normally.
  signal(SIGPIPE, SIG_IGN);
  impl_->output = std::make_unique<TextOutput>(impl_->out);
  if (impl_->form == Form::Pipe) return;
  impl_->colors = ColorsFromEnvironment([](const char* name) { return std::getenv(name); });
  g_term.out = impl_->output->Fd();
  g_term.output = impl_->output.get();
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
  // No screen is shown here: the list's texts are read through messages, never from its pixels, so
  // nothing is painted.
  WindowSystem::HoldPaints(true);
  WindowSystem::SetInputWaiter([this] { Pump(impl_->TimerWait()); });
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
  TextOutput& output = *impl_->output;
  output.Flush();
  // A screen is drawn against the one before it, so none is made while the last is unwritten.
  if (impl_->form == Form::Terminal) {
    if (!output.Busy()) impl_->ShowTerminal();
  } else {
    impl_->ShowPipe();
  }
  // The output is watched too: a reader that goes away ends the program at once, not at the next
  // write; a pipe's block that waits for room is tried again within a tenth of a second.
  pollfd p[3] = {{EndSignals::WakeFd(), POLLIN, 0},
                 {impl_->keys ? impl_->in : -1, POLLIN, 0},
                 {output.Gone() ? -1 : output.Fd(), output.PollEvents(), 0}};
  if (output.Busy() && output.PollEvents() == 0) timeoutMs = std::min(timeoutMs, 100);
  bool end = false;
  if (poll(p, 3, std::max(0, timeoutMs)) > 0) {
    output.NoteRevents(p[2].revents);
    if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      end = impl_->ReadKeys();
      if (!end && !output.Busy()) impl_->ShowTerminal();  // a key's effect shows at once
    }
  }
  // The signals' descriptor is drained when it woke the wait (without one, the flag is looked at
  // each time); a signal that came after wakes the next wait at once.
  const bool signalled = p[0].fd < 0 || (p[0].revents & POLLIN);
  if ((signalled && EndSignals::TakeEnd()) || output.Gone()) end = true;
  if (end && !impl_->askedToEnd) {
    impl_->askedToEnd = output.Gone();  // once: the wait no longer waits for a gone output
    AskProgramToEnd();
  }
}

void TextHost::Finish() {
  if (impl_->finished || !impl_->started) return;
  impl_->finished = true;
  // What is unwritten gets a moment, then the terminal its own state back: a screen cut short
  // would leave the terminal inside an escape sequence.
  impl_->output->Drain(impl_->form == Form::Terminal ? 300 : 500);
  if (impl_->form == Form::Terminal) GiveBack();
  g_term.output = nullptr;
  // A terminal that took nothing more holds standard error too when that is the same terminal:
  // what would go there is dropped rather than kept from ending (the export is written after).
  struct stat err{}, term{};
  if (g_term.stalled && isatty(STDERR_FILENO) && fstat(STDERR_FILENO, &err) == 0 && fstat(impl_->out, &term) == 0 &&
      err.st_rdev == term.st_rdev) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  for (const std::string& m : impl_->messages) std::fprintf(stderr, "fernwick: message: %s\n", m.c_str());
  impl_->messages.clear();
}
