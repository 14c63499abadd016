/*
 * Turns dates, times, numbers and CD track times into text according to small integer format
 * codes. Dates and times start from the replaceable clock, which Now reads once for each text, and
 * go through strftime or the system's date formatting. Numbers and track times arrive as doubles,
 * are brought into integer range first, and are then written by IntToString or TimeToString. Codes
 * without a case of their own fall back to a default form, except for track times, where they give
 * no digits.
 */
#include "program/label/VariableFormats.h"

#include "foundation/text/NumberText.h"
#include "foundation/time/TMusicTiming.h"
#include "foundation/time/TimeToString.h"

#include <windows.h>

#include <ctime>

namespace {

void SystemLocalClock(SYSTEMTIME* localTime) {
  GetLocalTime(localTime);
}

// Shared by all date and time texts and not guarded by a lock; SetVariableClock replaces it.
TVariableClock g_clock = SystemLocalClock;

SYSTEMTIME Now() {
  // Zeroed first, so that a field the clock does not fill reads as 0.
  SYSTEMTIME now{};
  g_clock(&now);
  return now;
}

// The calendar fields strftime reads; the day of the year only matters to
// codes that no format uses, yet it is kept consistent.
std::tm ToTm(SYSTEMTIME const& time) {
  std::tm tm{};
  // The tm structure counts years from 1900 and months from 0, while SYSTEMTIME holds the full
  // year and months from 1.
  tm.tm_year = time.wYear - 1900;
  tm.tm_mon = time.wMonth - 1;
  tm.tm_mday = time.wDay;
  tm.tm_hour = time.wHour;
  tm.tm_min = time.wMinute;
  tm.tm_sec = time.wSecond;
  tm.tm_wday = time.wDayOfWeek;
  // A negative value tells the runtime that it is not known whether daylight saving time applies.
  tm.tm_isdst = -1;
  static int const kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  if (time.wMonth >= 1 && time.wMonth <= 12) {
    bool const leap = (time.wYear % 4 == 0 && time.wYear % 100 != 0) || time.wYear % 400 == 0;
    // Counted from 0, with the leap day added only after February: 1 March 2024 gives 59 + 1 - 1 +
    // 1 = 60.
    tm.tm_yday = kDaysBefore[time.wMonth - 1] + time.wDay - 1 + (leap && time.wMonth > 2 ? 1 : 0);
  }
  return tm;
}

// The runtime's own strftime, as every formatted text of the system: its
// English month names and its %p follow msvcrt, not MinGW's C99 layer.
TString<unsigned short> Strftime(char const* format, SYSTEMTIME const& time) {
  std::tm const tm = ToTm(time);
  char buffer[128];
  std::size_t const length = strftime(buffer, sizeof buffer, format, &tm);
  // strftime returns 0 when the text does not fit, so the terminator then lands at the start and
  // the result is empty.
  buffer[length] = '\0';
  return TString<unsigned short>(buffer);
}

TString<unsigned short> SystemDate(DWORD flags, SYSTEMTIME const& time) {
  char buffer[128];
  if (GetDateFormatA(LOCALE_USER_DEFAULT, flags, &time, nullptr, buffer, sizeof buffer) == 0) {
    return TString<unsigned short>();
  }
  return TString<unsigned short>(buffer);
}

// Drops the fraction and clamps to the int range, because converting a double outside that range
// is undefined in C++. A NaN, the one value unequal to itself, becomes 0.
int ToInt(double number) {
  if (!(number == number)) {
    return 0;
  }
  if (number >= 2147483647.0) {
    return 2147483647;
  }
  if (number <= -2147483648.0) {
    return -2147483647 - 1;
  }
  return static_cast<int>(number);
}

long long ToInt64(double number) {
  if (!(number == number)) {
    return 0;
  }
  // The bound lies a little below 2 to the power of 63, about 9.22e18, so the cast below stays in
  // range.
  if (number >= 9.2e18) {
    return 9200000000000000000LL;
  }
  if (number <= -9.2e18) {
    return -9200000000000000000LL;
  }
  return static_cast<long long>(number);
}

struct TTrackTimeForm {
  long Flags;
  long Extra;
};

// Indexed by code minus kTrackTimeFirst, so the order of the rows is part of the meaning of stored
// codes. The assertion below catches a wrong number of rows but not a wrong order.
TTrackTimeForm const kTrackTimeForms[] = {
    {0x2000181, 0}, {0x2000181, 0x4000}, {0x42000181, 0}, {0x42000181, 0x4000},
    {0x4000181, 0}, {0x181, 0},          {0x1c1, 0},      {0x10140002, 0},
    {0x140002, 0},  {0x18140002, 0},     {0x8140002, 0},
};
static_assert(sizeof kTrackTimeForms / sizeof kTrackTimeForms[0] ==
                  kTrackTimeLast - kTrackTimeFirst + 1,
              "one time form for each track-time code");

} // namespace

