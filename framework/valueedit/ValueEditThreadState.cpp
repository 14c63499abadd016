/*
 * Fetches the value editors' state for the calling thread.
 */
#include "framework/valueedit/ValueEditThreadState.h"

#include "framework/window/FloorThreadState.h"

TValueEditThreadState* GetValueEditThreadState() {
  return TFloorThreadState<TValueEditThreadState>::Get();
}
