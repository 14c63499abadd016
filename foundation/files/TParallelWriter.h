// The process-wide write-behind thread. The library's global object owns the
// one instance; its thread starts on first use and is ended, once its queue has
// been written, by EndCommonThreads. A failed write drops the file's other
// queued blocks and marks the file failed, so that its owner learns of it.
#ifndef FOUNDATION_FILES_TPARALLELWRITER_H
#define FOUNDATION_FILES_TPARALLELWRITER_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/sync/TThreadEvent.h"
#include "foundation/threads/TThread.h"

#include <atomic>

class TFile;

// A queued block: page-cache memory of 64 KB, of which used bytes are data.
class BASCOR_API TWriteBehindBlock : public TListElement {
public:
  TWriteBehindBlock(TFile* file, void* memory, long used)
      : m_file(file), m_memory(memory), m_used(used) {}
  // Gives the memory back to the page cache.
  ~TWriteBehindBlock() override;
  TWriteBehindBlock(TWriteBehindBlock const&) = delete;
  TWriteBehindBlock& operator=(TWriteBehindBlock const&) = delete;

  TFile* m_file;
  void* m_memory;
  long m_used;
};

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
  long GetQueueLimit() const { return m_limit; }
  // Waits, polling every 20 ms, until the queue is empty, then stops the
  // thread and waits for its end. Returns at once when it never ran.
  void End();

  // Takes the block, waiting while the queue is full. False (the block
  // deleted) when a background write of its file has failed.
  bool Enqueue(TWriteBehindBlock* block);
  // Returns once none of the file's blocks is queued or being written, or
  // once a write of the file has failed.
  void WaitForFile(TFile* file);
  // Called by a producer before it takes memory for its next block: while
  // the thread holds many blocks, waits until it has written one, so that
  // the producer takes that block's memory from the page cache instead of
  // fresh pages, whose first touch costs more than writing them.
  void WaitForWrittenBlock();

protected:
  unsigned long MainLoop() override;

private:
  void WriteOne(TWriteBehindBlock* block);

  TCriticalSection m_lock;
  TDoubleList m_queue;
  TThreadEvent m_work;
  std::atomic<bool> m_workFlag;
  TThreadEvent m_room;
  std::atomic<bool> m_roomFlag;
  long m_limit;
  std::atomic<bool> m_stop;
  // True from Start until the thread's loop has ended.
  std::atomic<bool> m_looping;
  // The queue's count as last set under the lock, read without it by the
  // yielding loops so that they do not contend for the lock.
  std::atomic<long> m_queuedHint;
  // Blocks queued or being written; their memory is not yet back.
  std::atomic<long> m_held;
};

#endif
