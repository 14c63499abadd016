/*
 * Holds a calendar time as a long of seconds since 1970 and converts it to and from local fields,
 * packed date and time words, Windows time structures and text. Constructors that take fields end
 * in MakeTime, which reads them as local time; the getters and the formatting go back through the
 * C runtime. Time spans have a small formatter of their own, and the last two functions format
 * Windows times in the user's locale.
 */
#include "foundation/time/TTime.h"

#include <cstdio>
#include <cstring>

namespace {

// The runtime counts in 64 bits; a value beyond a long is as unrepresentable
// as one mktime refuses.
long ToLong(time_t value) {
  // time_t is 32 bits wide on one target and 64 on the other.
  long long const wide = value;
  // The highest value that passes, 2147483647, is 19 January 2038, 03:14:07 UTC; one second later
  // gives -1.
  if (wide < -2147483647LL - 1 || wide > 2147483647LL) {
    return -1;
  }
  return static_cast<long>(wide);
}

long MakeTime(int year, int month, int day, int hour, int minute, int second, int dst) {
  tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // Positive means the fields are in summer time, 0 standard time, and a negative value lets
  // mktime decide.
  fields.tm_isdst = dst;
  return ToLong(mktime(&fields));
}

bool LocalFields(long value, tm* out) {
  time_t const t = value;
  // The runtime reuses the buffer behind this pointer, so the fields are copied out at once.
  tm const* fields = localtime(&t);
  if (!fields) {
    return false;
  }
  *out = *fields;
  return true;
}

TString<char> Format(long value, char const* format, bool local) {
  time_t const t = value;
  tm const* fields = local ? localtime(&t) : gmtime(&t);
  if (!fields || !format) {
    return TString<char>();
  }
  char text[256];
  // 0 means that the text did not fit or was empty. The buffer's content is then unspecified, so
  // it is not used.
  size_t const n = strftime(text, sizeof text, format, fields);
  if (n == 0) {
    return TString<char>();
  }
  return TString<char>(text, TLength(static_cast<unsigned long>(n)));
}

} // namespace

// Replaces %D, %H, %M and %S and copies the rest. Another character after a percent sign stands
// for itself, so "%%" gives one "%". With 1 day, 2 hours and 5 minutes, "%D/%H:%M" becomes
// "1/02:05".
TString<char> TTimeSpan::ConvertToString(char const* format) const {
  char text[256];
  int const room = sizeof text - 1;
  int length = 0;
  auto put = [&](char const* part) {
    int const n = static_cast<int>(strlen(part));
    // A part goes in whole or not at all, so neither a number nor a double-byte character is cut
    // at the end of the buffer.
    if (length + n <= room) {
      memcpy(text + length, part, n);
      length += n;
    }
  };
  if (format) {
    for (char const* p = format; *p && length < room; ++p) {
      char part[24];
      // Both bytes of a double-byte character form one part, so that they are kept or dropped
      // together.
      if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1]) {
        part[0] = p[0];
        part[1] = p[1];
        part[2] = 0;
        ++p;
      } else if (*p != '%') {
        part[0] = *p;
        part[1] = 0;
      } else {
        ++p;
        // A percent sign at the very end is dropped; going on would step past the terminator.
        if (!*p) {
          break;
        }
        switch (*p) {
        case 'D':
          snprintf(part, sizeof part, "%ld", GetDays());
          break;
        case 'H':
          snprintf(part, sizeof part, "%02d", GetHours());
          break;
        case 'M':
          snprintf(part, sizeof part, "%02d", GetMinutes());
          break;
        case 'S':
          snprintf(part, sizeof part, "%02d", GetSeconds());
          break;
        default:
          part[0] = *p;
          part[1] = 0;
          break;
        }
      }
      put(part);
    }
  }
  return TString<char>(text, TLength(static_cast<unsigned long>(length)));
}

TTime::TTime() : m_time(ToLong(time(nullptr))) {}

TTime::TTime(int year, int month, int day, int hour, int minute, int second, int dst) {
  // The day is clamped without regard to the month, so 31 April passes and mktime carries it to 1
  // May. Hours, minutes and seconds are not clamped and carry in the same way.
  day = day < 1 ? 1 : day > 31 ? 31 : day;
  month = month < 1 ? 1 : month > 12 ? 12 : month;
  if (year < 1900) {
    year = 1900;
  }
  // Midnight at the start of 1970 becomes one o'clock: one hour east of Greenwich that is 0
  // seconds instead of -3600.
  if (year == 1970 && month == 1 && day == 1 && hour == 0 && minute == 0 && second == 0) {
    hour = 1;
  }
  m_time = MakeTime(year, month, day, hour, minute, second, dst);
}

TTime::TTime(short date, short time, int dst) {
  // Made unsigned before widening, because dates from 2044 on set the top bit and a sign extension
  // would spoil the year.
  unsigned const d = static_cast<unsigned short>(date);
  unsigned const t = static_cast<unsigned short>(time);
  // The date packs years since 1980 in 7 bits, the month in 4 and the day in 5; the time packs
  // hours in 5, minutes in 6 and two-second steps in 5. The date 0x5A21 splits into 45, 1 and 1: 1
  // January 2025.
  m_time = MakeTime(1980 + static_cast<int>(d >> 9), static_cast<int>((d >> 5) & 0xF),
                    static_cast<int>(d & 0x1F), static_cast<int>(t >> 11),
                    static_cast<int>((t >> 5) & 0x3F), static_cast<int>(2 * (t & 0x1F)), dst);
}

