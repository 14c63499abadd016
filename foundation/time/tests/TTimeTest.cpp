/*
 * Checks calendar times, file times, time spans and their texts. Cases with absolute second counts
 * use the fixture that sets the runtime to UTC; the rest build and read values in the same zone.
 * Texts that depend on the user's locale are compared with each other and not with fixed strings.
 * Failure shows as a null time, a null pointer, a year of 0 or an empty text, depending on the
 * call.
 */
#include "foundation/time/TTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Cases that need a fixed zone run in UTC: the runtime reads TZ from its own
// environment copy, so the test sets it there and calls _tzset. The other
// cases compare local fields with local fields and hold in any zone.
class TTimeInUtc : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    _putenv("TZ=UTC0");
    _tzset();
  }
  static void TearDownTestSuite() {
    // An empty value removes the variable from the runtime's environment, so _tzset goes back to
    // the system's zone for the suites that follow.
    _putenv("TZ=");
    _tzset();
  }
};

TEST(TTime, CalendarFieldsAreClampedAndReadBack) {
  // Month 13 becomes 12 and day 40 becomes 31; nothing carries into the next year.
  TTime const t(2001, 13, 40, 0, 0, 0, -1);
  EXPECT_EQ(t.GetYear(), 2001);
  EXPECT_EQ(t.GetMonth(), 12);
  EXPECT_EQ(t.GetDay(), 31);
  EXPECT_EQ(t.GetHour(), 0);
  // Days count from Sunday as 1.
  EXPECT_EQ(t.GetDayOfWeek(), 2); // a Monday
  // The lower limits: year 1850 is raised to 1900, and month and day 0 to 1.
  EXPECT_EQ(TTime(1850, 0, 0, 12, 0, 0, -1).GetTime(), TTime(1900, 1, 1, 12, 0, 0, -1).GetTime());
  EXPECT_EQ(TTime(1970, 1, 1, 0, 0, 0, 0), TTime(1970, 1, 1, 1, 0, 0, 0));
  tm fields;
  // The caller's structure is filled and returned; with null the result still points to fields.
  EXPECT_EQ(t.GetLocalTm(&fields), &fields);
  EXPECT_EQ(fields.tm_mday, 31);
  EXPECT_NE(t.GetLocalTm(nullptr), nullptr);
}

TEST(TTime, DosAndSystemTimes) {
  // 2003-07-15 20:00:00: date bits (23 << 9) | (7 << 5) | 15.
  short const date = static_cast<short>((23 << 9) | (7 << 5) | 15);
  // 0xA000 is 20 << 11, hour 20 with no minutes or seconds. It exceeds a positive short, hence the
  // cast.
  TTime const dos(date, static_cast<short>(0xA000), -1);
  EXPECT_EQ(dos.GetYear(), 2003);
  EXPECT_EQ(dos.GetMonth(), 7);
  EXPECT_EQ(dos.GetDay(), 15);
  EXPECT_EQ(dos.GetHour(), 20);
  EXPECT_EQ(dos.GetSecond(), 0);
  // DOS times store seconds in steps of two, so 29 reads back as 58.
  TTime const seconds(date, static_cast<short>((20 << 11) | (30 << 5) | 29), -1);
  EXPECT_EQ(seconds.GetMinute(), 30);
  EXPECT_EQ(seconds.GetSecond(), 58);

  SYSTEMTIME system = {};
  // A year before 1900 is not clamped on this path but gives the null time.
  system.wYear = 1899;
  system.wMonth = 5;
  system.wDay = 5;
  EXPECT_TRUE(TTime(system, -1).IsNull());
  system.wYear = 2003;
  system.wMonth = 7;
  system.wDay = 15;
  system.wHour = 20;
  EXPECT_EQ(TTime(system, -1), dos);
}

