/*
 * Checks the arithmetic that places labels and ticks on the time ruler and the level scale, with
 * no window open. Each test fills an input record, asks for a grid and compares its step,
 * positions and texts with numbers worked out by hand. Time grids give positions in samples while
 * their step is in the unit shown, so several tests check both sides of that conversion. The
 * display settings are shared by the whole process, so the fixture resets them around each test.
 */
#include "program/audio/views/RulerGrids.h"

#include "program/audio/format/SampleFormat.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RulerGrids : public ::testing::Test {
protected:
  // Assigning a fresh settings object keeps a choice made by another test from changing the grids
  // or label texts here.
  void SetUp() override { TimeDisplay() = TimeDisplaySettings(); }
  void TearDown() override { TimeDisplay() = TimeDisplaySettings(); }

  // Formats at most count labels in grid order, and fewer if the grid runs out. The pattern takes
  // its rate from the same input as the grid, so times in the text and positions agree.
  std::vector<std::string> Labels(TimeRulerGrid const& grid, TimeRulerInput const& in, int count) {
    TSamplePattern const pattern(kSfInt16LE, 2, true, in.SampleRate);
    std::vector<std::string> texts;
    for (long long s : grid.Positions) {
      // With no offset a position before sample 0 is skipped. With an offset, negative positions
      // stay, since they are then ordinary labels left of the origin.
      if (s < 0 && in.Offset == 0)
        continue;
      if (int(texts.size()) == count)
        break;
      char text[64] = "";
      // Labels count from the offset: position 200 with offset 1000 is formatted as -800.
      FormatRulerLabel(text, s - in.Offset, in.Unit, grid.Interval, pattern, nullptr);
      texts.push_back(text);
    }
    return texts;
  }
};

TEST_F(RulerGrids, LabelSpacingFollowsTheZoom) {
  TWaveZoom zoom;
  zoom.Set(1, 0);
  EXPECT_EQ(TimeRulerMinimumSamples(80, zoom), 105);
  zoom.Set(0, 4);
  // 105 / 4 is 26.25, expected as 26.
  EXPECT_EQ(TimeRulerMinimumSamples(80, zoom), 26);
  zoom.Set(0, 64);
  // Dividing even the wider label's 105 by 64 gives less than 2, so the 5 stands for a lower limit
  // on the spacing.
  EXPECT_EQ(TimeRulerMinimumSamples(35, zoom), 5);
  zoom.Set(1000, 0);
  EXPECT_EQ(TimeRulerMinimumSamples(36, zoom), 70000);
}

TEST_F(RulerGrids, TimeLabelsEveryThreeMilliseconds) {
  TimeRulerInput in;
  in.Unit = kTimeUnitTime;
  // 105 samples last about 2.4 ms at 44.1 kHz, so the next step that fits is 3 ms. The interval of
  // 300 therefore counts hundredths of a millisecond, and ten minor ticks are 0.3 ms apart.
  in.MinimumSamples = 105;
  in.Right = 7 * 105;
  TimeRulerGrid const grid = ComputeTimeRulerGrid(in);
  EXPECT_EQ(grid.Interval, 300);
  EXPECT_EQ(grid.MinorTicks, 10);
  ASSERT_GE(grid.Positions.size(), 3u);
  EXPECT_EQ(grid.Positions[0], 0);
  EXPECT_EQ(grid.Positions[1], 132); // 3 ms at 44.1 kHz, rounded
  // The grid runs past the right edge, so a label that begins near the edge is covered too.
  EXPECT_GT(grid.Positions.back(), in.Right);
  EXPECT_EQ(Labels(grid, in, 3), (std::vector<std::string>{"0", "3ms", "6ms"}));

  // Scrolled right the grid starts one interval before the left edge.
  in.Left = 44100;
  in.Right = in.Left + 7 * 105;
  TimeRulerGrid const later = ComputeTimeRulerGrid(in);
  // Stops the test before the indexing below could read past the end.
  ASSERT_GE(later.Positions.size(), 2u);
  EXPECT_LT(later.Positions[0], in.Left);
  EXPECT_GE(later.Positions[1], in.Left - 132);
}

