// UTF-16 text helpers: the device's wide strings are char16_t, held in std::u16string.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/wintypes.h"

// Conversions between UTF-8 and UTF-16. Ill-formed input becomes U+FFFD, never a failure.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Text from outside (a file, a script, a network name) made safe for a terminal: printable ASCII as it
// is, every other byte (controls, escape sequences, UTF-8) as \xNN; at most `limit` bytes of it,
// then "...". Printable text passes unchanged, so escaping twice is escaping once.
std::string Printable(std::string_view text, std::size_t limit = std::string_view::npos);

// Length of a zero-terminated wide string.
std::size_t WideLength(LPCWSTR s);

// Case-insensitive comparison as the device's _wcsicmp does it for the names it compares
// (ASCII and Latin-1 letters); < 0, 0 or > 0.
int WideCompareNoCase(std::u16string_view a, std::u16string_view b);
// The text with its letters folded as WideCompareNoCase folds them: equal folds compare equal, so
// the fold can key a hash table of names compared ignoring case.
std::u16string WideFoldCase(std::u16string_view s);

// Copies src into dst of capacity characters (terminator included), cutting it if needed.
void WideCopy(LPWSTR dst, std::size_t capacity, std::u16string_view src);

// Code points of a UTF-16 string one by one (surrogate pairs joined; lone surrogates as U+FFFD).
template <typename F>
void ForEachCodePoint(std::u16string_view s, F&& f) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    f(c);
  }
}
