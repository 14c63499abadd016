/*
 * Hands the lookup to TFloorThreadState, instantiated for the menus' state type.
 */
#include "framework/menus/MenusThreadState.h"

#include "framework/window/FloorThreadState.h"

TMenusThreadState* GetMenusThreadState() {
  return TFloorThreadState<TMenusThreadState>::Get();
}
