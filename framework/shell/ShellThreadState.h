// The shell's per-thread state: whether the main frame's preferences were
// loaded and saved.
// Kept in the library's thread-local storage rather than in the framework
// record: null on a thread without a record, and reset when the record ends.
#ifndef FRAMEWORK_SHELL_SHELLTHREADSTATE_H
#define FRAMEWORK_SHELL_SHELLTHREADSTATE_H

#include "framework/UvelleApi.h"

#include <windows.h>

struct UVELLE_API TShellThreadState {
  bool MainFramePrefsLoaded = false;
  bool MainFramePrefsSaved = false;
};

// The calling thread's state, null when the thread has no framework record.
UVELLE_API TShellThreadState* GetShellThreadState();

#endif
