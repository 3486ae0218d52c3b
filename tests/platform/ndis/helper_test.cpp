// The radio helper's request checking and its descriptor passing, without any privilege: a fake
// kernel behind the service, and socket pairs made in the test.
#include <gtest/gtest.h>
#include <linux/nl80211.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "platform/ndis/helper/client.h"
#include "platform/ndis/helper/protocol.h"

using namespace radio_helper;

namespace {

constexpr std::uint32_t kBoth = kCapNetAdmin | kCapNetRaw;

class FakeSystem : public IRadioSystem {
 public:
  std::map<std::uint32_t, InterfaceFacts> interfaces;
  std::vector<std::string> calls;
  std::uint32_t nextIndex = 40;
  int captureRead = -1;  // what OpenCapture hands out (a pipe's end)

  std::optional<InterfaceFacts> Interface(std::uint32_t ifindex) override {
    auto it = interfaces.find(ifindex);
    if (it == interfaces.end()) return std::nullopt;
    return it->second;
  }
  bool WiphyExists(std::uint32_t wiphy) override { return wiphy == 1; }
  int TriggerScan(std::uint32_t ifindex) override { return Note("scan", ifindex); }
  int AddMonitor(std::uint32_t wiphy, std::uint32_t& ifindex) override {
    ifindex = nextIndex++;
    interfaces[ifindex] = {true, NL80211_IFTYPE_MONITOR, wiphy, true, true};
    return Note("add", wiphy);
  }
  int RemoveInterface(std::uint32_t ifindex) override {
    interfaces.erase(ifindex);
    return Note("remove", ifindex);
  }
  int SetChannel(std::uint32_t ifindex, std::uint32_t freq) override { return Note("channel", ifindex * 10000 + freq); }
  int OpenCapture(std::uint32_t ifindex, int& fd) override {
    fd = dup(captureRead);
    return Note("capture", ifindex);
  }

 private:
  int Note(const char* what, std::uint32_t n) {
    calls.push_back(std::string(what) + " " + std::to_string(n));
    return 0;
  }
};

FakeSystem Machine() {
  FakeSystem s;
  s.interfaces[2] = {true, NL80211_IFTYPE_STATION, 1, false, true};   // wlan0
  s.interfaces[3] = {false, 0, 0, false, true};                       // eth0
  s.interfaces[4] = {false, 0, 0, true, true};                        // hwsim0: radiotap, no nl80211
  s.interfaces[5] = {true, NL80211_IFTYPE_MONITOR, 1, true, false};   // mon0, down
  s.interfaces[6] = {true, NL80211_IFTYPE_AP, 1, false, true};        // an access point's
  return s;
}

Reply Ask(RadioService& service, Op op, std::uint32_t ifindex, std::uint32_t wiphy = 0, std::uint32_t freq = 0) {
  Request r;
  r.op = static_cast<std::uint32_t>(op);
  r.ifindex = ifindex;
  r.wiphy = wiphy;
  r.freqMHz = freq;
  int fd = -1;
  Reply reply = service.Handle(&r, sizeof r, fd);
  if (fd >= 0) close(fd);
  return reply;
}

}  // namespace

