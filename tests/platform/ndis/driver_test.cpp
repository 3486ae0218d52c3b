#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/devices.h"
#include "platform/kernel/files.h"
#include "platform/ndis/ndis.h"
#include "tests/platform/ndis/test_radio.h"

namespace {

constexpr DWORD kAccess = 0xC0000000;

HANDLE OpenUio() { return CreateFile(u"UIO1:", kAccess, 3, nullptr, OPEN_EXISTING, 0x40000080, nullptr); }
HANDLE OpenNds() { return CreateFile(u"NDS0:", kAccess, 3, nullptr, OPEN_EXISTING, 0x80, nullptr); }

// One request: the head, then room for the value.
struct Request {
  explicit Request(NDIS_OID oid, LPCWSTR adapter, DWORD valueRoom = 4) {
    BYTE head[NDISUIO_REQUEST_HEAD] = {};
    std::memcpy(head + offsetof(NDISUIO_QUERY_OID, Oid), &oid, sizeof oid);
    std::memcpy(head + offsetof(NDISUIO_QUERY_OID, ptcDeviceName), &adapter, sizeof adapter);
    bytes.assign(std::begin(head), std::end(head));
    bytes.resize(NDISUIO_REQUEST_HEAD + valueRoom, 0);
  }
  BOOL Query(HANDLE h) {
    returned = 0xDEAD;
    return DeviceIoControl(h, IOCTL_NDISUIO_QUERY_OID_VALUE, bytes.data(), Size(), bytes.data(), Size(), &returned,
                           nullptr);
  }
  BOOL Set(HANDLE h) {
    returned = 0xDEAD;
    return DeviceIoControl(h, IOCTL_NDISUIO_SET_OID_VALUE, bytes.data(), Size(), nullptr, 0, &returned, nullptr);
  }
  DWORD Size() const { return static_cast<DWORD>(bytes.size()); }
  ULONG Value32() const {
    ULONG v;
    std::memcpy(&v, bytes.data() + NDISUIO_REQUEST_HEAD, 4);
    return v;
  }
  std::vector<BYTE> bytes;
  DWORD returned = 0;
};

class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    radio = InstallTestRadio();
    radio->adapters = {{u"ETH1", false}, {u"WLAN1", true}};
    uio = OpenUio();
    ASSERT_NE(uio, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    CloseHandle(uio);
    InstallRadioSource(nullptr);
  }
  // Shared with the installed source, so a test can change the list, scan time or association
  // after SetUp and the driver sees it.
  std::shared_ptr<TestRadio> radio;
  HANDLE uio = INVALID_HANDLE_VALUE;
};

// Opened the way the program's adapter object opens it: by a global object's constructor, before
// main() and before any radio is installed.
const HANDLE g_uioAtStart = OpenUio();
// Globals in one source file are initialized in order of declaration, so this runs right after the
// open and keeps its error code before other calls can overwrite it.
const DWORD g_errorAtStart = g_uioAtStart == INVALID_HANDLE_VALUE ? GetLastError() : 0;

