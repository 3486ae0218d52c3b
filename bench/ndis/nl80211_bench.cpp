// Reading a dump of nl80211 scan results: our parse of each message into its driver entry,
// against libnl's own parse of the same messages in the same run (genlmsg_parse, then
// nla_parse_nested of the BSS, reading the fields iw prints), the layer iw stands on.
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/platform/ndis/nl80211_messages.h"

namespace {

// A dump of 64 access points as a city street gives them: names, rates, RSN, WPA, vendor
// elements and the HT and VHT capabilities modern beacons carry (about 300 bytes of elements).
const std::vector<std::vector<BYTE>>& Dump() {
  static const std::vector<std::vector<BYTE>> messages = [] {
    std::vector<std::vector<BYTE>> out;
    for (int i = 0; i < 64; ++i) {
      const std::array<BYTE, 6> bssid = {0x02, 0x11, 0x22, 0x33, static_cast<BYTE>(i >> 8), static_cast<BYTE>(i)};
      std::vector<BYTE> ht(26, 0x1B);
      std::vector<BYTE> htInfo(22, 0x06);
      std::vector<BYTE> vht(12, 0x92);
      std::vector<BYTE> vendor(60, 0xDD);
      vendor[0] = 0x00;
      vendor[1] = 0x50;
      vendor[2] = 0xF2;
      vendor[3] = 0x04;
      const auto elements = nltest::Concat({nltest::Rsn(), nltest::Element(3, {6}), nltest::Element(5, {0, 1, 0, 0}),
                                            nltest::Element(45, ht), nltest::Element(61, htInfo),
                                            nltest::Element(191, vht), nltest::WpaVendor(), nltest::Element(221, vendor)});
      out.push_back(nltest::ScanResultMessage(nltest::AccessPoint(bssid, "street-network-" + std::to_string(i), elements)));
    }
    return out;
  }();
  return messages;
}

std::int64_t DumpBytes() {
  std::int64_t bytes = 0;
  for (const auto& m : Dump()) bytes += static_cast<std::int64_t>(m.size());
  return bytes;
}

void BM_Nl80211Parse(benchmark::State& state) {
  Nl80211Bss bss;
  std::vector<std::string> problems;
  for (auto _ : state) {
    for (const auto& m : Dump()) {
      problems.clear();
      benchmark::DoNotOptimize(ParseBssMessage(m.data(), m.size(), bss, problems));
      benchmark::DoNotOptimize(bss.entry.rssi);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Dump().size()));
  state.SetBytesProcessed(state.iterations() * DumpBytes());
}
BENCHMARK(BM_Nl80211Parse);

// What iw's scan dump handler does with each message before it prints.
void BM_LibnlParse(benchmark::State& state) {
  nla_policy policy[NL80211_BSS_MAX + 1] = {};
  policy[NL80211_BSS_TSF].type = NLA_U64;
  policy[NL80211_BSS_FREQUENCY].type = NLA_U32;
  policy[NL80211_BSS_BEACON_INTERVAL].type = NLA_U16;
  policy[NL80211_BSS_CAPABILITY].type = NLA_U16;
  policy[NL80211_BSS_SIGNAL_MBM].type = NLA_U32;
  policy[NL80211_BSS_SIGNAL_UNSPEC].type = NLA_U8;
  policy[NL80211_BSS_STATUS].type = NLA_U32;
  policy[NL80211_BSS_SEEN_MS_AGO].type = NLA_U32;
  // Netlink messages are read in place, aligned as the socket's buffer is.
  std::vector<std::vector<std::uint32_t>> aligned;
  for (const auto& m : Dump()) {
    aligned.emplace_back((m.size() + 3) / 4);
    std::memcpy(aligned.back().data(), m.data(), m.size());
  }
  for (auto _ : state) {
    for (auto& m : aligned) {
      auto* header = reinterpret_cast<nlmsghdr*>(m.data());
      nlattr* tb[NL80211_ATTR_MAX + 1];
      nlattr* bss[NL80211_BSS_MAX + 1];
      if (genlmsg_parse(header, 0, tb, NL80211_ATTR_MAX, nullptr) < 0 || !tb[NL80211_ATTR_BSS]) continue;
      if (nla_parse_nested(bss, NL80211_BSS_MAX, tb[NL80211_ATTR_BSS], policy) < 0) continue;
      if (!bss[NL80211_BSS_BSSID]) continue;
      std::uint64_t sum = *static_cast<const BYTE*>(nla_data(bss[NL80211_BSS_BSSID]));
      if (tb[NL80211_ATTR_IFINDEX]) sum += nla_get_u32(tb[NL80211_ATTR_IFINDEX]);
      if (bss[NL80211_BSS_FREQUENCY]) sum += nla_get_u32(bss[NL80211_BSS_FREQUENCY]);
      if (bss[NL80211_BSS_CAPABILITY]) sum += nla_get_u16(bss[NL80211_BSS_CAPABILITY]);
      if (bss[NL80211_BSS_BEACON_INTERVAL]) sum += nla_get_u16(bss[NL80211_BSS_BEACON_INTERVAL]);
      if (bss[NL80211_BSS_SIGNAL_MBM]) sum += nla_get_u32(bss[NL80211_BSS_SIGNAL_MBM]);
      if (bss[NL80211_BSS_SEEN_MS_AGO]) sum += nla_get_u32(bss[NL80211_BSS_SEEN_MS_AGO]);
      if (bss[NL80211_BSS_STATUS]) sum += nla_get_u32(bss[NL80211_BSS_STATUS]);
      if (bss[NL80211_BSS_INFORMATION_ELEMENTS]) sum += static_cast<std::uint64_t>(nla_len(bss[NL80211_BSS_INFORMATION_ELEMENTS]));
      benchmark::DoNotOptimize(sum);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Dump().size()));
  state.SetBytesProcessed(state.iterations() * DumpBytes());
}
BENCHMARK(BM_LibnlParse);

}  // namespace
