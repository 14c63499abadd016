// The clock the variable tests read: a fixed Thursday afternoon, so that date
// and time codes give the same texts on every run.
#ifndef PROGRAM_LABEL_TESTS_VARIABLETESTCLOCK_H
#define PROGRAM_LABEL_TESTS_VARIABLETESTCLOCK_H

#include "program/label/VariableFormats.h"

#include <windows.h>

namespace VariableTest {

inline SYSTEMTIME& FixedNow() {
  static SYSTEMTIME now{};
  return now;
}

inline void ReadFixedNow(SYSTEMTIME* now) {
  *now = FixedNow();
}

// 5 March 2026, 14:07, and the variables' clock reads it.
inline void UseFixedClock() {
  SYSTEMTIME& now = FixedNow();
  now = SYSTEMTIME{};
  now.wYear = 2026;
  now.wMonth = 3;
  now.wDay = 5;
  now.wDayOfWeek = 4;
  now.wHour = 14;
  now.wMinute = 7;
  SetVariableClock(&ReadFixedNow);
}

} // namespace VariableTest

#endif
