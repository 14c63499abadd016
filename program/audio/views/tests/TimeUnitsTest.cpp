/*
 * Checks the texts and arithmetic behind the time ruler and its dials: labels for each unit,
 * durations, zoom conversions, ticks and stored settings. Most labels depend on the global display
 * settings as well as on their arguments, so the fixture puts the defaults back around every test.
 * The settings tests save to a configuration, change the globals and load again, which shows that
 * the values come from the configuration.
 */
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/TimeScale.h"

#include "foundation/persistence/TConfig.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/views/LevelDialUnit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every test starts from the default display settings.
class TimeUnits : public ::testing::Test {
protected:
  void SetUp() override { TimeDisplay() = TimeDisplaySettings(); }
  void TearDown() override { TimeDisplay() = TimeDisplaySettings(); }

  std::string Label(long long position, int unit, long long interval,
                    TSamplePattern const& pattern) {
    // Filled beforehand, so that a unit which writes nothing can be seen.
    char text[64] = "unchanged";
    FormatRulerLabel(text, position, unit, interval, pattern, nullptr);
    return text;
  }
  // At 1000 Hz a position is also its number of milliseconds, and a frame of two 16-bit channels
  // takes 4 bytes.
  TSamplePattern stereo16{kSfInt16LE, 2, true, 1000};
};

TEST_F(TimeUnits, TimeLabelsRunUnitsTogether) {
  // The parts add up without spaces: 3725250 ms is 1 h, 2 min, 5 s and 250 ms, and parts that are
  // zero are left out. Close to zero the interval sets the decimals: three at 0, two at 5, one at
  // 50.
  struct {
    long long position;
    long long interval;
    char const* text;
  } const cases[] = {
      {0, 1000, "0"},         {1500, 1000, "1s500ms"}, {3725250, 1000, "1h2mn5s250ms"},
      {-500, 1000, "-500ms"}, {1, 0, "1.000ms"},       {1, 5, "1.00ms"},
      {1, 50, "1.0ms"},       {61000, -1, "1mn1s"},
  };
  for (auto const& c : cases)
    EXPECT_EQ(Label(c.position, kTimeUnitTime, c.interval, stereo16), c.text) << c.position;
}

TEST_F(TimeUnits, SamplesBarsAndUnknownUnits) {
  TSamplePattern const p(kSfInt16LE, 2, true, 48000);
  EXPECT_EQ(Label(-1234, kTimeUnitSamples, 1000, p), "-1234");
  EXPECT_EQ(Label(0, kTimeUnitBarsFromOne, 1000, p), "1.1.000");
  EXPECT_EQ(Label(0, kTimeUnitBarsFromZero, 1000, p), "0.0.000");
  // 120 bpm, 768 ticks a quarter: one beat is 24000 samples, a bar four.
  EXPECT_EQ(Label(24000 * 5 + 12000, kTimeUnitBarsFromOne, 1000, p), "2.2.384");
  // Minus five beats is one bar and one beat; the sign goes in front of the whole label.
  EXPECT_EQ(Label(-24000 * 5, kTimeUnitBarsFromZero, 1000, p), "-1.1.000");
  // A small negative position that rounds to tick 0 loses its sign.
  EXPECT_EQ(Label(-5, kTimeUnitBarsFromOne, 1000, p), "1.1.000");
  // A unit the function does not handle leaves the caller's buffer as it was, so callers have to
  // fill it first.
  EXPECT_EQ(Label(100, 9, 1000, p), "unchanged");
  EXPECT_EQ(Label(100, kTimeUnitCdFrames, 1000, p), "unchanged");
}

