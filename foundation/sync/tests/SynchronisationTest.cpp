/*
 * Checks the locks, events, semaphore and two-thread synchronizers, mostly by polling with a
 * timeout of 0 so that a wrong state fails at once instead of hanging. Where blocking or exclusion
 * between threads matters, TWorkThread runs a lambda that captures nothing and reaches its data
 * through void pointers to locals of the test. Those locals must therefore outlive the worker, and
 * results are read after WaitForEnd.
 */
#include "foundation/sync/TCriticalSection.h"
#include "foundation/sync/TSemaphore.h"
#include "foundation/sync/TThreadEvent.h"
#include "foundation/sync/TThreadSynchronizer.h"
#include "foundation/threads/TThread.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Counts the synchronizers that went away.
int s_deleted = 0;

// Counts its destructions, which is how a test can tell that SetThreadEndCode deleted the object.
class TCountedSynchronizer : public TThreadSynchronizer {
public:
  ~TCountedSynchronizer() override { ++s_deleted; }
};

} // namespace

TEST(TThreadEvent, StatesAndCachedStates) {
  TThreadEvent manual;
  EXPECT_TRUE(manual.IsFalse());
  EXPECT_TRUE(manual.IsFalse_cached());
  EXPECT_NE(manual.GetHandle(), nullptr);
  EXPECT_EQ(static_cast<void*>(manual), manual.GetHandle());
  manual.SetTrue();
  EXPECT_TRUE(manual.IsTrue());
  // Asked twice on purpose: polling a manual event leaves it set, unlike the automatic one below.
  EXPECT_TRUE(manual.IsTrue());
  EXPECT_TRUE(manual.IsTrue_cached());
  EXPECT_TRUE(manual.WaitForIt(0));
  manual.Set(false);
  EXPECT_FALSE(manual.WaitForIt(10));

  TThreadEvent automatic(true, true);
  EXPECT_TRUE(automatic.IsTrue());
  // Polling consumed it.
  EXPECT_TRUE(automatic.IsFalse());
  // The cached forms trust the cache: the event was consumed, the cache still
  // says true, so SetTrue_cached does nothing.
  automatic.SetTrue_cached();
  EXPECT_TRUE(automatic.IsFalse());
  // SetTrue acts whatever the cache says, so event and cache agree again and SetFalse_cached has a
  // cached true to act on.
  automatic.SetTrue();
  automatic.SetFalse_cached();
  EXPECT_TRUE(automatic.IsFalse_cached());
  EXPECT_TRUE(automatic.IsFalse());
  automatic.Set_cached(true);
  EXPECT_TRUE(automatic.IsTrue());

  // Pulse_cached on a cached true does nothing; Pulse leaves the event unset.
  TThreadEvent pulsed(true, false);
  pulsed.Pulse_cached();
  EXPECT_TRUE(pulsed.IsTrue());
  pulsed.Pulse();
  EXPECT_TRUE(pulsed.IsFalse());
  EXPECT_TRUE(pulsed.IsFalse_cached());
}

TEST(TThreadEvent, WaitForAnyAndAll) {
  TThreadEvent e1;
  TThreadEvent e2;
  TThreadEvent e3(true);
  DWORD const start = GetTickCount();
  EXPECT_EQ(WaitForAny(e1, e2, 100), -1);
  // Ten less than the timeout, because GetTickCount advances in coarse steps and may show slightly
  // less than the time waited.
  EXPECT_GE(GetTickCount() - start, 90u);
  e2.SetTrue();
  EXPECT_EQ(WaitForAny(e1, e2, 100), 1);
  // Both e2 and e3 are set; the lower position, 1, is reported.
  EXPECT_EQ(WaitForAny(e1, e2, e3, 0), 1);
  EXPECT_EQ(WaitForAll(e1, e2, 0), -1);
  e1.SetTrue();
  EXPECT_EQ(WaitForAll(e1, e2, e3, 0), 0);
  TThreadEvent const& absent = AbsentThreadEvent();
  e2.SetFalse();
  // Absent events at the end are left out of the wait.
  EXPECT_EQ(WaitForAll(e1, absent, 0), 0);
  EXPECT_EQ(WaitForAll(e1, e3, absent, absent, absent, 0), 0);
  // Only the absent events are left out. The unset e2 still counts, so the wait for all times out
  // with -1.
  EXPECT_EQ(WaitForAll(e1, e2, absent, absent, 0), -1);
  EXPECT_EQ(WaitForAny(e2, e3, absent, absent, 0), 1);
  TThreadEvent e4;
  TThreadEvent e5(true);
  // Only the fifth event is set, and its position counted from 0 is 4.
  EXPECT_EQ(WaitForAny(e2, e4, e4, e4, e5, 0), 4);
}

