/*
 * Pins down the text that the integer, float, audio level, frequency and file size formatters
 * produce for given flag bits. Most tests walk a table of inputs and expected strings, calling
 * first the overload that fills a 64-character buffer and then the one that returns the text, so
 * that both must agree. The 16-bit overloads are sampled with single calls, whose output is
 * narrowed to a plain string for comparison.
 */
#include "foundation/time/ValueFormatting.h"

#include "foundation/time/TMusicTiming.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Code units outside ASCII become '?', so an unexpected character fails the comparison instead of
// being cut down to a plausible byte.
std::string Wide(unsigned short const* text) {
  std::string narrow;
  for (; *text; ++text) {
    narrow += *text < 0x80 ? static_cast<char>(*text) : '?';
  }
  return narrow;
}

} // namespace

// Padding wins over grouping: 1234567 with eight digits and 0x10 gives "01234567", while the same
// flag without padding gives "1 234 567". Roman numerals run out after 3999, so 4000 and 0 give an
// empty text.
TEST(ValueFormatting, Integers) {
  struct Case {
    int value, minDigits;
    long flags;
    // Null marks a row whose exact text is left open; only its length is checked.
    char const* expected;
  } const cases[] = {
      {5, 2, 0, "05"},
      {-5, 2, 0, "-05"},
      {7, 3, 0, "007"},
      {7, 0, 0, "7"},
      {42, 1, 0, "42"},
      {1234567, 0, 0x10, "1 234 567"},
      {1234567, 8, 0x10, "01234567"},
      {-1234, 0, 0x10, "-1 234"},
      {100, 0, 0x10, "100"},
      {0, 0, 0x400, " "},
      {7, 3, 0x400, "  7"},
      {42, 0, 0x20, "+42"},
      {0, 0, 0x20, "0"},
      {INT_MIN, 0, 0, "-2147483648"},
      {1994, 0, 0x3000, "MCMXCIV"},
      {1994, 0, 0x1000, "mcmxciv"},
      {3999, 0, 0x3000, "MMMCMXCIX"},
      {4, 0, 0x3000, "IV"},
      {4000, 0, 0x3000, ""},
      {0, 0, 0x3000, ""},
      // Zero filling is bounded by the 64 characters callers provide.
      {1, 500, 0, nullptr},
  };
  for (Case const& c : cases) {
    char buffer[64];
    int const length = IntToString(c.value, buffer, c.minDigits, c.flags);
    EXPECT_EQ(length, static_cast<int>(strlen(buffer)));
    if (c.expected) {
      EXPECT_STREQ(buffer, c.expected) << c.value << " " << c.minDigits << " " << c.flags;
      EXPECT_STREQ(IntToString(c.value, c.minDigits, c.flags), c.expected);
    } else {
      EXPECT_LT(length, 64);
    }
  }
  unsigned short wide[64];
  EXPECT_EQ(IntToString(-1234, wide, 0, 0x10), 6);
  EXPECT_EQ(Wide(wide), "-1 234");
  // Written as a subtraction because 9223372036854775808 alone does not fit a long long.
  EXPECT_STREQ(Int64ToString(-9223372036854775807LL - 1, 0, 0x10), "-9 223 372 036 854 775 808");
  // The 64-bit variant has no Roman form: the flags that turn 1994 into "MCMXCIV" above leave it
  // in decimal here.
  EXPECT_STREQ(Int64ToString(1994, 0, 0x3000), "1994");
}

// The low flag digits give the decimals, and 0x100 keeps trailing zeros: 1.05 with 3 is "1.05",
// with 0x103 "1.050". Ties round away from zero (-0.25 to "-0.3"), and a value that rounds to zero
// loses its sign.
TEST(ValueFormatting, Floats) {
  struct Case {
    double value;
    long flags;
    char const* expected;
  } const cases[] = {
      {1.05, 3, "1.05"},
      {1.05, 0x103, "1.050"},
      {-0.0004, 3, "0"},
      {-0.0, 2, "0"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0x101, "0.5"},
      {0.0, 0x102, "0.00"},
      {-0.25, 1, "-0.3"},
      {1234567.891, 0x12, "1 234 567.89"},
      {3.0, 0x22, "+3"},
      {9.999, 2, "10"},
      {4294967296.0, 0x10, "4 294 967 296"},
      {1.5, 0x800 | 2, "1.50e+000"},
      {1e20, 0x10, "100 000 000 000 000 000 000"},
      {-1e20, 0, "-100000000000000000000"},
  };
  for (Case const& c : cases) {
    char buffer[64];
    int const length = FloatToString(c.value, buffer, c.flags);
    EXPECT_STREQ(buffer, c.expected) << c.value << " " << c.flags;
    EXPECT_EQ(length, static_cast<int>(strlen(buffer)));
    EXPECT_STREQ(FloatToString(c.value, c.flags), c.expected);
  }
  unsigned short wide[64];
  FloatToString(-1.25, wide, 2);
  EXPECT_EQ(Wide(wide), "-1.25");
}

TEST(ValueFormatting, HugeFloatsStayWithinTheBuffer) {
  // Written out in full, 1e300 would need 301 digits; the divisions yield the infinities and a
  // NaN.
  double const values[] = {1e300, -1e300, 1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0};
  for (double v : values) {
    char buffer[64];
    int const length = FloatToString(v, buffer, 0x119);
    EXPECT_LT(length, 64);
    EXPECT_EQ(length, static_cast<int>(strlen(buffer)));
  }
  EXPECT_STREQ(FloatToString(-1e300, 0x102), "-1.00e+300");
}