TEST_F(TimeUnits, ByteLabelsFollowFrameSizeAndInterval) {
  // Thousands are decimal: 375 frames are 1500 bytes, 1.5 kB. The decimals follow the interval in
  // bytes: 4 needs three, 40 two, 100 one and 1000 none, where 1.5 is cut to 1 and not rounded to
  // 2.
  struct {
    long long position;
    long long interval;
    char const* text;
  } const cases[] = {
      {0, 1, "0"},
      {249, 1, "996 B"},
      {375, 25, "1.5 kB"},
      {375, 1, "1.500 kB"},
      {375, 10, "1.50 kB"},
      {375, 250, "1 kB"},
      {500000, 250000, "2.0 MB"},
      {250001, 1, "1.000004 MB"},
      {250001, 1000, "1.000 MB"},
  };
  for (auto const& c : cases)
    EXPECT_EQ(Label(c.position, kTimeUnitBytes, c.interval, stereo16), c.text) << c.position;
  TSamplePattern const floatMono(kSfFloat32LE, 1, true, 1000);
  EXPECT_EQ(Label(10, kTimeUnitBytes, 1, floatMono), "40 B");
  // A default pattern counts one byte a frame.
  EXPECT_EQ(Label(10, kTimeUnitBytes, 1, TSamplePattern()), "10 B");
}

TEST_F(TimeUnits, TimecodeUsesTheFrameRateSetting) {
  TSamplePattern const p(kSfInt16LE, 2, true, 48000);
  // One minute, one second and three frames of 1920 samples. Only parts of the text are compared,
  // so the layout around them is left open.
  std::string const at25 = Label(48000 * 61 + 48000 / 25 * 3, kTimeUnitTimecode, 1000, p);
  EXPECT_NE(at25.find("01:01"), std::string::npos) << at25;
  EXPECT_NE(at25.find("03"), std::string::npos) << at25;
  EXPECT_EQ(Label(-48000, kTimeUnitTimecode, 1000, p)[0], '-');
}

TEST_F(TimeUnits, LevelLabels) {
  // Unit 0 shows hundredths without trailing zeros, and unit 1 shows the sample value held to
  // 32767. Unit 2 ignores the sign, so both ends of the range give 0; the unknown unit 9 is
  // treated the same way.
  struct {
    int value;
    int unit;
    int precision;
    char const* text;
  } const cases[] = {
      {16384, 2, 2, "-6.00"}, {32767, 2, 2, "0"},       {-32768, 2, 1, "0"},
      {0, 2, 2, "-96.31"},    {16384, 2, 1, "-6.0"},    {-16384, 9, 2, "-6.00"},
      {2500, 0, 2, "25"},     {2550, 0, 2, "25.5"},     {2555, 0, 2, "25.55"},
      {32768, 1, 2, "32767"}, {-32768, 1, 2, "-32768"},
  };
  char text[64];
  for (auto const& c : cases)
    EXPECT_STREQ(FormatLevelLabel(text, c.value, c.unit, c.precision), c.text) << c.value;
}

TEST_F(TimeUnits, CdFramesSecondsAndDurations) {
  char text[64];
  // 4575 frames at 75 a second are 61 seconds. In the dotted form a negative time has no padded
  // minutes, while the form with colons keeps two digits.
  EXPECT_STREQ(FormatCdFrameTime(4575, text, 0, false), "01:01.00");
  EXPECT_STREQ(FormatCdFrameTime(4575, text, 0, true), "01:01:00");
  EXPECT_STREQ(FormatCdFrameTime(-75, text, 0, false), "-0:01.00");
  EXPECT_STREQ(FormatCdFrameTime(-75 * 60 * 12, text, 0, false), "-12:00.00");
  EXPECT_STREQ(FormatCdFrameTime(-75, text, 0, true), "-00:01:00");
  EXPECT_STREQ(FormatCdFrameTime(4575, text, 1, false), "1:01.00");
  // Mode 1 leaves out leading fields that are zero: 80 frames are 1 second and 5 frames. An
  // unknown mode gives an empty text.
  EXPECT_STREQ(FormatCdFrameTime(80, text, 1, false), "1.05");
  EXPECT_STREQ(FormatCdFrameTime(-7, text, 1, false), "-7");
  EXPECT_STREQ(FormatCdFrameTime(7, text, 5, false), "");
  EXPECT_STREQ(CdFrameClockString(4575).c_str(), "01:01.00");
  EXPECT_STREQ(FormatSecondsText(3725, text), "1h 2' 5\"");
  EXPECT_STREQ(FormatSecondsText(65, text), "1' 5\"");
  EXPECT_STREQ(FormatSecondsText(5, text), "5\"");
  EXPECT_STREQ(FormatDurationText(0, text), "0 sec");
  // From an hour up the half second is dropped, while 1.25 s keeps its milliseconds; 12.5 ms is
  // cut to 12.
  EXPECT_STREQ(FormatDurationText(3725.5, text), "1h 2mn 5s");
  EXPECT_STREQ(FormatDurationText(65, text), "1mn 5s");
  EXPECT_STREQ(FormatDurationText(1.25, text), "1s 250ms");
  EXPECT_STREQ(FormatDurationText(0.0125, text), "12ms");
  EXPECT_STREQ(FormatDurationText(0.0005, text), "500us");
}

