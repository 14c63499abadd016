/*
 * Runs queued tasks on worker threads and lets other threads steer them. Enqueue puts a task in
 * the waiting list; StartNext creates its thread suspended, gives it a controller and resumes it.
 * When a started task is destroyed, its destructor frees the place and calls StartNext again.
 * Pause and stop are two events in the controller that the worker meets in WaitWhilePaused, so no
 * thread is halted by force. Registry, queue and sample ring each keep their state in a
 * function-local static with its own lock, which a thread may take again while holding it.
 */
#include "program/shell/BackgroundTasks.h"

#include "foundation/errors/TException.h"
#include "program/shell/ProgramGlobals.h"

#include <mmsystem.h>

#include <cmath>
#include <cstdlib>
#include <deque>

std::atomic<long> CpuLoadPercent{1};

namespace {

struct TRegistryState {
  TCriticalSection Lock;
  TDoubleList Controllers{true};
  // Relaxed: only a hint to redraw; the list it speaks of is read under the
  // lock.
  std::atomic<bool> Changed{false};
  ~TRegistryState() {
    // Controllers still registered at exit go with the registry; their
    // destructors take the lock, which must still be alive.
    TAutoCriticalSection const hold(Lock);
    Controllers.DeleteAll();
  }
};

TRegistryState& Registry() {
  static TRegistryState state;
  return state;
}

struct TQueueState {
  TCriticalSection Lock;
  std::deque<TTask*> Waiting;
  // Under the lock, like the waiting list it is weighed against.
  int Running = 0;
  ~TQueueState() {
    // Waiting tasks have Started false, so their destructors do not reach back into the queue
    // being destroyed here.
    for (TTask* task : Waiting) {
      delete task;
    }
  }
};

TQueueState& Queue() {
  static TQueueState state;
  return state;
}

struct TRingState {
  TCriticalSection Lock;
  TPerfSample* Samples = nullptr;
  int Count = 0;
  int WritePosition = 0;
  bool Changed = false;
  ~TRingState() { std::free(Samples); }
};

TRingState& Ring() {
  static TRingState state;
  return state;
}

bool StartSuspended(TTask& task) {
  return task.SetupAndRun(&task, 0, true, 0);
}

TTaskThreadStarter TaskThreadStarter = &StartSuspended;

// The program's string file has no entry for it: the report is in English.
constexpr char kTaskNotStarted[] = "A background task could not be started.";

} // namespace

// --- Controllers -----------------------------------------------------------

TThreadController::TThreadController(TString<char> const& name, TThread& worker, bool hidden,
                                     bool doRegister)
    : RunEvent(::CreateEventA(nullptr, TRUE, TRUE, nullptr)),
      StopEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      Thread(worker.GetThreadHandle(), worker.GetThreadId(), nullptr), Name(name), Hidden(hidden) {
  Thread.SetName(Name.c_str());
  Init(doRegister);
}

TThreadController::TThreadController(TString<char> const& name, void* threadHandle,
                                     unsigned long threadId, bool hidden, bool doRegister)
    : RunEvent(::CreateEventA(nullptr, TRUE, TRUE, nullptr)),
      StopEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      Thread(threadHandle, threadId, nullptr), Name(name), Hidden(hidden) {
  Init(doRegister);
}

void TThreadController::Init(bool doRegister) {
  if (doRegister) {
    Register();
  }
}

TThreadController::~TThreadController() {
  // Leaves the list first, so that no lookup can find a controller whose events are already
  // closed.
  ThreadRegistry::Leave(this);
  if (!StatusText.IsEmpty()) {
    // Posted: shown on the UI thread while the destruction goes on.
    TExceptionThrower(true).SetAndThrow(StatusText.c_str());
  }
  ::CloseHandle(StopEvent);
  ::CloseHandle(RunEvent);
}

TString<char> TThreadController::GetName() const {
  return Name;
}

void TThreadController::Register() {
  ThreadRegistry::Append(this);
  // The prediction counts from registration, so an unregistered controller has no started
  // predictor.
  Predictor.Start();
}

void TThreadController::RequestStop() {
  // The registry lock orders this against PauseAll: a pause that came first is undone below, and
  // one that comes later sees the stop event and skips this controller.
  TAutoCriticalSection const hold(ThreadRegistry::Lock());
  ::SetEvent(StopEvent);
  Stopping = true;
  // A paused worker wakes up and sees the stop.
  SetRunning(true);
}