// The sign is not counted and zero has one digit. Ten digits for LONG_MIN, 2147483648, presume a
// 32-bit long.
TEST(ValueFormatting, DigitCounts) {
  struct Case {
    long value;
    int digits;
  } const cases[] = {{0, 1}, {-1, 1}, {9, 1}, {10, 2}, {-99, 2}, {100, 3}, {LONG_MIN, 10}};
  for (Case const& c : cases) {
    EXPECT_EQ(GetNumDigitsOf(c.value), c.digits) << c.value;
  }
}

// Unit 1 is decibels: 20 * log10(0.5) is about -6.02, hence "-6 dB". Zero and negative levels,
// which have no logarithm, stop at -144, and 1e12 in unit 8 is held at the largest int instead of
// overflowing.
TEST(ValueFormatting, AudioLevels) {
  struct Case {
    float level;
    long unit, flags;
    char const* expected;
  } const cases[] = {
      {0.0f, 1, 1, "-144 dB"},     {0.0f, 1, 0x201, "-144"},        {-0.5f, 1, 1, "-144 dB"},
      {0.5f, 1, 1, "-6 dB"},       {0.5f, 1, 0x101, "-6.0 dB"},     {1.0f, 1, 0x101, "0.0 dB"},
      {0.5f, 2, 0, "50 %"},        {0.5f, 2, 0x200, "50"},          {1.0f, 8, 0, "32768"},
      {-1.0f, 4, 0, "-128"},       {0.5f, 0x20, 0x10, "4 194 304"}, {1.0f, 0x30, 0, "524288"},
      {1e12f, 8, 0, "2147483647"}, {0.25f, 0, 2, "0.25"},
  };
  for (Case const& c : cases) {
    char buffer[64];
    AudioLevelToString(c.level, buffer, c.unit, c.flags);
    EXPECT_STREQ(buffer, c.expected) << c.level << " " << c.unit << " " << c.flags;
    EXPECT_STREQ(AudioLevelToString(c.level, c.unit, c.flags), c.expected);
  }
  unsigned short wide[64];
  AudioLevelToString(0.5f, wide, 1, 0x101);
  EXPECT_EQ(Wide(wide), "-6.0 dB");
}

// Format 0x20 names the nearest note and appends the distance unless it rounds to zero: 1200 *
// log2(446 / 440) is about 23.5, shown as "+23 cents". The sample format needs metrics and gives
// an empty text without them.
TEST(ValueFormatting, Frequencies) {
  TTimeMetrics metrics(44100);
  struct Case {
    double frequency;
    long format;
    TTimeMetrics const* metrics;
    long flags;
    char const* expected;
  } const cases[] = {
      {440.0, 0x10, nullptr, 1, "440 Hz"},
      {1234.5, 0x10, nullptr, 0x11, "1 234.5 Hz"},
      {440.0, 0x20, nullptr, 0, "A 3"},
      {440.0, 0x20, nullptr, 0x40, "A3"},
      {446.0, 0x20, nullptr, 0, "A 3 +23 cents"},
      {261.63, 0x20, nullptr, 0, "C 3"},
      {430.0, 0x20, nullptr, 0, "A 3 -40 cents"},
      {0.0, 0x20, nullptr, 0, ""},
      {-5.0, 0x20, nullptr, 0, ""},
      // One period of 441 Hz is 100 samples.
      {441.0, 0x4 | 0x8000, &metrics, 0, "100 smp"},
      {441.0, 0x4, nullptr, 0, ""},
      {441.0, 0, &metrics, 0, ""},
  };
  for (Case const& c : cases) {
    char buffer[64];
    FrequencyToString(c.frequency, buffer, c.format, c.metrics, c.flags);
    EXPECT_STREQ(buffer, c.expected) << c.frequency << " " << c.format;
    EXPECT_STREQ(FrequencyToString(c.frequency, c.format, c.metrics, c.flags), c.expected);
  }
  unsigned short wide[64];
  FrequencyToString(466.16, wide, 0x20, nullptr, 0);
  EXPECT_EQ(Wide(wide), "A# 3");
}

// With 0x80 the unit grows by steps of 1024 and ends at TB, so 5 << 50 stays "5120 TB". With
// 0x8000 the size is in kB and rounded up: 1025 bytes make "2 kB".
TEST(ValueFormatting, FileSizes) {
  struct Case {
    long long size;
    long flags;
    char const* expected;
  } const cases[] = {
      {1536, 0x81, "1.5 kB"},    {1023, 0x80, "1023 B"},        {1024, 0x80, "1 kB"},
      {1536, 0xC1, "1.5kB"},     {1048576, 0x8000, "1 024 kB"}, {1025, 0x8000, "2 kB"},
      {0, 0x8000, "0 kB"},       {1048576, 0x8040, "1 024kB"},  {1234567, 0, "1 234 567 bytes"},
      {3LL << 30, 0x82, "3 GB"}, {5LL << 40, 0x80, "5 TB"},     {5LL << 50, 0x80, "5120 TB"},
  };
  for (Case const& c : cases) {
    char buffer[64];
    FileSizeToString(c.size, buffer, c.flags);
    EXPECT_STREQ(buffer, c.expected) << c.size << " " << c.flags;
    EXPECT_STREQ(FileSizeToString(c.size, c.flags), c.expected);
  }
}
