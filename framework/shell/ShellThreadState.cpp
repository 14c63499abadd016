/*
 * Fetches the calling thread's shell state through the TFloorThreadState template.
 */
#include "framework/shell/ShellThreadState.h"

#include "framework/window/FloorThreadState.h"

TShellThreadState* GetShellThreadState() {
  return TFloorThreadState<TShellThreadState>::Get();
}
