// The program in the text host: on a terminal (a tmux pane, whose screen the test reads back, and a
// pseudo-terminal of the test's own), into a pipe, and with neither. These run on real time, as
// the host does: the test waits for what the program shows, with a deadline, never for a fixed time.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <regex>
#include <set>

#include "tests/e2e/e2e_util.h"
#include "tests/platform/host/screen_of.h"

namespace {

using namespace e2e;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kDeadlineMs = 20000;

// Three networks in range (one secured and associated, one open, one peer with WEP) and one that
// goes out of range after its first scans, so that the list shows a star, red, normal and grey rows.
constexpr const char* kStreet = R"({
  "seed": 3, "scanMs": 100,
  "adapters": [{"name": "WLAN1", "wireless": true, "associated": "02:fe:00:00:00:01"}],
  "networks": [
    {"bssid": "02:fe:00:00:00:01", "ssid": "Home", "band": "2.4", "channel": 6, "security": "wpa2", "signal": -50},
    {"bssid": "00:1a:2b:10:00:01", "ssid": "Café Lumen", "band": "2.4", "channel": 1, "security": "open", "signal": -65},
    {"bssid": "02:00:5e:10:00:01", "ssid": "HP-Print", "mode": "adhoc", "band": "2.4", "channel": 11,
     "security": "wep", "signal": -80, "ht": false},
    {"bssid": "00:24:01:aa:13:07", "ssid": "Fading", "band": "5", "channel": 36, "security": "open",
     "signal": [[0, -60], [1200, -60], [1300, -110]]}
  ]
})";

// The fastest scan speed, so that the first rows come within a second.
constexpr const char* kRegistry =
    "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Fernwick]\r\n\"ScanSpeed\"=dword:00000001\r\n";

std::vector<std::string> ExportLines(const fs::path& path) {
  const std::string bytes = ReadText(path);
  std::string ascii;  // UTF-16 with a byte-order mark; the tests look at ASCII names only
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) ascii.push_back(bytes[i + 1] ? '?' : bytes[i]);
  std::vector<std::string> lines;
  std::istringstream in(ascii);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Split(const std::string& s, const std::regex& by) {
  std::vector<std::string> out;
  for (std::sregex_token_iterator i(s.begin(), s.end(), by, -1), end; i != end; ++i) out.push_back(*i);
  return out;
}

// The parameters of the colour escapes right before the first `text` in a captured screen.
std::set<std::string> ColorsBefore(const std::string& screen, const std::string& text) {
  std::set<std::string> codes;
  const std::size_t at = screen.find(text);
  if (at == std::string::npos) return {"not found"};
  static const std::regex sgr("\x1b\\[([0-9;]*)m$");
  std::string before = screen.substr(0, at);
  for (std::smatch m; std::regex_search(before, m, sgr);) {
    for (const auto& code : Split(m[1].str(), std::regex(";"))) codes.insert(code);
    before.erase(static_cast<std::size_t>(m.position(0)));
  }
  return codes;
}

// Polls `check` every 20 ms until it holds or the deadline passes.
bool Eventually(const std::function<bool()>& check, int timeoutMs = kDeadlineMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!check()) {
    if (Clock::now() > end) return false;
    poll(nullptr, 0, 20);
  }
  return true;
}

