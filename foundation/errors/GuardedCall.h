// The one guard of the library's boundaries: thread entries, window procedures
// and callbacks of the system. No exception may unwind through the system's
// frames there, so GuardedCall runs the body, catches every kind of exception,
// turns it into a TException and hands it on: by default posted as a copy to
// the registered post window or the main thread (as posting-mode raising does),
// or kept in a TFailureSlot that the owner reads at its next call.
#ifndef FOUNDATION_ERRORS_GUARDEDCALL_H
#define FOUNDATION_ERRORS_GUARDEDCALL_H

#include "foundation/BascorApi.h"
#include "foundation/errors/TException.h"
#include "foundation/sync/TCriticalSection.h"

#include <atomic>
#include <utility>

// The text of a failure that carries none of its own (a bare integer thrown,
// or an exception of an unknown kind).
BASCOR_API extern char const kUnknownFailureText[];

// The exception in flight as a TException: the library's exceptions as they
// are (an AException by its why text), std::bad_alloc as "Out of memory",
// other standard exceptions by what(), a thrown text pointer by its text and
// anything else by kUnknownFailureText. Call only inside a catch handler.
BASCOR_API TException CurrentFailure();

// The default hand-on: a posted copy to the registered post window, else to
// the main thread, which shows it.
struct BASCOR_API TPostFailure {
  void operator()(TException const& failure) const;
};

// A failure kept for its owner, who rethrows it at its next call on its own
// thread. The first failure stored is kept until it is taken; any thread may
// store.
class BASCOR_API TFailureSlot {
public:
  TFailureSlot();
  ~TFailureSlot();
  TFailureSlot(TFailureSlot const&) = delete;
  TFailureSlot& operator=(TFailureSlot const&) = delete;

  void operator()(TException const& failure);
  bool HasFailure() const { return m_has.load(std::memory_order_acquire); }
  // Throws the kept failure and forgets it; returns when there is none.
  void RethrowIfAny();
  void Clear();

private:
  TCriticalSection m_lock;
  std::atomic<bool> m_has;
  TException* m_failure;
};

// Hands the exception in flight to handOn; a hand-on that fails in turn (no
// memory left to copy the failure) has nobody left to tell. Call only inside
// a catch handler.
template <class HandOn> void HandOnCurrentFailure(HandOn&& handOn) {
  try {
    handOn(CurrentFailure());
  } catch (...) {
    // Nothing is left to carry the failure; the boundary must still hold.
  }
}

// body() with every exception caught at the boundary: its result, or fallback
// after the failure went to handOn.
template <class R, class Body, class HandOn>
R GuardedCall(R fallback, Body&& body, HandOn&& handOn) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    HandOnCurrentFailure(std::forward<HandOn>(handOn));
    return fallback;
  }
}

template <class R, class Body> R GuardedCall(R fallback, Body&& body) {
  return GuardedCall(fallback, std::forward<Body>(body), TPostFailure());
}

#endif