TEST(TTime, FileTimesKeepLocalFields) {
  TTime const t(2010, 3, 4, 5, 6, 7, -1);
  TFileTime const file(t);
  // FileTimeToSystemTime applies no zone, so finding hour 5 again shows that the file time holds
  // the local fields unshifted.
  FILETIME const raw = file.ToFileTime();
  SYSTEMTIME fields;
  ASSERT_TRUE(FileTimeToSystemTime(&raw, &fields));
  EXPECT_EQ(fields.wYear, 2010);
  EXPECT_EQ(fields.wHour, 5);
  EXPECT_EQ(fields.wSecond, 7);
  EXPECT_TRUE(TFileTime(TTime(0L)).IsNull());
  TFileTime const later(t + TTimeSpan(60));
  EXPECT_TRUE(later.IsMoreNewerThan(file));
  EXPECT_TRUE(later.IsEqualOrNewerThan(file));
  EXPECT_TRUE(file.IsOlderThan(later));
  // Compared with itself, a time passes the inclusive test and fails the strict one.
  EXPECT_TRUE(file.IsEqualOrOlderThan(file));
  EXPECT_FALSE(file.IsMoreNewerThan(file));
}

TEST_F(TTimeInUtc, ValuesAndTexts) {
  TTime const t(2000, 1, 1, 0, 0, 0, 0);
  // 10957 days of 86400 seconds since 1970.
  EXPECT_EQ(t.GetTime(), 946684800L);
  // Midnight of the first day is moved to one o'clock. In UTC it would otherwise be 0, which is
  // the null time.
  EXPECT_EQ(TTime(1970, 1, 1, 0, 0, 0, 0).GetTime(), 3600L);
  EXPECT_STREQ(t.ConvertToString("%Y-%m-%d %H:%M:%S"), "2000-01-01 00:00:00");
  EXPECT_STREQ(t.ConvertToString("%d %b %Y %X"), "01 Jan 2000 00:00:00");
  EXPECT_STREQ(t.ConvertToGmtString("%H:%M"), "00:00");
  // Beyond the runtime's range and beyond a long.
  EXPECT_EQ(TTime(2040, 1, 1, 0, 0, 0, 0).GetTime(), -1L);
  // A file time is read in the system's zone, whatever the runtime's is.
  SYSTEMTIME fields = {};
  fields.wYear = 2000;
  fields.wMonth = 1;
  fields.wDay = 1;
  FILETIME local;
  FILETIME file;
  // Midnight in the system's zone is turned into a UTC file time, so reading it back gives the
  // fields of t whatever that zone is.
  ASSERT_TRUE(SystemTimeToFileTime(&fields, &local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &file));
  EXPECT_EQ(TTime(file, 0), t);
  // The null time has a UTC date but gives texts too.
  EXPECT_STREQ(TTime(0L).ConvertToGmtString("%Y"), "1970");
}

TEST(TTime, TextsThatDoNotFitAreEmpty) {
  TTime const t(2000, 6, 1, 12, 0, 0, -1);
  std::string const longFormat(200, 'x');
  EXPECT_EQ(t.ConvertToString(longFormat.c_str()).GetLength(), 200u);
  // Each %Y grows from two characters to four, so the result is longer than the format itself.
  std::string const tooLong = longFormat + "%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y";
  EXPECT_TRUE(t.ConvertToString(tooLong.c_str()).IsEmpty());
  // A time before 1970 has no local fields here: no text, no structure and year 0.
  EXPECT_TRUE(TTime(-5L).ConvertToString("%Y").IsEmpty());
  tm fields;
  EXPECT_EQ(TTime(-5L).GetLocalTm(&fields), nullptr);
  EXPECT_EQ(TTime(-5L).GetYear(), 0);
}

TEST(TTime, Arithmetic) {
  TTime const a(1000L);
  TTime const b(1090L);
  EXPECT_EQ((b - a).GetTotalSeconds(), 90L);
  EXPECT_EQ(a + TTimeSpan(90), b);
  EXPECT_EQ(b - TTimeSpan(90), a);
  TTime c = a;
  c += TTimeSpan(10);
  c -= TTimeSpan(5);
  EXPECT_EQ(c.GetTime(), 1005L);
  EXPECT_TRUE(a < b && a <= b && b > a && b >= a && a != b);
  EXPECT_TRUE(TTime(0L).IsNull());
}