// Reads from fd until `done` holds for all that was read, the writer closes, or the deadline.
bool ReadUntil(int fd, std::string& out, const std::function<bool(const std::string&)>& done, int timeoutMs = kDeadlineMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done(out)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return done(out);
    out.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// The exit code, or -1 (the child killed) when it does not end in time.
int WaitExit(pid_t pid, int timeoutMs = kDeadlineMs) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    close(pidfd);
    if (ready <= 0) kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

[[noreturn]] void Exec(const std::vector<std::string>& args) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("NO_COLOR");
  unsetenv("COLORTERM");
  setenv("TERM", "xterm", 1);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

bool Shows(const std::string& bytes, const std::string& text, int width = 100, int height = 12) {
  for (const auto& line : ScreenOf(bytes, width, height))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

class TextHostTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    std::ofstream(dir_ / "street.json") << kStreet;
    std::ofstream(dir_ / "registry.reg", std::ios::binary) << kRegistry;
  }

  std::vector<std::string> Args(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> a{FERNWICK_APP, "--radio", "sim:" + Path("street.json"), "--program-dir", dir_.string(),
                               "--registry", Path("registry.reg")};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }

  static std::string Shell(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) s += "'" + a + "' ";
    return s;
  }

  // The program in a 100 x 12 pseudo-terminal of the test's own, until its list shows all four.
  void StartInTerminal(int& master, pid_t& pid, std::string& out, const std::vector<std::string>& extra = {}) const {
    winsize ws{};
    ws.ws_row = 12;
    ws.ws_col = 100;
    const auto args = Args(extra);
    pid = forkpty(&master, nullptr, nullptr, &ws);
    ASSERT_GE(pid, 0);
    if (pid == 0) Exec(args);
    ASSERT_TRUE(ReadUntil(master, out, [](const std::string& s) { return Shows(s, "4/4 active"); })) << out;
  }

  // The program ended normally: every record exported, every setting saved.
  void ExpectNormalEnd() {
    const auto lines = ExportLines(dir_ / "Fernwick.txt");
    ASSERT_EQ(lines.size(), 5u) << "a heading and four records";
    for (const char* name : {"Home", "Caf", "HP-Print", "Fading"})
      EXPECT_TRUE(std::any_of(lines.begin() + 1, lines.end(), [&](const std::string& l) { return l.rfind(name, 0) == 0; }))
          << name;
    const std::string reg = ReadText(dir_ / "registry.reg");
    for (const char* name : {"FontSize", "ScanSpeed", "HideWEP", "HidePeer", "SoundOff", "Language", "Adapter"})
      EXPECT_NE(reg.find(std::string("\"") + name + "\"="), std::string::npos) << name << "\n" << reg;
    EXPECT_NE(reg.find("\"ScanSpeed\"=dword:00000001"), std::string::npos) << reg;
  }
};

// ---- a tmux pane: the screen as a terminal shows it --------------------------------------------

