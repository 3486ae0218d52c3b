#include "src/wifi/WifiVarn.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/devices.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/ndis/ndis.h"

namespace {

constexpr DWORD kDriverAccess = 0xC0000000;  // read and write
constexpr DWORD kDriverShare = 3;            // read and write
constexpr DWORD kUioAttributes = 0x40000080;
constexpr DWORD kNdsAttributes = 0x80;

constexpr DWORD kListBufferSize = 8192;
// A dense place may need more; past this the driver's answer is not believed.
constexpr DWORD kMaxListBufferSize = NDIS_BSSID_LIST_MAX_ANSWER;
constexpr DWORD kAdapterNamesSize = NDIS_ADAPTER_NAMES_MAX_ANSWER;

// Names that are never wireless, compared in this order.
constexpr const char16_t* kExcludedAdapters[] = {u"ASYNCMAC1", u"IRSIR1", u"L2TP1",      u"PPTP1",
                                                 u"RNDISFN1",  u"WWAN1",  u"XSC1_IRDA1"};

// Element identifiers (IEEE 802.11-2020, 9.4.2.1): RSN (9.4.2.24) and vendor specific (9.4.2.25).
constexpr BYTE kEidRsn = 48;
constexpr BYTE kEidVendor = 221;
// The WPA element is the vendor element of the Microsoft OUI with type 1.
constexpr BYTE kWpaOuiType[4] = {0x00, 0x50, 0xF2, 0x01};

template <typename T>
T ReadAt(const BYTE* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Writes the request head: the OID and the adapter's name.
void WriteHead(BYTE* request, NDIS_OID oid, LPCWSTR adapterName) {
  std::memcpy(request + offsetof(NDISUIO_QUERY_OID, Oid), &oid, sizeof oid);
  std::memcpy(request + offsetof(NDISUIO_QUERY_OID, ptcDeviceName), &adapterName, sizeof adapterName);
}

LONG DecodeRssi(ULONG raw) {
  // Some drivers give the signal in the upper half with the lower half zero.
  if ((raw & 0xFFFF) == 0 && (raw >> 24) == 0xFF) return static_cast<SHORT>(raw >> 16);
  return static_cast<LONG>(raw);
}

ULONG DecodeChannel(ULONG dsConfig) {
  if (dsConfig <= 14) return dsConfig;
  const ULONG mhz = dsConfig / 1000;
  if (mhz == 2484) return 14;
  if (mhz >= 5000 && mhz <= 5925) return (mhz - 5000) / 5;
  if (mhz == 5935) return 2;  // the 6 GHz band's one channel below its 20 MHz grid
  if (mhz >= 5955 && mhz <= 7115) return (mhz - 5950) / 5;
  return (dsConfig - 2407000) / 5000;
}


// The name field (32 bytes, always present): its length, up to the first zero and at most n bytes,
// and, when those bytes are all ASCII, the name as UTF-16 in out with the rest of out's 33 units
// cleared. A name with any other byte leaves out untouched and returns false.
bool ReadAsciiName(const BYTE* ssid, std::size_t n, WCHAR* out, std::size_t& length) {
#if defined(__SSE2__)
  // Sixteen bytes at a time: the zero and high-bit tests give one bit a byte, and the widening
  // interleaves the kept bytes with zeros.
  const __m128i none = _mm_setzero_si128();
  __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ssid));
  __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ssid + 16));
  const auto zeros = static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, none))) |
                     (static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, none))) << 16);
  const auto nonAscii = static_cast<std::uint64_t>(_mm_movemask_epi8(low)) |
                        (static_cast<std::uint64_t>(_mm_movemask_epi8(high)) << 16);
  length = std::min<std::size_t>(n, static_cast<std::size_t>(std::countr_zero(zeros | (1ULL << 32))));
  if (nonAscii & ((1ULL << length) - 1)) return false;
  const __m128i limit = _mm_set1_epi8(static_cast<char>(length));
  low = _mm_and_si128(low, _mm_cmplt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), limit));
  high = _mm_and_si128(
      high, _mm_cmplt_epi8(_mm_setr_epi8(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31), limit));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(low, none));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(low, none));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpacklo_epi8(high, none));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 24), _mm_unpackhi_epi8(high, none));
#else
  length = 0;
  while (length < n && ssid[length] != 0) ++length;
  for (std::size_t i = 0; i < length; ++i)
    if (ssid[i] >= 0x80) return false;
  for (std::size_t i = 0; i < 32; ++i) out[i] = i < length ? ssid[i] : 0;