TEST_F(TimeUnits, ZoomFromDouble) {
  // Below 1 the inverse is rounded to whole pixels a sample: 0.6 gives 1.67 and so 2, while 0.8
  // gives 1.25 and so 1, which becomes one sample a pixel. From 1 up the samples a pixel are
  // rounded, 2.5 to 3.
  struct {
    double z;
    double zoom;
    long long samplesPerPixel;
    int pixelsPerSample;
  } const cases[] = {{0.5, 0.5, 0, 2}, {0.6, 0.6, 0, 2}, {0.8, 1.0, 1, 0},
                     {2.5, 3.0, 3, 0}, {0.0, 0.0, 0, 0}, {1.0, 1.0, 1, 0}};
  for (auto const& c : cases) {
    TWaveZoom zoom;
    zoom.SetFromDouble(c.z);
    EXPECT_DOUBLE_EQ(zoom.Zoom, c.zoom) << c.z;
    EXPECT_EQ(zoom.SamplesPerPixel, c.samplesPerPixel) << c.z;
    EXPECT_EQ(zoom.PixelsPerSample, c.pixelsPerSample) << c.z;
  }
  TWaveZoom zoom;
  EXPECT_TRUE(zoom.SetFromDouble(2.5));
  // The result tells whether the zoom changed: 3.4 rounds to the 3 already set.
  EXPECT_FALSE(zoom.SetFromDouble(3.4));
  EXPECT_TRUE(zoom.Set(0, 4));
  EXPECT_DOUBLE_EQ(zoom.Zoom, 0.25);
  EXPECT_FALSE(zoom.Set(0, 4));
}

TEST_F(TimeUnits, ZoomConversions) {
  TWaveZoom in;
  in.Set(0, 4);
  // Five pixels at four a sample reach into a second sample, so lengths round up. Sample 0 covers
  // pixels 0 to 3.
  EXPECT_EQ(in.PixelsToSamples(5), 2);
  EXPECT_EQ(in.SampleToLastPixel(0), 3);
  EXPECT_EQ(in.PixelToLastSample(7), 1);
  EXPECT_EQ(in.SamplesToPixels(3), 12);
  // The division drops the fraction toward zero: -5 / 4 gives -1 and not -2.
  EXPECT_EQ(in.PixelToSample(-5), -1);
  TWaveZoom out;
  // Far beyond 32 bits, so any step done in a narrower type would show.
  out.Set(std::int64_t(1) << 40, 0);
  EXPECT_EQ(out.PixelToSample(3), std::int64_t(3) << 40);
  EXPECT_EQ(out.PixelToLastSample(0), (std::int64_t(1) << 40) - 1);
  EXPECT_EQ(out.SamplesToPixels(std::int64_t(5) << 40), 5);
  EXPECT_EQ(out.SampleToLastPixel((std::int64_t(5) << 40) - 1), 4);
}

TEST_F(TimeUnits, TicksAtTheDocumentRate) {
  // 768 ticks a quarter at 120 bpm: 1536 ticks a second.
  EXPECT_EQ(TimeScale::SamplesToTicks(48000, 48000), 1536);
  EXPECT_EQ(TimeScale::TicksToSamples(1536, 48000), 48000);
  // A tick is 31.25 samples and the result is rounded to the nearest: 15 samples are 0.48 of a
  // tick, 16 are 0.512.
  EXPECT_EQ(TimeScale::SamplesToTicks(15, 48000), 0);
  EXPECT_EQ(TimeScale::SamplesToTicks(16, 48000), 1);
}

