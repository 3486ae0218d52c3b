/*
 * Looks resources up by type and id in one flat table and hands out pointers into it, not copies.
 * The handle calls and the byte-view calls share one linear search, which also sets the last error
 * on a miss. Strings take one more step: the id picks a block, and the block's counted entries are
 * walked to the one wanted. The table in use can be swapped at run time.
 */
#include "platform/kernel/resources.h"

#include <atomic>
#include <algorithm>
#include <cstring>

#include "platform/base/lasterror.h"
#include "platform/base/ustring.h"

namespace {

// The table is not owned: whoever sets it keeps it alive while it, or any handle or view taken
// from it, is in use.
std::atomic<const RESOURCE_TABLE*> g_override{nullptr};

bool TypeMatches(const RESOURCE_ENTRY& e, LPCWSTR type) {
  // A numeric type matches only entries without a name. Named types compare without regard to
  // case, so u"wave" finds "WAVE".
  if (IS_INTRESOURCE(type)) return e.TypeName == nullptr && e.TypeId == reinterpret_cast<std::uintptr_t>(type);
  if (!e.TypeName) return false;
  const std::u16string wanted(type, WideLength(type));
  return WideCompareNoCase(wanted, Utf8ToUtf16(e.TypeName)) == 0;
}

const RESOURCE_ENTRY* Find(LPCWSTR name, LPCWSTR type) {
  const RESOURCE_TABLE* table = GetModuleResources();
  if (!table || !type) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if (!IS_INTRESOURCE(name)) {  // the program names its resources by number only
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
  bool typeSeen = false;
  for (std::size_t i = 0; i < table->Count; ++i) {
    const RESOURCE_ENTRY& e = table->Entries[i];
    if (!TypeMatches(e, type)) continue;
    // Remembered so that a miss can tell an unknown type from a known type that lacks this id.
    typeSeen = true;
    if (e.Id == id) return &e;
  }
  SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

}  // namespace

void SetModuleResources(const RESOURCE_TABLE* table) { g_override.store(table); }

const RESOURCE_TABLE* GetModuleResources() {
  if (const RESOURCE_TABLE* t = g_override.load()) return t;
  return &g_ModuleResources;  // null when the program has no resources linked in
}

HRSRC FindResource(HMODULE, LPCWSTR name, LPCWSTR type) {
  // The handle is the entry's own address, so the calls that take it need no second search.
  return reinterpret_cast<HRSRC>(const_cast<RESOURCE_ENTRY*>(Find(name, type)));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return const_cast<BYTE*>(reinterpret_cast<const RESOURCE_ENTRY*>(resource)->Data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? reinterpret_cast<const RESOURCE_ENTRY*>(resource)->Size : 0;
}

std::basic_string_view<BYTE> FindResourceBytes(LPCWSTR type, UINT id) {
  const RESOURCE_ENTRY* e = Find(MAKEINTRESOURCE(id), type);
  if (!e) return {};
  return {e->Data, e->Size};
}

std::u16string_view FindString(UINT id) {
  // String 37 is in block 37 / 16 + 1 = 3, as entry 37 % 16 = 5.
  const auto block = FindResourceBytes(RT_STRING, id / 16 + 1);
  if (block.empty()) return {};
  // Walk the block's 16 counted entries up to the one wanted, never past the block's end.
  std::size_t pos = 0;
  const unsigned wanted = id % 16;
  for (unsigned entry = 0; entry <= wanted; ++entry) {
    if (pos + 2 > block.size()) return {};
    const std::size_t length = block[pos] | (static_cast<std::size_t>(block[pos + 1]) << 8);
    pos += 2;
    if (pos + length * 2 > block.size()) return {};
    if (entry == wanted) {
      // The compiled table is aligned for char16_t; see tools/rcc.
      return {reinterpret_cast<const char16_t*>(block.data() + pos), length};
    }
    pos += length * 2;
  }
  return {};
}

int LoadString(HINSTANCE, UINT id, LPWSTR buffer, int max) {
  if (!buffer || max <= 0) return 0;
  const std::u16string_view s = FindString(id);
  if (s.empty()) {
    buffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  WideCopy(buffer, static_cast<std::size_t>(max), s);
  // The terminator takes one place: a string of 10 characters with max 8 returns 7.
  return static_cast<int>(std::min<std::size_t>(s.size(), static_cast<std::size_t>(max) - 1));
}
