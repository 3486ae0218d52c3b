// Reading the driver's list in tests: the entries of an NDIS_802_11_BSSID_LIST_EX, walked by their
// Length, each with its elements; a list that runs short fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ndis/ndis.h"

struct ListEntry {
  NDIS_WLAN_BSSID_EX head;
  std::vector<BYTE> ies;
};

inline std::vector<ListEntry> ListEntries(const std::vector<BYTE>& list) {
  std::vector<ListEntry> out;
  ULONG items = 0;
  EXPECT_GE(list.size(), 4u);
  if (list.size() < 4) return out;
  std::memcpy(&items, list.data(), 4);
  std::size_t pos = 4;
  for (ULONG i = 0; i < items; ++i) {
    ListEntry e;
    EXPECT_LE(pos + NDIS_WLAN_BSSID_EX_FIXED, list.size());
    if (pos + NDIS_WLAN_BSSID_EX_FIXED > list.size()) break;
    std::memcpy(&e.head, list.data() + pos, NDIS_WLAN_BSSID_EX_FIXED);
    EXPECT_LE(pos + e.head.Length, list.size());
    if (pos + e.head.Length > list.size() || pos + NDIS_WLAN_BSSID_EX_FIXED + e.head.IELength > list.size()) break;
    e.ies.assign(list.begin() + static_cast<long>(pos + NDIS_WLAN_BSSID_EX_FIXED),
                 list.begin() + static_cast<long>(pos + NDIS_WLAN_BSSID_EX_FIXED + e.head.IELength));
    out.push_back(std::move(e));
    pos += out.back().head.Length;
  }
  EXPECT_EQ(pos, list.size());
  return out;
}
