#include "platform/kernel/codepage.h"

#include <algorithm>
#include <cstring>

#include "platform/base/lasterror.h"

namespace {

// Windows-1252's 0x80..0x9F; its five unassigned bytes map to the C1 controls of the same value.
constexpr char16_t kWin1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at s (at most n bytes available) and its code point, or
// 0 when none starts there: overlong forms, surrogates and values above U+10FFFF are not UTF-8.
std::size_t DecodeUtf8(const unsigned char* s, std::size_t n, char32_t& cp) {
  const unsigned char c = s[0];
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  std::size_t len = 0;
  char32_t min = 0;
  if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
  else return 0;
  if (len > n) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if (!IsContinuation(s[i])) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR src, int srcLength, LPWSTR dst, int dstLength) {
  if (codePage != CP_ACP || !src || srcLength == 0 || srcLength < -1 || dstLength < 0 ||
      (dstLength > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  const std::size_t n = srcLength == -1 ? std::strlen(src) + 1 : static_cast<std::size_t>(srcLength);
  int written = 0;
  auto put = [&](char16_t unit) {
    if (dstLength > 0) {
      if (written >= dstLength) return false;
      dst[written] = unit;
    }
    ++written;
    return true;
  };
  std::size_t i = 0;
  // Plain ASCII, what nearly every network name is, goes straight across.
  if (dstLength > 0) {
    const std::size_t room = std::min(n, static_cast<std::size_t>(dstLength));
    while (i < room && s[i] < 0x80) {
      dst[i] = static_cast<char16_t>(s[i]);
      ++i;
    }
  } else {
    while (i < n && s[i] < 0x80) ++i;
  }
  written = static_cast<int>(i);
  while (i < n) {
    // The common forms, ASCII and well-formed two- and three-byte sequences, are read here; the
    // rest, and every ill-formed one, by the full decoder.
    const unsigned char c = s[i];
    char32_t cp = 0;
    std::size_t len = 0;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if (c >= 0xC2 && c < 0xE0 && n - i >= 2 && IsContinuation(s[i + 1])) {
      cp = (static_cast<char32_t>(c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    } else if ((c & 0xF0) == 0xE0 && n - i >= 3 && IsContinuation(s[i + 1]) && IsContinuation(s[i + 2])) {
      cp = (static_cast<char32_t>(c & 0x0F) << 12) | (static_cast<char32_t>(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) len = 3;
    }
    if (len == 0) len = DecodeUtf8(s + i, n - i, cp);
    if (len == 0) {
      const unsigned char b = s[i];
      cp = (b >= 0x80 && b <= 0x9F) ? kWin1252High[b - 0x80] : b;
      len = 1;
    }
    bool ok = true;
    if (cp >= 0x10000) {
      ok = put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10))) &&
           put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      ok = put(static_cast<char16_t>(cp));
    }
    if (!ok) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    i += len;
  }
  return written;
}
