// The application object: the program's module, the event handler of last
// resort for the main window's messages and for thread messages, and the
// keeper of the current event that handlers read while a message is handled.
// It registers itself in the thread's framework record when it is built.
#ifndef FRAMEWORK_WINDOW_TAPPLICATION_H
#define FRAMEWORK_WINDOW_TAPPLICATION_H

#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"
#include "framework/window/TEventHandler.h"
#include "framework/window/TUIThreadData.h"

#include <windows.h>

class TWindow;
class TCommandEnabler;

// The Exit command.
constexpr unsigned kCmExit = 24310;

class UVELLE_API TApplication : public TModule, public virtual TEventHandler {
public:
  // The message being handled: window, message and parameters.
  struct TCurrentEvent {
    TWindow* Win;
    UINT Message;
    WPARAM Param1;
    LPARAM Param2;
  };

  // globalModule receives this object: the framework's exceptions look their
  // texts up in it.
  explicit TApplication(char const* name = nullptr, TModule*& globalModule = gModule,
                        bool mainThread = true);
  ~TApplication() override;

  TCurrentEvent& GetCurrentEvent() { return CurrentEvent; }
  // The thread that the application serves; windows handle messages only there.
  DWORD GetThreadId() const { return ThreadId; }
  bool IsMainThread() const { return MainThread; }

  // Asked first for a menu command that no window took; true: handled.
  virtual bool OnCommand(int id);
  // Asked for an enable request that no window on the route answered;
  // true: answered.
  virtual bool OnCommandEnable(TCommandEnabler& enabler);

  // A null caption is the module's name; a box with no owner is task-modal
  // unless it asks to be system-modal.
  int MessageBoxA(HWND owner, char const* text, char const* caption = nullptr,
                  unsigned type = MB_OK);

  // The window object of a handle for this application, or null.
  TWindow* GetWindowPtr(HWND handle) const;

protected:
  void CmExit();

private:
  TCurrentEvent CurrentEvent;
  DWORD ThreadId;
  bool MainThread;
  TModule** GlobalModule;

  DECLARE_RESPONSE_TABLE(TApplication);
};

#endif
