/*
 * Drives an application object through start-up, its message loop, nested modal loops and
 * shutdown. Run initialises when there is no main window, enters MessageLoop, then flushes the
 * queue and calls TermInstance, also when a failure leaves it. BeginModal puts a frame on the
 * thread's record, disables windows and enters MessageLoop again; EndModal stops the innermost
 * loop and enables them. Condemn queues windows in a linked list, which DeleteCondemned empties
 * after a message has been dispatched.
 */
#include "framework/window/TApplication.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TMemoryMappedFile.h"
#include "foundation/sync/TEventPublisher.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/base/CallbackGuard.h"
#include "framework/base/TXUvelle.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/base/UvelleStrings.h"
#include "framework/window/ControlKits.h"
#include "framework/window/RunPostedMessages.h"
#include "framework/window/TCommCtrl.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TMenuDescr.h"
#include "framework/window/TPopupText.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"

#include <memory>

namespace {

// Falls back to the executable's module when the thread has no record or no instance has been
// stored in it.
HINSTANCE InstanceOfThread() {
  TUIThreadData* const data = GetUIThreadData();
  return data && data->Instance ? data->Instance : GetModuleHandleA(nullptr);
}

void DeleteOwnedModules(TUIThreadData& data) {
  if (!data.CommonRscNotOwned) {
    // The global pointer is cleared before the delete, and only if it refers to this same module,
    // so it neither dangles nor loses another module. The record's pointer is cleared even when
    // the module is not owned.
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
  NotifyLocalizedStringDll(nullptr);
  if (data.StringFileMapping) {
    delete data.StringFileMapping;
    data.StringFileMapping = nullptr;
    NotifyStringTable(nullptr, 0);
  }
}

// What the two listings of BeginModal share: the frame, and while storing,
// the array's capacity.
struct TThreadWindowListing {
  TModalFrame* Frame;
  int Capacity;
  bool Store;
};

BOOL CALLBACK ListThreadWindow(HWND window, LPARAM param) {
  return GuardCallback<BOOL>(FALSE, [&]() -> BOOL {
    auto& listing = *reinterpret_cast<TThreadWindowListing*>(param);
    TModalFrame& frame = *listing.Frame;
    // Windows that are already disabled are skipped, so ending the frame does not enable one that
    // was disabled before it began.
    if ((GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0 || window == frame.Window ||
        !IsWindowEnabled(window)) {
      return TRUE;
    }
    if (!listing.Store) {
      ++frame.Count;
    } else if (frame.Count < listing.Capacity) {
      frame.Disabled[frame.Count++] = window;
      EnableWindow(window, FALSE);
    }
    return TRUE;
  });
}

} // namespace

DEFINE_RESPONSE_TABLE(TApplication)
EV_COMMAND(kCmExit, CmExit), END_RESPONSE_TABLE;

// SetWinMainParams should run before this, as the instance, command line and show state are read
// here; GetWinMainParams can fetch them again later. Without a thread record CmdShow stays 0,
// which is SW_HIDE.
TApplication::TApplication(char const* name, TModule*& globalModule, bool mainThread)
    : TModule(name, InstanceOfThread(), GetInitCmdLine().c_str()),
      TMsgThread(GetCurrentThread(), GetCurrentThreadId(), mainThread), PrevInstance(nullptr),
      CmdShow(0), MainWindow(nullptr), MenuDescrCache(5, 2, &FindBase2()),
      CmdLine(GetInitCmdLine()), Ctl3dEnabledFlag(false),
      Ctl3dModule(nullptr), CurrentEvent{nullptr, 0, 0, 0}, CondemnedWindows(nullptr) {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->Application = this;
    PrevInstance = data->PrevInstance;
    CmdShow = data->CmdShow;
  }
  globalModule = this;
  if (gModule == nullptr) {
    gModule = this;
  }
  RegisterControlKits(gModule->GetHandle());
}

TApplication::~TApplication() {
  DeleteCondemned();
  // The cache entries hold plain pointers, so the descriptors are deleted here before the entries
  // go.
  for (int i = 0; i < MenuDescrCache.GetCount(); ++i) {
    delete MenuDescrCache[i].Descr;
  }
  MenuDescrCache.Clear();
  if (TUIThreadData* const data = GetUIThreadData()) {
    DeleteOwnedModules(*data);
  }
  ReleaseCtl3d();
  // MainWindow is already null while Destroy runs, so handlers called from it no longer reach the
  // window through the application.
  if (TFrameWindow* const previous = SetMainWindow(nullptr)) {
    previous->Destroy(0);
    delete previous;
  }
  if (TUIThreadData* const data = GetUIThreadData()) {
    // Another application object may have taken over the record since; its entry is left alone.
    if (data->Application == this) {
      data->Application = nullptr;
    }
  }
  // This must come before gModule is cleared, so that the kits are released under the handle of
  // the module that is current, as in the constructor.
  UnregisterControlKits(gModule ? gModule->GetHandle() : GetHandle());
  if (gModule == this) {
    gModule = nullptr;
  }
}

// One string for the whole process, created on first use, so SetWinMainParams can fill it before
// an application object exists.
TString<char>& TApplication::GetInitCmdLine() {
  static TString<char> commandLine;
  return commandLine;
}

// Returns the shared string, not the CmdLine copy made at construction.
TString<char>& TApplication::GetCmdLine() {
  return GetInitCmdLine();
}

void TApplication::SetWinMainParams(HINSTANCE instance, HINSTANCE prevInstance, char const* cmdLine,
                                    int cmdShow) {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->Instance = instance;
    data->PrevInstance = prevInstance;
    data->CmdShow = cmdShow;
  }
  GetInitCmdLine() = cmdLine ? cmdLine : "";
}

