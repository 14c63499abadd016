/*
 * Runs a thread's message loop between InitInstance and TermInstance. Run calls MessageLoop, which
 * repeats LoopPass until StopFlag is set. A pass waits, lets PumpWaitingMessages dispatch what is
 * queued, calls OnIdle when the pump allows it and takes the next sleep time from OnMainLoopTimer.
 * On WM_QUIT the pump sets StopFlag and leaves the exit code in ExitStatus for MessageLoop to
 * return.
 */
#include "framework/window/TMsgThread.h"

#include "foundation/core/TRandomizer.h"
#include "framework/base/CallbackGuard.h"
#include "framework/graphics/TGdiBase.h"
#include "framework/window/TUIThreadData.h"

#include <mmsystem.h>

long TMsgThread::s_randomInitValue = 0;

namespace {

// The value is drawn once; a draw that happens to give 0 is not repeated.
bool gRandomDrawn = false;

} // namespace

TMsgThread::TMsgThread(void* handle, unsigned long threadId, bool mainThread)
    : TThread(handle, threadId, "Uvelle Alt1"), MainThread(mainThread) {
  InitCommon();
}

TMsgThread::TMsgThread(bool mainThread) : TThread("Uvelle Alt2"), MainThread(mainThread) {
  InitCommon();
}

void TMsgThread::InitCommon() {
  StopFlag = false;
  ExitStatus = 0;
  Running = false;
  BypassQuitMessage = false;
  if (!MainThread) {
    CreateUIThreadData();
  }
}

TMsgThread::~TMsgThread() {
  TermThreadGdiResources();
  if (GetUIThreadData()) {
    DestroyUIThreadData();
  }
}

long TMsgThread::OnMainLoopTimer(bool) {
  return -1;
}

bool TMsgThread::ProcessMsg(MSG& msg) {
  TranslateMessage(&msg);
  UvelleDispatchMessage(msg);
  return false;
}

bool TMsgThread::CanIdleAfterMessage(MSG const& msg) const {
  switch (msg.message) {
  case WM_PAINT:
  case WM_SETCURSOR:
  case WM_NCHITTEST:
  case WM_TIMER:
  case 0x0118: // the caret's system timer
    return false;
  default:
    return true;
  }
}

int TMsgThread::Run() {
  int status = 0;
  try {
    InitInstance();
    Running = true;
    status = MessageLoop();
  } catch (...) {
    Running = false;
    FlushQueue();
    TermInstance(0);
    throw;
  }
  Running = false;
  FlushQueue();
  return TermInstance(status);
}

// A period runs out in two ways: the wait times out, or messages keep the pass busy beyond
// deadline. With a period of 50 asked for at clock 1000, deadline is 1050: a pass done at 1020
// calls OnMainLoopTimer(false) for a new timeout and leaves deadline alone; one done at 1051 calls
// it with true and starts a new period.
void TMsgThread::LoopPass(DWORD& timeout, DWORD& deadline) {
  // Input already in the queue counts too: a pass that ended early (a
  // failure left a handler, a quit) leaves messages that the system no
  // longer calls new.
  DWORD const wait =
      MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (wait != WAIT_TIMEOUT) {
    if (PumpWaitingMessages()) {
      OnIdle();
    }
    if (timeGetTime() <= deadline) {
      timeout = static_cast<DWORD>(OnMainLoopTimer(false));
      return;
    }
  }
  long const period = OnMainLoopTimer(true);
  timeout = static_cast<DWORD>(period);
  deadline = period == -1 ? 0xFFFFFFFFu : timeGetTime() + static_cast<DWORD>(period);
}

int TMsgThread::MessageLoop() {
  ExitStatus = 0;
  DWORD timeout = INFINITE;
  DWORD deadline = 0;
  TKeptDuringCall kept(TKeptDuringCall::WithUnowned);
  try {
    while (!StopFlag) {
      kept.RethrowFirst();
      LoopPass(timeout, deadline);
    }
    kept.RethrowFirst();
  } catch (...) {
    // Loops around this one must end too, so a quit with code -1 is posted before the exception
    // travels on.
    PostQuitMessage(-1);
    StopFlag = false;
    throw;
  }
  StopFlag = false;
  return ExitStatus;
}

bool TMsgThread::PumpWaitingMessages(TPumpFilter filter, void* data) {
  bool idle = false;
  MSG msg;
  while (UvellePeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!gRandomDrawn) {
      gRandomDrawn = true;
      TRandomizer randomizer(static_cast<int>(msg.time & 0x7FFFFFFF));
      s_randomInitValue = static_cast<long>(randomizer.Get(0x7FFFFFFF));
    }
    if (filter && filter(msg, data)) {
      continue;
    }
    if (msg.message == kWakeUpMessage) {
      idle = true;
      continue;
    }
    if (CanIdleAfterMessage(msg)) {
      idle = true;
    }
    if (msg.message == WM_QUIT && !BypassQuitMessage) {
      // Posted again, so that every loop around this one ends as well.
      StopFlag = true;
      ExitStatus = static_cast<int>(msg.wParam);
      PostQuitMessage(static_cast<int>(msg.wParam));
      // Pumping on would fetch the quit just posted again and again, so the pump stops here even
      // if messages wait.
      return idle;
    }
    ProcessMsg(msg);
  }
  return idle;
}

void TMsgThread::FlushQueue() {
  MSG msg;
  // PM_REMOVE does not take out a WM_PAINT whose window still has an update region, so going on
  // past one could loop forever.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD) && msg.message != WM_PAINT) {
  }
}

// The task only joins the end of LateTasks; LoopPass does not look at that list, so a derived
// class's loop has to run it.
void TMsgThread::ProgramLateTask(TLateTaskFunction function, std::intptr_t first,
                                 std::intptr_t second) {
  LateTasks.Append(new TLateTask(function, first, second));
}
