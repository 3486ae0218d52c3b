/*
 * Converts between SYSTEMTIME fields and two time lines: automation dates held in a double, and
 * whole milliseconds. Both count from 30 December 1899 and go through DaysFromCivil and
 * CivilFromDays, which count days from 1970, with kEpochDays as the shift between them. On the way
 * back both paths meet in FillFromSeconds, which splits a count of seconds into date, weekday and
 * time.
 */
#include "platform/kernel/oledate.h"

#include <cmath>

namespace {

constexpr LONGLONG kSecondsPerDay = 86400;
constexpr double kMinDate = -657434.0;  // 1 January 100, 00:00:00
constexpr double kMaxDate = 2958466.0;  // 1 January 10000, 00:00:00 (exclusive)

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian; H. Hinnant's algorithms).
LONGLONG DaysFromCivil(LONGLONG y, unsigned m, unsigned d) {
  // Years run from March here, so the leap day comes last and January and February count with the
  // year before.
  y -= m <= 2;
  const LONGLONG era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<LONGLONG>(doe) - 719468;
}

void CivilFromDays(LONGLONG z, LONGLONG& y, unsigned& m, unsigned& d) {
  z += 719468;
  const LONGLONG era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Taking out the leap days leaves 365 days per year. The last term keeps day 146096, the era's
  // closing 29 February, in year 399; without it (146096 - 100 + 4) / 365 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<LONGLONG>(yoe) + era * 400 + (m <= 2);
}

const LONGLONG kEpochDays = DaysFromCivil(1899, 12, 30);

bool IsLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(unsigned y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Rounds down where / rounds toward zero: -1 second over 86400 gives day -1, leaving 86399
// seconds, or 23:59:59.
LONGLONG FloorDiv(LONGLONG a, LONGLONG b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

void FillFromSeconds(LONGLONG totalSeconds, WORD ms, SYSTEMTIME* t) {
  const LONGLONG day = FloorDiv(totalSeconds, kSecondsPerDay);
  const LONGLONG sec = totalSeconds - day * kSecondsPerDay;
  LONGLONG y = 0;
  unsigned m = 0;
  unsigned d = 0;
  CivilFromDays(day + kEpochDays, y, m, d);
  t->wYear = static_cast<WORD>(y);
  t->wMonth = static_cast<WORD>(m);
  t->wDay = static_cast<WORD>(d);
  // 30 December 1899 was a Saturday (6).
  t->wDayOfWeek = static_cast<WORD>(((day % 7) + 7 + 6) % 7);
  t->wHour = static_cast<WORD>(sec / 3600);
  t->wMinute = static_cast<WORD>(sec / 60 % 60);
  t->wSecond = static_cast<WORD>(sec % 60);
  t->wMilliseconds = ms;
}

}  // namespace

INT SystemTimeToVariantTime(const SYSTEMTIME* t, double* date) {
  if (!t || !date) return FALSE;
  if (t->wYear < 100 || t->wYear > 9999 || t->wMonth < 1 || t->wMonth > 12 || t->wDay < 1 ||
      t->wDay > DaysInMonth(t->wYear, t->wMonth) || t->wHour > 23 || t->wMinute > 59 || t->wSecond > 59) {
    return FALSE;
  }
  const LONGLONG day = DaysFromCivil(t->wYear, t->wMonth, t->wDay) - kEpochDays;
  const double fraction = static_cast<double>(t->wHour * 3600 + t->wMinute * 60 + t->wSecond) / kSecondsPerDay;
  *date = day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
  return TRUE;
}

INT VariantTimeToSystemTime(double date, SYSTEMTIME* t) {
  // The lower bound lies a day below kMinDate because times on that first day run downwards: 18:00
  // on it is -657434.75.
  if (!t || std::isnan(date) || date <= kMinDate - 1.0 || date >= kMaxDate) return FALSE;
  // Back onto a straight time line: below zero the fraction counts forward from the day's midnight.
  const double whole = std::trunc(date);
  const double fraction = std::fabs(date - whole);
  const double seconds = whole * kSecondsPerDay + fraction * kSecondsPerDay;
  const LONGLONG total = std::llround(seconds);
  // Rounding can reach the next day: 2958465.999999 passes the first check but rounds up to the
  // midnight of kMaxDate.
  if (total < static_cast<LONGLONG>(kMinDate) * kSecondsPerDay ||
      total >= static_cast<LONGLONG>(kMaxDate) * kSecondsPerDay) {
    return FALSE;
  }
  FillFromSeconds(total, 0, t);
  return TRUE;
}

LONGLONG CalendarMilliseconds(const SYSTEMTIME& t) {
  const LONGLONG day = DaysFromCivil(t.wYear, t.wMonth == 0 ? 1 : t.wMonth, t.wDay == 0 ? 1 : t.wDay) - kEpochDays;
  return ((day * kSecondsPerDay) + t.wHour * 3600 + t.wMinute * 60 + t.wSecond) * 1000 + t.wMilliseconds;
}

void CalendarFromMilliseconds(LONGLONG ms, SYSTEMTIME* t) {
  if (!t) return;
  // Floored so that the remainder stays within 0..999: -1 ms becomes second -1 and 999 ms.
  const LONGLONG seconds = FloorDiv(ms, 1000);
  FillFromSeconds(seconds, static_cast<WORD>(ms - seconds * 1000), t);
}