class Tmux {
 public:
  explicit Tmux(const fs::path& dir) : socket_((dir / "tmux.sock").string()) {}
  ~Tmux() { Run("kill-server 2>/dev/null"); }
  int Run(const std::string& command) const { return std::system(("tmux -S " + socket_ + " " + command).c_str()); }
  std::string Capture(bool colors) const {
    std::string out;
    FILE* p = popen(("tmux -S " + socket_ + " capture-pane -p " + (colors ? "-e -N " : "") + "-t fw 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
  }

 private:
  std::string socket_;
};

TEST_F(TextHostTest, ATerminalShowsTheListsRowsAndStatusAndQEndsTheProgramNormally) {
  ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0) << "tmux is needed (tools/packages.txt)";
  Tmux tmux(dir_);
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u NO_COLOR -u COLORTERM " + Shell(Args()) +
                              "; echo $? > " + Path("code.txt");
  ASSERT_EQ(tmux.Run("-f /dev/null new-session -d -s fw -x 120 -y 10 \"" + command + "\""), 0);

  // The list once the fading network has gone out of range.
  std::string screen;
  ASSERT_TRUE(Eventually([&] {
    screen = tmux.Capture(false);
    return screen.find("3/4 active") != std::string::npos;
  })) << screen;
  const std::string colored = tmux.Capture(true);
  std::vector<std::string> lines = Split(screen, std::regex("\n"));
  ASSERT_GE(lines.size(), 10u) << screen;

  const std::regex gap("  +");
  const auto heading = Split(lines[0].substr(2), gap);
  EXPECT_EQ(heading, (std::vector<std::string>{"Name", "Sig", "Ch", "Type", "Sec", "MAC", "Best sig", "Worst sig",
                                                 "First seen", "Last seen"}))
      << lines[0];
  struct Expected {
    const char* mark;
    std::vector<std::string> cells;  // the first eight columns
  };
  const Expected expected[] = {
      {"* ", {"Home", "50", "6", "AP", "WPA2", "02-fe-00-00-00-01", "-50", "-50"}},
      {"  ", {"Café Lumen", "65", "1", "AP", "Open", "00-1a-2b-10-00-01", "-65", "-65"}},
      {"  ", {"HP-Print", "80", "11", "Peer", "WEP", "02-00-5e-10-00-01", "-80", "-80"}},
      {"  ", {"Fading", "-----", "36", "AP", "Open", "00-24-01-aa-13-07", "-60", "-60"}},
  };
  const std::regex date(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)");
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.cells[0]);
    const auto line = std::find_if(lines.begin() + 1, lines.end(), [&](const std::string& l) {
      return l.find(e.cells[5]) != std::string::npos;
    });
    ASSERT_NE(line, lines.end()) << screen;
    EXPECT_EQ(line->substr(0, 2), e.mark);
    auto cells = Split(line->substr(2), gap);
    ASSERT_EQ(cells.size(), 10u) << *line;
    EXPECT_TRUE(std::regex_match(cells[8], date) && std::regex_match(cells[9], date)) << *line;
    cells.resize(8);
    EXPECT_EQ(cells, e.cells);
  }
  // The absent network last; the status at the left of the bottom line, the hint at its right.
  EXPECT_NE(lines[4].find("Fading"), std::string::npos) << screen;
  EXPECT_EQ(lines[9].rfind("3/4 active", 0), 0u) << lines[9];
  // The hint says what works here, at the right edge (its arrows and dots take three bytes a column).
  const std::string hint = "\u2191\u2193 PgUp PgDn \u2190\u2192 scroll \u00B7 Enter: one network \u00B7 q: quit";
  EXPECT_EQ(lines[9].size(), 120u + 4 * 2 + 2 * 1) << lines[9];
  EXPECT_EQ(lines[9].substr(lines[9].size() - hint.size()), hint);
  // Colours: the secured name and security red, the absent row grey, the mark yellow; the open
  // network in the terminal's own colour.
  EXPECT_TRUE(ColorsBefore(colored, "Home").count("91")) << colored;
  EXPECT_TRUE(ColorsBefore(colored, "WPA2").count("91"));
  EXPECT_TRUE(ColorsBefore(colored, "Fading").count("90"));
  EXPECT_TRUE(ColorsBefore(colored, "-----").count("90"));
  EXPECT_TRUE(ColorsBefore(colored, "* ").count("33"));
  EXPECT_TRUE(ColorsBefore(colored, "Caf\xC3\xA9 Lumen").empty());

  // The screen as a picture, kept beside the test program for a look: red and yellow ink in it.
  std::ofstream(dir_ / "screen.txt", std::ios::binary) << colored;
  const fs::path png = fs::path(FERNWICK_SCREENS_DIR) / "terminal_list.png";
  fs::create_directories(png.parent_path());
  ASSERT_EQ(std::system((std::string(FERNWICK_TERMINAL_PNG) + " " + png.string() + " < " + Path("screen.txt")).c_str()), 0);
  const Png picture = ReadPng(png);
  int red = 0, yellow = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const COLORREF c = picture.At(x, y);
      red += GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
      yellow += GetRValue(c) > 180 && GetGValue(c) > 180 && GetBValue(c) < 80;
    }
  EXPECT_GT(red, 50);
  EXPECT_GT(yellow, 5);

  ASSERT_EQ(tmux.Run("send-keys -t fw q"), 0);
  ASSERT_TRUE(Eventually([&] { return ReadText(dir_ / "code.txt").find('\n') != std::string::npos; }));
  EXPECT_EQ(ReadText(dir_ / "code.txt"), "0\n");
  ExpectNormalEnd();
}

// ---- a pseudo-terminal of the test's own: the ways to end and the terminal put back -------------

enum class Ending { CtrlC, Escape, Sigterm, Sighup, Crash };

class TextHostEnding : public TextHostTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(TextHostEnding, EveryWayOfEndingPutsTheTerminalBackAndAllButAFaultEndNormally) {
  int master = -1;
  pid_t pid = -1;
  std::string out;
  ASSERT_NO_FATAL_FAILURE(StartInTerminal(master, pid, out));
  termios during{};
  ASSERT_EQ(tcgetattr(master, &during), 0);
  EXPECT_FALSE(during.c_lflag & ECHO) << "keys are not echoed while the list is shown";
  EXPECT_FALSE(during.c_lflag & ICANON);
  EXPECT_FALSE(during.c_iflag & IXON) << "Ctrl-S does not stop the output";

