// The table of every network seen since it was last emptied, keyed by hardware address: merged from
// each scan, purged of stale duplicates, listed for the scanner page and written to the export file
// when the table is destroyed. Every operation holds the table's lock for its whole work; readers get
// copies only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/kernel/critsec.h"
#include "src/netdata/NetworkInfo.h"
#include "src/wifi/ScanEntry.h"

class CSettings;
class CLanguageStrings;

class CNetworkTable {
 public:
  // The settings give the filters and the sound switch at each call; the language texts give the
  // export file's words. Both must outlive the table, which exports in its destructor.
  CNetworkTable(CSettings& settings, const CLanguageStrings& languages);
  ~CNetworkTable();
  CNetworkTable(const CNetworkTable&) = delete;
  CNetworkTable& operator=(const CNetworkTable&) = delete;

  // Merges one scan's entries: every record goes absent, the networks found are updated or added,
  // and each one added is announced unless the sound is off or a filter hides it.
  void MergeScan(const SCAN_ENTRY* entries, DWORD count);
  // The record at a position of the display list; false (record untouched) when the position is
  // outside the list or its record has been purged since the last rebuild.
  bool GetByIndex(int index, NETWORK_INFO& record) const;
  bool GetById(LONG id, NETWORK_INFO& record) const;
  // Rebuilds the display list under the filters: present records first, then the others.
  void RebuildList(int& visibleCount, int& activeCount);
  // Drops absent records last seen over 120 s ago while a present record has the same name,
  // security and mode.
  void PurgeStale();
  // The bytes the table holds for its records, their index and lists (what it asked the heap for).
  std::size_t OwnBytes() const;
  void RemoveAll();
  // Writes "Fernwick.txt" in the program's folder, whole (SafeSaveFile): the old file is replaced
  // only by a complete one, a link of that name keeps its place. An empty table leaves an earlier
  // file as it is.
  void ExportToFile();

 private:
  // Per-id summary bits, so that walking the table for the display list reads one byte per record.
  enum : BYTE { kExists = 1, kSecured = 4, kNotAccessPoint = 8 };
  // Records live in fixed blocks by id (numbers are given in order and never twice), so that they
  // never move, cost no allocation each and leave at most one small block's slack; beside each
  // record its summary bits and the hash of its name, security and mode, which the walks of the
  // list and the purge read instead of the records. A purged record leaves its place empty.
  static constexpr unsigned kBlockShift = 7;
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;
  // What a walk reads of a record, in id order. A merge writes it only when a record's name,
  // security or mode changes: presence is a bit of m_Present.
  struct SUMMARY {
    DWORD TwinHash;
    BYTE Flags;
  };
  // A record as the table keeps it: what a merge reads and writes of NETWORK_INFO, in one cache
  // line. Its number is its place, its presence a bit of m_Present, its first sighting lies in the
  // block beside it. The name is UTF-8 (a lone surrogate as the three bytes of its value, so that
  // each name has bytes of its own); one whose bytes do not fit, which only names decoded from
  // bytes that were not UTF-8 can give, lies in m_LongNames. Signals, mode and security are kept
  // in the sizes real ones take; a record with one that does not fit keeps all five in m_Wide.
  static constexpr std::size_t kNameBytes = 32;
  static constexpr BYTE kLongName = 0xFF;
  struct alignas(64) RECORD {
    BYTE MacAddress[6];  // first: a search reads it
    BYTE NameLength;     // bytes of Name, or kLongName
    BYTE Wide;           // 1: the signals, mode and security lie in m_Wide
    BYTE Name[kNameBytes];
    DATE LastSeen;
    ULONG Channel;
    std::int16_t Rssi;
    std::int16_t BestRssi;
    std::int16_t WorstRssi;
    BYTE InfrastructureMode;
    BYTE Security;
  };
  static_assert(sizeof(RECORD) == 64);
  struct VALUES {
    LONG Rssi;
    LONG BestRssi;
    LONG WorstRssi;
    DWORD InfrastructureMode;
    DWORD Security;
  };
  struct BLOCK {
    RECORD Records[kBlockSize];
    SUMMARY Summaries[kBlockSize];
    DATE FirstSeen[kBlockSize];
  };