void TApplication::GetWinMainParams() {
  TUIThreadData* const data = GetUIThreadData();
  InitModule(data ? data->Instance : GetHandle(), GetInitCmdLine().c_str());
  if (data) {
    PrevInstance = data->PrevInstance;
    CmdShow = data->CmdShow;
  }
}

// The previous window is neither destroyed nor deleted here; the caller gets it back and decides,
// as the destructor does. WS_EX_APPWINDOW is changed in Attr only, with no call that restyles an
// existing window.
TFrameWindow* TApplication::SetMainWindow(TFrameWindow* window) {
  TFrameWindow* const previous = MainWindow;
  if (previous) {
    previous->ClearFlag(TWindow::FlagMainWindow);
    previous->Attr.ExStyle &= ~static_cast<std::uint32_t>(WS_EX_APPWINDOW);
  }
  MainWindow = window;
  if (window) {
    window->SetFlag(TWindow::FlagMainWindow);
    window->Attr.ExStyle |= WS_EX_APPWINDOW;
  }
  return previous;
}

bool TApplication::CanClose() {
  return MainWindow ? MainWindow->CanClose() : true;
}

// Initialises without entering the loop. A later Run finds MainWindow set and does not initialise
// again.
int TApplication::Start() {
  try {
    if (PrevInstance == nullptr) {
      InitApplication();
    }
    InitInstance();
    return 0;
  } catch (TXUvelle& failure) {
    return failure.Unhandled(this, 0);
  } catch (AException& failure) {
    return Error(failure, 0, 0);
  }
}

bool TApplication::ProcessAppMsg(MSG& msg) {
  // The walk starts at the message's own window, so the innermost one is asked first, and
  // continues past handles that have no TWindow. GetParent returns the owner of a popup, so owners
  // are asked too. A thread message has no window and gives false at once.
  for (HWND handle = msg.hwnd; handle != nullptr && handle != GetDesktopHandle();
       handle = ::GetParent(handle)) {
    TWindow* const window = GetWindowPtr(handle);
    if (window && window->PreProcessMsg(msg)) {
      return true;
    }
  }
  return false;
}

bool TApplication::OnCommand(int) {
  return false;
}

bool TApplication::OnCommandEnable(TCommandEnabler&) {
  return false;
}

void TApplication::InitApplication() {
  // Critical errors, such as a drive without a disk, are returned to the failing call instead of
  // opening a system box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void TApplication::InitMainWindow() {
  SetMainWindow(new TFrameWindow(nullptr, GetName(), nullptr, false, nullptr));
}

