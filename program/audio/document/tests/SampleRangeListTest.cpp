/*
 * Checks how a list of sample ranges is played, searched and edited, and how a sample buffer holds
 * and converts its frames. The list tests build a list with Append, change it by jumps, stops,
 * splits, cuts or crops, then compare its entries or the lengths and positions that successive
 * reads return. A read moves the list's own position on, so a list that has been read to its end
 * needs a new Seek before it yields frames again.
 */
#include "program/audio/document/SampleRangeList.h"
#include "program/audio/document/SampleBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The closing 0 is kept in the result, so an expected list ends in 0, while starts gets no element
// for that read and is one shorter. The limit of 100 reads ends the loop even if a jump were to
// repeat forever; the missing 0 then fails the comparison.
std::vector<std::int64_t> ReadAll(TSampleRangeList& list, std::int64_t step, TPlayPositionLog* log,
                                  std::vector<std::int64_t>* starts = nullptr) {
  std::vector<std::int64_t> taken;
  for (int guard = 0; guard < 100; ++guard) {
    std::int64_t position = -7;
    std::int64_t const n = list.Read(step, &position, log);
    taken.push_back(n);
    if (n == 0)
      break;
    if (starts)
      starts->push_back(position);
  }
  return taken;
}

TEST(SampleRangeList, JumpRepeatsAndTheLogGetsOnlyDiscontinuities) {
  TSampleRangeList list;
  list.Append(0, 100);
  list.Append(100, 150);
  // The target comes first, then the point of the jump, then the repeats. Two repeats give three
  // passes over 0..100, and 3 * 100 + 50 = 350 frames in all.
  ASSERT_TRUE(list.AddJump(0, 100, 2));
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_TRUE(list.GetEntry(1).IsJump());
  list.Seek(0, false, true);
  TPlayPositionLog log;
  std::vector<std::int64_t> starts;
  EXPECT_EQ(ReadAll(list, 1000, &log, &starts), (std::vector<std::int64_t>{100, 100, 100, 50, 0}));
  EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 0, 0, 100}));
  // The start is logged at total 0 and the two jumps back at totals 100 and 200. Going on from 100
  // into the next range at total 300 is continuous and adds no pair.
  ASSERT_EQ(log.Pairs.size(), 3u);
  EXPECT_EQ(log.Pairs[0].Position, 0);
  EXPECT_EQ(log.Pairs[0].Total, 0);
  EXPECT_EQ(log.Pairs[1].Total, 100);
  EXPECT_EQ(log.Pairs[2].Total, 200);
  EXPECT_EQ(list.GetPlayedTotal(), 350);

  // A rewind and a seek play the loop again.
  list.Rewind();
  list.Seek(0, false, false);
  EXPECT_EQ(ReadAll(list, 1000, nullptr).size(), 5u);
  // The measure runs from the current position, so at the end nothing is left.
  EXPECT_EQ(list.MeasureLength(1000), 0); // the position stayed at the end
  list.Seek(0, false, false);
  EXPECT_EQ(list.MeasureLength(1000), 350);
  list.Seek(0, false, false);
  // The 350 frames exceed the limit of 300, which gives -1 and not a shortened length.
  EXPECT_EQ(list.MeasureLength(300), -1);
}

TEST(SampleRangeList, ShortReadsContinueInTheNextEntryAndStopAtEnds) {
  TSampleRangeList list;
  list.Append(0, 100);
  list.Append(200, 260);
  list.Seek(90, false, false);
  std::vector<std::int64_t> starts;
  // A read does not cross into the next entry: from 90 only 10 frames are left before 100, then
  // 200..260 gives 30 and 30.
  EXPECT_EQ(ReadAll(list, 30, nullptr, &starts), (std::vector<std::int64_t>{10, 30, 30, 0}));
  EXPECT_EQ(starts, (std::vector<std::int64_t>{90, 200, 230}));

  TSampleRangeList stop;
  stop.Append(0, 100);
  stop.StopAt(50);
  stop.Seek(0, false, false);
  EXPECT_EQ(ReadAll(stop, 1000, nullptr), (std::vector<std::int64_t>{50, 0}));
  EXPECT_EQ(stop.GetCount(), 2);
}

TEST(SampleRangeList, SeekIntoGapsAndEmptyLists) {
  TSampleRangeList list;
  list.Append(0, 100);
  list.Append(200, 300);
  // Position 150 lies between the ranges. Without the second argument the seek goes on to the next
  // range's start, 200; with it, to the start of the range before, 0, and not to that range's end.
  EXPECT_EQ(list.Seek(150, false, false), 200);
  EXPECT_EQ(list.GetCurrentIndex(), 1);
  EXPECT_EQ(list.Seek(150, true, false), 0);
  EXPECT_EQ(list.GetCurrentIndex(), 0);
  EXPECT_EQ(list.Seek(250, true, false), 250);
  // Past the last range the seek falls back to that range's start.
  EXPECT_EQ(list.Seek(400, false, false), 200);
  EXPECT_EQ(list.GetCurrentRangeEnd(), 300);
  // A range's end is exclusive, so 100 belongs to no range, yet the linear search still gives
  // range 0 for it.
  EXPECT_EQ(list.FindRange(100), -1);
  EXPECT_EQ(list.FindRange(299), 1);
  EXPECT_EQ(list.FindRangeLinear(100), 0);

  TSampleRangeList empty;
  std::int64_t position = 0;
  EXPECT_EQ(empty.MeasureLength(10), 0);
  empty.Clear();
  EXPECT_EQ(empty.Read(10, &position, nullptr), 0);
  EXPECT_EQ(empty.GetCurrentRangeEnd(), -1);
}

