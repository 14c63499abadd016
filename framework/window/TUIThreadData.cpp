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

// One reset per floor that keeps per-thread state.
constexpr int kMaxRecordEndResets = 16;
thread_local void (*tRecordEndResets[kMaxRecordEndResets])() = {};
thread_local int tRecordEndResetCount = 0;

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

void AtThreadRecordEnd(void (*reset)()) {
  if (reset && tRecordEndResetCount < kMaxRecordEndResets) {
    tRecordEndResets[tRecordEndResetCount++] = reset;
  }
}

void DestroyUIThreadData() {
  // A reset may read the record, which still stands; it may not register.
  while (tRecordEndResetCount > 0) {
    tRecordEndResets[--tRecordEndResetCount]();
  }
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

bool HasDocManager() {
  TUIThreadData* const data = GetUIThreadData();
  return data && data->DocManager;
}

TUIThreadData* GetMainThreadData() {
  return static_cast<TUIThreadData*>(GetMainThreadCore());
}

HWND GetDesktopHandle() {
  static HWND const desktop = GetDesktopWindow();
  return desktop;
}
