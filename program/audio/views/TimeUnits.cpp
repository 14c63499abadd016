/*
 * Turns positions, lengths and levels into text, keeps the shared time display settings and
 * converts between samples, ticks and pixels. FormatRulerLabel takes the sign off a position and
 * hands the magnitude to the formatter of the unit. Those formatters and the tick conversions read
 * TimeDisplay, so its values should be loaded before the first text is made; until then the
 * defaults hold. LoadTimeScaleSettings replaces stored values that could not serve as divisors.
 * The text functions write into the caller's buffer and return it.
 */
#include "program/audio/views/TimeUnits.h"

#include "program/audio/views/TimeScale.h"

#include "program/audio/document/TWave.h"

#include "foundation/core/NumericUtilities.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/time/TMusicTiming.h"
#include "foundation/time/TimeToString.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/views/ViewServices.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The text functions take no buffer size, so a caller's buffer must hold at least this many
// characters.
int const kLabelSize = 64;

long long Truncate(double value) {
  return static_cast<long long>(value);
}

// Writes the parts from hours down and leaves out those that are zero: 3723.5 seconds read
// 1h2mn3s500ms, and 3600 seconds read 1h. The interval sets the decimals of the milliseconds, from
// three at 0 to none from 100 up; a negative interval drops the milliseconds. A rate that is not
// positive gives 0.
void FormatTime(char* out, long long magnitude, long long interval, int rate) {
  double t = rate > 0 ? double(magnitude) / double(rate) : 0.0;
  if (t == 0.0) {
    std::snprintf(out, kLabelSize, "0");
    return;
  }
  int used = 0;
  auto add = [&](char const* format, auto value) {
    used += std::snprintf(out + used, std::size_t(kLabelSize - used), format, value);
  };
  if (t >= 3600) {
    long long const h = Truncate(t) / 3600;
    add("%lldh", h);
    t -= double(h * 3600);
  }
  if (t >= 60) {
    long long const m = Truncate(t) / 60;
    add("%lldmn", m);
    t -= double(m * 60);
  }
  if (t >= 1) {
    long long const s = Truncate(t);
    add("%llds", s);
    t -= double(s);
  }
  if (t != 0 && interval >= 0) {
    char const* format = interval == 0    ? "%.3fms"
                         : interval < 10  ? "%.2fms"
                         : interval < 100 ? "%.1fms"
                                          : "%.0fms";
    add(format, t * 1000.0);
  }
}

// Rounds to the nearest tick, then splits it by bar and beat. With the default settings, 100000
// samples at 44100 are tick 3483, which is one bar of 3072 and 411 ticks: 2.1.411 counted from
// one, 1.0.411 from zero. The ticks are padded with zeros to a width that follows the ticks per
// beat.
void FormatBars(char* out, long long magnitude, int rate, bool fromOne, bool negative) {
  TimeDisplaySettings const& s = TimeDisplay();
  long long const perBar = s.TicksPerBar();
  long long const perBeat = s.TicksPerBeat();
  long long const c =
      rate > 0 ? Truncate(double(magnitude) / double(rate) * s.TicksPerSecond() + 0.5) : 0;
  long long const bar = perBar > 0 ? c / perBar : 0;
  long long const inBar = perBar > 0 ? c % perBar : c;
  long long const beat = perBeat > 0 ? inBar / perBeat : 0;
  long long const tick = perBeat > 0 ? inBar % perBeat : inBar;
  int const digits = perBeat <= 99 ? 2 : perBeat <= 999 ? 3 : 4;
  int const add = fromOne ? 1 : 0;
  // A negative position that rounds to tick zero gets no sign.
  char const* sign = negative && (bar != 0 || beat != 0 || tick != 0) ? "-" : "";
  std::snprintf(out, kLabelSize, "%s%lld.%lld.%0*lld", sign, bar + add, beat + add, digits, tick);
}

