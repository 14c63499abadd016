// The application object: the program's module, the message thread of the
// main user-interface thread and the event handler of last resort for the
// main window's messages and for thread messages. It keeps the main window,
// the WinMain parameters and the current event that handlers read while a
// message is handled, runs the loop with late tasks and the resume question
// after an exception, and owns the modal frames and the condemned windows.
// One exists per process; destroying it ends the thread's framework record.
#ifndef FRAMEWORK_WINDOW_TAPPLICATION_H
#define FRAMEWORK_WINDOW_TAPPLICATION_H

#include "foundation/core/TArray.h"
#include "foundation/system/TModule.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/window/TEventHandler.h"
#include "framework/window/TMsgThread.h"
#include "framework/window/TUIThreadData.h"

#include <windows.h>

#include <utility>
#include <vector>

class AException;
class TWindow;
class TFrameWindow;
class TCommandEnabler;
class TCtl3dDll;
class TMenuDescr;

// The Exit command.
constexpr unsigned kCmExit = 24310;

// BeginModal: every other enabled top-level window of the thread is disabled
// while the loop runs (0x1000, the older name, means the same).
constexpr int kModalTask = 0x2000;
constexpr int kModalTaskOld = 0x1000;

// One running BeginModal: in the task-modal form the window left enabled and
// the null-terminated array of the windows it disabled; in the simple form
// the one window it disabled.
struct TModalFrame {
  HWND Window = nullptr;
  short Count = 0;
  HWND* Disabled = nullptr;
};

class UVELLE_API TApplication : public TModule, public TMsgThread, public virtual TEventHandler {
public:
  // The message being handled: window, message and parameters.
  struct TCurrentEvent {
    TWindow* Win;
    UINT Message;
    WPARAM Param1;
    LPARAM Param2;
  };

  // A menu resource and its descriptor, cached for the application's life.
  struct TMenuDescrEntry {
    char const* Id;
    TMenuDescr* Descr;
  };

  // globalModule receives this object (and the library's global module when
  // it has none yet): the framework's exceptions look their texts up in it.
  explicit TApplication(char const* name = nullptr, TModule*& globalModule = gModule,
                        bool mainThread = true);
  ~TApplication() override;

  // The module's name (the thread has one too).
  using TModule::GetName;

  // Called by the program's entry before anything else.
  static void SetWinMainParams(HINSTANCE instance, HINSTANCE prevInstance, char const* cmdLine,
                               int cmdShow);
  void GetWinMainParams();
  static TString<char>& GetCmdLine();
  HINSTANCE GetPrevInstance() const { return PrevInstance; }
  void SetPrevInstance(HINSTANCE instance) { PrevInstance = instance; }
  int GetCmdShow() const { return CmdShow; }
  void SetCmdShow(int cmdShow) { CmdShow = cmdShow; }

  TFrameWindow* GetMainWindow() const { return MainWindow; }
  TCurrentEvent& GetCurrentEvent() { return CurrentEvent; }
  TArray<TMenuDescrEntry>& GetMenuDescrCache() { return MenuDescrCache; }

  virtual bool CanClose();
  // Start-up without the loop; answers 0, or the answer to the failure.
  virtual int Start();
  // Offers the message to the windows from its own up the parents; true:
  // one of them consumed it.
  virtual bool ProcessAppMsg(MSG& msg);
  // Asked first for a menu command that no window took; true: handled.
  virtual bool OnCommand(int id);
  virtual void PreProcessMenu(HMENU) {}
  // Asked for an enable request that no window on the route answered;
  // true: answered.
  virtual bool OnCommandEnable(TCommandEnabler& enabler);
  virtual void InitApplication();
  virtual void InitMainWindow();
  // Deletes the condemned windows, first condemned first.
  virtual void DeleteCondemned();
  // What the floors below the document manager ask of the program's
  // application rather than reaching the manager: the manager overrides them.
  // Help for a menu item, a window, a control or the frame; nothing here.
  virtual void DoHelp(HELPINFO*) {}
  // True while one of the program's menus is open.
  virtual bool IsInMenuLoop() const { return false; }

  int MessageLoop() override;
  void OnIdle() override;
  bool ProcessMsg(MSG& msg) override;
  int Run() override;
  void InitInstance() override;
  int TermInstance(int status) override;

  void PostDispatchAction();

  // A null caption is the module's name; a box with no owner is task-modal
  // unless it asks to be system-modal.
  int MessageBoxA(HWND owner, char const* text, char const* caption = nullptr,
                  unsigned type = MB_OK);

  // The window object of a handle for this application, or null.
  TWindow* GetWindowPtr(HWND handle) const;

  // Runs a nested loop for the window and answers its result (-1 when the
  // thread's windows cannot be listed); EndModal ends the innermost one.
  int BeginModal(TWindow* window, int flags = kModalTask);
  void EndModal(int result);
  // The loops of this application that run now, counted from the outermost
  // (1); a modal window keeps the number of its own.
  int GetLoopDepth() const { return LoopDepth; }
  // Ends the loop of that number: at once when it is the innermost, else as
  // soon as the loops inside it have ended. A dialog closed while a loop it
  // started still runs (its preview's) must not leave its own loop running
  // without it; the loops inside end by their own windows.
  void EndModalLoop(int depth, int result);
  // The window leaves its parent and is deleted after the current message.
  void Condemn(TWindow* window);
  void Uncondemn(TWindow* window);

  // The thread that the application serves; windows handle messages only there.
  DWORD GetThreadId() const { return TThread::GetThreadId(); }

  // 3-D dialog controls (CTL3D32), used only before Windows 4: switching on
  // loads and registers the library once; switching off keeps it loaded.
  void EnableCtl3d(bool enable);
  void EnableCtl3dAutosubclass(bool enable);
  bool Ctl3dEnabled() const { return Ctl3dEnabledFlag; }
  TCtl3dDll* GetCtl3dModule() const { return Ctl3dModule; }

protected:
  // A main window that goes makes the application forget it.
  friend class TFrameWindow;

  // Answers the previous main window, which is not deleted.
  TFrameWindow* SetMainWindow(TFrameWindow* window);
  void CmExit();

private:
  static TString<char>& GetInitCmdLine();
  void RunLateTasks();
  void ReleaseCtl3d();

  HINSTANCE PrevInstance;
  int CmdShow;
  TFrameWindow* MainWindow;
  TArray<TMenuDescrEntry> MenuDescrCache;
  TString<char> CmdLine;
  bool Ctl3dEnabledFlag;
  TCtl3dDll* Ctl3dModule;
  TCurrentEvent CurrentEvent;
  TWindow* CondemnedWindows;
  int LoopDepth = 0;
  // Ends asked for outer loops, with their results: (depth, result).
  std::vector<std::pair<int, int>> EndedOuterLoops;

  DECLARE_RESPONSE_TABLE(TApplication);
};

// Re-enables the windows that a modal frame disabled, skipping handles that
// no longer name a window (they may name another one by now).
UVELLE_API void ReenableModalFrame(TModalFrame& frame);

#endif
