// The parts of the waveform-with-envelopes layout a point lies in.
#include "program/audio/views/WaveDrawLayout.h"

#include <gtest/gtest.h>

namespace {

// Outer 0..400 x 0..300, bands 16 top, 10 bottom, 20 left, 30 right; the
// first channel's axis at row 100.
WaveDrawLayout Layout(int firstAxis, int secondAxis) {
  // The inner rectangle must match the bands: 0 + 20, 0 + 16, 400 - 30 = 370 and 300 - 10 = 290.
  WaveDrawLayout layout;
  layout.Outer = TRect(0, 0, 400, 300);
  layout.Inner = TRect(20, 16, 370, 290);
  layout.TopHeight = 16;
  layout.BottomHeight = 10;
  layout.LeftWidth = 20;
  layout.RightWidth = 30;
  layout.Channels[0].Axis = firstAxis;
  // An axis of -1 stands for a channel that is not shown.
  layout.Channels[1].Axis = secondAxis;
  return layout;
}

TEST(WaveDrawLayout, EachPartAnswersItsFlag) {
  struct {
    int X;
    int Y;
    bool Inner;
    unsigned Expected;
  } const cases[] = {
      {200, 150, true, kWaveHitInner},     {200, 150, false, kWaveHitBelowAxis},
      {200, 50, false, kWaveHitAboveAxis}, {5, 5, true, kWaveHitTopBand},
      {399, 15, false, kWaveHitTopBand},   {200, 295, true, kWaveHitBottomBand},
      {10, 50, true, kWaveHitLeftAbove},   {10, 150, true, kWaveHitLeftBelow},
      {380, 99, true, kWaveHitRightAbove}, {380, 100, true, kWaveHitRightBelow},
      {200, 16, true, kWaveHitInner},      {370, 150, true, kWaveHitRightBelow},
  };
  // The cases sit on the borders: row 16 and column 370 already belong to the inner part and the
  // right band, row 100 on the axis counts as below it, and in the corner at 399,15 the top band
  // wins over the right one.
  WaveDrawLayout const layout = Layout(100, 200);
  for (auto const& c : cases) {
    EXPECT_EQ(c.Expected, layout.HitTest(TPoint(c.X, c.Y), c.Inner)) << c.X << "," << c.Y;
  }
}

TEST(WaveDrawLayout, WithoutTheFirstChannelTheSecondsAxisDivides) {
  // Row 150 would be below an axis at 100 but is above the one at 200, in the left band too.
  WaveDrawLayout const layout = Layout(-1, 200);
  EXPECT_EQ(kWaveHitAboveSecond, layout.HitTest(TPoint(200, 150), false));
  EXPECT_EQ(kWaveHitBelowSecond, layout.HitTest(TPoint(200, 250), false));
  EXPECT_EQ(kWaveHitLeftAbove, layout.HitTest(TPoint(10, 150), false));
}

} // namespace