// Levels 0 and 1 both give an idle thread; they differ in WaitWhilePaused, where only level 0 also
// waits for the user to be quiet.
void TThreadController::SetPriority(int level) {
  PriorityLevel = level;
  ::SetThreadPriority(static_cast<HANDLE>(Thread.GetThreadHandle()),
                      level == 2 ? THREAD_PRIORITY_NORMAL : THREAD_PRIORITY_IDLE);
}

// A null text clears the earlier one. A text still set when the controller is destroyed is shown
// to the user then.
void TThreadController::SetStatus(int code, char const* text) {
  StatusText = TString<char>();
  if (text) {
    StatusText = TString<char>(text);
  }
  StatusCode = code;
}

int TThreadController::PredictRemainingSeconds() {
  // The estimate rests on LastSeenProgress, not on a fresh GetProgress call, so it is only as
  // current as that field.
  return static_cast<int>(Predictor.Compute(LastSeenProgress));
}

void TThreadController::SetRunning(bool running) {
  if (running) {
    ::SetEvent(RunEvent);
  } else {
    ::ResetEvent(RunEvent);
  }
  Running = running;
}

bool TThreadController::IsRunning() const {
  // A zero timeout only polls, and the event is manual-reset, so asking does not use up the
  // signal.
  return ::WaitForSingleObject(RunEvent, 0) == WAIT_OBJECT_0;
}

bool TThreadController::IsStopRequested() const {
  return ::WaitForSingleObject(StopEvent, 0) == WAIT_OBJECT_0;
}

// The result is true even when a stop ended the wait, so the worker must ask IsStopRequested
// itself.
bool TThreadController::WaitWhilePaused() {
  ::WaitForSingleObject(RunEvent, INFINITE);
  for (;;) {
    if (PriorityLevel != 0) {
      return true;
    }
    // Read anew in each round, because input may have moved it meanwhile: with a deadline of 6000
    // moved to 6600 during the wait, the round at 6000 finds 600 ms left.
    DWORD const deadline = InputQuietDeadline.load(std::memory_order_relaxed);
    DWORD const now = ::timeGetTime();
    // The signed difference survives the wrap of the millisecond clock: deadline 0x10 minus now
    // 0xFFFFFFF0 gives 32 ms left, not a time long past.
    auto const left = static_cast<LONG>(deadline - now);
    if (left <= 0) {
      return true;
    }
    // Sleeping on the stop event instead of a plain delay lets a stop end the quiet wait at once.
    if (::WaitForSingleObject(StopEvent, static_cast<DWORD>(left)) == WAIT_OBJECT_0) {
      return true;
    }
  }
}

// --- Registry --------------------------------------------------------------

TCriticalSection const& ThreadRegistry::Lock() {
  return Registry().Lock;
}

TDoubleList& ThreadRegistry::List() {
  return Registry().Controllers;
}

void ThreadRegistry::Append(TThreadController* controller) {
  TAutoCriticalSection const hold(Lock());
  Registry().Controllers.Append(controller);
  controller->Listed = true;
  SetChanged(true);
}

void ThreadRegistry::Leave(TThreadController* controller) {
  TAutoCriticalSection const hold(Lock());
  // Remove calls this and then the destructor calls it again; the flag makes the second call do
  // nothing.
  if (controller->Listed) {
    Registry().Controllers.Detach(controller);
    controller->Listed = false;
    SetChanged(true);
  }
}

// The lock is released on return, so a caller that uses the pointer must hold the lock around
// both, as the methods below do; otherwise Remove could delete the controller in between.
TThreadController* ThreadRegistry::FindByThreadId(unsigned long id) {
  TAutoCriticalSection const hold(Lock());
  for (TListElement* e = Registry().Controllers.GetFirst(); e; e = e->GetNext()) {
    auto* const controller = static_cast<TThreadController*>(e);
    if (controller->GetThreadId() == id) {
      return controller;
    }
  }
  return nullptr;
}

TThreadController* ThreadRegistry::At(int position) {
  TAutoCriticalSection const hold(Lock());
  if (position < 0) {
    return nullptr;
  }
  TListElement* e = Registry().Controllers.GetFirst();
  // A position past the end runs the loop until e is null, which is then the answer.
  for (int i = 0; e && i < position; ++i) {
    e = e->GetNext();
  }
  return static_cast<TThreadController*>(e);
}

bool ThreadRegistry::IsStopRequested(unsigned long id) {
  TAutoCriticalSection const hold(Lock());
  TThreadController* const controller = FindByThreadId(id);
  return controller && controller->IsStopRequested();
}

