/*
 * Works out where the time and level rulers put their ticks and labels, without drawing. For time,
 * the smallest spacing a label needs is converted to the display unit, raised to a round interval
 * and run as sample positions until one lies past the right edge. For levels, a step is chosen
 * from pane height and zoom, labels are laid from the top level downward, and those that fall
 * outside or collide are removed. Bars and timecode also depend on the current TimeDisplay
 * settings.
 */
#include "program/audio/views/RulerGrids.h"

#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

// Steps in units of 10 microseconds: 100000 is a second, 6000000 a minute. StepFor needs this and
// the tables below in descending order.
long long const kTimeSteps[] = {
    1440000000, 720000000, 360000000, 180000000, 120000000, 60000000, 30000000, 12000000, 6000000,
    3000000,    2000000,   1000000,   500000,    200000,    100000,   50000,    20000,    10000,
    5000,       2000,      1000,      500,       300,       200,      100,      50,       30,
    20,         10,        5,         3,         2,         1};
long long const kCountSteps[] = {
    2000000000, 1000000000, 750000000, 500000000, 300000000, 200000000, 100000000, 75000000,
    50000000,   30000000,   20000000,  10000000,  7500000,   5000000,   3000000,   2000000,
    1000000,    750000,     500000,    300000,    200000,    100000,    75000,     50000,
    30000,      20000,      10000,     7500,      5000,      3000,      2000,      1000,
    750,        500,        300,       200,       100,       75,        50,        30,
    20,         10,         5,         3,         2,         1};
// Hundredths of a percent. Each step divides 10000, so labels counted in whole steps meet 0 and
// plus or minus 100 percent.
int const kPercentSteps[] = {10000, 5000, 2500, 2000, 1250, 1000, 625, 500, 400, 250, 200, 125, 100,
                             80,    50,   40,   25,   20,   16,   10,  8,   5,   4,   2,   1};
int const kSample16Steps[] = {32767, 16384, 8192, 4096, 2048, 1024, 512, 256,
                              128,   64,    32,   16,   8,    4,    2,   1};

// The smallest table entry not below the minimum; the first above it all.
template <typename T, std::size_t N> T StepFor(T const (&table)[N], T minimum) {
  // The last entry that still reaches the minimum wins: a minimum of 700 in kCountSteps gives 750.
  // A minimum above the whole table gives its first entry.
  T chosen = table[0];
  for (T entry : table)
    if (entry >= minimum)
      chosen = entry;
  return chosen;
}

// C++ division truncates toward zero; this rounds down, so -7 / 2 is -4. Positions left of an
// origin depend on it.
long long FloorDiv(long long a, long long b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
long long FloorTo(long long a, long long step) {
  return FloorDiv(a, step) * step;
}
long long CeilTo(long long a, long long step) {
  return -FloorTo(-a, step);
}
// Stays within 0 to b - 1 for a positive b, even when a is negative: -3 modulo 10 is 7.
long long PositiveMod(long long a, long long b) {
  return a - FloorTo(a, b);
}
long long Round(double value) {
  return std::llround(value);
}

long long TenMicros(long long samples, int rate) {
  return Round(double(samples) * 100000.0 / rate);
}
// Each position is converted from its own absolute time, so rounding errors do not add up along
// the ruler.
long long TenMicrosToSamples(long long t, int rate) {
  return Round(rate * double(t) * 0.00001);
}

// Positions from one interval before the left edge to one past the right.
void RunFromOrigin(TimeRulerGrid& grid, long long origin, long long interval, long long left,
                   long long right, long long (*toSamples)(long long, int), int rate) {
  // The origin, interval and left edge are in the display unit, but right is in samples, as it is
  // compared after conversion. With origin 0, interval 10 and left 25 the run starts at 10. The
  // interval must be positive.
  long long j = FloorDiv(left - origin, interval) - 1;
  for (;; ++j) {
    long long const s = toSamples(origin + j * interval, rate);
    grid.Positions.push_back(s);
    if (s > right)
      break;
  }
}

long long TicksToSamples(long long t, int rate) {
  return TimeScale::TicksToSamples(t, rate);
}

} // namespace

// The width is first rounded up to a multiple of 35, so small changes in label width do not alter
// the grid. A width of 50 becomes 70 pixels: 17 samples at 4 pixels per sample, 7000 at 100
// samples per pixel. The result is at least 5.
long long TimeRulerMinimumSamples(int labelWidth, TWaveZoom const& zoom) {
  long long const pixels = CeilTo(labelWidth, 35);
  long long samples = pixels;
  if (zoom.PixelsPerSample >= 1)
    samples = pixels / zoom.PixelsPerSample;
  else if (zoom.SamplesPerPixel > 0)
    samples = pixels * zoom.SamplesPerPixel;
  return std::max<long long>(samples, 5);
}

