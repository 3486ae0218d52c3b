// The NDIS user-mode I/O driver ("UIO1:") and the adapter-name service ("NDS0:"), answering from the
// installed radio source. Scans complete on the device clock; each adapter keeps the result of its
// last completed scan, which the list query returns.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/lasterror.h"
#include "platform/base/trace.h"
#include "platform/base/ustring.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/devices.h"
#include "platform/kernel/files.h"
#include "platform/ndis/ndis.h"
#include "platform/ndis/radio.h"

bool IRadioSource::FindAdapter(std::u16string_view name, RadioAdapter& found) {
  for (auto& a : Adapters()) {
    if (WideCompareNoCase(a.name, name) == 0) {
      found = std::move(a);
      return true;
    }
  }
  return false;
}

namespace {

// Adapter names longer than this are not names: the request is refused rather than read on.
constexpr std::size_t kMaxAdapterName = 256;

struct ScanState {
  bool pending = false;
  ULONGLONG readyAt = 0;
  std::vector<BYTE> last = std::vector<BYTE>(sizeof(ULONG), 0);  // no scan yet: no networks
};

class Driver {
 public:
  void Install(std::shared_ptr<IRadioSource> source) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_source = std::move(source);
    m_scans.clear();
  }

  BOOL Query(NDIS_OID oid, std::u16string_view adapter, BYTE* value, DWORD valueCapacity, DWORD& valueSize) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_source) return Fail(ERROR_NOT_READY);
    RadioAdapter info;
    if (!Find(adapter, info)) return FALSE;
    const ULONGLONG now = DeviceClock::Now();
    switch (oid) {
      case OID_GEN_PHYSICAL_MEDIUM: {
        const ULONG medium = info.wireless ? NdisPhysicalMediumWirelessLan : NdisPhysicalMediumUnspecified;
        return Answer(&medium, sizeof medium, value, valueCapacity, valueSize);
      }
      case OID_802_11_BSSID: {
        if (!info.wireless) return Fail(ERROR_NOT_SUPPORTED);
        auto bssid = m_source->AssociatedBssid(info.name, now);
        if (!bssid) {
          valueSize = 0;  // not associated: nothing to give
          return TRUE;
        }
        return Answer(bssid->data(), 6, value, valueCapacity, valueSize);
      }
      case OID_802_11_BSSID_LIST: {
        if (!info.wireless) return Fail(ERROR_NOT_SUPPORTED);
        ScanState& scan = m_scans[Key(info.name)];
        if (scan.pending && now >= scan.readyAt) {
          scan.last = m_source->ScanResult(info.name, scan.readyAt);
          scan.pending = false;
        }
        return Answer(scan.last.data(), static_cast<DWORD>(scan.last.size()), value, valueCapacity, valueSize);
      }
      default:
        return Fail(ERROR_NOT_SUPPORTED);
    }
  }

  BOOL Set(NDIS_OID oid, std::u16string_view adapter) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_source) return Fail(ERROR_NOT_READY);
    RadioAdapter info;
    if (!Find(adapter, info)) return FALSE;
    if (oid != OID_802_11_BSSID_LIST_SCAN || !info.wireless) return Fail(ERROR_NOT_SUPPORTED);
    ScanState& scan = m_scans[Key(info.name)];
    const ULONGLONG now = DeviceClock::Now();
    // A scan already under way is not restarted; a finished one is kept until the next starts.
    if (scan.pending && now >= scan.readyAt) {
      scan.last = m_source->ScanResult(info.name, scan.readyAt);
      scan.pending = false;
    }
    if (!scan.pending) {
      scan.readyAt = std::max(now, m_source->BeginScan(info.name, now));
      scan.pending = true;
    }
    return TRUE;
  }

  // False (ERROR_NOT_READY) while no radio is installed.
  bool Adapters(std::vector<RadioAdapter>& adapters) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_source) {
      SetLastError(ERROR_NOT_READY);
      return false;
    }
    adapters = m_source->Adapters();
    return true;
  }

 private:
  static BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
  }

  static BOOL Answer(const void* data, DWORD size, BYTE* value, DWORD capacity, DWORD& valueSize) {
    valueSize = size;
    if (size > capacity) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (size) std::memcpy(value, data, size);
    return TRUE;
  }

  static std::u16string Key(std::u16string_view name) {
    std::u16string key(name);
    for (auto& c : key) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return key;
  }

  bool Find(std::u16string_view adapter, RadioAdapter& info) {
    if (m_source && !adapter.empty() && m_source->FindAdapter(adapter, info)) return true;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }

  std::mutex m_mutex;
  std::shared_ptr<IRadioSource> m_source;
  std::map<std::u16string, ScanState> m_scans;
};

Driver& TheDriver() {
  static auto* driver = new Driver;  // never destroyed: the program's globals close their handles late
  return *driver;
}

// Reads the request head's adapter name, a zero-terminated wide string of bounded length, where
// the caller keeps it.
bool ReadAdapterName(const BYTE* in, std::u16string_view& name) {
  const WCHAR* p = nullptr;
  std::memcpy(&p, in + offsetof(NDISUIO_QUERY_OID, ptcDeviceName), sizeof p);
  if (!p) return false;
  for (std::size_t i = 0; i <= kMaxAdapterName; ++i) {
    if (p[i] == 0) {
      name = std::u16string_view(p, i);
      return true;
    }
  }
  return false;
}

