#include "src/netdata/NetworkTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/kernel/module.h"
#include "platform/kernel/oledate.h"
#include "platform/kernel/sound.h"
#include "src/netdata/RecordText.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Settings.h"

namespace {

constexpr UINT kWaveNewOpen = 200;
constexpr UINT kWaveNewSecured = 201;
constexpr LONG kIdBuckets = 17;
// Absent for over 120 s, in seconds rounded halves away from zero: the same as at least 120.5 s.
constexpr double kStaleAge = 120.5;
constexpr std::size_t kSsidMax = 32;
constexpr std::size_t kLongestPath = 32768;
constexpr char16_t kExportName[] = u"Fernwick.txt";

// The export's header: Name, Sig, Ch, Type, Sec, Best sig, Worst sig, First seen, Last seen, MAC.
constexpr int kHeaderOffsets[] = {23, 24, 25, 26, 27, 29, 30, 31, 32, 28};
constexpr int kTextPeer = 33;
constexpr int kTextAp = 34;
constexpr int kTextOpen = 36;

ULONGLONG AddressKey(const BYTE (&mac)[6]) {
  ULONGLONG key = 0;
  for (BYTE b : mac) key = (key << 8) | b;
  return key;
}

std::u16string_view SsidOf(const WCHAR (&ssid)[33]) {
  std::size_t n = 0;
  while (n < kSsidMax && ssid[n]) ++n;
  return {ssid, n};
}

// A name as UTF-8, a lone surrogate as the three bytes of its value; the bytes, or kNoRoom when
// more than `room` are needed (then `out` holds a part).
constexpr std::size_t kNoRoom = ~std::size_t{0};
std::size_t EncodeName(std::u16string_view name, BYTE* out, std::size_t room) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t c = name[i];
    if (c < 0x80) {
      if (n + 1 > room) return kNoRoom;
      out[n++] = static_cast<BYTE>(c);
      continue;
    }
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (name[++i] - 0xDC00);
    const std::size_t bytes = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (n + bytes > room) return kNoRoom;
    static constexpr BYTE kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (std::size_t k = bytes - 1; k > 0; --k) {
      out[n + k] = static_cast<BYTE>(0x80 | (c & 0x3F));
      c >>= 6;
    }
    out[n] = static_cast<BYTE>(kLead[bytes] | c);
    n += bytes;
  }
  return n;
}

// The name EncodeName wrote, at most 32 units, zero-filled to the end; its length.
std::size_t DecodeName(const BYTE* in, std::size_t n, WCHAR (&out)[33]) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < n && units < kSsidMax;) {
    const BYTE b = in[i];
    const std::size_t bytes = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + bytes > n) break;
    char32_t c = bytes == 1 ? b : b & (0x7F >> bytes);
    for (std::size_t k = 1; k < bytes; ++k) c = (c << 6) | (in[i + k] & 0x3F);
    i += bytes;
    if (c >= 0x10000) {
      if (units + 2 > kSsidMax) break;
      out[units++] = static_cast<WCHAR>(0xD800 + ((c - 0x10000) >> 10));
      out[units++] = static_cast<WCHAR>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out[units++] = static_cast<WCHAR>(c);
    }
  }
  std::fill(out + units, out + 33, u'\0');
  return units;
}

// Names come from anyone's radio: a control character would break the file's rows (tab, line feed,
// carriage return) or run in the terminal of whoever views it (escape sequences), so every C0 and
// C1 control and DEL is written as "?", as the terminal view shows them; all else stays as it is.
void AppendExportName(std::u16string& out, std::u16string_view name) {
  for (const char16_t c : name) out.push_back(c < 0x20 || (c >= 0x7F && c <= 0x9F) ? u'?' : c);
}

bool Setting(const CSettings& settings, int index, DWORD fallback) {
  DWORD value = fallback;
  settings.GetValue(index, value);
  return value != 0;
}

// The local time as an OLE automation date, whole seconds; 0 when the clock cannot be converted.
DATE Now() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  now.wMilliseconds = 0;
  DATE date = 0;
  if (!SystemTimeToVariantTime(&now, &date)) date = 0;
  return date;
}

bool FitsSignal(LONG dbm) { return dbm >= INT16_MIN && dbm <= INT16_MAX; }

bool FitsRecord(const SCAN_ENTRY& entry) {
  return FitsSignal(entry.Rssi) && entry.InfrastructureMode <= 0xFF && entry.Security <= 0xFF;
}

