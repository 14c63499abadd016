// The texts of the display formats: numbers, CD times and, through a clock
// of the test's own, dates and times.
#include "program/label/VariableFormats.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(TString<unsigned short> const& text) {
  return text.to_astr().c_str();
}

// The clock is a plain function without a context argument, so the time it reports is kept here,
// where SetNow can change it.
SYSTEMTIME g_now{};

void TestClock(SYSTEMTIME* now) {
  *now = g_now;
}

class VariableClockTest : public ::testing::Test {
protected:
  void SetUp() override { SetVariableClock(TestClock); }
  // Takes the test's clock out again, so that tests after this one do not read the time left in
  // g_now.
  void TearDown() override { SetVariableClock(nullptr); }
  // Clears the whole structure first, so seconds and milliseconds are zero. The day of the week
  // counts from Sunday as 0 and is not derived from the date: the caller must pass a matching one,
  // such as 4 for Thursday, 5 March 2026.
  static void SetNow(int year, int month, int day, int dayOfWeek, int hour, int minute) {
    g_now = SYSTEMTIME{};
    g_now.wYear = static_cast<WORD>(year);
    g_now.wMonth = static_cast<WORD>(month);
    g_now.wDay = static_cast<WORD>(day);
    g_now.wDayOfWeek = static_cast<WORD>(dayOfWeek);
    g_now.wHour = static_cast<WORD>(hour);
    g_now.wMinute = static_cast<WORD>(minute);
  }
};

} // namespace

TEST(VariableFormatsTest, NumbersArePlainPaddedOrRomanWithinTheirRange) {
  struct TCase {
    double Number;
    int Code;
    char const* Text;
  } const cases[] = {
      {4, 10, "IV"},   {4, 11, "iv"},       {4, 3, "004"},
      {4000, 10, ""},  {0, 11, ""},         {3999, 10, "MMMCMXCIX"},
      {4, 1, "4"},     {4, 0, "4"},         {4, 99, "4"},
      {123, 2, "123"}, {7, 9, "000000007"}, {1, 2, "01"},
      {12.9, 1, "12"}, {-3, 1, "-3"},       {1e12, 1, "2147483647"},
  };
  for (TCase const& c : cases) {
    EXPECT_EQ(Narrow(FormatVariableNumber(c.Number, c.Code)), c.Text)
        << c.Number << " with " << c.Code;
  }
}

TEST(VariableFormatsTest, FramesAndSamplesAreCountsAndOtherCodesAreEmpty) {
  EXPECT_EQ(Narrow(FormatVariableTrackTime(75, kTrackFrames, nullptr)), "75");
  // 75 frames are one second of CD audio, which is 44100 samples, or 588 for each frame.
  EXPECT_EQ(Narrow(FormatVariableTrackTime(75, kTrackSamples, nullptr)), "44100");
  EXPECT_EQ(Narrow(FormatVariableTrackTime(75, kTrackFrames, "frames")), "75 (frames)");
  // Unknown codes give an empty text here, whereas dates and times fall back to their first
  // format.
  for (int code : {0, 99, 111, 120, 128, 131, 200}) {
    EXPECT_EQ(Narrow(FormatVariableTrackTime(75, code, nullptr)), "") << code;
  }
}

// 319800 frames are 71 minutes and 4 seconds; the forms are the time
// texts of the foundation, fixed there.
TEST(VariableFormatsTest, TrackTimesAreTimeTextsOfTheFrames) {
  for (int code = kTrackTimeFirst; code <= kTrackTimeLast; ++code) {
    std::string const text = Narrow(FormatVariableTrackTime(319800, code, nullptr));
    EXPECT_FALSE(text.empty()) << code;
    // A loose check for all the forms: the 4 seconds must appear in some way. The exact texts of
    // three codes follow below.
    EXPECT_NE(text.find("4"), std::string::npos) << code << ": " << text;
  }
  EXPECT_EQ(Narrow(FormatVariableTrackTime(319800, 106, nullptr)), "1 h 11 mn 4 s");
  EXPECT_EQ(Narrow(FormatVariableTrackTime(319800, 108, nullptr)), "01:11:04.00");
  EXPECT_EQ(Narrow(FormatVariableTrackTime(319800, 110, nullptr)), "01:11:04:00");
  // The CD forms count frames of 1/75 s: 1 s and 37 frames.
  EXPECT_EQ(Narrow(FormatVariableTrackTime(112, 108, nullptr)), "00:00:01.37");
}

TEST_F(VariableClockTest, DatesFollowTheirFormatsAndUnknownCodesActAsTheFirst) {
  SetNow(2026, 3, 5, 4, 14, 7);
  struct TCase {
    int Code;
    char const* Text;
  } const cases[] = {
      {200, "05 March 2026"},  {199, "05 March 2026"}, {211, "05 March 2026"}, {0, "05 March 2026"},
      {201, "March 05, 2026"}, {202, "05/03/2026"},    {203, "05/03/26"},      {204, "03/05/2026"},
      {205, "03/05/26"},       {206, "March 2026"},    {207, "March, 2026"},   {208, "03/2026"},
  };
  for (TCase const& c : cases) {
    EXPECT_EQ(Narrow(FormatVariableDate(c.Code)), c.Text) << c.Code;
  }
}

// Just before midnight on New Year's Eve, local time: the system's forms show
// the same local day as the other codes, whatever the UTC date is then.
TEST_F(VariableClockTest, SystemDateFormsUseTheLocalDate) {
  // In a zone behind UTC the UTC date is already 1 January 2027 at this moment. The system's forms
  // depend on the user's regional settings, so the test searches for the year and the day and not
  // for a whole text.
  SetNow(2026, 12, 31, 4, 23, 50);
  for (int code : {kDateSystemShort, kDateSystemLong}) {
    std::string const text = Narrow(FormatVariableDate(code));
    EXPECT_NE(text.find("2026"), std::string::npos) << code << ": " << text;
    EXPECT_NE(text.find("31"), std::string::npos) << code << ": " << text;
  }
  // Ten past midnight is the opposite edge: in a zone ahead of UTC the UTC date is still 2
  // February.
  SetNow(1999, 2, 3, 3, 0, 10);
  std::string const text = Narrow(FormatVariableDate(kDateSystemShort));
  EXPECT_NE(text.find("1999"), std::string::npos) << text;
  EXPECT_EQ(Narrow(FormatVariableDate(200)), "03 February 1999");
}

TEST_F(VariableClockTest, TimesAreTwentyFourOrTwelveHourTexts) {
  SetNow(2026, 3, 5, 4, 14, 7);
  EXPECT_EQ(Narrow(FormatVariableTime(300)), "14:07");
  EXPECT_EQ(Narrow(FormatVariableTime(301)), "02:07 PM");
  EXPECT_EQ(Narrow(FormatVariableTime(0)), "14:07");
  SetNow(2026, 3, 5, 4, 0, 30);
  // Hour 0 is written as 12 AM in the twelve-hour form, not as 00.
  EXPECT_EQ(Narrow(FormatVariableTime(301)), "12:30 AM");
}
