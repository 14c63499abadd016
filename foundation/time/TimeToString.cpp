/*
 * Turns a count of samples into text as timecode, time with units, measures and beats, or a plain
 * sample number. The public overloads all end in one template, which picks the form from the
 * format bits, writes the sign for the first two forms and hands the magnitude on. Timecode and
 * unit texts are made by rounding, splitting the value from the largest field down, and then
 * deciding which zero fields to show. Output goes through a small writer that appends to the
 * caller's buffer. Values or rates that cannot be formatted leave an empty text.
 */
#include "foundation/time/TimeToString.h"

#include "foundation/core/NumericUtilities.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"
#include "foundation/time/TMusicTiming.h"
#include "foundation/time/ValueFormatting.h"

#include <cmath>

namespace {

// Every field is far below this; it only keeps absurd values from
// overflowing the integer conversions.
double const kFieldLimit = 1e15;

// Appends at m_length and keeps the text terminated after each Text or Char. It knows no buffer
// size, so the caller's buffer must hold the whole result.
template <class T> class TTextWriter {
public:
  explicit TTextWriter(T* buffer) : m_buffer(buffer), m_length(0) { m_buffer[0] = 0; }

  void Text(char const* text) {
    for (; *text; ++text) {
      // Going through unsigned char keeps bytes above 127 in the range 128 to 255 when T is 16
      // bits wide; a signed char would be sign-extended.
      m_buffer[m_length++] = static_cast<T>(static_cast<unsigned char>(*text));
    }
    m_buffer[m_length] = 0;
  }
  void Char(char c) {
    m_buffer[m_length++] = static_cast<T>(static_cast<unsigned char>(c));
    m_buffer[m_length] = 0;
  }
  void Number(double value, int minDigits, long flags) {
    // Only the upper side is limited, as the callers pass magnitudes. The returned length moves
    // the write position on.
    m_length += Int64ToString(static_cast<long long>(std::fmin(value, kFieldLimit)),
                              m_buffer + m_length, minDigits, flags);
  }
  void Float(double value, long flags) {
    m_length += FloatToString(value, m_buffer + m_length, flags);
  }
  int Length() const { return m_length; }

private:
  T* m_buffer;
  int m_length;
};

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double RoundHalfAway(double x) {
  return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

double FrameRateOf(long format, TTimeMetrics const& metrics) {
  switch (format & kTimecodeFrameRateMask) {
  case kTimecode24:
    return 24.0;
  case kTimecode25:
    return 25.0;
  case kTimecode2997:
    return 29.97;
  case kTimecode30:
    return 30.0;
  case kTimecode75:
    return 75.0;
  case kTimecode1000:
    return 1000.0;
  default:
    return metrics.GetFrameRate();
  }
}

template <class T>
void WriteTimecode(double value, TTextWriter<T>& out, long format, TTimeMetrics const& metrics) {
  double const sr = metrics.GetSampleRate();
  double fps = FrameRateOf(format, metrics);
  // The negated comparison also catches a NaN rate. Returning before any output lets TimeToBuffer
  // remove the sign it has already written.
  if (!(fps > 0.0) || !std::isfinite(fps)) {
    return;
  }
  // Half of the smallest shown unit is added so that every field below can
  // be taken by floor.
  double const k = (format & kTimecodeQuarterFrames)     ? 8.0
                   : (format & kTimecodeHundredthFrames) ? 200.0
                                                         : 2.0;
  // At 48000 samples a second and 25 frames a frame is 1920 samples, so 960 are added for whole
  // frames, 240 for quarter frames and 9.6 for hundredths.
  double v = std::fmin(std::fabs(value), kFieldLimit * sr) + sr / (k * fps);
  if (std::fabs(fps - 29.97) < 1e-9) {
    if (metrics.IsDropMode()) {
      // g is the real frame count. Adding the skipped numbers and dividing by 30 gives a time
      // whose plain 30-frame split shows the drop-frame number: frame 1800 becomes 1802, read as 1
      // minute, 0 seconds, frame 2.
      double const g = 29.97 * v / sr;
      // The cap keeps the conversion to the 32-bit long in range.
      double const whole = std::fmin(std::floor(g), 2147483647.0);
      v = (GetExtraFrames2997(static_cast<long>(whole)) + g) * sr / 30.0;
    } else {
      // Without dropping, the count runs slow by 29.97 / 30 = 0.999, so 1000 s of real time read
      // as 16:39.
      v *= 0.999;
    }
    // From here on fields are split with 30 frames to the second, in drop mode as well.
    fps = 30.0;
  }
  // Takes the whole units out of v and leaves the remainder for the next smaller field, so the
  // calls must run from hours down to frames. The clamp removes a tiny negative remainder left by
  // floating-point error.
  auto take = [&v](double unit) {
    double const n = FloorQuotient(v, unit);
    v = std::fmax(0.0, v - n * unit);
    return n;
  };
  // When hours are not taken their time stays in v and the minutes run past 59: two hours read as
  // 120 minutes.
  double const h = (format & kTimecodeNoHours) ? 0.0 : take(3600.0 * sr);
  double const m = take(60.0 * sr);
  double const s = take(sr);
  double const f = (format & kTimecodeNoFrames) ? 0.0 : take(sr / fps);
  if (v < 0) {
    v = 0;
  }
  bool const withSub = (format & (kTimecodeQuarterFrames | kTimecodeHundredthFrames)) != 0;
  double const n = (format & kTimecodeHundredthFrames) ? 100.0 : 4.0;
  double q = 0.0;
  if (withSub) {
    // By floor: the half unit is already in v, and rounding it a second time
    // would show zero as one sub-frame.
    q = FloorQuotient(v, sr / (n * fps));
    // Keeps the sub-frame digit inside its frame, at most 3 for quarters and 99 for hundredths.
    if (q >= n) {
      q = n - 1;
    }
  }
  bool const z = (format & kTimecodeOmitZeroFields) != 0;
  bool const u = (format & kTimecodeUnitMarks) != 0;
  // Suppressed hours were never taken and are 0; kTimecodeKeepHours still shows them as a zero
  // field unless zero fields are omitted.
  bool showH = !((format & kTimecodeNoHours) && !(format & kTimecodeKeepHours)) && !(h == 0 && z);
  // Without unit marks a zero is dropped only if all larger fields are zero too, since position
  // gives a field its meaning: 1 h 0 min 5 s keeps its 00. With marks each zero can go, leaving
  // 01h 05s. The seconds, frames and sub-frames follow the same rule.
  bool const showM = !(m == 0 && z && (h == 0 || u));
  bool showS = !(s == 0 && z && ((h == 0 && m == 0) || u));
  bool const showF =
      !(format & kTimecodeNoFrames) && !(f == 0 && z && ((h == 0 && m == 0 && s == 0) || u));
  bool const showQ = withSub && !(q == 0 && z && ((h == 0 && m == 0 && s == 0 && f == 0) || u));
  // A zero time with all zeros omitted would otherwise give an empty text, which TimeToBuffer
  // treats as a failure; it shows zero seconds instead.
  if (!showH && !showM && !showS && !showF && !showQ) {
    showS = true;
  }
  bool const fill = !(format & kTimecodeNoZeroFill);
  int const two = fill ? 2 : 0;
  // The width follows the largest frame number: frame 7 reads 07 at 25 frames a second and 007 at
  // 1000.
  int const frameDigits = !fill || fps < 10.0 ? 0 : fps < 100.0 ? 2 : 3;
  int const subDigits = fill && (format & kTimecodeHundredthFrames) ? 2 : 0;
  if (u) {
    if (showH) {
      out.Number(h, two, 0);
      out.Text("h ");
    }
    if (showM) {
      out.Number(m, two, 0);
      out.Text("mn ");
    }
    if (showS) {
      out.Number(s, two, 0);
      out.Text("s ");
    }
    if (showF) {
      out.Number(f, frameDigits, 0);
      out.Text("fr ");
    }
    if (showQ) {
      out.Number(q, subDigits, 0);
      out.Text((format & kTimecodeHundredthFrames) ? "hf" : "qf");
    }
    return;
  }
  bool written = false;
  if (showH) {
    out.Number(h, two, 0);
    written = true;
  }
  if (showM) {
    if (written) {
      out.Char(':');
    }
    out.Number(m, two, 0);
    written = true;
  }
  if (showS) {
    if (written) {
      out.Char(':');
    }
    out.Number(s, two, 0);
  }
  if (showF) {
    // This separator is written even when nothing stands before it, so 7 frames with the zero
    // fields omitted read as .07.
    out.Char((format & kTimecodeColonBeforeFrames) ? ':' : '.');
    out.Number(f, frameDigits, 0);
  }
  if (showQ) {
    out.Char('.');
    out.Number(q, subDigits, 0);
  }
}

template <class T>
void WriteUnits(double value, TTextWriter<T>& out, long format, TTimeMetrics const& metrics,
                long numberFlags) {
  double const sr = metrics.GetSampleRate();
  double v = std::fmin(std::fabs(value), kFieldLimit * sr);
  bool const withSamples = (format & kTimeSamples) != 0;
  double h = 0, m = 0, s = 0, ms = 0, us = 0, smp = 0;
  if (withSamples) {
    // Every field by floor; the samples take the rest.
    auto take = [&v](double unit) {
      double const n = FloorQuotient(v, unit);
      v = std::fmax(0.0, v - n * unit);
      return n;
    };
    // Hours left out of the format stay in v and are counted as minutes.
    h = (format & kUnitsHours) ? take(3600.0 * sr) : 0.0;
    m = take(60.0 * sr);
    s = take(sr);
    ms = (format & kUnitsMilliseconds) ? take(sr / 1000.0) : 0.0;
    us = (format & kUnitsMicroseconds) ? take(sr / 1000000.0) : 0.0;
    smp = RoundHalfAway(v < 0 ? 0 : v);
  } else {
    // Rounded once to the smallest shown unit, then split in whole units, so
    // that a rounded field never reads 60 s or 1000 ms.
    long long const perSecond = (format & kUnitsMicroseconds)   ? 1000000
                                : (format & kUnitsMilliseconds) ? 1000
                                                                : 1;
    // With milliseconds, 59.9996 s becomes a count of 60000 and splits into 1 minute and 0
    // seconds.
    long long const count = static_cast<long long>(std::floor(v / sr * perSecond + 0.5));
    long long seconds = count / perSecond;
    long long const fraction = count % perSecond;
    if (format & kUnitsHours) {
      h = static_cast<double>(seconds / 3600);
      seconds %= 3600;
    }
    m = static_cast<double>(seconds / 60);
    s = static_cast<double>(seconds % 60);
    // A fraction of 234567 microseconds splits into 234 ms and 567 us; without the millisecond
    // field the microseconds keep all 234567.
    if ((format & kUnitsMilliseconds) && perSecond == 1000000) {
      ms = static_cast<double>(fraction / 1000);
      us = static_cast<double>(fraction % 1000);
    } else if (format & kUnitsMilliseconds) {
      ms = static_cast<double>(fraction);
    } else {
      us = static_cast<double>(fraction);
    }
  }
  bool const showH = (format & kUnitsHours) && h != 0;
  bool const showM = (format & kUnitsMinutes) && m != 0;
  bool showS = (format & kUnitsSeconds) && s != 0;
  bool const showMs = (format & kUnitsMilliseconds) && ms != 0;
  bool const showUs = (format & kUnitsMicroseconds) && us != 0;
  bool const showSmp = withSamples && smp != 0;
  // Counted before the fallback below, so a zero time still counts as no fields and its unit word
  // keeps its space.
  int const shown = showH + showM + showS + showMs + showUs + showSmp;
  if (shown == 0) {
    showS = true;
  }
  // Joining removes only the space between a number and its unit word, and only with two or more
  // fields: 1h 5mn, but 5 mn alone.
  bool const spaced = !(format & kUnitsJoined) || shown <= 1;
  char const* const lead = spaced ? " " : "";
  bool const marks = (format & kUnitsMarks) != 0;
  bool const dotted = (format & kUnitsMinutesDotSeconds) != 0;
  // This bit is looked up in numberFlags, while the other layout bits here come from format.
  bool const spacedMarks = (numberFlags & kUnitsSpacedMarks) != 0;
  bool written = false;
  auto unitWord = [&](char const* word) {
    out.Text(lead);
    out.Text(word);
  };
  if (showH) {
    out.Number(h, 0, 0);
    unitWord("h");
    written = true;
  }
  if (showM) {
    // Plain marks need no space between fields, as in 1'05", while kUnitsSpacedMarks gives 1' 05".
    if (written && !dotted && (!marks || spacedMarks)) {
      out.Char(' ');
    }
    out.Number(m, 0, 0);
    if (marks && !dotted) {
      out.Char('\'');
    } else if (!dotted) {
      unitWord("mn");
    }
    written = true;
  }
  if (showS) {
    if (written) {
      if (dotted) {
        out.Char('.');
      } else if (!marks || spacedMarks) {
        out.Char(' ');
      }
    }
    // Two digits keep the seconds readable right after a mark or dot: 1 minute 5 seconds is 1'05"
    // or 1.05, not 1.5.
    out.Number(s, (marks || dotted) ? 2 : 0, 0);
    if (marks && !dotted) {
      if (!(format & kUnitsNoSecondsMark)) {
        out.Char('"');
      }
    } else if (!dotted) {
      unitWord("s");
    }
    written = true;
  }
  // The fields below a second carry a unit word and a space before them whatever the marks or dot
  // setting.
  auto field = [&](bool show, double x, char const* word) {
    if (show) {
      if (written) {
        out.Char(' ');
      }
      out.Number(x, 0, 0);
      unitWord(word);
      written = true;
    }
  };
  field(showMs, ms, "ms");
  // The microsecond unit is the string file's, in the language's code page.
  field(showUs, us, GetStaticString(kMsgMicrosecondsUnit));
  field(showSmp, smp, "smp");
}

template <class T>
void WriteMusical(double value, TTextWriter<T>& out, long format, TTimeMetrics const& metrics,
                  long numberFlags) {
  TMusicTiming const& timing = metrics.GetMusicTiming();
  int const ticksPerBeat = timing.TicksPerBeat();
  // A timing without ticks or beats cannot place the value, so the text stays empty. This comes
  // before the sign is written.
  if (ticksPerBeat <= 0 || timing.GetBeatsPerMeasure() <= 0) {
    return;
  }
  double const v = RoundHalfAway(std::fabs(value));
  // The sign depends on the rounded value, so -0.3 samples reads as zero without a minus.
  if (v != 0) {
    if (value < 0) {
      out.Char('-');
    } else if (numberFlags & kNumberPlusSign) {
      out.Char('+');
    }
  }
  long measure = 0;
  long beat = 0;
  long tick = 0;
  timing.TimeToMeasure(v / metrics.GetSampleRate(), &measure, &beat, &tick);
  // Only measure and beat are shifted; ticks still count from 0, so time zero starts as 1:1.
  if (format & kMusicalFromOne) {
    ++measure;
    ++beat;
  }
  // The padding fits the ticks of one beat: at 480 ticks a beat, tick 7 reads 007.
  int const tickDigits = ticksPerBeat >= 100000  ? 0
                         : ticksPerBeat >= 10000 ? 5
                         : ticksPerBeat >= 1000  ? 4
                         : ticksPerBeat >= 100   ? 3
                         : ticksPerBeat >= 10    ? 2
                                                 : 0;
  out.Number(static_cast<double>(measure), 0, kNumberGroupByThree);
  out.Char(':');
  out.Number(static_cast<double>(beat), 0, 0);
  out.Char(':');
  out.Number(static_cast<double>(tick), tickDigits, 0);
}

template <class T>
void TimeToBuffer(double value, T* buffer, long format, TTimeMetrics const& metrics,
                  long numberFlags) {
  // The writer empties the buffer at once, so each early return below leaves a valid empty text.
  TTextWriter<T> out(buffer);
  if (!std::isfinite(value)) {
    return;
  }
  // A plain sample count needs no sample rate and is handled before the rate is checked. It takes
  // precedence over the musical form; beside timecode or units the samples bit does not select
  // this form.
  if (!(format & (kTimeTimecode | kTimeUnits)) && (format & kTimeSamples)) {
    out.Float(value, numberFlags & (kNumberGroupByThree | kNumberPlusSign));
    if (format & kSamplesUnit) {
      out.Text(" smp");
    }
    return;
  }
  double const sr = metrics.GetSampleRate();
  if (!(sr > 0.0) || !std::isfinite(sr)) {
    return;
  }
  if (format & (kTimeTimecode | kTimeUnits)) {
    if (value < 0) {
      out.Char('-');
    } else if (value > 0 && (numberFlags & kNumberPlusSign)) {
      out.Char('+');
    }
    int const signLength = out.Length();
    // Timecode wins when both bits are set. Both writers work on the magnitude, so the sign has to
    // be written here.
    if (format & kTimeTimecode) {
      WriteTimecode(value, out, format, metrics);
    } else {
      WriteUnits(value, out, format, metrics, numberFlags);
    }
    // A text that could not be made loses its sign too.
    if (out.Length() == signLength) {
      buffer[0] = 0;
    }
  } else if (format & kTimeMusical) {
    WriteMusical(value, out, format, metrics, numberFlags);
  }
}

} // namespace

void TimeToString(double samples, char* buffer, long format, TTimeMetrics const& metrics,
                  long numberFlags) {
  TimeToBuffer(samples, buffer, format, metrics, numberFlags);
}

void TimeToString(double samples, unsigned short* buffer, long format, TTimeMetrics const& metrics,
                  long numberFlags) {
  TimeToBuffer(samples, buffer, format, metrics, numberFlags);
}

TString<char> TimeToString(double samples, long format, TTimeMetrics const& metrics,
                           long numberFlags) {
  char buffer[128];
  TimeToBuffer(samples, buffer, format, metrics, numberFlags);
  return TString<char>(buffer);
}

// The count goes through double, which is exact for whole numbers up to 9,007,199,254,740,992.
void TimeToString(long long samples, char* buffer, long format, TTimeMetrics const& metrics,
                  long numberFlags) {
  TimeToBuffer(static_cast<double>(samples), buffer, format, metrics, numberFlags);
}

void TimeToString(long long samples, unsigned short* buffer, long format,
                  TTimeMetrics const& metrics, long numberFlags) {
  TimeToBuffer(static_cast<double>(samples), buffer, format, metrics, numberFlags);
}

TString<char> TimeToString(long long samples, long format, TTimeMetrics const& metrics,
                           long numberFlags) {
  return TimeToString(static_cast<double>(samples), format, metrics, numberFlags);
}

// Takes a real frame count and returns how many numbers to add to get the drop-frame number.
// Negative counts add nothing.
long GetExtraFrames2997(long frames) {
  // Two frame numbers are dropped at the start of every minute except each
  // tenth: 18 per 17982 frames, and 2 per 1798 frames of the rest after its
  // first 2. The count stops growing after the 1297th dropping minute.
  if (frames < 0) {
    return 0;
  }
  long const blocks = frames / 17982;
  long const rest = frames % 17982;
  // Frame 1799 gives 1797 / 1798 = 0 and keeps its number; frame 1800 gives 1 and moves to 1802.
  // Frame 17982 is one full block, adds 18 and reads 18000, exactly ten minutes.
  long long const extra = 18LL * blocks + (rest >= 2 ? 2 * ((rest - 2) / 1798) : 0);
  return extra > 2594 ? 2594 : static_cast<long>(extra);
}
