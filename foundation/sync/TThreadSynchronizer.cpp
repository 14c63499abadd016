/*
 * Coordinates the end of two threads, and readers and writers of a buffer. The last thread to
 * report its end destroys the synchronizer and the lock. Both read-write classes turn full and
 * empty flags into events; to end, one opens its read and write events, the other sets a separate
 * event its waits also watch.
 */
#include "foundation/sync/TThreadSynchronizer.h"

#include <windows.h>

TThreadSynchronizer::~TThreadSynchronizer() {}

bool TThreadSynchronizer::SetThreadEndCode(int which, long endCode, TCriticalSection* lock) {
  if (lock != nullptr) {
    lock->Enter();
  }
  if (which == 0) {
    m_firstEndCode = endCode;
  } else {
    m_secondEndCode = endCode;
  }
  // Zero means not ended: code 5 reported while the other is 0 returns false, then code 7 sees the
  // 5 and deletes the object, after which no member may be touched.
  bool const otherEnded = (which == 0 ? m_secondEndCode : m_firstEndCode) != 0;
  if (otherEnded) {
    delete this;
  }
  if (lock != nullptr) {
    lock->Leave();
    if (otherEnded) {
      delete lock;
    }
  }
  return otherEnded;
}

TReadWriteSynchronizer::TReadWriteSynchronizer(bool full, bool empty)
    : m_canWrite(!full, false), m_canRead(!empty, false), m_bufferEmpty(empty, false), m_state(0) {}

TReadWriteSynchronizer::~TReadWriteSynchronizer() {}

void TReadWriteSynchronizer::Update(bool full, bool empty) {
  m_canWrite.Set_cached(!full);
  m_canRead.Set_cached(!empty);
  m_bufferEmpty.Set_cached(empty);
}

void TReadWriteSynchronizer::UnlockAll() {
  m_canWrite.SetTrue_cached();
  m_canRead.SetTrue_cached();
}

void TReadWriteSynchronizer::NotifyCancelledProcess() {
  // The state is stored before the events open, so a woken thread can read why it was released.
  m_state.store(kCancelled, std::memory_order_release);
  UnlockAll();
}

void TReadWriteSynchronizer::NotifyNaturalEnd() {
  m_state.store(kNaturalEnd, std::memory_order_release);
  UnlockAll();
}

TReadWriteSynchronizerEx::TReadWriteSynchronizerEx(bool full, bool empty)
    : m_canWrite(!full, false), m_canRead(!empty, false), m_bufferEmpty(empty, false),
      m_cancelOrEmpty(false, false), m_state(0) {}

TReadWriteSynchronizerEx::~TReadWriteSynchronizerEx() {}

void TReadWriteSynchronizerEx::NotifyBufferState(bool full, bool empty) {
  m_canWrite.Set_cached(!full);
  m_canRead.Set_cached(!empty);
  m_bufferEmpty.Set_cached(empty);
}

// Gives 0 when writing is possible and 1 for a cancel or empty provider; 0 wins when both are set.
long TReadWriteSynchronizerEx::WaitCancelOrCanWrite() const {
  return WaitForAny(m_canWrite, m_cancelOrEmpty, INFINITE);
}

long TReadWriteSynchronizerEx::WaitCancelOrEmptyProviderOrCanRead() const {
  return WaitForAny(m_canRead, m_cancelOrEmpty, INFINITE);
}

void TReadWriteSynchronizerEx::NotifyCancelledProcess() {
  m_state.store(1, std::memory_order_release);
  m_cancelOrEmpty.SetTrue();
}

void TReadWriteSynchronizerEx::NotifyEmptyProvider() {
  m_state.store(2, std::memory_order_release);
  m_cancelOrEmpty.SetTrue();
}
