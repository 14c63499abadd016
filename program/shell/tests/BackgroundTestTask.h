// A task kind of the tests' own (the program queues none): it waits at a
// gate the test opens, then works a number of steps through its
// controller's wait point, counting what happened in the gate.
#ifndef PROGRAM_SHELL_TESTS_BACKGROUNDTESTTASK_H
#define PROGRAM_SHELL_TESTS_BACKGROUNDTESTTASK_H

#include "program/shell/BackgroundTasks.h"

#include <windows.h>

#include <atomic>
#include <functional>

namespace TaskTest {

// True once the condition holds, polled for up to ten seconds.
inline bool WaitUntil(std::function<bool()> const& condition, DWORD timeout = 10000) {
  DWORD const start = ::GetTickCount();
  while (!condition()) {
    if (::GetTickCount() - start > timeout) {
      return false;
    }
    ::Sleep(5);
  }
  return true;
}

class TGate {
public:
  TGate() : Semaphore(::CreateSemaphoreA(nullptr, 0, 100000, nullptr)) {}
  ~TGate() { ::CloseHandle(Semaphore); }
  TGate(TGate const&) = delete;
  TGate& operator=(TGate const&) = delete;

  void Release(int count) { ::ReleaseSemaphore(Semaphore, count, nullptr); }
  int Finished() const { return FinishedCount; }
  int Stopped() const { return StoppedCount; }
  int Destroyed() const { return DestroyedCount; }
  double Progress() const { return Steps; }
  HANDLE WorkerHandle() const { return Worker; }

  HANDLE Semaphore;
  std::atomic<int> FinishedCount{0};
  std::atomic<int> StoppedCount{0};
  std::atomic<int> DestroyedCount{0};
  std::atomic<int> Steps{0};
  std::atomic<HANDLE> Worker{nullptr};
};

class TTestTask;

class TTestController : public TThreadController {
public:
  TTestController(char const* name, TTestTask& task);
  double GetProgress() override;

private:
  TTestTask& Task;
};

class TTestTask : public TTask {
public:
  TTestTask(char const* name, TGate* gate, int steps = 1) : Total(steps), Name(name), Gate(gate) {}
  ~TTestTask() override { ++Gate->DestroyedCount; }

  int StartLevel = 1;
  // Off: a stop request is seen only after the gate, so that a stopping
  // controller stays registered until the test opens it.
  bool StopAtGate = true;
  std::atomic<int> Done{0};
  int Total;

protected:
  TThreadController* CreateController() override {
    Gate->Worker = GetThreadHandle();
    return new TTestController(Name, *this);
  }

  unsigned long MainLoop() override {
    TThreadController* const controller = GetController();
    if (StartLevel != 1) {
      controller->SetPriority(StartLevel);
    }
    bool stopped = false;
    while (::WaitForSingleObject(Gate->Semaphore, 5) == WAIT_TIMEOUT) {
      if (StopAtGate && controller->IsStopRequested()) {
        stopped = true;
        break;
      }
    }
    for (int i = 0; !stopped && i < Total; ++i) {
      controller->WaitWhilePaused();
      if (controller->IsStopRequested()) {
        stopped = true;
        break;
      }
      ++Done;
      ++Gate->Steps;
      if (Total > 1) {
        ::Sleep(1);
      }
    }
    ++(stopped ? Gate->StoppedCount : Gate->FinishedCount);
    ThreadRegistry::Remove(::GetCurrentThreadId());
    return 0;
  }

private:
  char const* Name;
  TGate* Gate;
};

inline TTestController::TTestController(char const* name, TTestTask& task)
    : TThreadController(TString<char>(name), task, false, true), Task(task) {}

inline double TTestController::GetProgress() {
  return static_cast<double>(Task.Done) / Task.Total;
}

} // namespace TaskTest

#endif