class UioDevice : public IDevice {
 public:
  BOOL IoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned) override {
    *returned = 0;
    if (code != IOCTL_NDISUIO_QUERY_OID_VALUE && code != IOCTL_NDISUIO_SET_OID_VALUE) {
      SetLastError(ERROR_INVALID_FUNCTION);
      return FALSE;
    }
    if (!in || inSize < NDISUIO_REQUEST_HEAD) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const auto* request = static_cast<const BYTE*>(in);
    NDIS_OID oid = 0;
    std::memcpy(&oid, request, sizeof oid);
    std::u16string_view adapter;
    if (!ReadAdapterName(request, adapter)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (code == IOCTL_NDISUIO_SET_OID_VALUE) return TheDriver().Set(oid, adapter);

    if (!out || outSize < NDISUIO_REQUEST_HEAD) {
      *returned = NDISUIO_REQUEST_HEAD;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    auto* answer = static_cast<BYTE*>(out);
    if (answer != request) std::memmove(answer, request, NDISUIO_REQUEST_HEAD);
    DWORD valueSize = 0;
    const BOOL ok = TheDriver().Query(oid, adapter, answer + NDISUIO_REQUEST_HEAD, outSize - NDISUIO_REQUEST_HEAD,
                                      valueSize);
    const DWORD error = GetLastError();
    // The count covers the head as well; a query with nothing to give returns no bytes at all.
    if (ok) *returned = valueSize ? NDISUIO_REQUEST_HEAD + valueSize : 0;
    else if (error == ERROR_INSUFFICIENT_BUFFER) *returned = NDISUIO_REQUEST_HEAD + valueSize;
    if (!ok) SetLastError(error);
    return ok;
  }
};

class NdsDevice : public IDevice {
 public:
  BOOL IoControl(DWORD code, LPVOID, DWORD, LPVOID out, DWORD outSize, LPDWORD returned) override {
    *returned = 0;
    if (code != IOCTL_NDIS_GET_ADAPTER_NAMES) {
      SetLastError(ERROR_INVALID_FUNCTION);
      return FALSE;
    }
    std::vector<RadioAdapter> adapters;
    if (!TheDriver().Adapters(adapters)) return FALSE;
    // Whole names only, each with its terminator, and room for the empty name that ends them;
    // the wireless adapters get the room first, and the names keep the service's order.
    constexpr std::size_t kUnits = NDIS_ADAPTER_NAMES_MAX_ANSWER / sizeof(char16_t);
    std::vector<bool> kept(adapters.size(), false);
    std::size_t units = 1;
    for (const bool wireless : {true, false}) {
      for (std::size_t i = 0; i < adapters.size(); ++i) {
        if (adapters[i].wireless != wireless || units + adapters[i].name.size() + 1 > kUnits) continue;
        kept[i] = true;
        units += adapters[i].name.size() + 1;
      }
    }
    std::u16string names;
    std::string leftOut;
    std::size_t left = 0;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
      if (kept[i]) {
        names += adapters[i].name;
        names.push_back(u'\0');
      } else {
        leftOut += (left++ ? ", " : "") + Utf16ToUtf8(adapters[i].name);
      }
    }
    names.push_back(u'\0');
    if (left)
      Trace("%s: the names of %zu adapters do not fit the %u-byte answer and are left out: %s", "NDS0", left,
            static_cast<unsigned>(NDIS_ADAPTER_NAMES_MAX_ANSWER), leftOut.c_str());
    const DWORD size = static_cast<DWORD>(names.size() * sizeof(char16_t));
    *returned = size;
    if (!out || outSize < size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(out, names.data(), size);
    return TRUE;
  }
};

// Devices are opened as existing files; any other disposition is a caller's mistake.
template <typename Device>
std::shared_ptr<IDevice> OpenAs(DWORD, DWORD, DWORD disposition, DWORD) {
  if (disposition != OPEN_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return std::make_shared<Device>();
}

}  // namespace

void RegisterDriverDevices() {
  RegisterDevice(u"UIO1:", OpenAs<UioDevice>);
  RegisterDevice(u"NDS0:", OpenAs<NdsDevice>);
}

// The devices exist before any of the program's global objects is built (the adapter object opens
// "UIO1:" in its constructor, before the host has chosen a radio): this runs ahead of every
// initialiser of default priority. Until a radio is installed their requests fail as not ready.
namespace {
struct DriverDevicesAtStart {
  DriverDevicesAtStart() { RegisterDriverDevices(); }
};
[[maybe_unused]] __attribute__((init_priority(1000))) DriverDevicesAtStart g_driverDevicesAtStart;
}  // namespace

void InstallRadioSource(std::shared_ptr<IRadioSource> source) {
  TheDriver().Install(std::move(source));
  // A test may have unregistered a device on purpose; installing a radio brings both back.
  RegisterDriverDevices();
}
