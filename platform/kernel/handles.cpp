/*
 * Maps numeric handles to shared kernel objects in one process-wide table guarded by a mutex.
 * InsertHandle puts an object in, LookupHandle gives out a further shared reference, and
 * CloseHandle drops only the table's own. An object looked up before its handle is closed
 * therefore lives on until its last user lets go.
 */
#include "platform/kernel/handles.h"

#include <mutex>
#include <unordered_map>

#include "platform/base/lasterror.h"

namespace {

struct HandleTable {
  std::mutex mutex;
  std::uintptr_t next = 0x100;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
};

HandleTable& Table() {
  static auto* table = new HandleTable;  // never destroyed: see clock.cpp
  return *table;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  const std::uintptr_t value = t.next;
  t.next += 4;
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == t.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second;
}

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> object;
  {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Moved out before the erase, so that erasing destroys an empty pointer and no object's
    // destructor runs under the lock.
    object = std::move(it->second);
    t.objects.erase(it);
  }
  // The object is released outside the table's lock: closing a file may do I/O.
  object.reset();
  return TRUE;
}
