// Fast number texts for display: integers with optional grouping, zero
// filling, signs and Roman numerals. Buffer forms write a terminator, return
// the length without it and never allocate; 64 characters hold every result.
#ifndef FOUNDATION_TIME_VALUEFORMATTING_H
#define FOUNDATION_TIME_VALUEFORMATTING_H

#include "foundation/BascorApi.h"
#include "foundation/text/TString.h"

// Number flags of the integer forms.
enum : long {
  kNumberGroupByThree = 0x0010,
  kNumberPlusSign = 0x0020,
  kNumberLeadingZerosAsSpaces = 0x0400,
  kNumberRoman = 0x1000,
  kNumberRomanUpperCase = 0x2000,
};

BASCOR_API int IntToString(int value, char* buffer, int minDigits, long flags);
BASCOR_API int IntToString(int value, unsigned short* buffer, int minDigits, long flags);
BASCOR_API TString<char> IntToString(int value, int minDigits, long flags);
// As IntToString, without Roman numerals.
BASCOR_API int Int64ToString(long long value, char* buffer, int minDigits, long flags);
BASCOR_API int Int64ToString(long long value, unsigned short* buffer, int minDigits, long flags);
BASCOR_API TString<char> Int64ToString(long long value, int minDigits, long flags);

// Decimal digits of the magnitude; 1 for 0.
BASCOR_API int GetNumDigitsOf(long value);

#endif
