/*
 * Checks how typed time texts are turned into a position for each display unit. Every test passes
 * its texts to TimeSpinEdit::ParseText at 48 kHz and compares the result within a small tolerance.
 * The tempo comes from the shared display settings, which the fixture resets before and after each
 * test.
 */
#include "program/audio/views/TimeSpinEdit.h"

#include "program/audio/views/TimeUnits.h"

#include <gtest/gtest.h>

namespace {

class TimeSpinText : public ::testing::Test {
protected:
  void SetUp() override { TimeDisplay() = TimeDisplaySettings(); }
  void TearDown() override { TimeDisplay() = TimeDisplaySettings(); }
  double Parse(char const* text, int unit) {
    return TimeSpinEdit::ParseText(text, unit, R, TimeDisplay().Tempo);
  }
  int const R = 48000;
};

TEST_F(TimeSpinText, ClockTextsCountMillisecondsUnlessAUnitIsGiven) {
  // At 48 kHz a bare number counts 48 samples each; an empty text gives 0, and parsing stops at
  // what it cannot read.
  struct {
    char const* text;
    double expected;
  } const cases[] = {
      {"250", 250 * 48.0},
      {"1.5", 1.5 * 48.0},
      {"2mn", 120.0 * 48000},
      {"3s20ms", 3.02 * 48000},
      {"1h", 3600.0 * 48000},
      {" 1 s 5 ms", 1.005 * 48000},
      {"", 0},
      {"5msjunk", 5 * 48.0},
  };
  for (auto const& c : cases)
    EXPECT_NEAR(Parse(c.text, kTimeUnitTime), c.expected, 1e-6) << c.text;
}

TEST_F(TimeSpinText, TimecodeBarsCdFramesAndPlainNumbers) {
  EXPECT_NEAR(Parse("00:01:00:12", kTimeUnitTimecode), 60.0 * R + 12.0 * R / 25, 1e-6);
  // Two fields are hours and frames.
  EXPECT_NEAR(Parse("1:12", kTimeUnitTimecode), 3600.0 * R + 12.0 * R / 25, 1e-6);
  // 120 bpm, 768 ticks a beat, four beats a bar: a bar lasts two seconds.
  EXPECT_NEAR(Parse("1.1.0", kTimeUnitBarsFromOne), 0, 1e-6);
  EXPECT_NEAR(Parse("2.1.0", kTimeUnitBarsFromOne), 2.0 * R, 1e-6);
  EXPECT_NEAR(Parse("1.0.0", kTimeUnitBarsFromZero), 2.0 * R, 1e-6);
  // 75 frames a second, so one minute is 4500; a fourth field in front is ignored.
  EXPECT_NEAR(Parse("1:00:00", kTimeUnitCdFrames), 4500, 1e-9);
  EXPECT_NEAR(Parse("30", kTimeUnitCdFrames), 30, 1e-9);
  EXPECT_NEAR(Parse("9:1:00:00", kTimeUnitCdFrames), 4500, 1e-9);
  EXPECT_NEAR(Parse("1234.5", kTimeUnitSamples), 1234.5, 1e-9);
}

} // namespace
