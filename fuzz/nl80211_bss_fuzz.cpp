// Arbitrary nl80211 scan-result messages: read as a whole message, and as the contents of the BSS
// nest inside well-formed heads (so the fuzzer reaches the attributes at once). Whatever is read must
// make a driver list that the adapter object decodes within its bytes.
#include <linux/genetlink.h>
#include <linux/netlink.h>
#include <linux/nl80211.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ndis/nl80211/radio_nl80211.h"
#include "src/wifi/WifiVarn.h"

namespace {

void Check(const Nl80211Bss& bss) {
  if (bss.entry.ies.size() < NDIS_802_11_FIXED_IES_LENGTH ||
      bss.entry.ies.size() > NDIS_802_11_FIXED_IES_LENGTH + kNl80211MaxElementBytes || bss.entry.ssidLength > 32)
    std::abort();
  const std::vector<BYTE> list = BuildBssidList({bss, bss}, kNl80211FreshnessMs);
  static SCAN_ENTRY entries[4];
  const DWORD count = CWifiVarn::DecodeBSSIDList(list.data(), static_cast<DWORD>(list.size()), entries, 4);
  if (count > 1) std::abort();  // one entry per address
  if (bss.seenMsAgo.value_or(0) <= kNl80211FreshnessMs && count != 1) std::abort();
}

void ParseAndCheck(const BYTE* data, std::size_t size) {
  Nl80211Bss bss;
  std::vector<std::string> problems;
  if (ParseBssMessage(data, size, bss, problems)) Check(bss);
  Nl80211Interface i;
  ParseInterfaceMessage(data, size, i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ParseAndCheck(data, size);

  // The same bytes as the BSS nest of a scan result.
  if (size > 0xFFFF - 64) return 0;
  std::vector<BYTE> message(NLMSG_HDRLEN + GENL_HDRLEN + NLA_HDRLEN + size);
  nlmsghdr head{};
  head.nlmsg_len = static_cast<std::uint32_t>(message.size());
  head.nlmsg_type = 0x1C;
  std::memcpy(message.data(), &head, sizeof head);
  genlmsghdr generic{};
  generic.cmd = NL80211_CMD_NEW_SCAN_RESULTS;
  std::memcpy(message.data() + NLMSG_HDRLEN, &generic, sizeof generic);
  nlattr nest{};
  nest.nla_len = static_cast<std::uint16_t>(NLA_HDRLEN + size);
  nest.nla_type = NL80211_ATTR_BSS | NLA_F_NESTED;
  std::memcpy(message.data() + NLMSG_HDRLEN + GENL_HDRLEN, &nest, sizeof nest);
  if (size) std::memcpy(message.data() + NLMSG_HDRLEN + GENL_HDRLEN + NLA_HDRLEN, data, size);
  ParseAndCheck(message.data(), message.size());
  return 0;
}
