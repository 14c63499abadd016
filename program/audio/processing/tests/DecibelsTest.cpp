// Levels relative to full scale, and their installation below the shell's
// level fields.
#include "program/audio/processing/Decibels.h"
#include "program/audio/views/ViewServices.h"
#include "program/shell/LevelSpinBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Decibels, FullScaleHalfAndTheSmallestStepConvertBothWays) {
  struct TCase {
    int Amplitude;
    double Decibels;
  } const cases[] = {
      {32768 / 2, -6.0206},
      {32767, -0.000265},
      {1, -90.309},
      {3277, -20.0},
  };
  for (TCase const& c : cases) {
    EXPECT_NEAR(c.Decibels, AmplitudeToRelativeDecibels(c.Amplitude), 0.001) << c.Amplitude;
    EXPECT_EQ(c.Amplitude, DecibelsToSampleAmplitude(AmplitudeToRelativeDecibels(c.Amplitude)));
  }
  // No amplitude gives minus infinity, and nothing leaves the 16-bit range.
  EXPECT_TRUE(std::isfinite(AmplitudeToRelativeDecibels(0)));
  EXPECT_EQ(AmplitudeToRelativeDecibels(1), AmplitudeToRelativeDecibels(-5));
  EXPECT_EQ(32767, DecibelsToSampleAmplitude(12.0));
  EXPECT_EQ(0, DecibelsToSampleAmplitude(-200.0));
}

TEST(Decibels, TheLevelFieldsReachTheArithmeticAndTheDialUnit) {
  TLevelServices const& services = GetLevelServices();
  ASSERT_NE(nullptr, services.AmplitudeToDecibels);
  EXPECT_EQ(AmplitudeToRelativeDecibels(100), services.AmplitudeToDecibels(100));
  EXPECT_EQ(DecibelsToSampleAmplitude(-3.0), services.DecibelsToAmplitude(-3.0));
  int const saved = LevelDialUnitSetting;
  LevelDialUnitSetting = kLevelPercent;
  EXPECT_EQ(kLevelPercent, services.DialUnit());
  // "Of the active view" without a view: decibels.
  LevelDialUnitSetting = kLevelDialUnit;
  EXPECT_EQ(kLevelDecibels, GetLevelDialUnit());
  LevelDialUnitSetting = saved;
}

} // namespace