// Takes a sighting's mode, security and signal into a record or its wide values (which the
// caller has seen it fits); whether the mode or the security changed.
template <typename T>
bool TakeSighting(T& to, const SCAN_ENTRY& entry) {
  const bool changed = to.InfrastructureMode != entry.InfrastructureMode || to.Security != entry.Security;
  to.InfrastructureMode = static_cast<decltype(to.InfrastructureMode)>(entry.InfrastructureMode);
  to.Security = static_cast<decltype(to.Security)>(entry.Security);
  to.Rssi = static_cast<decltype(to.Rssi)>(entry.Rssi);
  if (to.Rssi > to.BestRssi) to.BestRssi = to.Rssi;
  if (to.Rssi < to.WorstRssi) to.WorstRssi = to.Rssi;
  return changed;
}

DWORD TwinHash(std::u16string_view name, DWORD security, DWORD mode) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the name, then security and mode
  for (char16_t c : name) h = (h ^ c) * 0x100000001b3ull;
  h = (h ^ security) * 0x100000001b3ull;
  h = (h ^ mode) * 0x100000001b3ull;
  return static_cast<DWORD>(h ^ (h >> 32));
}

// A hint that `p` is read soon; no effect on what the program does.
inline void Prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// How many entries ahead a walk of random places asks for them: enough to cover a miss to memory.
constexpr std::size_t kPrefetchAhead = 8;
// From this many records on, a table no longer stays in the nearer caches from one scan to the
// next, and a merge asks for its entries' places ahead; in a smaller one asking would only cost.
constexpr std::size_t kPrefetchFrom = 4096;

// Room for `size` elements, made before a change so that the change itself cannot fail. It grows
// by half at least: room for exactly one more block each time would copy the whole part at every
// block a growing table adds.
template <typename V>
void ReserveGrowing(V& v, std::size_t size) {
  if (v.capacity() < size) v.reserve(std::max(size, v.capacity() + v.capacity() / 2));
}

// A record's id with the hash of its name, security and mode.
struct KEYED_ID {
  DWORD Hash;
  LONG Id;
};

// A bit per hash of the old records' keys, in a bitmap sixteen times their number: a present record
// whose bit is clear has no old twin and need not be indexed. In the usual purge few old records
// have a present twin, so the index holds a few records instead of every present one, and both it
// and the bitmap stay in the nearer caches at any size of table.
class CKeyFilter {
 public:
  CKeyFilter(const KEYED_ID* keys, std::size_t count) {
    unsigned bits = 6;
    while ((std::size_t{1} << bits) < count * 16) ++bits;
    m_Shift = 32 - bits;
    m_Words.assign((std::size_t{1} << bits) / 64, 0);
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint32_t bit = Bit(keys[k].Hash);
      m_Words[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    }
  }

  bool MayHold(DWORD hash) const {
    const std::uint32_t bit = Bit(hash);
    return (m_Words[bit >> 6] >> (bit & 63)) & 1;
  }

 private:
  // The bit from the hash's high bits after a multiply: the index's slot takes its low bits.
  std::uint32_t Bit(DWORD hash) const { return static_cast<std::uint32_t>(hash * 0x9E3779B1u) >> m_Shift; }

  std::vector<std::uint64_t> m_Words;
  unsigned m_Shift = 0;
};

// The purge's index of the present records by name, security and mode: open addressing over a flat
// table of hashes and ids, one entry per distinct key, so a search costs the same at any size.
class CTwinIndex {
 public:
  // same(a, b): whether the records a and b are twins; asked only when their hashes are equal.
  template <typename Same>
  CTwinIndex(const KEYED_ID* present, std::size_t count, Same&& same) {
    std::size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    m_Slots.resize(capacity, {0, -1});
    m_Mask = capacity - 1;
    for (std::size_t k = 0; k < count; ++k) {
      if (k + kPrefetchAhead < count) Prefetch(present[k + kPrefetchAhead].Hash);
      const KEYED_ID& p = present[k];
      std::size_t i = p.Hash & m_Mask;
      for (; m_Slots[i].Id >= 0; i = (i + 1) & m_Mask)
        if (m_Slots[i].Hash == p.Hash && same(m_Slots[i].Id, p.Id)) break;  // a second record of a known key
      if (m_Slots[i].Id < 0) m_Slots[i] = p;
    }
  }

  void Prefetch(DWORD hash) const { ::Prefetch(&m_Slots[hash & m_Mask]); }

  // Whether a present record matches: match(id) is asked for each one whose hash is equal.
  template <typename Match>
  bool Find(DWORD hash, Match&& match) const {
    for (std::size_t i = hash & m_Mask; m_Slots[i].Id >= 0; i = (i + 1) & m_Mask)
      if (m_Slots[i].Hash == hash && match(m_Slots[i].Id)) return true;
    return false;
  }

 private:
  std::vector<KEYED_ID> m_Slots;
  std::size_t m_Mask = 0;
};

