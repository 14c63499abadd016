// Fast number texts for display: integers with optional grouping, zero
// filling, signs and Roman numerals; decimals; audio levels, frequencies and
// file sizes. Buffer forms write a terminator, return the length without it
// (where they return anything) and never allocate; 64 characters hold every
// result. The decimal separator is always ".".
#ifndef FOUNDATION_TIME_VALUEFORMATTING_H
#define FOUNDATION_TIME_VALUEFORMATTING_H

#include "foundation/BascorApi.h"
#include "foundation/text/TString.h"

class TTimeMetrics;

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

// Level units of AudioLevelToString; the lowest set bit chooses.
enum : long {
  kLevelDecibels = 0x01,
  kLevelPercent = 0x02,
  kLevel8Bit = 0x04,
  kLevel16Bit = 0x08,
  kLevel20Bit = 0x10,
  kLevel24Bit = 0x20,
};

// Frequency formats of FrequencyToString. Any of the bits 0x1-0xF instead
// shows the length of one period as a time text of that time format.
enum : long {
  kFrequencyHertz = 0x10,
  kFrequencyNote = 0x20,
  kFrequencyNoteNoSpace = 0x40,
};

// Size flags of FileSizeToString besides the number flags.
enum : long {
  kSizeAdaptiveUnit = 0x0080,
  kSizeKilobytes = 0x8000,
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

// level 1.0 is full scale.
BASCOR_API void AudioLevelToString(float level, char* buffer, long unit, long flags);
BASCOR_API void AudioLevelToString(float level, unsigned short* buffer, long unit, long flags);
BASCOR_API TString<char> AudioLevelToString(float level, long unit, long flags);

// The metrics are needed only for period lengths; without them, and for a
// frequency that has no note, the text is empty.
BASCOR_API void FrequencyToString(double frequency, char* buffer, long format,
                                  TTimeMetrics const* metrics, long flags);
BASCOR_API void FrequencyToString(double frequency, unsigned short* buffer, long format,
                                  TTimeMetrics const* metrics, long flags);
BASCOR_API TString<char> FrequencyToString(double frequency, long format,
                                           TTimeMetrics const* metrics, long flags);

BASCOR_API void FileSizeToString(long long size, char* buffer, long flags);
BASCOR_API TString<char> FileSizeToString(long long size, long flags);

#endif
