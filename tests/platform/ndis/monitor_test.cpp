// Monitor mode without a radio: the source's options, the live table's rules and bound, and a
// source whose helper is missing or lacks the capability.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <thread>

#include "platform/base/trace.h"
#include "platform/ndis/helper/client.h"
#include "platform/ndis/monitor/monitor_radio.h"
#include "tests/platform/ndis/capture_frames.h"
#include "tests/platform/ndis/list_entries.h"

namespace {

// Address byte 5 -> (name, signal) of each entry of a driver list.
std::map<BYTE, std::pair<std::string, LONG>> Entries(const std::vector<BYTE>& list) {
  std::map<BYTE, std::pair<std::string, LONG>> seen;
  for (const ListEntry& e : ListEntries(list))
    seen[e.head.MacAddress[5]] = {std::string(reinterpret_cast<const char*>(e.head.Ssid.Ssid),
                                              std::min<ULONG>(e.head.Ssid.SsidLength, 32)),
                                  e.head.Rssi};
  return seen;
}

void Hear(LiveNetworks& table, const Bytes& frame, int signal, unsigned long long at) {
  RadiotapFields r;
  r.signal = signal;
  const Bytes bytes = Radiotap(frame, r);
  table.Take(bytes.data(), bytes.size(), at);
}

}  // namespace

TEST(MonitorSource, OptionsAreParsedAndCheckedWithTheirMessages) {
  struct Case {
    const char* source;
    bool ok;
    const char* interface;
    std::vector<int> channels;
    unsigned dwell;
    const char* error;
  } cases[] = {
      {"monitor:hwsim0", true, "hwsim0", {}, 250, ""},
      {"monitor:wlan0,channels=1,6,11,36", true, "wlan0", {1, 6, 11, 36}, 250, ""},
      {"monitor:wlan0,dwell=100,channels=11,1,11", true, "wlan0", {11, 1}, 100, ""},
      {"monitor:wlan0,channels=6,dwell=20", true, "wlan0", {6}, 20, ""},
      {"monitor:", false, "", {}, 0, "needs an interface name"},
      {"monitor:a-name-too-long-for-linux", false, "", {}, 0, "needs an interface name"},
      {"monitor:../x", false, "", {}, 0, "needs an interface name"},
      {"monitor:wlan0,dwell=5", false, "", {}, 0, "dwell wants milliseconds from 20 to 10000, not \"5\""},
      {"monitor:wlan0,channels=0", false, "", {}, 0, "channel numbers from 1 to 233, not \"0\""},
      {"monitor:wlan0,channels=", false, "", {}, 0, "channel numbers"},
      {"monitor:wlan0,speed=2", false, "", {}, 0, "unknown monitor option \"speed=2\""},
      {"monitor:wlan0,6", false, "", {}, 0, "unknown monitor option \"6\""},
  };
  for (const auto& c : cases) {
    MonitorOptions o;
    std::string error;
    EXPECT_EQ(ParseMonitorSource(c.source, o, error), c.ok) << c.source;
    if (c.ok) {
      EXPECT_EQ(o.interface, c.interface) << c.source;
      EXPECT_EQ(o.channels, c.channels) << c.source;
      EXPECT_EQ(o.dwellMs, c.dwell) << c.source;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.source << ": " << error;
    }
  }
  EXPECT_TRUE(IsMonitorSource("monitor:x"));
  EXPECT_FALSE(IsMonitorSource("capture:monitor:x"));
}

TEST(MonitorSource, TheLiveTableFollowsTheReplaysRules) {
  LiveNetworks table(10000);
  Hear(table, Beacon(Mac(1), "cafe"), -40, 1000);
  Hear(table, Beacon(Mac(2), ""), -70, 1100);                             // hidden
  Hear(table, Beacon(Mac(2), "back-office", 0x0011, 6, {}, 5), -71, 1200);  // its probe response
  Hear(table, Beacon(Mac(2), ""), -72, 1300);                             // hidden again
  Hear(table, Beacon(Mac(1), "cafe"), -45, 1400);
  auto seen = Entries(table.List(1500));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], (std::pair<std::string, LONG>{"cafe", -45}));         // the last signal heard
  EXPECT_EQ(seen[2], (std::pair<std::string, LONG>{"back-office", -72}));  // the name a probe told
  // Networks age out of the window; the table forgets them.
  Hear(table, Beacon(Mac(1), "cafe"), -50, 9000);
  seen = Entries(table.List(11400));
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.count(1), 1u);
  EXPECT_EQ(table.Held(), 1u);
  // A malformed frame is counted and changes nothing.
  const Bytes whole = Beacon(Mac(3), "x");
  const Bytes cut = Radiotap(Bytes(whole.begin(), whole.begin() + 30), {});
  table.Take(cut.data(), cut.size(), 11450);
  EXPECT_EQ(table.stats().malformed, 1u);
  EXPECT_EQ(Entries(table.List(11450)).size(), 1u);
}