#endif
  out[32] = 0;
  return true;
}

// Each element: identifier, length L, L bytes. Empty elements and those of 254 or 255 bytes are as
// valid as any; one reaching past the end ends the walk. The walk follows a pointer, so that each
// step waits on one load and one add. The last WPA or RSN element decides. Made twice, traced and
// untraced, so that the plain walk tests nothing per step.
template <bool kTraced>
int WalkElements(const BYTE* ies, DWORD length) {
  int result = 0;
  const BYTE* p = ies + NDIS_802_11_FIXED_IES_LENGTH;
  const BYTE* const end = ies + length;
  while (end - p >= 2) {
    const BYTE id = p[0];
    const std::size_t size = std::size_t{2} + p[1];
    if constexpr (kTraced)
      Trace("%s: looping. Pos: %08x, ielen: %08x, End: %08x", "CWifiVarn::GetAuthModeFromIEs",
            static_cast<DWORD>(p - ies), static_cast<DWORD>(size), length);
    if (size > static_cast<std::size_t>(end - p)) break;
    if (id == kEidVendor) {
      if (size - 2 >= 4 && std::memcmp(p + 2, kWpaOuiType, 4) == 0) result = Ndis802_11AuthModeWPA;
    } else if (id == kEidRsn && size > 2) {
      result = Ndis802_11AuthModeWPA2;  // an empty element says nothing
    }
    p += size;
  }
  return result;
}

// The security the elements announce, or -1 when they are too short for the fixed fields.
template <bool kTraced>
int AuthMode(const BYTE* ies, DWORD length) {
  if (length < NDIS_802_11_FIXED_IES_LENGTH) return -1;
  return WalkElements<kTraced>(ies, length);
}

// The decoding, made twice like the walk: traced, and with no trace at all.
template <bool kTraced>
DWORD DecodeList(const BYTE* list, DWORD bytes, SCAN_ENTRY* entries, DWORD maxEntries) {
  static constexpr const char* kName = "CWifiVarn::GetBSSIDs";
  if (!list || !entries || bytes < sizeof(ULONG)) {
    if constexpr (kTraced)
      Trace("%s: received %d entries.", kName, 0);
    return 0;
  }
  const DWORD items = std::min<DWORD>(ReadAt<ULONG>(list), maxEntries);
  if constexpr (kTraced)
    Trace("%s: received %d entries.", kName, static_cast<int>(items));
  DWORD pos = sizeof(ULONG);
  DWORD decoded = 0;
  while (decoded < items) {
    // An entry must hold its fixed part and lie within the returned bytes; a Length that says
    // otherwise ends the walk with what was decoded so far.
    if (bytes - pos < NDIS_WLAN_BSSID_EX_FIXED) break;
    const BYTE* e = list + pos;
    const ULONG length = ReadAt<ULONG>(e + offsetof(NDIS_WLAN_BSSID_EX, Length));
    if (length < NDIS_WLAN_BSSID_EX_FIXED || length > bytes - pos) break;
    if constexpr (kTraced)
      Trace("%s: processing entry: %d of %d", kName, static_cast<int>(decoded + 1), static_cast<int>(items));

    SCAN_ENTRY& out = entries[decoded];
    std::memcpy(out.MacAddress, e + offsetof(NDIS_WLAN_BSSID_EX, MacAddress), 6);

    // The name: at most n bytes, n being SsidLength when 1 to 31 and 32 otherwise, up to the first zero.
    const BYTE* ssid = e + offsetof(NDIS_WLAN_BSSID_EX, Ssid) + offsetof(NDIS_802_11_SSID, Ssid);
    const ULONG ssidLength = ReadAt<ULONG>(e + offsetof(NDIS_WLAN_BSSID_EX, Ssid));
    const std::size_t n = (ssidLength >= 1 && ssidLength <= 31) ? ssidLength : 32;
    std::size_t nameLength = 0;
    // Plain ASCII, nearly every name, converts byte for byte; anything else goes through the code page.
    if (!ReadAsciiName(ssid, n, out.Ssid, nameLength)) {
      std::memset(out.Ssid, 0, sizeof out.Ssid);
      const int chars = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(ssid),
                                            static_cast<int>(nameLength), out.Ssid, 32);
      out.Ssid[std::clamp(chars, 0, 32)] = 0;
    }
    if (out.Ssid[0] == 0) {
      // "NoName-" and the six address bytes in lower-case hexadecimal.
      static constexpr char16_t kPrefix[] = u"NoName-";
      static constexpr char16_t kHex[] = u"0123456789abcdef";
      std::copy(kPrefix, kPrefix + 7, out.Ssid);
      for (int i = 0; i < 6; ++i) {
        out.Ssid[7 + 2 * i] = kHex[out.MacAddress[i] >> 4];
        out.Ssid[8 + 2 * i] = kHex[out.MacAddress[i] & 0x0F];
      }
      out.Ssid[19] = 0;
    }

    out.Rssi = DecodeRssi(ReadAt<ULONG>(e + offsetof(NDIS_WLAN_BSSID_EX, Rssi)));
    out.Channel = DecodeChannel(ReadAt<ULONG>(e + offsetof(NDIS_WLAN_BSSID_EX, Configuration) +
                                              offsetof(NDIS_802_11_CONFIGURATION, DSConfig)));
    out.Security = ReadAt<ULONG>(e + offsetof(NDIS_WLAN_BSSID_EX, Privacy));
    out.InfrastructureMode = ReadAt<ULONG>(e + offsetof(NDIS_WLAN_BSSID_EX, InfrastructureMode));
    const BYTE* mac = out.MacAddress;
    if constexpr (kTraced)
      Trace("%s: Current MAC is %02x%02x%02x%02x%02x%02x", kName, mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);

    // Elements claiming more than their entry holds are cut to the entry.
    const DWORD ieLength =
        std::min<DWORD>(ReadAt<ULONG>(e + offsetof(NDIS_WLAN_BSSID_EX, IELength)), length - NDIS_WLAN_BSSID_EX_FIXED);
    if (ieLength != 0) {
      if constexpr (kTraced)
        Trace("%s: GetAuthMode starting: ie_len: %d", kName, static_cast<int>(ieLength));
      const int mode = AuthMode<kTraced>(e + NDIS_WLAN_BSSID_EX_FIXED, ieLength);
      if constexpr (kTraced)
        Trace("%s: GetAuthMode result: ", kName);
      if (mode > 0) out.Security = static_cast<DWORD>(mode);
    }
    if constexpr (kTraced)
      Trace("%s: processed one entry.", kName);
    pos += length;
    ++decoded;
  }
  return decoded;
}

}  // namespace

