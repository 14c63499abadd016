// The program's long work on worker threads: a task (TTask) waits in one
// queue, at most three run at once, and each running task has a controller
// (TThreadController) listed in one registry, through which the user
// interface pauses, resumes, re-prioritises and stops the work while the
// worker blocks in the controller's wait point. Beside it, the ring of
// processor-load samples that the task window's graph draws.
#ifndef PROGRAM_SHELL_BACKGROUNDTASKS_H
#define PROGRAM_SHELL_BACKGROUNDTASKS_H

#include "foundation/core/TDoubleList.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/text/TString.h"
#include "foundation/threads/TThread.h"
#include "foundation/time/TTimer.h"

#include <windows.h>

#include <atomic>

// The running tasks at most.
constexpr int MaxRunningTasks = 3;

class TThreadController : public TListElement {
public:
  // The thread record takes the worker's handle and id and the name.
  TThreadController(TString<char> const& name, TThread& worker, bool hidden, bool doRegister);
  TThreadController(TString<char> const& name, void* threadHandle, unsigned long threadId,
                    bool hidden, bool doRegister);
  ~TThreadController() override;
  TThreadController(TThreadController const&) = delete;
  TThreadController& operator=(TThreadController const&) = delete;

  virtual TString<char> GetName() const;
  // The done fraction; 1.0 or more is done. Takes only the task's own lock.
  virtual double GetProgress() = 0;
  // The worker's wait point: blocks while paused and, at level 0, until the
  // user has left keyboard and mouse alone for a second (or a stop comes).
  virtual bool WaitWhilePaused();

  void Register();
  void RequestStop();
  // Level 2: normal thread priority; any other: idle.
  void SetPriority(int level);
  void SetStatus(int code, char const* text);
  // Negative while no prediction is possible.
  int PredictRemainingSeconds();

  // The run event and flag together: what pausing and resuming change.
  void SetRunning(bool running);
  bool IsRunning() const;
  bool IsStopRequested() const;
  int GetPriorityLevel() const { return PriorityLevel; }
  int GetStatusCode() const { return StatusCode; }
  unsigned long GetThreadId() const { return Thread.GetThreadId(); }
  bool IsHidden() const { return Hidden; }
  double LastSeenProgress = 0;

private:
  friend class ThreadRegistry;
  void Init(bool doRegister);

  HANDLE RunEvent;
  bool Running = true;
  HANDLE StopEvent;
  bool Stopping = false;
  TThread Thread;
  TString<char> Name;
  TDurationPredictor Predictor;
  int PriorityLevel = 1;
  int StatusCode = 0;
  TString<char> StatusText;
  bool Hidden;
  // Whether the registry lists it: a controller leaves at most once.
  bool Listed = false;
};

// The one registry of the running tasks' controllers. Every operation holds
// the registry lock for its whole run; the lock is re-entrant.
class ThreadRegistry {
public:
  static TCriticalSection const& Lock();
  // The controllers in list order (under the lock).
  static TDoubleList& List();
  static TThreadController* FindByThreadId(unsigned long id);
  static TThreadController* At(int position);
  static bool IsStopRequested(unsigned long id);
  static void RequestStop(unsigned long id);
  static void RequestStopOfThread(unsigned long id);
  static void RequestStopAt(int position);
  static void SetStatus(unsigned long id, int code, char const* text);
  static int GetStatusCode(unsigned long id);
  // Removes the controller and deletes it.
  static void Remove(unsigned long id);
  static bool AreAllPaused();
  static void ResumeAll();
  static void PauseAll();
  // Set to 1 whenever a controller joins or leaves.
  static bool IsChanged();
  static void SetChanged(bool changed);

private:
  friend class TThreadController;
  static void Append(TThreadController* controller);
  static void Leave(TThreadController* controller);
};

// A unit of background work: a thread object that deletes itself when its
// main loop returns; its destructor lets the next waiting task in.
class TTask : public TThread, public TListElement {
public:
  TTask();
  ~TTask() override;

  TThreadController* GetController() const { return Controller; }

protected:
  // Builds the task's controller with this thread as worker and register set.
  virtual TThreadController* CreateController() = 0;

private:
  friend class TaskQueue;
  TThreadController* Controller = nullptr;
  // Only a task that ran holds a place among the running ones.
  bool Started = false;
};

// Starts a task's thread suspended; answers whether it was created. Tests
// replace it to make the creation fail.
using TTaskThreadStarter = bool (*)(TTask& task);
TTaskThreadStarter SetTaskThreadStarter(TTaskThreadStarter starter);

class TaskQueue {
public:
  static void Enqueue(TTask* task);
  static void StartNext();
  static int RunningCount();
  static int WaitingCount();
};

// The application object's pre-processing of every message: keyboard and
// mouse input moves InputQuietDeadline to a second from now.
void NoteUserInput(unsigned message);

void EnqueueTask(TTask* task);
bool IsTaskQueueEmpty();
// The application's close hook.
void EndTasks();

// One processor-load sample: three load components.
struct TPerfSample {
  float First;
  float Second;
  float Third;
};

// The ring of the last 200 load samples, with its own lock.
class PerfSampleRing {
public:
  static constexpr int Capacity = 200;
  static TCriticalSection const& Lock();
  // The caller holds the lock.
  static void Push(TPerfSample const& sample);
  // Copies the held samples, oldest first, and answers their number; the
  // caller holds the lock.
  static int Copy(TPerfSample* samples);
  static bool IsChanged();
  static void SetChanged(bool changed);
};

// Relaxed: a figure on its own, which publishes nothing else.
extern std::atomic<long> CpuLoadPercent;
void RecordCpuLoad(float first, float second, float third, int divisor, unsigned int amount);
void ClearPerfSamples();

#endif