TEST_F(RulerGrids, SampleLabelsCountFromTheOffset) {
  TimeRulerInput in;
  in.Unit = kTimeUnitSamples;
  in.MinimumSamples = 105;
  in.Left = 700;
  in.Right = 1400;
  in.Offset = 1000;
  TimeRulerGrid const grid = ComputeTimeRulerGrid(in);
  EXPECT_EQ(grid.Interval, 200);
  // The remainder of a negative number is zero or negative in C++, so comparing with 0 works on
  // both sides of the origin.
  for (long long s : grid.Positions)
    EXPECT_EQ((s - 1000) % 200, 0) << s;
  std::vector<std::string> const texts = Labels(grid, in, 5);
  // These are samples 200, 400, 600, 800 and 1000; the grid begins well left of the visible 700,
  // and the origin reads 0.
  EXPECT_EQ(texts, (std::vector<std::string>{"-800", "-600", "-400", "-200", "0"}));

  // Below ten samples a label step the minor ticks count single samples.
  in.Offset = 0;
  in.MinimumSamples = 5;
  TimeRulerGrid const fine = ComputeTimeRulerGrid(in);
  EXPECT_EQ(fine.Interval, 5);
  EXPECT_EQ(fine.MinorTicks, 5);
}

TEST_F(RulerGrids, BytesTimecodeAndBars) {
  TimeRulerInput in;
  in.MinimumSamples = 105;
  in.Right = 2000;
  in.Unit = kTimeUnitBytes;
  in.FrameSize = 4;
  TimeRulerGrid bytes = ComputeTimeRulerGrid(in);
  EXPECT_EQ(bytes.Interval, 500); // 420 bytes at least
  // The interval is in bytes but positions are in samples: 500 bytes / 4 bytes a frame = 125.
  EXPECT_EQ(bytes.Positions[1] - bytes.Positions[0], 125);

  in.Unit = kTimeUnitTimecode;
  TimeRulerGrid const timecode = ComputeTimeRulerGrid(in);
  EXPECT_EQ(timecode.Interval, 4000); // one frame at 25 fps
  // One frame lasts 40 ms, and 44100 / 25 = 1764 samples. That is far above the minimum of 105.
  EXPECT_EQ(timecode.Positions[1] - timecode.Positions[0], 1764);

  // 120 bpm, 768 ticks a beat: 105 samples are a few ticks, so the beat
  // splits into equal parts of about that many ticks.
  in.Unit = kTimeUnitBarsFromOne;
  in.SampleRate = 48000;
  TimeRulerGrid const bars = ComputeTimeRulerGrid(in);
  long long const t = TimeScale::SamplesToTicks(105, 48000);
  // A zero here would divide by zero in the next check.
  ASSERT_GE(t, 1);
  // A beat is 24000 samples, so 105 samples are about 3.4 ticks. With t = 3 the beat has 768 / 3 =
  // 256 parts of 768 / 256 = 3 ticks.
  EXPECT_EQ(bars.Interval, 768 / (768 / t));
  // One second is two beats, or 1536 ticks; the step goes up to the bar of 4 * 768 = 3072, with
  // one minor tick a beat.
  in.MinimumSamples = 48000;
  TimeRulerGrid const wide = ComputeTimeRulerGrid(in);
  EXPECT_EQ(wide.Interval, 3072); // one bar
  EXPECT_EQ(wide.MinorTicks, 4);

  in.Unit = kTimeUnitBarsFromZero;
  in.Left = 77;
  TimeRulerGrid const single = ComputeTimeRulerGrid(in);
  // The one position is the left edge itself, although 77 is on no bar or beat.
  EXPECT_EQ(single.Positions, std::vector<long long>{77});
}

TEST_F(RulerGrids, LevelStepsForPercentAndDecibels) {
  LevelScaleInput in;
  in.PaneHeight = 200;
  in.ClientBottom = 200;
  in.LabelHeight = 14;
  LevelScaleGrid const grid = ComputeLevelScaleGrid(in);
  // Percent values are in hundredths, so full scale is 10000. Over 200 rows a step of 5000 puts
  // labels 50 rows apart, with zero at row 100.
  EXPECT_EQ(grid.Step, 5000);
  std::vector<int> values;
  for (auto const& label : grid.Labels)
    values.push_back(label.Value);
  EXPECT_EQ(values, (std::vector<int>{10000, 5000, 0, -5000, -10000}));
  EXPECT_EQ(grid.Labels[2].Y, 100);
  EXPECT_EQ(grid.Labels[0].Y, 0);

  in.Unit = kLevelUnitDecibels;
  LevelScaleGrid const db = ComputeLevelScaleGrid(in);
  EXPECT_EQ(db.Step, 16384);
  EXPECT_EQ(db.Precision, 1);
  in.VerticalZoom = 4;
  LevelScaleGrid const zoomed = ComputeLevelScaleGrid(in);
  // The step shrinks with the zoom: 16384 / 4 = 4096, and 16384 / 16 = 1024 below, where the finer
  // step needs a second decimal.
  EXPECT_EQ(zoomed.Step, 4096);
  EXPECT_EQ(zoomed.Precision, 1);
  in.VerticalZoom = 16;
  EXPECT_EQ(ComputeLevelScaleGrid(in).Step, 1024);
  EXPECT_EQ(ComputeLevelScaleGrid(in).Precision, 2);

  // A pane without room draws no labels.
  in.PaneHeight = 4;
  in.Margin = 3;
  // Back to zoom 1, so that the missing labels come from the height alone.
  in.VerticalZoom = 1;
  EXPECT_TRUE(ComputeLevelScaleGrid(in).Labels.empty());
}

