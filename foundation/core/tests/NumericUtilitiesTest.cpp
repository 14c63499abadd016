/*
 * Checks the integer, rounding, bit, fraction and window helpers against worked values, with the
 * weight on edges such as zero, negative input, INT_MIN and full-width masks. The tests do not
 * depend on one another. Where many inputs share one call, a local table is looped over and the
 * input is streamed into the message, so that a failure names its row.
 */
#include "foundation/core/NumericUtilities.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

TEST(NumericUtilities, DivideAndRoundRoundsHalvesTowardsZero) {
  // 7 / 2 is 3.5 and gives 3, -7 / 2 gives -3, while 11 / 4 = 2.75 still rounds to 3. INT_MIN has
  // no positive counterpart in an int, so an implementation that negates its operands first would
  // overflow on the last row.
  struct Case {
    int a, b, expected;
  } const cases[] = {{7, 2, 3}, {8, 3, 3},   {-8, 3, -3},          {8, -3, -3}, {-8, -3, 3},
                     {5, 2, 2}, {-7, 2, -3}, {10, 4, 2},           {11, 4, 3},  {0, 5, 0},
                     {1, 3, 0}, {2, 3, 1},   {INT_MIN, 1, INT_MIN}};
  for (Case const& c : cases) {
    EXPECT_EQ(DivideAndRound(c.a, c.b), c.expected) << c.a << " / " << c.b;
  }
}

TEST(NumericUtilities, RoundingHalvesAwayFromZero) {
  EXPECT_EQ(RoundToClosestInteger(-2.5), -3.0);
  EXPECT_EQ(RoundToClosestInteger(2.5), 3.0);
  EXPECT_EQ(RoundToClosestInteger(-2.4), -2.0);
  EXPECT_EQ(RoundToClosestInteger(2.5f), 3.0f);
  EXPECT_EQ(RoundToClosestInteger(-0.5f), -1.0f);
  EXPECT_DOUBLE_EQ(RoundToPercent(1234.5, 1), 1230.0);
  EXPECT_DOUBLE_EQ(RoundToPercent(0.012345, 10), 0.012);
}

TEST(NumericUtilities, BitFunctions) {
  EXPECT_EQ(Log2(0), -1);
  EXPECT_EQ(Log2(1), 0);
  EXPECT_EQ(Log2(1024), 10);
  // The result -1 stands for zero and also for a value that is not a power of two.
  EXPECT_EQ(Log2(1000), -1);
  EXPECT_EQ(Log2(0x80000000u), 31);
  EXPECT_EQ(FindNumBits(0), 0);
  EXPECT_EQ(FindNumBits(0xF0F0), 8);
  EXPECT_EQ(FindNumBits(-1), 32);
  EXPECT_EQ(GetNumBitsToHold(0), 0);
  EXPECT_EQ(GetNumBitsToHold(1), 1);
  EXPECT_EQ(GetNumBitsToHold(1024), 11);
  EXPECT_EQ(GetNumBitsToHold(-5), 32);
  EXPECT_EQ(GetBitMask(0), 0u);
  EXPECT_EQ(GetBitMask(5), 0x1Fu);
  // Shifting a 32-bit value by 32 is undefined in C++, so the full width cannot come from a plain
  // shift of that type; the same holds for 64 below.
  EXPECT_EQ(GetBitMask(32), 0xFFFFFFFFu);
  EXPECT_EQ(GetBitMask64(33), 0x1FFFFFFFFull);
  EXPECT_EQ(GetBitMask64(64), ~0ull);
}

TEST(NumericUtilities, PowersOfTwo) {
  struct Case {
    long x;
    unsigned long equalOrAbove;
    long e1;
    unsigned long strictlyAbove;
    long e2;
  } const cases[] = {{0, 1, 0, 1, 0},
                     {1, 1, 0, 2, 1},
                     {3, 4, 2, 4, 2},
                     {1000, 1024, 10, 1024, 10},
                     {1024, 1024, 10, 2048, 11},
                     {1025, 2048, 11, 2048, 11}};
  for (Case const& c : cases) {
    long e = -99;
    EXPECT_EQ(FindPowerOf2EqualOrAbove(c.x, &e), c.equalOrAbove) << c.x;
    EXPECT_EQ(e, c.e1) << c.x;
    EXPECT_EQ(FindPowerOf2StrictlyAbove(c.x, &e), c.strictlyAbove) << c.x;
    EXPECT_EQ(e, c.e2) << c.x;
  }
  EXPECT_EQ(FindPowerOf2EqualOrAbove(5, nullptr), 8u);
}