void FormatBytes(char* out, long long position, long long interval) {
  if (position == 0) {
    std::snprintf(out, kLabelSize, "0");
  } else if (position < 1000) {
    std::snprintf(out, kLabelSize, "%lld B", position);
  } else if (position < 1000000) {
    long long const rest = position % 1000;
    int n = std::snprintf(out, kLabelSize, "%lld", position / 1000);
    if (interval <= 9)
      std::snprintf(out + n, std::size_t(kLabelSize - n), ".%.3lld kB", rest);
    else if (interval <= 99)
      std::snprintf(out + n, std::size_t(kLabelSize - n), ".%.2lld kB", rest / 10);
    else if (interval <= 999)
      std::snprintf(out + n, std::size_t(kLabelSize - n), ".%.1lld kB", rest / 100);
    else
      std::snprintf(out + n, std::size_t(kLabelSize - n), " kB");
  } else {
    long long const rest = position % 1000000;
    int const n = std::snprintf(out, kLabelSize, "%lld.", position / 1000000);
    int precision = 1;
    long long divisor = 100000;
    if (interval <= 9)
      precision = 6, divisor = 1;
    else if (interval <= 99)
      precision = 5, divisor = 10;
    else if (interval <= 999)
      precision = 4, divisor = 100;
    else if (interval <= 9999)
      precision = 3, divisor = 1000;
    else if (interval <= 99999)
      precision = 2, divisor = 10000;
    std::snprintf(out + n, std::size_t(kLabelSize - n), "%.*lld MB", precision, rest / divisor);
  }
}

// Values that the musical arithmetic divides by take their defaults when the
// stored one is not positive.
int PositiveOr(int value, int fallback) {
  return value > 0 ? value : fallback;
}

} // namespace

// The one instance is made on the first call, so it can be used during static initialization too.
// Callers get a reference to change it in place, as TimeSpinEdit does with the tempo.
TimeDisplaySettings& TimeDisplay() {
  static TimeDisplaySettings settings;
  return settings;
}

// Frame rate and tempo are stored as integers, in hundredths and thousandths: 2500 is 25 frames
// per second, 120000 is a tempo of 120. SaveTimeScaleSettings must keep the same keys and scales.
void LoadTimeScaleSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("TimeScale");
  TimeDisplaySettings& s = TimeDisplay();
  TimeDisplaySettings const defaults;
  s.DialUnit = config.GetValue(6, "DialUnit");
  s.FrameRate = PositiveOr(config.GetValue(2500, "SmpteFrame"), 2500) * 0.01;
  s.Options = config.GetValue(0, "Opt");
  s.Tempo = PositiveOr(config.GetValue(120000, "Tempo"), 120000) * 0.001;
  s.BeatMeasure =
      PositiveOr(config.GetValue(defaults.BeatMeasure, "BeatMeasure"), defaults.BeatMeasure);
  s.BeatWholeNote =
      PositiveOr(config.GetValue(defaults.BeatWholeNote, "BeatWholeNote"), defaults.BeatWholeNote);
  s.Ticks = PositiveOr(config.GetValue(defaults.Ticks, "Ticks"), defaults.Ticks);
  // A whole note of more beats than 4 x Ticks would leave no tick per beat.
  if (s.TicksPerBeat() <= 0) {
    // Only the two values together decide the ticks per beat, so both go back: 1 tick with 8 beats
    // gives 4 / 8, cut to 0, while the defaults give 768.
    s.Ticks = defaults.Ticks;
    s.BeatWholeNote = defaults.BeatWholeNote;
  }
  config.MoveDown("Scrub");
  s.ScrubDelay = config.GetValue(300, "Delay");
  s.ScrubPlayToolOnly = config.GetValue(false, "PlayToolOnly");
}

void SaveTimeScaleSettings(TConfig& config) {
  RestoreConfigLevel const keep(config);
  config.MoveDown("TimeScale");
  TimeDisplaySettings const& s = TimeDisplay();
  config.SetValue(s.DialUnit, "DialUnit");
  config.SetValue(int(s.FrameRate * 100.0), "SmpteFrame");
  config.SetValue(s.Options, "Opt");
  config.SetValue(int(s.Tempo * 1000.0), "Tempo");
  config.SetValue(s.BeatMeasure, "BeatMeasure");
  config.SetValue(s.BeatWholeNote, "BeatWholeNote");
  config.SetValue(s.Ticks, "Ticks");
  config.MoveDown("Scrub");
  config.SetValue(s.ScrubDelay, "Delay");
  config.SetValue(s.ScrubPlayToolOnly, "PlayToolOnly");
}

