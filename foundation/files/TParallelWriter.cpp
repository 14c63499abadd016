#include "foundation/files/TParallelWriter.h"

#include "foundation/files/TFile.h"
#include "foundation/memory/TMemoryBlock.h"

#include <windows.h>

namespace {
// How long a thread yields before it sleeps on an event: about a few 64 KB
// writes or reads from the system's cache.
constexpr long kSpinMicroseconds = 200;

// Blocks a producer may have queued or in writing before it waits for one to
// be written: 2 MB, enough to keep the disk busy while the producer copies.
constexpr long kRecycleDepth = 32;

// Yields while the condition holds, at most about the given time; true when
// the condition still holds.
template <typename Condition> bool SpinWhile(Condition condition, long microseconds) {
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  LONGLONG const budget = frequency.QuadPart * microseconds / 1000000;
  while (condition()) {
    QueryPerformanceCounter(&now);
    if (now.QuadPart - start.QuadPart > budget)
      return true;
    SwitchToThread();
  }
  return false;
}

// 32 blocks (2 MB) per whole 128 MB of memory, counted after adding 2 MB.
long ComputeQueueLimit() {
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  unsigned long long total = GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
  unsigned long long limit = 32 * ((total + 2097152ull) / 134217728ull);
  // Bounded so that a large machine does not queue more than 512 MB.
  if (limit > 8192)
    limit = 8192;
  return limit < 32 ? 32L : static_cast<long>(limit);
}
} // namespace

TWriteBehindBlock::~TWriteBehindBlock() {
  if (m_memory) {
    TMemoryBlock block(m_memory, 65536);
    ReturnToPageCache(block);
    m_memory = nullptr;
  }
}

TParallelWriter::TParallelWriter()
    : TThread("TParallelWriter"), m_queue(true, nullptr), m_work(false, false), m_workFlag(false),
      m_room(true, false), m_roomFlag(true), m_limit(ComputeQueueLimit()), m_stop(false),
      m_looping(false), m_queuedHint(0), m_held(0) {}

TParallelWriter::~TParallelWriter() {
  if (IsRunning()) {
    m_stop = true;
    m_workFlag = true;
    m_work.SetTrue();
  }
  SetAutoDeathMode(false);
}

bool TParallelWriter::Start() {
  // Called for every queued block: asking the system whether the thread
  // still runs would cost a round trip to the Wine server each time.
  if (m_looping && !m_stop)
    return true;
  if (IsRunning()) {
    return true;
  }
  WaitForEnd(INFINITE);
  m_stop = false;
  m_looping = true;
  if (SetupAndRun(this, 0, false, 0))
    return true;
  m_looping = false;
  return false;
}

bool TParallelWriter::IsRunning() {
  return IsCreated() && !IsTerminated();
}

long TParallelWriter::GetQueuedCount() const {
  TAutoCriticalSection lock(m_lock);
  return m_queue.GetCount();
}

void TParallelWriter::End() {
  while (IsRunning() && GetQueuedCount() != 0) {
    Sleep(20);
  }
  m_stop = true;
  m_workFlag = true;
  m_work.SetTrue();
  WaitForEnd(INFINITE);
}

bool TParallelWriter::Enqueue(TWriteBehindBlock* block) {
  TFile* file = block->m_file;
  m_lock.Enter();
  while (m_queue.GetCount() >= m_limit) {
    // Under Wine every event call is a round trip to the server: a full queue
    // usually gets room within one block's write, so the producer first
    // yields for a while, and the events only change on a state change.
    m_lock.Leave();
    SpinWhile([this] { return m_queuedHint >= m_limit; }, kSpinMicroseconds);
    m_lock.Enter();
    if (m_queue.GetCount() < m_limit)
      break;
    if (m_roomFlag) {
      m_roomFlag = false;
      m_room.SetFalse();
    }
    m_lock.Leave();
    m_room.WaitForIt(INFINITE);
    m_lock.Enter();
  }
  bool accepted = file->m_pendingBlocks.load(std::memory_order_acquire) >= 0;
  if (accepted) {
    // A full queue is marked by the producer that has to wait for room.
    m_queue.Append(block);
    m_queuedHint = m_queue.GetCount();
    if (!m_workFlag) {
      m_workFlag = true;
      m_work.SetTrue();
    }
    // The file's event is only reset by a caller that waits for its blocks
    // (WaitForFile): a reset and a set for every block would be two round
    // trips to the Wine server.
    file->m_pendingBlocks.fetch_add(1, std::memory_order_acq_rel);
    ++m_held;
  }
  m_lock.Leave();
  if (!accepted)
    delete block;
  return accepted;
}

