// The display formats of a text-variable set and the texts they make: the
// current date and time, plain, zero-padded and Roman numbers, and CD times
// counted in frames of 1/75 s. Dates and times come from one clock, which
// tests replace, and are always the user's local date and time.
#ifndef PROGRAM_LABEL_VARIABLEFORMATS_H
#define PROGRAM_LABEL_VARIABLEFORMATS_H

#include "foundation/text/TString.h"

struct _SYSTEMTIME;

// The codes a set keeps; the fourth ("tsi") is stored and compared only.
struct TVariableFormats {
  int Date = 200;
  int Time = 300;
  int TrackNumber = 2;
  int TrackSize = 2;
  int TrackTime = 100;
  int SerialNumber = 1;

  bool operator==(TVariableFormats const& other) const;
  bool operator!=(TVariableFormats const& other) const { return !(*this == other); }
};

// Codes of the date formats; every code outside 201..210 acts as the first.
enum : int {
  kDateDayMonthYear = 200,
  kDateSystemShort = 209,
  kDateSystemLong = 210,
};
enum : int { kTime24Hours = 300, kTime12Hours = 301 };
enum : int { kNumberPlain = 1, kNumberRomanUpper = 10, kNumberRomanLower = 11 };
// Track-time codes 100..110 are time texts; these two are counts.
enum : int { kTrackTimeFirst = 100, kTrackTimeLast = 110, kTrackFrames = 129, kTrackSamples = 130 };

// CD audio: 588 samples in each of the 75 frames of a second at 44100 Hz.
enum : int { kSamplesPerCdFrame = 588, kCdSampleRate = 44100 };

TString<unsigned short> FormatVariableDate(int code);
TString<unsigned short> FormatVariableTime(int code);
TString<unsigned short> FormatVariableNumber(double number, int code);
// unit, when given, is appended as " (unit)".
TString<unsigned short> FormatVariableTrackTime(double frames, int code, char const* unit);

// The clock that dates and times read: it fills the local date and time.
// Null restores the system's local clock.
using TVariableClock = void (*)(_SYSTEMTIME* localTime);
void SetVariableClock(TVariableClock clock);

#endif
