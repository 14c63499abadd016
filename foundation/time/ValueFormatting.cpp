/*
 * Turns levels, frequencies and byte counts into short display texts. Each public overload passes
 * its arguments to one helper, which writes into the given buffer and returns the length, so the
 * narrow, 16-bit and string forms share their rules. A helper usually writes the number first and
 * then appends the unit at the returned length, so that length has to be carried from one step to
 * the next. Periods of a frequency are handed on to TimeToString. No state is kept between calls.
 */
#include "foundation/time/ValueFormatting.h"

#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"
#include "foundation/time/TMusicTiming.h"
#include "foundation/time/TimeToString.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Appends text to the terminated buffer of the given length; the new length.
template <class T> int AppendText(T* buffer, int length, char const* text) {
  for (; *text; ++text) {
    // The step through unsigned char keeps bytes above 0x7F positive: 0xB5 becomes 0x00B5 in a
    // 16-bit buffer, where a signed char would give 0xFFB5.
    buffer[length++] = static_cast<T>(static_cast<unsigned char>(*text));
  }
  // Written for an empty text too, so the buffer stays terminated at the length returned.
  buffer[length] = 0;
  return length;
}

template <class T> int IntToBuffer(int value, T* buffer, int minDigits, long flags) {
  return IntToString(value, buffer, minDigits, flags);
}

template <class T> int Int64ToBuffer(long long value, T* buffer, int minDigits, long flags) {
  return Int64ToString(value, buffer, minDigits, flags);
}

template <class T> int FloatToBuffer(double value, T* buffer, long flags) {
  return FloatToString(value, buffer, flags);
}

template <class T> int AudioLevelToBuffer(float level, T* buffer, long unit, long flags) {
  bool const withUnit = !(flags & kNumberNoUnit);
  if (unit & kLevelDecibels) {
    // Below the smallest step of 24-bit samples there is no meaningful level.
    if (!(level > 1.1920929e-07f)) {
      // The negated comparison also sends zero, negative levels and NaN here, so the logarithm
      // below gets positive values only.
      return AppendText(buffer, 0, withUnit ? "-144 dB" : "-144");
    }
    // Full scale gives 0 and half scale, 0.5, gives about -6.02.
    int const length = FloatToBuffer(20.0 * std::log10(static_cast<double>(level)), buffer, flags);
    return withUnit ? AppendText(buffer, length, " dB") : length;
  }
  if (unit & kLevelPercent) {
    int const length = FloatToBuffer(static_cast<double>(level) * 100.0, buffer, flags);
    return withUnit ? AppendText(buffer, length, " %") : length;
  }
  double scale = 0.0;
  if (unit & kLevel8Bit) {
    scale = 128.0;
  } else if (unit & kLevel16Bit) {
    scale = 32768.0;
  } else if (unit & kLevel20Bit) {
    scale = 524288.0;
  } else if (unit & kLevel24Bit) {
    scale = 8388608.0;
  }
  // The scale is still 0 when no unit bit matched; the level is then written as it is.
  if (scale == 0.0) {
    return FloatToBuffer(level, buffer, flags);
  }
  double sample = static_cast<double>(level) * scale;
  // Halves round away from zero on both sides: in 8 bits, -0.50390625 is -64.5 and becomes -65.
  sample = sample < 0 ? -std::floor(-sample + 0.5) : std::floor(sample + 0.5);
  // Levels beyond full scale by far must not overflow the integer.
  if (!(sample < 2147483647.0)) {
    // NaN fails the comparison and ends here as well. Converting NaN or an out-of-range double to
    // int would be undefined.
    sample = 2147483647.0;
  } else if (!(sample > -2147483647.0)) {
    sample = -2147483647.0;
  }
  return IntToBuffer(static_cast<int>(sample), buffer, 0, flags);
}

// Indexed by the note number of FrequencyToNote, which counts semitones from A: 0 is A, 3 is C, 11
// is G#.
char const* const kNoteNames[] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};

