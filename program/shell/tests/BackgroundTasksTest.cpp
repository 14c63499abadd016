// The background-task layer with a task kind of the test's own: the queue's
// limit of three, pausing, resuming, stopping, the priority levels, the wait
// for quiet input at level 0, a failed thread creation, and the load ring.
#include "program/shell/BackgroundTasks.h"

#include "foundation/errors/PostedException.h"
#include "program/shell/ProgramGlobals.h"
#include "program/shell/tests/BackgroundTestTask.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

using TaskTest::TGate;
using TaskTest::TTestTask;
using TaskTest::WaitUntil;

namespace {

// A controller on the test's own thread. It enters the registry without a worker behind it, so the
// registry's rules can be checked step by step.
class TIdleController : public TThreadController {
public:
  explicit TIdleController(char const* name)
      : TThreadController(TString<char>(name), ::GetCurrentThread(), 0, false, true) {}
  double GetProgress() override { return 0; }
};

// Takes the posted errors off this thread's queue, oldest first. The window value -1 limits the
// search to messages posted to the thread itself. An exception without text still adds an empty
// string, so the size equals the number of messages. Tests also call it at their start to drop
// what earlier ones left.
std::vector<std::string> ClaimPosted() {
  std::vector<std::string> texts;
  MSG msg;
  while (::PeekMessageA(&msg, reinterpret_cast<HWND>(-1), kPostedExceptionMessage,
                        kPostedExceptionMessage, PM_REMOVE)) {
    std::unique_ptr<TException> e = ClaimPostedException(msg.lParam);
    texts.push_back(e && e->HasText() ? e->GetText() : "");
  }
  return texts;
}

// Workers enter and leave the list from their own threads, so the count is read under the
// registry's lock.
int RegisteredCount() {
  TAutoCriticalSection const hold(ThreadRegistry::Lock());
  return ThreadRegistry::List().GetCount();
}

// Both counts are needed: a test task takes its controller out of the registry before its main
// loop returns, so an empty registry alone does not show that the queue's place is free again.
bool AllEnded() {
  return WaitUntil([] { return TaskQueue::RunningCount() == 0 && RegisteredCount() == 0; });
}

} // namespace

TEST(ThreadRegistryRules, EmptyCountsAsPausedAndPauseAllLeavesStoppingOnes) {
  ASSERT_EQ(0, RegisteredCount());
  EXPECT_TRUE(ThreadRegistry::AreAllPaused());
  auto* const working = new TIdleController("working");
  auto* const stopping = new TIdleController("stopping");
  stopping->RequestStop();
  EXPECT_FALSE(ThreadRegistry::AreAllPaused());
  // PauseAll passes over the controller that was asked to stop. One paused and one still running
  // controller make AreAllPaused false.
  ThreadRegistry::PauseAll();
  EXPECT_FALSE(working->IsRunning());
  EXPECT_TRUE(stopping->IsRunning());
  EXPECT_FALSE(ThreadRegistry::AreAllPaused());
  working->RequestStop();
  EXPECT_TRUE(working->IsRunning()) << "a stop request wakes a paused controller";
  // Cleared here so that the flag checked below can come only from the deletion.
  ThreadRegistry::SetChanged(false);
  delete working;
  EXPECT_TRUE(ThreadRegistry::IsChanged());
  delete stopping;
  EXPECT_EQ(0, RegisteredCount());
}

TEST(ThreadRegistryRules, PositionsAndIdsThatMatchNothingDoNothing) {
  auto* const controller = new TIdleController("only");
  // With one controller registered, 0 is the only valid position and 1 lies just past the end.
  ThreadRegistry::RequestStopAt(1);
  ThreadRegistry::RequestStop(0x7FFFFFF0);
  EXPECT_FALSE(controller->IsStopRequested());
  EXPECT_EQ(0, ThreadRegistry::GetStatusCode(0x7FFFFFF0));
  ThreadRegistry::RequestStopAt(0);
  EXPECT_TRUE(controller->IsStopRequested());
  delete controller;
}

TEST(ThreadRegistryRules, AStatusTextLeftAtTheEndIsPostedAsAnError) {
  ClaimPosted();
  auto* const controller = new TIdleController("failing");
  // The text stays with the controller until its deletion, which posts it to this thread as an
  // exception.
  controller->SetStatus(7, "The disk is full.");
  EXPECT_EQ(7, controller->GetStatusCode());
  delete controller;
  std::vector<std::string> const posted = ClaimPosted();
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ("The disk is full.", posted[0]);
}

