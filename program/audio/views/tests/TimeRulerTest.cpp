// The audio-montage time ruler: its steps by table, its settings through
// tagged streams (round trip, damaged values, a seeded fuzz pass) and its
// drawing into a memory device context.
#include "program/audio/views/TimeRuler.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/tests/FuzzMutation.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

// At 48 kHz a millisecond is 48 samples, which keeps the spans below easy to work out. The unit is
// the one Init sets, the clock; tests of other units assign theirs.
TTimeRulerSettings Clock48k() {
  TTimeRulerSettings s;
  s.Init(48000);
  return s;
}

// The step is the smallest one in the table that is not below the span: 3000 s gives 3600 s. Past
// the end of the table the largest is used, so a span of 20 hours gets 36000 s, and callers cannot
// count on a step covering the span.
TEST(TimeRulerStep, ClockStepsAndTheirDivisions) {
  struct {
    double Span; // samples at 48 kHz
    double Step; // ns
    double StepSamples;
    int Divisions;
  } const cases[] = {
      {1200, 30e6, 1440, 10},                 // 25 ms: the 30 ms step
      {48000 * 45.0, 60e9, 48000 * 60, 6},    // 45 s: one minute in six
      {48000 * 90.0, 120e9, 48000 * 120, 10}, // 90 s: two minutes in ten
      {48000 * 3000.0, 3600e9, 48000 * 3600.0, 6},
      {48000 * 3600.0 * 20, 36000e9, 48000 * 36000.0, 10}, // beyond all: the largest
  };
  for (auto const& c : cases) {
    TTimeRulerStep const step = ChooseTimeRulerStep(Clock48k(), c.Span);
    EXPECT_DOUBLE_EQ(c.Step, step.Step) << c.Span;
    EXPECT_DOUBLE_EQ(c.StepSamples, step.StepSamples) << c.Span;
    EXPECT_EQ(c.Divisions, step.Divisions) << c.Span;
    EXPECT_EQ(961u, step.LabelFormat);
  }
}

TEST(TimeRulerStep, SamplesTimecodeAndBars) {
  TTimeRulerSettings samples = Clock48k();
  samples.Unit = kRulerSamples;
  struct {
    double Span;
    double Step;
    int Divisions;
  } const sampleCases[] = {{3, 3, 3}, {4, 5, 5}, {11, 20, 10}, {760, 1000, 10}, {1001, 2000, 10}};
  // A span that is itself a step is kept, as with 3; otherwise the next step up is taken: 4 gives
  // 5, 11 gives 20 and 1001 gives 2000.
  for (auto const& c : sampleCases) {
    TTimeRulerStep const step = ChooseTimeRulerStep(samples, c.Span);
    EXPECT_DOUBLE_EQ(c.Step, step.Step) << c.Span;
    EXPECT_EQ(c.Divisions, step.Divisions) << c.Span;
  }

  // 25 frames a second: a frame is 40 ms. A 30 ms span is one frame; a
  // 50 ms span is two frames.
  TTimeRulerSettings timecode = Clock48k();
  timecode.Unit = kRulerTimecode;
  timecode.Metrics.SetFrameRate(25);
  // In samples, 48 * 25 is 25 ms, less than one frame of 40 ms, and 48 * 45 is 45 ms, just over
  // one, so it needs two.
  EXPECT_DOUBLE_EQ(40e6, ChooseTimeRulerStep(timecode, 48 * 25.0).Step);
  EXPECT_DOUBLE_EQ(2 * 40e6, ChooseTimeRulerStep(timecode, 48 * 45.0).Step);
  // A quarter frame is 10 ms, so 25 ms now rounds up to three quarters instead of a whole frame.
  timecode.LabelFormat |= kRulerQuarterFrames;
  EXPECT_DOUBLE_EQ(30e6, ChooseTimeRulerStep(timecode, 48 * 25.0).Step) << "quarter frames";

  // 120 beats a minute, 480 ticks a quarter, 4/4: a beat is 480 ticks and
  // 0.5 s, a measure 1920 ticks.
  TTimeRulerSettings bars = Clock48k();
  bars.Unit = kRulerBars;
  bars.Metrics.SetMusicTiming(TMusicTiming(120, 480, 4, 4));
  // Step is counted in the ruler's own unit, here ticks rather than nanoseconds, while StepSamples
  // stays in samples. Three quarters of a beat rounds up to one beat: 480 ticks or 24000 samples.
  TTimeRulerStep const beat = ChooseTimeRulerStep(bars, 24000 * 0.75);
  EXPECT_DOUBLE_EQ(480, beat.Step);
  EXPECT_DOUBLE_EQ(24000, beat.StepSamples);
  // Six beats are one and a half measures, which rounds up to two, 3840 ticks.
  EXPECT_DOUBLE_EQ(1920 * 2, ChooseTimeRulerStep(bars, 24000 * 6.0).Step);
}

