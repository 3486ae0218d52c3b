#include "src/netdata/NetworkTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/kernel/module.h"
#include "platform/kernel/oledate.h"
#include "platform/kernel/sound.h"
#include "src/options/LanguageStrings.h"
#include "src/options/Settings.h"

namespace {

constexpr UINT kWaveNewOpen = 200;
constexpr UINT kWaveNewSecured = 201;
constexpr double kStaleSeconds = 120;
constexpr std::size_t kSsidMax = 32;
constexpr char16_t kExportName[] = u"Fernwick.txt";
constexpr char16_t kExportTemp[] = u"Fernwick.txt.new";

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

// The name comes from anyone's radio: copy at most 32 characters and terminate it ourselves.
void CopySsid(WCHAR (&dst)[33], const WCHAR (&src)[33]) {
  const std::u16string_view name = SsidOf(src);
  std::copy(name.begin(), name.end(), dst);
  std::fill(dst + name.size(), dst + 33, u'\0');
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

// The purge's key: name, security and mode of a present record.
struct TwinKey {
  std::u16string_view Ssid;
  DWORD Security;
  DWORD Mode;
  bool operator==(const TwinKey&) const = default;
};
struct TwinHash {
  std::size_t operator()(const TwinKey& k) const {
    const std::size_t h = std::hash<std::u16string_view>{}(k.Ssid);
    return h ^ ((static_cast<std::size_t>(k.Security) << 8 | k.Mode) * 0x9E3779B97F4A7C15ull);
  }
};

// Appends printf output, which is ASCII only here (numbers and separators), to a wide line.
__attribute__((format(printf, 2, 3))) void AppendFormat(std::u16string& line, const char* format, ...) {
  char text[64];
  std::va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  for (int i = 0; i < n && i < static_cast<int>(sizeof text) - 1; ++i) line.push_back(static_cast<char16_t>(text[i]));
}

void AppendDate(std::u16string& line, DATE date) {
  SYSTEMTIME t;
  int f[6] = {-1, -1, -1, -1, -1, -1};
  if (VariantTimeToSystemTime(date, &t)) {
    f[0] = t.wYear % 1000;
    f[1] = t.wMonth;
    f[2] = t.wDay;
    f[3] = t.wHour;
    f[4] = t.wMinute;
    f[5] = t.wSecond;
  }
  AppendFormat(line, "%02d/%02d/%02d %02d:%02d:%02d\t", f[0], f[1], f[2], f[3], f[4], f[5]);
}

// The export's temporary file: closed, and removed unless it has replaced the old file.
class CExportFile {
 public:
  CExportFile(std::u16string temp, std::u16string target) : m_Temp(std::move(temp)), m_Target(std::move(target)) {
    m_File = CreateFile(m_Temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_File == INVALID_HANDLE_VALUE)
      Trace("%s: cannot create %S. Err: %d", "CNetworkTable::ExportToFile", m_Temp.c_str(), GetLastError());
  }
  ~CExportFile() {
    if (m_File != INVALID_HANDLE_VALUE) CloseHandle(m_File);
    if (!m_Committed) DeleteFile(m_Temp.c_str());
  }
  CExportFile(const CExportFile&) = delete;
  CExportFile& operator=(const CExportFile&) = delete;

  bool IsOpen() const { return m_File != INVALID_HANDLE_VALUE; }

  bool Write(std::u16string_view text) {
    static_assert(std::endian::native == std::endian::little, "the file is UTF-16 little-endian");
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(char16_t));
    DWORD written = 0;
    if (WriteFile(m_File, text.data(), bytes, &written, nullptr) && written == bytes) return true;
    Trace("%s: write failed. Err: %d", "CNetworkTable::ExportToFile", GetLastError());
    return false;
  }

  // Makes the written file durable and puts it in the old one's place in one step.
  bool Commit() {
    if (!FlushFileBuffers(m_File)) {
      Trace("%s: flush failed. Err: %d", "CNetworkTable::ExportToFile", GetLastError());
      return false;
    }
    CloseHandle(m_File);
    m_File = INVALID_HANDLE_VALUE;
    if (!MoveFileEx(m_Temp.c_str(), m_Target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      Trace("%s: cannot replace %S. Err: %d", "CNetworkTable::ExportToFile", m_Target.c_str(), GetLastError());
      return false;
    }
    m_Committed = true;
    return true;
  }

 private:
  std::u16string m_Temp;
  std::u16string m_Target;
  HANDLE m_File = INVALID_HANDLE_VALUE;
  bool m_Committed = false;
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

template <typename F>
void CNetworkTable::ForEachRecord(F&& visit) const {
  for (const auto& bucket : m_IdBuckets)
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) visit(**it);
}

bool CNetworkTable::AddRecord(std::unique_ptr<NETWORK_INFO> record, ULONGLONG address) {
  NETWORK_INFO* const p = record.get();
  auto& bucket = m_IdBuckets[static_cast<std::size_t>(p->Id / 16) % kIdBuckets];
  try {
    bucket.emplace_back();  // may throw; nothing has changed yet
  } catch (const std::bad_alloc&) {
    return false;
  }
  bucket.back() = std::move(record);
  try {
    m_ById.emplace(p->Id, p);
    m_ByAddress.emplace(address, p);
  } catch (const std::bad_alloc&) {
    m_ById.erase(p->Id);
    m_ByAddress.erase(address);
    bucket.pop_back();
    return false;
  }
  m_Active.push_back(p);  // reserved by MergeScan
  return true;
}

void CNetworkTable::MergeScan(const SCAN_ENTRY* entries, DWORD count) {
  const bool hideWep = Setting(m_Settings, CSettings::HideWEP, 0);
  const bool hidePeer = Setting(m_Settings, CSettings::HidePeer, 0);
  const bool soundOff = Setting(m_Settings, CSettings::SoundOff, 1);
  CLock lock(m_Lock);

  for (NETWORK_INFO* record : m_Active) record->Active = 0;
  m_Active.clear();
  if (!entries) return;
  try {
    m_Active.reserve(count);  // so that marking a record present below never fails
  } catch (const std::bad_alloc&) {
    return;
  }

  for (DWORD i = 0; i < count; ++i) {
    const SCAN_ENTRY& entry = entries[i];
    const ULONGLONG address = AddressKey(entry.MacAddress);
    if (auto found = m_ByAddress.find(address); found != m_ByAddress.end()) {
      NETWORK_INFO& r = *found->second;
      if (!r.Active) m_Active.push_back(&r);
      r.Active = 1;
      r.Channel = entry.Channel;
      r.InfrastructureMode = entry.InfrastructureMode;
      r.Security = entry.Security;
      r.Rssi = entry.Rssi;
      CopySsid(r.Ssid, entry.Ssid);
      if (r.Rssi > r.BestRssi) r.BestRssi = r.Rssi;
      if (r.Rssi < r.WorstRssi) r.WorstRssi = r.Rssi;
      r.LastSeen = Now();
      continue;
    }

    std::unique_ptr<NETWORK_INFO> record(new (std::nothrow) NETWORK_INFO{});
    if (!record) continue;
    record->Active = 1;
    record->Channel = entry.Channel;
    record->InfrastructureMode = entry.InfrastructureMode;
    record->Security = entry.Security;
    record->Rssi = entry.Rssi;
    std::memcpy(record->MacAddress, entry.MacAddress, sizeof record->MacAddress);
    CopySsid(record->Ssid, entry.Ssid);
    record->BestRssi = record->WorstRssi = entry.Rssi;
    record->FirstSeen = record->LastSeen = Now();
    record->Id = m_NextId;
    const NETWORK_INFO& added = *record;
    if (!AddRecord(std::move(record), address)) continue;
    ++m_NextId;
    const bool hidden = (hideWep && added.Security != 0) || (hidePeer && added.InfrastructureMode != 1);
    if (!soundOff && !hidden) AnnounceNewNetwork(added);
  }
}

void CNetworkTable::AnnounceNewNetwork(const NETWORK_INFO& record) {
  const UINT wave = record.Security != 0 ? kWaveNewSecured : kWaveNewOpen;
  if (!PlaySound(MAKEINTRESOURCE(wave), GetModuleHandle(nullptr), SND_RESOURCE | SND_ASYNC))
    Trace("%s: cannot play wave %u. Err: %d", "CNetworkTable::AnnounceNewNetwork", wave, GetLastError());
}

bool CNetworkTable::GetByIndex(int index, NETWORK_INFO& record) const {
  CLock lock(m_Lock);
  if (index < 0 || static_cast<std::size_t>(index) >= m_Display.size()) return false;
  const auto found = m_ById.find(m_Display[static_cast<std::size_t>(index)]);
  if (found == m_ById.end()) return false;
  record = *found->second;
  return true;
}

bool CNetworkTable::GetById(LONG id, NETWORK_INFO& record) const {
  CLock lock(m_Lock);
  const auto found = m_ById.find(id);
  if (found == m_ById.end()) return false;
  record = *found->second;
  return true;
}

void CNetworkTable::RebuildList(int& visibleCount, int& activeCount) {
  const bool hideWep = Setting(m_Settings, CSettings::HideWEP, 0);
  const bool hidePeer = Setting(m_Settings, CSettings::HidePeer, 0);
  CLock lock(m_Lock);
  m_Display.clear();
  m_Absent.clear();
  ForEachRecord([&](const NETWORK_INFO& r) {
    if ((hideWep && r.Security != 0) || (hidePeer && r.InfrastructureMode != 1)) return;
    (r.Active ? m_Display : m_Absent).push_back(r.Id);
  });
  activeCount = static_cast<int>(m_Display.size());
  m_Display.insert(m_Display.end(), m_Absent.begin(), m_Absent.end());
  visibleCount = static_cast<int>(m_Display.size());
}

void CNetworkTable::PurgeStale() {
  CLock lock(m_Lock);
  if (m_Active.empty()) return;  // no present record: nothing can have a twin
  const DATE now = Now();

  std::unordered_set<TwinKey, TwinHash> present;
  std::unordered_set<const NETWORK_INFO*> dropped;
  try {
    present.reserve(m_Active.size());
    for (const NETWORK_INFO* a : m_Active) present.insert({SsidOf(a->Ssid), a->Security, a->InfrastructureMode});
    ForEachRecord([&](const NETWORK_INFO& r) {
      if (r.Active || !present.contains({SsidOf(r.Ssid), r.Security, r.InfrastructureMode})) return;
      if (std::round((now - r.LastSeen) * 86400.0) > kStaleSeconds) dropped.insert(&r);
    });
  } catch (const std::bad_alloc&) {
    return;  // keep everything; the next purge tries again
  }
  if (dropped.empty()) return;

  for (const NETWORK_INFO* r : dropped) {
    m_ById.erase(r->Id);
    m_ByAddress.erase(AddressKey(r->MacAddress));
  }
  for (auto& bucket : m_IdBuckets)
    std::erase_if(bucket, [&](const std::unique_ptr<NETWORK_INFO>& r) { return dropped.contains(r.get()); });
}

void CNetworkTable::RemoveAll() {
  CLock lock(m_Lock);
  for (auto& bucket : m_IdBuckets) bucket.clear();
  m_ById.clear();
  m_ByAddress.clear();
  m_Active.clear();
  m_Display.clear();
  m_NextId = 0;
}

void CNetworkTable::ExportToFile() {
  CLock lock(m_Lock);  // re-entrant; keeps a call from outside the destructor whole too
  if (m_ById.empty()) return;

  WCHAR module[MAX_PATH];
  const DWORD length = GetModuleFileName(nullptr, module, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    // A cut name would give a wrong folder.
    Trace("%s: no module file name. Err: %d", "CNetworkTable::ExportToFile", GetLastError());
    return;
  }
  const std::u16string_view name(module, length);
  const std::size_t slash = name.rfind(u'/');
  if (slash == std::u16string_view::npos) return;
  const std::u16string folder(name.substr(0, slash + 1));

  try {
    CExportFile file(folder + kExportTemp, folder + kExportName);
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
    ForEachRecord([&](const NETWORK_INFO& r) {
      if (!ok) return;
      chunk += SsidOf(r.Ssid);
      chunk += u'\t';
      if (r.Active)
        AppendFormat(chunk, "%d\t", static_cast<int>(r.Rssi));
      else
        chunk += u"--\t";
      AppendFormat(chunk, "%d\t", static_cast<int>(r.Channel));
      chunk += r.InfrastructureMode != 0 ? ap : peer;
      chunk += u'\t';
      switch (r.Security) {
        case 0: chunk += open; break;
        case 3: chunk += u"WPA"; break;
        case 6: chunk += u"WPA2"; break;
        default: chunk += u"WEP"; break;
      }
      chunk += u'\t';
      AppendFormat(chunk, "%d\t%d\t", static_cast<int>(r.BestRssi), static_cast<int>(r.WorstRssi));
      AppendDate(chunk, r.FirstSeen);
      AppendDate(chunk, r.LastSeen);
      const BYTE* m = r.MacAddress;
      AppendFormat(chunk, "%02x-%02x-%02x-%02x-%02x-%02x\r\n", m[0], m[1], m[2], m[3], m[4], m[5]);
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
