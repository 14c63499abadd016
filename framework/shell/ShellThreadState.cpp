#include "framework/shell/ShellThreadState.h"

#include "framework/window/TUIThreadData.h"

namespace {

thread_local TShellThreadState tState;
thread_local bool tResetRegistered = false;

void ResetState() {
  tState = TShellThreadState();
  tResetRegistered = false;
}

} // namespace

TShellThreadState* GetShellThreadState() {
  if (GetUIThreadData() == nullptr) {
    return nullptr;
  }
  if (!tResetRegistered) {
    tResetRegistered = true;
    AtThreadRecordEnd(&ResetState);
  }
  return &tState;
}