// The bytes are copied out because the stream that owns them ends with this function; writing is
// closed first so that the block is complete.
std::vector<char> Written(TTimeRulerSettings const& settings) {
  TTaggedOutputStream out(true, "Ruler");
  settings.WriteState(out, "trs", 0);
  out.CloseWriting();
  return std::vector<char>(out.GetStart(), out.GetStart() + out.GetSize());
}

TTimeRulerSettings Sample() {
  TTimeRulerSettings s = Clock48k();
  // Negative and too large for 32 bits, so a shortened or unsigned offset would not survive the
  // round trip.
  s.Offset = -1234567890123LL;
  s.Unit = kRulerTimecode;
  s.LabelFormat = 0x8002;
  s.TimecodeFormat = 0x1000002;
  s.ClockFormat = 1572866;
  s.Metrics.SetFrameRate(29.97);
  s.Metrics.SetDropMode(true);
  s.Metrics.SetMusicTiming(TMusicTiming(96.5, 960, 3, 8));
  return s;
}

// Floating-point values are compared exactly: the stream has to give back the same doubles, not
// near ones.
void ExpectSame(TTimeRulerSettings const& a, TTimeRulerSettings const& b) {
  EXPECT_EQ(a.Offset, b.Offset);
  EXPECT_EQ(a.Unit, b.Unit);
  EXPECT_EQ(a.LabelFormat, b.LabelFormat);
  EXPECT_EQ(a.TimecodeFormat, b.TimecodeFormat);
  EXPECT_EQ(a.ClockFormat, b.ClockFormat);
  EXPECT_EQ(a.Metrics.GetSampleRate(), b.Metrics.GetSampleRate());
  EXPECT_EQ(a.Metrics.GetFrameRate(), b.Metrics.GetFrameRate());
  EXPECT_EQ(a.Metrics.GetOptions(), b.Metrics.GetOptions());
  EXPECT_EQ(a.Metrics.GetMusicTiming().GetTempo(), b.Metrics.GetMusicTiming().GetTempo());
  EXPECT_EQ(a.Metrics.GetMusicTiming().GetBeatUnit(), b.Metrics.GetMusicTiming().GetBeatUnit());
}

TEST(TimeRulerSettingsState, RoundTripsWithA64BitOffset) {
  std::vector<char> block = Written(Sample());
  TTaggedInputStream in(true, block.data(), static_cast<long>(block.size()), false);
  ASSERT_TRUE(in.MoveDown("trs"));
  EXPECT_EQ(-1234567890123LL, in.GetValue(0LL, "Off"));
  // RestoreState goes down to the tag by itself, so the stream has to be back at the top level
  // first.
  in.MoveUp();
  TTimeRulerSettings back = Clock48k();
  ASSERT_TRUE(back.RestoreState(in, "trs", 0));
  ExpectSame(Sample(), back);
  TTimeRulerSettings missing = Clock48k();
  EXPECT_FALSE(missing.RestoreState(in, "other", 0));
  ExpectSame(Clock48k(), missing);
  // The result tells whether the label format was changed: false for another unit, true the first
  // time for bars, false once the format is already right.
  EXPECT_TRUE(missing.UpdateBarsFormat() == false) << "not the bars unit";
  missing.Unit = kRulerBars;
  EXPECT_TRUE(missing.UpdateBarsFormat());
  EXPECT_EQ(0x400008u, missing.LabelFormat);
  EXPECT_FALSE(missing.UpdateBarsFormat());
}

TEST(TimeRulerSettingsState, ValuesOutOfRangeKeepTheCurrentOnes) {
  TTaggedOutputStream out(true, "Ruler");
  out.MoveDown("trs");
  // Still fits in 64 bits, whose limit is about 9.22e18, so it must be a range check that turns it
  // down and not an overflow.
  out.SetValue(static_cast<long long>(9e18), "Off");
  out.SetValue(9, "Uni");
  out.MoveDown("tm");
  out.SetValue(-5.0, "sr");
  out.SetValue(1e300, "fs");
  // Every bit but the sign; only the drop-frame bit may come through.
  out.SetValue(0x7FFFFFFFL, "opt");
  // The music timing is a second "tm" nested in the first, so three levels are open here and three
  // MoveUp calls close them.
  out.MoveDown("tm");
  out.SetValue(-1.0, "tp");
  out.SetValue(-7, "bw");
  out.MoveUp();
  out.MoveUp();
  out.MoveUp();
  out.CloseWriting();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  // Starts from the sample rather than plain settings, so that a kept value can be told from a
  // default. Bad values are dropped one by one, and the restore as a whole still succeeds.
  TTimeRulerSettings s = Sample();
  ASSERT_TRUE(s.RestoreState(in, "trs", 0));
  EXPECT_EQ(Sample().Offset, s.Offset);
  EXPECT_EQ(kRulerTimecode, s.Unit);
  EXPECT_EQ(48000.0, s.Metrics.GetSampleRate());
  EXPECT_EQ(29.97, s.Metrics.GetFrameRate());
  EXPECT_EQ(TTimeMetrics::kDropFrame, s.Metrics.GetOptions()) << "only the known option";
  EXPECT_EQ(96.5, s.Metrics.GetMusicTiming().GetTempo());
  EXPECT_EQ(8, s.Metrics.GetMusicTiming().GetBeatUnit());
}

