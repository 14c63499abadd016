#include "framework/menus/MenusThreadState.h"

#include "framework/window/TUIThreadData.h"

namespace {

thread_local TMenusThreadState tState;
thread_local bool tResetRegistered = false;

void ResetState() {
  tState = TMenusThreadState();
  tResetRegistered = false;
}

} // namespace

TMenusThreadState* GetMenusThreadState() {
  if (GetUIThreadData() == nullptr) {
    return nullptr;
  }
  if (!tResetRegistered) {
    tResetRegistered = true;
    AtThreadRecordEnd(&ResetState);
  }
  return &tState;
}