  switch (GetParam()) {
    case Ending::CtrlC: ASSERT_EQ(write(master, "\x03", 1), 1); break;
    case Ending::Escape: ASSERT_EQ(write(master, "\x1b", 1), 1); break;
    case Ending::Sigterm: kill(pid, SIGTERM); break;
    case Ending::Sighup: close(master); break;  // the terminal's window closed
    case Ending::Crash: kill(pid, SIGSEGV); break;  // as a fault in the program would
  }
  if (GetParam() != Ending::Sighup) {
    ReadUntil(master, out, [](const std::string&) { return false; }, 5000);  // to the end of its output
    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_TRUE(after.c_iflag & IXON);
    // The terminal's own screen and cursor back, the colours reset, as the last thing written.
    EXPECT_EQ(out.substr(out.size() - 18), "\x1b[0m\x1b[?25h\x1b[?1049l") << out.substr(out.size() - 40);
    close(master);
  }
  if (GetParam() == Ending::Crash) {
    EXPECT_EQ(WaitExit(pid), -1) << "the fault's own end, after the terminal";
    EXPECT_FALSE(fs::exists(dir_ / "Fernwick.txt"));
    return;
  }
  EXPECT_EQ(WaitExit(pid), 0);
  ExpectNormalEnd();
}

std::string EndingName(const ::testing::TestParamInfo<Ending>& p) {
  static const char* const kNames[] = {"CtrlC", "Escape", "Sigterm", "Sighup", "Crash"};
  return kNames[static_cast<int>(p.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, TextHostEnding, ::testing::Values(Ending::CtrlC, Ending::Escape, Ending::Sigterm, Ending::Sighup, Ending::Crash),
                         EndingName);

// A key's escape sequence (an arrow) is not Escape.
TEST_F(TextHostTest, AnArrowKeyDoesNotEndTheProgram) {
  int master = -1;
  const auto args = Args();
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) Exec(args);
  std::string out;
  ASSERT_TRUE(ReadUntil(master, out, [](const std::string& s) { return Shows(s, "4/4 active", 80, 24); })) << out;
  ASSERT_EQ(write(master, "\x1b[A", 3), 3);
  // The program is still there to take the q that follows, and ends normally on it.
  ASSERT_EQ(write(master, "q", 1), 1);
  ReadUntil(master, out, [](const std::string&) { return false; }, 5000);
  close(master);
  EXPECT_EQ(WaitExit(pid), 0);
  ExpectNormalEnd();
}

// A smaller terminal gets a cleared screen laid out for it: fewer rows and the count of the others.
TEST_F(TextHostTest, AResizedTerminalIsRedrawnForItsNewSize) {
  int master = -1;
  pid_t pid = -1;
  std::string out;
  ASSERT_NO_FATAL_FAILURE(StartInTerminal(master, pid, out));
  EXPECT_EQ(out.find("more"), std::string::npos);
  winsize ws{};
  ws.ws_row = 5;
  ws.ws_col = 40;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);  // the terminal sends SIGWINCH
  const std::size_t before = out.size();
  // The screen after the resize: cleared, the count of the others above the status, five lines
  // and no more.
  ASSERT_TRUE(ReadUntil(master, out, [&](const std::string& s) {
    const std::size_t clear = s.find("\x1b[2J", before);
    return clear != std::string::npos && ScreenOf(s.substr(clear), 40, 5)[3].find("+2 more") != std::string::npos;
  })) << out.substr(before);
  const auto screen = ScreenOf(out.substr(out.find("\x1b[2J", before)), 40, 5);
  EXPECT_EQ(screen[4].rfind("/4 active"), 1u) << screen[4];
  EXPECT_EQ(out.find("\x1b[6;", before), std::string::npos) << "nothing below the fifth line";
  ASSERT_EQ(write(master, "q", 1), 1);
  ReadUntil(master, out, [](const std::string&) { return false; }, 5000);
  close(master);
  EXPECT_EQ(WaitExit(pid), 0);
}

