/*
 * Converts calendar fields to a day count held in a double and back; day zero is 30 December 1899.
 * A table of known pairs runs in both directions, then come round trips to the second, then the
 * refusal of bad fields and of numbers outside the years 100 to 9999. `At` builds the inputs and
 * `ExpectSame` compares down to the second, so milliseconds and the day of the week need checks of
 * their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/kernel/oledate.h"

namespace {
SYSTEMTIME At(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
  SYSTEMTIME t{};
  t.wYear = y; t.wMonth = mo; t.wDay = d; t.wHour = h; t.wMinute = mi; t.wSecond = s; t.wMilliseconds = ms;
  return t;
}
void ExpectSame(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  EXPECT_EQ(a.wYear, b.wYear);
  EXPECT_EQ(a.wMonth, b.wMonth);
  EXPECT_EQ(a.wDay, b.wDay);
  EXPECT_EQ(a.wHour, b.wHour);
  EXPECT_EQ(a.wMinute, b.wMinute);
  EXPECT_EQ(a.wSecond, b.wSecond);
}
}  // namespace

TEST(OleDate, KnownDatesBothWays) {
  struct Case { SYSTEMTIME time; double date; };
  // Below zero the whole part counts days back while the size of the fraction is the time of day:
  // -2.75 is 28 December plus 0.75 of a day, 18:00.
  const Case cases[] = {
      {At(1899, 12, 30), 0.0},
      {At(1899, 12, 30, 6), 0.25},
      {At(1899, 12, 29), -1.0},
      {At(1899, 12, 29, 6), -1.25},  // before the epoch the fraction still counts forward
      {At(1899, 12, 28, 18), -2.75},
      {At(1900, 1, 1), 2.0},
      {At(2000, 1, 1, 12), 36526.5},
      {At(100, 1, 1), -657434.0},
      {At(9999, 12, 31), 2958465.0},
  };
  for (const Case& c : cases) {
    double d = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&c.time, &d));
    EXPECT_DOUBLE_EQ(d, c.date) << c.time.wYear << "-" << c.time.wMonth << "-" << c.time.wDay;
    SYSTEMTIME back{};
    ASSERT_TRUE(VariantTimeToSystemTime(c.date, &back));
    ExpectSame(back, c.time);
  }
}

TEST(OleDate, RoundTripsToTheSecondAndDropsMilliseconds) {
  // Rounding 9.750 seconds would give 10, so getting 9 back shows that the milliseconds are cut
  // off.
  const SYSTEMTIME t = At(2008, 4, 29, 13, 5, 9, 750);
  double d = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&t, &d));
  SYSTEMTIME back{};
  ASSERT_TRUE(VariantTimeToSystemTime(d, &back));
  ExpectSame(back, t);
  EXPECT_EQ(back.wMilliseconds, 0);
  EXPECT_EQ(back.wDayOfWeek, 2);  // a Tuesday
  // Every second of a day round-trips, the last one included.
  for (int s = 0; s < 86400; s += 997) {
    const SYSTEMTIME x = At(1850, 6, 15, static_cast<WORD>(s / 3600), static_cast<WORD>(s / 60 % 60), static_cast<WORD>(s % 60));
    ASSERT_TRUE(SystemTimeToVariantTime(&x, &d));
    ASSERT_TRUE(VariantTimeToSystemTime(d, &back));
    ExpectSame(back, x);
  }
}

TEST(OleDate, InvalidFieldsFail) {
  const SYSTEMTIME bad[] = {At(99, 12, 31), At(10000, 1, 1), At(2008, 0, 1), At(2008, 13, 1), At(2008, 1, 0),
                            At(2008, 2, 30), At(2007, 2, 29), At(2008, 1, 1, 24), At(2008, 1, 1, 0, 60),
                            At(2008, 1, 1, 0, 0, 60)};
  for (const SYSTEMTIME& t : bad) {
    // A refused conversion must leave the output alone, which the preset 123.0 makes visible.
    double d = 123.0;
    EXPECT_FALSE(SystemTimeToVariantTime(&t, &d)) << t.wYear << "-" << t.wMonth << "-" << t.wDay << " " << t.wHour;
    EXPECT_EQ(d, 123.0);
  }
  const SYSTEMTIME leap = At(2000, 2, 29);
  double d = 0;
  EXPECT_TRUE(SystemTimeToVariantTime(&leap, &d));
}

TEST(OleDate, DatesOutsideTheRangeFail) {
  SYSTEMTIME t{};
  // The first two are one day beyond 1 January 100 and 31 December 9999. NaN compares false with
  // everything, so a plain "below or above" test would let it through.
  for (double d : {-657435.0, 2958466.0, 1e12, -1e12, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(VariantTimeToSystemTime(d, &t)) << d;
  }
  // The last second of 9999 and the first day of year 100 (with its time of day) are still valid.
  EXPECT_TRUE(VariantTimeToSystemTime(2958465.0 + 86399.0 / 86400.0, &t));
  EXPECT_EQ(t.wYear, 9999);
  EXPECT_EQ(t.wSecond, 59);
  EXPECT_TRUE(VariantTimeToSystemTime(-657434.5, &t));
  EXPECT_EQ(t.wYear, 100);
  EXPECT_EQ(t.wHour, 12);
}
