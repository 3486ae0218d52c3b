// The driver's list of networks as radio sources build it: whole while it fits, and in a flood the
// networks heard last, as many as fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

#include "platform/base/trace.h"
#include "platform/ndis/bsslist.h"
#include "tests/platform/ndis/list_entries.h"

namespace {

// The address's last two bytes number the networks here.
unsigned Index(const ListEntry& e) { return static_cast<unsigned>(e.head.MacAddress[4] << 8 | e.head.MacAddress[5]); }

class HeardList : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTraceSink([this](std::string_view line) { traces.emplace_back(line); });
    SetTraceEnabled(true);
  }
  void TearDown() override {
    SetTraceEnabled(false);
    SetTraceSink(nullptr);
  }

  // Networks with 100 bytes of elements; heard at index / 1000, their signals spread over 60 dB,
  // some in the driver's upper-half form.
  static std::vector<BssDescription> Networks(unsigned count) {
    std::vector<BssDescription> n(count);
    for (unsigned i = 0; i < count; ++i) {
      n[i].bssid = {0x02, 0, 0, 0, static_cast<BYTE>(i >> 8), static_cast<BYTE>(i)};
      const LONG dbm = -30 - static_cast<LONG>(i * 7 % 60);
      n[i].rssi = i % 5 ? dbm : static_cast<LONG>(static_cast<ULONG>(dbm) << 16);
      n[i].ies.assign(100, 0);
    }
    return n;
  }
  static std::vector<HeardBss> Heard(const std::vector<BssDescription>& n) {
    std::vector<HeardBss> heard;
    for (unsigned i = 0; i < n.size(); ++i) heard.push_back({&n[i], static_cast<long long>(i / 1000)});
    return heard;
  }

  std::vector<std::string> traces;
};

TEST_F(HeardList, AListThatFitsKeepsEveryNetworkInItsOrder) {
  const auto networks = Networks(3000);
  auto heard = Heard(networks);
  EXPECT_EQ(EncodeHeardBssidList(heard, "Source"), EncodeBssidList(networks));
  EXPECT_TRUE(traces.empty());
}

TEST_F(HeardList, AFloodListsThoseHeardLastAndTheStrongestAmongThem) {
  const auto networks = Networks(12000);
  auto heard = Heard(networks);
  const auto list = EncodeHeardBssidList(heard, "Source");
  EXPECT_LE(list.size(), kMaxBssidListBytes);
  const std::size_t fit = (kMaxBssidListBytes - 4) / 216;  // 116 fixed bytes and 100 of elements
  const auto entries = ListEntries(list);
  ASSERT_EQ(entries.size(), fit);
  // The ranking worked out here: later second first, then the stronger signal, then the source's order.
  auto dbm = [&](unsigned i) {
    const LONG raw = networks[i].rssi;
    return i % 5 ? raw : static_cast<LONG>(static_cast<SHORT>(static_cast<ULONG>(raw) >> 16));
  };
  std::vector<unsigned> ranked(networks.size());
  for (unsigned i = 0; i < ranked.size(); ++i) ranked[i] = i;
  std::stable_sort(ranked.begin(), ranked.end(), [&](unsigned a, unsigned b) {
    return std::make_tuple(a / 1000, dbm(a)) > std::make_tuple(b / 1000, dbm(b));
  });
  for (std::size_t k = 0; k < fit; ++k) {
    ASSERT_EQ(Index(entries[k]), ranked[k]) << k;
    EXPECT_EQ(entries[k].head.Rssi, networks[ranked[k]].rssi) << "the raw field as the source gave it";
  }
  EXPECT_EQ(Index(entries.front()) / 1000, 11u);
  EXPECT_EQ(traces, std::vector<std::string>{
                        "Source: 12000 networks do not fit the adapter's list of " + std::to_string(kMaxBssidListBytes) +
                        " bytes; it holds the " +
                        std::to_string(fit) + " heard last, the strongest first among those heard together"});
}

}  // namespace
