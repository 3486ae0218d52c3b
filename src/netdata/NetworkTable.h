// The table of every network seen since it was last emptied, keyed by hardware address: merged from
// each scan, purged of stale duplicates, listed for the scanner page and written to the export file
// when the table is destroyed. Every operation holds the table's lock for its whole work; readers get
// copies only.
#pragma once

#include <memory>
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
  void RemoveAll();
  // Writes "Fernwick.txt" in the program's folder, whole (SafeSaveFile): the old file is replaced
  // only by a complete one, a link of that name keeps its place. An empty table leaves an earlier
  // file as it is.
  void ExportToFile();

 private:
  // Per-id summary bits, so that walking the table for the display list reads one byte per record.
  enum : BYTE { kExists = 1, kActive = 2, kSecured = 4, kNotAccessPoint = 8 };
  // Per-id data for the purge.
  struct AGING {
    DATE LastSeen = 0;
    DWORD TwinHash = 0;  // of name, security and mode
  };

  void AnnounceNewNetwork(const NETWORK_INFO& record);
  bool AddRecord(std::unique_ptr<NETWORK_INFO> record, ULONGLONG address);
  // Copies what the list and the purge read of a record into the arrays beside the records; called
  // after every change to a record.
  void Summarize(const NETWORK_INFO& record);
  // Visits the id of every record in the table's enumeration order: as a hash table of 17
  // buckets, bucket (Id / 16) mod 17, buckets in order and each bucket newest (highest id) first.
  template <typename F>
  void ForEachId(F&& visit) const;

  mutable CRITICAL_SECTION m_Lock;
  CSettings& m_Settings;
  const CLanguageStrings& m_Languages;
  // The id map, indexed by id (numbers are given in order and never twice): owns the records; a
  // purged record leaves an empty place. m_Flags and m_Aging run beside it, so that the walks of
  // the list and the purge read a few bytes per record, not the records.
  std::vector<std::unique_ptr<NETWORK_INFO>> m_Records;
  std::vector<BYTE> m_Flags;
  std::vector<AGING> m_Aging;
  std::unordered_map<ULONGLONG, NETWORK_INFO*> m_ByAddress;  // the six address bytes as one number
  // The ids of the records with Active 1, so that a merge clears only those, not the whole table.
  std::vector<LONG> m_Active;
  // The display list names records by id, so a position whose record was purged reads as not found.
  std::vector<LONG> m_Display;
  std::vector<LONG> m_Absent;  // scratch for RebuildList
  LONG m_NextId = 0;
};

// The program's one network table, defined with the other global objects.
extern CNetworkTable g_NetworkTable;
