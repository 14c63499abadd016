// The gadgets' per-thread state: the input that asks a progress bar to stop,
// the stop itself, the menu button's last press and whether the docking set-up
// listens to the gadgets.
// Kept in the library's thread-local storage rather than in the framework
// record: null on a thread without a record, and reset when the record ends.
#ifndef FRAMEWORK_GADGETS_GADGETSTHREADSTATE_H
#define FRAMEWORK_GADGETS_GADGETSTHREADSTATE_H

#include "framework/UvelleApi.h"

#include <windows.h>

struct UVELLE_API TGadgetsThreadState {
  // Input seen by the application's message filter while a progress runs.
  bool EscapePressed = false;
  bool LeftButtonPressed = false;
  bool RightButtonPressed = false;
  bool UserCancelled = false;
  DWORD LastMenuButtonPress = 0;
  // Set while the thread has a docking set-up manager (frames/), which the
  // gadgets tell of their actions.
  bool DockingSetupRunning = false;
};

// The calling thread's state, null when the thread has no framework record.
UVELLE_API TGadgetsThreadState* GetGadgetsThreadState();

#endif
