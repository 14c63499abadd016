/*
 * Checks the arithmetic of audio fades, from a frame's place in the fade to the scaled sample.
 * GetFadeCurveParameters turns a fade's settings into a base and a factor, and ComputeFadeGain
 * uses both to scale one sample at frame i of n. The block path first fills an array with
 * ComputeFadeGains and then calls ScaleByFadeGain per sample. The last test holds that path to the
 * single-frame result, so a change to one path has to be matched in the other.
 */
#include "program/audio/document/FadeCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The ends of the two conventions, and the fades too short to have a step.
TEST(FadeCurves, PositionsPlaceTheFarEndOnTheLastFrameOrPastIt) {
  // BothInside divides by one step less than the frame count, so frame 2 of 5 is 2 / 4 = 0.5.
  // FarEndOutside divides by the count itself, so frame 3 of 4 is 0.75. Where the divisor would be
  // zero, the position is 1.0.
  struct {
    std::int64_t Frame;
    std::int64_t Frames;
    EFadeEnds Ends;
    double Position;
  } const cases[] = {
      {0, 2, EFadeEnds::BothInside, 0.0},     {1, 2, EFadeEnds::BothInside, 1.0},
      {2, 5, EFadeEnds::BothInside, 0.5},     {4, 5, EFadeEnds::BothInside, 1.0},
      {0, 1, EFadeEnds::BothInside, 1.0},     {0, 4, EFadeEnds::FarEndOutside, 0.0},
      {3, 4, EFadeEnds::FarEndOutside, 0.75}, {1, 1, EFadeEnds::FarEndOutside, 1.0},
      {0, 0, EFadeEnds::FarEndOutside, 1.0},  {158759999, 158760000, EFadeEnds::BothInside, 1.0},
  };
  for (auto const& c : cases)
    EXPECT_EQ(FadePosition(c.Frame, c.Frames, c.Ends), c.Position)
        << c.Frame << " of " << c.Frames << (c.Ends == EFadeEnds::BothInside ? " inside" : "");
  // The far end outside: the range's last frame one step short of it.
  EXPECT_LT(FadePosition(158759999, 158760000, EFadeEnds::FarEndOutside), 1.0);
}

TEST(FadeCurves, StraightFadeWhateverTheDirection) {
  for (int in = 0; in < 2; ++in)
    for (int inverted = 0; inverted < 2; ++inverted) {
      TFadeCurveSettings const fade{6, 4, std::uint8_t(in), std::uint8_t(inverted)};
      // Starting from -1 shows that both results are really written, in all four flag
      // combinations.
      double base = -1;
      double factor = -1;
      GetFadeCurveParameters(fade, &base, &factor);
      EXPECT_EQ(base, 0.0);
      EXPECT_EQ(factor, 1.0);
    }
  TFadeCurveSettings const fadeIn{6, 4, 1, 0};
  // Base 0 and factor 1 mean a gain equal to the position. The power formula of the next test
  // would give |0^0.25 - 1| = 1 here, and so 1000 instead of 250.
  EXPECT_EQ(ComputeFadeGain(1000, 25, 100, 0, 1, fadeIn), 250);
  TFadeCurveSettings const fadeOut{6, 4, 0, 0};
  EXPECT_EQ(ComputeFadeGain(1000, 25, 100, 0, 1, fadeOut), 750);
}

TEST(FadeCurves, CurvesFromTheTableAndMirroredColumns) {
  double base = 0;
  double factor = 0;
  TFadeCurveSettings const in{8, 2, 1, 0};
  GetFadeCurveParameters(in, &base, &factor);
  EXPECT_EQ(base, 0.409);
  // This factor brings the curve to exactly 1 at the end: |(0.409 - 1) / (0.409 - 1)|. At position
  // 0 the power is 1 and the gain 0.
  EXPECT_DOUBLE_EQ(factor, 1.0 / (0.409 - 1.0));
  EXPECT_EQ(ComputeFadeGain(1000, 0, 100, base, factor, in), 0);
  EXPECT_EQ(ComputeFadeGain(1000, 100, 100, base, factor, in), 1000);
  std::int64_t const quarter = ComputeFadeGain(1000000, 25, 100, base, factor, in);
  // 0.409^0.25 is about 0.8, which gives a gain of about 0.339, far from the straight fade's 0.25.
  // The product is cut to a whole number, not rounded.
  EXPECT_EQ(quarter, std::int64_t(std::fabs(factor * (std::pow(0.409, 0.25) - 1)) * 1000000));
  // Both flags: the column is mirrored and the position runs from n down.
  TFadeCurveSettings const both{8, 2, 1, 1};
  GetFadeCurveParameters(both, &base, &factor);
  EXPECT_EQ(base, 16.001);
  // Frame 25 of 100 enters the power as 0.75, and the result is taken from 1.
  double const f = 1.0 - std::fabs(factor * (std::pow(16.001, 0.75) - 1));
  EXPECT_EQ(ComputeFadeGain(1000000, 25, 100, base, factor, both), std::int64_t(f * 1000000));
}

