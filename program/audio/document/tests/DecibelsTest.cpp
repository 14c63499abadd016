/*
 * Checks the level and time conversions against values worked out by hand, then the table of
 * services through which the shell's level fields reach them. Clamped results are mostly compared
 * exactly and rounded ones within a tolerance. The last test changes the shared dial unit setting,
 * so it saves the value first and puts it back at the end.
 */
#include "program/audio/document/Decibels.h"
#include "program/audio/views/LevelDialUnit.h"
#include "program/shell/LevelSpinBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Decibels, ReferenceConstantsMatchTheirFormulas) {
  EXPECT_DOUBLE_EQ(kFullScaleDecibels, 20.0 * std::log10(65536.0));
  EXPECT_DOUBLE_EQ(kDecibelsToNatural, std::log(10.0) / 20.0);
  EXPECT_DOUBLE_EQ(kNaturalToDecibels, 20.0 / std::log(10.0));
}

TEST(Decibels, GainsAndAmplitudes) {
  EXPECT_EQ(DecibelsToGain(0), 1.0f);
  // Twenty decibels are a factor of ten: -60 / 20 = -3, and 10^-3 = 0.001.
  EXPECT_FLOAT_EQ(DecibelsToGain(-60), 0.001f);
  EXPECT_FLOAT_EQ(DecibelsToGain(20), 10.0f);
  EXPECT_DOUBLE_EQ(GainToDecibels(1.0, -3), 0.0);
  // The second argument is a floor, even above the true level: a gain of 1 is 0 dB but comes back
  // as 2. Likewise 1e-6 is -120 dB and is raised to -100.
  EXPECT_DOUBLE_EQ(GainToDecibels(1.0, 2), 2.0);
  EXPECT_DOUBLE_EQ(GainToDecibels(0.0, -144), -144.0);
  EXPECT_DOUBLE_EQ(GainToDecibels(1e-6, -100), -100.0);
  EXPECT_NEAR(GainToDecibels(0.5, -144), -6.0206, 1e-4);
  EXPECT_EQ(AmplitudeToRelativeDecibels(32768), 0.0);
  EXPECT_EQ(AmplitudeToRelativeDecibels(0), -96.32959861247399);
  EXPECT_EQ(AmplitudeToDecibels(-5), 0.0);
  EXPECT_NEAR(AmplitudeToRelativeDecibels(16384), -6.0206, 1e-4);
  EXPECT_EQ(DecibelsToSampleAmplitude(0), 32767);
  // Levels above 0 dB stay at 32767, the largest 16-bit sample.
  EXPECT_EQ(DecibelsToSampleAmplitude(10), 32767);
  EXPECT_NEAR(double(DecibelsToSampleAmplitude(-6.0206)), 16384.0, 1.0);
  EXPECT_EQ(DecibelsToSampleAmplitude(-200), 0);
}

TEST(Decibels, MillisecondsAndFrames) {
  EXPECT_EQ(MillisecondsToFrames(10, 44100), 441);
  EXPECT_EQ(MillisecondsToFrames(0.5, 1000), 1); // halves away from zero
  EXPECT_EQ(SecondsToFrames(1.5, 44100), 66150);
  EXPECT_DOUBLE_EQ(FramesToSeconds(22050, 44100), 0.5);
  EXPECT_DOUBLE_EQ(FramesToMilliseconds(441, 44100), 10.0);
}

// The shell's level fields sit below the audio folders and reach the
// arithmetic and the dial unit only through the services installed for them.
TEST(Decibels, TheLevelFieldsReachTheArithmeticAndTheDialUnit) {
  TLevelServices const& services = GetLevelServices();
  ASSERT_NE(nullptr, services.AmplitudeToDecibels);
  EXPECT_EQ(AmplitudeToRelativeDecibels(100), services.AmplitudeToDecibels(100));
  EXPECT_EQ(DecibelsToSampleAmplitude(-3.0), services.DecibelsToAmplitude(-3.0));
  int& setting = LevelScale::DialUnitSetting();
  // Only EXPECT checks follow, so a failure still reaches the line that restores the setting.
  int const saved = setting;
  setting = kLevelUnitPercent;
  EXPECT_EQ(kLevelUnitPercent, services.DialUnit());
  // "Of the active view" without a view: decibels.
  setting = kLevelUnitFollow;
  EXPECT_EQ(kLevelUnitDecibels, services.DialUnit());
  setting = saved;
}

} // namespace
