// Any bytes as a capture file (pcap or pcapng, whatever link type its header names), opened and
// played as the device would: frames read as time goes on, radiotap, Prism and AVS headers walked,
// scans listed, the association asked, and with the loop option (the first byte) the file read again
// pass after pass. Nothing may crash or read out of bounds; a scan's list must be well formed.
//
// The bytes sit in an anonymous memory file reached by its /proc name, so that no disk is measured.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ndis/capture/capture_radio.h"
#include "platform/ndis/ndis.h"

namespace {
int g_fd = -1;
std::string g_path;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_fd = ::memfd_create("capture", MFD_CLOEXEC);
  if (g_fd < 0) std::abort();
  g_path = "/proc/self/fd/" + std::to_string(g_fd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CaptureOptions options;
  options.loop = data[0] & 1;
  options.windowMs = (data[0] & 2) ? 1000 : 10000;
  if (::ftruncate(g_fd, 0) != 0 || ::pwrite(g_fd, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1)) std::abort();

  std::string error;
  auto radio = CaptureRadio::Open(g_path, options, 0, error);
  if (!radio) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (ULONGLONG at : {0ull, 300ull, 1500ull, 4000ull, 12000ull}) {
    const std::vector<BYTE> list = radio->ScanResult(kCaptureAdapter, at);
    (void)radio->AssociatedBssid(kCaptureAdapter, at);
    // The list: a count, then that many entries whose lengths add up to the rest.
    if (list.size() < 4) std::abort();
    ULONG items = 0;
    std::memcpy(&items, list.data(), 4);
    std::size_t pos = 4;
    for (ULONG i = 0; i < items; ++i) {
      ULONG length = 0;
      if (pos + sizeof length > list.size()) std::abort();
      std::memcpy(&length, list.data() + pos, sizeof length);
      if (length < NDIS_WLAN_BSSID_EX_FIXED || length > list.size() - pos) std::abort();
      pos += length;
    }
    if (pos != list.size()) std::abort();
  }
  return 0;
}
