// The framework's wide string: UTF-16 text with the operations the program uses. Format takes a
// wide printf-style format: %s is a wide string (LPCWSTR), %S an 8-bit one, %c a wide character;
// d i u x X o c f e g with flags, width, precision and the h, l, ll and I64 sizes. Outside text
// (network names) is only ever an argument.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/base/wintypes.h"

class CString {
 public:
  CString() = default;
  CString(LPCWSTR s) : s_(s ? s : u"") {}
  CString(LPCWSTR s, int length) : s_(s ? std::u16string(s, static_cast<std::size_t>(length < 0 ? 0 : length)) : std::u16string()) {}
  CString(std::u16string s) : s_(std::move(s)) {}
  CString(std::u16string_view s) : s_(s) {}
  CString(WCHAR c, int repeat = 1) : s_(static_cast<std::size_t>(repeat < 0 ? 0 : repeat), c) {}

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  operator LPCWSTR() const { return s_.c_str(); }
  LPCWSTR GetString() const { return s_.c_str(); }
  const std::u16string& Str() const { return s_; }
  WCHAR GetAt(int i) const { return i >= 0 && i < GetLength() ? s_[static_cast<std::size_t>(i)] : u'\0'; }
  WCHAR operator[](int i) const { return GetAt(i); }
  void SetAt(int i, WCHAR c) {
    if (i >= 0 && i < GetLength()) s_[static_cast<std::size_t>(i)] = c;
  }

  CString& operator=(LPCWSTR s) {
    s_ = s ? s : u"";
    return *this;
  }
  CString& operator+=(const CString& o) {
    s_ += o.s_;
    return *this;
  }
  CString& operator+=(LPCWSTR s) {
    if (s) s_ += s;
    return *this;
  }
  CString& operator+=(WCHAR c) {
    s_ += c;
    return *this;
  }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, LPCWSTR b) { return CString(a.s_ + (b ? b : u"")); }
  friend CString operator+(LPCWSTR a, const CString& b) { return CString((a ? std::u16string(a) : std::u16string()) + b.s_); }
  friend CString operator+(const CString& a, WCHAR c) { return CString(a.s_ + c); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, LPCWSTR b) { return a.s_ == (b ? b : u""); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

  int Compare(LPCWSTR s) const { return s_.compare(s ? s : u""); }
  int CompareNoCase(LPCWSTR s) const;
  int Find(WCHAR c, int start = 0) const;
  int Find(LPCWSTR s, int start = 0) const;
  int ReverseFind(WCHAR c) const;
  CString Left(int n) const;
  CString Right(int n) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  int Replace(WCHAR from, WCHAR to);
  int Remove(WCHAR c);
  int Insert(int index, LPCWSTR s);
  int Delete(int index, int count = 1);
  void Trim();
  void MakeUpper();
  void MakeLower();

  // Up to min(length, 1024 * 1024) characters; the buffer holds minLength + 1 code units.
  LPWSTR GetBuffer(int minLength = 0);
  LPWSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  void Format(LPCWSTR format, ...);
  void FormatV(LPCWSTR format, std::va_list args);
  void AppendFormat(LPCWSTR format, ...);
  // The string resource id of the program's module; false (and empty) when it is missing.
  BOOL LoadString(UINT id);

 private:
  std::u16string s_;
};

// The formatter behind CString::Format.
std::u16string FormatWideV(LPCWSTR format, std::va_list args);
std::u16string FormatWide(LPCWSTR format, ...);