// Without an active wave view, following the ruler means clock time.
int GetRulerTimeDialUnit() {
  int const unit = TimeDisplay().DialUnit;
  if (unit != kTimeUnitFollowRuler)
    return unit;
  WaveView const* const view = GetActiveWaveView();
  return view != nullptr ? view->GetTimeDialUnit() : kTimeUnitTime;
}

// Adding one half before the cut rounds positions from zero up to the nearest tick: 22050 samples
// at 44100 are tick 768 with the default settings.
long long TimeScale::SamplesToTicks(long long samples, int sampleRate) {
  if (sampleRate <= 0)
    return 0;
  return Truncate(double(samples) / double(sampleRate) * TimeDisplay().TicksPerSecond() + 0.5);
}

// One tick is about 28.7 samples at 44100 with the default settings and gives 29.
long long TimeScale::TicksToSamples(long long ticks, int sampleRate) {
  double const perSecond = TimeDisplay().TicksPerSecond();
  if (perSecond <= 0)
    return 0;
  return Truncate(double(ticks) / perSecond * double(sampleRate) + 0.5);
}

char* FormatRulerLabel(char* buffer, long long position, int unit, long long interval,
                       TSamplePattern const& pattern, WaveView const* view) {
  // Wave views have no time ruler (and so no ruler offset) yet.
  (void)view;
  // The buffer stays untouched for other units, CD frames among them, so callers fill it
  // beforehand.
  if (unit < kTimeUnitTime || unit > kTimeUnitBytes)
    return buffer;
  bool const negative = position < 0;
  // The negation is done unsigned because negating the lowest signed value would overflow.
  unsigned long long const absolute = negative ? 0ULL - static_cast<unsigned long long>(position)
                                               : static_cast<unsigned long long>(position);
  long long const magnitude = static_cast<long long>(absolute);
  char* out = buffer;
  // Bar texts set their own sign, since only FormatBars knows whether the rounded position is
  // zero.
  if (negative && unit != kTimeUnitBarsFromOne && unit != kTimeUnitBarsFromZero)
    *out++ = '-';
  int const rate = pattern.SampleRate;
  switch (unit) {
  case kTimeUnitTime:
    FormatTime(out, magnitude, interval, rate);
    break;
  case kTimeUnitSamples:
    std::snprintf(out, kLabelSize - 1, "%lld", magnitude);
    break;
  case kTimeUnitTimecode: {
    TTimeMetrics metrics(rate);
    metrics.SetFrameRate(TimeDisplay().FrameRate);
    metrics.SetDropMode((TimeDisplay().Options & 1) != 0);
    TimeToString(double(magnitude), out, kTimeTimecode, metrics, 0);
    break;
  }
  case kTimeUnitBarsFromOne:
  case kTimeUnitBarsFromZero:
    FormatBars(out, magnitude, rate, unit == kTimeUnitBarsFromOne, negative);
    break;
  case kTimeUnitBytes: {
    long long p = magnitude;
    long long i = interval;
    // A position becomes bytes through the frame size: 24-bit stereo takes 3 x 2 = 6 bytes, so
    // sample 1000 is byte 6000. The interval is scaled too, so that the decimals fit the byte
    // steps. Without a format code the numbers pass unscaled.
    if (pattern.Format.Code != 0) {
      int const bytes = (pattern.Format.Code & kSfFloat) ? 4 : (pattern.Format.BitDepth + 7) / 8;
      long long const frame = static_cast<long long>(bytes) * pattern.GetChannelCount();
      p *= frame;
      i *= frame;
    }
    FormatBytes(out, p, i);
    break;
  }
  }
  return buffer;
}

// Percent values come in hundredths and show only the decimals they need: 1234 reads 12.34, 1250
// reads 12.5 and 5000 reads 50. The 16-bit unit shows 32768 as 32767, the highest sample value.
// Any other unit code gives decibels.
char* FormatLevelLabel(char* buffer, int value, int unit, int precision) {
  if (unit == kLevelUnitPercent) {
    char const* format = value % 10 != 0 ? "%.2f" : value % 100 != 0 ? "%.1f" : "%.0f";
    std::snprintf(buffer, kLabelSize, format, value * 0.01);
  } else if (unit == kLevelUnitSample16) {
    std::snprintf(buffer, kLabelSize, "%i", value == 32768 ? 32767 : value);
  } else {
    int const m = std::abs(value);
    if (m == 32767 || m == 32768) {
      std::snprintf(buffer, kLabelSize, "0");
    } else {
      // The reference of this scale: 16384 reads 6.0 dB below full scale.
      double const d = m == 0 ? 96.309 : 96.309 - 20.0 * std::log10(2.0 * m);
      std::snprintf(buffer, kLabelSize, precision == 2 ? "-%.2f" : "-%.1f", d);
    }
  }
  return buffer;
}

