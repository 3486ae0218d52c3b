// The NDIS user-mode I/O driver's requests, OIDs and structures, in their documented byte layout.
// Entries of the BSSID list hold no pointers, so their layout is the same on every machine; only the
// request head grows here, because its adapter-name field is pointer-sized.
#pragma once

#include <cstddef>

#include "platform/base/wintypes.h"

using NDIS_OID = ULONG;

// Device control codes (FILE_DEVICE_NETWORK and FILE_DEVICE_PHYSICAL_NETCARD, buffered, any access).
inline constexpr DWORD IOCTL_NDISUIO_QUERY_OID_VALUE = 0x00120804;
inline constexpr DWORD IOCTL_NDISUIO_SET_OID_VALUE = 0x00120814;
inline constexpr DWORD IOCTL_NDIS_GET_ADAPTER_NAMES = 0x0017003A;
// The adapter-name service's answer takes at most this many bytes: where the names of all the
// machine's adapters take more, it holds as many whole names as fit, wireless adapters first.
inline constexpr DWORD NDIS_ADAPTER_NAMES_MAX_ANSWER = 2048;

inline constexpr NDIS_OID OID_GEN_PHYSICAL_MEDIUM = 0x00010202;
inline constexpr NDIS_OID OID_802_11_BSSID = 0x0D010101;
inline constexpr NDIS_OID OID_802_11_SSID = 0x0D010102;
inline constexpr NDIS_OID OID_802_11_BSSID_LIST_SCAN = 0x0D01011A;
inline constexpr NDIS_OID OID_802_11_BSSID_LIST = 0x0D010217;

// NDIS_PHYSICAL_MEDIUM
inline constexpr ULONG NdisPhysicalMediumUnspecified = 0;
inline constexpr ULONG NdisPhysicalMediumWirelessLan = 1;

// NDIS_802_11_NETWORK_TYPE
inline constexpr ULONG Ndis802_11FH = 0;
inline constexpr ULONG Ndis802_11DS = 1;
inline constexpr ULONG Ndis802_11OFDM5 = 2;
inline constexpr ULONG Ndis802_11OFDM24 = 3;
inline constexpr ULONG Ndis802_11Automode = 4;

// NDIS_802_11_NETWORK_INFRASTRUCTURE
inline constexpr ULONG Ndis802_11IBSS = 0;
inline constexpr ULONG Ndis802_11Infrastructure = 1;
inline constexpr ULONG Ndis802_11AutoUnknown = 2;

// NDIS_802_11_AUTHENTICATION_MODE
inline constexpr ULONG Ndis802_11AuthModeOpen = 0;
inline constexpr ULONG Ndis802_11AuthModeShared = 1;
inline constexpr ULONG Ndis802_11AuthModeWPA = 3;
inline constexpr ULONG Ndis802_11AuthModeWPA2 = 6;

using NDIS_802_11_MAC_ADDRESS = UCHAR[6];
using NDIS_802_11_RATES_EX = UCHAR[16];

struct NDIS_802_11_SSID {
  ULONG SsidLength;
  UCHAR Ssid[32];
};

struct NDIS_802_11_CONFIGURATION_FH {
  ULONG Length;
  ULONG HopPattern;
  ULONG HopSet;
  ULONG DwellTime;
};

struct NDIS_802_11_CONFIGURATION {
  ULONG Length;
  ULONG BeaconPeriod;  // Kusec
  ULONG ATIMWindow;    // Kusec
  ULONG DSConfig;      // frequency in kHz (some drivers put the channel number here)
  NDIS_802_11_CONFIGURATION_FH FHConfig;
};

struct NDIS_WLAN_BSSID_EX {
  ULONG Length;  // of the whole entry, elements included: leads to the next entry
  NDIS_802_11_MAC_ADDRESS MacAddress;
  UCHAR Reserved[2];
  NDIS_802_11_SSID Ssid;
  ULONG Privacy;
  LONG Rssi;  // dBm
  ULONG NetworkTypeInUse;
  NDIS_802_11_CONFIGURATION Configuration;
  ULONG InfrastructureMode;
  NDIS_802_11_RATES_EX SupportedRates;
  ULONG IELength;
  UCHAR IEs[1];  // fixed fields (timestamp, beacon interval, capabilities), then elements
};

struct NDIS_802_11_BSSID_LIST_EX {
  ULONG NumberOfItems;
  NDIS_WLAN_BSSID_EX Bssid[1];
};

static_assert(offsetof(NDIS_WLAN_BSSID_EX, MacAddress) == 4);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, Ssid) == 12);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, Privacy) == 48);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, Rssi) == 52);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, NetworkTypeInUse) == 56);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, Configuration) == 60);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, Configuration) + offsetof(NDIS_802_11_CONFIGURATION, DSConfig) == 72);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, InfrastructureMode) == 92);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, SupportedRates) == 96);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, IELength) == 112);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, IEs) == 116);
static_assert(offsetof(NDIS_802_11_BSSID_LIST_EX, Bssid) == 4);

// The bytes of an entry before its elements; an entry's Length is at least this.
inline constexpr DWORD NDIS_WLAN_BSSID_EX_FIXED = offsetof(NDIS_WLAN_BSSID_EX, IEs);
// The fixed fields at the start of IEs: timestamp (8), beacon interval (2), capabilities (2).
inline constexpr DWORD NDIS_802_11_FIXED_IES_LENGTH = 12;

// Request heads. The value follows the head at offsetof(..., Data); the adapter name is a wide string.
struct NDISUIO_QUERY_OID {
  NDIS_OID Oid;
  const WCHAR* ptcDeviceName;
  UCHAR Data[sizeof(ULONG)];
};

struct NDISUIO_SET_OID {
  NDIS_OID Oid;
  const WCHAR* ptcDeviceName;
  UCHAR Data[sizeof(ULONG)];
};

inline constexpr DWORD NDISUIO_REQUEST_HEAD = offsetof(NDISUIO_QUERY_OID, Data);
static_assert(offsetof(NDISUIO_SET_OID, Data) == NDISUIO_REQUEST_HEAD);

// The largest answer to a BSSID list query, its request head included: the driver's list never
// grows past it (where more networks are heard it lists those heard last), and the adapter object
// asks with no larger buffer.
inline constexpr DWORD NDIS_BSSID_LIST_MAX_ANSWER = 1024 * 1024;