// Every row can be reached (End on a terminal that shows two), and Enter shows the selected network
// alone: its name, its signal as a big number and one chart column a scan; Escape returns.
TEST_F(TextHostTest, EndReachesTheLastRowAndEnterShowsItAloneUntilEscape) {
  int master = -1;
  pid_t pid = -1;
  std::string out;
  ASSERT_NO_FATAL_FAILURE(StartInTerminal(master, pid, out));
  winsize ws{};
  ws.ws_row = 5;
  ws.ws_col = 100;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
  ASSERT_EQ(write(master, "\x1b[F", 3), 3);  // End
  std::size_t from = out.size();
  auto screen = [&](int height) {
    const std::size_t clear = out.rfind("\x1b[2J");
    return ScreenOf(out.substr(clear == std::string::npos || clear < from ? from : clear), 100, height);
  };
  ASSERT_TRUE(ReadUntil(master, out, [&](const std::string&) { return screen(5)[3].find("2 above") != std::string::npos; }))
      << screen(5)[3];
  const std::string last = screen(5)[2];
  ASSERT_GE(last.size(), 12u);
  const std::string name = last.substr(2, last.find("  ", 2) - 2);
  ws.ws_row = 14;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
  ASSERT_EQ(write(master, "\r", 1), 1);
  from = out.size();
  // The chart's first column comes with the next scan: a block character on its bottom line.
  ASSERT_TRUE(ReadUntil(master, out, [&](const std::string&) {
    const auto s = screen(14);
    return s[0] == "  " + name + std::string(98 - name.size(), ' ') && s[12].find("\u2588") != std::string::npos;
  })) << ::testing::PrintToString(screen(14));
  const auto alone = screen(14);
  EXPECT_NE(alone[13].find("Esc: back to the list"), std::string::npos) << alone[13];
  EXPECT_EQ(alone[12].rfind("-100 ", 0), 0u) << alone[12];
  ASSERT_EQ(write(master, "\x1b", 1), 1);
  from = out.size();
  ASSERT_TRUE(ReadUntil(master, out, [&](const std::string&) { return screen(14)[0].find("Name") != std::string::npos; }));
  ASSERT_EQ(write(master, "q", 1), 1);
  ReadUntil(master, out, [](const std::string&) { return false; }, 5000);
  close(master);
  EXPECT_EQ(WaitExit(pid), 0);
  ExpectNormalEnd();
}

// Ctrl-S is a key like any other: the list goes on changing (the fading network going out of
// range), and q still ends the program.
TEST_F(TextHostTest, CtrlSDoesNotStopTheTerminal) {
  int master = -1;
  pid_t pid = -1;
  std::string out;
  ASSERT_NO_FATAL_FAILURE(StartInTerminal(master, pid, out));
  ASSERT_EQ(write(master, "\x13", 1), 1);
  const std::size_t before = out.size();
  EXPECT_TRUE(ReadUntil(master, out, [&](const std::string& s) { return s.size() > before && Shows(s, "3/4 active"); }));
  ASSERT_EQ(write(master, "q", 1), 1);
  ReadUntil(master, out, [](const std::string&) { return false; }, 5000);
  close(master);
  EXPECT_EQ(WaitExit(pid), 0);
  ExpectNormalEnd();
}

// The number of scans whose list had networks, as the trace tells them.
int ScansRead(const std::string& trace) {
  static const std::regex scanned("received [1-9][0-9]* entries");
  return static_cast<int>(std::distance(std::sregex_iterator(trace.begin(), trace.end(), scanned), std::sregex_iterator()));
}

// A terminal whose output is stopped (as by a terminal's own Ctrl-S, or a stalled connection) takes
// no more: the program goes on scanning, and SIGTERM ends it normally, with the terminal's modes put
// back, instead of leaving it blocked in a write until SIGKILL.
TEST_F(TextHostTest, AStoppedTerminalDoesNotKeepSigtermFromEndingTheProgram) {
  int master = -1, slave = -1, err[2];
  winsize ws{};
  ws.ws_row = 12;
  ws.ws_col = 100;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  ASSERT_EQ(pipe(err), 0);
  const auto args = Args({"--trace"});
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(err[1], 2);
    Exec(args);
  }
  close(err[1]);
  std::string out, trace;
  ASSERT_TRUE(ReadUntil(master, out, [](const std::string& s) { return Shows(s, "4/4 active"); })) << out;
  ASSERT_EQ(tcflow(slave, TCOOFF), 0);
  // Two scans later each has changed the list, so the program has had screens to write.
  const int scans = ScansRead(trace);
  ASSERT_TRUE(ReadUntil(err[0], trace, [&](const std::string& t) { return ScansRead(t) >= scans + 3; })) << trace;
  kill(pid, SIGTERM);
  ReadUntil(err[0], trace, [](const std::string&) { return false; }, 5000);
  EXPECT_EQ(WaitExit(pid, 3000), 0);
  termios after{};
  ASSERT_EQ(tcgetattr(master, &after), 0);
  EXPECT_TRUE(after.c_lflag & ECHO);
  close(slave);
  close(master);
  close(err[0]);
  ExpectNormalEnd();
}

