// The frames' per-thread state: the thread's docking set-up manager.
// Kept in the library's thread-local storage rather than in the framework
// record: null on a thread without a record, and reset when the record ends.
#ifndef FRAMEWORK_FRAMES_FRAMESTHREADSTATE_H
#define FRAMEWORK_FRAMES_FRAMESTHREADSTATE_H

#include "framework/UvelleApi.h"

#include <windows.h>

class TDockingSetupManager;

struct UVELLE_API TFramesThreadState {
  TDockingSetupManager* DockingSetupManager = nullptr;
};

// The calling thread's state, null when the thread has no framework record.
UVELLE_API TFramesThreadState* GetFramesThreadState();

#endif