  RECORD& Record(LONG id) const {
    return m_Blocks[static_cast<std::size_t>(id) >> kBlockShift]->Records[static_cast<std::size_t>(id) & (kBlockSize - 1)];
  }
  SUMMARY& Summary(LONG id) const {
    return m_Blocks[static_cast<std::size_t>(id) >> kBlockShift]->Summaries[static_cast<std::size_t>(id) & (kBlockSize - 1)];
  }
  BYTE& Flags(LONG id) const { return Summary(id).Flags; }
  DATE& FirstSeen(LONG id) const {
    return m_Blocks[static_cast<std::size_t>(id) >> kBlockShift]->FirstSeen[static_cast<std::size_t>(id) & (kBlockSize - 1)];
  }
  VALUES Values(LONG id) const {
    const RECORD& r = Record(id);
    return r.Wide ? WideValues(id) : VALUES{r.Rssi, r.BestRssi, r.WorstRssi, r.InfrastructureMode, r.Security};
  }
  VALUES WideValues(LONG id) const;
  // Keeps the values in the record, or in m_Wide when one does not fit; false (nothing changed)
  // when m_Wide finds no memory.
  bool SetValues(LONG id, const VALUES& values);
  bool IsActive(LONG id) const {
    return (m_Present[static_cast<std::size_t>(id) >> 6] >> (static_cast<std::size_t>(id) & 63)) & 1;
  }
  // Sets the record's present bit, once a merge, and lists it for the next merge to clear.
  void MarkFound(LONG id) {
    m_Present[static_cast<std::size_t>(id) >> 6] |= std::uint64_t{1} << (static_cast<std::size_t>(id) & 63);
    if (m_Found.size() < m_Found.capacity())
      m_Found.push_back(id);
    else
      m_FoundLost = true;
    ++m_ActiveCount;
  }
  // Whether a record of that number is in the table.
  bool Holds(LONG id) const {
    return id >= 0 && id < m_NextId && m_Blocks[static_cast<std::size_t>(id) >> kBlockShift] && (Flags(id) & kExists);
  }

  // Whether the record was last seen over 120 s (rounded to the second) before `now`.
  bool IsStale(LONG id, DATE now) const;

  void AnnounceNewNetwork(const NETWORK_INFO& record);
  // Takes the next id for a record made from the entry; false (nothing changed) when memory runs out.
  bool AddRecord(const SCAN_ENTRY& entry, ULONGLONG address, DATE now);
  // Copies what the list and the purge read of a record beside it: its flags and the twin hash of
  // `name`; called when the record is made and when its name, security or mode changes.
  void Summarize(LONG id, std::u16string_view name);
  // The record's name, `changed` saying whether it differs from the last; false (the name
  // unchanged) when a long one finds no memory.
  bool SetName(LONG id, std::u16string_view name, bool& changed);
  // The record's name, decoded into `buffer` when it lies in the record.
  std::u16string_view NameOf(LONG id, WCHAR (&buffer)[33]) const;
  bool SameName(LONG a, LONG b) const;
  void ToInfo(LONG id, NETWORK_INFO& info) const;
  // Visits the id of every record in the table's enumeration order: as a hash table of 17
  // buckets, bucket (Id / 16) mod 17, buckets in order and each bucket newest (highest id) first.
  template <typename F>
  void ForEachId(F&& visit) const;

  // The address index: open addressing over ids. A slot keeps the high half of its address's
  // hash beside the id: its home slot is the tag's top bits, so the index grows without reading
  // a record, and a search reads only the record whose tag matches (a miss, none at all).
  struct SLOT {
    LONG Id;  // -1: empty
    DWORD Tag;
  };
  static DWORD TagOf(ULONGLONG address);
  std::size_t Home(DWORD tag) const { return static_cast<std::size_t>(tag >> (32 - m_IndexBits)); }
  LONG FindId(ULONGLONG address) const { return FindId(address, TagOf(address)); }
  LONG FindId(ULONGLONG address, DWORD tag) const;
  // Hints that a search for the tag comes soon: its home slot, or the record of the first slot
  // along the run with that tag, whose id it returns (-1 for none); the slots should have been
  // asked for before.
  void AskSlot(DWORD tag) const;
  LONG AskRecord(DWORD tag) const;
  static void AskSummaries(const BLOCK& block);
  bool ReserveIndex(std::size_t count);  // room for `count` ids; false when memory runs out
  void InsertId(LONG id, ULONGLONG address);
  void EraseId(ULONGLONG address);

  mutable CRITICAL_SECTION m_Lock;
  CSettings& m_Settings;
  const CLanguageStrings& m_Languages;
  // A block whose every record has been purged is released (null here): the places of networks
  // long gone cost nothing, however many came and went. m_BlockLive counts each block's records.
  std::vector<std::unique_ptr<BLOCK>> m_Blocks;
  std::vector<std::uint16_t> m_BlockLive;
  // A bit per place, set while its record was in the last merged scan, and the places the last
  // merge set, which the next one clears (all of them when that list found no memory).
  std::vector<std::uint64_t> m_Present;
  std::vector<LONG> m_Found;
  bool m_FoundLost = false;
  std::vector<SLOT> m_Index;
  std::size_t m_IndexCount = 0;
  unsigned m_IndexBits = 0;
  std::size_t m_ActiveCount = 0;  // records the last merge found
  // The display list names records by id, so a position whose record was purged reads as not found.
  std::vector<LONG> m_Display;
  // The record GetByIndex gave last, for the next call about the same position (a list asks for
  // each cell of a row in turn); every change to the table forgets it.
  mutable int m_LastIndex = -1;
  mutable NETWORK_INFO m_LastInfo{};
  std::unordered_map<LONG, std::u16string> m_LongNames;
  std::unordered_map<LONG, VALUES> m_Wide;
  LONG m_NextId = 0;
};

// The program's one network table, defined with the other global objects.
extern CNetworkTable g_NetworkTable;
