/*
 * Turns a native value into a row of number fields and labels, and reads such a row back, for
 * clock time, timecode and musical measures. ValueToTokens notes which field has the focus, splits
 * the magnitude into fields, clears the old tokens, adds new ones through TFieldAdder and then
 * restores the focus. TokensToValue goes the other way through ReadFields, which gives field
 * magnitudes and one sign for the whole. In between, values are counts of samples; the period
 * units replace just the two conversions to and from that count. The field identifiers tie both
 * directions together, so a field must stand for the same span in each.
 */
#include "framework/valueedit/TTimeEditUnits.h"

#include "foundation/core/NumericUtilities.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/time/TimeToString.h"
#include "framework/graphics/TFont.h"
#include "framework/valueedit/TNumericEditControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using WString = TString<unsigned short>;

// The fields of the time units; the identifiers are the tokens'.
enum : int { kHours = 1, kMinutes = 2, kSeconds = 3, kFrames = 4, kSubframes = 5, kSamples = 6 };
// These share 4 and 5 with kFrames and kSubframes. A clock unit and a timecode unit never mix
// their fields in one token list, so the numbers do not clash.
enum : int { kMilliseconds = 4, kMicroseconds = 5 };
// TMeasureEditUnit::TokensToValue uses these directly as indices into an array of four.
enum : int { kBar = 1, kBeat = 2, kTick = 3 };

// The small font of the frame, tick and cents fields.
TFont* SmallFont() {
  return &GetFont(FontMedium);
}

// Hands each editable field to field(identifier, magnitude) and answers the
// sign of the whole value: a leading "-" of the first field, or a negative
// field while all before it are 0, makes it negative.
template <class F> double ReadFields(TEditUnit const& unit, F field) {
  // The sign is kept apart from the fields because a value such as minus half an hour has 0 in its
  // hours field, and a number 0 cannot carry the minus.
  double sign = 1;
  bool first = true;
  bool allZero = true;
  for (TEditToken* t = unit.FirstToken(); t; t = TEditUnit::Next(t)) {
    if (!t->IsEditable()) {
      continue;
    }
    // The text is looked at rather than the number: "-0" converts to 0, yet "-0" hours and 5
    // minutes must read as minus 5 minutes.
    if (first && !t->GetText().IsEmpty() && t->GetText()[0] == '-') {
      sign = -1;
    }
    first = false;
    double v = t->StringToValue(nullptr);
    if (v < 0) {
      // 0 hours and -5 minutes is negative as a whole. After 1 hour the minus of -5 minutes is
      // ignored, and the two read as 1 hour 5 minutes.
      if (allZero) {
        sign = -1;
      }
      v = -v;
    }
    allZero = allZero && v == 0;
    field(t->GetIndex(), v);
  }
  return sign;
}

// The fields' sum with the sign rule above; each field's factor comes from
// its identifier.
template <class F> double SumFields(TEditUnit const& unit, F factor) {
  double sum = 0;
  // Magnitudes are added first and the sign applied once to the sum. At 48000 samples per second,
  // -1 hour and 30 minutes gives -(172800000 + 86400000) = -259200000, not minus one hour plus
  // thirty minutes.
  double const sign = ReadFields(unit, [&](int id, double v) { sum += v * factor(id); });
  return sign * sum;
}

// Adds a field and, after it, its label.
class TFieldAdder {
public:
  TFieldAdder(TEditUnit& unit, double sign) : Unit(unit), Sign(sign) {}
  // Takes a magnitude in value; the sign given to the constructor is put in here. Fields must
  // therefore be added from the largest to the smallest that is shown.
  TNumberToken* Field(int id, double value, unsigned short fill, double min, double max,
                      long minStep, double sliderStep) {
    TNumberToken* const token =
        TNumberToken::Create(Unit, id, fill, false, min, max, static_cast<int>(minStep));
    token->SetSliderStep(sliderStep);
    // The first field shown carries the sign of the whole value.
    token->ValueToString(First ? Sign * value : value, First && Sign < 0, false, true);
    // Cleared after the text is written, so exactly one field gets the sign: -90 seconds without
    // an hours field becomes -1 minute and 30 seconds.
    First = false;
    Unit.AddToken(token);
    return token;
  }
  TStoneToken* Label(char const* text, bool attached, bool small = false) {
    // The identifier -1 keeps labels apart from the fields, whose identifiers start at 1.
    TStoneToken* const stone =
        TStoneToken::Create(Unit, -1, WString(text).c_str(), kUnitStoneStyle);
    stone->SelectIfPreviousSelected(attached);
    if (small) {
      stone->SetFont(SmallFont());
    }
    Unit.AddToken(stone);
    return stone;
  }
  TStoneToken* Label(WString const& text, bool attached) {
    TStoneToken* const stone = TStoneToken::Create(Unit, -1, text.c_str(), kUnitStoneStyle);
    stone->SelectIfPreviousSelected(attached);
    Unit.AddToken(stone);
    return stone;
  }

private:
  TEditUnit& Unit;
  double Sign;
  bool First = true;
};

