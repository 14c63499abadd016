/*
 * Pins a seeded random generator to known values and checks its ranges, copying and permutations.
 * Integer and real draws come from separate sequences, both fixed by the seed, so two generators
 * with equal seeds can be compared draw by draw.
 */
#include "foundation/core/TRandomizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(TRandomizer, MinimalStandardSequence) {
  TRandomizer r(1);
  // A range equal to the modulus 2^31 - 1 lets the raw state through: 16807, then 16807 squared,
  // then the cube reduced by the modulus.
  EXPECT_EQ(r.Get(2147483647UL), 16807u);
  EXPECT_EQ(r.Get(2147483647UL), 282475249u);
  EXPECT_EQ(r.Get(2147483647UL), 1622650073u);
  // The 10000th value of the minimal-standard generator from seed 1.
  TRandomizer s(1);
  unsigned long v = 0;
  for (int i = 0; i < 10000; ++i) {
    v = s.Get(2147483647UL);
  }
  EXPECT_EQ(v, 1043618065u);
}

TEST(TRandomizer, ZeroRangeDoesNotAdvance) {
  TRandomizer a(7);
  TRandomizer b(7);
  EXPECT_EQ(a.Get(0), 0u);
  EXPECT_EQ(a.Get(1000), b.Get(1000));
}

TEST(TRandomizer, SeedFromTickCountIsUsable) {
  for (int seed : {0, -5}) {
    TRandomizer r(seed);
    for (int i = 0; i < 100; ++i) {
      unsigned long const v = r.GetInRange(10, 20);
      EXPECT_GE(v, 10u);
      EXPECT_LE(v, 20u);
    }
  }
}

TEST(TRandomizer, RealSequenceIsIndependentOfIntegerSequence) {
  TRandomizer a(3);
  TRandomizer b(3);
  a.Get(100);
  a.Get(100);
  EXPECT_EQ(a.Get(), b.Get());
  for (int i = 0; i < 1000; ++i) {
    double const d = a.Get();
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 1.0);
  }
  // A copy takes over the position in both sequences, so its next real and integer draws match.
  TRandomizer c = a;
  EXPECT_EQ(c.Get(), a.Get());
  EXPECT_EQ(c.Get(50), a.Get(50));
}

TEST(TRandomizer, PermutationHoldsEveryIndexOnce) {
  TRandomizer r(42);
  std::vector<int> v(257);
  r.FillArrayWithUniqueUnsortedIndexes(v.data(), static_cast<int>(v.size()));
  std::vector<int> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < static_cast<int>(sorted.size()); ++i) {
    ASSERT_EQ(sorted[i], i);
  }
  // The fixed seed makes this outcome repeatable.
  EXPECT_NE(v, sorted);
  int one = -1;
  r.FillArrayWithUniqueUnsortedIndexes(&one, 1);
  EXPECT_EQ(one, 0);
}
