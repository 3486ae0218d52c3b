#include "platform/fw/cstring.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cwctype>

#include "platform/base/ustring.h"
#include "platform/kernel/resources.h"

namespace {

void AppendNarrow(std::u16string& out, const char* s) {
  out += Utf8ToUtf16(s ? s : "(null)");
}

}  // namespace

// The narrow formats handed to snprintf are built here from flags, digits and one conversion letter
// only, never taken from the caller's text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::u16string FormatWideV(LPCWSTR format, std::va_list args) {
  std::u16string out;
  if (!format) return out;
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') {
      out += *p;
      continue;
    }
    ++p;
    if (*p == u'%') {
      out += u'%';
      continue;
    }
    // Flags, width, precision, size.
    std::string conversion = "%";
    while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') conversion += static_cast<char>(*p++);
    const std::string flags = conversion.substr(1);
    int width = -1;
    const bool widthFromArgument = *p == u'*';
    if (*p == u'*') {
      width = va_arg(args, int);
      conversion += std::to_string(width);
      ++p;
    } else if (*p >= u'0' && *p <= u'9') {
      width = 0;
      while (*p >= u'0' && *p <= u'9') {
        width = width * 10 + (*p - u'0');
        conversion += static_cast<char>(*p++);
      }
    }
    int precision = -1;
    if (*p == u'.') {
      conversion += '.';
      ++p;
      if (*p == u'*') {
        precision = va_arg(args, int);
        conversion += std::to_string(precision);
        ++p;
      } else {
        precision = 0;
        while (*p >= u'0' && *p <= u'9') {
          precision = precision * 10 + (*p - u'0');
          conversion += static_cast<char>(*p++);
        }
      }
    }
    int size = 0;  // 0 int, 1 long, 2 long long, -1 short
    if (*p == u'h') {
      size = -1;
      ++p;
    } else if (*p == u'l') {
      size = 1;
      ++p;
      if (*p == u'l') {
        size = 2;
        ++p;
      }
    } else if (*p == u'I' && p[1] == u'6' && p[2] == u'4') {
      size = 2;
      p += 3;
    }
    const char16_t conv = *p;
    if (!conv) break;
    char buffer[512];
    // No flags but zero padding, no precision: the digits alone, padded with zeros to the width
    // when the number has no sign, which is what snprintf makes of it (a list's cells format a few
    // numbers each, every repaint).
    const bool plain = precision < 0 && !widthFromArgument && width < 64 && (flags.empty() || (flags == "0" && width >= 0));
    const auto appendPlain = [&](auto v, int base, bool upper) {
      char digits[72];  // any 64-bit number in any base used here
      const char* end = std::to_chars(digits, digits + sizeof digits, v, base).ptr;
      std::size_t length = static_cast<std::size_t>(end - digits);
      if (flags.empty()) out.append(static_cast<std::size_t>(std::max<long>(0, width - static_cast<long>(length))), u' ');
      else out.append(static_cast<std::size_t>(std::max<long>(0, width - static_cast<long>(length))), u'0');
      for (std::size_t i = 0; i < length; ++i)
        out += static_cast<char16_t>(upper ? std::toupper(static_cast<unsigned char>(digits[i])) : digits[i]);
    };
    switch (conv) {
      case u'd':
      case u'i': {
        long long v = size == 2 ? va_arg(args, long long) : size == 1 ? va_arg(args, long) : va_arg(args, int);
        if (size == -1) v = static_cast<short>(v);
        if (plain && (v >= 0 || flags.empty())) {
          appendPlain(v, 10, false);
          break;
        }
        std::snprintf(buffer, sizeof buffer, (conversion + "lld").c_str(), v);
        AppendNarrow(out, buffer);
        break;
      }
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        unsigned long long v = size == 2 ? va_arg(args, unsigned long long)
                               : size == 1 ? va_arg(args, unsigned long)
                                           : va_arg(args, unsigned int);
        if (size == -1) v = static_cast<unsigned short>(v);
        if (plain) {
          appendPlain(v, conv == u'u' ? 10 : conv == u'o' ? 8 : 16, conv == u'X');
          break;
        }
        std::snprintf(buffer, sizeof buffer, (conversion + "ll" + static_cast<char>(conv)).c_str(), v);
        AppendNarrow(out, buffer);
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G': {
        const double v = va_arg(args, double);
        std::snprintf(buffer, sizeof buffer, (conversion + static_cast<char>(conv)).c_str(), v);
        AppendNarrow(out, buffer);
        break;
      }
      case u'c': {
        const auto c = static_cast<char16_t>(va_arg(args, int));
        std::u16string one(1, c);
        const int pad = width > 1 ? width - 1 : 0;
        const bool left = conversion.find('-') != std::string::npos;
        if (!left) out.append(static_cast<std::size_t>(pad), u' ');
        out += one;
        if (left) out.append(static_cast<std::size_t>(pad), u' ');
        break;
      }
      case u's':
      case u'S': {
        std::u16string text;
        if (conv == u's') {
          const auto* s = va_arg(args, const char16_t*);
          text = s ? s : u"(null)";
        } else {
          const auto* s = va_arg(args, const char*);
          text = Utf8ToUtf16(s ? s : "(null)");
        }
        if (precision >= 0 && static_cast<std::size_t>(precision) < text.size()) text.resize(static_cast<std::size_t>(precision));
        const int pad = width > static_cast<int>(text.size()) ? width - static_cast<int>(text.size()) : 0;
        const bool left = conversion.find('-') != std::string::npos;
        if (!left) out.append(static_cast<std::size_t>(pad), u' ');
        out += text;
        if (left) out.append(static_cast<std::size_t>(pad), u' ');
        break;
      }
      default:
        out += u'%';
        out += conv;
        break;
    }
  }
  return out;
}