double Nearest(double x) {
  return RoundToClosestInteger(x);
}

// The formula is its own inverse, so the period units use it in both directions: 48000 / 480 is
// 100 samples, and 48000 / 100 is 480 again. The lower bound keeps a frequency of 0 or below from
// dividing by 0 or giving a negative period.
double PeriodOf(double frequency, TTimeMetrics const* metrics) {
  return metrics->GetSampleRate() / std::max(frequency, 0.000001);
}

} // namespace

// --- clock time --------------------------------------------------------------

TTimeFieldsEditUnit::TTimeFieldsEditUnit(TNumericEditControl& control, bool reshapeWithFocus,
                                         TTimeMetrics const& metrics, long options)
    : TNumericEditUnit(control, reshapeWithFocus), Metrics(&metrics), Options(options) {
  SetSignTokenFirst(true);
}

TTimeFieldsEditUnit::~TTimeFieldsEditUnit() = default;

TTimeEditUnit::TTimeEditUnit(TNumericEditControl& control, TTimeMetrics const& metrics,
                             long options)
    : TTimeFieldsEditUnit(control, true, metrics, options) {
  SetPreferredFocusToken(kSeconds);
}

// Each factor is the field's length in samples. At 48000, 1 mn 2 s 500 ms gives 2880000 + 96000 +
// 24000 = 3000000.
bool TTimeEditUnit::TokensToValue(double* value, bool clamp) const {
  double const sr = Metrics->GetSampleRate();
  double const total = SumFields(*this, [sr](int id) {
    switch (id) {
    case kHours:
      return sr * 3600;
    case kMinutes:
      return sr * 60;
    case kSeconds:
      return sr;
    case kMilliseconds:
      return sr * 0.001;
    case kMicroseconds:
      return sr * 0.000001;
    // The samples field comes here, as it already counts in samples.
    default:
      return 1.0;
    }
  });
  *value = VisualToNative(total);
  return TNumericEditUnit::TokensToValue(value, clamp);
}