// The program's folder with its separator: the module file name cut after its last "/"; empty when
// there is none. The device's names fit in MAX_PATH; this platform's may be longer, and a cut name
// would give a wrong folder, so the buffer grows until the whole name fits.
std::u16string ProgramFolder() {
  std::u16string module(MAX_PATH, u'\0');
  DWORD length = 0;
  while (true) {
    length = GetModuleFileName(nullptr, module.data(), static_cast<DWORD>(module.size()));
    if (length < module.size() || module.size() >= kLongestPath) break;
    module.resize(module.size() * 2);
  }
  if (length == 0 || length >= module.size()) {
    Trace("%s: no module file name. Err: %d", "CNetworkTable::ExportToFile", GetLastError());
    return {};
  }
  module.resize(length);
  const std::size_t slash = module.rfind(u'/');
  if (slash == std::u16string::npos) return {};
  module.resize(slash + 1);
  return module;
}

// The export file, saved whole: a failure or another program exporting at the same moment leaves
// the earlier file or a complete new one, never a part.
class CExportFile {
 public:
  explicit CExportFile(const std::u16string& target) : m_File(target) {
    if (!m_File.IsOpen())
      Trace("%s: cannot create a file beside %S. Err: %d", "CNetworkTable::ExportToFile", m_File.Target().c_str(),
            GetLastError());
  }
  CExportFile(const CExportFile&) = delete;
  CExportFile& operator=(const CExportFile&) = delete;

  bool IsOpen() const { return m_File.IsOpen(); }

  bool Write(std::u16string_view text) {
    static_assert(std::endian::native == std::endian::little, "the file is UTF-16 little-endian");
    if (m_File.Write(text.data(), static_cast<DWORD>(text.size() * sizeof(char16_t)))) return true;
    Trace("%s: write failed. Err: %d", "CNetworkTable::ExportToFile", GetLastError());
    return false;
  }

  bool Commit() {
    if (m_File.Commit()) return true;
    Trace("%s: cannot replace %S. Err: %d", "CNetworkTable::ExportToFile", m_File.Target().c_str(), GetLastError());
    return false;
  }

 private:
  SafeSaveFile m_File;
};

// A RAII hold of the table's critical section.
class CLock {
 public:
  explicit CLock(CRITICAL_SECTION& cs) : m_Cs(cs) { EnterCriticalSection(&m_Cs); }
  ~CLock() { LeaveCriticalSection(&m_Cs); }
  CLock(const CLock&) = delete;
  CLock& operator=(const CLock&) = delete;

 private:
  CRITICAL_SECTION& m_Cs;
};

}  // namespace

CNetworkTable::CNetworkTable(CSettings& settings, const CLanguageStrings& languages)
    : m_Settings(settings), m_Languages(languages) {
  InitializeCriticalSection(&m_Lock);
}

CNetworkTable::~CNetworkTable() {
  ExportToFile();
  RemoveAll();
  DeleteCriticalSection(&m_Lock);
}

CNetworkTable::VALUES CNetworkTable::WideValues(LONG id) const {
  const auto wide = m_Wide.find(id);
  return wide != m_Wide.end() ? wide->second : VALUES{};
}

bool CNetworkTable::SetValues(LONG id, const VALUES& values) {
  RECORD& r = Record(id);
  if (FitsSignal(values.Rssi) && FitsSignal(values.BestRssi) && FitsSignal(values.WorstRssi) &&
      values.InfrastructureMode <= 0xFF && values.Security <= 0xFF) {
    if (r.Wide) m_Wide.erase(id);
    r.Wide = 0;
    r.Rssi = static_cast<std::int16_t>(values.Rssi);
    r.BestRssi = static_cast<std::int16_t>(values.BestRssi);
    r.WorstRssi = static_cast<std::int16_t>(values.WorstRssi);
    r.InfrastructureMode = static_cast<BYTE>(values.InfrastructureMode);
    r.Security = static_cast<BYTE>(values.Security);
    return true;
  }
  try {
    m_Wide[id] = values;
  } catch (const std::bad_alloc&) {
    return false;
  }
  r.Wide = 1;
  return true;
}

void CNetworkTable::Summarize(LONG id, std::u16string_view name) {
  const VALUES v = Values(id);
  BYTE flags = kExists;
  if (v.Security != 0) flags |= kSecured;
  if (v.InfrastructureMode != 1) flags |= kNotAccessPoint;
  SUMMARY& summary = Summary(id);
  summary.Flags = flags;
  summary.TwinHash = TwinHash(name, v.Security, v.InfrastructureMode);
}

bool CNetworkTable::SetName(LONG id, std::u16string_view name, bool& changed) {
  RECORD& r = Record(id);
  BYTE bytes[kNameBytes];
  const std::size_t length = EncodeName(name, bytes, kNameBytes);
  if (length != kNoRoom) {
    changed = r.NameLength != length || std::memcmp(r.Name, bytes, length) != 0;
    if (r.NameLength == kLongName) m_LongNames.erase(id);
    std::memcpy(r.Name, bytes, length);
    r.NameLength = static_cast<BYTE>(length);
    return true;
  }
  try {
    std::u16string& kept = m_LongNames[id];
    changed = r.NameLength != kLongName || kept != name;
    kept.assign(name);
  } catch (const std::bad_alloc&) {
    changed = false;
    return false;
  }
  r.NameLength = kLongName;
  return true;
}