// The same with standard error on that terminal and a message to print there at the end (a square
// screen is warned of): what the stopped terminal cannot take does not keep the export from
// being written.
TEST_F(TextHostTest, AStoppedTerminalDoesNotKeepTheEndsMessagesFromEndingTheProgram) {
  int master = -1;
  pid_t pid = -1;
  std::string out;
  ASSERT_NO_FATAL_FAILURE(StartInTerminal(master, pid, out, {"--screen", "320x320"}));
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  ASSERT_EQ(tcflow(slave, TCOOFF), 0);
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid, 3000), 0);
  close(slave);
  close(master);
  ExpectNormalEnd();
}

// ---- a pipe, and neither a terminal nor a pipe -------------------------------------------------

struct Spawned {
  pid_t pid = -1;
  int out = -1;  // the program's standard output
  int err = -1;  // its standard error
};

// With `pipeBytes`, the output pipe holds that many bytes (at least a page).
Spawned SpawnPiped(const std::vector<std::string>& args, int pipeBytes = 0) {
  int out[2], err[2];
  Spawned s;
  if (pipe(out) != 0 || pipe(err) != 0) return s;
  if (pipeBytes > 0 && fcntl(out[1], F_SETPIPE_SZ, pipeBytes) < 0) return s;
  s.pid = fork();
  if (s.pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    setsid();  // no controlling terminal
    Exec(args);
  }
  close(out[1]);
  close(err[1]);
  s.out = out[0];
  s.err = err[0];
  return s;
}

// The blocks of the piped form: rows of tab-separated cells, each block ended by a blank line.
std::vector<std::vector<std::vector<std::string>>> Blocks(const std::string& text) {
  std::vector<std::vector<std::vector<std::string>>> blocks(1);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      blocks.emplace_back();
      continue;
    }
    blocks.back().push_back(Split(line, std::regex("\t")));
  }
  blocks.pop_back();  // after the last blank line
  return blocks;
}

