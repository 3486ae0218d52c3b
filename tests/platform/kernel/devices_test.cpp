/*
 * Registers a device under a name, opens it through CreateFile like a file and sends it control
 * codes through DeviceIoControl, checking which error each kind of bad handle or name gives.
 * Registration is global, so the test that adds a device removes it again.
 */
#include <gtest/gtest.h>

#include "platform/base/lasterror.h"
#include "platform/kernel/devices.h"
#include "platform/kernel/files.h"

#include <cstring>

namespace {
class EchoDevice : public IDevice {
 public:
  // Sends the control code back as its output, which shows that the code and the buffers arrive
  // unchanged.
  BOOL IoControl(DWORD code, LPVOID, DWORD, LPVOID out, DWORD outSize, LPDWORD returned) override {
    if (outSize < 4) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(out, &code, 4);
    *returned = 4;
    return TRUE;
  }
};
}  // namespace

TEST(Devices, OpenCallAndClose) {
  DWORD seenAccess = 0;
  RegisterDevice(u"TST1:", [&](DWORD access, DWORD, DWORD, DWORD) {
    seenAccess = access;
    return std::make_shared<EchoDevice>();
  });
  // Registered in capitals and opened in small letters: device names are matched without regard to
  // case.
  HANDLE h = CreateFile(u"tst1:", 0xC0000000, 3, nullptr, OPEN_EXISTING, 0x40000080, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(seenAccess, 0xC0000000u);
  DWORD value = 0, returned = 0;
  EXPECT_TRUE(DeviceIoControl(h, 0x120804, nullptr, 0, &value, 4, &returned, nullptr));
  EXPECT_EQ(value, 0x120804u);
  EXPECT_EQ(returned, 4u);
  EXPECT_FALSE(DeviceIoControl(h, 1, nullptr, 0, &value, 2, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_TRUE(CloseHandle(h));
  // After closing, the error comes from the handle and no longer from the device.
  EXPECT_FALSE(DeviceIoControl(h, 1, nullptr, 0, &value, 4, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  UnregisterDevice(u"TST1:");
}

TEST(Devices, UnknownDeviceAndAFileAsADevice) {
  EXPECT_EQ(CreateFile(u"ZZZ9:", 0xC0000000, 3, nullptr, OPEN_EXISTING, 0x80, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_DEV_NOT_EXIST);
  HANDLE f = CreateFile(u"/dev/null", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD returned = 0;
  // The handle is valid but a plain file takes no control codes, hence ERROR_INVALID_FUNCTION and
  // not ERROR_INVALID_HANDLE.
  EXPECT_FALSE(DeviceIoControl(f, 1, nullptr, 0, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  CloseHandle(f);
}
