#include "framework/window/TApplication.h"

#include "framework/window/TWindow.h"
#include "framework/window/UvelleMessageBox.h"

namespace {

HINSTANCE InstanceOfThread() {
  TUIThreadData* const data = GetUIThreadData();
  return data && data->Instance ? data->Instance : GetModuleHandleA(nullptr);
}

void DeleteOwnedModules(TUIThreadData& data) {
  if (!data.CommonRscNotOwned) {
    if (GetGlobalCommonRsc() == data.CommonRsc) {
      SetGlobalCommonRsc(nullptr);
    }
    delete data.CommonRsc;
  }
  data.CommonRsc = nullptr;
  if (!data.LocalizedRscNotOwned) {
    if (GetGlobalLocalizedRsc() == data.LocalizedRsc) {
      SetGlobalLocalizedRsc(nullptr);
    }
    delete data.LocalizedRsc;
  }
  data.LocalizedRsc = nullptr;
}

} // namespace

DEFINE_RESPONSE_TABLE(TApplication)
EV_COMMAND(kCmExit, CmExit), END_RESPONSE_TABLE;

TApplication::TApplication(char const* name, TModule*& globalModule, bool mainThread)
    : TModule(name, InstanceOfThread(), nullptr), CurrentEvent{nullptr, 0, 0, 0},
      ThreadId(GetCurrentThreadId()), MainThread(mainThread), GlobalModule(&globalModule) {
  globalModule = this;
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->Application = this;
  }
}

TApplication::~TApplication() {
  if (TUIThreadData* const data = GetUIThreadData()) {
    if (data->Application == this) {
      data->Application = nullptr;
      DeleteOwnedModules(*data);
    }
  }
  if (*GlobalModule == this) {
    *GlobalModule = nullptr;
  }
}

bool TApplication::OnCommand(int) {
  return false;
}

bool TApplication::OnCommandEnable(TCommandEnabler&) {
  return false;
}

int TApplication::MessageBoxA(HWND owner, char const* text, char const* caption, unsigned type) {
  if (owner == nullptr && (type & MB_SYSTEMMODAL) == 0) {
    type |= MB_TASKMODAL;
  }
  return UvelleMessageBox(owner, text, caption ? caption : GetName(), type);
}

TWindow* TApplication::GetWindowPtr(HWND handle) const {
  return ::GetWindowPtr(handle, this);
}

// The main window arrives with the frame windows; until one exists there is
// nothing to close.
void TApplication::CmExit() {}