// A minute has 60 x 75 = 4500 frames, so 4653 is 1 minute, 2 seconds and 3 frames. Style 0 writes
// all fields, 01:02.03; style 1 drops leading zero fields, so 153 reads 2.03. Only style 0 heeds
// colonBeforeFrames, and an unknown style gives an empty text.
char* FormatCdFrameTime(long frames, char* buffer, int style, bool colonBeforeFrames) {
  bool const negative = frames < 0;
  long const a = negative ? -frames : frames;
  int const minutes = int(a / 4500);
  int const seconds = int((a / 75) % 60);
  int const rest = int(a % 75);
  switch (style) {
  case 0:
    if (!negative)
      std::snprintf(buffer, kLabelSize, colonBeforeFrames ? "%02d:%02d:%02d" : "%02d:%02d.%02d",
                    minutes, seconds, rest);
    else if (colonBeforeFrames)
      std::snprintf(buffer, kLabelSize, "-%02d:%02d:%02d", minutes, seconds, rest);
    else
      std::snprintf(buffer, kLabelSize, minutes < 10 ? "-%01d:%02d.%02d" : "-%02d:%02d.%02d",
                    minutes, seconds, rest);
    break;
  case 1: {
    char const* sign = negative ? "-" : "";
    if (minutes != 0)
      std::snprintf(buffer, kLabelSize, "%s%d:%02d.%02d", sign, minutes, seconds, rest);
    else if (seconds != 0)
      std::snprintf(buffer, kLabelSize, "%s%d.%02d", sign, seconds, rest);
    else
      std::snprintf(buffer, kLabelSize, "%s%d", sign, rest);
    break;
  }
  case 2: {
    TTimeMetrics metrics(44100);
    // At 44100 samples per second a frame is 44100 / 75 = 588 samples.
    TimeToString(double(frames) * 588.0, buffer, 449, metrics, 0);
    break;
  }
  default:
    buffer[0] = 0;
  }
  return buffer;
}

TString<char> CdFrameTimeString(long frames, int style, bool colonBeforeFrames) {
  char text[kLabelSize];
  return TString<char>(FormatCdFrameTime(frames, text, style, colonBeforeFrames));
}

char* FormatCdFrameClock(long frames, char* buffer) {
  return FormatCdFrameTime(frames, buffer, 0, false);
}

TString<char> CdFrameClockString(long frames) {
  return CdFrameTimeString(frames, 0, false);
}

// Leading zero units are left out: 3725 reads 1h 2' 5" and 65 reads 1' 5".
char* FormatSecondsText(int seconds, char* buffer) {
  int const h = seconds / 3600;
  int const m = (seconds / 60) % 60;
  int const s = seconds % 60;
  if (h != 0)
    std::snprintf(buffer, kLabelSize, "%dh %d' %d\"", h, m, s);
  else if (m != 0)
    std::snprintf(buffer, kLabelSize, "%d' %d\"", m, s);
  else
    std::snprintf(buffer, kLabelSize, "%d\"", s);
  return buffer;
}

char* FormatDurationText(double x, char* buffer) {
  if (x == 0) {
    std::snprintf(buffer, kLabelSize, "0 sec");
    return buffer;
  }
  long long const whole = Truncate(x);
  if (x >= 3600)
    std::snprintf(buffer, kLabelSize, "%lldh %lldmn %llds", whole / 3600, (whole / 60) % 60,
                  whole % 60);
  else if (x >= 60)
    std::snprintf(buffer, kLabelSize, "%lldmn %llds", whole / 60, whole % 60);
  else if (x >= 1)
    std::snprintf(buffer, kLabelSize, "%llds %lldms", whole,
                  Truncate((x - double(whole)) * 1000.0));
  else if (x >= 0.001)
    std::snprintf(buffer, kLabelSize, "%lldms", Truncate(x * 1000.0));
  else
    std::snprintf(buffer, kLabelSize, "%lldus", Truncate(x * 1000000.0));
  return buffer;
}

