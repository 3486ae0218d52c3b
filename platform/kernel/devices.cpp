/*
 * Keeps a table of named openers and turns a device name into a handle, through which requests
 * then reach the driver's object. RegisterDevice must come before OpenDevice for a name to be
 * found. The table's mutex covers the table alone, not the drivers' own work.
 */
#include "platform/kernel/devices.h"

#include <mutex>
#include <vector>

#include "platform/base/lasterror.h"
#include "platform/base/ustring.h"

namespace {

struct Registration {
  std::u16string name;
  DeviceOpener open;
};

std::mutex g_mutex;
std::vector<Registration>& Registrations() {
  static auto* list = new std::vector<Registration>;  // never destroyed: see clock.cpp
  return *list;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

void RegisterDevice(const std::u16string& name, DeviceOpener open) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& r : Registrations()) {
    if (WideCompareNoCase(r.name, name) == 0) {
      r.open = std::move(open);
      return;
    }
  }
  Registrations().push_back({name, std::move(open)});
}

void UnregisterDevice(std::u16string_view name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& list = Registrations();
  std::erase_if(list, [&](const Registration& r) { return WideCompareNoCase(r.name, name) == 0; });
}

bool IsDeviceName(std::u16string_view n) {
  return n.size() == 5 && IsAsciiLetter(n[0]) && IsAsciiLetter(n[1]) && IsAsciiLetter(n[2]) && n[3] >= u'0' &&
         n[3] <= u'9' && n[4] == u':';
}

HANDLE OpenDevice(std::u16string_view name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  // The opener is copied under the lock and called after it is released, so it may take its time,
  // or register devices itself, without a deadlock on the table.
  DeviceOpener open;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& r : Registrations()) {
      if (WideCompareNoCase(r.name, name) == 0) open = r.open;
    }
  }
  if (!open) {
    SetLastError(ERROR_DEV_NOT_EXIST);
    return INVALID_HANDLE_VALUE;
  }
  std::shared_ptr<IDevice> device = open(access, share, disposition, flags);
  if (!device) return INVALID_HANDLE_VALUE;
  return InsertHandle(std::move(device));
}

BOOL DeviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, void*) {
  // This shared pointer keeps the object alive until the request returns, even if another thread
  // closes the handle meanwhile.
  auto object = LookupHandle(handle);
  if (!object) return FALSE;
  auto device = std::dynamic_pointer_cast<IDevice>(object);
  // The handle is valid but belongs to another kind of kernel object, such as an open file.
  if (!device) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  // Drivers get a place to store the count even when the caller passed null.
  DWORD ignored = 0;
  return device->IoControl(code, in, inSize, out, outSize, returned ? returned : &ignored);
}
