/*
 * Checks that a channel set keeps its mask, channel count and layout in step, whether it is filled
 * from a count, a mask or a tagged stream. The layout repeats the mask for the accepted
 * arrangements and is zero for other masks.
 */
#include "program/audio/format/TChannelSet.h"

#include "foundation/persistence/TTaggedStream.h"

#include <gtest/gtest.h>

namespace {

TEST(TChannelSet, CountsGiveTheStandardLayoutsElseAnEmptySet) {
  struct {
    int count;
    std::uint32_t mask;
    int bits;
  } const cases[] = {{1, 1, 1}, {2, 3, 2}, {3, 0, 0}, {4, 15, 4}, {5, 0, 0}, {6, 63, 6}, {0, 0, 0}};
  for (auto const& c : cases) {
    TChannelSet set;
    set.SetChannelCount(c.count);
    EXPECT_EQ(set.Mask, c.mask) << c.count;
    EXPECT_EQ(set.Count, c.bits) << c.count;
    EXPECT_EQ(set.Layout, c.mask) << c.count;
  }
}

TEST(TChannelSet, MasksOutsideTheLayoutsHaveLayoutZero) {
  TChannelSet set;
  // 5 is binary 101, so two channels are counted, but it is none of the masks 1, 3, 15 and 63.
  set.SetMask(5);
  EXPECT_EQ(set.Count, 2);
  EXPECT_EQ(set.Layout, 0u);
  set.SetMask(63);
  EXPECT_EQ(set.Count, 6);
  EXPECT_EQ(set.Layout, 63u);
  EXPECT_EQ(SingleChannelSet(3).Mask, 8u);
  EXPECT_EQ(CountSelectedChannels(3), 2);
  EXPECT_EQ(MonoOrStereoMask(1), 1u);
  EXPECT_EQ(MonoOrStereoMask(6), 3u);
}

TEST(TChannelSet, StateRoundTripAndMissingValueReadsStereo) {
  TTaggedOutputStream out(true, "Test");
  ChannelSetFromCount(2).WriteState(out, "set");
  out.MoveDown("empty");
  out.SetValue(1, "other");
  out.MoveUp();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  TChannelSet set;
  ASSERT_TRUE(set.RestoreState(in, "set"));
  EXPECT_EQ(set.Mask, 3u);
  TChannelSet missing = ChannelSetFromCount(1);
  // A section without the set's value succeeds as stereo; an absent section fails and leaves the
  // set untouched.
  ASSERT_TRUE(missing.RestoreState(in, "empty"));
  EXPECT_EQ(missing.Mask, 3u);
  TChannelSet absent = ChannelSetFromCount(1);
  EXPECT_FALSE(absent.RestoreState(in, "nothing"));
  EXPECT_EQ(absent.Mask, 1u);
}

} // namespace