TEST_F(TextHostTest, ThePipedFormWritesTheRowsOfTheListAsAHeadlessDumpShowsThem) {
  // The headless run on virtual time: a dump every 100 ms, to find the moment the rows first come.
  std::string script;
  for (int i = 1; i <= 30; ++i) script += "wait 100\ndump d" + std::to_string(i) + ".json\n";
  const RunResult r = Run(FERNWICK_APP, script + "ok\n", "--radio sim:" + Path("street.json"));
  ASSERT_EQ(r.code, 0) << r.errors;
  // The list's moments: its rows whenever their first eight cells changed. The times (the last two
  // cells) are the device clock's here and the machine's in the piped run, so they are left out
  // of the moments and compared by their form.
  using Moment = std::vector<std::vector<std::string>>;
  auto addMoment = [](std::vector<Moment>& moments, Moment rows) {
    for (auto& row : rows) row.resize(std::min<std::size_t>(row.size(), 8));
    if (!rows.empty() && (moments.empty() || moments.back() != rows)) moments.push_back(std::move(rows));
  };
  std::vector<Moment> dumped;
  for (int i = 1; i <= 30; ++i) {
    const json d = ReadJson(dir_ / ("d" + std::to_string(i) + ".json"));
    const json* list = Find(d, "class", "SysListView32");
    ASSERT_NE(list, nullptr);
    addMoment(dumped, (*list)["rows"].get<Moment>());
  }
  ASSERT_EQ(dumped.size(), 2u) << "all four networks, then Fading out of range";
  fs::remove(dir_ / "Fernwick.txt");
  std::ofstream(dir_ / "registry.reg", std::ios::binary) << kRegistry;

  // The same scenario on real time into a pipe, until a block shows Fading gone, and one more.
  const Spawned s = SpawnPiped(Args({"--text"}));
  ASSERT_GT(s.pid, 0);
  std::string text;
  ASSERT_TRUE(ReadUntil(s.out, text, [](const std::string& t) {
    const auto gone = t.find("-----");
    const auto end = gone == std::string::npos ? gone : t.find("\n\n", gone);
    return end != std::string::npos && t.find("\n\n", end + 2) != std::string::npos;
  })) << text;
  kill(s.pid, SIGTERM);
  ReadUntil(s.out, text, [](const std::string&) { return false; }, 5000);
  EXPECT_EQ(WaitExit(s.pid), 0);
  close(s.out);
  close(s.err);
  ExpectNormalEnd();

  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no escape sequences";
  const auto blocks = Blocks(text);
  ASSERT_GE(blocks.size(), 2u) << text;
  const std::regex date(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)");
  std::vector<Moment> piped;
  for (const auto& block : blocks) {
    for (const auto& row : block) {
      ASSERT_EQ(row.size(), 10u) << text;
      EXPECT_TRUE(std::regex_match(row[8], date) && std::regex_match(row[9], date)) << row[8] << " " << row[9];
    }
    addMoment(piped, block);
  }
  // The same moments in the same order, each the same rows in the same order with the same cells.
  EXPECT_EQ(piped, dumped) << text;
  // A block also comes when only the times changed: the last after Fading went is the same moment
  // as the one before it, with the last-seen times moved on.
  ASSERT_GE(blocks.size(), 3u) << text;
  const auto& last = blocks[blocks.size() - 1];
  const auto& before = blocks[blocks.size() - 2];
  EXPECT_NE(last, before);
  EXPECT_NE(last[0][9], before[0][9]);
}

// Whole blocks only: each of ten tab-separated cells a row, each block ended by a blank line.
void ExpectWholeBlocks(const std::string& text) {
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n") << text.substr(text.size() - 200);
  for (const auto& block : Blocks(text))
    for (const auto& row : block) EXPECT_EQ(row.size(), 10u) << text;
}