TEST(NumericUtilities, BestFraction) {
  // The limit binds the numerator as well as the denominator: with limit 10, 3.14159265 gives 3/1,
  // because 22/7 has a numerator above 10. The sign is dropped, so -0.75 gives 3/4.
  struct Case {
    double x;
    long limit, num, den;
  } const cases[] = {
      {0.5, 1000, 1, 2},  {0.1, 1000, 1, 10}, {3.14159265, 10, 3, 1}, {3.14159265, 1000, 355, 113},
      {-0.75, 100, 3, 4}, {2.0, 10, 2, 1},    {0.0011, 100, 0, 1},    {1e-12, 1000, 0, 1}};
  for (Case const& c : cases) {
    long n = -1;
    long d = -1;
    FindBestFraction(c.x, &n, &d, c.limit);
    EXPECT_EQ(n, c.num) << c.x << " limit " << c.limit;
    EXPECT_EQ(d, c.den) << c.x << " limit " << c.limit;
  }
}

TEST(NumericUtilities, FibonacciAndKeys) {
  EXPECT_EQ(ComputeFiboTerm(0), 0);
  EXPECT_EQ(ComputeFiboTerm(1), 1);
  EXPECT_EQ(ComputeFiboTerm(10), 55);
  EXPECT_EQ(ComputeFiboTerm(40), 102334155);
  EXPECT_EQ(Compute32bitKey(1), 16807);
  EXPECT_EQ(Compute32bitKey(16807), 282475249);
  // 2147483646 is -1 modulo 2147483647, so multiplying by 16807 gives 2147483647 - 16807 =
  // 2147466840. The plain product needs more than 32 bits.
  EXPECT_EQ(Compute32bitKey(2147483646), 2147466840);
}

TEST(NumericUtilities, LogarithmicMappingKeepsEnds) {
  for (int max : {1, 10, 100, 1000}) {
    EXPECT_EQ(MapLinearToLog(0, max), 0);
    EXPECT_EQ(MapLinearToLog(max, max), max);
    EXPECT_EQ(MapLinearToExp(0, max), 0);
    EXPECT_EQ(MapLinearToExp(max, max), max);
    int previous = 0;
    for (int x = 0; x <= max; ++x) {
      int const y = MapLinearToLog(x, max);
      EXPECT_GE(y, previous);
      EXPECT_GE(y, x) << "a logarithmic curve lies above the diagonal";
      EXPECT_LE(MapLinearToExp(x, max), x);
      previous = y;
    }
  }
  EXPECT_EQ(MapLinearToLog(10, 100), 52); // 100 * ln 11 / ln 101 = 51.96
}

TEST(NumericUtilities, LinearWindowFadesBothEnds) {
  std::vector<float> samples(10, 1.0f);
  // Sample i is scaled by i / 4 at the start and the end mirrors it, so the first and last samples
  // become 0.
  ApplyLinearWindow(4, 1000, samples.data(), 10); // w = 4
  float const expected[10] = {0, 0.25f, 0.5f, 0.75f, 1, 1, 0.75f, 0.5f, 0.25f, 0};
  for (int i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(samples[i], expected[i]) << i;
  }
  std::vector<float> shortBuffer(4, 1.0f);
  // 100 * 1000 / 1000 = 100 exceeds the buffer; half of its 4 samples is the longest fade that
  // keeps both ramps apart.
  ApplyLinearWindow(100, 1000, shortBuffer.data(), 4); // limited to 2
  EXPECT_FLOAT_EQ(shortBuffer[0], 0);
  EXPECT_FLOAT_EQ(shortBuffer[1], 0.5f);
  EXPECT_FLOAT_EQ(shortBuffer[2], 0.5f);
  EXPECT_FLOAT_EQ(shortBuffer[3], 0);
  std::vector<float> untouched(4, 1.0f);
  ApplyLinearWindow(1, 999, untouched.data(), 4); // w truncates to 0
  EXPECT_EQ(untouched, std::vector<float>(4, 1.0f));
}