TEST(DriverDevices, ExistBeforeGlobalsAndAnswerNotReadyUntilARadioIsInstalled) {
  ASSERT_NE(g_uioAtStart, INVALID_HANDLE_VALUE) << "error " << g_errorAtStart;
  // Makes the state certain whatever tests ran earlier.
  InstallRadioSource(nullptr);
  Request medium(OID_GEN_PHYSICAL_MEDIUM, u"WLAN1");
  EXPECT_FALSE(medium.Query(g_uioAtStart));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  Request scan(OID_802_11_BSSID_LIST_SCAN, u"WLAN1");
  EXPECT_FALSE(scan.Set(g_uioAtStart));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  HANDLE nds = OpenNds();
  ASSERT_NE(nds, INVALID_HANDLE_VALUE);
  WCHAR names[64];
  DWORD returned = 0;
  EXPECT_FALSE(DeviceIoControl(nds, IOCTL_NDIS_GET_ADAPTER_NAMES, nullptr, 0, names, sizeof names, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);

  // The handles opened before the radio reach it once it is there.
  InstallTestRadio();
  // The same Request that failed above is sent again, so a failed query must leave its OID and
  // adapter pointer intact.
  ASSERT_TRUE(medium.Query(g_uioAtStart));
  EXPECT_EQ(medium.Value32(), NdisPhysicalMediumWirelessLan);
  ASSERT_TRUE(DeviceIoControl(nds, IOCTL_NDIS_GET_ADAPTER_NAMES, nullptr, 0, names, sizeof names, &returned, nullptr));
  // Five letters, the name's terminator and the empty name that ends the list make 7. The explicit
  // length keeps the embedded zeros in the comparison.
  EXPECT_EQ(std::u16string(names, 7), std::u16string(u"WLAN1\0\0", 7));
  CloseHandle(nds);
  InstallRadioSource(nullptr);
}

TEST(DriverDevices, OpenedOnlyAsExistingAndBackAfterBeingTakenAway) {
  UnregisterDevice(u"UIO1:");
  EXPECT_EQ(OpenUio(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_DEV_NOT_EXIST);

  InstallTestRadio();
  // Tried while the device exists, so the error comes from asking to create it and not from its
  // absence.
  EXPECT_EQ(CreateFile(u"UIO1:", kAccess, 3, nullptr, CREATE_ALWAYS, 0x80, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  HANDLE uio = OpenUio();
  EXPECT_NE(uio, INVALID_HANDLE_VALUE);
  CloseHandle(uio);
  HANDLE nds = OpenNds();
  ASSERT_NE(nds, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(nds));
  DWORD returned = 0;
  WCHAR names[8];
  // Uses the closed handle on purpose: the stale value must be refused.
  EXPECT_FALSE(DeviceIoControl(nds, IOCTL_NDIS_GET_ADAPTER_NAMES, nullptr, 0, names, sizeof names, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  InstallRadioSource(nullptr);
}

TEST_F(Driver, AdapterNamesInServiceOrderEndedByEmptyName) {
  HANDLE nds = OpenNds();
  WCHAR names[1024];
  // Nonzero filler, so the terminators checked below must have been written by the driver.
  std::memset(names, 0xFF, sizeof names);
  DWORD returned = 0;
  ASSERT_TRUE(DeviceIoControl(nds, IOCTL_NDIS_GET_ADAPTER_NAMES, nullptr, 0, names, sizeof names, &returned, nullptr));
  // ETH1 takes 4 + 1 characters, WLAN1 5 + 1 and the closing empty name 1: 12 characters of 2
  // bytes, 24 in all.
  EXPECT_EQ(returned, (5 + 6 + 1) * 2u);
  EXPECT_EQ(std::u16string(names, 12), std::u16string(u"ETH1\0WLAN1\0\0", 12));

  // Only 8 bytes where 24 are needed. The call fails but still reports the full size, so a caller
  // can allocate and retry.
  WCHAR tiny[4];
  EXPECT_FALSE(DeviceIoControl(nds, IOCTL_NDIS_GET_ADAPTER_NAMES, nullptr, 0, tiny, sizeof tiny, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(returned, 24u);
  // Each device has its own control codes; NDS0: refuses one that UIO1: answers.
  EXPECT_FALSE(DeviceIoControl(nds, IOCTL_NDISUIO_QUERY_OID_VALUE, nullptr, 0, names, sizeof names, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
  CloseHandle(nds);
}

// Hundreds of interfaces (containers, VLANs, bridges): the answer holds as many whole names as its
// 2048 bytes take, the wireless ones first, in the service's order, and the trace names the rest.
TEST_F(Driver, AdapterNamesBeyondTheAnswerAreLeftOutWirelessFirst) {
  radio->adapters.clear();
  std::string leftOut;
  for (int i = 0; i < 300; ++i) {
    const std::u16string name = u"veth" + Utf8ToUtf16(std::to_string(1000 + i));  // 8 characters and a zero
    radio->adapters.push_back({name, false});
    if (i >= 112) leftOut += (leftOut.empty() ? "" : ", ") + Utf16ToUtf8(name);
  }
  radio->adapters.insert(radio->adapters.begin() + 150, {u"wlan0", true});
  radio->adapters.push_back({u"wlan1", true});
  std::vector<std::string> traces;
  SetTraceSink([&](std::string_view line) { traces.emplace_back(line); });
  SetTraceEnabled(true);
  HANDLE nds = OpenNds();
  WCHAR names[NDIS_ADAPTER_NAMES_MAX_ANSWER / 2 + 8];
  DWORD returned = 0;
  const BOOL ok = DeviceIoControl(nds, IOCTL_NDIS_GET_ADAPTER_NAMES, nullptr, 0, names, NDIS_ADAPTER_NAMES_MAX_ANSWER,
                                  &returned, nullptr);
  SetTraceEnabled(false);
  SetTraceSink(nullptr);
  CloseHandle(nds);
  ASSERT_TRUE(ok);
  // 1024 units hold the two wireless names (12 units), 112 others (1008) and the end.
  EXPECT_EQ(returned, (12 + 112 * 9 + 1) * 2u);
  std::vector<std::u16string> got;
  for (std::size_t pos = 0; names[pos] != 0; pos += got.back().size() + 1) got.emplace_back(names + pos);
  EXPECT_EQ(names[returned / 2 - 1], 0);
  ASSERT_EQ(got.size(), 114u);
  EXPECT_EQ(got[0], u"veth1000");
  EXPECT_EQ(got[111], u"veth1111");
  EXPECT_EQ(got[112], u"wlan0") << "in the service's order";
  EXPECT_EQ(got[113], u"wlan1");
  EXPECT_EQ(traces, std::vector<std::string>{"NDS0: the names of 188 adapters do not fit the 2048-byte answer and are "
                                             "left out: " + leftOut});
}

TEST_F(Driver, MediumAnswersWirelessOrNot) {
  Request wlan(OID_GEN_PHYSICAL_MEDIUM, u"wlan1");  // names compare ignoring case
  ASSERT_TRUE(wlan.Query(uio));
  EXPECT_EQ(wlan.Value32(), NdisPhysicalMediumWirelessLan);
  EXPECT_EQ(wlan.returned, NDISUIO_REQUEST_HEAD + 4);
  Request eth(OID_GEN_PHYSICAL_MEDIUM, u"ETH1");
  ASSERT_TRUE(eth.Query(uio));
  // A wired adapter is a successful answer with another value, not an error.
  EXPECT_EQ(eth.Value32(), NdisPhysicalMediumUnspecified);
}

TEST_F(Driver, FailuresSetTheirErrorCodes) {
  struct Case {
    const char* what;
    NDIS_OID oid;
    LPCWSTR adapter;
    // Bytes after the head. The last case gives 2, too few for the 4-byte medium.
    DWORD valueRoom;
    bool set;
    DWORD error;
  } cases[] = {
      {"unknown adapter", OID_GEN_PHYSICAL_MEDIUM, u"WLAN9", 4, false, ERROR_FILE_NOT_FOUND},
      {"empty adapter name", OID_GEN_PHYSICAL_MEDIUM, u"", 4, false, ERROR_FILE_NOT_FOUND},
      {"no adapter name", OID_GEN_PHYSICAL_MEDIUM, nullptr, 4, false, ERROR_INVALID_PARAMETER},
      {"unsupported OID", 0x0D010204, u"WLAN1", 4, false, ERROR_NOT_SUPPORTED},
      {"wireless OID on a wired adapter", OID_802_11_BSSID_LIST, u"ETH1", 4096, false, ERROR_NOT_SUPPORTED},
      {"scan on a wired adapter", OID_802_11_BSSID_LIST_SCAN, u"ETH1", 4, true, ERROR_NOT_SUPPORTED},
      {"unsupported set", OID_802_11_BSSID, u"WLAN1", 6, true, ERROR_NOT_SUPPORTED},
      {"value does not fit", OID_GEN_PHYSICAL_MEDIUM, u"WLAN1", 2, false, ERROR_INSUFFICIENT_BUFFER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Request r(c.oid, c.adapter, c.valueRoom);
    // Neighbouring cases expect the same code, so without this reset an error left by one case
    // could pass for the next.
    SetLastError(0);
    EXPECT_FALSE(c.set ? r.Set(uio) : r.Query(uio));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // A request shorter than its head, and an unknown control code.
  Request r(OID_GEN_PHYSICAL_MEDIUM, u"WLAN1");
  DWORD returned = 0;
  // Four bytes cannot hold both the OID and the name pointer.
  EXPECT_FALSE(DeviceIoControl(uio, IOCTL_NDISUIO_QUERY_OID_VALUE, r.bytes.data(), 4, r.bytes.data(), 4, &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(DeviceIoControl(uio, 0x00120808, r.bytes.data(), r.Size(), r.bytes.data(), r.Size(), &returned, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
}

TEST_F(Driver, ScanCompletesOnTheDeviceClock) {
  radio->scanMs = 1500;
  radio->list = EncodeBssidList({TestNetwork(1), TestNetwork(2)});
  // Subtracting the head makes the whole buffer exactly 8192 bytes.
  Request list(OID_802_11_BSSID_LIST, u"WLAN1", 8192 - NDISUIO_REQUEST_HEAD);
  ASSERT_TRUE(list.Query(uio));
  EXPECT_EQ(list.Value32(), 0u) << "no scan has completed yet";

  Request scan(OID_802_11_BSSID_LIST_SCAN, u"WLAN1");
  ASSERT_TRUE(scan.Set(uio));
  EXPECT_EQ(scan.returned, 0u);
  DeviceClock::Advance(1499);
  ASSERT_TRUE(list.Query(uio));
  EXPECT_EQ(list.Value32(), 0u) << "the scan is still under way";
  // Had this restarted the scan at 1499 ms, it would end at 2999 ms and the query one millisecond
  // later would still find 0 networks.
  ASSERT_TRUE(scan.Set(uio));  // does not restart the scan under way
  EXPECT_EQ(radio->scansStarted, 1);
  DeviceClock::Advance(1);
  ASSERT_TRUE(list.Query(uio));
  EXPECT_EQ(list.Value32(), 2u);
  EXPECT_EQ(list.returned, NDISUIO_REQUEST_HEAD + radio->list.size());

  // The result stays until the next scan completes.
  radio->list = EncodeBssidList({});
  ASSERT_TRUE(scan.Set(uio));
  ASSERT_TRUE(list.Query(uio));
  // The radio's own list is already empty here, so these two networks come from the last completed
  // scan.
  EXPECT_EQ(list.Value32(), 2u);
  DeviceClock::Advance(1500);
  ASSERT_TRUE(list.Query(uio));
  EXPECT_EQ(list.Value32(), 0u);
}

TEST_F(Driver, ListLargerThanTheBufferNamesTheSizeItNeeds) {
  std::vector<BssDescription> many;
  for (BYTE i = 0; i < 40; ++i) many.push_back(TestNetwork(i, "Net", std::vector<BYTE>(200, 0)));
  radio->list = EncodeBssidList(many);
  ASSERT_GT(radio->list.size(), 8192u);
  Request scan(OID_802_11_BSSID_LIST_SCAN, u"WLAN1");
  // The clock is not advanced: with scanMs left at its default, the result is expected at once.
  ASSERT_TRUE(scan.Set(uio));
  Request list(OID_802_11_BSSID_LIST, u"WLAN1", 8192 - NDISUIO_REQUEST_HEAD);
  EXPECT_FALSE(list.Query(uio));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(list.returned, NDISUIO_REQUEST_HEAD + radio->list.size());

  // The reported size includes the head and Request adds the head itself, so it is taken off here
  // to get a buffer of exactly the needed size.
  Request big(OID_802_11_BSSID_LIST, u"WLAN1", list.returned - NDISUIO_REQUEST_HEAD);
  ASSERT_TRUE(big.Query(uio));
  EXPECT_EQ(big.Value32(), 40u);
}

TEST_F(Driver, BssidOfTheAssociatedAccessPointOrNoBytes) {
  Request none(OID_802_11_BSSID, u"WLAN1", 10);
  ASSERT_TRUE(none.Query(uio));
  // Without an association the query succeeds, and not even the head is counted.
  EXPECT_EQ(none.returned, 0u);

  radio->associated = std::array<BYTE, 6>{0x00, 0x12, 0xA9, 0xF3, 0xC4, 0xE1};
  Request bssid(OID_802_11_BSSID, u"WLAN1", 10);
  ASSERT_TRUE(bssid.Query(uio));
  // The count follows the 6 bytes of the address, not the 10 bytes of room offered.
  EXPECT_EQ(bssid.returned, NDISUIO_REQUEST_HEAD + 6);
  EXPECT_EQ(0, std::memcmp(bssid.bytes.data() + NDISUIO_REQUEST_HEAD, radio->associated->data(), 6));
}

TEST_F(Driver, ClosedHandleFails) {
  // A handle of its own, because TearDown closes the fixture's one.
  HANDLE h = OpenUio();
  ASSERT_TRUE(CloseHandle(h));
  Request r(OID_GEN_PHYSICAL_MEDIUM, u"WLAN1");
  EXPECT_FALSE(r.Query(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
