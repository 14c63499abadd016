// The value editors' per-thread state: the wheel turns a spin edit has not yet
// used, and the layout mark.
// Kept in the library's thread-local storage rather than in the framework
// record: null on a thread without a record, and reset when the record ends.
#ifndef FRAMEWORK_VALUEEDIT_VALUEEDITTHREADSTATE_H
#define FRAMEWORK_VALUEEDIT_VALUEEDITTHREADSTATE_H

#include "framework/UvelleApi.h"

#include <windows.h>

struct UVELLE_API TValueEditThreadState {
  int MouseWheelRemainder = 0;
  bool LayoutMark = false;
};

// The calling thread's state, null when the thread has no framework record.
UVELLE_API TValueEditThreadState* GetValueEditThreadState();

#endif
