/*
 * Tests a set of byte values and its variant built from a string, through membership, complement,
 * union and intersection, counting members by asking for all 256 values.
 */
#include "foundation/core/TBitSet256.h"

#include <gtest/gtest.h>

namespace {

int CountMembers(TBitSet256 const& set) {
  int n = 0;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int v = 0; v < 256; ++v) {
    n += set.IsSet(static_cast<unsigned char>(v)) ? 1 : 0;
  }
  return n;
}

} // namespace

TEST(TBitSet256, MembersAndComplement) {
  TCharSet const abc("abc");
  EXPECT_EQ(CountMembers(abc), 3);
  EXPECT_TRUE(abc.IsSet('b'));
  EXPECT_FALSE(abc.IsSet('d'));
  TBitSet256 const rest = ~abc;
  EXPECT_EQ(CountMembers(rest), 253);
  EXPECT_TRUE((abc & rest).IsEmpty());
  EXPECT_EQ(CountMembers(abc | rest), 256);
  EXPECT_TRUE(TBitSet256().IsEmpty());
}

TEST(TBitSet256, EdgeValuesAndSetOperations) {
  TBitSet256 set;
  set.Enable(0);
  set.Enable(255);
  set.Enable(128);
  EXPECT_EQ(CountMembers(set), 3);
  set.Disable(128);
  EXPECT_FALSE(set.IsSet(128));
  EXPECT_TRUE(set.IsSet(255));

  TCharSet const digits("0123456789");
  TCharSet const odd("13579xyz");
  TCharSet both(digits);
  both &= odd;
  EXPECT_TRUE(both == TCharSet("13579"));
  TCharSet any(digits);
  any |= odd;
  // Ten digits plus x, y and z; the odd digits are in both sets and count once.
  EXPECT_EQ(CountMembers(any), 13);
  TBitSet256 negated(digits);
  negated.Negate();
  negated.Negate();
  EXPECT_TRUE(negated == digits);
  EXPECT_FALSE(negated == odd);
  EXPECT_EQ(TCharSet(""), TCharSet());
}