std::u16string_view CNetworkTable::NameOf(LONG id, WCHAR (&buffer)[33]) const {
  const RECORD& r = Record(id);
  if (r.NameLength == kLongName) {
    const auto name = m_LongNames.find(id);
    return name == m_LongNames.end() ? std::u16string_view{} : std::u16string_view{name->second};
  }
  return {buffer, DecodeName(r.Name, r.NameLength, buffer)};
}

bool CNetworkTable::SameName(LONG a, LONG b) const {
  const RECORD& ra = Record(a);
  const RECORD& rb = Record(b);
  if (ra.NameLength != rb.NameLength) return false;
  if (ra.NameLength != kLongName) return std::memcmp(ra.Name, rb.Name, ra.NameLength) == 0;
  const auto na = m_LongNames.find(a);
  const auto nb = m_LongNames.find(b);
  return na != m_LongNames.end() && nb != m_LongNames.end() && na->second == nb->second;
}

void CNetworkTable::ToInfo(LONG id, NETWORK_INFO& info) const {
  const RECORD& r = Record(id);
  NETWORK_INFO out{};
  std::memcpy(out.MacAddress, r.MacAddress, sizeof out.MacAddress);
  const std::u16string_view name = NameOf(id, out.Ssid);
  if (name.data() != out.Ssid) {
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(std::min(name.size(), kSsidMax)), out.Ssid);
    std::fill(out.Ssid + std::min(name.size(), kSsidMax), out.Ssid + 33, u'\0');
  }
  const VALUES v = Values(id);
  out.Rssi = v.Rssi;
  out.Channel = r.Channel;
  out.InfrastructureMode = v.InfrastructureMode;
  out.Security = v.Security;
  out.Id = id;
  out.Active = IsActive(id) ? 1 : 0;
  out.FirstSeen = FirstSeen(id);
  out.LastSeen = r.LastSeen;
  out.BestRssi = v.BestRssi;
  out.WorstRssi = v.WorstRssi;
  info = out;
}

bool CNetworkTable::IsStale(LONG id, DATE now) const {
  return (now - Record(id).LastSeen) * 86400.0 >= kStaleAge;
}

template <typename F>
void CNetworkTable::ForEachId(F&& visit) const {
  const LONG groups = (m_NextId + 15) / 16;  // ids 16g to 16g + 15 form group g, in bucket g mod 17
  for (LONG bucket = 0; bucket < kIdBuckets && bucket < groups; ++bucket) {
    for (LONG g = bucket + (groups - 1 - bucket) / 17 * 17; g >= 0; g -= 17) {
      // A group of 16 never straddles two blocks; a released block has no records.
      if (!m_Blocks[static_cast<std::size_t>(16 * g) >> kBlockShift]) continue;
      const SUMMARY* group = &Summary(16 * g);
      for (LONG id = std::min(16 * g + 15, m_NextId - 1); id >= 16 * g; --id)
        if (group[id - 16 * g].Flags & kExists) visit(id);
    }
  }
}

void CNetworkTable::AskSummaries(const BLOCK& block) {
  const auto* bytes = reinterpret_cast<const BYTE*>(block.Summaries);
  for (std::size_t k = 0; k < sizeof block.Summaries; k += 64) Prefetch(bytes + k);
}

DWORD CNetworkTable::TagOf(ULONGLONG address) {
  return static_cast<DWORD>((address * 0x9E3779B97F4A7C15ull) >> 32);  // Fibonacci hashing's high half
}

void CNetworkTable::AskSlot(DWORD tag) const { Prefetch(&m_Index[Home(tag)]); }

LONG CNetworkTable::AskRecord(DWORD tag) const {
  const std::size_t mask = m_Index.size() - 1;
  for (std::size_t i = Home(tag); m_Index[i].Id >= 0; i = (i + 1) & mask) {
    if (m_Index[i].Tag != tag) continue;
    Prefetch(&Record(m_Index[i].Id));
    return m_Index[i].Id;
  }
  return -1;
}

LONG CNetworkTable::FindId(ULONGLONG address, DWORD tag) const {
  if (m_IndexCount == 0) return -1;
  const std::size_t mask = m_Index.size() - 1;
  for (std::size_t i = Home(tag);; i = (i + 1) & mask) {
    const SLOT slot = m_Index[i];
    if (slot.Id < 0) return -1;
    if (slot.Tag == tag && AddressKey(Record(slot.Id).MacAddress) == address) return slot.Id;
  }
}