#pragma GCC diagnostic pop

std::u16string FormatWide(LPCWSTR format, ...) {
  std::va_list args;
  va_start(args, format);
  std::u16string s = FormatWideV(format, args);
  va_end(args);
  return s;
}

void CString::FormatV(LPCWSTR format, std::va_list args) { s_ = FormatWideV(format, args); }

void CString::Format(LPCWSTR format, ...) {
  std::va_list args;
  va_start(args, format);
  // The result is built apart and assigned last, so an argument may point into this string's own
  // text.
  s_ = FormatWideV(format, args);
  va_end(args);
}

void CString::AppendFormat(LPCWSTR format, ...) {
  std::va_list args;
  va_start(args, format);
  s_ += FormatWideV(format, args);
  va_end(args);
}

BOOL CString::LoadString(UINT id) {
  const auto s = FindString(id);
  s_.assign(s.begin(), s.end());
  // FALSE covers both a missing and an empty string; either way the old text is gone.
  return s.empty() ? FALSE : TRUE;
}

int CString::CompareNoCase(LPCWSTR s) const { return WideCompareNoCase(s_, s ? s : u""); }

int CString::Find(WCHAR c, int start) const {
  // A start equal to the length is allowed; it finds no character.
  if (start < 0 || start > GetLength()) return -1;
  const auto pos = s_.find(c, static_cast<std::size_t>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(LPCWSTR s, int start) const {
  if (!s || start < 0 || start > GetLength()) return -1;
  const auto pos = s_.find(s, static_cast<std::size_t>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(WCHAR c) const {
  const auto pos = s_.rfind(c);
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

CString CString::Left(int n) const { return CString(s_.substr(0, static_cast<std::size_t>(std::clamp(n, 0, GetLength())))); }

CString CString::Right(int n) const {
  n = std::clamp(n, 0, GetLength());
  return CString(s_.substr(s_.size() - static_cast<std::size_t>(n)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  first = std::clamp(first, 0, GetLength());
  // `first` is clamped beforehand, so the upper bound here cannot be negative. Mid(4, 10) of
  // "abcdef" gives "ef".
  count = std::clamp(count, 0, GetLength() - first);
  return CString(s_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

int CString::Replace(WCHAR from, WCHAR to) {
  int n = 0;
  for (auto& c : s_)
    if (c == from) {
      c = to;
      ++n;
    }
  return n;
}

int CString::Remove(WCHAR c) {
  const auto before = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
  return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, LPCWSTR s) {
  // A position past the end appends and a negative one prepends, whereas Delete ignores such an
  // index.
  index = std::clamp(index, 0, GetLength());
  if (s) s_.insert(static_cast<std::size_t>(index), s);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index >= 0 && index < GetLength() && count > 0)
    s_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(std::min(count, GetLength() - index)));
  return GetLength();
}

void CString::Trim() {
  auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!s_.empty() && space(s_.back())) s_.pop_back();
  // Leading blanks are counted first and erased in one go, so the text moves only once.
  std::size_t i = 0;
  while (i < s_.size() && space(s_[i])) ++i;
  s_.erase(0, i);
}

void CString::MakeUpper() {
  // Only ASCII letters change; accented and other characters keep their case.
  for (auto& c : s_)
    if (c < 0x80) c = static_cast<char16_t>(std::towupper(c));
}

void CString::MakeLower() {
  for (auto& c : s_)
    if (c < 0x80) c = static_cast<char16_t>(std::towlower(c));
}

LPWSTR CString::GetBuffer(int minLength) {
  const std::size_t n = static_cast<std::size_t>(std::clamp(minLength, 0, 1 << 20));
  // Grows but never shrinks, keeping the present text. GetBuffer(10) on "abc" makes the length 10
  // with seven nulls, until ReleaseBuffer cuts it. Requests are capped at 1048576 characters.
  if (s_.size() < n) s_.resize(n, u'\0');
  s_.reserve(s_.size() + 1);
  return s_.data();
}

LPWSTR CString::GetBufferSetLength(int length) {
  s_.resize(static_cast<std::size_t>(std::clamp(length, 0, 1 << 20)), u'\0');
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    // A negative length means the text ends at the first null; without one the length stays as it
    // is.
    const auto end = s_.find(u'\0');
    if (end != std::u16string::npos) s_.resize(end);
  } else {
    // Can only shorten: a length beyond the buffer keeps the current size.
    s_.resize(std::min<std::size_t>(static_cast<std::size_t>(newLength), s_.size()));
  }
}
