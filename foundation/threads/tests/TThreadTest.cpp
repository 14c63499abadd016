/*
 * Exercises a thread's life from outside: start, suspended start, wait, exit code, failure in the
 * loop, self-deletion, adopted threads and the per-thread record. Test threads and the test body
 * meet through events, atomics or the wait for the thread's end, so results are read after the
 * thread has written them. WaitForEnd closes the thread's handle, so tests that need the system's
 * exit code duplicate the handle first. Waits that are expected to succeed are bounded at about
 * five seconds, so that a hang becomes a failure.
 */
#include "foundation/threads/TThread.h"
#include "foundation/errors/PostedException.h"
#include "foundation/errors/TException.h"
#include "foundation/sync/TCommonThreadData.h"
#include "foundation/sync/TThreadEvent.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>

namespace {

// Runs until told to stop; records what its thread saw.
class TGatedThread : public TThread {
public:
  TGatedThread() : TThread("Gated"), sawData(false), depth(-1), threadId(0) {}
  TThreadEvent started;
  TThreadEvent release;
  bool sawData;
  int depth;
  unsigned long threadId;

protected:
  // The fields are written before started is signalled, so a test that has waited for started can
  // read them without a lock. The thread then stays alive until release is signalled.
  unsigned long MainLoop() override {
    TCommonThreadData* data = GetCommonThreadData();
    sawData = data != nullptr;
    depth = data != nullptr ? data->configComparisonDepth : -1;
    threadId = GetCurrentThreadId();
    started.SetTrue();
    release.WaitForIt(INFINITE);
    return 42;
  }
};

// Atomic because the destructors run on the threads being destroyed, several of which may end at
// once.
std::atomic<int> s_selfDestroyed(0);

// Inherits the MainLoop that returns 0 at once, so the start routine goes straight on to delete
// the object. Instances must therefore come from new.
class TSelfDestroying : public TThread {
public:
  TSelfDestroying() : TThread("Self") { SetAsAutoDestructible(); }
  ~TSelfDestroying() override { ++s_selfDestroyed; }
};

} // namespace

TEST(TThread, NeverStartedThreadEndsAtOnce) {
  TThread thread("Idle");
  EXPECT_STREQ(thread.GetName(), "Idle");
  EXPECT_TRUE(thread.IsAutoDeathActive());
  EXPECT_FALSE(thread.IsCreated());
  EXPECT_FALSE(thread.IsSelfDestructible());
  // Without the created flag the answer is false, although WaitForEnd below says true: with no
  // handle there is nothing to wait for.
  EXPECT_FALSE(thread.IsTerminated());
  EXPECT_TRUE(thread.WaitForEnd(0));
  EXPECT_TRUE(thread.WaitForEnd(0));
  EXPECT_EQ(thread.GetThreadHandle(), nullptr);
}

TEST(TThread, MainLoopRunsWithPerThreadDataAndItsResultIsTheExitCode) {
  TGatedThread thread;
  ASSERT_TRUE(thread.SetupAndRun(&thread, THREAD_PRIORITY_BELOW_NORMAL, false, 0));
  EXPECT_TRUE(thread.IsCreated());
  ASSERT_TRUE(thread.started.WaitForIt(5000));
  EXPECT_TRUE(thread.sawData);
  EXPECT_EQ(thread.depth, 0);
  EXPECT_EQ(thread.threadId, thread.GetThreadId());
  EXPECT_EQ(thread.GetPriority(), THREAD_PRIORITY_BELOW_NORMAL);
  EXPECT_FALSE(thread.IsTerminated());
  // The loop is still held by release, so this times out. A time-out leaves the handle open, which
  // lets the later wait work.
  EXPECT_FALSE(thread.WaitForEnd(50));
  HANDLE handle = nullptr;
  DuplicateHandle(GetCurrentProcess(), thread.GetThreadHandle(), GetCurrentProcess(), &handle, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  thread.release.SetTrue();
  EXPECT_TRUE(thread.WaitForEnd(5000));
  // The handle is gone by now; the created flag together with a null handle is what reads as
  // terminated.
  EXPECT_TRUE(thread.IsTerminated());
  EXPECT_TRUE(thread.IsCreated());
  DWORD code = 0;
  GetExitCodeThread(handle, &code);
  EXPECT_EQ(code, 42u);
  CloseHandle(handle);
  // The exit code of the object is the program's own, apart from the system's.
  EXPECT_EQ(thread.GetExitCode(), 0);
  thread.SetExitCode(7);
  EXPECT_EQ(thread.GetExitCode(), 7);
}

// Leaves its loop by an exception, so the exit code comes from the guard around MainLoop and not
// from the return below.
class TFailingThread : public TThread {
public:
  TFailingThread() : TThread("Failing") {}

protected:
  unsigned long MainLoop() override {
    TExceptionThrower(false).SetAndThrow("loop failed", 5UL);
    return 0;
  }
};

TEST(TThread, AFailingMainLoopIsReportedToTheMainThread) {
  MSG msg;
  // The main thread's queue must exist before anything is posted to it.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  TFailingThread thread;
  ASSERT_TRUE(thread.SetupAndRun(&thread, 0, true, 0));
  HANDLE handle = nullptr;
  DuplicateHandle(GetCurrentProcess(), thread.GetThreadHandle(), GetCurrentProcess(), &handle, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  thread.Resume();
  ASSERT_TRUE(thread.WaitForEnd(5000));
  DWORD code = 0;
  GetExitCodeThread(handle, &code);
  CloseHandle(handle);
  EXPECT_EQ(code, static_cast<DWORD>(-1));
  // A window handle of -1 restricts the search to messages posted to the thread itself, and the
  // equal range ends admit one message number.
  ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), kPostedExceptionMessage,
                           kPostedExceptionMessage, PM_REMOVE));
  // The message carries the exception in lParam; the pointer taken here owns it and deletes it at
  // the end of the test.
  std::unique_ptr<TException> const posted = ClaimPostedException(msg.lParam);
  ASSERT_TRUE(posted);
  EXPECT_STREQ(posted->GetText(), "loop failed");
  EXPECT_EQ(posted->GetErrorCode(), 5u);
}

