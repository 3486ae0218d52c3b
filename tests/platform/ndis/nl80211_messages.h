// nl80211 messages as the kernel sends them, built with libnl for the tests of the nl80211 source.
#pragma once

#include <linux/nl80211.h>
#include <netlink/attr.h>
#include <netlink/genl/genl.h>
#include <netlink/msg.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/ndis/nl80211/bss_message.h"

namespace nltest {

// Generic netlink hands out family ids at run time; both message builders here use this fixed one
// as the netlink message type.
constexpr int kFamily = 0x1C;

// 802.11 elements: id, length, body.
inline std::vector<BYTE> Element(BYTE id, std::vector<BYTE> body) {
  // The length is a single byte, so a body must not exceed 255 bytes.
  std::vector<BYTE> e{id, static_cast<BYTE>(body.size())};
  e.insert(e.end(), body.begin(), body.end());
  return e;
}
// An empty name still yields an element, the two bytes 0 and 0.
inline std::vector<BYTE> Ssid(const std::string& name) { return Element(0, std::vector<BYTE>(name.begin(), name.end())); }
inline std::vector<BYTE> Rsn() {
  return Element(48, {0x01, 0x00, 0x00, 0x0F, 0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F, 0xAC, 0x04, 0x01, 0x00, 0x00, 0x0F,
                      0xAC, 0x02, 0x00, 0x00});
}
// In 802.11, id 221 is shared by all vendor elements, so the leading body bytes tell them apart.
inline std::vector<BYTE> WpaVendor() { return Element(221, {0x00, 0x50, 0xF2, 0x01, 0x01, 0x00}); }
inline std::vector<BYTE> Rates() { return Element(1, {0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24}); }
// The supported rates element holds at most eight rates, which Rates() fills; further ones go into
// this element.
inline std::vector<BYTE> ExtendedRates() { return Element(50, {0x30, 0x48, 0x60, 0x6C}); }
// Joins the parts in the order given with nothing between them; an empty part leaves no trace.
inline std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One attribute of the BSS nest, with any bytes (so tests can give it the wrong size).
struct Attr {
  int type;
  std::vector<BYTE> bytes;
};
// The width of T becomes the attribute's size, so callers name it: 100 as std::uint16_t gives 2
// bytes, while a bare 100 would be an int of 4. Bytes are in host order, as netlink expects.
template <typename T>
Attr Value(int type, T v) {
  std::vector<BYTE> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return {type, b};
}

// A BSS as the kernel describes a typical access point; tests change or remove attributes.
struct BssAttrs {
  // The order here is the order of the attributes in the message.
  std::vector<Attr> attrs;
  BssAttrs& Set(Attr a) {
    // Removing first keeps one attribute per type; a replaced one moves to the end.
    Remove(a.type);
    attrs.push_back(std::move(a));
    return *this;
  }
  BssAttrs& Remove(int type) {
    // A type that is not present is no error and changes nothing.
    std::erase_if(attrs, [&](const Attr& a) { return a.type == type; });
    return *this;
  }
};

inline BssAttrs AccessPoint(std::array<BYTE, 6> bssid, const std::string& name, std::vector<BYTE> moreElements = {},
                            std::uint16_t capability = 0x0401) {
  BssAttrs b;
  // The frequency is in MHz and the signal in hundredths of a dBm, so -4200 means -42 dBm. The
  // eight bytes of the TSF all differ, so a swapped or cut value is noticeable. Extra elements
  // follow the name and rates.
  b.Set({NL80211_BSS_BSSID, std::vector<BYTE>(bssid.begin(), bssid.end())})
      .Set(Value<std::uint32_t>(NL80211_BSS_FREQUENCY, 2437))
      .Set(Value<std::uint64_t>(NL80211_BSS_TSF, 0x0102030405060708ull))
      .Set(Value<std::uint16_t>(NL80211_BSS_BEACON_INTERVAL, 100))
      .Set(Value<std::uint16_t>(NL80211_BSS_CAPABILITY, capability))
      .Set({NL80211_BSS_INFORMATION_ELEMENTS, Concat({Ssid(name), Rates(), ExtendedRates(), moreElements})})
      .Set(Value<std::int32_t>(NL80211_BSS_SIGNAL_MBM, -4200))
      .Set(Value<std::uint32_t>(NL80211_BSS_SEEN_MS_AGO, 120));
  return b;
}

// The whole message: netlink and generic heads, the interface index, the BSS nest.
inline std::vector<BYTE> ScanResultMessage(const BssAttrs& bss, std::uint32_t ifindex = 3,
                                           std::uint8_t command = NL80211_CMD_NEW_SCAN_RESULTS) {
  // An attribute's 16-bit length allows up to 65535 bytes, so the size is set well above what
  // small messages need.
  nl_msg* msg = nlmsg_alloc_size(70000);
  // The heads must come before any attribute. NLM_F_MULTI marks the message as one part of a dump.
  genlmsg_put(msg, 0, 1, kFamily, 0, NLM_F_MULTI, command, 0);
  nla_put_u32(msg, NL80211_ATTR_GENERATION, 7);
  nla_put_u32(msg, NL80211_ATTR_IFINDEX, ifindex);
  nlattr* nest = nla_nest_start(msg, NL80211_ATTR_BSS);
  // nla_put copies the bytes without checking them against the type, which lets a wrongly sized
  // attribute reach the parser.
  for (const auto& a : bss.attrs) nla_put(msg, a.type, static_cast<int>(a.bytes.size()), a.bytes.data());
  // Fills in the nest's length, so it has to follow the last inner attribute.
  nla_nest_end(msg, nest);
  const nlmsghdr* h = nlmsg_hdr(msg);
  // nlmsg_len covers the header too. The copy is made before nlmsg_free because h points into msg.
  std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(h), reinterpret_cast<const BYTE*>(h) + h->nlmsg_len);
  nlmsg_free(msg);
  return bytes;
}

inline std::vector<BYTE> InterfaceMessage(std::uint32_t ifindex, std::uint32_t type) {
  nl_msg* msg = nlmsg_alloc();
  genlmsg_put(msg, 0, 1, kFamily, 0, NLM_F_MULTI, NL80211_CMD_NEW_INTERFACE, 0);
  nla_put_u32(msg, NL80211_ATTR_IFINDEX, ifindex);
  // The terminating zero is part of the attribute.
  nla_put_string(msg, NL80211_ATTR_IFNAME, "wlan0");
  nla_put_u32(msg, NL80211_ATTR_IFTYPE, type);
  const nlmsghdr* h = nlmsg_hdr(msg);
  std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(h), reinterpret_cast<const BYTE*>(h) + h->nlmsg_len);
  nlmsg_free(msg);
  return bytes;
}

// Problems are handed over whether or not parsing succeeded, and they replace what the caller's
// vector held.
inline bool Parse(const std::vector<BYTE>& message, Nl80211Bss& bss, std::vector<std::string>* problems = nullptr) {
  std::vector<std::string> p;
  const bool ok = ParseBssMessage(message.data(), message.size(), bss, p);
  if (problems) *problems = p;
  return ok;
}

}  // namespace nltest
