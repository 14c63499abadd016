/*
 * Checks the library's per-thread records and the shutdown of its shared file threads. Work that
 * ends or inspects a record runs on a worker, which leaves the main thread's own record alone; the
 * worker stores what it saw, and the test thread reads that after WaitForEnd. The last tests use
 * the one TLibraryGlobals instance, whose reader and writer threads must be stopped when they
 * begin.
 */
#include "foundation/TLibraryGlobals.h"
#include "foundation/sync/TCommonThreadData.h"
#include "foundation/sync/TEventPublisher.h"
#include "foundation/threads/TThread.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>

namespace {

// Constructions less destructions, so 0 after a test means that each event was freed. A plain int
// is enough, as the test reads it once the thread has ended.
int s_liveEvents = 0;
int s_deliveries = 0;

class TCountedEvent : public TEventObject {
public:
  explicit TCountedEvent(long id) : TEventObject(id) { ++s_liveEvents; }
  ~TCountedEvent() override { --s_liveEvents; }
};

void CountDelivery(TEventObject const&, void*) {
  ++s_deliveries;
}

// Records what its thread's record looks like, posts one notification and
// returns without processing it.
class TPostingThread : public TThread {
public:
  // The values of -1 can be neither a depth nor a count, so they show up if MainLoop never filled
  // them in.
  explicit TPostingThread(TEventPublisher& publisher)
      : TThread("Posting"), publisher(publisher), hadData(false), depth(-1), queued(-1),
        queuedAfterPost(-1) {}
  TEventPublisher& publisher;
  bool hadData;
  int depth;
  int queued;
  int queuedAfterPost;

protected:
  // Copies the figures into members because the record belongs to the running thread and cannot be
  // looked at after its end.
  unsigned long MainLoop() override {
    TCommonThreadData* data = GetCommonThreadData();
    hadData = data != nullptr;
    if (data != nullptr) {
      depth = data->configComparisonDepth;
      queued = data->notificationQueue.GetCount();
      publisher.PostNotification(new TCountedEvent(7), nullptr, false);
      queuedAfterPost = data->notificationQueue.GetCount();
    }
    return 0;
  }
};

void InitTwiceEndTwice(void* result, void*) {
  bool* ok = static_cast<bool*>(result);
  ok[0] = GetCommonThreadData() != nullptr; // a TThread has one already
  EndThreadDataOfCommonLibrary();
  ok[1] = GetCommonThreadData() == nullptr;
  InitThreadDataOfCommonLibrary();
  TCommonThreadData* first = GetCommonThreadData();
  // The mark tells a kept record from a rebuilt one: a new record starts at depth 0, and the
  // address alone could be the same by chance.
  first->configComparisonDepth = 3;
  InitThreadDataOfCommonLibrary();
  ok[2] = GetCommonThreadData() == first && first->configComparisonDepth == 3;
  EndThreadDataOfCommonLibrary();
  // The second call finds no record and must do nothing. One End undoes two Inits, so the calls
  // are not counted.
  EndThreadDataOfCommonLibrary();
  ok[3] = GetCommonThreadData() == nullptr;
}

} // namespace

TEST(LibraryLifetime, TheLoadingThreadIsTheMainThreadAndHasItsRecord) {
  // The test program's main thread loaded the library.
  EXPECT_EQ(GetLibraryMainThreadId(), GetCurrentThreadId());
  EXPECT_TRUE(IsLibraryMainThread());
  ASSERT_NE(TLibraryGlobals::GetInstance(), nullptr);
  EXPECT_TRUE(TLibraryGlobals::GetInstance()->WasBuiltAfterTheOthers());
  EXPECT_NE(TLibraryGlobals::GetThreadDataSlot(), TLS_OUT_OF_INDEXES);
  ASSERT_NE(GetCommonThreadData(), nullptr);
}

TEST(LibraryLifetime, InitAndEndAreEachDoneOnce) {
  bool ok[4] = {false, false, false, false};
  // Done on a worker because the steps end the calling thread's record, and the main thread's must
  // stay.
  TWorkThread thread(&InitTwiceEndTwice, ok, nullptr);
  ASSERT_TRUE(thread.SetupAndRun(&thread, 0, false, 0));
  ASSERT_TRUE(thread.WaitForEnd(10000));
  for (bool b : ok) {
    EXPECT_TRUE(b);
  }
}

TEST(LibraryLifetime, AThreadsQueueIsEmptyAtStartAndDroppedUndeliveredAtItsEnd) {
  TEventPublisher publisher("Lifetime", 0, true);
  // Subscribes to 7, the id that the thread posts, so a count of 0 deliveries means the event was
  // dropped and not that nobody listened.
  publisher.Subscribe(nullptr, 7, &CountDelivery, nullptr);
  s_liveEvents = 0;
  s_deliveries = 0;
  TPostingThread thread(publisher);
  ASSERT_TRUE(thread.SetupAndRun(&thread, 0, false, 0));
  ASSERT_TRUE(thread.WaitForEnd(10000));
  EXPECT_TRUE(thread.hadData);
  EXPECT_EQ(thread.depth, 0);
  EXPECT_EQ(thread.queued, 0);
  // The event did reach the queue. With no deliveries and no live events below, it was thus freed
  // undelivered.
  EXPECT_EQ(thread.queuedAfterPost, 1);
  EXPECT_EQ(s_deliveries, 0);
  EXPECT_EQ(s_liveEvents, 0);
}

TEST(LibraryLifetime, EndCommonThreadsReturnsAtOnceWhenNothingRuns) {
  TLibraryGlobals* globals = TLibraryGlobals::GetInstance();
  ASSERT_NE(globals, nullptr);
  // Both threads must be idle, or the time measured would include ending them.
  ASSERT_FALSE(globals->GetParallelReader().IsRunning());
  ASSERT_FALSE(globals->GetParallelWriter().IsRunning());
  auto const start = std::chrono::steady_clock::now();
  EndCommonThreads();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(LibraryLifetime, EndCommonThreadsEndsBothFileThreadsAndTheyMayStartAgain) {
  TLibraryGlobals* globals = TLibraryGlobals::GetInstance();
  ASSERT_NE(globals, nullptr);
  // The second round shows that a thread ended by EndCommonThreads can be started again.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(globals->GetParallelReader().Start());
    ASSERT_TRUE(globals->GetParallelWriter().Start());
    EXPECT_TRUE(globals->GetParallelReader().IsRunning());
    EXPECT_TRUE(globals->GetParallelWriter().IsRunning());
    EndCommonThreads();
    EXPECT_FALSE(globals->GetParallelReader().IsRunning());
    EXPECT_FALSE(globals->GetParallelWriter().IsRunning());
  }
}