template <class T>
int FrequencyToBuffer(double frequency, T* buffer, long format, TTimeMetrics const* metrics,
                      long flags) {
  // Makes the text empty on the paths below that return 0 without writing.
  buffer[0] = 0;
  if (format & kFrequencyHertz) {
    return AppendText(buffer, FloatToBuffer(frequency, buffer, flags), " Hz");
  }
  if (format & kFrequencyNote) {
    // A frequency of zero or less has no note.
    if (!(frequency > 0.0) || !std::isfinite(frequency)) {
      return 0;
    }
    int note = 0;
    int octave = 0;
    int cents = 0;
    FrequencyToNote(frequency, &note, &octave, &cents);
    int length = AppendText(buffer, 0, kNoteNames[note]);
    if (!(flags & kNumberNoUnitSpace)) {
      length = AppendText(buffer, length, " ");
    }
    // The number functions return the characters they wrote, while AppendText returns the new
    // total; hence += here and = there.
    length += IntToBuffer(octave, buffer + length, 0, 0);
    // An exact note shows no cents: 440 Hz reads "A 3", while 446 Hz goes on with +23 and the
    // unit.
    if (cents != 0) {
      length = AppendText(buffer, length, " ");
      length += IntToBuffer(cents, buffer + length, 0, kNumberPlusSign);
      length = AppendText(buffer, length, GetStaticString(kMsgCentsUnit));
    }
    return length;
  }
  if ((format & 0xF) && metrics) {
    // The period in samples, so 441 Hz at 44100 gives 100. The lower bound keeps the divisor
    // positive for a frequency that is zero, negative or NaN.
    double const period = metrics->GetSampleRate() / (frequency > 1e-6 ? frequency : 1e-6);
    TimeToString(period, buffer, format, *metrics, flags);
    // The buffer form of TimeToString returns nothing, so the length is counted here.
    int length = 0;
    while (buffer[length]) {
      ++length;
    }
    return length;
  }
  return 0;
}

} // namespace

void AudioLevelToString(float level, char* buffer, long unit, long flags) {
  AudioLevelToBuffer(level, buffer, unit, flags);
}

void AudioLevelToString(float level, unsigned short* buffer, long unit, long flags) {
  AudioLevelToBuffer(level, buffer, unit, flags);
}

TString<char> AudioLevelToString(float level, long unit, long flags) {
  char buffer[64];
  int const length = AudioLevelToBuffer(level, buffer, unit, flags);
  return TString<char>(buffer, TLength(static_cast<unsigned long>(length)));
}

void FrequencyToString(double frequency, char* buffer, long format, TTimeMetrics const* metrics,
                       long flags) {
  FrequencyToBuffer(frequency, buffer, format, metrics, flags);
}

void FrequencyToString(double frequency, unsigned short* buffer, long format,
                       TTimeMetrics const* metrics, long flags) {
  FrequencyToBuffer(frequency, buffer, format, metrics, flags);
}

TString<char> FrequencyToString(double frequency, long format, TTimeMetrics const* metrics,
                                long flags) {
  char buffer[64];
  int const length = FrequencyToBuffer(frequency, buffer, format, metrics, flags);
  return TString<char>(buffer, TLength(static_cast<unsigned long>(length)));
}

namespace {

int FileSizeToBuffer(long long size, char* buffer, long flags) {
  char const* const space = (flags & kNumberNoUnitSpace) ? "" : " ";
  if (flags & kSizeKilobytes) {
    // A started kilobyte counts as a whole one: 1024 bytes give 1 and 1025 give 2. A negative size
    // has no positive remainder and is cut toward zero.
    long long const kilobytes = size / 1024 + (size % 1024 > 0 ? 1 : 0);
    int const length = Int64ToBuffer(kilobytes, buffer, 0, kNumberGroupByThree);
    return AppendText(buffer, AppendText(buffer, length, space), "kB");
  }
  if (!(flags & kSizeAdaptiveUnit)) {
    // The number flags are fixed here; those of the caller do not reach the number.
    return AppendText(buffer, FloatToBuffer(static_cast<double>(size), buffer, 0x12), " bytes");
  }
  static char const* const kUnits[] = {"B", "kB", "MB", "GB", "TB"};
  double value = static_cast<double>(size);
  int unit = 0;
  int length = 0;
  // Sizes below 1024, negative ones included, stay whole numbers in bytes.
  if (size < 1024) {
    length = Int64ToBuffer(size, buffer, 0, flags & kNumberGroupByThree);
  } else {
    // 1536 is divided once and becomes 1.5 kB. The search stops at the last unit, so 1024 TB and
    // more stay in TB.
    while (unit < 4 && !(value < 1024.0)) {
      value /= 1024.0;
      ++unit;
    }
    // The mask keeps the size flags 0x80 and 0x8000 from reaching the number function.
    length = FloatToBuffer(value, buffer, flags & 0x10F);
  }
  return AppendText(buffer, AppendText(buffer, length, space), kUnits[unit]);
}

} // namespace

void FileSizeToString(long long size, char* buffer, long flags) {
  FileSizeToBuffer(size, buffer, flags);
}

TString<char> FileSizeToString(long long size, long flags) {
  char buffer[64];
  int const length = FileSizeToBuffer(size, buffer, flags);
  return TString<char>(buffer, TLength(static_cast<unsigned long>(length)));
}