TEST(SampleRangeList, SplitCutCropAndOpen) {
  TSampleRangeList list;
  list.Append(0, 100);
  // A split at either edge would leave an empty part, so it is refused.
  EXPECT_FALSE(list.SplitAt(0, 0));
  EXPECT_FALSE(list.SplitAt(0, 100));
  EXPECT_TRUE(list.SplitAt(0, 40));
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetEntry(0).End, 40);
  EXPECT_EQ(list.GetEntry(1).Start, 40);
  // Taking 60..70 out of 40..100 leaves two pieces and adds an entry. The later cut of 90..100
  // touches the end and only shortens its entry.
  list.CutOut(1, 60, 70);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetEntry(1).End, 60);
  EXPECT_EQ(list.GetEntry(2).Start, 70);
  list.CutOut(2, 90, 100);
  EXPECT_EQ(list.GetEntry(2).End, 90);

  TSampleRangeList crop;
  crop.Append(0, 100);
  crop.Append(200, 300);
  crop.Crop(50, 250);
  ASSERT_EQ(crop.GetCount(), 2);
  EXPECT_EQ(crop.GetEntry(0).Start, 50);
  EXPECT_EQ(crop.GetEntry(1).End, 250);
  // The open end is the largest signed 32-bit value, although positions are 64 bits wide.
  crop.OpenLastRange();
  EXPECT_EQ(crop.GetEntry(1).End, 2147483647);

  TSampleRangeList gap;
  gap.Append(0, 100);
  gap.Append(200, 300);
  EXPECT_TRUE(gap.AddJump(400, 150, 1)); // in a gap: after the range before it
  // A jump entry holds the point it leaves in Start and its target in End, the reverse of
  // AddJump's argument order.
  EXPECT_EQ(gap.GetEntry(1).Start, 100);
  EXPECT_EQ(gap.GetEntry(1).End, 400);
  // A forward jump to where the jump before already leads is pointless.
  EXPECT_FALSE(gap.AddJump(300, 150, 1));
  // A jump back from a gap is taken after the entries before it.
  EXPECT_TRUE(gap.AddJump(50, 150, 1));
  EXPECT_EQ(gap.GetEntry(2).Start, 100);
  EXPECT_EQ(gap.GetEntry(2).End, 50);
}

TEST(SampleRangeList, ALoopBackFromTheEndOfTheLastRangeRepeats) {
  // A loop of a selection that ends with the audio: the jump point is the
  // end of the last range, where no range holds it.
  TSampleRangeList list;
  list.Append(0, 100);
  ASSERT_TRUE(list.AddJump(40, 100, 2));
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_TRUE(list.GetEntry(1).IsJump());
  list.Seek(40, false, true);
  // From 40 to 100 is 60 frames, played once and repeated twice.
  EXPECT_EQ(ReadAll(list, 1000, nullptr), (std::vector<std::int64_t>{60, 60, 60, 0}));
}

TEST(SampleBuffer, AllocatesPerLayoutAndConvertsToFloat) {
  std::int16_t frames[] = {16384, -16384, 8192, 0};
  // With false as the last argument the buffer only points at the caller's array. Interleaved, the
  // second channel begins one sample in.
  SampleBuffer interleaved(TSamplePattern(kSfInt16LE, 2, true, 44100), frames, 2, false);
  EXPECT_FALSE(interleaved.OwnsData);
  EXPECT_EQ(interleaved.GetChannelData(1), &frames[1]);
  float left[2] = {};
  float right[2] = {};
  float* outs[] = {left, right};
  SampleBuffer target(TSamplePattern(kSfFloat32LE, 2, false, 44100), outs, 2, false);
  interleaved.ConvertToFloat(target);
  // Samples are divided by 32768: 16384 becomes 0.5 and 8192 becomes 0.25.
  EXPECT_FLOAT_EQ(left[0], 0.5f);
  EXPECT_FLOAT_EQ(right[0], -0.5f);
  EXPECT_FLOAT_EQ(left[1], 0.25f);

  SampleBuffer separate(TSamplePattern(kSfInt16LE, 2, false, 44100), nullptr, 3, true);
  ASSERT_TRUE(separate.OwnsData);
  // Index 2 is the last of the three frames the buffer allocated for its second channel.
  static_cast<std::int16_t*>(separate.GetChannelData(1))[2] = 32767;
  SampleBuffer copy(separate);
  // A copy takes over the frame count but not the data, so only the original has memory to free.
  EXPECT_EQ(copy.Data, nullptr);
  EXPECT_EQ(copy.Frames, 3);
  separate.FreeData();
  EXPECT_EQ(separate.Data, nullptr);
}

} // namespace
