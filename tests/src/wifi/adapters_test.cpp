#include <cstring>

#include "platform/base/ustring.h"
#include "platform/kernel/devices.h"
#include "tests/src/wifi/wifi_fixture.h"

namespace {

using Adapters = WifiTest;

struct ListResult {
  bool ok = false;
  DWORD size = 0;
  std::u16string list;
};

// Capacity is in bytes, and GetAdapters replaces it with the length of the list. The buffer starts
// full of # marks, with one unit beyond the stated capacity.
ListResult List(CWifiVarn& wifi, DWORD capacity = 2048) {
  std::vector<WCHAR> buffer(capacity / 2 + 1, u'#');
  ListResult r;
  r.size = capacity;
  r.ok = wifi.GetAdapters(buffer.data(), r.size);
  // A first unit that is still # means nothing was written. The list then stays empty, as reading
  // a buffer of marks would find no terminator.
  if (buffer[0] != u'#') r.list = buffer.data();
  return r;
}

TEST_F(Adapters, ListsWirelessAdaptersInServiceOrder) {
  struct Case {
    const char* what;
    std::vector<RadioAdapter> adapters;
    std::u16string list;
  } cases[] = {
      {"wired adapter left out", {{u"WLAN1", true}, {u"ETH1", false}}, u"WLAN1"},
      {"two accepted", {{u"A1", true}, {u"B1", true}}, u"A1,B1"},
      {"excluded names, whatever their medium",
       {{u"PPTP1", true}, {u"irsir1", true}, {u"WLAN2", true}, {u"XSC1_IRDA1", true}, {u"wwan1", true}},
       u"WLAN2"},
      {"fixed wireless names without a medium query", {{u"ETH1", false}, {u"tiacxwln1", false}, {u"TNETWLN1", false}},
       u"tiacxwln1,TNETWLN1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    radio->adapters = c.adapters;
    CWifiVarn wifi;
    const ListResult r = List(wifi);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.list, c.list);
    // The size counts bytes without the terminator: A1,B1 is five units, so 10.
    EXPECT_EQ(r.size, c.list.size() * 2);
  }
}

// A machine with 300 interfaces (containers, bridges, VLANs) whose names take more than the 2048
// bytes of the adapter-name answer, its one wireless adapter last: it is listed, and scanned.
TEST_F(Adapters, TheWirelessAdapterAmongThreeHundredInterfacesIsListedAndScanned) {
  radio->adapters.clear();
  for (int i = 0; i < 300; ++i) radio->adapters.push_back({u"br-" + Utf8ToUtf16(std::to_string(100000 + i)), false});
  radio->adapters.push_back({u"WLAN1", true});
  radio->list = EncodeBssidList({TestNetwork(1, "Cafe")});
  CWifiVarn wifi;
  const ListResult r = List(wifi);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.list, u"WLAN1");
  const auto entries = ScanOnce(wifi);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(std::u16string(entries[0].Ssid), u"Cafe");
}

TEST_F(Adapters, TracesEachStep) {
  radio->adapters = {{u"WLAN1", true}, {u"ETH1", false}, {u"PPTP1", false}};
  CWifiVarn wifi;
  // Drops the driver-opening traces of the constructor, which would break the exact comparison
  // below.
  traces.clear();
  List(wifi);
  // PPTP1 is found but has no IsWireless lines, so excluded names are dropped before the medium is
  // asked for.
  const std::vector<std::string> expected = {
      "CWifiVarn::GetAdapters starting...",
      "CWifiVarn::GetAdapters: found adapter WLAN1...",
      "CWifiVarn::IsWireless starting...",
      "CWifiVarn::IsWireless: adapter WLAN1 is wireless.",
      "CWifiVarn::GetAdapters: adapter ok: WLAN1...",
      "CWifiVarn::GetAdapters: found adapter ETH1...",
      "CWifiVarn::IsWireless starting...",
      "CWifiVarn::IsWireless: adapter ETH1 is not wireless.",
      "CWifiVarn::GetAdapters: found adapter PPTP1...",
      "CWifiVarn::GetAdapters finished.",
  };
  EXPECT_EQ(traces, expected);
}

TEST_F(Adapters, WithoutTheDriverOnlyFixedNamesPass) {
  radio->adapters = {{u"WLAN1", true}, {u"tiacxwln1", true}};
  // Must precede the constructor, which would otherwise open the driver. WLAN1 then fails its
  // medium query and is left out, while the listing itself still succeeds.
  UnregisterDevice(u"UIO1:");
  CWifiVarn wifi;
  EXPECT_TRUE(HasTrace("CWifiVarn::OpenDriver: failed to open NDISUIO driver. Err: 55"));
  const ListResult r = List(wifi);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.list, u"tiacxwln1");
  EXPECT_EQ(r.size, 18u);
  EXPECT_TRUE(HasTrace("CWifiVarn::IsWireless: cannot query adapter WLAN1 phys medium. Err: 6"));
  EXPECT_TRUE(HasTrace("adapter tiacxwln1 is hardcoded to be wireless"));
}