void TApplication::InitInstance() {
  TMsgThread::InitInstance();
  InitMainWindow();
  if (MainWindow == nullptr) {
    TXInvalidMainWindow::Raise();
  }
  MainWindow->SetFlag(TWindow::FlagMainWindow);
  MainWindow->Create();
  ::ShowWindow(MainWindow->GetHandle(), CmdShow);
}

int TApplication::TermInstance(int status) {
  return TMsgThread::TermInstance(status);
}

int TApplication::Run() {
  int status = 0;
  try {
    try {
      if (MainWindow == nullptr) {
        if (PrevInstance == nullptr) {
          InitApplication();
        }
        InitInstance();
      }
      Running = true;
      status = MessageLoop();
    } catch (TXUvelle& failure) {
      status = failure.Unhandled(this, 0);
      // Status 0 means the failure was dealt with, and Run ends normally. Any other value rethrows
      // into the outer handler, which does the same clean-up with that status before the exception
      // leaves.
      if (status != 0) {
        throw;
      }
    } catch (AException& failure) {
      status = Error(failure, 0, 0);
      if (status != 0) {
        throw;
      }
    } catch (...) {
      TException failure = CurrentFailure();
      status = Error(failure, 0, 0);
      if (status != 0) {
        throw;
      }
    }
  } catch (...) {
    FlushQueue();
    Running = false;
    TermInstance(status);
    throw;
  }
  FlushQueue();
  Running = false;
  return TermInstance(status);
}