TTime::TTime(SYSTEMTIME const& time, int dst) : m_time(0) {
  // An earlier year leaves the time at 0, whereas the constructor from separate fields raises it
  // to 1900.
  if (time.wYear >= 1900) {
    *this = TTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, dst);
  }
}

TTime::TTime(FILETIME const& time, int dst) : m_time(0) {
  FILETIME local;
  SYSTEMTIME fields;
  // A file time counts in UTC, and the constructor used next expects local fields, hence the shift
  // first.
  if (FileTimeToLocalFileTime(&time, &local) && FileTimeToSystemTime(&local, &fields)) {
    *this = TTime(fields, dst);
  }
}

int TTime::GetYear() const {
  tm fields;
  return LocalFields(m_time, &fields) ? fields.tm_year + 1900 : 0;
}

int TTime::GetMonth() const {
  tm fields;
  return LocalFields(m_time, &fields) ? fields.tm_mon + 1 : 0;
}

int TTime::GetDay() const {
  tm fields;
  return LocalFields(m_time, &fields) ? fields.tm_mday : 0;
}

int TTime::GetHour() const {
  tm fields;
  return LocalFields(m_time, &fields) ? fields.tm_hour : 0;
}

int TTime::GetMinute() const {
  tm fields;
  return LocalFields(m_time, &fields) ? fields.tm_min : 0;
}

int TTime::GetSecond() const {
  tm fields;
  return LocalFields(m_time, &fields) ? fields.tm_sec : 0;
}

// 1 is Sunday and 7 Saturday, which leaves 0 for a time that cannot be converted.
int TTime::GetDayOfWeek() const {
  tm fields;
  return LocalFields(m_time, &fields) ? fields.tm_wday + 1 : 0;
}

tm* TTime::GetLocalTm(tm* record) const {
  time_t const t = m_time;
  tm* fields = localtime(&t);
  // Without a record the caller gets the runtime's own buffer, which a later conversion
  // overwrites. On failure the result is null and the record stays as it was.
  if (!fields || !record) {
    return fields;
  }
  *record = *fields;
  return record;
}

tm* TTime::GetGmtTm(tm* record) const {
  time_t const t = m_time;
  tm* fields = gmtime(&t);
  if (!fields || !record) {
    return fields;
  }
  *record = *fields;
  return record;
}

TString<char> TTime::ConvertToString(char const* format) const {
  return Format(m_time, format, true);
}

TString<char> TTime::ConvertToGmtString(char const* format) const {
  return Format(m_time, format, false);
}

TFileTime::TFileTime(TTime time) {
  // Comes first so that a null time or a failed conversion leaves the cleared value.
  Clear();
  tm fields;
  if (time.IsNull() || !LocalFields(time.GetTime(), &fields)) {
    return;
  }
  SYSTEMTIME system = {};
  system.wYear = static_cast<WORD>(fields.tm_year + 1900);
  system.wMonth = static_cast<WORD>(fields.tm_mon + 1);
  system.wDay = static_cast<WORD>(fields.tm_mday);
  system.wHour = static_cast<WORD>(fields.tm_hour);
  system.wMinute = static_cast<WORD>(fields.tm_min);
  system.wSecond = static_cast<WORD>(fields.tm_sec);
  FILETIME file;
  if (SystemTimeToFileTime(&system, &file)) {
    m_low = file.dwLowDateTime;
    m_high = file.dwHighDateTime;
  }
}

FILETIME TFileTime::ToFileTime() const {
  FILETIME file;
  file.dwLowDateTime = m_low;
  file.dwHighDateTime = m_high;
  return file;
}

long TFileTime::Compare(TFileTime const& other) const {
  FILETIME const a = ToFileTime();
  FILETIME const b = other.ToFileTime();
  // Negative when this time is earlier, 0 when equal, positive when later.
  return CompareFileTime(&a, &b);
}

// Bit 0x1 asks for the date, 0x2 making it short and 0x4 long; 0x100 asks for the time, 0x200
// dropping seconds and 0x400 minutes too. The lower bit wins within a pair. 0x303 gives a short
// date, a space and the time without seconds.
TString<char> GetDateTimeInLocalFormat(SYSTEMTIME const& time, long flags) {
  char text[200];
  int length = 0;
  text[0] = 0;
  if (flags & 0x1) {
    DWORD const form = (flags & 0x2) ? DATE_SHORTDATE : (flags & 0x4) ? DATE_LONGDATE : 0;
    int const n = GetDateFormatA(LOCALE_USER_DEFAULT, form, &time, nullptr, text, sizeof text);
    // The count returned includes the terminating zero, and 0 means failure.
    length = n > 0 ? n - 1 : 0;
  }
  if ((flags & 0x100) && length < static_cast<int>(sizeof text) - 2) {
    int const dateLength = length;
    if (length > 0) {
      text[length++] = ' ';
    }
    DWORD const form = (flags & 0x200)   ? TIME_NOSECONDS
                       : (flags & 0x400) ? TIME_NOMINUTESORSECONDS
                                         : 0;
    int const n = GetTimeFormatA(LOCALE_USER_DEFAULT, form, &time, nullptr, text + length,
                                 static_cast<int>(sizeof text) - length);
    // If the time fails, the length goes back to the date's, which also takes off the space.
    length = n > 0 ? length + n - 1 : dateLength;
  }
  text[length] = 0;
  return TString<char>(text, TLength(static_cast<unsigned long>(length)));
}

TString<char> GetDateTimeInLocalFormat(FILETIME const& time, long flags) {
  SYSTEMTIME fields;
  // No zone shift happens here, so a UTC file time is shown in UTC.
  if (!FileTimeToSystemTime(&time, &fields)) {
    return TString<char>();
  }
  return GetDateTimeInLocalFormat(fields, flags);
}
