// The document manager's per-thread state: whether the application is still
// starting.
// Kept in the library's thread-local storage rather than in the framework
// record: null on a thread without a record, and reset when the record ends.
#ifndef FRAMEWORK_DOCVIEW_DOCVIEWTHREADSTATE_H
#define FRAMEWORK_DOCVIEW_DOCVIEWTHREADSTATE_H

#include "framework/UvelleApi.h"

#include <windows.h>

struct UVELLE_API TDocViewThreadState {
  bool ApplicationStarting = false;
};

// The calling thread's state, null when the thread has no framework record.
UVELLE_API TDocViewThreadState* GetDocViewThreadState();

#endif
