/*
 * Keeps the calling thread's record in a thread-local slot and, around it, the state that all
 * threads share: the slot's index, the library lock, the main thread's id and record, and the
 * global resource modules. The first call that reaches State() builds that state. SetUIThreadCore
 * has to fill the slot first: without a record the resource getters answer null and their setters
 * change nothing, while the work-array getters need one.
 */
#include "framework/base/TUIThreadCore.h"

#include "foundation/system/TModule.h"

// The linker defines this symbol at the start of the module it links, so its address serves as
// that module's HINSTANCE.
extern "C" IMAGE_DOS_HEADER __ImageBase;

TModule* gModule = nullptr;

namespace {

TModule* gGlobalCommonRsc = nullptr;
TModule* gGlobalLocalizedRsc = nullptr;

// Built on first use, which is the library's static construction under the
// loader lock (the window core makes the loading thread's record there): it
// takes the slot and the lock and nothing else.
struct TLibraryState {
  TLibraryState() {
    InitializeCriticalSection(&Lock);
    TlsIndex = TlsAlloc();
    // Takes the id of whichever thread first reaches State(), so that has to be the main thread.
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

  TUIThreadCore* MainThreadCore = nullptr;
  bool MainThreadCoreSet = false;
  DWORD MainThreadId = 0;
  CRITICAL_SECTION Lock;
  DWORD TlsIndex = TLS_OUT_OF_INDEXES;
};

TLibraryState& State() {
  static TLibraryState state;
  return state;
}

} // namespace

TUIThreadCore::TUIThreadCore() = default;
TUIThreadCore::~TUIThreadCore() {
  // MainThreadCoreSet stays true, so a record stored later never becomes the main thread's. The
  // slot itself is cleared by SetUIThreadCore(nullptr), not here.
  if (State().MainThreadCore == this) {
    State().MainThreadCore = nullptr;
  }
}

TUIThreadCore* GetUIThreadCore() {
  TLibraryState& state = State();
  // TlsAlloc answers this value on failure; every thread then counts as having no record.
  if (state.TlsIndex == TLS_OUT_OF_INDEXES) {
    return nullptr;
  }
  return static_cast<TUIThreadCore*>(TlsGetValue(state.TlsIndex));
}

void SetUIThreadCore(TUIThreadCore* core) {
  TLibraryState& state = State();
  if (state.TlsIndex == TLS_OUT_OF_INDEXES) {
    return;
  }
  if (core != nullptr && !state.MainThreadCoreSet) {
    state.MainThreadCore = core;
    state.MainThreadCoreSet = true;
  }
  TlsSetValue(state.TlsIndex, core);
}

TUIThreadCore* GetMainThreadCore() {
  return State().MainThreadCore;
}

DWORD GetMainThreadId() {
  return State().MainThreadId;
}

CRITICAL_SECTION& GetUvelleLock() {
  return State().Lock;
}

TModule* GetCommonRsc() {
  TUIThreadCore* const core = GetUIThreadCore();
  return core ? core->CommonRsc : nullptr;
}

TModule* GetLocalizedRsc() {
  TUIThreadCore* const core = GetUIThreadCore();
  return core ? core->LocalizedRsc : nullptr;
}

void SetCommonRsc(TModule* module, bool owned) {
  // The module set before is replaced, not deleted. The flag holds the opposite of owned: true
  // stores false.
  if (TUIThreadCore* const core = GetUIThreadCore()) {
    core->CommonRsc = module;
    core->CommonRscNotOwned = !owned;
  }
}

void SetLocalizedRsc(TModule* module, bool owned) {
  if (TUIThreadCore* const core = GetUIThreadCore()) {
    core->LocalizedRsc = module;
    core->LocalizedRscNotOwned = !owned;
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

TArray<TPoint>& GetThreadPointArray(int which) {
  TUIThreadCore* const core = GetUIThreadCore();
  return which == 0 ? core->PointArray0 : core->PointArray1;
}

TArray<int>& GetThreadIntArray(int which) {
  TUIThreadCore* const core = GetUIThreadCore();
  return which == 0 ? core->IntArray0 : core->IntArray1;
}

TArray<POLYTEXTA>& GetThreadPolyTextArray() {
  return GetUIThreadCore()->PolyTextArray;
}

TModule* GetDefModule() {
  static TModule module(nullptr, GetModuleHandleA(nullptr));
  return &module;
}

TModule* GetUvelleModule() {
  static TModule module(nullptr, reinterpret_cast<HINSTANCE>(&__ImageBase));
  return &module;
}
