/*
 * Hands out the calling thread's controls state through a per-thread template.
 */
#include "framework/controls/ControlsThreadState.h"

#include "framework/window/FloorThreadState.h"

TControlsThreadState* GetControlsThreadState() {
  return TFloorThreadState<TControlsThreadState>::Get();
}
