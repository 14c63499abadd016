// The process-wide write-behind thread. The library's global object owns the
// one instance; its thread starts on first use and is ended, once its queue has
// been written, by EndCommonThreads.
#ifndef FOUNDATION_FILES_TPARALLELWRITER_H
#define FOUNDATION_FILES_TPARALLELWRITER_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/threads/TCriticalSection.h"
#include "foundation/threads/TThread.h"
#include "foundation/threads/TThreadEvent.h"

class BASCOR_API TParallelWriter : public TThread {
public:
  TParallelWriter();
  // Tells a running thread to stop but does not wait: at unload it may no
  // longer be able to run.
  ~TParallelWriter() override;

  // Starts the thread (normal priority) unless it runs.
  bool Start();
  bool IsRunning();
  long GetQueuedCount() const;
  // Waits, polling every 20 ms, until the queue is empty, then stops the
  // thread and waits for its end. Returns at once when it never ran.
  void End();

protected:
  unsigned long MainLoop() override;

private:
  TCriticalSection m_lock;
  TDoubleList m_queue;
  TThreadEvent m_work;
  bool volatile m_workFlag;
  bool volatile m_stop;
};

#endif
