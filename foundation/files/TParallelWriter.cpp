#include "foundation/files/TParallelWriter.h"

#include "foundation/files/TFile.h"
#include "foundation/memory/TMemoryBlock.h"

#include <windows.h>

namespace {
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
      m_room(true, false), m_roomFlag(true), m_limit(ComputeQueueLimit()), m_stop(false) {}

TParallelWriter::~TParallelWriter() {
  if (IsRunning()) {
    m_stop = true;
    m_workFlag = true;
    m_work.SetTrue();
  }
  SetAutoDeathMode(false);
}

bool TParallelWriter::Start() {
  if (IsRunning()) {
    return true;
  }
  WaitForEnd(INFINITE);
  m_stop = false;
  return SetupAndRun(this, 0, false, 0);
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
  m_room.WaitForIt(INFINITE);
  TAutoCriticalSection lock(m_lock);
  TFile* file = block->m_file;
  if (file->m_pendingBlocks < 0) {
    delete block;
    return false;
  }
  m_queue.Append(block);
  if (m_queue.GetCount() >= m_limit) {
    m_roomFlag = false;
    m_room.SetFalse();
  }
  m_workFlag = true;
  m_work.SetTrue();
  ResetEvent(file->m_writeBehindEvent);
  InterlockedIncrement(&file->m_pendingBlocks);
  return true;
}

void TParallelWriter::WriteOne(TWriteBehindBlock* block) {
  TFile* file = block->m_file;
  try {
    file->Write(block->m_memory, static_cast<unsigned long>(block->m_used), false);
    TAutoCriticalSection lock(m_lock);
    if (InterlockedDecrement(&file->m_pendingBlocks) == 0)
      SetEvent(file->m_writeBehindEvent);
  } catch (...) {
    // The bytes after a lost block would land at the wrong place: the file's
    // other blocks go too, and its owner hears of it at its next write, flush
    // or close.
    TAutoCriticalSection lock(m_lock);
    TListElement* e = m_queue.GetFirst();
    while (e) {
      TListElement* next = e->GetNext();
      if (static_cast<TWriteBehindBlock*>(e)->m_file == file)
        m_queue.Delete(e);
      e = next;
    }
    if (m_queue.GetCount() < m_limit) {
      m_roomFlag = true;
      m_room.SetTrue();
    }
    InterlockedExchange(&file->m_pendingBlocks, -1);
    SetEvent(file->m_writeBehindEvent);
  }
  delete block;
}

unsigned long TParallelWriter::MainLoop() {
  while (!m_stop) {
    m_work.WaitForIt(INFINITE);
    if (m_stop) {
      break;
    }
    for (;;) {
      TWriteBehindBlock* block = nullptr;
      {
        TAutoCriticalSection lock(m_lock);
        block = static_cast<TWriteBehindBlock*>(m_queue.DetachFirst());
        if (block == nullptr) {
          m_workFlag = false;
          m_work.SetFalse();
        }
        if (m_queue.GetCount() < m_limit) {
          m_roomFlag = true;
          m_room.SetTrue();
        }
      }
      if (block == nullptr)
        break;
      WriteOne(block);
    }
  }
  return 0;
}