TEST(TSemaphore, ExclusiveAccessTakesEveryUnit) {
  TSemaphore semaphore(2, 2);
  EXPECT_NE(semaphore.GetHandle(), nullptr);
  semaphore.WaitForExclusiveAccess();
  // Exclusive access holds both units, so not even one is left for a normal access.
  EXPECT_FALSE(semaphore.WaitForAccess(0));
  semaphore.ReleaseExclusiveAccess();
  EXPECT_TRUE(semaphore.WaitForAccess(0));
  EXPECT_TRUE(semaphore.WaitForAccess(0));
  EXPECT_FALSE(semaphore.WaitForAccess(0));
  // Gives back one of the two units just taken, enough for exactly one more access.
  semaphore.ReleaseAccess(1);
  EXPECT_TRUE(semaphore.WaitForAccess(0));
  TSemaphore none(0, 0);
  // With a maximum of 0 there is no unit to collect, so this must return instead of blocking.
  none.WaitForExclusiveAccess();
  EXPECT_FALSE(none.WaitForAccess(0));
}

TEST(TCriticalSection, LocksSerialiseThreads) {
  struct Shared : TMultithreadedObject {
    long value = 0;
  } shared;
  TMultithreadedObjectIndirect indirect;
  long indirectValue = 0;
  struct Args {
    Shared* shared;
    TMultithreadedObjectIndirect* indirect;
    long* indirectValue;
  } args{&shared, &indirect, &indirectValue};
  auto work = [](void* a, void*) {
    Args* args = static_cast<Args*>(a);
    for (int i = 0; i < 20000; ++i) {
      {
        TAutoLock lock(*args->shared);
        long const v = args->shared->value;
        // Gives up the time slice between the read and the write. Without the lock both threads
        // could read 7 and both write 8, losing one step.
        if (i % 1000 == 0) {
          Sleep(0);
        }
        args->shared->value = v + 1;
      }
      args->indirect->LockAccess();
      ++*args->indirectValue;
      args->indirect->UnlockAccess();
    }
  };
  TWorkThread a(work, &args, nullptr);
  TWorkThread b(work, &args, nullptr);
  ASSERT_TRUE(a.SetupAndRun(&a, 0, false, 0));
  ASSERT_TRUE(b.SetupAndRun(&b, 0, false, 0));
  ASSERT_TRUE(a.WaitForEnd(20000));
  ASSERT_TRUE(b.WaitForEnd(20000));
  // Two threads of 20000 rounds each; a single lost update would leave less than 40000.
  EXPECT_EQ(shared.value, 40000);
  EXPECT_EQ(indirectValue, 40000);
}

TEST(TCriticalSection, ScopeLocksAndCopies) {
  TCriticalSection lock;
  {
    TAutoCriticalSection held(lock);
    // A null pointer means there is nothing to lock, and the scope's end must then release
    // nothing.
    TAutoCriticalSection nothing(static_cast<TCriticalSection const*>(nullptr));
    TAutoLock none(static_cast<TMultithreadedObject const*>(nullptr));
  }
  // A copy has a lock of its own: holding the copy does not block the original
  // for another thread.
  TCriticalSection copy(lock);
  copy.Enter();
  bool got = false;
  // The attempt needs a second thread, since a critical section lets its own holder enter again.
  TWorkThread other(
      [](void* l, void* g) {
        TCriticalSection* original = static_cast<TCriticalSection*>(l);
        // Trying instead of entering turns a shared lock into a false result rather than a hang.
        // The cast requires the CRITICAL_SECTION to lie at the very start of the object.
        if (TryEnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(original))) {
          *static_cast<bool*>(g) = true;
          original->Leave();
        }
      },
      &lock, &got);
  ASSERT_TRUE(other.SetupAndRun(&other, 0, false, 0));
  ASSERT_TRUE(other.WaitForEnd(5000));
  copy.Leave();
  EXPECT_TRUE(got);
  // Assigning a lock to itself must leave it usable; it is the source of the next assignment.
  lock = lock;
  TCriticalSection assigned;
  assigned = lock;
  assigned.Enter();
  assigned.Leave();
  TCriticalSection& global = GetGlobalCriticalSection();
  EXPECT_EQ(&global, &GetGlobalCriticalSection());
  TBasicCriticalSection basic;
  basic.EnterCriticalSection();
  basic.LeaveCriticalSection();
}

