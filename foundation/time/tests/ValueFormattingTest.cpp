#include "foundation/time/ValueFormatting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Int(int value, int minDigits, long flags) {
  char buffer[64];
  int const length = IntToString(value, buffer, minDigits, flags);
  EXPECT_EQ(length, static_cast<int>(std::string(buffer).size()));
  return buffer;
}

std::string Int64(long long value, int minDigits, long flags) {
  char buffer[64];
  int const length = Int64ToString(value, buffer, minDigits, flags);
  EXPECT_EQ(length, static_cast<int>(std::string(buffer).size()));
  return buffer;
}

} // namespace

TEST(ValueFormatting, Integers) {
  struct Case {
    int value;
    int minDigits;
    long flags;
    char const* text;
  };
  Case const cases[] = {
      {5, 2, 0, "05"},
      {-5, 2, 0, "-05"},
      {7, 3, 0, "007"},
      {7, 1, 0, "7"},
      {42, 0, 0, "42"},
      {42, 1, 0, "42"},
      {123, 2, 0, "123"},
      {1234567, 0, 0x10, "1 234 567"},
      {-1234567, 0, 0x10, "-1 234 567"},
      {123, 0, 0x10, "123"},
      {99, 0, 0x10, "99"},
      {1234567, 8, 0x10, "01234567"},
      {0, 0, 0x400, " "},
      {7, 3, 0x400, "  7"},
      {42, 0, 0x20, "+42"},
      {0, 0, 0x20, "0"},
      {-2147483647 - 1, 0, 0, "-2147483648"},
      {1994, 0, 0x3000, "MCMXCIV"},
      {1994, 0, 0x1000, "mcmxciv"},
      {3999, 0, 0x3000, "MMMCMXCIX"},
      {4, 0, 0x3000, "IV"},
      {4000, 0, 0x3000, ""},
      {0, 0, 0x3000, ""},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(Int(c.value, c.minDigits, c.flags), c.text) << c.value;
  }
  EXPECT_STREQ(IntToString(-7, 2, 0), "-07");
  // Minimum digits are capped so that the text fits the usual 64 characters.
  EXPECT_EQ(Int(5, 200, 0), std::string(59, '0') + "5");

  unsigned short wide[64];
  EXPECT_EQ(IntToString(1234, wide, 0, 0x10), 5);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t const*>(wide)), u"1 234");
}

TEST(ValueFormatting, Int64) {
  EXPECT_EQ(Int64(-9223372036854775807LL - 1, 0, 0), "-9223372036854775808");
  EXPECT_EQ(Int64(9000000000LL, 0, 0x10), "9 000 000 000");
  EXPECT_EQ(Int64(12, 4, 0), "0012");
  // No Roman numerals for 64-bit values.
  EXPECT_EQ(Int64(4, 0, 0x3000), "4");
  EXPECT_STREQ(Int64ToString(5LL, 0, 0x20), "+5");
}

TEST(ValueFormatting, NumberOfDigits) {
  struct Case {
    long value;
    int digits;
  };
  Case const cases[] = {{0, 1},
                        {-1, 1},
                        {9, 1},
                        {10, 2},
                        {-99, 2},
                        {100, 3},
                        {2147483647L, 10},
                        {-2147483647L - 1, 10}};
  for (Case const& c : cases) {
    EXPECT_EQ(GetNumDigitsOf(c.value), c.digits) << c.value;
  }
}