void ThreadRegistry::RequestStop(unsigned long id) {
  TAutoCriticalSection const hold(Lock());
  if (TThreadController* const controller = FindByThreadId(id)) {
    controller->RequestStop();
  }
}

void ThreadRegistry::RequestStopOfThread(unsigned long id) {
  TAutoCriticalSection const hold(Lock());
  TThreadController* const controller = FindByThreadId(id);
  if (controller && !controller->IsStopRequested()) {
    controller->RequestStop();
  }
}

void ThreadRegistry::RequestStopAt(int position) {
  TAutoCriticalSection const hold(Lock());
  // With three controllers the last position is 2, so 3 returns here; a negative position passes
  // and gets null from At.
  if (position > Registry().Controllers.GetCount() - 1) {
    return;
  }
  TThreadController* const controller = At(position);
  if (controller && !controller->IsStopRequested()) {
    controller->RequestStop();
  }
}

void ThreadRegistry::SetStatus(unsigned long id, int code, char const* text) {
  TAutoCriticalSection const hold(Lock());
  if (TThreadController* const controller = FindByThreadId(id)) {
    controller->SetStatus(code, text);
  }
}

int ThreadRegistry::GetStatusCode(unsigned long id) {
  TAutoCriticalSection const hold(Lock());
  TThreadController* const controller = FindByThreadId(id);
  // 0 stands both for an unknown thread and for a controller whose code is 0.
  return controller ? controller->GetStatusCode() : 0;
}

void ThreadRegistry::Remove(unsigned long id) {
  TAutoCriticalSection const hold(Lock());
  if (TThreadController* const controller = FindByThreadId(id)) {
    Leave(controller);
    delete controller;
  }
}

// An empty registry counts as all paused.
bool ThreadRegistry::AreAllPaused() {
  TAutoCriticalSection const hold(Lock());
  for (TListElement* e = Registry().Controllers.GetFirst(); e; e = e->GetNext()) {
    if (static_cast<TThreadController*>(e)->IsRunning()) {
      return false;
    }
  }
  return true;
}

void ThreadRegistry::ResumeAll() {
  TAutoCriticalSection const hold(Lock());
  for (TListElement* e = Registry().Controllers.GetFirst(); e; e = e->GetNext()) {
    static_cast<TThreadController*>(e)->SetRunning(true);
  }
}

void ThreadRegistry::PauseAll() {
  TAutoCriticalSection const hold(Lock());
  for (TListElement* e = Registry().Controllers.GetFirst(); e; e = e->GetNext()) {
    auto* const controller = static_cast<TThreadController*>(e);
    // A stopping worker must stay awake: clearing its run event could block it at the wait point
    // before it sees the stop.
    if (!controller->IsStopRequested()) {
      controller->SetRunning(false);
    }
  }
}

bool ThreadRegistry::IsChanged() {
  return Registry().Changed.load(std::memory_order_relaxed);
}

void ThreadRegistry::SetChanged(bool changed) {
  Registry().Changed.store(changed, std::memory_order_relaxed);
}

// --- Tasks -----------------------------------------------------------------

TTask::TTask() : TThread(nullptr) {
  SetAsAutoDestructible();
}

TTask::~TTask() {
  // Only a started task holds a place. Tasks deleted while waiting or after a failed start must
  // not lower the count.
  if (Started) {
    {
      TAutoCriticalSection const hold(Queue().Lock);
      --Queue().Running;
    }
    TaskQueue::StartNext();
  }
}

TTaskThreadStarter SetTaskThreadStarter(TTaskThreadStarter starter) {
  TTaskThreadStarter const previous = TaskThreadStarter;
  // Null puts the standard starter back.
  TaskThreadStarter = starter ? starter : &StartSuspended;
  return previous;
}

// The queue takes the task over. It may have run and deleted itself, or been deleted after a
// failed start, before this returns, so the caller must not touch the pointer afterwards.
void TaskQueue::Enqueue(TTask* task) {
  TAutoCriticalSection const hold(Queue().Lock);
  Queue().Waiting.push_back(task);
  StartNext();
}

