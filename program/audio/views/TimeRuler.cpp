/*
 * Chooses the spacing of a time ruler's ticks, draws them with their labels, and stores and reads
 * the settings behind them. Draw measures a template label to learn how many samples a label
 * needs, ChooseTimeRulerStep turns that span into a readable step, and the tick loop walks in the
 * unit's own measure: nanoseconds for clock and timecode, ticks for bars, samples otherwise.
 * MeasureOf and ChooseTimeRulerStep must agree on that measure, or ticks and labels land in the
 * wrong place.
 */
#include "program/audio/views/TimeRuler.h"

#include "foundation/core/NumericUtilities.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/time/TimeToString.h"
#include "framework/graphics/BackgroundBitmaps.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr double kSecond = 1e9;
constexpr double kMinute = 60 * kSecond;
constexpr double kHour = 60 * kMinute;
// Offsets beyond this many samples (about 650 years at 48 kHz) cannot come
// from a montage; reading one keeps the current offset.
constexpr double kMaxOffset = 1e15;
// The labels share a text store of this many characters.
constexpr std::size_t kLabelStore = 1950;

// Steps in nanoseconds, from 10 hours down to 1 microsecond. The order must stay descending, as in
// the other tables, since SmallestNotBelow keeps the last entry that fits and falls back to the
// first.
std::vector<double> const& ClockSteps() {
  static std::vector<double> const steps = [] {
    std::vector<double> s;
    for (int h = 10; h >= 1; --h) {
      s.push_back(h * kHour);
    }
    for (int m : {30, 20, 10, 5, 2, 1}) {
      s.push_back(m * kMinute);
    }
    for (int sec : {30, 20, 10, 5, 3, 2, 1}) {
      s.push_back(sec * kSecond);
    }
    for (double unit : {1e6, 1e3}) {
      for (int v : {500, 300, 200, 100, 50, 30, 20, 10, 5, 3, 2, 1}) {
        s.push_back(v * unit);
      }
    }
    return s;
  }();
  return steps;
}

std::vector<double> const& FrameSteps() {
  static std::vector<double> const steps{1000, 500, 300, 200, 100, 50, 30, 20, 10, 5, 3, 2, 1};
  return steps;
}

std::vector<double> const& DecimalSteps() {
  static std::vector<double> const steps = [] {
    std::vector<double> s{1e15, 7.5e14, 5e14, 3e14, 2e14};
    // Each decade adds five values, such as 1000, 750, 500, 300 and 200.
    for (double decade = 1e14; decade >= 1000; decade /= 10) {
      for (double f : {1.0, 0.75, 0.5, 0.3, 0.2}) {
        s.push_back(std::round(decade * f));
      }
    }
    for (double v : {100, 50, 30, 20, 10, 5, 3, 2, 1}) {
      s.push_back(v);
    }
    return s;
  }();
  return steps;
}

// The smallest entry not below the span; the largest when the span exceeds
// them all.
double SmallestNotBelow(std::vector<double> const& table, double span) {
  // In a descending table each match replaces a larger one: for a span of 40 among 100, 50 and 30
  // the result is 50.
  double chosen = table.front();
  for (double step : table) {
    if (step >= span) {
      chosen = step;
    }
  }
  return chosen;
}

// Tempo counts quarter notes per minute: 960 ticks per quarter at 120 give 960 × 120 / 60 = 1920.
double TicksPerSecond(TTimeMetrics const& metrics) {
  TMusicTiming const& timing = metrics.GetMusicTiming();
  return timing.GetTicksPerQuarter() * timing.GetTempo() / 60.0;
}

double SamplesToTicks(TTimeMetrics const& metrics, double samples) {
  double const rate = metrics.GetSampleRate();
  return rate > 0 ? RoundToClosestInteger(samples / rate * TicksPerSecond(metrics)) : 0;
}

double TicksToSamples(TTimeMetrics const& metrics, double ticks) {
  double const perSecond = TicksPerSecond(metrics);
  return perSecond > 0 ? RoundToClosestInteger(ticks / perSecond * metrics.GetSampleRate()) : 0;
}

