// The message loop of a user-interface thread: it sleeps until input comes,
// pumps what waits, runs idle work after the messages that allow it and asks
// a timer hook how long it may sleep next. The application object adds its
// own loop on top (late tasks, the resume question, thread messages).
#ifndef FRAMEWORK_WINDOW_TMSGTHREAD_H
#define FRAMEWORK_WINDOW_TMSGTHREAD_H

#include "foundation/core/TDoubleList.h"
#include "foundation/threads/TThread.h"
#include "framework/UvelleApi.h"

#include <windows.h>

#include <cstdint>

// Work to run once after the loop's next wait. The arguments are
// pointer-sized, so a task can carry an object on both targets.
using TLateTaskFunction = void (*)(std::intptr_t first, std::intptr_t second);

class UVELLE_API TLateTask : public TListElement {
public:
  TLateTask(TLateTaskFunction function, std::intptr_t first, std::intptr_t second)
      : Function(function), First(first), Second(second) {}

  TLateTaskFunction Function;
  std::intptr_t First;
  std::intptr_t Second;
};

// Consumes a pumped message when it answers true.
using TPumpFilter = bool (*)(MSG& msg, void* data);

// The wake-up that the foundation posts with work queued for the main thread:
// the pump takes it as a request for idle processing and dispatches nothing.
constexpr UINT kWakeUpMessage = 0x83ED;

class UVELLE_API TMsgThread : public TThread {
public:
  // A thread that runs already (the calling one), named "Uvelle Alt1".
  TMsgThread(void* handle, unsigned long threadId, bool mainThread);
  // The calling thread's graphics state and then its framework record go
  // with it.
  ~TMsgThread() override;

  virtual int MessageLoop();
  virtual void OnIdle() {}
  // How long the loop may sleep (milliseconds, -1: no limit); elapsed tells
  // whether the period asked for last has run out.
  virtual long OnMainLoopTimer(bool elapsed);
  // Translates and dispatches; true when it consumed the message otherwise.
  virtual bool ProcessMsg(MSG& msg);
  // Idle work after a message: not after painting, cursor, hit-test and timer
  // messages, which come by themselves all the time.
  virtual bool CanIdleAfterMessage(MSG const& msg) const;
  virtual int Run();
  virtual void InitInstance() {}
  virtual int TermInstance(int status) { return status; }

  // Pumps every waiting message; answers whether idle work may follow. Long
  // operations call it to keep windows alive.
  bool PumpWaitingMessages(TPumpFilter filter = nullptr, void* data = nullptr);
  // Drops waiting messages up to and including a WM_PAINT.
  void FlushQueue();
  void ProgramLateTask(TLateTaskFunction function, std::intptr_t first, std::intptr_t second);

  bool IsRunning() const { return Running; }
  bool IsMainThread() const { return MainThread; }
  void SetBypassQuitMessage(bool bypass) { BypassQuitMessage = bypass; }

  // Drawn once from the time of the first pumped message.
  static long s_randomInitValue;

protected:
  // A thread of its own, named "Uvelle Alt2".
  explicit TMsgThread(bool mainThread);

  // One pass of the loop: the wait, the pump and idle work, and the timer
  // hook. timeout and deadline carry over from pass to pass.
  void LoopPass(DWORD& timeout, DWORD& deadline);

  TDoubleList LateTasks;
  bool StopFlag;
  int ExitStatus;
  bool Running;
  bool MainThread;
  bool BypassQuitMessage;

private:
  void InitCommon();
};

#endif