// Takes each field off the remainder in turn. With minutes, seconds, milliseconds and samples on
// at 48000, 3000123 gives 1 mn (120123 left), 2 s (24123 left), 502 ms (27 left) and 27 smp.
void TTimeEditUnit::ValueToTokens(double value) {
  // Must be read before Clear() removes the tokens.
  int const focusedId = GetFocusedTokenIndex();
  double const s = value < 0 ? -1 : 1;
  double x = Nearest(NativeToVisual(std::fabs(value), 0));
  double lo = 0;
  double hi = 0;
  GetMinMaxVisualValues(&lo, &hi);
  bool const focused = NumericControl->HasApparentFocus();
  double const sr = Metrics->GetSampleRate();
  long const o = Options;
  bool const anyFine =
      (o & (kTimeUnitSamples | kTimeUnitMilliseconds | kTimeUnitMicroseconds)) != 0;

  // x is a whole count of samples; the fine fields are kept as counts of
  // thousandths and millionths of a sample, so that with a whole sample rate
  // every field below is an exact quotient and floors the same on both targets.
  double const h = FloorQuotient(x, sr * 3600);
  x = std::max(0.0, x - h * sr * 3600);
  double const m = FloorQuotient(x, sr * 60);
  x = std::max(0.0, x - m * sr * 60);
  // With a finer field to follow, the seconds are floored and the rest passes on. Without one they
  // are rounded, so 2.6 seconds shows as 3; the remainder would then be negative, and the max
  // below sets it to 0.
  double const sec = anyFine ? FloorQuotient(x, sr) : Nearest(x / sr);
  x = std::max(0.0, x - sec * sr);
  double ms = 0;
  double milli = x * 1000;
  if (o & kTimeUnitMilliseconds) {
    // The same choice as for the seconds: floor when microseconds or samples take up the rest,
    // else round to the nearest.
    bool const floored = (o & (kTimeUnitSamples | kTimeUnitMicroseconds)) != 0;
    ms = floored ? FloorQuotient(milli, sr) : Nearest(milli / sr);
    milli = std::max(0.0, milli - ms * sr);
  }
  double const afterMs = milli / 1000;
  double us = 0;
  double micro = milli * 1000;
  if (o & kTimeUnitMicroseconds) {
    bool const floored = (o & kTimeUnitSamples) != 0;
    us = floored ? FloorQuotient(micro, sr) : Nearest(micro / sr);
    micro = std::max(0.0, micro - us * sr);
  }
  double const r = Nearest(micro / 1000000);

  // While the control has the focus, a field that is 0 still appears if the range reaches that
  // far, so that a figure can be typed into it. Without focus a 0 is left out. Hours depend on no
  // option bit.
  bool const showH = h != 0 || (focused && hi >= sr * 3600);
  bool const showM = (o & kTimeUnitMinutes) && (m != 0 || (focused && hi >= sr * 60));
  bool showS = (o & kTimeUnitSeconds) && (sec != 0 || (focused && hi >= sr));
  // Without focus, 0 ms shows just when no whole sample is left over and the range stays below one
  // second. At 48000 a value of 0 shows "0 ms" with a maximum of 24000, but falls through to "0 s"
  // with a maximum of 480000.
  bool const showMs =
      (o & kTimeUnitMilliseconds) && !(ms == 0 && !focused && (Nearest(afterMs) != 0 || hi >= sr));
  bool const showUs = (o & kTimeUnitMicroseconds) && !(us == 0 && !focused);
  bool const showR = (o & kTimeUnitSamples) && (r != 0 || focused);
  // A value of 0 may leave no field at all. The seconds then stand in, even if the options do not
  // ask for them, so there is something to show and to edit.
  if (!showH && !showM && !showS && !showMs && !showUs && !showR) {
    showS = true;
  }

  bool const compact = (o & kTimeUnitCompact) != 0;
  Clear();
  TFieldAdder add(*this, s);
  if (showH) {
    add.Field(kHours, h, 0, FloorQuotient(lo, sr * 3600), FloorQuotient(hi, sr * 3600), 1,
              sr * 3600);
    add.Label(compact ? "h " : " h ", true);
  }
  if (showM) {
    // The limit is 59 or what the range allows, whichever is less: a maximum of 90 seconds allows
    // 1 minute.
    TNumberToken* const t =
        add.Field(kMinutes, m, 0, 0, std::min(59.0, FloorQuotient(hi, sr * 60)), 1, sr * 60);
    t->SetNaturalDivision(60);
    add.Label(compact ? "mn " : " mn ", true);
  }
  if (showS) {
    TNumberToken* const t =
        add.Field(kSeconds, sec, 0, 0, std::min(59.0, FloorQuotient(hi, sr)), 1, sr);
    t->SetNaturalDivision(60);
    add.Label(compact ? "s " : " s ", true);
  }
  if (showMs) {
    add.Field(kMilliseconds, ms, 0, 0, std::min(999.0, FloorQuotient(hi * 1000, sr)),
              static_cast<long>(std::ceil(1000 / sr)), sr * 0.001);
    add.Label(compact ? "ms " : " ms ", true);
  }
  if (showUs) {
    // The step is the smallest whole number of microseconds that spans a sample. At 48000 a sample
    // lasts 20.83 microseconds, so the step is 21; a step of 1 could round back to the same
    // sample.
    add.Field(kMicroseconds, us, 0, 0, std::min(999.0, FloorQuotient(hi * 1000000, sr)),
              static_cast<long>(std::ceil(1000000 / sr)), sr * 0.000001);
    // The micro sign is outside ASCII, so this label is a 16-bit literal and takes the wide
    // overload of Label.
    char16_t const* const label = compact ? u"\u00B5s" : u" \u00B5s";
    add.Label(WString(reinterpret_cast<unsigned short const*>(label)), true);
  }
  if (showR) {
    double const perMs = FloorQuotient(sr, 1000);
    double n = std::trunc(sr) - 1;
    if (showMs) {
      n = perMs - 1;
      // At 44100 a millisecond holds 44.1 samples, so perMs is 44 and the usual limit 43. A
      // remainder of 44 samples is still less than a millisecond, and the limit grows by one to
      // admit it.
      if ((o & kTimeUnitSamples) && r == perMs) {
        n += 1;
      }
    }
    n = std::min(n, hi);
    // The samples field can go below 0 only when it stands first and so carries the sign;
    // otherwise its minimum is 0.
    bool const earlier = showH || showM || showS || showMs || showUs;
    double const min = !earlier && s < 0 ? lo : 0;
    add.Field(kSamples, r, 0, min, n, 1, 1);
    add.Label(compact ? "smp" : " smp", true);
  }
  RestoreFocusedToken(focusedId);
}