CWifiVarn::CWifiVarn() : m_listBuffer(kListBufferSize) {
  InitializeCriticalSection(&m_cs);
  OpenDriver();
}

CWifiVarn::~CWifiVarn() {
  if (m_hDriver) CloseDriver();
  DeleteCriticalSection(&m_cs);
}

bool CWifiVarn::OpenDriver() {
  static const char* const kName = "CWifiVarn::OpenDriver";
  if (m_hDriver) {
    Trace("%s: driver already opened!", kName);
    return true;
  }
  HANDLE h = CreateFile(u"UIO1:", kDriverAccess, kDriverShare, nullptr, OPEN_EXISTING, kUioAttributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Trace("%s: failed to open NDISUIO driver. Err: %d", kName, static_cast<int>(GetLastError()));
    return false;
  }
  m_hDriver = h;
  Trace("%s: opened NDISUIO driver ok.", kName);
  return true;
}

void CWifiVarn::CloseDriver() {
  if (m_hDriver) CloseHandle(m_hDriver);
  m_hDriver = nullptr;
  Trace("%s: closing driver.", "CWifiVarn::CloseDriver");
}

bool CWifiVarn::IsWireless(LPCWSTR adapterName) {
  static const char* const kName = "CWifiVarn::IsWireless";
  Trace("%s starting...", kName);
  const std::u16string_view name = adapterName ? std::u16string_view(adapterName) : std::u16string_view();
  if (WideCompareNoCase(name, u"TIACXWLN1") == 0 || WideCompareNoCase(name, u"TNETWLN1") == 0) {
    Trace("adapter %S is hardcoded to be wireless", adapterName);
    return true;
  }
  alignas(NDISUIO_QUERY_OID) BYTE request[sizeof(NDISUIO_QUERY_OID)] = {};
  WriteHead(request, OID_GEN_PHYSICAL_MEDIUM, adapterName);
  DWORD returned = 0;
  if (!DeviceIoControl(m_hDriver, IOCTL_NDISUIO_QUERY_OID_VALUE, request, sizeof request, request, sizeof request,
                       &returned, nullptr)) {
    Trace("%s: cannot query adapter %S phys medium. Err: %d", kName, adapterName, static_cast<int>(GetLastError()));
    return false;
  }
  const ULONG medium = ReadAt<ULONG>(request + NDISUIO_REQUEST_HEAD);
  if (medium == NdisPhysicalMediumWirelessLan) {
    Trace("%s: adapter %S is wireless.", kName, adapterName);
    return true;
  }
  Trace("%s: adapter %S is not wireless.", kName, adapterName);
  return false;
}

