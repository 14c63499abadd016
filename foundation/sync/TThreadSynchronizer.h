// Coordination of two threads: each reports its end once and the last one
// deletes the shared synchronizer; a reader and a writer of one buffer wait on
// events that tell whether it can be written, read, or is empty.
#ifndef FOUNDATION_SYNC_TTHREADSYNCHRONIZER_H
#define FOUNDATION_SYNC_TTHREADSYNCHRONIZER_H

#include "foundation/BascorApi.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/sync/TThreadEvent.h"

#include <atomic>

class BASCOR_API TThreadSynchronizer {
public:
  TThreadSynchronizer() : m_firstEndCode(0), m_secondEndCode(0) {}
  virtual ~TThreadSynchronizer();
  TThreadSynchronizer(TThreadSynchronizer const&) = delete;
  TThreadSynchronizer& operator=(TThreadSynchronizer const&) = delete;

  // which 0 is the first thread, anything else the second; an end code of 0
  // does not count as an end. True when the other side had ended: this object
  // is then deleted, and the lock (heap-allocated for this use) with it.
  bool SetThreadEndCode(int which, long endCode, TCriticalSection* lock);

private:
  long m_firstEndCode;
  long m_secondEndCode;
};

class BASCOR_API TReadWriteSynchronizer : public TThreadSynchronizer {
public:
  TReadWriteSynchronizer(bool full = false, bool empty = true);
  ~TReadWriteSynchronizer() override;

  void Update(bool full, bool empty);
  bool WaitCanWrite(unsigned long timeout) const { return m_canWrite.WaitForIt(timeout); }
  bool WaitCanRead(unsigned long timeout) const { return m_canRead.WaitForIt(timeout); }
  bool WaitForEmptyBuffer(unsigned long timeout) const { return m_bufferEmpty.WaitForIt(timeout); }
  void NotifyCancelledProcess();
  void NotifyNaturalEnd();
  bool IsCancelled() const { return (m_state.load(std::memory_order_acquire) & kCancelled) != 0; }
  bool IsNaturalEnd() const { return (m_state.load(std::memory_order_acquire) & kNaturalEnd) != 0; }
  bool IsEnded() const { return m_state.load(std::memory_order_acquire) != 0; }

protected:
  void UnlockAll();

private:
  TThreadEvent m_canWrite;
  TThreadEvent m_canRead;
  TThreadEvent m_bufferEmpty;
  static unsigned long const kCancelled = 1;
  static unsigned long const kNaturalEnd = 2;
  // One end replaces the other whole, so a store is enough (no read-modify-
  // write to lose). Release/acquire: a side that sees the end also sees what
  // the ender wrote into the buffer before it, without waiting on an event.
  std::atomic<unsigned long> m_state;
};

class BASCOR_API TReadWriteSynchronizerEx : public TThreadSynchronizer {
public:
  TReadWriteSynchronizerEx(bool full = false, bool empty = true);
  ~TReadWriteSynchronizerEx() override;

  void NotifyBufferState(bool full, bool empty);
  // 0 when the buffer can be written (read), 1 when cancelled or the provider
  // is empty.
  long WaitCancelOrCanWrite() const;
  long WaitCancelOrEmptyProviderOrCanRead() const;
  void NotifyCancelledProcess();
  void NotifyEmptyProvider();
  bool IsCancelled() const { return m_state.load(std::memory_order_acquire) == 1; }
  bool IsProviderEmpty() const { return m_state.load(std::memory_order_acquire) == 2; }

private:
  TThreadEvent m_canWrite;
  TThreadEvent m_canRead;
  TThreadEvent m_bufferEmpty;
  TThreadEvent m_cancelOrEmpty;
  // 0, 1 cancelled or 2 provider empty. Release/acquire for the same reason
  // as TReadWriteSynchronizer's state: the last data comes with the end.
  std::atomic<long> m_state;
};

#endif
