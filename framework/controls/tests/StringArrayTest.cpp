/*
 * Checks the array template with string, int and unsigned elements at the edges of its range:
 * growth by the delta, refusal without one, positions counted from the lower bound, removal,
 * copying and walking. The tests build their own arrays, so no state passes from one to the next.
 */
#include "framework/controls/TStringArray.h"

#include <gtest/gtest.h>

namespace {

TEST(StringArray, GrowsByWholeDeltasFromItsBounds) {
  TStringArray strings(9, 0, 4);
  EXPECT_EQ(strings.ArraySize(), 10u);
  EXPECT_EQ(strings.UpperBound(), 9);
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(strings.Add(TString<char>(i)), 1);
  }
  EXPECT_EQ(strings.ArraySize(), 10u);
  // The ten slots are taken, yet an array with a delta does not count as full, because the next
  // Add can grow it.
  EXPECT_FALSE(strings.IsFull());
  EXPECT_EQ(strings.Add("eleventh"), 1);
  EXPECT_EQ(strings.ArraySize(), 14u);
  EXPECT_STREQ(strings[10].c_str(), "eleventh");
  EXPECT_STREQ(strings[3].c_str(), "3");
  // An index beyond the upper bound grows the array to cover it.
  strings[20] = "far";
  // Index 20 needs 21 slots, 7 more than the 14 there are; whole deltas of 4 round that up to 8,
  // which gives 22.
  EXPECT_EQ(strings.ArraySize(), 22u);
  // Writing through the index is not an Add, so the count stays at ten numbers plus "eleventh".
  EXPECT_EQ(strings.GetItemsInContainer(), 11u);
}

TEST(StringArray, WithoutDeltaAddFailsAtTheCapacity) {
  TIntArray ints(1, 0, 0);
  EXPECT_EQ(ints.Add(1), 1);
  EXPECT_FALSE(ints.IsFull());
  EXPECT_EQ(ints.Add(2), 1);
  EXPECT_TRUE(ints.IsFull());
  EXPECT_EQ(ints.Add(3), 0);
  EXPECT_EQ(ints.GetItemsInContainer(), 2u);
}

TEST(StringArray, FindsByExactBytesAndRelativeToTheLowerBound) {
  TStringArray strings(14, 5, 10);
  strings.Add("Alpha");
  strings.Add("beta");
  EXPECT_EQ(strings.LowerBound(), 5);
  // The second element has offset 1, and the lower bound of 5 makes that 6.
  EXPECT_EQ(strings.Find("beta"), 6);
  // A miss gives the largest int and not -1, so a test for a negative index would not notice it.
  EXPECT_EQ(strings.Find("Beta"), 2147483647);
  EXPECT_EQ(strings.Find("alpha"), TStringArray::kNotFound);
  EXPECT_TRUE(strings.HasElement("Alpha"));
  EXPECT_FALSE(strings.HasElement("gamma"));
  TUint32Array datas(3, 0, 1);
  datas.Add(0xFFFFFFFFul);
  EXPECT_EQ(datas.Find(0xFFFFFFFFul), 0);
}

TEST(StringArray, DetachRemovesOnlyElementsInUse) {
  TIntArray ints(9, 0, 10);
  for (int v : {10, 20, 30}) {
    ints.Add(v);
  }
  // Between the count and the capacity nothing is there to remove.
  EXPECT_EQ(ints.Detach(5), 0);
  EXPECT_EQ(ints.Detach(3), 0);
  EXPECT_EQ(ints.Detach(10), 0);
  EXPECT_EQ(ints.GetItemsInContainer(), 3u);
  // A plain int is an index, while a TInt is a value to look for. Removing index 0 moves the later
  // elements down.
  EXPECT_EQ(ints.Detach(0), 1);
  EXPECT_EQ(ints.GetItemsInContainer(), 2u);
  EXPECT_EQ(ints[0], 20);
  EXPECT_EQ(ints.Destroy(TInt(30)), 1);
  EXPECT_EQ(ints.Detach(TInt(99)), 0);
  EXPECT_EQ(ints.GetItemsInContainer(), 1u);
}

TEST(StringArray, CopiesOwnTheirStringsAndFlushKeepsTheBuffer) {
  TStringArray strings(1, 0, 2);
  strings.Add("one");
  strings.Add("two");
  strings.Add("three");
  TStringArray copy(strings);
  strings.Flush();
  EXPECT_TRUE(strings.IsEmpty());
  strings.Add("new");
  EXPECT_STREQ(strings[0].c_str(), "new");
  EXPECT_EQ(copy.GetItemsInContainer(), 3u);
  EXPECT_EQ(copy.ArraySize(), strings.ArraySize());
  EXPECT_STREQ(copy[0].c_str(), "one");
  copy = strings;
  EXPECT_EQ(copy.GetItemsInContainer(), 1u);
  EXPECT_STREQ(copy[0].c_str(), "new");
}

TEST(StringArray, WalksFromEitherEnd) {
  TIntArray ints(9, 0, 10);
  auto const odd = [](TInt const& v, void*) { return v.Value % 2; };
  EXPECT_EQ(ints.FirstThat(odd, nullptr), nullptr);
  for (int v : {2, 3, 4, 5, 6}) {
    ints.Add(v);
  }
  EXPECT_EQ(*ints.FirstThat(odd, nullptr), 3);
  EXPECT_EQ(*ints.LastThat(odd, nullptr), 5);
  int sum = 0;
  ints.ForEach([](TInt& v, void* total) { *static_cast<int*>(total) += v.Value; }, &sum);
  EXPECT_EQ(sum, 20);
}

} // namespace
