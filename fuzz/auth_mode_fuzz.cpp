// Arbitrary element lists for the security decoding: it must read only the given bytes and answer
// one of its four values, -1 exactly when the fixed fields are missing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "src/wifi/WifiVarn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy: a read past the end is a heap overflow the sanitizer reports.
  std::unique_ptr<BYTE[]> ies(new BYTE[size ? size : 1]);
  if (size) std::memcpy(ies.get(), data, size);
  const int mode = CWifiVarn::GetAuthModeFromIEs(ies.get(), static_cast<DWORD>(size));
  if (mode != -1 && mode != 0 && mode != 3 && mode != 6) std::abort();
  if ((mode == -1) != (size < 12)) std::abort();
  return 0;
}