bool CNetworkTable::ReserveIndex(std::size_t count) {
  // At most four fifths full: a search reads a line of slots or two, and a record only where
  // the tag matches.
  if (count * 5 <= m_Index.size() * 4) return true;
  unsigned bits = std::max(m_IndexBits, 4u);
  while ((std::size_t{1} << bits) * 4 < count * 5) ++bits;
  std::vector<SLOT> old;
  try {
    old.assign(std::size_t{1} << bits, SLOT{-1, 0});
  } catch (const std::bad_alloc&) {
    return false;
  }
  old.swap(m_Index);
  m_IndexBits = bits;
  const std::size_t mask = m_Index.size() - 1;
  for (const SLOT& slot : old) {
    if (slot.Id < 0) continue;
    std::size_t i = Home(slot.Tag);
    while (m_Index[i].Id >= 0) i = (i + 1) & mask;
    m_Index[i] = slot;
  }
  return true;
}

void CNetworkTable::InsertId(LONG id, ULONGLONG address) {
  const std::size_t mask = m_Index.size() - 1;
  const DWORD tag = TagOf(address);
  std::size_t i = Home(tag);
  while (m_Index[i].Id >= 0) i = (i + 1) & mask;
  m_Index[i] = SLOT{id, tag};
  ++m_IndexCount;
}

void CNetworkTable::EraseId(ULONGLONG address) {
  if (m_IndexCount == 0) return;
  const std::size_t mask = m_Index.size() - 1;
  const DWORD tag = TagOf(address);
  std::size_t i = Home(tag);
  while (m_Index[i].Id >= 0 && (m_Index[i].Tag != tag || AddressKey(Record(m_Index[i].Id).MacAddress) != address))
    i = (i + 1) & mask;
  if (m_Index[i].Id < 0) return;
  // Backward shift: later entries of the run move up unless their home lies after the hole.
  for (std::size_t j = (i + 1) & mask; m_Index[j].Id >= 0; j = (j + 1) & mask) {
    if (((j - Home(m_Index[j].Tag)) & mask) >= ((j - i) & mask)) {
      m_Index[i] = m_Index[j];
      i = j;
    }
  }
  m_Index[i].Id = -1;
  --m_IndexCount;
}

