// Texts of positions and durations counted in samples: timecode (with 29.97
// drop-frame counting), units (h, mn, s, ms, microseconds, samples), plain
// sample counts and musical positions. The format word chooses the mode and
// its fields; buffers of 64 characters hold every result.
#ifndef FOUNDATION_TIME_TIMETOSTRING_H
#define FOUNDATION_TIME_TIMETOSTRING_H

#include "foundation/BascorApi.h"
#include "foundation/text/TString.h"

class TTimeMetrics;

// Modes, the first set bit in this order: timecode, units, samples, musical.
enum : long {
  kTimeTimecode = 0x2,
  kTimeUnits = 0x1,
  kTimeSamples = 0x4,
  kTimeMusical = 0x8,
};

// Timecode bits.
enum : long {
  kTimecodeQuarterFrames = 0x0800,
  kTimecodeHundredthFrames = 0x1000,
  kTimecodeNoZeroFill = 0x4000,
  kTimecodeUnitMarks = 0x8000,
  kTimecodeOmitZeroFields = 0x20000,
  kTimecodeKeepHours = 0x0040,
  kTimecodeColonBeforeFrames = 0x8000000,
  kTimecodeNoHours = 0x10000000,
  kTimecodeNoFrames = 0x20000000,
  kTimecodeFrameRateMask = 0x3C0000,
  kTimecode24 = 0x040000,
  kTimecode25 = 0x080000,
  kTimecode2997 = 0x0C0000,
  kTimecode30 = 0x100000,
  kTimecode75 = 0x140000,
  kTimecode1000 = 0x180000,
};

// Units bits (kTimeSamples doubles as the samples field).
enum : long {
  kUnitsHours = 0x40,
  kUnitsMinutes = 0x80,
  kUnitsSeconds = 0x100,
  kUnitsMilliseconds = 0x200,
  kUnitsMicroseconds = 0x400,
  kUnitsJoined = 0x20000,
  kUnitsMarks = 0x2000000,
  kUnitsMinutesDotSeconds = 0x4000000,
  kUnitsNoSecondsMark = 0x40000000,
};

// Samples and musical bits.
enum : long {
  kSamplesUnit = 0x8000,
  kMusicalFromOne = 0x400000,
};

// Number flag of the units mode: a space also between marked minutes and seconds.
enum : long { kUnitsSpacedMarks = 0x4000 };

// Texts are empty when the metrics cannot place the value (no sample rate, no
// frame rate, no metre) or the value is not a number.
BASCOR_API void TimeToString(double samples, char* buffer, long format, TTimeMetrics const& metrics,
                             long numberFlags);
BASCOR_API void TimeToString(double samples, unsigned short* buffer, long format,
                             TTimeMetrics const& metrics, long numberFlags);
BASCOR_API TString<char> TimeToString(double samples, long format, TTimeMetrics const& metrics,
                                      long numberFlags);
BASCOR_API void TimeToString(long long samples, char* buffer, long format,
                             TTimeMetrics const& metrics, long numberFlags);
BASCOR_API void TimeToString(long long samples, unsigned short* buffer, long format,
                             TTimeMetrics const& metrics, long numberFlags);
BASCOR_API TString<char> TimeToString(long long samples, long format, TTimeMetrics const& metrics,
                                      long numberFlags);

// Frame numbers skipped by 29.97 drop-frame counting before the given frame;
// it stays at 2594 beyond 24 hours.
BASCOR_API long GetExtraFrames2997(long frames);

#endif
