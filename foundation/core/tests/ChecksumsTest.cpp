/*
 * Compares the one-shot CRC functions with known values, then checks that TCrc32 reaches the same
 * result when data arrives in pieces.
 */
#include "foundation/core/Checksums.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Checksums, StandardCheckValues) {
  struct Case {
    char const* text;
    unsigned long crc32;
    unsigned short crc16;
  } const cases[] = {
      {"123456789", 0xCBF43926u, 0xBB3D},
      {"", 0, 0},
      {"a", 0xE8B7BE43u, 0xE8C1},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u, 0xFCDF},
  };
  for (Case const& c : cases) {
    unsigned long const size = static_cast<unsigned long>(std::strlen(c.text));
    EXPECT_EQ(ComputeCrc32(c.text, size), c.crc32) << c.text;
    EXPECT_EQ(ComputeCrc16(c.text, size), c.crc16) << c.text;
  }
}

TEST(Checksums, RunningCrcEqualsWholeCrc) {
  std::string data;
  for (int i = 0; i < 1000; ++i) {
    data += static_cast<char>(i * 7);
  }
  // Splits 0 and 1000 make one of the two pieces empty, which must not disturb the running value.
  for (long split : {0L, 1L, 4L, 500L, 999L, 1000L}) {
    TCrc32 crc;
    crc.ComputeNextBuffer(data.data(), split);
    crc.ComputeNextBuffer(data.data() + split, static_cast<long>(data.size()) - split);
    // A negative length must be ignored, or the result below would differ.
    crc.ComputeNextBuffer(data.data(), -3);
    EXPECT_EQ(crc.GetResult(), ComputeCrc32(data.data(), static_cast<unsigned long>(data.size())))
        << split;
  }
  TCrc32 fed;
  fed.ComputeNextBuffer("1234", 4);
  // The copy takes over the running state after "1234", so feeding it "56789" must yield the value
  // known for "123456789".
  TCrc32 copy = fed;
  copy.ComputeNextBuffer("56789", 5);
  EXPECT_EQ(copy.GetResult(), 0xCBF43926u);
}
