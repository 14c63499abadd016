#include "framework/dialogs/DialogsThreadState.h"

#include "framework/window/TUIThreadData.h"

namespace {

thread_local TDialogsThreadState tState;
thread_local bool tResetRegistered = false;

void ResetState() {
  tState = TDialogsThreadState();
  tResetRegistered = false;
}

} // namespace

TDialogsThreadState* GetDialogsThreadState() {
  if (GetUIThreadData() == nullptr) {
    return nullptr;
  }
  if (!tResetRegistered) {
    tResetRegistered = true;
    AtThreadRecordEnd(&ResetState);
  }
  return &tState;
}
