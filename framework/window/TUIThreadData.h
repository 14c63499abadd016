// The framework's per-thread record and the library's state. Only the thread
// that loads the library (the program's user-interface thread) and message
// threads made without the main-thread flag have a record; elsewhere the slot
// holds null and the window code does nothing.
#ifndef FRAMEWORK_WINDOW_TUITHREADDATA_H
#define FRAMEWORK_WINDOW_TUITHREADDATA_H

#include "foundation/core/Geometry.h"
#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/window/TEventHandler.h"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <vector>

class TApplication;
class TDialog;
class TDocManager;
class TDockingSetupManager;
class TEarlyInitInfo;
struct TGdiThreadState;
class TMemoryMappedFile;
struct TModalFrame;
class TModule;
class TPopupText;
class TTooltip;
class TWindow;
class SplashWindow;

// Called before a speed menu is tracked; bypass asks to leave the items' key
// shortcut texts as they are.
using TPreMenuTrackingCallback = void (*)(HMENU menu, bool bypass);
// Names the key shortcut of a command; false when it has none.
using TKeyShortcutNameFinder = bool (*)(int command, TString<char>* name);

// One slot of the window-message dispatch cache: the window, the entry found
// for the message (null for a remembered miss) and the distance from the
// window object to the part that owns the entry.
struct TDispatchCacheEntry {
  std::uint32_t UniqueId;
  TGenericTableEntry const* Entry;
  std::uint32_t Msg;
  std::int32_t ObjectOffset;
};

constexpr int kDispatchCacheSize = 31;

struct UVELLE_API TUIThreadData {
  TUIThreadData();
  ~TUIThreadData();
  TUIThreadData(TUIThreadData const&) = delete;
  TUIThreadData& operator=(TUIThreadData const&) = delete;

  TDockingSetupManager* DockingSetupManager = nullptr;
  UINT WindowPtrMessage = 0;
  TModule* LocalizedRsc = nullptr;
  TModule* CommonRsc = nullptr;
  bool CommonRscNotOwned = false;
  bool LocalizedRscNotOwned = false;
  TWindow* CreationWindow = nullptr;
  bool InputBlocked = false;
  bool EscapePressed = false;
  bool LeftButtonPressed = false;
  bool RightButtonPressed = false;
  bool UserCancelled = false;
  TApplication* Application = nullptr;
  HWND SkipPreProcessFocus = nullptr;
  TWindow* FocusedPopupControl = nullptr;
  TDialog* CreatingDialog = nullptr;
  TDocManager* DocManager = nullptr;
  TMemoryMappedFile* StringFileMapping = nullptr;
  bool ApplicationStarting = false;
  bool NoMdiTabs = false;
  bool SlipCloseBox = false;
  int LanguageId = 0;
  bool UseColorCursors = false;
  int BackupMode = 4;
  TEarlyInitInfo* EarlyInitInfo = nullptr;
  bool HintsEnabled = false;
  TPopupText* CurrentPopupText = nullptr;
  TTooltip* CurrentTooltip = nullptr;
  int MouseWheelRemainder = 0;
  // Where a fader's thumb was grabbed, relative to its top-left corner.
  TPoint SliderGrabOffset;
  TDispatchCacheEntry DispatchCache[kDispatchCacheSize] = {};
  bool DispatchCacheEnabled = true;
  bool SpeedMenuRunning = false;
  TPreMenuTrackingCallback PreMenuTrackingCallback = nullptr;
  TKeyShortcutNameFinder KeyShortcutNameFinder = nullptr;
  SplashWindow* Splash = nullptr;
  UINT SetRgbColorMessage = 0;
  int NativeSliderMode = 0;
  int NativeGaugeMode = 0;
  int TreeNodeTextSize = 260;
  HINSTANCE Instance = nullptr;
  HINSTANCE PrevInstance = nullptr;
  int CmdShow = 0;
  TWindow* CaptureWindow = nullptr;
  bool MainFrameIdleUpdate = false;
  bool ScrollerAdjusting = false;
  int ChildIndexCounter = 0;
  TModalFrame* ModalFrame = nullptr;
  bool MainFramePrefsLoaded = false;
  bool MainFramePrefsSaved = false;
  bool SplashEnding = false;
  bool CancelConfirmationFound = false;
  DWORD LastMenuButtonPress = 0;
  bool PageCheckOnTabChange = false;
  int RunningModalDialogs = 0;
  bool LayoutMark = false;
  TWindow* AutoClosePopup = nullptr;
  bool AutoClosePopupVisited = false;
  bool AutoClosePopupUsed = false;
  UINT_PTR AutoClosePopupTimer = 0;
  TArray<TPoint> PointArray0{40, 40};
  TArray<TPoint> PointArray1{40, 40};
  TArray<int> IntArray0{40, 100};
  TArray<int> IntArray1{40, 100};
  TArray<POLYTEXTA> PolyTextArray{20, 20};

  // The graphics state (handle table, caches, pools) made by the graphics
  // start-up of the main UI thread.
  TGdiThreadState* Gdi = nullptr;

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
UVELLE_API TUIThreadData* GetUIThreadData();
// Makes a record for the calling thread (a message thread of its own) and
// stores it in the slot; destroys it and clears the slot.
UVELLE_API TUIThreadData* CreateUIThreadData();
UVELLE_API void DestroyUIThreadData();

UVELLE_API TModule* GetCommonRsc();
UVELLE_API TModule* GetLocalizedRsc();
// owned: the application's destruction deletes the module.
UVELLE_API void SetCommonRsc(TModule* module, bool owned);
UVELLE_API void SetLocalizedRsc(TModule* module, bool owned);
UVELLE_API TModule* GetGlobalCommonRsc();
UVELLE_API TModule* GetGlobalLocalizedRsc();
UVELLE_API void SetGlobalCommonRsc(TModule* module);
UVELLE_API void SetGlobalLocalizedRsc(TModule* module);
UVELLE_API void EnableHints(bool enable);
UVELLE_API TDocManager* DocManager();

// Work arrays of the device contexts: 0 gives the first point array, any other
// value the second.
UVELLE_API TArray<TPoint>& GetThreadPointArray(int which);
UVELLE_API TArray<int>& GetThreadIntArray(int which = 0);
UVELLE_API TArray<POLYTEXTA>& GetThreadPolyTextArray();

// A module without name on the process's executable, not on this library.
UVELLE_API TModule* GetDefModule();
// This library's own module: its string table.
UVELLE_API TModule* GetUvelleModule();
UVELLE_API DWORD GetMainThreadId();
UVELLE_API TUIThreadData* GetMainThreadData();
UVELLE_API HWND GetDesktopHandle();
// The library lock: guards the shared painting resources of button faces.
UVELLE_API CRITICAL_SECTION& GetUvelleLock();

// The global application module: the first application object stores itself
// here; framework exceptions look their texts up in it.
UVELLE_API extern TModule* gModule;

#endif