TEST(TTimeSpan, PartsTruncateTowardZero) {
  // -90 seconds split into -1 minute and -30 seconds, not into -2 minutes and 30.
  TTimeSpan const minus(-90);
  EXPECT_EQ(minus.GetMinutes(), -1);
  EXPECT_EQ(minus.GetSeconds(), -30);
  EXPECT_EQ(minus.GetTotalMinutes(), -1L);
  // Days, hours, minutes and seconds: 86400 + 3600 + 60 + 1. The total of 25 hours below includes
  // the day, while GetHours gives the 1 left over.
  TTimeSpan const span(1, 1, 1, 1);
  EXPECT_EQ(span.GetTotalSeconds(), 90061L);
  EXPECT_EQ(span.GetDays(), 1L);
  EXPECT_EQ(span.GetHours(), 1);
  EXPECT_EQ(span.GetTotalHours(), 25L);
  // Built from two times, the span is the first minus the second.
  EXPECT_EQ(TTimeSpan(10L, 4L).GetTotalSeconds(), 6L);
  EXPECT_TRUE(TTimeSpan(1) < TTimeSpan(2));
  TTimeSpan s(5);
  s += TTimeSpan(5);
  s -= TTimeSpan(2);
  EXPECT_EQ(s, TTimeSpan(8));
  EXPECT_EQ((s + TTimeSpan(2)) - TTimeSpan(10), TTimeSpan(0));
}

TEST(TTimeSpan, Texts) {
  TTimeSpan const span(1, 1, 1, 1);
  // Days are not padded, the other fields have two digits. A doubled percent gives one, an unknown
  // letter stays without its percent, and a percent at the end is kept.
  struct Case {
    char const* format;
    char const* expected;
  } const cases[] = {
      {"%D", "1"}, {"%D:%H:%M:%S", "1:01:01:01"}, {"%%%x", "%x"}, {"100%", "100"}, {"", ""},
  };
  for (Case const& c : cases) {
    EXPECT_STREQ(span.ConvertToString(c.format), c.expected) << c.format;
  }
  // Each part carries its own sign.
  EXPECT_STREQ(TTimeSpan(-90).ConvertToString("%M:%S"), "-1:-30");
  std::string const longFormat(300, 'y');
  // A span text that is too long is cut at 255 characters, whereas a TTime text becomes empty.
  EXPECT_EQ(span.ConvertToString(longFormat.c_str()).GetLength(), 255u);
}

TEST(TTime, LocalDateAndTimeTexts) {
  SYSTEMTIME t = {};
  t.wYear = 2004;
  t.wMonth = 2;
  t.wDay = 29;
  t.wHour = 13;
  t.wMinute = 14;
  t.wSecond = 15;
  // Without a date or time bit there is nothing to write.
  EXPECT_TRUE(GetDateTimeInLocalFormat(t, 0).IsEmpty());
  TString<char> const date = GetDateTimeInLocalFormat(t, 0x1);
  TString<char> const time = GetDateTimeInLocalFormat(t, 0x100);
  EXPECT_FALSE(date.IsEmpty());
  EXPECT_FALSE(time.IsEmpty());
  EXPECT_STREQ(GetDateTimeInLocalFormat(t, 0x101), date + " " + time);
  // Bit 0x200 added to the time bit must give a shorter time text.
  EXPECT_LT(GetDateTimeInLocalFormat(t, 0x300).GetLength(), time.GetLength());
  FILETIME file;
  ASSERT_TRUE(SystemTimeToFileTime(&t, &file));
  // The file time is made without a zone shift, so equal texts show that none is applied on
  // reading either.
  EXPECT_STREQ(GetDateTimeInLocalFormat(file, 0x101), date + " " + time);
}