// The limits themselves count as inside; NaN and infinity do not.
bool Within(double value, double low, double high) {
  return std::isfinite(value) && value >= low && value <= high;
}

// Gives the sample label whose pixel width sets the smallest tick spacing in Draw. Bit 2 of the
// format picks a timecode text whatever the unit is; the unit matters only after that.
char const* TemplateText(std::uint32_t format, std::int32_t unit) {
  if (format & 2) {
    if (format & kRulerTimecodeLetters) {
      return (format & 0x1800) != 0 ? "24h 24mn 24s 240fr 00hf" : "24h 24mn 24s 240fr";
    }
    return "00.00.00.000.00";
  }
  if (unit == kRulerSamples || (format & 4)) {
    return "8 000 000 000 smp";
  }
  if (unit == kRulerBars || (format & 8)) {
    return "000 000.000.0000";
  }
  return "24 h 24 mn 24 s 240 ms";
}

} // namespace

// --- Settings ---------------------------------------------------------------------

void TTimeRulerSettings::Init(double sampleRate) {
  *this = TTimeRulerSettings();
  Metrics.SetSampleRate(sampleRate);
}

void InitTimeRulerSettings(TTimeRulerSettings& settings) {
  settings = TTimeRulerSettings();
}

// The bars format depends on whether the offset is zero, so this has to run again after Unit or
// Offset changes. For other units it touches nothing and returns false.
bool TTimeRulerSettings::UpdateBarsFormat() {
  if (Unit != kRulerBars) {
    return false;
  }
  std::uint32_t const format = Offset != 0 ? 0x800008u : 0x400008u;
  bool const changed = format != LabelFormat;
  LabelFormat = format;
  return changed;
}

void TTimeRulerSettings::WriteState(TTaggedOutputStream& out, char const* tag, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  out.SetValue(static_cast<long long>(Offset), "Off");
  out.SetValue(static_cast<int>(Unit), "Uni");
  out.SetValue(static_cast<unsigned int>(LabelFormat), "Tim");
  out.SetValue(static_cast<unsigned int>(ClockFormat), "Clk");
  out.SetValue(static_cast<unsigned int>(TimecodeFormat), "tc");
  Metrics.WriteState(out, 0, "tm", 0);
}

// False means the group was not found, and the settings are unchanged. Otherwise a value that
// fails its range check is skipped on its own and the others still apply.
bool TTimeRulerSettings::RestoreState(TTaggedInputStream& in, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  long long const offset = in.GetValue(static_cast<long long>(Offset), "Off");
  if (Within(static_cast<double>(offset), -kMaxOffset, kMaxOffset)) {
    Offset = offset;
  }
  int const unit = in.GetValue(static_cast<int>(Unit), "Uni");
  if (unit >= kRulerClock && unit <= kRulerBars) {
    Unit = unit;
  }
  LabelFormat = in.GetValue(static_cast<unsigned int>(LabelFormat), "Tim");
  ClockFormat = in.GetValue(static_cast<unsigned int>(ClockFormat), "Clk");
  TimecodeFormat = in.GetValue(static_cast<unsigned int>(TimecodeFormat), "tc");
  // The metrics divide and step through the ruler: each value that no
  // recording could have keeps the current one.
  TTimeMetrics read = Metrics;
  // Everything goes into a copy first, and the checks below move over one value at a time. Zero
  // passes them; the step and conversion functions here test for it before they divide.
  read.RestoreState(in, 0, "tm", 0);
  TMusicTiming const& timing = read.GetMusicTiming();
  TMusicTiming kept = Metrics.GetMusicTiming();
  if (Within(read.GetSampleRate(), 0, 10e6)) {
    Metrics.SetSampleRate(read.GetSampleRate());
  }
  if (Within(read.GetFrameRate(), 0, 1000)) {
    Metrics.SetFrameRate(read.GetFrameRate());
  }
  Metrics.SetOptions(read.GetOptions() & TTimeMetrics::kDropFrame);
  if (Within(timing.GetTempo(), 0, 10000)) {
    kept.SetTempo(timing.GetTempo());
  }
  if (timing.GetTicksPerQuarter() >= 0 && timing.GetTicksPerQuarter() <= 1000000) {
    kept.SetTicksPerQuarter(timing.GetTicksPerQuarter());
  }
  if (timing.GetBeatsPerMeasure() >= 0 && timing.GetBeatsPerMeasure() <= 1000) {
    kept.SetBeatsPerMeasure(timing.GetBeatsPerMeasure());
  }
  if (timing.GetBeatUnit() >= 0 && timing.GetBeatUnit() <= 256) {
    kept.SetBeatUnit(timing.GetBeatUnit());
  }
  Metrics.SetMusicTiming(kept);
  return true;
}