TPeriodTimeEditUnit::TPeriodTimeEditUnit(TNumericEditControl& control, TTimeMetrics const& metrics,
                                         int options)
    : TTimeEditUnit(control, metrics, options) {}

double TPeriodTimeEditUnit::NativeToVisual(double value, int) const {
  return PeriodOf(value, Metrics);
}

double TPeriodTimeEditUnit::VisualToNative(double value) const {
  return PeriodOf(value, Metrics);
}

// --- timecode ----------------------------------------------------------------

TTimecodeEditUnit::TTimecodeEditUnit(TNumericEditControl& control, TTimeMetrics const& metrics,
                                     long options)
    : TTimeFieldsEditUnit(control, (options & kTimeUnitCompact) != 0, metrics, options) {
  SetPreferredFocusToken(kSeconds);
}

double TTimecodeEditUnit::GetActualFramesPerSecond() const {
  switch (Options & kTimeUnitFrameRateMask) {
  case 0x40000:
    return 24;
  case 0x80000:
    return 25;
  case 0xC0000:
    // TokensToValue compares with this same literal to choose the 29.97 count, so both places must
    // change together.
    return 29.97;
  case 0x100000:
    return 30;
  case 0x140000:
    return 75;
  case 0x180000:
    return 1000;
  // Any other code in the mask, 0 included, leaves the choice to the metrics.
  default:
    return Metrics->GetFrameRate();
  }
}

bool TTimecodeEditUnit::TokensToValue(double* value, bool clamp) const {
  double const sr = Metrics->GetSampleRate();
  double const fps = GetActualFramesPerSecond();
  double const division = (Options & kTimeUnitHundredthFrames) ? 100 : 4;
  double total = 0;
  // At other rates a field is a fixed number of samples: at 48000 and 25 frames per second a frame
  // is 1920 and a quarter frame 480.
  if (fps != 29.97) {
    total = SumFields(*this, [sr, fps, division](int id) {
      switch (id) {
      case kHours:
        return sr * 3600;
      case kMinutes:
        return sr * 60;
      case kSeconds:
        return sr;
      case kFrames:
        return sr / fps;
      default:
        return sr / (fps * division);
      }
    });
  } else {
    // Indexed by field identifier, so entry 0 stays unused and kSubframes is the last.
    double fields[6] = {};
    double const sign = ReadFields(*this, [&fields](int id, double v) {
      if (id >= kHours && id <= kSubframes) {
        fields[id] = std::trunc(v);
      }
    });
    long const minutes = static_cast<long>(fields[kHours] * 60 + fields[kMinutes]);
    long const seconds =
        static_cast<long>(fields[kHours] * 3600 + fields[kMinutes] * 60 + fields[kSeconds]);
    double const f =
        fields[kFrames] + fields[kSubframes] * ((Options & kTimeUnitHundredthFrames) ? 0.01 : 0.25);
    // Drop mode skips two frame numbers each minute except every tenth. Ten minutes give 18000 - 2
    // * (10 - 1) = 17982 frames. A skipped number still reads: 1 minute 0 seconds 0 frames counts
    // 1798, the same as 59 seconds 28 frames.
    long const count =
        Metrics->IsDropMode() ? 30 * seconds - 2 * (minutes - minutes / 10) : 30 * seconds;
    // The last factor is 1 / 29.97, the seconds per frame, so 17982 frames come to 600 seconds.
    total = sign * sr * (static_cast<double>(count) + f) * 0.033366700033366704;
  }
  *value = VisualToNative(total);
  return TNumericEditUnit::TokensToValue(value, clamp);
}