TEST(TaskQueueRules, AFourthTaskWaitsUntilOneOfThreeEnds) {
  TGate gate;
  std::vector<TTestTask*> tasks;
  for (int i = 0; i < 4; ++i) {
    tasks.push_back(new TTestTask("task", &gate));
  }
  // Kept for the look at its controller below, which happens before the gate opens, while this
  // task is still waiting in the queue.
  TTestTask* const fourth = tasks[3];
  for (TTestTask* task : tasks) {
    EnqueueTask(task);
  }
  EXPECT_EQ(3, TaskQueue::RunningCount());
  EXPECT_EQ(1, TaskQueue::WaitingCount());
  EXPECT_FALSE(IsTaskQueueEmpty());
  // The running count is right as soon as EnqueueTask returns, but the workers register in their
  // own time, so this count is polled.
  EXPECT_TRUE(WaitUntil([] { return RegisteredCount() == 3; }));
  EXPECT_EQ(nullptr, fourth->GetController());
  // Each task takes one count from the gate. One release ends one of the three and lets the fourth
  // move up; the three released later end the rest, which gives four finished.
  gate.Release(1);
  EXPECT_TRUE(WaitUntil([] { return TaskQueue::WaitingCount() == 0; }));
  EXPECT_TRUE(WaitUntil([] { return RegisteredCount() == 3; }));
  EXPECT_EQ(3, TaskQueue::RunningCount());
  gate.Release(3);
  EXPECT_TRUE(AllEnded());
  EXPECT_EQ(4, gate.Finished());
}

TEST(TaskQueueRules, RequestStopWakesAPausedWorkerWhichRemovesItsController) {
  TGate gate;
  gate.Release(1000);
  // A million steps of at least a millisecond each far outlast the ten-second waits, so this task
  // can end in time only through the stop request.
  auto* const task = new TTestTask("paused", &gate, 1000000);
  EnqueueTask(task);
  ASSERT_TRUE(WaitUntil([] { return RegisteredCount() == 1; }));
  TThreadController* const controller = ThreadRegistry::At(0);
  {
    TAutoCriticalSection const hold(ThreadRegistry::Lock());
    controller->SetRunning(false);
  }
  EXPECT_TRUE(ThreadRegistry::AreAllPaused());
  double const seen = gate.Progress();
  ::Sleep(200);
  double const later = gate.Progress();
  // Progress counts whole steps, so a limit of 0.001 does not allow even one.
  EXPECT_LE(later - seen, 0.001) << "a paused worker waits in its wait point";
  ThreadRegistry::RequestStopOfThread(controller->GetThreadId());
  EXPECT_TRUE(AllEnded());
  EXPECT_EQ(1, gate.Stopped());
}

TEST(TaskQueueRules, PriorityLevelTwoIsNormalAndTheOthersIdle) {
  TGate gate;
  EnqueueTask(new TTestTask("priority", &gate));
  ASSERT_TRUE(WaitUntil([] { return RegisteredCount() == 1; }));
  TThreadController* const controller = ThreadRegistry::At(0);
  // The task stores its thread handle before it creates its controller, so a registered controller
  // means the handle is set. The closed gate keeps the worker alive while its priority is read.
  HANDLE const thread = gate.WorkerHandle();
  struct TCase {
    int Level;
    int Priority;
  };
  // The last case repeats level 2. It shows that the way back from idle works, and it leaves the
  // worker at a level that does not wait for quiet input once the gate opens.
  for (TCase const c : {TCase{2, THREAD_PRIORITY_NORMAL}, TCase{0, THREAD_PRIORITY_IDLE},
                        TCase{1, THREAD_PRIORITY_IDLE}, TCase{2, THREAD_PRIORITY_NORMAL}}) {
    controller->SetPriority(c.Level);
    EXPECT_EQ(c.Priority, ::GetThreadPriority(thread)) << "level " << c.Level;
  }
  gate.Release(1);
  EXPECT_TRUE(AllEnded());
}

TEST(TaskQueueRules, LevelZeroWaitsWhileInputArrivesAndLeavesAtOnceOnAStop) {
  TGate gate;
  gate.Release(1000);
  auto* const task = new TTestTask("quiet", &gate, 1000000);
  // Set before the task is enqueued, because the main loop reads it at its start on the worker's
  // thread.
  task->StartLevel = 0;
  NoteUserInput(WM_KEYDOWN);
  EnqueueTask(task);
  ASSERT_TRUE(WaitUntil([] { return RegisteredCount() == 1; }));
  double const seen = gate.Progress();
  // A person typing: a key or a mouse move every 300 ms for 1.5 s.
  for (int i = 0; i < 5; ++i) {
    ::Sleep(300);
    // Inputs 300 ms apart never leave a quiet second, though together they last 1.5 s. A worker
    // that timed only from the first key would have made steps by the end of the loop.
    NoteUserInput(i % 2 ? WM_MOUSEMOVE : WM_KEYUP);
    NoteUserInput(WM_PAINT);
  }
  EXPECT_LE(gate.Progress() - seen, 0.001) << "the worker ran while input kept arriving";
  DWORD const asked = ::GetTickCount();
  ThreadRegistry::RequestStop(ThreadRegistry::At(0)->GetThreadId());
  EXPECT_TRUE(AllEnded());
  // Half a second is less than the quiet second, so a stop noticed only after that wait would fail
  // here.
  EXPECT_LT(::GetTickCount() - asked, 500u) << "the stop waited for the quiet second";
}