// --- Steps ------------------------------------------------------------------------

TTimeRulerStep ChooseTimeRulerStep(TTimeRulerSettings const& settings, double minSpan) {
  TTimeRulerStep result;
  result.LabelFormat = settings.LabelFormat;
  double const rate = settings.Metrics.GetSampleRate();
  switch (settings.Unit) {
  case kRulerClock:
  case kRulerTimecode: {
    // Without a rate nothing converts to nanoseconds, so the step is counted in samples, matching
    // the factor of 1 from MeasureOf.
    if (rate <= 0) {
      result.Step = result.StepSamples = std::max(1.0, minSpan);
      break;
    }
    double const span = minSpan * kSecond / rate;
    bool const decimal = settings.Unit == kRulerTimecode &&
                         (settings.TimecodeFormat & kRulerDecimalTimecodeSteps) != 0;
    double step = SmallestNotBelow(decimal ? DecimalSteps() : ClockSteps(), span);
    if (settings.Unit == kRulerTimecode) {
      double const frameRate = settings.Metrics.GetFrameRate();
      // Below a second the step has to fall on frames. At 25 frames a second a frame is 4e7 ns, so
      // a step of 1e8 ns becomes ceil(2.5) = 3 frames, or 1.2e8 ns.
      if (step < kSecond && frameRate > 0) {
        double const frame = RoundToClosestInteger(kSecond / frameRate);
        if (step >= frame) {
          double const frames = SmallestNotBelow(FrameSteps(), std::ceil(step / frame));
          step = frames > 0 ? frames * frame : frame;
        } else if ((settings.LabelFormat & (kRulerQuarterFrames | kRulerHundredthFrames)) == 0) {
          step = frame;
        } else {
          // Quarters win if both bits are set. A quarter of a 4e7 ns frame is 1e7 ns, so a step of
          // 5e6 ns rises to 1e7.
          double const part =
              (settings.LabelFormat & kRulerQuarterFrames) != 0 ? frame / 4 : frame / 100;
          step = std::ceil(step / part) * part;
        }
      }
      // Keeps timecode ticks at least ten samples apart.
      step = std::max(step, 10 * kSecond / rate);
    } else {
      // Six divisions mark every 10 seconds of a minute or every 10 minutes of an hour.
      if (step == kMinute || step == kHour) {
        result.Divisions = 6;
      }
      if (step < 100 && settings.LabelFormat == 961) {
        result.LabelFormat = 1985;
      }
    }
    result.Step = step;
    result.StepSamples = RoundToClosestInteger(step * rate * 1e-9);
    break;
  }
  case kRulerSamples:
    result.Step = result.StepSamples = SmallestNotBelow(DecimalSteps(), minSpan);
    // A step of 5 samples gets 5 divisions, so every sample has its own mark.
    if (result.Step < 10) {
      result.Divisions = static_cast<int>(result.Step);
    }
    break;
  default: {
    TMusicTiming const& timing = settings.Metrics.GetMusicTiming();
    // 960 ticks per quarter with a beat unit of 8 give 960 × 4 / 8 = 480 ticks. A beat unit of 0
    // gives 0, which switches off the measure and beat cases below.
    double const beat =
        timing.GetBeatUnit() > 0 ? timing.GetTicksPerQuarter() * 4.0 / timing.GetBeatUnit() : 0;
    double const measure = beat * timing.GetBeatsPerMeasure();
    double const span = std::max(1.0, SamplesToTicks(settings.Metrics, minSpan));
    double step;
    // With a measure of 3840 ticks, a span of 9000 gives ceil(2.34) = 3 measures.
    if (measure > 0 && span > measure) {
      step = measure * SmallestNotBelow(DecimalSteps(), std::ceil(span / measure));
    } else if (beat > 0 && span > beat) {
      step = beat * SmallestNotBelow(DecimalSteps(), std::ceil(span / beat));
    } else {
      step = SmallestNotBelow(DecimalSteps(), span);
      if (beat > 0) {
        // Keeps a rounded-up step from passing the beat: a span of 900 rounds to 1000, but a beat
        // of 960 caps it at 960.
        step = std::min(step, beat);
      }
    }
    result.Step = step;
    // TicksToSamples gives 0 without a tempo or sample rate, hence the minimum of 1.
    result.StepSamples = std::max(1.0, TicksToSamples(settings.Metrics, step));
    break;
  }
  }
  return result;
}

