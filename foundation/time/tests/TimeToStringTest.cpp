/*
 * Checks the texts of each mode against tables of expected strings, with metrics built for each
 * case. A sample rate of 1 lets values be read as seconds, while 44100 and 48000 exercise the
 * rounding of real positions. The helper Text runs each value through the buffer form and the
 * string form and requires the same result. Cases that need a unit from the string table run in a
 * fixture that registers a small one.
 */
#include "foundation/time/TimeToString.h"

#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/tests/StringTableTestData.h"
#include "foundation/time/TMusicTiming.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The microsecond unit comes from the string file.
class TTimeTexts : public ::testing::Test {
protected:
  // The table is a member, so its bytes stay in place until after TearDown has withdrawn it.
  void SetUp() override {
    ASSERT_TRUE(
        NotifyStringTable(reinterpret_cast<TStringEntry const*>(m_table.data()), m_table.size()));
  }
  void TearDown() override { NotifyStringTable(nullptr, 0); }

private:
  // The hex escape ends before the s, which is no hex digit, so the unit is two characters.
  std::vector<char> m_table = MakeStringTable({{18031, " cents"}, {18035, "\xB5s"}});
};

double const kRate = 44100.0;

TTimeMetrics Metrics(double sampleRate, double frameRate = 0.0, bool drop = false) {
  TTimeMetrics m;
  m.SetSampleRate(sampleRate);
  m.SetFrameRate(frameRate);
  m.SetDropMode(drop);
  return m;
}

std::string Text(double samples, long format, TTimeMetrics const& metrics, long flags = 0) {
  char buffer[64];
  TimeToString(samples, buffer, format, metrics, flags);
  std::string const text = buffer;
  // A mismatch is reported here even where the caller compares just the returned text.
  EXPECT_EQ(text, TimeToString(samples, format, metrics, flags).c_str());
  return text;
}

} // namespace

