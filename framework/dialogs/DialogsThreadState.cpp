/*
 * Fetches the dialogs' state from the framework's per-thread storage.
 */
#include "framework/dialogs/DialogsThreadState.h"

#include "framework/window/FloorThreadState.h"

TDialogsThreadState* GetDialogsThreadState() {
  return TFloorThreadState<TDialogsThreadState>::Get();
}