TEST_F(TimeUnits, SettingsRoundTripAndDividingValuesFallBack) {
  TConfig config("Carvossa", TConfig::M_None);
  TimeDisplay().FrameRate = 29.97;
  TimeDisplay().Tempo = 96.5;
  TimeDisplay().Ticks = 480;
  TimeDisplay().ScrubDelay = 120;
  SaveTimeScaleSettings(config);
  config.MoveDown("TimeScale");
  // Stored as whole numbers, the frame rate times 100 and the tempo times 1000.
  EXPECT_EQ(config.GetValue(0, "SmpteFrame"), 2997);
  EXPECT_EQ(config.GetValue(0, "Tempo"), 96500);
  config.MoveUp();
  // Back to the defaults, so that the values checked next can only come from the configuration.
  TimeDisplay() = TimeDisplaySettings();
  LoadTimeScaleSettings(config);
  EXPECT_NEAR(TimeDisplay().FrameRate, 29.97, 1e-9);
  EXPECT_DOUBLE_EQ(TimeDisplay().Tempo, 96.5);
  EXPECT_EQ(TimeDisplay().Ticks, 480);
  EXPECT_EQ(TimeDisplay().ScrubDelay, 120);

  config.MoveDown("TimeScale");
  for (char const* key : {"SmpteFrame", "Tempo", "Ticks", "BeatMeasure", "BeatWholeNote"})
    config.SetValue(0, key);
  // Replaces the 0 just written, so that a negative value is tried too.
  config.SetValue(-4, "Ticks");
  config.MoveUp();
  // Loading goes down into a key of its own and has to return to where it started.
  auto* const top = config.GetCurrentKey();
  LoadTimeScaleSettings(config);
  EXPECT_EQ(config.GetCurrentKey(), top);
  TimeDisplaySettings const defaults;
  EXPECT_DOUBLE_EQ(TimeDisplay().FrameRate, defaults.FrameRate);
  EXPECT_DOUBLE_EQ(TimeDisplay().Tempo, defaults.Tempo);
  EXPECT_EQ(TimeDisplay().Ticks, defaults.Ticks);
  EXPECT_EQ(TimeDisplay().BeatMeasure, defaults.BeatMeasure);
  EXPECT_EQ(TimeDisplay().BeatWholeNote, defaults.BeatWholeNote);
  char text[64];
  TSamplePattern const p(kSfInt16LE, 1, true, 48000);
  // At the defaults a bar lasts two seconds, 96000 samples, so this is the start of bar 2; a zero
  // left in the settings would be divided by here.
  EXPECT_STREQ(FormatRulerLabel(text, 96000, kTimeUnitBarsFromOne, 1000, p, nullptr), "2.1.000");
}

TEST_F(TimeUnits, LevelDialUnitSettingAndFollowTheView) {
  TConfig config("Carvossa", TConfig::M_None);
  LevelScale::LoadDialUnit(config);
  EXPECT_EQ(GetLevelDialUnit(), 2);
  LevelScale::DialUnitSetting() = 0;
  LevelScale::SaveDialUnit(config);
  // Changed between saving and loading, so that the 0 read afterwards must come from the
  // configuration.
  LevelScale::DialUnitSetting() = 1;
  LevelScale::LoadDialUnit(config);
  EXPECT_EQ(GetLevelDialUnit(), 0);
  LevelScale::DialUnitSetting() = 3;
  EXPECT_EQ(GetLevelDialUnit(), 2);
  // The fixture does not reset this setting, so the test puts 2 back itself.
  LevelScale::DialUnitSetting() = 2;
  TimeDisplay().DialUnit = kTimeUnitFollowRuler;
  EXPECT_EQ(GetRulerTimeDialUnit(), kTimeUnitTime);
  TimeDisplay().DialUnit = kTimeUnitSamples;
  EXPECT_EQ(GetRulerTimeDialUnit(), kTimeUnitSamples);
}

} // namespace