TEST(TaskQueueRules, LevelZeroRunsOnceInputHasBeenQuietForASecond) {
  TGate gate;
  gate.Release(1000);
  auto* const task = new TTestTask("quiet", &gate, 50);
  task->StartLevel = 0;
  NoteUserInput(WM_LBUTTONDOWN);
  DWORD const start = ::GetTickCount();
  EnqueueTask(task);
  EXPECT_TRUE(AllEnded());
  // The limit is below a full second because the clock is read after the input was noted and
  // GetTickCount moves in coarse steps.
  EXPECT_GE(::GetTickCount() - start, 900u);
  EXPECT_EQ(1, gate.Finished());
}

namespace {
// Takes the place of thread creation and reports failure, without touching the task.
bool FailToStart(TTask&) {
  return false;
}
} // namespace

TEST(TaskQueueRules, AThreadThatCannotBeCreatedGivesItsPlaceBackAndIsReported) {
  ClaimPosted();
  TGate gate;
  TTaskThreadStarter const previous = SetTaskThreadStarter(&FailToStart);
  EnqueueTask(new TTestTask("doomed", &gate));
  EnqueueTask(new TTestTask("doomed", &gate));
  // Put back before the checks, so the tasks below and later tests get real threads.
  SetTaskThreadStarter(previous);
  EXPECT_EQ(0, TaskQueue::RunningCount());
  EXPECT_TRUE(IsTaskQueueEmpty());
  EXPECT_EQ(2, gate.Destroyed()) << "the tasks that could not start are deleted";
  EXPECT_EQ(2u, ClaimPosted().size());
  // Three places are still free.
  gate.Release(3);
  // Had the two failed tasks kept their places, only one of these three could start at once and
  // the others would have to wait.
  for (int i = 0; i < 3; ++i) {
    EnqueueTask(new TTestTask("after", &gate));
  }
  EXPECT_EQ(0, TaskQueue::WaitingCount());
  EXPECT_TRUE(AllEnded());
  EXPECT_EQ(3, gate.Finished());
}

TEST(LoadSamples, ThePublishedLoadStaysWithinOneAndAHundred) {
  ClearPerfSamples();
  struct TCase {
    float Second;
    int Divisor;
    unsigned Amount;
    LONG Percent;
  };
  // With an amount of 1, a second value of 0.25 gives 50 percent, and a divisor of 2 halves that
  // to 25. The other cases reach the ends: 0 and -1 are raised to 1, and the huge load is cut to
  // 100.
  for (TCase const c : {TCase{0.0f, 1, 1, 1}, TCase{0.25f, 1, 1, 50}, TCase{0.25f, 2, 1, 25},
                        TCase{1000.0f, 1, 1000, 100}, TCase{-1.0f, 1, 1, 1}}) {
    RecordCpuLoad(0.1f, c.Second, 0.2f, c.Divisor, c.Amount);
    EXPECT_EQ(c.Percent, CpuLoadPercent.load()) << c.Second << " " << c.Divisor;
  }
  RecordCpuLoad(0.1f, 0.5f, 0.2f, 0, 1);
  // The 1 is left from the last case. The ring also still holds five samples below, so this call
  // changed neither.
  EXPECT_EQ(1, CpuLoadPercent.load()) << "a zero divisor records nothing";
  TPerfSample samples[PerfSampleRing::Capacity];
  TAutoCriticalSection const hold(PerfSampleRing::Lock());
  EXPECT_EQ(5, PerfSampleRing::Copy(samples));
  // Index 2 is the third case, the one with divisor 2. All three values are stored already
  // divided: 0.1, 0.25 and 0.2 become 0.05, 0.125 and 0.1.
  EXPECT_FLOAT_EQ(0.05f, samples[2].First);
  EXPECT_FLOAT_EQ(0.125f, samples[2].Second);
  EXPECT_FLOAT_EQ(0.1f, samples[2].Third);
}

TEST(LoadSamples, TheTwoHundredAndFirstOverwritesTheOldest) {
  ClearPerfSamples();
  for (int i = 0; i < 201; ++i) {
    RecordCpuLoad(static_cast<float>(i), 0, 0, 1, 1);
  }
  TPerfSample samples[PerfSampleRing::Capacity];
  TAutoCriticalSection const hold(PerfSampleRing::Lock());
  EXPECT_TRUE(PerfSampleRing::IsChanged());
  ASSERT_EQ(200, PerfSampleRing::Copy(samples));
  // The values 0 to 200 went into 200 places, so 0 was overwritten. The copy runs from the oldest
  // to the newest, from 1 to 200.
  EXPECT_EQ(1.0f, samples[0].First);
  EXPECT_EQ(200.0f, samples[199].First);
  ClearPerfSamples();
  EXPECT_EQ(0, PerfSampleRing::Copy(samples));
}