TEST(RadioHelper, ChecksEveryRequestBeforeTheKernelActs) {
  struct Case {
    const char* what;
    std::uint32_t caps;
    Op op;
    std::uint32_t ifindex, wiphy, freq;
    int error;
  } cases[] = {
      {"scan on a station", kBoth, Op::TriggerScan, 2, 0, 0, 0},
      {"scan without CAP_NET_ADMIN", kCapNetRaw, Op::TriggerScan, 2, 0, 0, EPERM},
      {"scan on a wired interface", kBoth, Op::TriggerScan, 3, 0, 0, ENODEV},
      {"scan on an access point's interface", kBoth, Op::TriggerScan, 6, 0, 0, EOPNOTSUPP},
      {"scan on no interface", kBoth, Op::TriggerScan, 99, 0, 0, ENODEV},
      {"scan on index 0", kBoth, Op::TriggerScan, 0, 0, 0, ENODEV},
      {"capture on a radiotap interface", kBoth, Op::OpenCapture, 4, 0, 0, 0},
      {"capture without CAP_NET_RAW", kCapNetAdmin, Op::OpenCapture, 4, 0, 0, EPERM},
      {"capture on a station (other users' traffic)", kBoth, Op::OpenCapture, 2, 0, 0, EOPNOTSUPP},
      {"capture on a wired interface", kBoth, Op::OpenCapture, 3, 0, 0, EOPNOTSUPP},
      {"capture on a monitor that is down", kBoth, Op::OpenCapture, 5, 0, 0, ENETDOWN},
      {"channel on a monitor", kBoth, Op::SetChannel, 5, 0, 2412, 0},
      {"channel on a station", kBoth, Op::SetChannel, 2, 0, 2412, EOPNOTSUPP},
      {"channel on hwsim0 (no nl80211)", kBoth, Op::SetChannel, 4, 0, 2412, EOPNOTSUPP},
      {"channel outside the bands", kBoth, Op::SetChannel, 5, 0, 900, EINVAL},
      {"monitor on a radio", kBoth, Op::AddMonitor, 0, 1, 0, 0},
      {"monitor on no radio", kBoth, Op::AddMonitor, 0, 7, 0, ENODEV},
      {"monitor without CAP_NET_ADMIN", kCapNetRaw, Op::AddMonitor, 0, 1, 0, EPERM},
      {"removing what the helper did not add", kBoth, Op::RemoveMonitor, 5, 0, 0, EPERM},
      {"an unknown request", kBoth, static_cast<Op>(77), 2, 0, 0, EOPNOTSUPP},
      {"hello without capabilities", 0, Op::Hello, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    FakeSystem system = Machine();
    system.captureRead = STDIN_FILENO;
    RadioService service(system, c.caps);
    EXPECT_EQ(Ask(service, c.op, c.ifindex, c.wiphy, c.freq).error, c.error) << c.what;
    // A refused request never reaches the kernel.
    const std::size_t reached = c.error || c.op == Op::Hello ? 0 : 1;
    EXPECT_EQ(system.calls.size(), reached) << c.what;
  }
}

TEST(RadioHelper, RefusesRecordsOfAnotherSizeOrBuild) {
  FakeSystem system = Machine();
  RadioService service(system, kBoth);
  Request r;
  r.op = static_cast<std::uint32_t>(Op::TriggerScan);
  r.ifindex = 2;
  int fd = -1;
  EXPECT_EQ(service.Handle(&r, sizeof r - 1, fd).error, EBADMSG);
  unsigned char longer[sizeof r + 4] = {};
  std::memcpy(longer, &r, sizeof r);
  EXPECT_EQ(service.Handle(longer, sizeof longer, fd).error, EBADMSG);
  r.magic ^= 1;
  EXPECT_EQ(service.Handle(&r, sizeof r, fd).error, EPROTO);
  EXPECT_TRUE(system.calls.empty());
  EXPECT_EQ(service.Handle(&r, sizeof r, fd).value, 0u);
}

TEST(RadioHelper, RemovesOnlyTheMonitorsItAddedAndAllOfThemAtTheEnd) {
  FakeSystem system = Machine();
  {
    RadioService service(system, kBoth);
    const std::uint32_t first = Ask(service, Op::AddMonitor, 0, 1).value;
    const std::uint32_t second = Ask(service, Op::AddMonitor, 0, 1).value;
    EXPECT_NE(first, second);
    EXPECT_EQ(Ask(service, Op::RemoveMonitor, 5).error, EPERM);  // the user's own mon0
    EXPECT_EQ(Ask(service, Op::RemoveMonitor, first).error, 0);
    EXPECT_EQ(Ask(service, Op::RemoveMonitor, first).error, EPERM);  // once only
    for (std::size_t i = 1; i < RadioService::kMaxMonitors; ++i) EXPECT_EQ(Ask(service, Op::AddMonitor, 0, 1).error, 0);
    EXPECT_EQ(Ask(service, Op::AddMonitor, 0, 1).error, ENOSPC);
    EXPECT_EQ(system.interfaces.count(second), 1u);
  }
  // The program went away: every monitor the helper added is gone, the user's mon0 is not.
  for (const auto& [index, facts] : system.interfaces) EXPECT_LT(index, 40u);
  EXPECT_EQ(system.interfaces.count(5), 1u);
}

TEST(RadioHelper, PassesTheCaptureDescriptorOverTheSocketPair) {
  int pair[2], pipe_[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
  ASSERT_EQ(pipe(pipe_), 0);
  FakeSystem system = Machine();
  system.captureRead = pipe_[0];
  std::thread helper([&] {
    RadioService service(system, kCapNetRaw);
    Serve(pair[1], service);
    close(pair[1]);
  });
  {
    RadioHelper client(pair[0], -1, "fake");
    ASSERT_TRUE(client.Greet());
    EXPECT_TRUE(client.Holds(kCapNetRaw));
    EXPECT_FALSE(client.Holds(kCapNetAdmin));
    int fd = -1;
    EXPECT_EQ(client.Call(Op::OpenCapture, 4, 0, 0, nullptr, &fd), 0);
    ASSERT_GE(fd, 0);
    EXPECT_NE(fd, pipe_[0]);
    // What is written at the far end of the pipe arrives on the descriptor the helper passed.
    ASSERT_EQ(write(pipe_[1], "frame", 5), 5);
    char got[8] = {};
    EXPECT_EQ(read(fd, got, sizeof got), 5);
    EXPECT_STREQ(got, "frame");
    close(fd);
    // Refused: no descriptor comes back.
    EXPECT_EQ(client.Call(Op::OpenCapture, 2, 0, 0, nullptr, &fd), EOPNOTSUPP);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(client.Call(Op::TriggerScan, 2), EPERM);
  }
  helper.join();  // the client's end closed: the helper ended
  close(pipe_[0]);
  close(pipe_[1]);
}

TEST(RadioHelper, ExtraDescriptorsAndLongPacketsAreRefusedOnReceipt) {
  int pair[2], passed[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, passed), 0);
  // A descriptor the receiver did not ask for is closed, not left in its table: once the sender's
  // own copy closes too, the far end sees the end of the stream.
  ASSERT_TRUE(SendPacket(pair[0], "abc", 3, passed[0]));
  char buf[8];
  ASSERT_EQ(ReceivePacket(pair[1], buf, sizeof buf), 3);
  close(passed[0]);
  EXPECT_EQ(recv(passed[1], buf, sizeof buf, MSG_DONTWAIT), 0);
  close(passed[1]);
  // A packet longer than the room is an error, never a truncated record.
  ASSERT_TRUE(SendPacket(pair[0], "0123456789", 10));
  EXPECT_EQ(ReceivePacket(pair[1], buf, sizeof buf), -1);
  EXPECT_EQ(errno, EMSGSIZE);
  // The helper that is gone: the client says EPIPE, never waits.
  close(pair[1]);
  RadioHelper client(pair[0], -1, "gone");
  EXPECT_FALSE(client.Greet());
  EXPECT_EQ(client.Call(Op::TriggerScan, 2), EPIPE);
}
