// Calendar time in whole seconds since 1970 UTC (TTime, 0 the null time),
// signed spans of seconds (TTimeSpan) and the system's 64-bit file time
// (TFileTime). Calendar fields are always local time; conversions that the
// C runtime refuses give -1, null records or empty texts, never exceptions.
#ifndef FOUNDATION_TIME_TTIME_H
#define FOUNDATION_TIME_TTIME_H

#include "foundation/BascorApi.h"
#include "foundation/text/TString.h"

#include <windows.h>

#include <ctime>

class TOutputStream;
class TInputStream;
class TTaggedOutputStream;
class TTaggedInputStream;

class BASCOR_API TTimeSpan {
public:
  TTimeSpan() : m_seconds(0) {}
  TTimeSpan(long seconds) : m_seconds(seconds) {}
  // a - b.
  TTimeSpan(long a, long b) : m_seconds(a - b) {}
  TTimeSpan(long days, int hours, int minutes, int seconds)
      : m_seconds(((days * 24 + hours) * 60 + minutes) * 60 + seconds) {}

  // Divisions truncate toward zero, so every part of a negative span is
  // negative or zero.
  long GetDays() const { return m_seconds / 86400; }
  long GetTotalHours() const { return m_seconds / 3600; }
  int GetHours() const { return static_cast<int>(m_seconds / 3600 - 24 * GetDays()); }
  long GetTotalMinutes() const { return m_seconds / 60; }
  int GetMinutes() const { return static_cast<int>(m_seconds / 60 - 60 * GetTotalHours()); }
  long GetTotalSeconds() const { return m_seconds; }
  int GetSeconds() const { return static_cast<int>(m_seconds - 60 * GetTotalMinutes()); }

  // %D days, %H hours, %M minutes and %S seconds (two digits each but the
  // days); % and any other character gives that character. At most 255
  // characters.
  TString<char> ConvertToString(char const* format) const;

  TTimeSpan operator+(TTimeSpan other) const { return TTimeSpan(m_seconds + other.m_seconds); }
  TTimeSpan operator-(TTimeSpan other) const { return TTimeSpan(m_seconds - other.m_seconds); }
  TTimeSpan& operator+=(TTimeSpan other) {
    m_seconds += other.m_seconds;
    return *this;
  }
  TTimeSpan& operator-=(TTimeSpan other) {
    m_seconds -= other.m_seconds;
    return *this;
  }
  bool operator==(TTimeSpan other) const { return m_seconds == other.m_seconds; }
  bool operator!=(TTimeSpan other) const { return m_seconds != other.m_seconds; }
  bool operator<(TTimeSpan other) const { return m_seconds < other.m_seconds; }
  bool operator<=(TTimeSpan other) const { return m_seconds <= other.m_seconds; }
  bool operator>(TTimeSpan other) const { return m_seconds > other.m_seconds; }
  bool operator>=(TTimeSpan other) const { return m_seconds >= other.m_seconds; }

  // One 32-bit integer.
  void Write(TOutputStream& out) const;
  void Read(TInputStream& in);
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  // Default 0; always true.
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);

private:
  long m_seconds;
};

class BASCOR_API TTime {
public:
  // Now.
  TTime();
  TTime(long value) : m_time(value) {}
  // Local calendar fields; dst as the runtime's daylight-saving field
  // (negative lets the runtime decide). Day and month are clamped, years
  // before 1900 read as 1900, and midnight of 1970-01-01 as 01:00 so that
  // zones east of Greenwich still have a value.
  TTime(int year, int month, int day, int hour, int minute, int second, int dst);
  // An MS-DOS date and time.
  TTime(short date, short time, int dst);
  // 0 for years before 1900.
  TTime(SYSTEMTIME const& time, int dst);
  // Converted to local time first; 0 when a conversion fails.
  TTime(FILETIME const& time, int dst);

  TTime& operator=(long value) {
    m_time = value;
    return *this;
  }

  // The current calendar time (not a tick count).
  static TTime GetTickCount() { return TTime(); }

  long GetTime() const { return m_time; }
  bool IsNull() const { return m_time == 0; }

  // 0 when the value has no local calendar date.
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  // 1 Sunday ... 7 Saturday.
  int GetDayOfWeek() const;

  // Null for a value the runtime cannot convert. Without a record the
  // runtime's own per-thread record is returned.
  tm* GetLocalTm(tm* record) const;
  tm* GetGmtTm(tm* record) const;

  // strftime into at most 255 characters; empty when it fails or does not fit.
  TString<char> ConvertToString(char const* format) const;
  TString<char> ConvertToGmtString(char const* format) const;

  TTimeSpan operator-(TTime other) const { return TTimeSpan(m_time, other.m_time); }
  TTime operator+(TTimeSpan span) const { return TTime(m_time + span.GetTotalSeconds()); }
  TTime operator-(TTimeSpan span) const { return TTime(m_time - span.GetTotalSeconds()); }
  TTime& operator+=(TTimeSpan span) {
    m_time += span.GetTotalSeconds();
    return *this;
  }
  TTime& operator-=(TTimeSpan span) {
    m_time -= span.GetTotalSeconds();
    return *this;
  }
  bool operator==(TTime other) const { return m_time == other.m_time; }
  bool operator!=(TTime other) const { return m_time != other.m_time; }
  bool operator<(TTime other) const { return m_time < other.m_time; }
  bool operator<=(TTime other) const { return m_time <= other.m_time; }
  bool operator>(TTime other) const { return m_time > other.m_time; }
  bool operator>=(TTime other) const { return m_time >= other.m_time; }

  // One 32-bit integer.
  void Write(TOutputStream& out) const;
  void Read(TInputStream& in);
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  // Default 0; always true.
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);

private:
  long m_time;
};

class BASCOR_API TFileTime {
public:
  TFileTime() { Clear(); }
  TFileTime(FILETIME const& time) : m_low(time.dwLowDateTime), m_high(time.dwHighDateTime) {}
  // The local calendar fields of the time, encoded without a zone
  // conversion; null for the null time.
  TFileTime(TTime time);

  void Clear() { m_low = m_high = 0; }
  bool IsNull() const { return m_low == 0 && m_high == 0; }
  FILETIME ToFileTime() const;

  bool IsMoreNewerThan(TFileTime const& other) const { return Compare(other) > 0; }
  bool IsEqualOrNewerThan(TFileTime const& other) const { return Compare(other) >= 0; }
  bool IsOlderThan(TFileTime const& other) const { return Compare(other) < 0; }
  bool IsEqualOrOlderThan(TFileTime const& other) const { return Compare(other) <= 0; }

private:
  long Compare(TFileTime const& other) const;

  DWORD m_low;
  DWORD m_high;
};

// flags 0x1 the date (0x2 short, 0x4 long form, else the locale's default),
// 0x100 the time (0x200 without seconds, 0x400 without minutes either), in
// the user's locale; at most 199 characters.
BASCOR_API TString<char> GetDateTimeInLocalFormat(SYSTEMTIME const& time, long flags);
// Formats the file time's fields without a zone conversion.
BASCOR_API TString<char> GetDateTimeInLocalFormat(FILETIME const& time, long flags);

#endif
