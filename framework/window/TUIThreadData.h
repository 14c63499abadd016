// The framework's per-thread record: the window core's part over the core
// that every floor reads (base/TUIThreadCore.h). Only the thread that loads
// the library (the program's user-interface thread) and message threads made
// without the main-thread flag have a record; elsewhere the slot holds null
// and the window code does nothing.
#ifndef FRAMEWORK_WINDOW_TUITHREADDATA_H
#define FRAMEWORK_WINDOW_TUITHREADDATA_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/window/TEventHandler.h"

#include <windows.h>

#include <cstdint>

class TApplication;
class TEarlyInitInfo;
class TMemoryMappedFile;
struct TModalFrame;
class TModule;
class TPopupText;
class TWindow;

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

struct UVELLE_API TUIThreadData : TUIThreadCore {
  TUIThreadData();
  ~TUIThreadData();
  TUIThreadData(TUIThreadData const&) = delete;
  TUIThreadData& operator=(TUIThreadData const&) = delete;

  UINT WindowPtrMessage = 0;
  TWindow* CreationWindow = nullptr;
  bool InputBlocked = false;
  TApplication* Application = nullptr;
  HWND SkipPreProcessFocus = nullptr;
  TWindow* FocusedPopupControl = nullptr;
  // The thread's document manager (docview/), as the application it is;
  // DocManager() in docview/TDocManager.h answers it with its type.
  TApplication* DocManager = nullptr;
  TMemoryMappedFile* StringFileMapping = nullptr;
  bool NoMdiTabs = false;
  bool SlipCloseBox = false;
  int LanguageId = 0;
  int BackupMode = 4;
  TEarlyInitInfo* EarlyInitInfo = nullptr;
  bool HintsEnabled = false;
  TPopupText* CurrentPopupText = nullptr;
  TDispatchCacheEntry DispatchCache[kDispatchCacheSize] = {};
  bool DispatchCacheEnabled = true;
  bool SpeedMenuRunning = false;
  HINSTANCE Instance = nullptr;
  HINSTANCE PrevInstance = nullptr;
  int CmdShow = 0;
  TWindow* CaptureWindow = nullptr;
  int ChildIndexCounter = 0;
  TModalFrame* ModalFrame = nullptr;
  TWindow* AutoClosePopup = nullptr;
  bool AutoClosePopupVisited = false;
  bool AutoClosePopupUsed = false;
  UINT_PTR AutoClosePopupTimer = 0;
};

// The calling thread's record, null when it has none.
UVELLE_API TUIThreadData* GetUIThreadData();
// The floors above the window core keep their per-thread state in a
// thread_local of their own, reached only while the thread has a record.
// What must end with the record (the application's end) registers its reset
// once per thread; the resets run, newest first, when the record ends.
UVELLE_API void AtThreadRecordEnd(void (*reset)());
// Makes a record for the calling thread (a message thread of its own) and
// stores it in the slot; destroys it and clears the slot.
UVELLE_API TUIThreadData* CreateUIThreadData();
UVELLE_API void DestroyUIThreadData();

UVELLE_API void EnableHints(bool enable);
// The calling thread's application, null on a thread without a record.
UVELLE_API TApplication* ThreadApplication();
// Whether the thread has a document manager.
UVELLE_API bool HasDocManager();

UVELLE_API TUIThreadData* GetMainThreadData();
UVELLE_API HWND GetDesktopHandle();

#endif