int TApplication::MessageLoop() {
  // A loop nested in a modal frame leaves the outer loop's flag and status as
  // it found them, unless an end was asked for the outer loop meanwhile.
  struct TLoopScope {
    TApplication& Application;
    bool const SavedStop;
    int const SavedStatus;
    ~TLoopScope() {
      Application.StopFlag = SavedStop;
      Application.ExitStatus = SavedStatus;
      int const outer = --Application.LoopDepth;
      std::vector<std::pair<int, int>>& ended = Application.EndedOuterLoops;
      // Suppose the loop at depth 3 ends: outer is 2, so an entry (2, 7) stops that loop with
      // status 7 and is removed, while (1, 4) waits for its own turn. Going backwards keeps the
      // indices valid across erase, and makes the earliest of several entries for one depth win.
      for (std::size_t i = ended.size(); i-- > 0;) {
        if (ended[i].first == outer) {
          Application.StopFlag = true;
          Application.ExitStatus = ended[i].second;
        }
        if (ended[i].first >= outer) {
          ended.erase(ended.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
    }
  } scope{*this, StopFlag, ExitStatus};
  // The scope has already saved the outer values; its destructor takes this increment back on
  // every way out, exceptions included.
  ++LoopDepth;
  StopFlag = false;
  ExitStatus = 0;
  DWORD timeout = INFINITE;
  DWORD deadline = 0;
  // The loop's one scope of pending failures: what no framework call took
  // (kept while the resume question's box or another system loop ran
  // handlers, or during a plain send) is drained at the end of every pass,
  // one failure to a question, before the loop waits again or ends; what
  // waited before the loop started comes out before its first wait.
  TKeptDuringCall kept(TKeptDuringCall::WithUnowned);
  // A failure leaves the inner loop; if its handler answers 0, this one starts pumping again with
  // timeout and deadline as they were.
  for (;;) {
    int status = 0;
    try {
      kept.RethrowFirst();
      while (!StopFlag) {
        LoopPass(timeout, deadline);
        RunLateTasks();
        kept.RethrowFirst();
      }
      // The result is copied before the scope's destructor puts the outer loop's status back.
      return ExitStatus;
    } catch (TXUvelle& failure) {
      status = failure.Unhandled(this, kOkToResumeText);
    } catch (AException& failure) {
      status = Error(failure, 0, kOkToResumeText);
    } catch (...) {
      // Thrown in the pass itself rather than kept by a callback: the same
      // question, about the library's exception with its text.
      TException failure = CurrentFailure();
      status = Error(failure, 0, kOkToResumeText);
    }
    if (status != 0) {
      // The quit message makes enclosing loops end too, not just this one.
      PostQuitMessage(status);
      return status;
    }
  }
}

void TApplication::RunLateTasks() {
  while (TListElement* const first = LateTasks.GetFirst()) {
    // Checked before each task, since a task may itself end the loop; the remaining ones stay in
    // the list for a later loop.
    if (StopFlag) {
      return;
    }
    // Out of the list before it runs: a task that fails is not run again.
    std::unique_ptr<TLateTask> task(static_cast<TLateTask*>(LateTasks.Detach(first)));
    task->Function(task->First, task->Second);
  }
}

void TApplication::OnIdle() {
  ProcessThreadPendingEvents();
  if (MainWindow) {
    MainWindow->OnIdle();
  }
  TUIThreadData* const data = GetUIThreadData();
  if (data && data->CurrentPopupText) {
    data->CurrentPopupText->PossiblyKill();
  }
}

// True means only that a thread message found an entry in the response table. A message taken by
// PreProcessMsg and one dispatched to a window both give false.
bool TApplication::ProcessMsg(MSG& msg) {
  if (ProcessAppMsg(msg)) {
    return false;
  }
  TranslateMessage(&msg);
  if (msg.hwnd == nullptr) {
    // A thread message: a command is looked up by its id, anything else by
    // the message with the wParam as id and then alone.
    TEventInfo byId(msg.message == WM_COMMAND ? 0 : msg.message,
                    static_cast<std::uint32_t>(msg.wParam));
    if (msg.message == WM_COMMAND ? FindCommand(byId) : Find(byId)) {
      Dispatch(byId, msg.wParam, msg.lParam);
      return true;
    }
    TEventInfo plain(msg.message, 0);
    if (Find(plain)) {
      Dispatch(plain, msg.wParam, msg.lParam);
      return true;
    }
  }
  UvelleDispatchMessage(msg);
  // Deletion waits until the dispatch has returned, so a window can be condemned from its own
  // handler.
  DeleteCondemned();
  return false;
}

void TApplication::PostDispatchAction() {
  DeleteCondemned();
  MSG msg;
  // PM_NOREMOVE only looks: idle work runs when the queue is empty, and a waiting message stays
  // for the loop.
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    OnIdle();
  }
}

int TApplication::MessageBoxA(HWND owner, char const* text, char const* caption, unsigned type) {
  // Without an owner no window would be disabled by the box; MB_TASKMODAL disables the thread's
  // top-level windows instead.
  if (owner == nullptr && (type & MB_SYSTEMMODAL) == 0) {
    type |= MB_TASKMODAL;
  }
  return UvelleMessageBox(owner, text, caption ? caption : GetName(), type);
}

TWindow* TApplication::GetWindowPtr(HWND handle) const {
  return ::GetWindowPtr(handle, this);
}

void TApplication::CmExit() {
  if (MainWindow) {
    MainWindow->SendMessage(WM_CLOSE);
    DeleteCondemned();
  }
}

// --- Modal frames --------------------------------------------------------

int TApplication::BeginModal(TWindow* window, int flags) {
  TUIThreadData* const data = GetUIThreadData();
  TModalFrame frame;
  // Frames live on the stack of their BeginModal call and form a chain: the scope below restores
  // the previous one and enables the windows on every exit.
  TModalFrame* const previous = data ? data->ModalFrame : nullptr;
  if (data) {
    data->ModalFrame = &frame;
  }
  struct TFrameScope {
    TUIThreadData* Data;
    TModalFrame& Frame;
    TModalFrame* Previous;
    ~TFrameScope() {
      if (Data) {
        Data->ModalFrame = Previous;
      }
      ReenableModalFrame(Frame);
    }
  } scope{data, frame, previous};
  if ((flags & kModalTaskOld) != 0) {
    flags = (flags & ~kModalTaskOld) | kModalTask;
  }
  if ((flags & kModalTask) != 0) {
    // In a task-modal frame Window is the one that stays enabled, which ListThreadWindow skips. In
    // the other branch it is the one that gets disabled.
    frame.Window = window ? window->GetHandle() : nullptr;
    TThreadWindowListing listing{&frame, 0, false};
    {
      TKeptDuringCall call;
      BOOL const listed = EnumThreadWindows(GetCurrentThreadId(), ListThreadWindow,
                                            reinterpret_cast<LPARAM>(&listing));
      call.RethrowFirst();
      // EnumThreadWindows also answers FALSE when the thread has no windows; -1 then comes back
      // without a loop having run.
      if (!listed) {
        return -1;
      }
    }
    listing.Capacity = frame.Count;
    listing.Store = true;
    // The extra zeroed element ends the list for ReenableModalFrame: three windows take four
    // slots. Zeroing them all keeps that end valid if the second pass stores fewer.
    // ReenableModalFrame frees the array.
    frame.Disabled = new HWND[frame.Count + 1]();
    frame.Count = 0;
    {
      TKeptDuringCall call;
      EnumThreadWindows(GetCurrentThreadId(), ListThreadWindow, reinterpret_cast<LPARAM>(&listing));
      call.RethrowFirst();
    }
  } else if (window) {
    frame.Window = window->GetHandle();
    window->EnableWindow(false);
  }
  return MessageLoop();
}

// The innermost loop ends at once. An outer one cannot stop while a nested loop runs inside it, so
// its result is recorded until the scope in MessageLoop unwinds to that depth. Other depths are
// ignored.
void TApplication::EndModalLoop(int depth, int result) {
  if (depth == LoopDepth) {
    EndModal(result);
  } else if (depth > 0 && depth < LoopDepth) {
    EndedOuterLoops.emplace_back(depth, result);
  }
}

void TApplication::EndModal(int result) {
  StopFlag = true;
  ExitStatus = result;
  TUIThreadData* const data = GetUIThreadData();
  if (data && data->ModalFrame) {
    // Enabling the windows now, not only when BeginModal returns, lets the owner be activated when
    // the modal window is destroyed; Windows does not activate a disabled one.
    ReenableModalFrame(*data->ModalFrame);
  }
}

void ReenableModalFrame(TModalFrame& frame) {
  if (frame.Disabled) {
    for (HWND* window = frame.Disabled; *window; ++window) {
      // A window may have been destroyed while the modal loop ran.
      if (IsWindow(*window)) {
        EnableWindow(*window, TRUE);
      }
    }
    delete[] frame.Disabled;
    frame.Disabled = nullptr;
  } else if (frame.Window && IsWindow(frame.Window)) {
    EnableWindow(frame.Window, TRUE);
    // Clearing the handle makes the second call, from the scope in BeginModal, do nothing.
    frame.Window = nullptr;
  }
}

// --- Condemned windows ---------------------------------------------------

void TApplication::Condemn(TWindow* window) {
  // The state bit keeps a window from entering the list twice, which would corrupt the chain and
  // delete it twice.
  if (window == nullptr || (window->State & TWindow::StateCondemned) != 0) {
    return;
  }
  window->SetParent(nullptr);
  // The list runs through the windows' own Next link, so it is cleared to make this window the end
  // of the chain. Appending keeps deletion in the order of condemning.
  window->SetNext(nullptr);
  window->State |= TWindow::StateCondemned;
  if (CondemnedWindows == nullptr) {
    CondemnedWindows = window;
    return;
  }
  TWindow* last = CondemnedWindows;
  while (last->Next()) {
    last = last->Next();
  }
  last->SetNext(window);
}

void TApplication::Uncondemn(TWindow* window) {
  if (window == nullptr || CondemnedWindows == nullptr) {
    return;
  }
  // Only the bit and the link are undone; the parent that Condemn cleared is not restored.
  window->State &= ~TWindow::StateCondemned;
  if (CondemnedWindows == window) {
    CondemnedWindows = window->Next();
    window->SetNext(nullptr);
    return;
  }
  for (TWindow* previous = CondemnedWindows; previous->Next(); previous = previous->Next()) {
    if (previous->Next() == window) {
      previous->SetNext(window->Next());
      window->SetNext(nullptr);
      return;
    }
  }
}

void TApplication::DeleteCondemned() {
  while (TWindow* const window = CondemnedWindows) {
    // The head is unlinked before its delete and read afresh on each pass, so a destructor that
    // condemns further windows finds a consistent list.
    CondemnedWindows = window->Next();
    window->SetNext(nullptr);
    delete window;
  }
}

void RunPostedMessages() {
  if (TApplication* const application = ThreadApplication()) {
    application->PumpWaitingMessages();
    return;
  }
  MSG msg;
  while (UvellePeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The peek has already removed the quit from the queue, so returning without posting it
      // again would lose it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    UvelleDispatchMessage(msg);
  }
}