// --- Format -----------------------------------------------------------------------

TTimeRulerFormat::TTimeRulerFormat(TWaveZoom const& zoom, TStyle const* style) : Zoom(zoom) {
  if (style != nullptr) {
    Flags = style->Flags;
    FontNumber = style->FontNumber;
    TickColor = style->TickColor;
    LabelColor = style->LabelColor;
    LineHeight = MeasureHeight(nullptr, style->FontNumber, style->HeightStep);
  } else {
    LineHeight = MeasureHeight(nullptr, 3, 0);
  }
}

// Gives 5/3 of the font height, rounded up to a multiple of step unless step is 0: a font height
// of 13 gives 21, and a step of 4 makes that 24. Without a dc it measures on a screen information
// context that it deletes itself; a caller's dc gets its old font back.
int TTimeRulerFormat::MeasureHeight(HDC dc, int fontNumber, int step) {
  HDC const measure = dc != nullptr ? dc : ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  HGDIOBJ const old =
      ::SelectObject(measure, static_cast<HFONT>(GetFont(static_cast<EFontType>(fontNumber))));
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(measure, &metrics);
  ::SelectObject(measure, old);
  if (dc == nullptr) {
    ::DeleteDC(measure);
  }
  int height = metrics.tmHeight * 5 / 3;
  if (step != 0 && height % step != 0) {
    height += step - height % step;
  }
  return height;
}

double TTimeRulerFormat::SamplesToTicks(double samples) const {
  // The :: reaches the function above, which this member's name would otherwise hide.
  return Settings != nullptr ? ::SamplesToTicks(Settings->Metrics, samples) : 0;
}

double TTimeRulerFormat::TicksToSamples(double ticks) const {
  return Settings != nullptr ? ::TicksToSamples(Settings->Metrics, ticks) : 0;
}

// --- Drawing ----------------------------------------------------------------------

