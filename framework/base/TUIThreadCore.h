// The core of the framework's per-thread record: what every floor reads
// without knowing a window (the resource modules, the drawing work arrays, the
// failures that callbacks keep) and the library's state around it (the
// record's slot, the main thread, the library lock). The window core's record
// (window/TUIThreadData.h) derives from it and fills the slot.
#ifndef FRAMEWORK_BASE_TUITHREADCORE_H
#define FRAMEWORK_BASE_TUITHREADCORE_H

#include "foundation/core/Geometry.h"
#include "foundation/core/TArray.h"
#include "framework/UvelleApi.h"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <vector>

class TModule;

struct UVELLE_API TUIThreadCore {
  TUIThreadCore();
  ~TUIThreadCore();
  TUIThreadCore(TUIThreadCore const&) = delete;
  TUIThreadCore& operator=(TUIThreadCore const&) = delete;

  TModule* LocalizedRsc = nullptr;
  TModule* CommonRsc = nullptr;
  bool CommonRscNotOwned = false;
  bool LocalizedRscNotOwned = false;
  bool UseColorCursors = false;
  TArray<TPoint> PointArray0{40, 40};
  TArray<TPoint> PointArray1{40, 40};
  TArray<int> IntArray0{40, 100};
  TArray<int> IntArray1{40, 100};
  TArray<POLYTEXTA> PolyTextArray{20, 20};

  // Failures that framework callbacks caught on this thread, oldest first,
  // each with the order in which it first happened; kept until the framework
  // call or the message loop that they belong to rethrows them
  // (CallbackGuard.h).
  struct TKeptFailure {
    std::exception_ptr Failure;
    std::uint64_t Order;
  };
  std::vector<TKeptFailure> KeptFailures;
  // Orders handed out so far; the last failure rethrown from the queue and
  // its order, so that a guard further out keeps it in its old place.
  std::uint64_t FailureOrders = 0;
  std::exception_ptr LastRethrown;
  std::uint64_t LastRethrownOrder = 0;
  // Framework calls and loops open on this thread that rethrow what is kept.
  int OpenCalls = 0;
};

// The calling thread's record, null when it has none.
UVELLE_API TUIThreadCore* GetUIThreadCore();
// Stores the calling thread's record in the slot (null clears it); the first
// record stored is the main thread's. The window core makes and ends records.
UVELLE_API void SetUIThreadCore(TUIThreadCore* core);
UVELLE_API TUIThreadCore* GetMainThreadCore();
UVELLE_API DWORD GetMainThreadId();

UVELLE_API TModule* GetCommonRsc();
UVELLE_API TModule* GetLocalizedRsc();
// owned: the application's destruction deletes the module.
UVELLE_API void SetCommonRsc(TModule* module, bool owned);
UVELLE_API void SetLocalizedRsc(TModule* module, bool owned);
UVELLE_API TModule* GetGlobalCommonRsc();
UVELLE_API TModule* GetGlobalLocalizedRsc();
UVELLE_API void SetGlobalCommonRsc(TModule* module);
UVELLE_API void SetGlobalLocalizedRsc(TModule* module);

// Work arrays of the device contexts: 0 gives the first point array, any other
// value the second.
UVELLE_API TArray<TPoint>& GetThreadPointArray(int which);
UVELLE_API TArray<int>& GetThreadIntArray(int which = 0);
UVELLE_API TArray<POLYTEXTA>& GetThreadPolyTextArray();

// A module without name on the process's executable, not on this library.
UVELLE_API TModule* GetDefModule();
// This library's own module: its string table.
UVELLE_API TModule* GetUvelleModule();
// The library lock: guards the shared painting resources of button faces.
UVELLE_API CRITICAL_SECTION& GetUvelleLock();

// The global application module: the first application object stores itself
// here; framework exceptions look their texts up in it.
UVELLE_API extern TModule* gModule;

#endif