// The inner scope ends while the work still sleeps, so the destructor has to block. Without that
// wait the flag would still be false at the check, and the thread would be using a destroyed
// object.
TEST(TThread, DestructorWaitsForAStartedThread) {
  std::atomic<bool> finished(false);
  {
    TWorkThread work(
        [](void* flag, void*) {
          Sleep(100);
          static_cast<std::atomic<bool>*>(flag)->store(true);
        },
        &finished, nullptr);
    EXPECT_STREQ(work.GetName(), "WorkThread");
    ASSERT_TRUE(work.SetupAndRun(&work, 0, false, 0));
  }
  EXPECT_TRUE(finished.load());
}

TEST(TThread, WorkThreadPassesBothArgumentsAndEndsWithZero) {
  int a = 1;
  int b = 2;
  TWorkThread work(
      [](void* x, void* y) {
        *static_cast<int*>(x) += 10;
        *static_cast<int*>(y) += 20;
      },
      &a, &b);
  // A positive stack size is passed on to the C runtime; 0, as in the other tests, asks for the
  // default.
  ASSERT_TRUE(work.SetupAndRun(&work, 0, false, 64 * 1024));
  HANDLE handle = nullptr;
  DuplicateHandle(GetCurrentProcess(), work.GetThreadHandle(), GetCurrentProcess(), &handle, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  ASSERT_TRUE(work.WaitForEnd(5000));
  EXPECT_EQ(a, 11);
  EXPECT_EQ(b, 22);
  // Starts at 99 so that the 0 checked below must have come from the system.
  DWORD code = 99;
  GetExitCodeThread(handle, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(handle);
}

TEST(TThread, SuspendedStartAndResume) {
  std::atomic<int> ran(0);
  TWorkThread work([](void* n, void*) { ++*static_cast<std::atomic<int>*>(n); }, &ran, nullptr);
  ASSERT_TRUE(work.SetupAndRun(&work, 0, true, 0));
  EXPECT_TRUE(work.IsSuspended());
  // Gives a thread that was wrongly started time to show itself.
  Sleep(50);
  EXPECT_EQ(ran.load(), 0);
  // The system reports the suspend count from before the call, so 1 means that the thread runs
  // from now on. The object's own count drops to 0.
  EXPECT_EQ(work.Resume(), 1);
  EXPECT_FALSE(work.IsSuspended());
  ASSERT_TRUE(work.WaitForEnd(5000));
  EXPECT_EQ(ran.load(), 1);
}

TEST(TThread, SelfDestructibleThreadDeletesItsObject) {
  s_selfDestroyed = 0;
  for (int i = 0; i < 20; ++i) {
    TSelfDestroying* thread = new TSelfDestroying;
    // Once the thread has been resumed, the object may be deleted at any moment, so the pointer is
    // not used again.
    ASSERT_TRUE(thread->SetupAndRun(thread, 0, false, 0));
  }
  // There is no object left to wait on, so the counter is polled, for at most 500 * 10 ms = 5
  // seconds.
  for (int wait = 0; wait < 500 && s_selfDestroyed.load() < 20; ++wait) {
    Sleep(10);
  }
  EXPECT_EQ(s_selfDestroyed.load(), 20);
}

TEST(TThread, ASelfDestructibleThreadClosesItsHandle) {
  // Nobody waits for such a thread: unless it closes its own handle, every
  // one it ran stays in the process's handle table.
  auto* const thread = new TSelfDestroying;
  // Suspended, so that the object cannot delete itself and close its handle before both have been
  // read and duplicated.
  ASSERT_TRUE(thread->SetupAndRun(thread, 0, true, 0));
  HANDLE const handle = thread->GetThreadHandle();
  HANDLE ended = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &ended, SYNCHRONIZE,
                              FALSE, 0));
  // Resume lowers the object's count before it calls the system and does not touch the object
  // afterwards, so the deletion that follows cannot disturb it.
  thread->Resume();
  // The thread is signalled as ended after its start routine has finished, and that routine closes
  // the handle, so the check below does not race with it.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ended, 5000));
  CloseHandle(ended);
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(handle, &flags)) << "the thread's own handle is still open";
}