TEST(FadeCurves, NegativeSamplesFadeToNegativeValues) {
  TFadeCurveSettings const fadeIn{6, 4, 1, 0};
  EXPECT_EQ(ComputeFadeGain(-8388608, 50, 100, 0, 1, fadeIn), -4194304);
  // At the far end even the smallest negative sample must come through whole, without being cut to
  // 0.
  EXPECT_EQ(ComputeFadeGain(-1, 100, 100, 0, 1, fadeIn), -1);
  double base = 0;
  double factor = 0;
  TFadeCurveSettings const curve{3, 5, 0, 0};
  GetFadeCurveParameters(curve, &base, &factor);
  EXPECT_LT(ComputeFadeGain(-8388608, 10, 100, base, factor, curve), 0);
}

// The gains a fade takes block by block give the samples of the power of
// every frame: each curve and direction, short and long fades (an hour at
// 44.1 kHz), at the start, the middle and the end, with samples at full
// scale and small ones, whose products often fall on whole numbers.
TEST(FadeCurves, BlockGainsGiveTheSamplesOfThePowerOfEachFrame) {
  std::int64_t const lengths[] = {1, 2, 7, 255, 256, 257, 4099, 158760000};
  std::int32_t const samples[] = {8388607, -8388608, 1, -1, 1000, -4096, 5000000, 255};
  std::vector<double> gains;
  long mismatches = 0;
  for (int shape = 0; shape < 15; ++shape)
    for (int point = 0; point < 9; ++point)
      for (int flags = 0; flags < 4; ++flags) {
        TFadeCurveSettings const fade{shape, point, std::uint8_t(flags & 1),
                                      std::uint8_t(flags >> 1)};
        double base = 0;
        double factor = 0;
        GetFadeCurveParameters(fade, &base, &factor);
        for (std::int64_t const n : lengths) {
          // Blocks from the middle and the end are taken only for the two long fades. For 4099
          // frames they start at 1749 and 3499.
          std::int64_t const firsts[] = {0, n / 2 - 300, n - 600};
          for (std::int64_t const first : firsts) {
            if (first < 0 || (first > 0 && n < 4096))
              continue;
            // Frame n itself, at position 1, belongs to the test, hence n + 1. The last block of a
            // long fade has 601 frames.
            long const count = static_cast<long>(std::min<std::int64_t>(n + 1 - first, 2048));
            gains.assign(std::size_t(count), 0.0);
            ComputeFadeGains(first, count, n, base, factor, fade, gains.data());
            for (long k = 0; k < count; ++k) {
              std::int64_t const i = first + k;
              // Spreads samples over the whole range from -8388608 to 8388607. The largest
              // product, about 4.2e17, still fits 64 bits.
              std::int32_t const varying =
                  static_cast<std::int32_t>((i * 2654435761u) % 16777216) - 8388608;
              for (std::int32_t const sample : {samples[i % 8], varying}) {
                std::int64_t const exact = ComputeFadeGain(sample, i, n, base, factor, fade);
                std::int64_t const fast =
                    ScaleByFadeGain(sample, gains[std::size_t(k)], i, n, base, factor, fade);
                // Reports the first four mismatches in detail and only counts the rest, so that a
                // broken curve does not flood the log.
                if (exact != fast && ++mismatches < 5)
                  ADD_FAILURE() << "shape " << shape << " point " << point << " flags " << flags
                                << " n " << n << " i " << i << " sample " << sample << ": " << exact
                                << " != " << fast;
              }
            }
          }
        }
      }
  EXPECT_EQ(mismatches, 0);
}

} // namespace
