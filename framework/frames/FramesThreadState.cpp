/*
 * Ties the frames' state type to the shared per-thread storage.
 */
#include "framework/frames/FramesThreadState.h"

#include "framework/window/FloorThreadState.h"

TFramesThreadState* GetFramesThreadState() {
  return TFloorThreadState<TFramesThreadState>::Get();
}
