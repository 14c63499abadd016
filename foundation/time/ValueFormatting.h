// Value texts for display: audio levels, frequencies and file sizes, written
// with the number texts of text/NumberText.h and their flags. Buffer forms
// write a terminator and never allocate; 64 characters hold every result.
#ifndef FOUNDATION_TIME_VALUEFORMATTING_H
#define FOUNDATION_TIME_VALUEFORMATTING_H

#include "foundation/BascorApi.h"
#include "foundation/text/NumberText.h"
#include "foundation/text/TString.h"

class TTimeMetrics;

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