TimeRulerGrid ComputeTimeRulerGrid(TimeRulerInput const& in) {
  TimeRulerGrid grid;
  int const rate = in.SampleRate > 0 ? in.SampleRate : 44100;
  long long const m = std::max<long long>(in.MinimumSamples, 1);
  long long const L = in.Left;
  long long const O = in.Offset;
  // The first position past the right edge is included before the loop stops. The step must be
  // positive, or the loop would not end.
  auto push_until_right = [&](long long first, long long step, auto toSamples) {
    for (long long p = first;; p += step) {
      long long const s = toSamples(p);
      grid.Positions.push_back(s);
      if (s > in.Right)
        break;
    }
  };
  switch (in.Unit) {
  case kTimeUnitTime: {
    long long const minimum = std::max<long long>(TenMicros(m, rate), 1);
    long long const I = StepFor(kTimeSteps, minimum);
    long long const O_ = TenMicros(O, rate);
    long long const Lt = TenMicros(L, rate) - O_;
    // Starts at least one interval before the left edge, or at 0 near the beginning: with a
    // one-second interval and the left edge at 2.5 s, at 1 s.
    long long T0 = Lt > I ? FloorTo(Lt - I, I) : 0;
    // Shifts the run so that ticks lie whole intervals away from the offset. An offset of 30000
    // with interval 100000 turns a start of 100000 into 30000.
    if (O_ != 0)
      T0 += PositiveMod(O_, I) - I;
    grid.Interval = I;
    push_until_right(T0, I, [&](long long t) { return TenMicrosToSamples(t, rate); });
    break;
  }
  case kTimeUnitSamples:
  case kTimeUnitBytes: {
    long long const frame = in.Unit == kTimeUnitBytes ? std::max(in.FrameSize, 1) : 1;
    long long const I = StepFor(kCountSteps, m * frame);
    // The interval is counted in bytes for the byte unit, but positions are samples. A minimum of
    // 100 samples at 4 bytes a frame asks for 400 bytes, gets 500, and steps by 125 samples.
    long long const perSample = std::max<long long>(I / frame, 1);
    long long first = L * frame > I ? FloorTo(L * frame - I, I) : 0;
    first /= frame;
    // Moves to a position in step with the offset, then one step back so that the left edge stays
    // covered.
    if (O != 0)
      first += PositiveMod(O - first, perSample) - perSample;
    grid.Interval = I;
    if (I < 10)
      grid.MinorTicks = int(I);
    push_until_right(first, perSample, [](long long s) { return s; });
    break;
  }
  case kTimeUnitTimecode: {
    long long const minimum = std::max<long long>(TenMicros(m, rate), 1);
    long long interval;
    // Rounds up to whole hours above 30 minutes, whole minutes above 30 seconds, whole seconds
    // above half a second, and whole frames below that.
    if (minimum > 180000000)
      interval = CeilTo(minimum, 360000000);
    else if (minimum > 3000000)
      interval = CeilTo(minimum, 6000000);
    else if (minimum > 50000)
      interval = CeilTo(minimum, 100000);
    else {
      // The frame rate is taken in hundredths to keep fractional rates: 25 gives 2500 and a frame
      // of 4000 units, so a minimum of 9000 becomes 12000.
      long long const k = std::max<long long>((long long)(TimeDisplay().FrameRate * 100), 1);
      long long const frame = std::max<long long>(10000000 / k, 1);
      interval = CeilTo(minimum, frame);
    }
    grid.Interval = interval;
    RunFromOrigin(grid, TenMicros(O, rate), interval, TenMicros(L, rate), in.Right,
                  TenMicrosToSamples, rate);
    break;
  }
  case kTimeUnitBarsFromOne:
  case kTimeUnitBarsFromZero: {
    if (in.Unit == kTimeUnitBarsFromZero) {
      // No grid of its own: one label at the left edge.
      grid.Interval = 1;
      grid.Positions.push_back(L);
      break;
    }
    TimeDisplaySettings const& d = TimeDisplay();
    long long const t = std::max<long long>(TimeScale::SamplesToTicks(m, rate), 1);
    long long const beat = std::max(d.TicksPerBeat(), 1);
    long long const bar = beat * std::max(d.BeatMeasure, 1);
    long long interval;
    // Wide spacing takes whole bars, and a single bar gets a minor tick for each beat. With 480
    // ticks a beat in 4/4, a minimum of 600 gives 1920.
    if (t > bar / std::max(d.BeatWholeNote, 1)) {
      interval = CeilTo(t, bar);
      if (interval == bar)
        grid.MinorTicks = d.BeatMeasure;
    } else {
      // Splits the beat into equal parts no shorter than the minimum: for 480 ticks and a minimum
      // of 100, four parts of 120.
      long long const k = std::max<long long>(beat / t, 1);
      interval = std::max<long long>(beat / k, 1);
    }
    grid.Interval = interval;
    RunFromOrigin(grid, TimeScale::SamplesToTicks(O, rate), interval,
                  TimeScale::SamplesToTicks(L, rate), in.Right, TicksToSamples, rate);
    break;
  }
  default:
    grid.Interval = 1;
    grid.Positions.push_back(L);
    break;
  }
  return grid;
}

