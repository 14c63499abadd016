// The process-wide read-ahead thread. The library's global object owns the one
// instance; its thread starts on first use and is ended, once its pending
// requests have been read, by EndCommonThreads.
#ifndef FOUNDATION_FILES_TPARALLELREADER_H
#define FOUNDATION_FILES_TPARALLELREADER_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/threads/TCriticalSection.h"
#include "foundation/threads/TThread.h"
#include "foundation/threads/TThreadEvent.h"

class BASCOR_API TParallelReader : public TThread {
public:
  TParallelReader();
  // Tells a running thread to stop but does not wait: at unload it may no
  // longer be able to run.
  ~TParallelReader() override;

  // Starts the thread (highest normal priority) unless it runs.
  bool Start();
  bool IsRunning();
  long GetPendingRequestCount() const;
  // Waits, polling every 20 ms, until no request is pending, then stops the
  // thread and waits for its end. Returns at once when it never ran.
  void End();

  // Takes the oldest request; false when none was pending.
  bool ReadNext(bool fromThread);

protected:
  unsigned long MainLoop() override;

private:
  TCriticalSection m_requestLock;
  TDoubleList m_requests;
  TThreadEvent m_wake;
  bool volatile m_wakeFlag;
  bool volatile m_stop;
};

#endif