void TTimecodeEditUnit::ValueToTokens(double value) {
  int const focusedId = GetFocusedTokenIndex();
  double const s = value < 0 ? -1 : 1;
  double const x = NativeToVisual(std::fabs(value), 0);
  double lo = 0;
  double hi = 0;
  GetMinMaxVisualValues(&lo, &hi);
  long const o = Options;
  // A compact unit without focus hides fields that are 0 and leaves out the frames; with focus it
  // shows the whole timecode.
  bool const full = !(o & kTimeUnitCompact) || NumericControl->HasApparentFocus();
  unsigned short const fill = (o & kTimeUnitBlankFill) ? ' ' : (o & kTimeUnitNoFill) ? 0 : '0';
  double const fps = GetActualFramesPerSecond();
  double const division = (o & kTimeUnitHundredthFrames) ? 100 : 4;
  double const sr = Metrics->GetSampleRate();
  bool const subframesAsked = (o & (kTimeUnitQuarterFrames | kTimeUnitHundredthFrames)) != 0;

  double h = 0;
  double m = 0;
  double sec = 0;
  double frames = 0;
  double sub = 0;
  bool haveSub = false;
  if (o & kTimeUnitFramesOnly) {
    frames = FloorQuotient(fps * x, sr);
  } else {
    // The numbers are matched by position: the first is the hours, the fourth the frames, and a
    // fifth the subframes if they are asked for. Entries that are absent stay 0.
    TString<char> const text = TimeToString(x, o & ~kTimeUnitCompact, *Metrics, 0);
    int count = 0;
    int* const numbers = StringToIntArray(text.c_str(), &count);
    double* const fields[] = {&h, &m, &sec, &frames};
    for (int i = 0; i < 4 && i < count; ++i) {
      *fields[i] = numbers[i];
    }
    if (subframesAsked && count >= 5) {
      sub = numbers[4];
      haveSub = true;
    }
    // The array belongs to this method once StringToIntArray has returned it.
    delete[] numbers;
  }
  bool const framesOnly = (o & kTimeUnitFramesOnly) != 0;
  bool const showH = !framesOnly && (h != 0 || full);
  bool const showM = !framesOnly && (m != 0 || full);
  bool showS = !framesOnly && (sec != 0 || full);
  bool const showF = full;
  bool const showSub = haveSub && full;
  if (!showH && !showM && !showS && !showF && !showSub) {
    showS = true;
  }
  bool const labels = (o & kTimeUnitLabels) != 0;

  Clear();
  TFieldAdder add(*this, s);
  if (showH) {
    add.Field(kHours, h, fill, FloorQuotient(lo, sr * 3600), FloorQuotient(hi, sr * 3600), 1,
              sr * 3600);
    add.Label(labels ? " h " : ":", labels);
  }
  if (showM) {
    add.Field(kMinutes, m, fill, 0, std::min(59.0, FloorQuotient(hi, sr * 60)), 1, sr * 60)
        ->SetNaturalDivision(60);
    add.Label(labels ? " mn " : ":", labels);
  }
  if (showS) {
    add.Field(kSeconds, sec, fill, 0, std::min(59.0, FloorQuotient(hi, sr)), 1, sr)
        ->SetNaturalDivision(60);
    if (labels) {
      add.Label(" s ", true);
    } else if (showF) {
      add.Label(". ", false);
    }
  }
  if (showF) {
    // Taking off 0.5 before truncating gives the last frame number for whole and fractional rates:
    // 25 gives 24, and 29.97 gives 29 where taking off 1 would give 28.
    TNumberToken* const t =
        add.Field(kFrames, frames, fill, 0,
                  std::min(std::trunc(fps - 0.5), FloorQuotient(hi, sr / fps)), 1, sr / fps);
    t->SetFont(SmallFont());
    if (labels) {
      add.Label(fps == 1000 ? " ms " : " fr ", true, true);
    }
  }
  if (showSub) {
    if (!labels) {
      add.Label(".", false);
    }
    // Quarter frames run from 0 to 3 and need no fill; hundredths run to 99 and take the fill of
    // the other fields.
    TNumberToken* const t = add.Field(kSubframes, sub, division == 100 ? fill : 0, 0, division - 1,
                                      1, sr / (division * fps));
    t->SetFont(SmallFont());
    if (labels) {
      add.Label(division == 4 ? " qf" : " hf", true, true);
    }
  }
  RestoreFocusedToken(focusedId);
}

// --- measures ----------------------------------------------------------------

TMeasureEditUnit::TMeasureEditUnit(TNumericEditControl& control, TTimeMetrics const& metrics,
                                   int options)
    : TTimeFieldsEditUnit(control, false, metrics, options) {}

