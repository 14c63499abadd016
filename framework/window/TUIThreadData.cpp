#include "framework/window/TUIThreadData.h"

#include "foundation/system/TModule.h"
#include "framework/window/TEarlyInitInfo.h"

namespace {

// The loading thread's record, made by the library's static construction
// under the loader lock.
struct TMainThreadRecord {
  TMainThreadRecord() { CreateUIThreadData(); }
} gMainThreadRecord;

} // namespace

namespace {

TEarlyInitInfo* gEarlyInitInfo = nullptr;

} // namespace

TEarlyInitInfo* GetEarlyInitInfo() {
  return gEarlyInitInfo;
}

void SetEarlyInitInfo(TEarlyInitInfo* info) {
  gEarlyInitInfo = info;
}

TUIThreadData::TUIThreadData() = default;
TUIThreadData::~TUIThreadData() = default;

TUIThreadData* GetUIThreadData() {
  // Every record in the slot is made here.
  return static_cast<TUIThreadData*>(GetUIThreadCore());
}

TUIThreadData* CreateUIThreadData() {
  auto* const data = new TUIThreadData;
  SetUIThreadCore(data);
  if (GetUIThreadCore() != data) {
    delete data;
    return nullptr;
  }
  return data;
}

void DestroyUIThreadData() {
  delete GetUIThreadData();
  SetUIThreadCore(nullptr);
}

void EnableHints(bool enable) {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->HintsEnabled = enable;
  }
}

TApplication* ThreadApplication() {
  TUIThreadData* const data = GetUIThreadData();
  return data ? data->Application : nullptr;
}

TDocManager* DocManager() {
  TUIThreadData* const data = GetUIThreadData();
  return data ? data->DocManager : nullptr;
}

TUIThreadData* GetMainThreadData() {
  return static_cast<TUIThreadData*>(GetMainThreadCore());
}

HWND GetDesktopHandle() {
  static HWND const desktop = GetDesktopWindow();
  return desktop;
}