bool CWifiVarn::GetAdapters(LPWSTR list, DWORD& size) {
  static const char* const kName = "CWifiVarn::GetAdapters";
  if (!list || size < 2) {
    size = 0;
    return false;
  }
  Trace("%s starting...", kName);
  EnterCriticalSection(&m_cs);
  bool result = false;
  HANDLE nds = CreateFile(u"NDS0:", kDriverAccess, kDriverShare, nullptr, OPEN_EXISTING, kNdsAttributes, nullptr);
  if (nds != INVALID_HANDLE_VALUE) {
    // Cleared first: the walk goes by the names' terminators within the whole buffer, whatever
    // byte count the service reports, and never past the buffer's end.
    WCHAR names[kAdapterNamesSize / sizeof(WCHAR)] = {};
    DWORD returned = 0;
    if (DeviceIoControl(nds, IOCTL_NDIS_GET_ADAPTER_NAMES, nullptr, 0, names, sizeof names, &returned, nullptr)) {
      constexpr std::size_t units = std::size(names);
      std::u16string accepted;
      std::size_t pos = 0;
      while (pos < units && names[pos] != 0) {
        const WCHAR* name = names + pos;
        std::size_t length = 0;
        while (pos + length < units && name[length] != 0) ++length;
        if (pos + length >= units) break;  // no terminator within the buffer
        pos += length + 1;
        Trace("%s: found adapter %S...", kName, name);
        const std::u16string_view n(name, length);
        const bool excluded = std::any_of(std::begin(kExcludedAdapters), std::end(kExcludedAdapters),
                                          [&](const char16_t* x) { return WideCompareNoCase(n, x) == 0; });
        if (excluded || !IsWireless(name)) continue;
        if (!accepted.empty()) accepted.push_back(u',');
        accepted.append(n);
        Trace("%s: adapter ok: %S...", kName, name);
      }
      // The list goes into the caller's buffer only up to its capacity, cut after a whole name.
      const std::size_t capacity = size / sizeof(WCHAR);
      if (accepted.size() + 1 > capacity) {
        const std::size_t cut = accepted.rfind(u',', capacity - 1);
        accepted.resize(cut == std::u16string::npos ? 0 : cut);
      }
      size = static_cast<DWORD>(accepted.size() * sizeof(WCHAR));
      if (!accepted.empty()) WideCopy(list, capacity, accepted);
      result = true;
    }
    CloseHandle(nds);
  }
  LeaveCriticalSection(&m_cs);
  Trace("%s finished.", kName);
  return result;
}

bool CWifiVarn::RefreshBSSIDs(LPCWSTR adapterName) {
  static const char* const kName = "CWifiVarn::RefreshBSSIDs";
  EnterCriticalSection(&m_cs);
  alignas(NDISUIO_SET_OID) BYTE request[sizeof(NDISUIO_SET_OID)] = {};
  WriteHead(request, OID_802_11_BSSID_LIST_SCAN, adapterName);
  DWORD returned = 0;
  const bool ok =
      DeviceIoControl(m_hDriver, IOCTL_NDISUIO_SET_OID_VALUE, request, sizeof request, nullptr, 0, &returned, nullptr);
  const DWORD error = GetLastError();
  LeaveCriticalSection(&m_cs);
  if (ok) Trace("%s: succeeded.", kName);
  else Trace("%s: failed. Err: %d", kName, static_cast<int>(error));
  return ok;
}

bool CWifiVarn::GetBSSIDs(LPCWSTR adapterName, SCAN_ENTRY* entries, DWORD capacity, DWORD& count) {
  return ReadBSSIDs(adapterName, entries, capacity / static_cast<DWORD>(sizeof(SCAN_ENTRY)), nullptr, count);
}

bool CWifiVarn::GetBSSIDs(LPCWSTR adapterName, std::vector<SCAN_ENTRY>& entries, DWORD& count) {
  return ReadBSSIDs(adapterName, entries.data(), static_cast<DWORD>(entries.size()), &entries, count);
}

