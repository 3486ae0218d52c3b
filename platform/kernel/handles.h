// The kernel's handle table: files and devices share one space of handle values. Values are never
// given twice, so a closed handle stays invalid.
#pragma once

#include <memory>

#include "platform/base/wintypes.h"

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
BOOL CloseHandle(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(LookupHandle(handle));
  return object;
}