void TParallelWriter::WaitForFile(TFile* file) {
  {
    TAutoCriticalSection lock(m_lock);
    if (file->m_pendingBlocks.load(std::memory_order_acquire) <= 0)
      return;
    file->m_writeWaiter = true;
    ResetEvent(file->m_writeBehindEvent);
  }
  WaitForSingleObject(file->m_writeBehindEvent, INFINITE);
  TAutoCriticalSection lock(m_lock);
  file->m_writeWaiter = false;
}

void TParallelWriter::WaitForWrittenBlock() {
  // Yields rather than waiting on an event: a block is written within about
  // a tenth of a millisecond, and under Wine every event call is a round
  // trip to the server. The thread's end also ends the wait.
  while (m_held >= kRecycleDepth && m_looping) {
    if (SpinWhile([this] { return m_held >= kRecycleDepth && m_looping; }, 2000))
      Sleep(1);
  }
}

void TParallelWriter::WriteOne(TWriteBehindBlock* block) {
  TFile* file = block->m_file;
  try {
    file->Write(block->m_memory, static_cast<unsigned long>(block->m_used), false);
    TAutoCriticalSection lock(m_lock);
    if (file->m_pendingBlocks.fetch_sub(1, std::memory_order_acq_rel) == 1 && file->m_writeWaiter)
      SetEvent(file->m_writeBehindEvent);
  } catch (...) {
    // The bytes after a lost block would land at the wrong place: the file's
    // other blocks go too, and its owner hears of it at its next write, flush
    // or close.
    TAutoCriticalSection lock(m_lock);
    TListElement* e = m_queue.GetFirst();
    while (e) {
      TListElement* next = e->GetNext();
      if (static_cast<TWriteBehindBlock*>(e)->m_file == file) {
        m_queue.Delete(e);
        --m_held;
      }
      e = next;
    }
    m_queuedHint = m_queue.GetCount();
    if (m_queue.GetCount() < m_limit && !m_roomFlag) {
      m_roomFlag = true;
      m_room.SetTrue();
    }
    file->m_pendingBlocks.store(-1, std::memory_order_release);
    SetEvent(file->m_writeBehindEvent);
  }
  delete block;
  --m_held;
}

unsigned long TParallelWriter::MainLoop() {
  while (!m_stop) {
    if (!m_workFlag)
      m_work.WaitForIt(INFINITE);
    if (m_stop) {
      break;
    }
    for (;;) {
      TWriteBehindBlock* block = nullptr;
      {
        TAutoCriticalSection lock(m_lock);
        block = static_cast<TWriteBehindBlock*>(m_queue.DetachFirst());
        m_queuedHint = m_queue.GetCount();
        if (m_queue.GetCount() < m_limit && !m_roomFlag) {
          m_roomFlag = true;
          m_room.SetTrue();
        }
      }
      if (block == nullptr) {
        // A producer a little slower than the disk would otherwise make the
        // thread sleep and be woken for every block.
        SpinWhile([this] { return m_queuedHint == 0 && !m_stop; }, kSpinMicroseconds);
        TAutoCriticalSection lock(m_lock);
        if (m_queue.GetCount() == 0) {
          m_workFlag = false;
          m_work.SetFalse();
          break;
        }
        continue;
      }
      WriteOne(block);
    }
  }
  m_looping = false;
  return 0;
}