TEST(MonitorSource, AFloodOfMadeUpAddressesIsBoundedAndTheRealNetworksStay) {
  LiveNetworks table(10000);
  // Three real networks beacon every 100 ms; between their beacons, a hundred made-up addresses a
  // millisecond, each heard once (500,000 in 5 s): more than the table holds between two sweeps.
  unsigned flood = 0;
  for (unsigned long long ms = 0; ms < 5000; ++ms) {
    if (ms % 100 == 0)
      for (BYTE n = 1; n <= 3; ++n) Hear(table, Beacon(Mac(n, 0x00), "real"), -50, ms);
    for (int i = 0; i < 100; ++i, ++flood) {
      const std::array<BYTE, 6> fake = {0x02, static_cast<BYTE>(flood >> 16), static_cast<BYTE>(flood >> 8),
                                        static_cast<BYTE>(flood), 0xEE, 0xEE};
      Hear(table, Beacon(fake, "spam"), -30, ms);
    }
    ASSERT_LE(table.Held(), LiveNetworks::kMaxNetworks);
  }
  const std::vector<ListEntry> listed = ListEntries(table.List(5000));
  EXPECT_LE(listed.size(), LiveNetworks::kMaxNetworks);
  std::size_t real = 0;
  for (const ListEntry& e : listed) real += e.head.MacAddress[0] == 0x00;
  EXPECT_EQ(real, 3u);
  EXPECT_GT(table.stats().dropped, 0u);
}

TEST(MonitorSource, WithoutTheHelperOrItsCapabilityThereIsNoAdapterAndTheMissingOneIsNamed) {
  std::vector<std::string> traces;
  SetTraceEnabled(true);
  SetTraceSink([&](std::string_view line) { traces.emplace_back(line); });
  MonitorOptions options;
  options.interface = "lo";
  {
    MonitorRadio radio(options, nullptr, "the radio helper fernwick-radio is not installed beside the program");
    EXPECT_TRUE(radio.Adapters().empty());
    EXPECT_FALSE(radio.Listening());
  }
  {
    // A helper that holds nothing: the test serves its end of the socket pair.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    struct Nothing : radio_helper::IRadioSystem {
      std::optional<radio_helper::InterfaceFacts> Interface(std::uint32_t) override { return std::nullopt; }
      bool WiphyExists(std::uint32_t) override { return false; }
      int TriggerScan(std::uint32_t) override { return 0; }
      int AddMonitor(std::uint32_t, std::uint32_t&) override { return 0; }
      int RemoveInterface(std::uint32_t) override { return 0; }
      int SetChannel(std::uint32_t, std::uint32_t) override { return 0; }
      int OpenCapture(std::uint32_t, int&) override { return 0; }
    } system;
    std::thread served([&] {
      radio_helper::RadioService service(system, 0);
      radio_helper::Serve(pair[1], service);
      close(pair[1]);
    });
    auto helper = std::make_unique<RadioHelper>(pair[0], -1, "/usr/lib/fernwick/fernwick-radio");
    ASSERT_TRUE(helper->Greet());
    {
      MonitorRadio radio(options, std::move(helper), "");
      EXPECT_TRUE(radio.Adapters().empty());
    }
    served.join();
  }
  SetTraceSink(nullptr);
  SetTraceEnabled(false);
  std::string all;
  for (const auto& t : traces) all += t + "\n";
  EXPECT_NE(all.find("MonitorRadio: lo: the radio helper fernwick-radio is not installed"), std::string::npos) << all;
  EXPECT_NE(all.find("capturing needs CAP_NET_RAW, which the radio helper lacks (no adapter); grant it with: sudo setcap "
                     "cap_net_admin,cap_net_raw+ep /usr/lib/fernwick/fernwick-radio"),
            std::string::npos)
      << all;
}