// The length of a measure comes from the musical timing, so the fields are converted together
// instead of through fixed factors. The sign is applied afterwards, which makes a negative
// position the mirror of the positive one.
bool TMeasureEditUnit::TokensToValue(double* value, bool clamp) const {
  long fields[4] = {};
  double const sign = ReadFields(*this, [&fields](int id, double v) {
    if (id >= kBar && id <= kTick) {
      fields[id] = static_cast<long>(std::trunc(v));
    }
  });
  TMusicTiming const& timing = Metrics->GetMusicTiming();
  double const seconds = timing.MeasureToTime(fields[kBar], fields[kBeat], fields[kTick]);
  *value = VisualToNative(sign * seconds * Metrics->GetSampleRate());
  return TNumericEditUnit::TokensToValue(value, clamp);
}

void TMeasureEditUnit::ValueToTokens(double value) {
  int const focusedId = GetFocusedTokenIndex();
  double const s = value < 0 ? -1 : 1;
  double const sr = Metrics->GetSampleRate();
  double const x = Nearest(NativeToVisual(std::fabs(value), 0));
  TMusicTiming const& timing = Metrics->GetMusicTiming();
  long bar = 0;
  long beat = 0;
  long tick = 0;
  // Without a usable sample rate the position is taken as time 0 instead of dividing by 0.
  timing.TimeToMeasure(sr > 0 ? x / sr : 0, &bar, &beat, &tick);
  double lo = 0;
  double hi = 0;
  GetMinMaxVisualValues(&lo, &hi);
  // Finds the bar in which a limit of the range lies. The timing gets the magnitude, and the sign
  // is put back on the bar.
  auto barOf = [&](double samples) {
    long b = 0;
    long unused1 = 0;
    long unused2 = 0;
    timing.TimeToMeasure(sr > 0 ? std::fabs(samples) / sr : 0, &b, &unused1, &unused2);
    return samples < 0 ? -static_cast<double>(b) : static_cast<double>(b);
  };
  // Counting from one applies only when the range has no negative positions.
  bool const fromOne = (Options & kTimeUnitFromOne) && lo >= 0;

  Clear();
  TFieldAdder add(*this, s);
  // The slider step of each field is the length of one bar, beat or tick in samples; a beat of 0.5
  // seconds at 48000 gives 24000.
  TNumberToken* const bars = add.Field(kBar, static_cast<double>(bar), 0, barOf(lo), barOf(hi), 1,
                                       timing.MeasureToTime(1, 0, 0) * sr);
  add.Label(":", false);
  TNumberToken* const beats =
      add.Field(kBeat, static_cast<double>(beat), 0, 0, timing.GetBeatsPerMeasure() - 1, 1,
                timing.MeasureToTime(0, 1, 0) * sr);
  add.Label(":", false);
  TNumberToken* const ticks =
      add.Field(kTick, static_cast<double>(tick), '0', 0, timing.GetTicksPerQuarter() - 1, 1,
                timing.MeasureToTime(0, 0, 1) * sr);
  ticks->SetFont(SmallFont());
  if (fromOne) {
    // Field has already written the texts without the offset, so bars and beats are written again
    // after it is set. Ticks go on counting from 0.
    bars->SetOffset(1);
    beats->SetOffset(1);
    bars->ValueToString(s * static_cast<double>(bar), s < 0, false, true);
    beats->ValueToString(static_cast<double>(beat), false, false, true);
  }
  RestoreFocusedToken(focusedId);
}

TPeriodMeasureEditUnit::TPeriodMeasureEditUnit(TNumericEditControl& control,
                                               TTimeMetrics const& metrics, int options)
    : TMeasureEditUnit(control, metrics, options) {}

// A frequency of 2 at 48000 becomes 24000 samples, which the base then shows as the measure
// position of 0.5 seconds.
double TPeriodMeasureEditUnit::NativeToVisual(double value, int) const {
  return PeriodOf(value, Metrics);
}

double TPeriodMeasureEditUnit::VisualToNative(double value) const {
  return PeriodOf(value, Metrics);
}

// --- period in samples -------------------------------------------------------

TPeriodSampleEditUnit::TPeriodSampleEditUnit(TNumericEditControl& control,
                                             TTimeMetrics const& metrics)
    : TRealNumberEditUnit(control, 3, WString("smp").c_str()), Metrics(&metrics) {}

// The decimals are ignored here because the base rounds when it splits the number: 440 at 48000 is
// 109.0909 samples and shows as 109.091.
double TPeriodSampleEditUnit::NativeToVisual(double value, int) const {
  return PeriodOf(value, Metrics);
}

double TPeriodSampleEditUnit::VisualToNative(double value) const {
  return PeriodOf(value, Metrics);
}
