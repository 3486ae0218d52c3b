// The texts of a record's numbers, as the list's cells and the export file show them: what printf's
// formats would write, without a format to parse (each cell drawn and each row exported asks).
#pragma once

#include <string>

#include "platform/base/wintypes.h"

// "%d".
void AppendNumber(std::u16string& text, long long value);
// "%02d".
void AppendTwoDigits(std::u16string& text, int value);
// The six bytes with "%02x-%02x-%02x-%02x-%02x-%02x".
void AppendAddress(std::u16string& text, const BYTE (&address)[6]);
// "%02d/%02d/%02d %02d:%02d:%02d" of the year modulo 1000, month, day, hour, minute and second;
// -1 for each number when the date does not convert.
void AppendDate(std::u16string& text, DATE date);