LevelScaleGrid ComputeLevelScaleGrid(LevelScaleInput const& in) {
  LevelScaleGrid grid;
  double const zoom = in.VerticalZoom > 0 ? in.VerticalZoom : 1.0;
  long long const span = (long long)(in.PaneHeight * zoom) - 2LL * in.Margin;
  if (span <= 0)
    return grid;
  long long const half = span / 2;
  bool const percent = in.Unit == kLevelUnitPercent;
  int const full = percent ? 10000 : 32767;
  // Allows about one label per 30 pixels, made even so that each half gets the same number. A
  // 200-pixel pane gives 6; at zoom 1 the percent minimum is 10000 / 3 = 3333, and the step 5000.
  int G = (in.PaneHeight / 30) & ~1;
  if (G == 0)
    G = 2;
  int const minimum = std::max(int(full / (zoom * (G / 2))), 1);
  int const d = percent ? StepFor(kPercentSteps, minimum) : StepFor(kSample16Steps, minimum);
  grid.Step = d;
  grid.Precision = d < 2048 ? 2 : 1;

  int const e = in.TopLevel;
  long long v;
  if (e >= 0) {
    if (percent)
      v = (long long)e * 10000 / 32767;
    else
      v = e == 32767 ? 32768 : e;
    v = CeilTo(v, d);
    if (in.Unit == kLevelUnitSample16)
      v = std::min<long long>(v, 32768);
  } else {
    long long const h = percent ? (long long)(-e) * 10000 / 32767 : -(long long)e;
    // Rounding the magnitude down moves a negative level up to the next step: -10000 with step
    // 4096 starts at -8192.
    v = -(h - h % d);
    if (in.Unit == kLevelUnitSample16)
      v = std::max<long long>(v, -32768);
  }
  // The pixel of level zero: the middle of the zoomed span, moved by the scroll percentage of the
  // pane height.
  long long const y0 =
      in.ClientTop + in.Margin + half - (long long)in.ScrollPercent * in.PaneHeight / 100;
  long long const lowest = percent ? -10000 : -32768;
  for (; v >= lowest; v -= d) {
    // Back from label units to a 16-bit level, with 32768 returned to 32767, the divisor that maps
    // full scale to half the span.
    long long const w = percent ? v * 32767 / 10000 : (v == 32768 ? 32767 : v);
    long long y;
    if (half > 32767)
      y = y0 - (long long)(double(half) * double(w) / 32767.0);
    else
      y = y0 - half * w / 32767;
    // Labels run downward, so once a text starts below the client area the rest would too.
    if (y - in.LabelHeight / 2 > in.ClientBottom)
      break;
    grid.Labels.push_back({int(v), int(y), int(y) - in.LabelHeight / 2});
  }
  // Labels never overlap, nor run past the scale into its neighbour (an
  // overview's two short scales sit one above the other): a text cut by an
  // edge moves inward, and where texts would touch some go, the zero level's
  // last. A label whose tick lies outside the scale goes too.
  int const height = std::max(in.LabelHeight, 1);
  int const gap = 2;
  std::vector<LevelScaleLabel> kept;
  auto take = [&](LevelScaleLabel label) {
    if (label.Y < in.ClientTop || label.Y > in.ClientBottom)
      return;
    // Also guards the clamp below, whose lower bound must not exceed its upper one.
    if (in.ClientBottom - in.ClientTop < height)
      return;
    // A tick at the top edge with a 20-pixel text would start it at -10; the text moves to 0 while
    // the tick stays.
    label.TextTop = std::clamp(label.Y - height / 2, in.ClientTop, in.ClientBottom - height);
    for (LevelScaleLabel const& other : kept)
      if (std::abs(other.TextTop - label.TextTop) < height + gap)
        return;
    kept.push_back(label);
  };
  // Zero is placed first and so cannot be crowded out; the others follow from the top, where an
  // earlier label wins over a later one.
  for (LevelScaleLabel const& label : grid.Labels)
    if (label.Value == 0)
      take(label);
  for (LevelScaleLabel const& label : grid.Labels)
    if (label.Value != 0)
      take(label);
  // Zero was placed ahead of its turn, so the top-to-bottom order is restored.
  std::sort(kept.begin(), kept.end(),
            [](LevelScaleLabel const& a, LevelScaleLabel const& b) { return a.Y < b.Y; });
  grid.Labels = kept;
  return grid;
}
