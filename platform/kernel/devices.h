// Device handles: "UIO1:"-style names opened with CreateFile reach a registered device driver, and
// DeviceIoControl carries requests to it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/wintypes.h"
#include "platform/kernel/handles.h"

class IDevice : public KernelObject {
 public:
  // Handles one request. On failure returns FALSE with the last-error code set.
  virtual BOOL IoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned) = 0;
};

// Opens one handle's device object, or returns null with the last-error code set.
using DeviceOpener =
    std::function<std::shared_ptr<IDevice>(DWORD access, DWORD share, DWORD disposition, DWORD flags)>;

// Names are compared ignoring case; registering a name again replaces its driver.
void RegisterDevice(const std::u16string& name, DeviceOpener open);
void UnregisterDevice(std::u16string_view name);

// True for a device name: three letters, a digit and a colon ("UIO1:").
bool IsDeviceName(std::u16string_view name);
// Opens a registered device; ERROR_DEV_NOT_EXIST when no driver has the name.
HANDLE OpenDevice(std::u16string_view name, DWORD access, DWORD share, DWORD disposition, DWORD flags);

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, void* overlapped);
