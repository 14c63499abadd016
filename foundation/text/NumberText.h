// Fast number texts for display: integers with optional grouping, zero
// filling, signs and Roman numerals, and decimals. Buffer forms write a
// terminator, return the length without it and never allocate; 64 characters
// hold every result. The decimal separator is always ".".
#ifndef FOUNDATION_TEXT_NUMBERTEXT_H
#define FOUNDATION_TEXT_NUMBERTEXT_H

#include "foundation/BascorApi.h"
#include "foundation/text/TString.h"

// Number flags. The low four bits hold the count of decimals (0 to 9).
enum : long {
  kNumberDecimalsMask = 0x000F,
  kNumberGroupByThree = 0x0010,
  kNumberPlusSign = 0x0020,
  kNumberNoUnitSpace = 0x0040,
  kNumberKeepTrailingZeros = 0x0100,
  kNumberNoUnit = 0x0200,
  kNumberLeadingZerosAsSpaces = 0x0400,
  kNumberScientific = 0x0800,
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

// Rounded half away from zero at the flags' decimals; trailing zero decimals
// are dropped unless kNumberKeepTrailingZeros. Values too large for a short
// text (and infinities) are written in scientific notation.
BASCOR_API int FloatToString(double value, char* buffer, long flags);
BASCOR_API int FloatToString(double value, unsigned short* buffer, long flags);
BASCOR_API TString<char> FloatToString(double value, long flags);

// Decimal digits of the magnitude; 1 for 0.
BASCOR_API int GetNumDigitsOf(long value);

#endif