TEST(TimeRulerSettingsState, MutatedSettingsReadSafely) {
  std::vector<char> const written = Written(Sample());
  FuzzBytes const source(written.begin(), written.end());
  // A fixed seed, so that a failing round can be repeated.
  TRandom random(75);
  TFuzzPlan plan;
  int read = 0;
  int refused = 0;
  for (int i = 0; i < 1500; ++i) {
    // Each round damages a fresh copy; otherwise the changes would pile up until hardly any block
    // could be read.
    FuzzBytes bytes = source;
    MutateBytes(bytes, random, plan, PutAnyWord);
    try {
      TTaggedInputStream in(true, bytes.data(), static_cast<long>(bytes.size()), false);
      TTimeRulerSettings s = Clock48k();
      s.RestoreState(in, "trs", 0);
      EXPECT_GE(s.Unit, kRulerClock);
      EXPECT_LE(s.Unit, kRulerBars);
      // Written as two comparisons that must hold, so that a NaN, which fails both, is caught as
      // well.
      EXPECT_TRUE(s.Metrics.GetSampleRate() >= 0 && s.Metrics.GetSampleRate() <= 10e6);
      // Whatever was read steps and draws in finite time.
      TTimeRulerStep const step = ChooseTimeRulerStep(s, 1200);
      EXPECT_GT(step.Step, 0);
      ++read;
    } catch (AException const&) {
      // The one accepted way to refuse a block; an exception of another type leaves the loop and
      // fails the test.
      ++refused;
    }
  }
  EXPECT_GT(read, 0);
  EXPECT_GT(refused + read, 1000);
}

class TimeRulerDrawing : public ProgramTest::TLanguageFilesTest {};

TEST_F(TimeRulerDrawing, AnEmptyBandDrawsNothingAndLeavesTheLists) {
  HDC const screen = ::GetDC(nullptr);
  HDC const dc = ::CreateCompatibleDC(screen);
  // Made from the screen's context, because a new memory context holds a monochrome bitmap and
  // would give a monochrome one here.
  HBITMAP const bitmap = ::CreateCompatibleBitmap(screen, 400, 40);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ const old = ::SelectObject(dc, bitmap);
  RECT all{0, 0, 400, 40};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));

  TWaveZoom zoom;
  zoom.Set(100, 0);
  TTimeRulerFormat format(zoom, nullptr);
  TTimeRulerSettings settings = Clock48k();
  std::int64_t origin = 0;
  format.Settings = &settings;
  format.Origin = &origin;
  format.Flags = 0;
  // A marker value: it shows whether drawing left the list alone or cleared it.
  std::vector<int> ticks{-7};
  TTimeRulerHitList hits;
  // Left and right are both 10, so the band has no width although it has a height.
  TRect empty(10, 10, 10, 30);
  format.Band = &empty;
  TTimeRuler::Draw(format, dc, nullptr, &ticks, &hits);
  EXPECT_EQ(std::vector<int>{-7}, ticks);
  EXPECT_FALSE(hits.Filled);
  EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(dc, 10, 29));

  // A band 400 pixels wide at 100 samples a pixel: ticks at multiples of the
  // step from the left edge, the hit list filled once.
  TRect band(0, 0, 400, 40);
  format.Band = &band;
  TTimeRuler::Draw(format, dc, nullptr, &ticks, &hits);
  ASSERT_GE(ticks.size(), 2u);
  // The marker -7 is gone, so the list is cleared before it is filled; the first tick lies on the
  // left edge since the origin is 0.
  EXPECT_EQ(0, ticks.front());
  EXPECT_TRUE(hits.Filled);
  // The tick one step left of the band is hit-tested but not listed.
  EXPECT_EQ(ticks.size() + 1, hits.Hits.size());
  EXPECT_EQ(RGB(0, 0, 0), ::GetPixel(dc, ticks[1], 38));
  TTimeRuler::Draw(format, dc, nullptr, &ticks, &hits);
  EXPECT_EQ(ticks.size() + 1, hits.Hits.size()) << "a filled list is left alone";

  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

} // namespace