bool CWifiVarn::ReadBSSIDs(LPCWSTR adapterName, SCAN_ENTRY* entries, DWORD slots, std::vector<SCAN_ENTRY>* growing,
                           DWORD& count) {
  static const char* const kName = "CWifiVarn::GetBSSIDs";
  if (!entries && !growing) {
    count = 0;
    Trace("%s: null pointer.", kName);
    return false;
  }
  EnterCriticalSection(&m_cs);
  DWORD returned = 0;
  bool ok = false;
  // A list too big for the buffer: grow it to the size the driver names and ask again. The grown
  // buffer is kept, so later ticks allocate nothing.
  for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
    BYTE* request = m_listBuffer.data();
    const DWORD bufferSize = static_cast<DWORD>(m_listBuffer.size());
    std::memset(request, 0, NDISUIO_REQUEST_HEAD);
    WriteHead(request, OID_802_11_BSSID_LIST, adapterName);
    returned = 0;
    ok = DeviceIoControl(m_hDriver, IOCTL_NDISUIO_QUERY_OID_VALUE, request, bufferSize, request, bufferSize,
                         &returned, nullptr);
    if (ok) break;
    const DWORD error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER || returned <= bufferSize || returned > kMaxListBufferSize) break;
    // Out of memory reads as the list not fitting: the tick fails and the lock is released below.
    try {
      m_listBuffer.resize(returned);
    } catch (const std::bad_alloc&) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      break;
    }
    SetLastError(error);
  }
  if (!ok) {
    Trace("%s: failed to get list. Err: %d", kName, static_cast<int>(GetLastError()));
    LeaveCriticalSection(&m_cs);
    return false;
  }
  const DWORD answered = std::min<DWORD>(returned, static_cast<DWORD>(m_listBuffer.size()));
  const DWORD listBytes = answered > NDISUIO_REQUEST_HEAD ? answered - NDISUIO_REQUEST_HEAD : 0;
  const BYTE* list = m_listBuffer.data() + NDISUIO_REQUEST_HEAD;
  if (growing && listBytes >= sizeof(ULONG)) {
    const DWORD items = std::min<DWORD>(ReadAt<ULONG>(list), listBytes / NDIS_WLAN_BSSID_EX_FIXED);
    if (items > slots) {
      // Out of memory leaves the buffer as it was: this read decodes what it holds.
      try {
        growing->resize(items);
      } catch (const std::bad_alloc&) {
      }
      entries = growing->data();
      slots = static_cast<DWORD>(growing->size());
    }
  }
  count = DecodeBSSIDList(list, listBytes, entries, slots);
  LeaveCriticalSection(&m_cs);
  Trace("%s: returning.", kName);
  return true;
}

DWORD CWifiVarn::DecodeBSSIDList(const BYTE* list, DWORD bytes, SCAN_ENTRY* entries, DWORD maxEntries) {
  return IsTraceEnabled() ? DecodeList<true>(list, bytes, entries, maxEntries)
                          : DecodeList<false>(list, bytes, entries, maxEntries);
}

int CWifiVarn::GetAuthModeFromIEs(const BYTE* ies, DWORD length) {
  if (!ies) return -1;
  return IsTraceEnabled() ? AuthMode<true>(ies, length) : AuthMode<false>(ies, length);
}

bool CWifiVarn::GetPreferredMACAddress(LPCWSTR adapterName, BYTE* address) {
  static const char* const kName = "CWifiVarn::GetPreferredMACAddress";
  Trace("%s starting...", kName);
  alignas(NDISUIO_QUERY_OID) BYTE request[sizeof(NDISUIO_QUERY_OID) + 6] = {};
  WriteHead(request, OID_802_11_BSSID, adapterName);
  DWORD returned = 0;
  EnterCriticalSection(&m_cs);
  const bool ok = DeviceIoControl(m_hDriver, IOCTL_NDISUIO_QUERY_OID_VALUE, request, sizeof request, request,
                                  sizeof request, &returned, nullptr);
  const DWORD error = GetLastError();
  LeaveCriticalSection(&m_cs);
  if (!ok) {
    Trace("%s finished: DeviceIoControl returned zero value. Err: %d", kName, static_cast<int>(error));
    return false;
  }
  if (returned > 0) {
    if (address) std::memcpy(address, request + NDISUIO_REQUEST_HEAD, 6);
  } else {
    Trace("DeviceIoControl returned zero bytes of data in %s", kName);
  }
  Trace("%s succeeded.", kName);
  return true;
}
