#include <gtest/gtest.h>

#include <climits>

#include "platform/base/ustring.h"
#include "platform/kernel/oledate.h"
#include "src/netdata/RecordText.h"

namespace {

std::string Text(void (*append)(std::u16string&, long long), long long value) {
  std::u16string t = u"x";  // appended to, not replaced
  append(t, value);
  return Utf16ToUtf8(t);
}

}  // namespace

TEST(RecordText, NumbersAreWhatPrintfWouldWrite) {
  const struct {
    long long value;
    const char* d;       // "%d" (of the value as its own type)
    const char* twoDigits;  // "%02d"
  } cases[] = {
      {0, "0", "00"},       {7, "7", "07"},         {10, "10", "10"},     {99, "99", "99"},
      {100, "100", "100"},  {-1, "-1", "-1"},       {-67, "-67", "-67"},  {INT_MAX, "2147483647", "2147483647"},
      {INT_MIN, "-2147483648", "-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(AppendNumber, c.value), std::string("x") + c.d) << c.value;
    std::u16string t = u"x";
    AppendTwoDigits(t, static_cast<int>(c.value));
    EXPECT_EQ(Utf16ToUtf8(t), std::string("x") + c.twoDigits) << c.value;
  }
  EXPECT_EQ(Text(AppendNumber, LLONG_MIN), "x-9223372036854775808");
  EXPECT_EQ(Text(AppendNumber, LLONG_MAX), "x9223372036854775807");
}

TEST(RecordText, AddressesAndDates) {
  std::u16string t = u"x";  // appended to, not replaced
  const BYTE address[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFF};
  AppendAddress(t, address);
  EXPECT_EQ(Utf16ToUtf8(t), "x00-1a-2b-3c-4d-ff");

  SYSTEMTIME s{};
  s.wYear = 2008;
  s.wMonth = 3;
  s.wDay = 12;
  s.wHour = 14;
  s.wMinute = 5;
  s.wSecond = 9;
  DATE date = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&s, &date));
  t.clear();
  AppendDate(t, date);
  EXPECT_EQ(Utf16ToUtf8(t), "08/03/12 14:05:09");
  s.wYear = 2999;  // the year modulo 1000 may take three digits
  ASSERT_TRUE(SystemTimeToVariantTime(&s, &date));
  t.clear();
  AppendDate(t, date);
  EXPECT_EQ(Utf16ToUtf8(t), "999/03/12 14:05:09");
  t.clear();
  AppendDate(t, 1e300);  // no calendar date
  EXPECT_EQ(Utf16ToUtf8(t), "-1/-1/-1 -1:-1:-1");
}