TEST_F(Adapters, SmallOrMissingBuffersAndNoAdapters) {
  CWifiVarn wifi;
  // One byte cannot hold even a single WCHAR. This call and the null buffer both fail and set the
  // size to 0.
  DWORD size = 1;
  WCHAR one[1] = {u'#'};
  EXPECT_FALSE(wifi.GetAdapters(one, size));
  EXPECT_EQ(size, 0u);
  size = 2048;
  EXPECT_FALSE(wifi.GetAdapters(nullptr, size));
  EXPECT_EQ(size, 0u);

  // The list is cut after the last whole name that fits.
  radio->adapters = {{u"A1", true}, {u"B1", true}};
  // A1,B1 would fill all 10 bytes and leave no room for a terminator, so only A1 remains, 4 bytes.
  ListResult r = List(wifi, 10);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.list, u"A1");
  EXPECT_EQ(r.size, 4u);

  // Finding no wireless adapter is a success with size 0, not a failure.
  radio->adapters = {{u"ETH1", false}};
  r = List(wifi);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.size, 0u);
  EXPECT_EQ(r.list, u"") << "not written";

  // When the names cannot be fetched, the call fails and leaves the caller's size as it was,
  // unlike the buffer errors above.
  UnregisterDevice(u"NDS0:");
  r = List(wifi, 300);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.size, 300u);
}

// An adapter-name service that writes the given units into the caller's buffer and reports the
// given byte count, whatever it wrote.
class NamesService : public IDevice {
 public:
  NamesService(std::vector<WCHAR> units, DWORD reported) : units_(std::move(units)), reported_(reported) {}
  BOOL IoControl(DWORD, LPVOID, DWORD, LPVOID out, DWORD outSize, LPDWORD returned) override {
    // Copies no more than the caller's buffer holds and leaves any remainder untouched, so a short
    // answer shows what the caller had put there beforehand.
    std::memcpy(out, units_.data(), std::min<std::size_t>(outSize, units_.size() * sizeof(WCHAR)));
    if (returned) *returned = reported_;
    return TRUE;
  }

 private:
  std::vector<WCHAR> units_;
  DWORD reported_;
};

// Takes a view with an explicit length, because the zeros between names must survive. A view made
// from a bare literal would stop at the first one.
std::vector<WCHAR> Units(std::u16string_view text) { return {text.begin(), text.end()}; }

// The names are read up to the empty string within the whole 2048-byte buffer: the count the
// service reports does not matter, and the walk never leaves the buffer.
TEST_F(Adapters, NamesAreReadByTheirTerminatorsWithinTheBuffer) {
  radio->adapters = {{u"WLAN1", true}, {u"WLAN2", true}};
  std::vector<WCHAR> unterminated(1024, u'W');  // fills the whole buffer, no terminator anywhere
  std::vector<WCHAR> lastCut(1024, u'W');
  const std::u16string first = u"WLAN1";
  std::copy(first.begin(), first.end(), lastCut.begin());
  lastCut[first.size()] = 0;  // a whole name, then one that runs to the buffer's end
  struct Case {
    const char* what;
    std::vector<WCHAR> units;
    DWORD reported;
    std::u16string list;
  } cases[] = {
      {"a count of 0 bytes", Units(std::u16string_view(u"WLAN1\0WLAN2\0\0", 14)), 0, u"WLAN1,WLAN2"},
      {"a count shorter than the names", Units(std::u16string_view(u"WLAN1\0WLAN2\0\0", 14)), 4, u"WLAN1,WLAN2"},
      {"a count past the buffer", Units(std::u16string_view(u"WLAN2\0\0", 8)), 100000, u"WLAN2"},
      {"no closing empty string: the cleared buffer ends it", Units(std::u16string_view(u"WLAN1\0", 6)), 12, u"WLAN1"},
      {"a name without a terminator in the buffer", unterminated, 2048, u""},
      {"the whole names before one that runs off the end", lastCut, 2048, u"WLAN1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The factory holds the case by reference, so the device has to be opened within this
    // iteration.
    RegisterDevice(u"NDS0:", [&c](DWORD, DWORD, DWORD, DWORD) -> std::shared_ptr<IDevice> {
      return std::make_shared<NamesService>(c.units, c.reported);
    });
    CWifiVarn wifi;
    const ListResult r = List(wifi);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.list, c.list);
    EXPECT_EQ(r.size, c.list.size() * 2);
  }
}

TEST_F(Adapters, DriverSessionOpensOnceAndCloses) {
  auto wifi = std::make_unique<CWifiVarn>();
  EXPECT_TRUE(HasTrace("CWifiVarn::OpenDriver: opened NDISUIO driver ok."));
  // From here, one trace alone proves that the second OpenDriver succeeds without opening again.
  traces.clear();
  EXPECT_TRUE(wifi->OpenDriver());
  EXPECT_EQ(traces, std::vector<std::string>{"CWifiVarn::OpenDriver: driver already opened!"});
  EXPECT_TRUE(wifi->IsWireless(u"WLAN1"));
  // Destroying the object is what closes the driver; no explicit CloseDriver call is needed.
  wifi.reset();
  EXPECT_TRUE(HasTrace("CWifiVarn::CloseDriver: closing driver."));
}

}  // namespace