// Starts at most one task per call, which suffices because each call follows one arrival or one
// freed place. With two running and A and B waiting, A becomes the third and B stays until a
// started task is destroyed.
void TaskQueue::StartNext() {
  TQueueState& queue = Queue();
  TAutoCriticalSection const hold(queue.Lock);
  // A task whose thread cannot be created gives its place back and is
  // reported; the next waiting one is tried, so the queue never stalls.
  while (!queue.Waiting.empty() && queue.Running < MaxRunningTasks) {
    TTask* const task = queue.Waiting.front();
    queue.Waiting.pop_front();
    ++queue.Running;
    if (!TaskThreadStarter(*task)) {
      // Started is still false, so the destructor will not give the place back; it has to happen
      // here.
      --queue.Running;
      delete task;
      TExceptionThrower(true).SetAndThrow(kTaskNotStarted);
      continue;
    }
    // Both fields are set while the thread is suspended, so the task's own code finds them ready.
    // After Resume the task may finish and delete itself, so nothing may use it from there on.
    task->Started = true;
    task->Controller = task->CreateController();
    task->Resume();
    return;
  }
}

int TaskQueue::RunningCount() {
  TAutoCriticalSection const hold(Queue().Lock);
  return Queue().Running;
}

int TaskQueue::WaitingCount() {
  TAutoCriticalSection const hold(Queue().Lock);
  return static_cast<int>(Queue().Waiting.size());
}

void EnqueueTask(TTask* task) {
  TaskQueue::Enqueue(task);
}

// Looks at waiting tasks only; up to three may still be running when this answers true.
bool IsTaskQueueEmpty() {
  return TaskQueue::WaitingCount() == 0;
}

void EndTasks() {}

void NoteUserInput(unsigned message) {
  bool const input =
      (message >= 0x100 && message <= 0x108) || (message >= 0x200 && message <= 0x20A);
  if (input) {
    // Input at 5000 ms sets the deadline to 6000, and later input pushes it further. Workers at
    // level 0 compare it with the same clock.
    InputQuietDeadline.store(::timeGetTime() + 1000, std::memory_order_relaxed);
  }
}

// --- Load samples ----------------------------------------------------------

TCriticalSection const& PerfSampleRing::Lock() {
  return Ring().Lock;
}

void PerfSampleRing::Push(TPerfSample const& sample) {
  TRingState& ring = Ring();
  // The buffer is allocated at the first sample, also after ClearPerfSamples; if that fails, the
  // sample is dropped and the ring stays empty.
  if (ring.Samples == nullptr) {
    ring.Samples = static_cast<TPerfSample*>(std::malloc(sizeof(TPerfSample) * Capacity));
    if (ring.Samples == nullptr) {
      return;
    }
  }
  ring.Samples[ring.WritePosition] = sample;
  ring.WritePosition = (ring.WritePosition + 1) % Capacity;
  if (ring.Count < Capacity) {
    ++ring.Count;
  }
  ring.Changed = true;
}

// The caller's array needs room for Capacity samples, as up to that many are written.
int PerfSampleRing::Copy(TPerfSample* samples) {
  TRingState const& ring = Ring();
  // In a full ring the next slot to overwrite holds the oldest sample: after 203 pushes that is
  // slot 3, so the copy runs from 3 to 199 and then 0 to 2.
  int const start = ring.Count == Capacity ? ring.WritePosition : 0;
  for (int i = 0; i < ring.Count; ++i) {
    samples[i] = ring.Samples[(start + i) % Capacity];
  }
  return ring.Count;
}

bool PerfSampleRing::IsChanged() {
  return Ring().Changed;
}

void PerfSampleRing::SetChanged(bool changed) {
  Ring().Changed = changed;
}

void RecordCpuLoad(float first, float second, float third, int divisor, unsigned int amount) {
  if (divisor == 0) {
    return;
  }
  // With amount 50 and divisor 100, f is 0.5; a second value of 0.5 then gives 0.5 * 0.5 * 200 =
  // 50 percent.
  auto const f = static_cast<float>(static_cast<double>(amount) / divisor);
  TAutoCriticalSection const hold(PerfSampleRing::Lock());
  double const load = std::trunc(static_cast<double>(f) * second * 200.0);
  // Written so that a load that is not a number counts as the least.
  LONG const percent = !(load >= 1.0) ? 1 : load > 100.0 ? 100 : static_cast<LONG>(load);
  CpuLoadPercent.store(percent, std::memory_order_relaxed);
  PerfSampleRing::Push({f * first, f * second, f * third});
}

void ClearPerfSamples() {
  TAutoCriticalSection const hold(PerfSampleRing::Lock());
  TRingState& ring = Ring();
  std::free(ring.Samples);
  ring.Samples = nullptr;
  ring.Count = 0;
  ring.WritePosition = 0;
  // Tells a reader that polls the flag that the samples are gone.
  ring.Changed = true;
}