bool TVariableFormats::operator==(TVariableFormats const& other) const {
  return Date == other.Date && Time == other.Time && TrackNumber == other.TrackNumber &&
         TrackSize == other.TrackSize && TrackTime == other.TrackTime &&
         SerialNumber == other.SerialNumber;
}

void SetVariableClock(TVariableClock clock) {
  // A null clock brings the system's local time back.
  g_clock = clock != nullptr ? clock : SystemLocalClock;
}

TString<unsigned short> FormatVariableDate(int code) {
  SYSTEMTIME const now = Now();
  switch (code) {
  case 201:
    return Strftime("%B %d, %Y", now);
  case 202:
    return Strftime("%d/%m/%Y", now);
  case 203:
    return Strftime("%d/%m/%y", now);
  case 204:
    return Strftime("%m/%d/%Y", now);
  case 205:
    return Strftime("%m/%d/%y", now);
  case 206:
    return Strftime("%B %Y", now);
  case 207:
    return Strftime("%B, %Y", now);
  case 208:
    return Strftime("%m/%Y", now);
  // The system's forms take the same local date as the others: a label
  // printed just after midnight shows the user's day, not the UTC one.
  case kDateSystemShort:
    return SystemDate(DATE_SHORTDATE, now);
  case kDateSystemLong:
    return SystemDate(DATE_LONGDATE, now);
  // Code 200, the first in the dialog's list, and any unknown code end here.
  default:
    return Strftime("%d %B %Y", now);
  }
}

TString<unsigned short> FormatVariableTime(int code) {
  return Strftime(code == kTime12Hours ? "%I:%M %p" : "%H:%M", Now());
}

TString<unsigned short> FormatVariableNumber(double number, int code) {
  unsigned short buffer[64];
  int const value = ToInt(number);
  // In this range the code itself is passed on as IntToString's third argument; code 1 and unknown
  // codes take the plain form at the end.
  if (code >= 2 && code <= 9) {
    IntToString(value, buffer, code, 0);
  } else if (code == kNumberRomanUpper) {
    IntToString(value, buffer, 0, kNumberRoman | kNumberRomanUpperCase);
  } else if (code == kNumberRomanLower) {
    IntToString(value, buffer, 0, kNumberRoman);
  } else {
    IntToString(value, buffer, 0, 0);
  }
  return TString<unsigned short>(buffer);
}

TString<unsigned short> FormatVariableTrackTime(double frames, int code, char const* unit) {
  unsigned short buffer[64];
  // Keeps the number part empty when no branch below matches the code.
  buffer[0] = 0;
  long long const whole = ToInt64(frames);
  if (code >= kTrackTimeFirst && code <= kTrackTimeLast) {
    TTrackTimeForm const& form = kTrackTimeForms[code - kTrackTimeFirst];
    TTimeMetrics const metrics(kCdSampleRate);
    // The time is passed as samples at the CD rate: with 588 samples to a frame, 319800 frames
    // become 188042400 samples, which at 44100 a second are 4264 seconds, or 71:04.
    TimeToString(whole * kSamplesPerCdFrame, buffer, form.Flags, metrics, form.Extra);
  } else if (code == kTrackFrames) {
    IntToString(ToInt(frames), buffer, 0, 0x4000);
  } else if (code == kTrackSamples) {
    // Multiplied as a double before the clamp, so a product too large for an int ends at
    // 2147483647 and does not overflow.
    IntToString(ToInt(frames * kSamplesPerCdFrame), buffer, 0, 0x4000);
  }
  TString<unsigned short> text(buffer);
  if (unit != nullptr) {
    text += TString<unsigned short>(" (");
    text += TString<unsigned short>(unit);
    text += TString<unsigned short>(")");
  }
  return text;
}