namespace {

// A positive PixelsPerSample takes precedence over SamplesPerPixel; with neither, one pixel is one
// sample. SamplesFor is the inverse, so the two must change together.
double PixelsFor(TWaveZoom const& zoom, double samples) {
  if (zoom.PixelsPerSample > 0) {
    return samples * zoom.PixelsPerSample;
  }
  return zoom.SamplesPerPixel > 0 ? samples / static_cast<double>(zoom.SamplesPerPixel) : samples;
}

double SamplesFor(TWaveZoom const& zoom, double pixels) {
  if (zoom.PixelsPerSample > 0) {
    return pixels / zoom.PixelsPerSample;
  }
  return zoom.SamplesPerPixel > 0 ? pixels * static_cast<double>(zoom.SamplesPerPixel) : pixels;
}

// The unit's measure of a displayed time and back.
struct TMeasure {
  double PerSample;
  double ToUnit(double samples) const { return samples * PerSample; }
  double ToSamples(double unit) const { return unit / PerSample; }
};

// For bars, 1920 ticks a second at 48000 Hz give 0.04 ticks per sample. The factor falls back to 1
// and not 0, because ToSamples divides by it.
TMeasure MeasureOf(TTimeRulerSettings const& settings) {
  double const rate = settings.Metrics.GetSampleRate();
  switch (settings.Unit) {
  case kRulerClock:
  case kRulerTimecode:
    return {rate > 0 ? kSecond / rate : 1};
  case kRulerBars: {
    double const perSecond = TicksPerSecond(settings.Metrics);
    return {rate > 0 && perSecond > 0 ? perSecond / rate : 1};
  }
  default:
    return {1};
  }
}

} // namespace