// Adoption turns auto death off. With it on, the destructor of an object describing the current
// thread would wait for that same thread and never return.
TEST(TThread, AdoptedThreadsAreNeverWaitedFor) {
  TThread current("ignored");
  current.InitAsCurrentThread("MainUI");
  EXPECT_STREQ(current.GetName(), "MainUI");
  EXPECT_EQ(current.GetThreadId(), GetCurrentThreadId());
  EXPECT_TRUE(current.IsCreated());
  EXPECT_FALSE(current.IsAutoDeathActive());
  TThread described(GetCurrentThread(), GetCurrentThreadId(), "described");
  EXPECT_TRUE(described.IsCreated());
  EXPECT_FALSE(described.IsAutoDeathActive());
  TThread later("later");
  // A null handle clears the created flag, though the id is still stored.
  later.Init(nullptr, 5);
  EXPECT_FALSE(later.IsCreated());
  // Sets the two fields and leaves the flags alone, so the object still counts as not created.
  later.SetHandleAndId(GetCurrentThread(), 6);
  EXPECT_EQ(later.GetThreadId(), 6u);
  EXPECT_FALSE(later.IsCreated());
}

TEST(TThread, PostThreadMessageReachesTheThread) {
  struct Receiver {
    TThreadEvent queueReady;
    TThreadEvent got;
    unsigned int message = 0;
    std::intptr_t lParam = 0;
  } receiver;
  TWorkThread work(
      [](void* r, void*) {
        Receiver* self = static_cast<Receiver*>(r);
        MSG msg;
        // The first look at the queue makes the system create it. A post to a thread without a
        // queue fails, so queueReady is signalled after this.
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        self->queueReady.SetTrue();
        if (GetMessageA(&msg, nullptr, 0, 0) > 0) {
          self->message = msg.message;
          self->lParam = msg.lParam;
        }
        self->got.SetTrue();
      },
      &receiver, nullptr);
  ASSERT_TRUE(work.SetupAndRun(&work, 0, false, 0));
  ASSERT_TRUE(receiver.queueReady.WaitForIt(5000));
  EXPECT_TRUE(work.PostThreadMessageA(WM_USER + 5, 1, -7));
  ASSERT_TRUE(receiver.got.WaitForIt(5000));
  EXPECT_EQ(receiver.message, static_cast<unsigned int>(WM_USER + 5));
  EXPECT_EQ(receiver.lParam, -7);
  ASSERT_TRUE(work.WaitForEnd(5000));
  // The id no longer names a running thread, so the post is refused.
  EXPECT_FALSE(work.PostThreadMessageA(WM_USER, 0, 0));
}

// Uses a thread of its own, so that removing the record does not take away the one the test's main
// thread has.
TEST(CommonThreadData, MadeOnceEndedOnce) {
  bool results[3] = {false, false, false};
  TWorkThread probe(
      [](void* out, void*) {
        bool* r = static_cast<bool*>(out);
        // The start routine has already made a record; it is removed to begin from none.
        EndThreadDataOfCommonLibrary();
        r[0] = GetCommonThreadData() == nullptr;
        InitThreadDataOfCommonLibrary();
        TCommonThreadData* first = GetCommonThreadData();
        first->configComparisonDepth = 3;
        // Must keep the existing record: the pointer and the 3 stored in it are checked next.
        InitThreadDataOfCommonLibrary();
        r[1] = GetCommonThreadData() == first && first->configComparisonDepth == 3;
        EndThreadDataOfCommonLibrary();
        // Finds no record and returns, as the start routine's own call will after this procedure.
        EndThreadDataOfCommonLibrary();
        r[2] = GetCommonThreadData() == nullptr;
      },
      results, nullptr);
  ASSERT_TRUE(probe.SetupAndRun(&probe, 0, false, 0));
  ASSERT_TRUE(probe.WaitForEnd(5000));
  EXPECT_TRUE(results[0]);
  EXPECT_TRUE(results[1]);
  EXPECT_TRUE(results[2]);
  // The thread that loaded the library has its record.
  EXPECT_NE(GetCommonThreadData(), nullptr);
}