// A pipe nobody reads fills; the program goes on scanning, drops the blocks that do not fit whole,
// writes the next one that fits once the reader reads again, and SIGTERM ends it normally.
TEST_F(TextHostTest, APipeNobodyReadsDropsWholeBlocksAndDoesNotKeepSigtermFromEndingTheProgram) {
  // Thirty networks: a block of about 3 KB, so that a pipe of 4 KB holds one and not two.
  nlohmann::json street = json::parse(kStreet);
  for (int i = 0; i < 26; ++i) {
    char bssid[18];
    std::snprintf(bssid, sizeof bssid, "00:13:37:00:00:%02x", i);
    street["networks"].push_back({{"bssid", bssid}, {"ssid", "Street-" + std::to_string(i)}, {"band", "2.4"},
                                  {"channel", 1 + i % 11}, {"security", "wpa2"}, {"signal", -40 - i}});
  }
  std::ofstream(dir_ / "street.json") << street.dump();
  const Spawned s = SpawnPiped(Args({"--text", "--trace"}), 4096);
  ASSERT_GT(s.pid, 0);
  std::string trace;
  ASSERT_TRUE(ReadUntil(s.err, trace, [](const std::string& t) { return ScansRead(t) >= 4; })) << trace;
  // What the pipe holds: the first block, and not the later ones queued behind it (one more may
  // come while it is read).
  std::string text;
  for (pollfd p{s.out, POLLIN, 0}; poll(&p, 1, 0) > 0;) {
    char buf[8192];
    const ssize_t n = read(s.out, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ExpectWholeBlocks(text);
  const auto held = Blocks(text);
  ASSERT_GE(held.size(), 1u);
  EXPECT_LE(held.size(), 2u);
  EXPECT_EQ(held[0].size(), 30u);
  // Read again, the pipe gets the next block whole.
  std::string next;
  ASSERT_TRUE(ReadUntil(s.out, next, [](const std::string& t) { return t.find("\n\n") != std::string::npos; }));
  ExpectWholeBlocks(next);
  // Stalled again for three scans.
  const int seen = ScansRead(trace);
  ASSERT_TRUE(ReadUntil(s.err, trace, [&](const std::string& t) { return ScansRead(t) >= seen + 3; })) << trace;
  kill(s.pid, SIGTERM);
  ReadUntil(s.err, trace, [](const std::string&) { return false; }, 5000);
  EXPECT_EQ(WaitExit(s.pid, 3000), 0);
  ReadUntil(s.out, next, [](const std::string&) { return false; }, 1000);
  ExpectWholeBlocks(next);
  close(s.out);
  close(s.err);
  EXPECT_EQ(ExportLines(dir_ / "Fernwick.txt").size(), 31u) << "a heading and thirty records";
}

// `fernwick --text | head`: the program ends as soon as its reader has gone, not at its next write
// (which comes after the next scan), and normally.
TEST_F(TextHostTest, AReaderThatGoesAwayEndsTheProgramAtOnce) {
  // Scans 1.5 s apart: the end must come long before the next.
  std::ofstream(dir_ / "registry.reg", std::ios::binary)
      << "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Fernwick]\r\n\"ScanSpeed\"=dword:00000003\r\n";
  const Spawned s = SpawnPiped(Args({"--text", "--trace"}));
  ASSERT_GT(s.pid, 0);
  std::string text, trace;
  ASSERT_TRUE(ReadUntil(s.out, text, [](const std::string& t) { return t.find("\n\n") != std::string::npos; })) << text;
  ReadUntil(s.err, trace, [](const std::string&) { return false; }, 50);
  const int scans = ScansRead(trace);
  EXPECT_EQ(scans, 1) << "the first block comes with the first scan that found networks";
  close(s.out);
  ReadUntil(s.err, trace, [](const std::string&) { return false; }, 5000);
  EXPECT_EQ(WaitExit(s.pid), 0);
  EXPECT_EQ(ScansRead(trace), scans) << "ended before another scan";
  close(s.err);
  EXPECT_EQ(ExportLines(dir_ / "Fernwick.txt").size(), 4u) << "a heading and the three networks left by then";
  EXPECT_NE(ReadText(dir_ / "registry.reg").find("\"ScanSpeed\"=dword:00000003"), std::string::npos);
}

TEST_F(TextHostTest, WithNeitherTerminalNorDisplayNorScriptItScansUntilASignalEndsIt) {
  // The trace says when a scan's list was read: the table takes it in the same step, so a signal
  // after that line finds every network in the table.
  const Spawned s = SpawnPiped(Args({"--trace"}));
  ASSERT_GT(s.pid, 0);
  std::string errors;
  ASSERT_TRUE(ReadUntil(s.err, errors, [](const std::string& e) { return e.find("scanning until") != std::string::npos; }))
      << errors;
  static const std::regex scanned("received [1-9][0-9]* entries");
  ASSERT_TRUE(ReadUntil(s.err, errors, [](const std::string& e) { return std::regex_search(e, scanned); })) << errors;
  // Stopped as a service manager does.
  kill(s.pid, SIGTERM);
  ReadUntil(s.err, errors, [](const std::string&) { return false; }, 5000);  // to its end: a full pipe would hold it
  std::string out;
  ReadUntil(s.out, out, [](const std::string&) { return false; }, 5000);
  EXPECT_EQ(WaitExit(s.pid), 0);
  EXPECT_EQ(out, "") << "it writes nothing";
  close(s.out);
  close(s.err);
  ExpectNormalEnd();
}

TEST_F(TextHostTest, TextAndAScriptDoNotGoTogether) {
  std::ofstream(dir_ / "script.txt") << "ok\n";
  for (const char* other : {"--headless", "--script"}) {
    const std::string cmd = Shell(Args({"--text", other})) + (std::string(other) == "--script" ? Path("script.txt") : "") +
                            " </dev/null >/dev/null 2>" + Path("err.txt");
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2) << other;
    EXPECT_NE(ReadText(dir_ / "err.txt").find("--text"), std::string::npos) << other;
  }
}

}  // namespace