// A short scale (an overview's pane) keeps the labels that fit, the zero
// level first; at no height do two labels overlap.
TEST_F(RulerGrids, LevelLabelsThatWouldOverlapAreDropped) {
  LevelScaleInput in;
  in.LabelHeight = 14;
  in.PaneHeight = 22;
  in.ClientBottom = 22;
  std::vector<int> values;
  for (auto const& label : ComputeLevelScaleGrid(in).Labels)
    values.push_back(label.Value);
  // Zero sits at row 11 and its text fills rows 4 to 18, which leaves no 14 free rows above or
  // below.
  EXPECT_EQ(values, (std::vector<int>{0}));
  for (int unit : {kLevelUnitPercent, kLevelUnitSample16, kLevelUnitDecibels})
    for (int height = 4; height <= 400; height += 3) {
      in.Unit = unit;
      in.PaneHeight = height;
      in.ClientBottom = height;
      LevelScaleGrid const grid = ComputeLevelScaleGrid(in);
      // Starting at 1 compares neighbours from top to bottom, and lets a grid with one label or
      // none pass.
      for (std::size_t i = 1; i < grid.Labels.size(); ++i)
        EXPECT_GE(grid.Labels[i].Y - grid.Labels[i - 1].Y, in.LabelHeight)
            << "unit " << unit << " height " << height;
      for (auto const& label : grid.Labels) {
        EXPECT_GE(label.Y, 0);
        EXPECT_LE(label.Y, height);
        EXPECT_GE(label.TextTop, 0);
        // Below 14 rows this and the check above cannot both hold, so those heights pass only with
        // no labels at all.
        EXPECT_LE(label.TextTop + in.LabelHeight, height);
      }
    }
}

// An overview's two scales of 22 rows in a small font: 100 and -100 would
// be cut at the edges and touch the next scale's; only 0 is left in each.
TEST_F(RulerGrids, ShortScalesKeepOnlyTheLabelsWhoseTextFits) {
  LevelScaleInput in;
  in.LabelHeight = 8;
  in.PaneHeight = 22;
  in.Margin = 1;
  in.ClientBottom = 22;
  LevelScaleGrid const grid = ComputeLevelScaleGrid(in);
  ASSERT_EQ(grid.Labels.size(), 1u);
  EXPECT_EQ(grid.Labels[0].Value, 0);
  // The text is centred on its level: half of the 8 rows lies above it.
  EXPECT_EQ(grid.Labels[0].TextTop, grid.Labels[0].Y - 4);

  // A taller scale keeps full scale, its text moved inside at the top edge.
  in.PaneHeight = 120;
  in.ClientBottom = 120;
  in.Margin = 0;
  LevelScaleGrid const tall = ComputeLevelScaleGrid(in);
  ASSERT_FALSE(tall.Labels.empty());
  EXPECT_EQ(tall.Labels.front().Value, 10000);
  EXPECT_EQ(tall.Labels.front().Y, 0);
  EXPECT_EQ(tall.Labels.front().TextTop, 0);
  // Centred text would start at 116 and end below the pane; it is moved up to 112.
  EXPECT_EQ(tall.Labels.back().TextTop, 120 - 8);
}

TEST_F(RulerGrids, SixteenBitLevelsStopAtFullScale) {
  LevelScaleInput in;
  in.Unit = kLevelUnitSample16;
  in.PaneHeight = 200;
  in.ClientBottom = 200;
  LevelScaleGrid const grid = ComputeLevelScaleGrid(in);
  ASSERT_FALSE(grid.Labels.empty());
  // The top label is 32768, one more than the largest 16-bit sample, so that it falls exactly on
  // the edge.
  EXPECT_EQ(grid.Labels.front().Value, 32768);
  EXPECT_EQ(grid.Labels.front().Y, 0);
  // Only a bound is checked at the bottom, so the last label may stop short of negative full
  // scale.
  EXPECT_GE(grid.Labels.back().Value, -32768);
}

} // namespace
