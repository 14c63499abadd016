#include "framework/controls/ControlsThreadState.h"

#include "framework/window/TUIThreadData.h"

namespace {

thread_local TControlsThreadState tState;
thread_local bool tResetRegistered = false;

void ResetState() {
  tState = TControlsThreadState();
  tResetRegistered = false;
}

} // namespace

TControlsThreadState* GetControlsThreadState() {
  if (GetUIThreadData() == nullptr) {
    return nullptr;
  }
  if (!tResetRegistered) {
    tResetRegistered = true;
    AtThreadRecordEnd(&ResetState);
  }
  return &tState;
}