TEST(TThreadSynchronizer, TheLastToEndDeletesItAndTheLock) {
  s_deleted = 0;
  // Both come from the heap because the second end deletes them. Neither pointer may be used after
  // the call that returns true.
  TCountedSynchronizer* sync = new TCountedSynchronizer;
  TCriticalSection* lock = new TCriticalSection;
  EXPECT_FALSE(sync->SetThreadEndCode(0, 5, lock));
  EXPECT_EQ(s_deleted, 0);
  EXPECT_TRUE(sync->SetThreadEndCode(1, 7, lock));
  EXPECT_EQ(s_deleted, 1);

  TCountedSynchronizer* other = new TCountedSynchronizer;
  EXPECT_FALSE(other->SetThreadEndCode(0, 0, nullptr));
  // The first side's 0 did not count as an end, so this is the first real one and nothing is
  // deleted. The first side's code 1 below then completes the pair.
  EXPECT_FALSE(other->SetThreadEndCode(1, 7, nullptr));
  EXPECT_EQ(s_deleted, 1);
  EXPECT_TRUE(other->SetThreadEndCode(0, 1, nullptr));
  EXPECT_EQ(s_deleted, 2);
}

TEST(TReadWriteSynchronizer, EventsFollowTheBufferState) {
  TReadWriteSynchronizer sync;
  EXPECT_TRUE(sync.WaitCanWrite(0));
  EXPECT_FALSE(sync.WaitCanRead(0));
  EXPECT_TRUE(sync.WaitForEmptyBuffer(0));
  sync.Update(true, false);
  EXPECT_FALSE(sync.WaitCanWrite(0));
  EXPECT_TRUE(sync.WaitCanRead(0));
  EXPECT_FALSE(sync.WaitForEmptyBuffer(0));
  EXPECT_FALSE(sync.IsEnded());
  // The buffer is still marked full, yet both waits pass: an end opens them so that neither side
  // stays blocked.
  sync.NotifyNaturalEnd();
  EXPECT_TRUE(sync.WaitCanWrite(0));
  EXPECT_TRUE(sync.WaitCanRead(0));
  EXPECT_TRUE(sync.IsNaturalEnd());
  EXPECT_TRUE(sync.IsEnded());
  EXPECT_FALSE(sync.IsCancelled());
  // The later end replaces the earlier one, so the natural end is no longer reported.
  sync.NotifyCancelledProcess();
  EXPECT_TRUE(sync.IsCancelled());
  EXPECT_FALSE(sync.IsNaturalEnd());
}

TEST(TReadWriteSynchronizerEx, CancelOrEmptyWakesBothSides) {
  // Full and empty at once closes writing and reading together, so both threads have to block
  // until the end is notified.
  TReadWriteSynchronizerEx sync(true, true);
  struct Args {
    TReadWriteSynchronizerEx* sync;
    long writer;
    // The start value -5 is neither 0 nor 1, so a wait that never stored its answer is noticed.
    long reader;
  } args{&sync, -5, -5};
  TWorkThread writer(
      [](void* a, void*) {
        Args* args = static_cast<Args*>(a);
        args->writer = args->sync->WaitCancelOrCanWrite();
      },
      &args, nullptr);
  TWorkThread reader(
      [](void* a, void*) {
        Args* args = static_cast<Args*>(a);
        args->reader = args->sync->WaitCancelOrEmptyProviderOrCanRead();
      },
      &args, nullptr);
  ASSERT_TRUE(writer.SetupAndRun(&writer, 0, false, 0));
  ASSERT_TRUE(reader.SetupAndRun(&reader, 0, false, 0));
  // Still running after 50 ms, which shows that the writer really blocks before the notification.
  EXPECT_FALSE(writer.WaitForEnd(50));
  EXPECT_FALSE(sync.IsProviderEmpty());
  sync.NotifyEmptyProvider();
  ASSERT_TRUE(writer.WaitForEnd(5000));
  ASSERT_TRUE(reader.WaitForEnd(5000));
  EXPECT_EQ(args.writer, 1);
  EXPECT_EQ(args.reader, 1);
  EXPECT_TRUE(sync.IsProviderEmpty());
  sync.NotifyCancelledProcess();
  EXPECT_TRUE(sync.IsCancelled());

  TReadWriteSynchronizerEx open(false, false);
  EXPECT_EQ(open.WaitCancelOrCanWrite(), 0);
  EXPECT_EQ(open.WaitCancelOrEmptyProviderOrCanRead(), 0);
  // Closes the buffer first, so that only the cancel can end the wait and account for the 1.
  open.NotifyBufferState(true, true);
  open.NotifyCancelledProcess();
  EXPECT_EQ(open.WaitCancelOrCanWrite(), 1);
}