TEST(TimeToString, TimecodeAt25) {
  // The metrics have no frame rate; the 25 frames come from the format word.
  TTimeMetrics const m = Metrics(kRate);
  long const tc = 0x2 | 0x080000;
  // Half a second is 12.5 frames and rounds to 13. Bit 0x20000 drops the zero fields, even those
  // after 01h. Without hours the minutes run on to 61, unless 0x20000000 drops the frames instead,
  // which leaves the hours.
  struct Case {
    double seconds;
    long format;
    char const* expected;
  } const cases[] = {
      {0.0, tc, "00:00:00.00"},
      {3661.5, tc, "01:01:01.13"},
      {-3661.5, tc, "-01:01:01.13"},
      // Zero with hundredths: the half-unit added for rounding must not show
      // as one hundredth.
      {0.0, tc | 0x1000, "00:00:00.00.00"},
      {0.0, tc | 0x800, "00:00:00.00.0"},
      {1.0 / 25 / 4 * 3, tc | 0x800, "00:00:00.00.3"},
      {1.0 / 25 * 0.57, tc | 0x1000, "00:00:00.00.57"},
      {59.5, tc | 0x20000, "59.13"},
      {3600.0, tc | 0x20000 | 0x8000, "01h "},
      {3661.5, tc | 0x8000, "01h 01mn 01s 13fr "},
      {0.2, tc | 0x20000, ".05"},
      {61.0, tc | 0x10000000, "01:01.00"},
      {3661.0, tc | 0x10000000, "61:01.00"},
      {3661.0, tc | 0x10000000 | 0x40, "00:61:01.00"},
      {3661.0, tc | 0x20000000, "01:01:01"},
      {3661.0, tc | 0x8000000, "01:01:01:00"},
      {3661.2, tc | 0x4000, "1:1:1.5"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(Text(c.seconds * kRate, c.format, m), c.expected)
        << c.seconds << " " << std::hex << c.format;
  }
  EXPECT_EQ(Text(1.0 * kRate, tc, m, 0x20), "+00:00:01.00");
  // Zero gets no plus sign.
  EXPECT_EQ(Text(0.0, tc, m, 0x20), "00:00:00.00");
}

TEST(TimeToString, TimecodeFrameRates) {
  // The rate of 10 applies just to the last case, whose format names no rate: half a second is 5
  // frames. At 75 it is 37.5, rounded to 38, and at 1000 the frames take three digits.
  TTimeMetrics const m = Metrics(kRate, 10.0);
  struct Case {
    double seconds;
    long format;
    char const* expected;
  } const cases[] = {
      {1.5, 0x2 | 0x040000, "00:00:01.12"},
      {1.5, 0x2 | 0x100000, "00:00:01.15"},
      {1.5, 0x2 | 0x140000, "00:00:01.38"},
      {1.5, 0x2 | 0x180000, "00:00:01.500"},
      {1.5, 0x2, "00:00:01.05"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(Text(c.seconds * kRate, c.format, m), c.expected) << std::hex << c.format;
  }
  // A frame rate of 0 cannot place frames.
  EXPECT_EQ(Text(kRate, 0x2, Metrics(kRate)), "");
  // A frame rate in the format does not replace a missing sample rate.
  EXPECT_EQ(Text(kRate, 0x2 | 0x080000, Metrics(0.0)), "");
}

TEST(TimeToString, DropFrame2997) {
  TTimeMetrics const drop = Metrics(48000.0, 29.97, true);
  long const tc = 0x2 | 0x0C0000;
  // Numbers 00 and 01 are skipped at each minute except every tenth, so frame 1800 reads 02. Ten
  // minutes hold 18000 - 18 = 17982 frames, and six times that is the full hour.
  struct Case {
    long frame;
    char const* expected;
  } const cases[] = {
      {0, "00:00:00.00"},      {1799, "00:00:59.29"},  {1800, "00:01:00.02"},
      {3597, "00:01:59.29"},   {3598, "00:02:00.02"},  {17981, "00:09:59.29"},
      {17982, "00:10:00.00"},  {17983, "00:10:00.01"}, {19782, "00:11:00.02"},
      {107892, "01:00:00.00"},
  };
  for (Case const& c : cases) {
    double const samples = c.frame * 48000.0 / 29.97;
    EXPECT_EQ(Text(samples, tc, drop), c.expected) << c.frame;
  }
  // Without the option a 29.97 clock runs slower than real time.
  TTimeMetrics const plain = Metrics(48000.0, 29.97, false);
  // 1000 seconds hold 29970 frames; counted 30 to the second they read as 999 seconds, 16:39.
  EXPECT_EQ(Text(1000.0 * 48000.0, tc, plain), "00:16:39.00");
}

TEST(TimeToString, ExtraFrames2997) {
  // A day has 144 blocks of ten minutes with 18 skipped numbers each, 2592 in all. The next skip
  // comes 1800 frames later, at 2591208, and is the last one counted.
  struct Case {
    long frames, extra;
  } const cases[] = {{-5, 0},         {0, 0},          {1799, 0},       {1800, 2},
                     {3597, 2},       {3598, 4},       {17981, 18},     {17982, 18},
                     {17983, 18},     {19781, 18},     {19782, 20},     {2589407, 2592},
                     {2591208, 2594}, {2591207, 2592}, {99999999, 2594}};
  for (Case const& c : cases) {
    EXPECT_EQ(GetExtraFrames2997(c.frames), c.extra) << c.frames;
  }
}

TEST_F(TTimeTexts, Units) {
  TTimeMetrics const one = Metrics(1.0);
  // The smallest field in the format is rounded: 61.5 is 62 seconds without milliseconds, but 1 s
  // 500 ms with them. Zero fields are left out unless the whole value is zero. Without the hours
  // bit 7384 seconds read as 123 minutes. Joined fields lose their spaces, yet a single field
  // keeps the one before its unit.
  struct Case {
    double value;
    long format;
    long flags;
    char const* expected;
  } const cases[] = {
      {61.5, 0x1C1, 0, "1 mn 2 s"},
      {61.5, 0x3C1, 0, "1 mn 1 s 500 ms"},
      {125.25, 0x3C1, 0, "2 mn 5 s 250 ms"},
      {0.0125, 0x3C1, 0, "13 ms"},
      {62.0, 0x1C1 | 0x20000, 0, "1mn 2s"},
      {2.0, 0x1C1 | 0x20000, 0, "2 s"},
      {0.0, 0x1C1 | 0x20000, 0, "0 s"},
      {0.0, 0x3C1, 0, "0 s"},
      {7384.0, 0x1C1, 0, "2 h 3 mn 4 s"},
      {7384.0, 0x181, 0, "123 mn 4 s"},
      {-61.5, 0x1C1, 0, "-1 mn 2 s"},
      {61.5, 0x1C1, 0x20, "+1 mn 2 s"},
      {65.0, 0x1C1 | 0x2000000, 0, "1'05\""},
      {65.0, 0x1C1 | 0x2000000, 0x4000, "1' 05\""},
      {65.0, 0x1C1 | 0x2000000 | 0x40000000, 0, "1'05"},
      {65.0, 0x1C1 | 0x4000000, 0, "1.05"},
      // Rounded fields carry into the next one instead of reading 60 s or
      // 1000 ms.
      {119.6, 0x1C1, 0, "2 mn"},
      {59.9996, 0x3C1, 0, "1 mn"},
      {0.0000126, 0x5C1, 0, "13 \xB5s"},
      {1.001002, 0x7C1, 0, "1 s 1 ms 2 \xB5s"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(Text(c.value, c.format, one, c.flags), c.expected)
        << c.value << " " << std::hex << c.format;
  }
  // Samples as a field: the higher fields by floor, the samples the rest.
  TTimeMetrics const rate = Metrics(kRate);
  EXPECT_EQ(Text(kRate * 61 + 100, 0x185, rate), "1 mn 1 s 100 smp");
  EXPECT_EQ(Text(kRate * 61 + 100, 0x185 | 0x20000, rate), "1mn 1s 100smp");
  // 0.0025 s are 110.25 samples; 2 ms take 88.2 of them and the remaining 22.05 read as 22.
  EXPECT_EQ(Text(kRate * 0.0025, 0x385, rate), "2 ms 22 smp");
  EXPECT_EQ(Text(kRate, 0x1C1, Metrics(0.0)), "");
}

TEST(TimeToString, Samples) {
  TTimeMetrics const m = Metrics(kRate);
  EXPECT_EQ(Text(1234567.0, 0x4, m), "1234567");
  EXPECT_EQ(Text(1234567.0, 0x4 | 0x8000, m, 0x10), "1 234 567 smp");
  // Halves round away from zero, and the plus flag leaves a negative value alone.
  EXPECT_EQ(Text(-12.5, 0x4, m, 0x20), "-13");
  EXPECT_EQ(Text(12.0, 0x4, m, 0x20), "+12");
  // No sample rate is needed to count samples.
  EXPECT_EQ(Text(7.0, 0x4, Metrics(0.0)), "7");
  // With no mode bit set the text is empty even though the metrics are complete.
  EXPECT_EQ(Text(7.0, 0, m), "");
}

TEST(TimeToString, Musical) {
  TTimeMetrics m = Metrics(1.0);
  // A measure lasts 2 seconds, so at a rate of 1 it is 2 samples long.
  m.SetMusicTiming(TMusicTiming(120.0, 480, 4, 4));
  EXPECT_EQ(Text(2.0, 0x8, m), "1:0:000");
  // Counting from one raises the measure and the beat but not the tick.
  EXPECT_EQ(Text(2.0, 0x8 | 0x400000, m), "2:1:000");
  // Positions are whole samples: at a rate of 1, 2.75 is 3 seconds.
  EXPECT_EQ(Text(2.75, 0x8, m), "1:2:000");
  TTimeMetrics milli = m;
  milli.SetSampleRate(1000.0);
  // 2750 samples are 2.75 s or 2640 ticks: 1920 + 480 + 240.
  EXPECT_EQ(Text(2750.0, 0x8, milli), "1:1:240");
  EXPECT_EQ(Text(-2.0, 0x8, m), "-1:0:000");
  EXPECT_EQ(Text(2.0, 0x8, m, 0x20), "+1:0:000");
  EXPECT_EQ(Text(0.0, 0x8, m, 0x20), "0:0:000");
  // Measure numbers are grouped by three without a flag from the caller.
  EXPECT_EQ(Text(2002.0, 0x8, m), "1 001:0:000");
  // An eighth has 2 ticks and a measure 6. Two seconds are 16 ticks: two measures, two beats and
  // no rest. The tick now takes one digit instead of three.
  m.SetMusicTiming(TMusicTiming(120.0, 4, 3, 8));
  EXPECT_EQ(Text(2.0, 0x8, m), "2:2:0");
  // A timing that was never filled gives no text rather than a division by zero.
  m.SetMusicTiming(TMusicTiming());
  EXPECT_EQ(Text(2.0, 0x8, m), "");
}

TEST_F(TTimeTexts, WideBuffersHoldTheSameCharacters) {
  TTimeMetrics const one = Metrics(1.0);
  unsigned short wide[64];
  TimeToString(0.0000126, wide, 0x5C1, one, 0);
  // The byte 0xB5 must widen to 0x00B5; a sign-extended copy would fail here.
  std::u16string const expected = u"13 \u00B5s";
  EXPECT_EQ(std::u16string(wide, wide + expected.size()), expected);
  EXPECT_EQ(wide[expected.size()], 0);
  // The cast selects the whole-sample overload; a plain int would be ambiguous between it and the
  // double one.
  TimeToString(static_cast<long long>(44100 * 3661), wide, 0x2 | 0x080000, Metrics(kRate), 0);
  std::u16string text;
  for (unsigned short const* p = wide; *p; ++p) {
    text += static_cast<char16_t>(*p);
  }
  EXPECT_EQ(text, u"01:01:01.00");
}
