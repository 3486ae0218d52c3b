// OLE automation dates: days since midnight of 30 December 1899, the fraction being the time of day.
// Before that midnight the day count is negative and the fraction still counts forward from the day's
// midnight, so -1.25 is 29 December 1899 at 06:00. Dates run from 1 January 100 to 31 December 9999.
#pragma once

#include "platform/base/wintypes.h"

// Fails (returns FALSE) for a field out of range: year outside 100..9999, month outside 1..12, a day
// the month does not have, hour, minute or second out of range. Milliseconds are ignored.
INT SystemTimeToVariantTime(const SYSTEMTIME* time, double* date);
// Fails for a date outside the valid range or not a number. Rounds to the nearest second and fills
// the day of the week; milliseconds are 0.
INT VariantTimeToSystemTime(double date, SYSTEMTIME* time);

// Calendar arithmetic on whole milliseconds since 30 December 1899 (proleptic Gregorian), for the
// device clock. The fields are taken as they are, without range checks.
LONGLONG CalendarMilliseconds(const SYSTEMTIME& time);
void CalendarFromMilliseconds(LONGLONG ms, SYSTEMTIME* time);
