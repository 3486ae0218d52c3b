#include "src/netdata/RecordText.h"

#include <charconv>

#include "platform/kernel/oledate.h"

void AppendNumber(std::u16string& text, long long value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

void AppendTwoDigits(std::u16string& text, int value) {
  if (value >= 0 && value < 10) text.push_back(u'0');
  AppendNumber(text, value);
}

void AppendHexByte(std::u16string& text, BYTE value) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  text.push_back(kDigits[value >> 4]);
  text.push_back(kDigits[value & 15]);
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
  for (int i = 0; i < 6; ++i) {
    if (i > 0) text.push_back(kSeparators[i - 1]);
    AppendTwoDigits(text, f[i]);
  }
}
