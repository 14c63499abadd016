#include "framework/frames/FramesThreadState.h"

#include "framework/window/TUIThreadData.h"

namespace {

thread_local TFramesThreadState tState;
thread_local bool tResetRegistered = false;

void ResetState() {
  tState = TFramesThreadState();
  tResetRegistered = false;
}

} // namespace

TFramesThreadState* GetFramesThreadState() {
  if (GetUIThreadData() == nullptr) {
    return nullptr;
  }
  if (!tResetRegistered) {
    tResetRegistered = true;
    AtThreadRecordEnd(&ResetState);
  }
  return &tState;
}
