#include "src/netdata/RecordText.h"

#include "platform/kernel/oledate.h"

namespace {

// The decimal digits of `value` written backwards from `end`; the first of them.
char16_t* Digits(char16_t* end, unsigned long long value) {
  do {
    *--end = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value);
  return end;
}

// "%d" backwards from `end`.
char16_t* Number(char16_t* end, long long value) {
  const bool negative = value < 0;
  char16_t* p = Digits(end, negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value));
  if (negative) *--p = u'-';
  return p;
}

constexpr std::size_t kNumberRoom = 21;  // "-9223372036854775808"

// "%02d" at `to`; past what it wrote.
char16_t* TwoDigits(char16_t* to, int value) {
  if (value >= 0 && value < 100) {
    to[0] = static_cast<char16_t>(u'0' + value / 10);
    to[1] = static_cast<char16_t>(u'0' + value % 10);
    return to + 2;
  }
  char16_t digits[kNumberRoom];
  char16_t* end = digits + kNumberRoom;
  for (char16_t* p = Number(end, value); p != end;) *to++ = *p++;
  return to;
}

}  // namespace

// Each text is made in a buffer and appended at once: the cells ask for them one by one, many
// times a second.
void AppendNumber(std::u16string& text, long long value) {
  char16_t digits[kNumberRoom];
  char16_t* end = digits + kNumberRoom;
  text.append(Number(end, value), end);
}

void AppendTwoDigits(std::u16string& text, int value) {
  char16_t digits[kNumberRoom];
  text.append(digits, TwoDigits(digits, value));
}

void AppendAddress(std::u16string& text, const BYTE (&address)[6]) {
  static constexpr char16_t kHexDigits[] = u"0123456789abcdef";
  char16_t out[17];
  for (int i = 0; i < 6; ++i) {
    out[3 * i] = kHexDigits[address[i] >> 4];
    out[3 * i + 1] = kHexDigits[address[i] & 15];
    if (i < 5) out[3 * i + 2] = u'-';
  }
  text.append(out, 17);
}

void AppendDate(std::u16string& text, DATE date) {
  SYSTEMTIME t;
  int f[6] = {-1, -1, -1, -1, -1, -1};
  if (VariantTimeToSystemTime(date, &t)) {
    f[0] = t.wYear % 1000;
    f[1] = t.wMonth;
    f[2] = t.wDay;
    f[3] = t.wHour;
    f[4] = t.wMinute;
    f[5] = t.wSecond;
  }
  static constexpr char16_t kSeparators[] = u"// ::";
  char16_t out[6 * kNumberRoom];
  char16_t* to = out;
  for (int i = 0; i < 6; ++i) {
    if (i > 0) *to++ = kSeparators[i - 1];
    to = TwoDigits(to, f[i]);
  }
  text.append(out, to);
}
