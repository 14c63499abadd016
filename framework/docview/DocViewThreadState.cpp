/*
 * Fetches the calling thread's state from the floor's per-thread storage.
 */
#include "framework/docview/DocViewThreadState.h"

#include "framework/window/FloorThreadState.h"

TDocViewThreadState* GetDocViewThreadState() {
  return TFloorThreadState<TDocViewThreadState>::Get();
}