bool CNetworkTable::AddRecord(const SCAN_ENTRY& entry, ULONGLONG address, DATE now) {
  const auto block = static_cast<std::size_t>(m_NextId) >> kBlockShift;
  try {
    if (block == m_Blocks.size()) {
      ReserveGrowing(m_BlockLive, m_Blocks.size() + 1);
      ReserveGrowing(m_Present, m_Present.size() + kBlockSize / 64);
      m_Blocks.push_back(std::make_unique<BLOCK>());  // zeroed: every place empty
      m_BlockLive.push_back(0);
      m_Present.resize(m_Present.size() + kBlockSize / 64);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!ReserveIndex(m_IndexCount + 1)) return false;
  const LONG id = m_NextId;
  RECORD& r = Record(id);
  r = RECORD{};
  if (!SetValues(id, {entry.Rssi, entry.Rssi, entry.Rssi, entry.InfrastructureMode, entry.Security})) return false;
  const std::u16string_view name = SsidOf(entry.Ssid);
  bool named = false;
  if (!SetName(id, name, named)) {
    if (r.Wide) m_Wide.erase(id);
    return false;
  }
  r.Channel = entry.Channel;
  std::memcpy(r.MacAddress, entry.MacAddress, sizeof r.MacAddress);
  FirstSeen(id) = r.LastSeen = now;
  ++m_NextId;
  ++m_BlockLive[block];
  InsertId(id, address);
  Summarize(id, name);
  MarkFound(id);
  return true;
}

void CNetworkTable::MergeScan(const SCAN_ENTRY* entries, DWORD count) {
  const bool hideWep = Setting(m_Settings, CSettings::HideWEP, 0);
  const bool hidePeer = Setting(m_Settings, CSettings::HidePeer, 0);
  const bool soundOff = Setting(m_Settings, CSettings::SoundOff, 1);
  CLock lock(m_Lock);
  m_LastIndex = -1;
  // Every record goes absent: the last merge's finds lose their bits, or all bits at once when
  // they were more than the words that hold them (the first scan after a large one).
  if (m_FoundLost || m_Found.size() > m_Present.size())
    std::fill(m_Present.begin(), m_Present.end(), 0);
  else
    for (const LONG id : m_Found) m_Present[static_cast<std::size_t>(id) >> 6] &= ~(std::uint64_t{1} << (id & 63));
  m_Found.clear();
  m_ActiveCount = 0;
  // A scan finds at most one record an entry; the list of one far larger scan is not kept.
  if (m_Found.capacity() > 2 * std::size_t{count} + 1024) std::vector<LONG>().swap(m_Found);
  try {
    m_Found.reserve(entries ? count : 0);
    m_FoundLost = false;
  } catch (const std::bad_alloc&) {
    m_FoundLost = true;
  }
  if (!entries) return;
  const DATE now = Now();  // one moment for the whole scan
  // In a large table an entry's index slot, record and summary lie far apart and far from the
  // last entry's: the slots are asked for two strides ahead and the records one stride ahead, so
  // that the misses of several entries overlap instead of following one another.
  const bool prefetch = m_IndexCount >= kPrefetchFrom;
  // Each entry's address and tag are made once, two strides ahead, and the id its record was
  // asked for under one stride ahead: the search then reads that record alone. An entry added
  // between (a network listed twice) or a tag shared with another address is searched afresh.
  struct AHEAD {
    ULONGLONG Address;
    DWORD Tag;
    LONG Id;
  };
  constexpr DWORD kRing = 4 * kPrefetchAhead;
  AHEAD ahead[kRing];
  const auto askSlot = [&](DWORD j) {
    if (j >= count) return;
    AHEAD& a = ahead[j % kRing];
    a.Address = AddressKey(entries[j].MacAddress);
    a.Tag = TagOf(a.Address);
    a.Id = -1;
    AskSlot(a.Tag);
  };
  const auto askRecord = [&](DWORD j) {
    if (j < count) ahead[j % kRing].Id = AskRecord(ahead[j % kRing].Tag);
  };
  if (prefetch) {
    // The first strides too, all at once, so that the scan's first entries do not each wait for
    // their slot, then their record, in turn.
    for (DWORD j = 0; j < 2 * kPrefetchAhead; ++j) askSlot(j);
    for (DWORD j = 0; j < kPrefetchAhead; ++j) askRecord(j);
  }
  for (DWORD i = 0; i < count; ++i) {
    LONG found = -1;
    const SCAN_ENTRY& entry = entries[i];
    ULONGLONG address = 0;
    if (prefetch) {
      const AHEAD& a = ahead[i % kRing];
      address = a.Address;
      found = a.Id >= 0 && std::memcmp(Record(a.Id).MacAddress, entry.MacAddress, sizeof entry.MacAddress) == 0
                  ? a.Id
                  : FindId(address, a.Tag);
      askSlot(i + 2 * kPrefetchAhead);
      askRecord(i + kPrefetchAhead);
    } else {
      address = AddressKey(entry.MacAddress);
      found = FindId(address);
    }
    if (const LONG id = found; id >= 0) {
      RECORD& r = Record(id);
      if (!IsActive(id)) MarkFound(id);
      r.Channel = entry.Channel;
      // The twin hash changes only with the name, security or mode, which seldom change.
      bool changed = false;
      if (!r.Wide && FitsRecord(entry)) {
        changed = TakeSighting(r, entry);
      } else {
        VALUES v = Values(id);
        changed = TakeSighting(v, entry);
        if (!SetValues(id, v)) changed = false;  // values that do not fit, with no memory, stay as they were
      }
      const std::u16string_view name = SsidOf(entry.Ssid);
      bool renamed = false;
      const bool named = SetName(id, name, renamed);  // a long name with no memory keeps the old one
      r.LastSeen = now;
      if (changed || renamed) {
        WCHAR kept[33];
        Summarize(id, named ? name : NameOf(id, kept));
      }
      continue;
    }
    if (!AddRecord(entry, address, now)) continue;
    const bool hidden = (hideWep && entry.Security != 0) || (hidePeer && entry.InfrastructureMode != 1);
    if (!soundOff && !hidden) {
      NETWORK_INFO added;
      ToInfo(m_NextId - 1, added);
      AnnounceNewNetwork(added);
    }
  }
}

void CNetworkTable::AnnounceNewNetwork(const NETWORK_INFO& record) {
  const UINT wave = record.Security != 0 ? kWaveNewSecured : kWaveNewOpen;
  if (!PlaySound(MAKEINTRESOURCE(wave), GetModuleHandle(nullptr), SND_RESOURCE | SND_ASYNC))
    Trace("%s: cannot play wave %u. Err: %d", "CNetworkTable::AnnounceNewNetwork", wave, GetLastError());
}

bool CNetworkTable::GetById(LONG id, NETWORK_INFO& record) const {
  CLock lock(m_Lock);
  if (!Holds(id)) return false;
  ToInfo(id, record);
  return true;
}

bool CNetworkTable::GetByIndex(int index, NETWORK_INFO& record) const {
  CLock lock(m_Lock);
  if (index >= 0 && index == m_LastIndex) {
    record = m_LastInfo;
    return true;
  }
  if (index < 0 || static_cast<std::size_t>(index) >= m_Display.size()) return false;
  if (!GetById(m_Display[static_cast<std::size_t>(index)], m_LastInfo)) return false;
  m_LastIndex = index;
  record = m_LastInfo;
  return true;
}

void CNetworkTable::RebuildList(int& visibleCount, int& activeCount) {
  const bool hideWep = Setting(m_Settings, CSettings::HideWEP, 0);
  const bool hidePeer = Setting(m_Settings, CSettings::HidePeer, 0);
  const BYTE hidden = (hideWep ? kSecured : 0) | (hidePeer ? kNotAccessPoint : 0);
  CLock lock(m_Lock);
  m_LastIndex = -1;
  // One walk: present records from the front, the others from the back (then turned round and
  // moved up behind the present ones), so the list needs no second buffer. It grows by an eighth
  // when it must, not to twice its size: little slack in a large table.
  const auto records = static_cast<std::size_t>(m_IndexCount);
  if (m_Display.capacity() < records) {
    m_Display.clear();
    m_Display.reserve(records + records / 8);
  }
  m_Display.resize(records);
  LONG* const list = m_Display.data();
  std::size_t front = 0;
  std::size_t back = records;
  ForEachId([&](LONG id) {
    if (Flags(id) & hidden) return;
    if (IsActive(id))
      list[front++] = id;
    else
      list[--back] = id;
  });
  std::reverse(list + back, list + records);
  if (front != back) std::copy(list + back, list + records, list + front);
  activeCount = static_cast<int>(front);
  m_Display.resize(front + (records - back));
  visibleCount = static_cast<int>(m_Display.size());
}

void CNetworkTable::PurgeStale() {
  CLock lock(m_Lock);
  m_LastIndex = -1;
  if (m_ActiveCount == 0) return;  // no present record: nothing can have a twin
  const DATE now = Now();
  std::vector<LONG> dropped;
  try {
    // One walk of the summaries gathers the present records and the absent ones; an absent one's
    // age is read from its record only once filters have found it may have a twin. Which records
    // go does not depend on the order, so the walk follows the ids, the order the blocks are laid
    // out in.
    std::vector<KEYED_ID> present;
    std::vector<KEYED_ID> absent;
    present.reserve(m_ActiveCount);
    absent.reserve(m_IndexCount - std::min(m_IndexCount, m_ActiveCount));
    for (std::size_t b = 0; b < m_Blocks.size(); ++b) {
      if (!m_Blocks[b]) continue;
      const BLOCK& block = *m_Blocks[b];
      // The next block's summaries lie past its records, where the cache's own guess of the walk
      // does not reach in time: asked for while this block's are read.
      if (b + 1 < m_Blocks.size() && m_Blocks[b + 1]) AskSummaries(*m_Blocks[b + 1]);
      const std::size_t n = std::min(kBlockSize, static_cast<std::size_t>(m_NextId) - b * kBlockSize);
      for (std::size_t k = 0; k < n; ++k) {
        const SUMMARY& summary = block.Summaries[k];
        if (!(summary.Flags & kExists)) continue;
        const KEYED_ID key{summary.TwinHash, static_cast<LONG>(b * kBlockSize + k)};
        (IsActive(key.Id) ? present : absent).push_back(key);
      }
    }
    if (absent.empty()) return;
    const CKeyFilter filter(absent.data(), absent.size());
    present.erase(std::remove_if(present.begin(), present.end(), [&](const KEYED_ID& p) { return !filter.MayHold(p.Hash); }),
                  present.end());
    const auto same = [&](LONG a, LONG b) {
      const VALUES va = Values(a);
      const VALUES vb = Values(b);
      return va.Security == vb.Security && va.InfrastructureMode == vb.InfrastructureMode && SameName(a, b);
    };
    const CTwinIndex index(present.data(), present.size(), same);
    // The same filter the other way: the few present keys left, in a bitmap small enough for the
    // nearest cache, turn away most old records before their search of the index.
    const CKeyFilter presentKeys(present.data(), present.size());
    std::erase_if(absent, [&](const KEYED_ID& r) { return !presentKeys.MayHold(r.Hash); });
    for (std::size_t k = 0; k < absent.size(); ++k) {
      // The age and a search that finds a twin read the record, and the twin's, which lie far
      // apart in a large table.
      if (k + kPrefetchAhead < absent.size()) {
        index.Prefetch(absent[k + kPrefetchAhead].Hash);
        Prefetch(&Record(absent[k + kPrefetchAhead].Id));
      }
      const KEYED_ID& r = absent[k];
      if (IsStale(r.Id, now) && index.Find(r.Hash, [&](LONG a) { return same(a, r.Id); })) dropped.push_back(r.Id);
    }
  } catch (const std::bad_alloc&) {
    return;  // keep everything; the next purge tries again
  }
  for (LONG id : dropped) {
    EraseId(AddressKey(Record(id).MacAddress));
    if (Record(id).NameLength == kLongName) m_LongNames.erase(id);
    if (Record(id).Wide) m_Wide.erase(id);
    Flags(id) = 0;
    // A block all of whose numbers have been given and whose records are all gone goes too.
    const std::size_t block = static_cast<std::size_t>(id) >> kBlockShift;
    if (--m_BlockLive[block] == 0 && (block + 1) * kBlockSize <= static_cast<std::size_t>(m_NextId)) m_Blocks[block].reset();
  }
}

std::size_t CNetworkTable::OwnBytes() const {
  CLock lock(m_Lock);
  std::size_t bytes = m_Blocks.capacity() * sizeof(m_Blocks[0]) + m_BlockLive.capacity() * sizeof(m_BlockLive[0]) +
                      m_Present.capacity() * sizeof(m_Present[0]) + m_Found.capacity() * sizeof(LONG) +
                      m_Index.capacity() * sizeof(SLOT) + m_Display.capacity() * sizeof(LONG);
  for (const auto& block : m_Blocks) bytes += block ? sizeof(BLOCK) : 0;
  bytes += m_LongNames.bucket_count() * sizeof(void*);
  for (const auto& name : m_LongNames) bytes += sizeof name + 2 * sizeof(void*) + (name.second.capacity() + 1) * sizeof(char16_t);
  bytes += m_Wide.bucket_count() * sizeof(void*) + m_Wide.size() * (sizeof(*m_Wide.begin()) + 2 * sizeof(void*));
  return bytes;
}

void CNetworkTable::RemoveAll() {
  CLock lock(m_Lock);
  m_LastIndex = -1;
  m_Blocks.clear();
  m_BlockLive.clear();
  m_Present.clear();
  m_Found.clear();
  m_FoundLost = false;
  m_Index.clear();
  m_IndexCount = 0;
  m_IndexBits = 0;
  m_ActiveCount = 0;
  m_Display.clear();
  m_LongNames.clear();
  m_Wide.clear();
  m_NextId = 0;
}

void CNetworkTable::ExportToFile() {
  CLock lock(m_Lock);  // re-entrant; keeps a call from outside the destructor whole too
  if (m_IndexCount == 0) return;

  try {
    const std::u16string folder = ProgramFolder();
    if (folder.empty()) return;
    CExportFile file(folder + kExportName);
    if (!file.IsOpen()) return;

    // Lines are gathered into chunks: one write per chunk, never a part of a line.
    constexpr std::size_t kChunk = 16 * 1024;
    std::u16string chunk;
    chunk.reserve(kChunk + 256);
    chunk.push_back(u'\xFEFF');
    for (std::size_t i = 0; i < std::size(kHeaderOffsets); ++i) {
      chunk += m_Languages.GetString(kHeaderOffsets[i]);
      chunk += i + 1 < std::size(kHeaderOffsets) ? u"\t" : u"\r\n";
    }

    bool ok = true;
    const std::u16string& peer = m_Languages.GetString(kTextPeer);
    const std::u16string& ap = m_Languages.GetString(kTextAp);
    const std::u16string& open = m_Languages.GetString(kTextOpen);
    ForEachId([&](LONG id) {
      if (!ok) return;
      const RECORD& r = Record(id);
      const VALUES v = Values(id);
      WCHAR name[33];
      AppendExportName(chunk, NameOf(id, name));
      chunk += u'\t';
      if (IsActive(id))
        AppendNumber(chunk, v.Rssi);
      else
        chunk += u"--";
      chunk += u'\t';
      AppendNumber(chunk, static_cast<int>(r.Channel));  // "%d"
      chunk += u'\t';
      chunk += v.InfrastructureMode != 0 ? ap : peer;
      chunk += u'\t';
      switch (v.Security) {
        case 0: chunk += open; break;
        case 3: chunk += u"WPA"; break;
        case 6: chunk += u"WPA2"; break;
        default: chunk += u"WEP"; break;
      }
      chunk += u'\t';
      AppendNumber(chunk, v.BestRssi);
      chunk += u'\t';
      AppendNumber(chunk, v.WorstRssi);
      chunk += u'\t';
      AppendDate(chunk, FirstSeen(id));
      chunk += u'\t';
      AppendDate(chunk, r.LastSeen);
      chunk += u'\t';
      AppendAddress(chunk, r.MacAddress);
      chunk += u"\r\n";
      if (chunk.size() >= kChunk) {
        ok = file.Write(chunk);
        chunk.clear();
      }
    });
    if (ok && !chunk.empty()) ok = file.Write(chunk);
    if (ok) file.Commit();
  } catch (const std::bad_alloc&) {
    // Runs at exit with no one to tell: the earlier file stays, the program ends normally.
    Trace("%s: out of memory", "CNetworkTable::ExportToFile");
  }
}
