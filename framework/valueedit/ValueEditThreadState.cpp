#include "framework/valueedit/ValueEditThreadState.h"

#include "framework/window/TUIThreadData.h"

namespace {

thread_local TValueEditThreadState tState;
thread_local bool tResetRegistered = false;

void ResetState() {
  tState = TValueEditThreadState();
  tResetRegistered = false;
}

} // namespace

TValueEditThreadState* GetValueEditThreadState() {
  if (GetUIThreadData() == nullptr) {
    return nullptr;
  }
  if (!tResetRegistered) {
    tResetRegistered = true;
    AtThreadRecordEnd(&ResetState);
  }
  return &tState;
}
