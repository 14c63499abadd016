#include "framework/window/TUIThreadData.h"

#include "foundation/system/TModule.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

TModule* gModule = nullptr;

namespace {

TModule* gGlobalCommonRsc = nullptr;
TModule* gGlobalLocalizedRsc = nullptr;

// Built while the loader lock is held: it takes the slot and the loading
// thread's record and nothing else; the modules and the desktop handle are
// taken on first use.
struct TLibraryState {
  TLibraryState() {
    InitializeCriticalSection(&Lock);
    TlsIndex = TlsAlloc();
    MainThreadData = CreateUIThreadData();
    MainThreadId = GetCurrentThreadId();
  }
  ~TLibraryState() {
    if (TlsIndex != TLS_OUT_OF_INDEXES) {
      TlsFree(TlsIndex);
      TlsIndex = TLS_OUT_OF_INDEXES;
    }
    DeleteCriticalSection(&Lock);
  }
  TLibraryState(TLibraryState const&) = delete;
  TLibraryState& operator=(TLibraryState const&) = delete;

  void* GraphicsData = nullptr;
  int GraphicsUseCount = 0;
  TUIThreadData* MainThreadData = nullptr;
  DWORD MainThreadId = 0;
  CRITICAL_SECTION Lock;
  void* GlyphMask = nullptr;
  DWORD TlsIndex = TLS_OUT_OF_INDEXES;
};

TLibraryState gState;

} // namespace

TUIThreadData::TUIThreadData() = default;
TUIThreadData::~TUIThreadData() = default;

TUIThreadData* GetUIThreadData() {
  if (gState.TlsIndex == TLS_OUT_OF_INDEXES) {
    return nullptr;
  }
  return static_cast<TUIThreadData*>(TlsGetValue(gState.TlsIndex));
}

TUIThreadData* CreateUIThreadData() {
  if (gState.TlsIndex == TLS_OUT_OF_INDEXES) {
    return nullptr;
  }
  auto* const data = new TUIThreadData;
  TlsSetValue(gState.TlsIndex, data);
  return data;
}

void DestroyUIThreadData() {
  TUIThreadData* const data = GetUIThreadData();
  if (data == gState.MainThreadData) {
    gState.MainThreadData = nullptr;
  }
  delete data;
  if (gState.TlsIndex != TLS_OUT_OF_INDEXES) {
    TlsSetValue(gState.TlsIndex, nullptr);
  }
}

TModule* GetCommonRsc() {
  TUIThreadData* const data = GetUIThreadData();
  return data ? data->CommonRsc : nullptr;
}

TModule* GetLocalizedRsc() {
  TUIThreadData* const data = GetUIThreadData();
  return data ? data->LocalizedRsc : nullptr;
}

void SetCommonRsc(TModule* module, bool owned) {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->CommonRsc = module;
    data->CommonRscNotOwned = !owned;
  }
}

void SetLocalizedRsc(TModule* module, bool owned) {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->LocalizedRsc = module;
    data->LocalizedRscNotOwned = !owned;
  }
}

TModule* GetGlobalCommonRsc() {
  return gGlobalCommonRsc;
}
TModule* GetGlobalLocalizedRsc() {
  return gGlobalLocalizedRsc;
}
void SetGlobalCommonRsc(TModule* module) {
  gGlobalCommonRsc = module;
}
void SetGlobalLocalizedRsc(TModule* module) {
  gGlobalLocalizedRsc = module;
}

void EnableHints(bool enable) {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->HintsEnabled = enable;
  }
}

TDocManager* DocManager() {
  TUIThreadData* const data = GetUIThreadData();
  return data ? data->DocManager : nullptr;
}

TArray<TPoint>& GetThreadPointArray(int which) {
  TUIThreadData* const data = GetUIThreadData();
  return which == 0 ? data->PointArray0 : data->PointArray1;
}

TArray<int>& GetThreadIntArray(int which) {
  TUIThreadData* const data = GetUIThreadData();
  return which == 0 ? data->IntArray0 : data->IntArray1;
}

TArray<POLYTEXTA>& GetThreadPolyTextArray() {
  return GetUIThreadData()->PolyTextArray;
}

TModule* GetDefModule() {
  static TModule module(nullptr, GetModuleHandleA(nullptr));
  return &module;
}

TModule* GetUvelleModule() {
  static TModule module(nullptr, reinterpret_cast<HINSTANCE>(&__ImageBase));
  return &module;
}

DWORD GetMainThreadId() {
  return gState.MainThreadId;
}
TUIThreadData* GetMainThreadData() {
  return gState.MainThreadData;
}

HWND GetDesktopHandle() {
  static HWND const desktop = GetDesktopWindow();
  return desktop;
}

CRITICAL_SECTION& GetUvelleLock() {
  return gState.Lock;
}