// Takes samples per pixel and returns whether Zoom changed. From 1 up the value is rounded, 2.4 to
// 2; below 1 the inverse is rounded, so 0.3 gives 3 pixels per sample while Zoom stays 0.3. Zero
// and NaN clear the record, which must then not be used to convert, as both divisors are zero.
bool TWaveZoom::SetFromDouble(double z) {
  double const old = Zoom;
  if (z == 0.0 || std::isnan(z)) {
    Zoom = 0.0;
    SamplesPerPixel = 0;
    PixelsPerSample = 0;
  } else if (z >= 1.0) {
    double const r = RoundToClosestInteger(z);
    Zoom = r;
    SamplesPerPixel = static_cast<std::int64_t>(r);
    PixelsPerSample = 0;
  } else {
    Zoom = z;
    SamplesPerPixel = 0;
    PixelsPerSample = static_cast<int>(RoundToClosestInteger(1.0 / z));
    // One to one is kept as one sample per pixel only: 0.8 gives 1.25, rounded to 1, and ends
    // here.
    if (PixelsPerSample == 1) {
      Zoom = 1.0;
      SamplesPerPixel = 1;
      PixelsPerSample = 0;
    }
  }
  return Zoom != old;
}

// A nonzero pixelsPerSample wins and samplesPerPixel is then ignored.
bool TWaveZoom::Set(std::int64_t samplesPerPixel, int pixelsPerSample) {
  double const old = Zoom;
  if (pixelsPerSample != 0) {
    SamplesPerPixel = 0;
    PixelsPerSample = pixelsPerSample;
    Zoom = 1.0 / pixelsPerSample;
  } else {
    PixelsPerSample = 0;
    SamplesPerPixel = samplesPerPixel;
    Zoom = double(samplesPerPixel);
  }
  return Zoom != old;
}

std::int64_t TWaveZoom::SamplesToPixels(std::int64_t n) const {
  return PixelsPerSample != 0 ? n * PixelsPerSample : n / SamplesPerPixel;
}

// At 3 pixels per sample, sample 2 covers pixels 6 to 8; SamplesToPixels gives the 6 and this the
// 8.
std::int64_t TWaveZoom::SampleToLastPixel(std::int64_t n) const {
  return PixelsPerSample != 0 ? (n + 1) * PixelsPerSample - 1 : n / SamplesPerPixel;
}

// Converts a width and rounds up, so the samples fill it: 7 pixels at 3 per sample need 3 samples.
// PixelToSample rounds down instead, to the sample under a pixel: pixel 7 shows sample 2.
std::int64_t TWaveZoom::PixelsToSamples(std::int64_t n) const {
  return PixelsPerSample != 0 ? (n + PixelsPerSample - 1) / PixelsPerSample : n * SamplesPerPixel;
}

std::int64_t TWaveZoom::PixelToSample(std::int64_t n) const {
  return PixelsPerSample != 0 ? n / PixelsPerSample : n * SamplesPerPixel;
}

// At 100 samples per pixel, pixel 2 holds samples 200 to 299 and this gives 299.
std::int64_t TWaveZoom::PixelToLastSample(std::int64_t n) const {
  return PixelsPerSample != 0 ? n / PixelsPerSample : (n + 1) * SamplesPerPixel - 1;
}

TString<char> WaveLengthText(TWave const& wave, int mode, TWaveNavigationView const& view) {
  int const unit = view.GetTimeUnit();
  auto text = [&](std::int64_t frames) {
    // The preset 0 remains for units other than time and samples.
    char buffer[80] = "0";
    if (unit == kTimeUnitTime || unit == kTimeUnitSamples)
      FormatRulerLabel(buffer, frames, unit, 1000, wave, nullptr);
    return TString<char>(buffer);
  };
  // Without a valid selection, mode 1 falls through to the length of the whole wave.
  if (mode == 1 && wave.SelectionStart >= 0 && wave.SelectionEnd >= wave.SelectionStart)
    return TString<char>("[") + text(wave.GetSelectionLength()) + "]";
  return text(wave.GetLength());
}
