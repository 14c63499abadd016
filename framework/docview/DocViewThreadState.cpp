#include "framework/docview/DocViewThreadState.h"

#include "framework/window/TUIThreadData.h"

namespace {

thread_local TDocViewThreadState tState;
thread_local bool tResetRegistered = false;

void ResetState() {
  tState = TDocViewThreadState();
  tResetRegistered = false;
}

} // namespace

TDocViewThreadState* GetDocViewThreadState() {
  if (GetUIThreadData() == nullptr) {
    return nullptr;
  }
  if (!tResetRegistered) {
    tResetRegistered = true;
    AtThreadRecordEnd(&ResetState);
  }
  return &tState;
}
