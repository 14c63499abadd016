#include "framework/gadgets/GadgetsThreadState.h"

#include "framework/window/TUIThreadData.h"

namespace {

thread_local TGadgetsThreadState tState;
thread_local bool tResetRegistered = false;

void ResetState() {
  tState = TGadgetsThreadState();
  tResetRegistered = false;
}

} // namespace

TGadgetsThreadState* GetGadgetsThreadState() {
  if (GetUIThreadData() == nullptr) {
    return nullptr;
  }
  if (!tResetRegistered) {
    tResetRegistered = true;
    AtThreadRecordEnd(&ResetState);
  }
  return &tState;
}
