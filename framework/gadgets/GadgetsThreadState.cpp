/*
 * Finds the calling thread's gadget state through the library's per-thread store.
 */
#include "framework/gadgets/GadgetsThreadState.h"

#include "framework/window/FloorThreadState.h"

TGadgetsThreadState* GetGadgetsThreadState() {
  return TFloorThreadState<TGadgetsThreadState>::Get();
}
