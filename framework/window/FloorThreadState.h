// The per-thread state of one floor above the window core: a thread_local of
// the floor's own, reached only while the thread has a framework record and
// reset when that record ends (AtThreadRecordEnd). Included by the one source
// of each floor that defines its getter, so each state lives in one module.
#ifndef FRAMEWORK_WINDOW_FLOORTHREADSTATE_H
#define FRAMEWORK_WINDOW_FLOORTHREADSTATE_H

#include "framework/window/TUIThreadData.h"

template <class TState> class TFloorThreadState {
public:
  // The calling thread's state, null when the thread has no framework record.
  static TState* Get() {
    if (GetUIThreadData() == nullptr) {
      return nullptr;
    }
    if (!ResetRegistered) {
      ResetRegistered = true;
      AtThreadRecordEnd(&Reset);
    }
    return &State;
  }

private:
  static void Reset() {
    State = TState();
    ResetRegistered = false;
  }

  static thread_local TState State;
  static thread_local bool ResetRegistered;
};

template <class TState> thread_local TState TFloorThreadState<TState>::State;
template <class TState> thread_local bool TFloorThreadState<TState>::ResetRegistered = false;

#endif