void TTimeRuler::Draw(TTimeRulerFormat const& format, HDC dc, TRect const* clip,
                      std::vector<int>* ticks, TTimeRulerHitList* hits) {
  if (format.Band == nullptr || format.Band->IsEmpty() || format.Settings == nullptr) {
    return;
  }
  TRect const band = *format.Band;
  // Each way out below restores this state, which gives the caller back its font, colours, text
  // alignment and clip region.
  int const savedDC = ::SaveDC(dc);
  if (clip != nullptr) {
    TRect const narrowed = band & *clip;
    if (narrowed.IsEmpty()) {
      ::RestoreDC(dc, savedDC);
      return;
    }
    ::IntersectClipRect(dc, narrowed.left, narrowed.top, narrowed.right, narrowed.bottom);
  }
  if (hits != nullptr) {
    // Only the first drawing that gets this far fills the list; later ones leave it alone while
    // Filled is set.
    if (hits->Filled) {
      hits = nullptr;
    } else {
      hits->Filled = true;
    }
  }
  if (ticks != nullptr) {
    ticks->clear();
  }
  TTimeRulerSettings const& settings = *format.Settings;
  if (format.Flags & 1) {
    TRect body = band;
    body.bottom -= 1;
    TDC tdc(dc);
    if (!PaintBitmapBackground(tdc, static_cast<EBackgroundBitmap>(0), body)) {
      ::FillRect(dc, &body, ::GetSysColorBrush(COLOR_BTNFACE));
    }
    HPEN const shadow = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ const oldPen = ::SelectObject(dc, shadow);
    ::MoveToEx(dc, band.left, band.bottom - 1, nullptr);
    ::LineTo(dc, band.right, band.bottom - 1);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(shadow);
  }
  ::SelectObject(dc, static_cast<HFONT>(GetFont(static_cast<EFontType>(format.FontNumber))));
  char const* const templateText = TemplateText(settings.LabelFormat, settings.Unit);
  SIZE extent{};
  ::GetTextExtentPoint32A(dc, templateText, static_cast<int>(std::strlen(templateText)), &extent);
  // A label 120 pixels wide at 256 samples per pixel needs 30720 samples. The minimum of 5 matters
  // when zoomed in so far that a label covers fewer.
  double const minSpan = std::max(5.0, SamplesFor(format.Zoom, extent.cx));
  TTimeRulerStep const step = ChooseTimeRulerStep(settings, minSpan);
  TMeasure const measure = MeasureOf(settings);

  double const origin = format.Origin != nullptr ? static_cast<double>(*format.Origin) : 0;
  double const offset = static_cast<double>(settings.Offset);
  double const leftTime = measure.ToUnit(offset + origin);
  // Starts one step before the last tick at or left of the edge, so a label that begins outside
  // the band can still reach into it. With a left time of 250 and a step of 100, floor gives 200
  // and the walk starts at 100.
  double tick = std::floor(leftTime / step.Step) * step.Step - step.Step;
  double const stepPixels = PixelsFor(format.Zoom, measure.ToSamples(step.Step));

  std::vector<POINT> lines;
  std::vector<POINT> highlights;
  std::vector<std::pair<int, std::string>> labels;
  std::size_t stored = 0;
  int const bottom = band.bottom - 1;
  int const line = format.LineHeight;
  auto addLine = [&](int x, int height) {
    lines.push_back({x, bottom - height});
    // GDI leaves out the end point of a line, so bottom + 1 makes the tick cover the bottom row.
    lines.push_back({x, bottom + 1});
    if (format.Flags & 1) {
      highlights.push_back({x + 1, bottom - height});
      highlights.push_back({x + 1, bottom + 1});
    }
  };
  for (int guard = 0; guard < 100000; ++guard, tick += step.Step) {
    double const position = measure.ToSamples(tick) - offset;
    double const px = band.left + PixelsFor(format.Zoom, position - origin);
    if (px > band.right || px > 1e9) {
      break;
    }
    if (px < band.left - 1.5 * stepPixels) {
      continue;
    }
    int const x = static_cast<int>(std::floor(px));
    addLine(x, line - 1);
    if (ticks != nullptr && x >= 0) {
      ticks->push_back(x);
    }
    if (hits != nullptr) {
      hits->Hits.push_back(
          {static_cast<std::int64_t>(tick), RECT{x, band.top, x + 1, band.bottom}, 1, 0, -1});
    }
    for (int d = 1; d < step.Divisions; ++d) {
      int const mx = static_cast<int>(std::floor(px + stepPixels * d / step.Divisions));
      // With 6 divisions the third mark is the taller one, line / 3 instead of line / 5.
      bool const middle = step.Divisions % 2 == 0 && step.Divisions >= 4 && d == step.Divisions / 2;
      addLine(mx, middle ? line / 3 : line / 5);
    }
    long const extra = settings.Unit == kRulerSamples ? 16 : 0;
    TString<char> const text = TimeToString(offset + position, static_cast<long>(step.LabelFormat),
                                            settings.Metrics, extra);
    // When the store has no room for a label, its tick is still drawn and only the text is left
    // out.
    if (stored + text.GetLength() <= kLabelStore) {
      stored += text.GetLength();
      labels.emplace_back(x + 4, text.c_str());
    }
  }

  // A line is two points. When highlights are drawn there are as many of them as lines, so the
  // same counts serve both calls.
  std::vector<DWORD> counts(lines.size() / 2, 2);
  HPEN const tickPen = ::CreatePen(PS_SOLID, 1, format.TickColor);
  HGDIOBJ const oldPen = ::SelectObject(dc, tickPen);
  if (!counts.empty()) {
    ::PolyPolyline(dc, lines.data(), counts.data(), static_cast<DWORD>(counts.size()));
  }
  if (!highlights.empty()) {
    HPEN const light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    ::SelectObject(dc, light);
    ::PolyPolyline(dc, highlights.data(), counts.data(), static_cast<DWORD>(counts.size()));
    ::SelectObject(dc, tickPen);
    ::DeleteObject(light);
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(tickPen);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextAlign(dc, TA_BOTTOM | TA_LEFT);
  // TA_BOTTOM makes this the lower edge of the text: a line height of 24 puts it 24 - 8 + 1 = 17
  // pixels below the band's top.
  int const baseline = band.top + line - line / 3 + 1;
  if (format.Flags & 1) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    for (auto const& label : labels) {
      ::TextOutA(dc, label.first, baseline, label.second.c_str(),
                 static_cast<int>(label.second.size()));
    }
  }
  ::SetTextColor(dc, format.LabelColor);
  // Moves the label one pixel up and left of its light copy, which then shows as an edge at the
  // lower right.
  int const shift = (format.Flags & 1) ? 1 : 0;
  for (auto const& label : labels) {
    ::TextOutA(dc, label.first - shift, baseline - shift, label.second.c_str(),
               static_cast<int>(label.second.size()));
  }
  ::RestoreDC(dc, savedDC);
}
