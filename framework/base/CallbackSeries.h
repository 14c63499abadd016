// Guards for a callback that the system calls many times within one call (a
// sort's comparisons, an enumeration's visits): after the first failure the
// rest answer neutral without running their body, so that the call keeps one
// failure, not one for each comparison, and the caller rethrows it once back.
#ifndef FRAMEWORK_BASE_CALLBACKSERIES_H
#define FRAMEWORK_BASE_CALLBACKSERIES_H

#include "framework/UvelleApi.h"
#include "framework/base/CallbackGuard.h"

#include <windows.h>

#include <utility>

class TCallbackSeries {
public:
  template <class R, class Body> R Run(R neutral, Body&& body) noexcept {
    if (m_failed) {
      return neutral;
    }
    return GuardCallback(neutral, [&]() -> R {
      try {
        return std::forward<Body>(body)();
      } catch (...) {
        m_failed = true;
        throw;
      }
    });
  }
  bool Failed() const { return m_failed; }

private:
  bool m_failed = false;
};

// The comparison that the framework's item sorts take (data of the first
// item, data of the second, the caller's data): a plain function rather than
// a system callback, as the sort runs it under a TCallbackSeries and its
// first failure leaves the sort.
using TItemCompare = int (*)(LPARAM data1, LPARAM data2, LPARAM data);

// One guarded sort: the system calls Compare with Param() as its data. A
// sort marks its start with a TKeptDuringCall and rethrows once back.
struct UVELLE_API TGuardedSort {
  TGuardedSort(TItemCompare compare, LPARAM data) : Function(compare), Data(data) {}
  static int CALLBACK Compare(LPARAM data1, LPARAM data2, LPARAM sort);
  LPARAM Param() { return reinterpret_cast<LPARAM>(this); }

  TItemCompare Function;
  LPARAM Data;
  TCallbackSeries Guard;
};

#endif
