#include "foundation/files/TParallelReader.h"

#include "foundation/files/TFile.h"
#include "foundation/memory/NH_Heap.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <utility>

namespace {
constexpr long kDefaultLifetime = 2000;
// Ranges a sequential stream keeps requested or read ahead of its reader, so
// that the disk overlaps the reader's work; a stream reaches it one range per
// consumed range.
constexpr int kDepth = 32;
// Naps of a millisecond the thread takes, when it finds no request, before it
// rests until it is woken.
constexpr int kNaps = 20;

// Tick counts wrap after about 49.7 days; the difference stays right.
bool IsPast(unsigned long expiry) {
  return static_cast<long>(GetTickCount() - expiry) > 0;
}

void ReleaseMemory(TMemoryBlock& memory) {
  if (memory.pointer)
    ReturnToPageCache(memory);
  memory.Clear();
}
} // namespace

// Made when the library loads and kept to its unload; the library's global
// object, which owns the reader and its blocks, goes before it.
__attribute__((init_priority(204)))
NH_HeapOneSize s_parallelReaderHeap(sizeof(TReadAheadBlock), 1, "ParallelReaderHeap");

void* TReadAheadBlock::operator new(std::size_t size, std::nothrow_t const&) noexcept {
  return size <= s_parallelReaderHeap.GetElementSize() ? s_parallelReaderHeap.Alloc() : nullptr;
}

void* TReadAheadBlock::operator new(std::size_t size) {
  void* block = operator new(size, std::nothrow);
  if (!block)
    throw std::bad_alloc();
  return block;
}

void TReadAheadBlock::operator delete(void* block) {
  NH_HeapOneSize::Free(block);
}

void TReadAheadBlock::operator delete(void* block, std::nothrow_t const&) noexcept {
  NH_HeapOneSize::Free(block);
}

TReadAheadBlock::~TReadAheadBlock() {
  ReleaseMemory(m_memory);
}

void TReadAheadBlock::Reset(bool releaseMemory) {
  if (releaseMemory)
    ReleaseMemory(m_memory);
  m_file = nullptr;
  m_size = 0;
  m_position = 0;
  m_expiry = 0;
  m_lifetime = kDefaultLifetime;
  m_tag = 0;
  m_state = kEmpty;
  m_final = false;
}

TParallelReader::TParallelReader()
    : TThread("TParallelReader"), m_done(true, nullptr), m_requests(true, nullptr),
      m_free(true, nullptr), m_wake(false, false), m_wakeFlag(false), m_unitsLock(SRWLOCK_INIT),
      m_unitsFree(CONDITION_VARIABLE_INIT), m_freeUnits(2), m_reading{nullptr, nullptr}, m_users(0),
      m_stop(false) {}

void TParallelReader::TakeUnits(long count) {
  AcquireSRWLockExclusive(&m_unitsLock);
  while (m_freeUnits < count)
    SleepConditionVariableSRW(&m_unitsFree, &m_unitsLock, INFINITE, 0);
  m_freeUnits -= count;
  ReleaseSRWLockExclusive(&m_unitsLock);
}

void TParallelReader::GiveUnits(long count) {
  AcquireSRWLockExclusive(&m_unitsLock);
  m_freeUnits += count;
  ReleaseSRWLockExclusive(&m_unitsLock);
  WakeAllConditionVariable(&m_unitsFree);
}

TParallelReader::~TParallelReader() {
  if (IsRunning()) {
    m_stop = true;
    m_wakeFlag = true;
    m_wake.SetTrue();
  }
  SetAutoDeathMode(false);
}

bool TParallelReader::Start() {
  if (IsRunning()) {
    return true;
  }
  // A thread ended by End may be started again by a later file.
  WaitForEnd(INFINITE);
  m_stop = false;
  return SetupAndRun(this, THREAD_PRIORITY_HIGHEST, false, 0);
}

bool TParallelReader::IsRunning() {
  return IsCreated() && !IsTerminated();
}

long TParallelReader::GetPendingRequestCount() const {
  TAutoCriticalSection lock(m_requestLock);
  return m_requests.GetCount();
}

long TParallelReader::GetDoneCount() const {
  TAutoCriticalSection lock(m_doneLock);
  return m_done.GetCount();
}

void TParallelReader::End() {
  while (IsRunning() && GetPendingRequestCount() != 0) {
    Wake();
    Sleep(20);
  }
  m_stop = true;
  m_wakeFlag = true;
  m_wake.SetTrue();
  WaitForEnd(INFINITE);
}

void TParallelReader::Register(TFile*) {
  TAutoCriticalSection lock(m_objectLock);
  // Also after EndCommonThreads ended it while files stayed open.
  if (!IsRunning())
    Start();
  ++m_users;
}

void TParallelReader::Unregister() {
  TAutoCriticalSection lock(m_objectLock);
  if (--m_users > 0)
    return;
  m_users = 0;
  TakeUnits(2);
  for (auto pair : {std::make_pair(&m_requestLock, &m_requests),
                    std::make_pair(&m_doneLock, &m_done), std::make_pair(&m_freeLock, &m_free)}) {
    TAutoCriticalSection listLock(*pair.first);
    pair.second->DeleteAll();
  }
  GiveUnits(2);
}

void TParallelReader::DropWhere(TFile* file, bool byTag, long tag) {
  // Both units: no background read is under way meanwhile.
  TakeUnits(2);
  for (auto pair :
       {std::make_pair(&m_requestLock, &m_requests), std::make_pair(&m_doneLock, &m_done)}) {
    TDoubleList dropped(false, nullptr);
    {
      TAutoCriticalSection lock(*pair.first);
      TListElement* e = pair.second->GetFirst();
      while (e) {
        TListElement* next = e->GetNext();
        auto* block = static_cast<TReadAheadBlock*>(e);
        if (byTag ? block->m_tag == tag : (file == nullptr || block->m_file == file))
          dropped.Append(pair.second->Detach(e));
        e = next;
      }
    }
    while (TListElement* e = dropped.DetachFirst())
      Free(static_cast<TReadAheadBlock*>(e));
  }
  GiveUnits(2);
}

void TParallelReader::Drop(TFile* file) {
  DropWhere(file, false, 0);
}

void TParallelReader::DropTag(long tag) {
  DropWhere(nullptr, true, tag);
}

void TParallelReader::Request(TReadAheadBlock* block, TFile* file, long position, long size,
                              long tag, long lifetime, bool wake) {
  block->m_file = file;
  block->m_size = size;
  block->m_position = position;
  block->m_state = TReadAheadBlock::kRequested;
  block->m_lifetime = lifetime;
  block->m_tag = tag;
  {
    TAutoCriticalSection lock(m_requestLock);
    m_requests.Append(block);
    // Set and reset under this lock: the flag tells the event's state.
    if (wake && !m_wakeFlag) {
      m_wakeFlag = true;
      m_wake.SetTrue();
    }
  }
}

void TParallelReader::Wake() {
  TAutoCriticalSection lock(m_requestLock);
  if (!m_wakeFlag && m_requests.GetCount() != 0) {
    m_wakeFlag = true;
    m_wake.SetTrue();
  }
}

long TParallelReader::TStreamAhead::IndexOf(TReadAheadBlock const& block) const {
  if (block.m_file != file || block.m_tag != tag)
    return -1;
  long const distance = block.m_position - first;
  long const i = distance / step;
  return i * step == distance && i >= 0 && i < count ? i : -1;
}

void TParallelReader::ScanStream(TFile* file, long tag, long first, long step, int count,
                                 int* known) const {
  for (int i = 0; i < count; ++i)
    known[i] = 0;
  TStreamAhead const stream{file, tag, first, step, count};
  auto const mark = [&](TReadAheadBlock const* b, int state) {
    long const i = b ? stream.IndexOf(*b) : -1;
    if (i >= 0 && known[i] == 0)
      known[i] = state;
  };
  // Requests first: a block leaves the reading slots only once it is done.
  {
    TAutoCriticalSection lock(m_requestLock);
    mark(m_reading[0], 1);
    mark(m_reading[1], 1);
    for (TListElement* e = m_requests.GetFirst(); e; e = e->GetNext())
      mark(static_cast<TReadAheadBlock*>(e), 1);
  }
  TAutoCriticalSection lock(m_doneLock);
  for (TListElement* e = m_done.GetFirst(); e; e = e->GetNext())
    mark(static_cast<TReadAheadBlock*>(e), 2);
}

void TParallelReader::RequestAhead(TFile* file, long position, long size, long tag, long lifetime) {
  if (position < 0)
    return;
  int known = 0;
  ScanStream(file, tag, position, 1, 1, &known);
  if (known == 0) {
    if (TReadAheadBlock* block = GetBlock(size))
      Request(block, file, position, size, tag, lifetime, true);
  }
  // The reader has caught up with the thread: what it left waiting is due.
  Wake();
}

void TParallelReader::StoreDone(TReadAheadBlock* block, bool final, long tag, long lifetime) {
  TAutoCriticalSection lock(m_doneLock);
  block->m_state = TReadAheadBlock::kRead;
  block->m_final = final;
  block->m_lifetime = lifetime;
  block->m_expiry = GetTickCount() + static_cast<unsigned long>(lifetime);
  block->m_tag = tag;
  m_done.Prepend(block);
}

void TParallelReader::Free(TReadAheadBlock* block) {
  TAutoCriticalSection lock(m_freeLock);
  block->Reset(true);
  m_free.Prepend(block);
}

TReadAheadBlock* TParallelReader::GetBlock(long size, TStreamAhead const* keep) {
  unsigned long const wanted = static_cast<unsigned long>(size);
  TMemoryBlock memory = AllocFromPageCache(wanted, false, -1);
  TReadAheadBlock* block = nullptr;
  if (memory.IsEmpty()) {
    TAutoCriticalSection lock(m_doneLock);
    // The list runs newest first: the oldest is last.
    for (TListElement* e = m_done.GetLast(); e; e = e->GetPrev()) {
      auto* oldest = static_cast<TReadAheadBlock*>(e);
      if (!IsPast(oldest->m_expiry))
        break;
      if (!keep || keep->IndexOf(*oldest) < 0) {
        block = static_cast<TReadAheadBlock*>(m_done.Detach(oldest));
        block->Reset(block->m_memory.size != wanted);
        break;
      }
    }
  }
  if (!block) {
    {
      TAutoCriticalSection lock(m_freeLock);
      block = static_cast<TReadAheadBlock*>(m_free.DetachFirst());
    }
    if (!block)
      block = new (std::nothrow) TReadAheadBlock;
    if (!block) {
      ReleaseMemory(memory);
      return nullptr;
    }
  }
  if (!memory.IsEmpty()) {
    ReleaseMemory(block->m_memory);
    block->m_memory = memory;
  }
  return block;
}

bool TParallelReader::Lookup(TFile* file, TMemoryBlock& block, long position, long size,
                             bool backwards, bool consume, long overlap, long tag, long lifetime) {
  TReadAheadBlock* hit = nullptr;
  {
    TAutoCriticalSection lock(m_doneLock);
    for (TListElement* e = m_done.GetLast(); e; e = e->GetPrev()) {
      auto* b = static_cast<TReadAheadBlock*>(e);
      if (b->m_file == file && b->m_tag == tag && position >= b->m_position &&
          position + size <= b->m_position + b->m_size) {
        hit = b;
        break;
      }
    }
    if (hit) {
      bool const whole = position == hit->m_position && size == hit->m_size;
      if (consume && whole && block.size == hit->m_memory.size && block.pointer) {
        // The caller gets the read buffer itself; the block keeps the caller's.
        std::swap(block.pointer, hit->m_memory.pointer);
      } else {
        std::memcpy(block.pointer,
                    static_cast<char const*>(hit->m_memory.pointer) + (position - hit->m_position),
                    static_cast<std::size_t>(size));
      }
      if (consume && !hit->m_final) {
        m_done.Detach(hit);
      } else {
        hit->m_expiry = GetTickCount() + static_cast<unsigned long>(lifetime);
        hit = nullptr;
      }
    }
  }
  if (hit) {
    long const pageSize = TFile::GetRawAccessGranularity();
    if (position == hit->m_position && size % pageSize == 0) {
      long const step = backwards ? overlap - size : size - overlap;
      long next = position + step;
      if (next >= 0 && step != 0 && (step > 0) != backwards) {
        // The consumed block goes to the first range of the stream not yet
        // requested; one more block deepens the stream by one range.
        // While half of the stream's ranges are read and waiting, the new
        // request waits for the next wake-up: the thread is then woken once
        // per several ranges instead of once per range, and every wake-up
        // is a round trip to the Wine server.
        int known[kDepth];
        ScanStream(file, tag, next, step, kDepth, known);
        int ready = 0;
        for (int state : known)
          ready += state == 2 ? 1 : 0;
        TStreamAhead const ahead{file, tag, next, step, kDepth};
        TReadAheadBlock* spare = hit;
        int placed = 0;
        for (int i = 0; i < kDepth && placed < 2 && next >= 0; ++i, next += step) {
          if (known[i] != 0)
            continue;
          TReadAheadBlock* block = spare ? spare : GetBlock(size, &ahead);
          spare = nullptr;
          if (!block)
            break;
          Request(block, file, next, size, tag, lifetime, ready < kDepth / 2);
          ++placed;
        }
        if (spare)
          Free(spare);
        return true;
      }
      if (next >= 0) {
        Request(hit, file, next, size, tag, lifetime);
        return true;
      }
    }
    Free(hit);
    return true;
  }
  {
    // Not read yet: the caller reads the range itself, so a pending request
    // for it would only read it twice.
    TReadAheadBlock* cancelled = nullptr;
    {
      TAutoCriticalSection lock(m_requestLock);
      // A request the thread has taken but not read yet is read by nobody:
      // the thread reads under the file's lock, which the caller holds.
      for (TReadAheadBlock* b : m_reading)
        if (b && b->m_file == file && b->m_position == position &&
            b->m_state == TReadAheadBlock::kRequested)
          b->m_state = TReadAheadBlock::kEmpty;
      for (TListElement* e = m_requests.GetLast(); e; e = e->GetPrev()) {
        auto* b = static_cast<TReadAheadBlock*>(e);
        if (b->m_file == file && b->m_position == position) {
          cancelled = static_cast<TReadAheadBlock*>(m_requests.Detach(b));
          break;
        }
      }
    }
    if (cancelled)
      Free(cancelled);
  }
  return false;
}

void TParallelReader::Fill(TReadAheadBlock* block, TFile* file, void const* data, long position,
                           long count, long size, bool final, long tag, long lifetime) {
  unsigned long const wanted = static_cast<unsigned long>(size);
  if (block->m_memory.size != wanted || block->m_memory.IsEmpty()) {
    ReleaseMemory(block->m_memory);
    block->m_memory = AllocFromPageCache(wanted, false, 0);
    if (block->m_memory.IsEmpty()) {
      Free(block);
      return;
    }
  }
  std::memcpy(block->m_memory.pointer, data, static_cast<std::size_t>(count));
  block->m_file = file;
  block->m_position = position;
  block->m_size = count;
  StoreDone(block, final, tag, lifetime);
}

bool TParallelReader::SuggestRange(TFile* file, long* position, long* size, long tag) {
  TAutoCriticalSection lock(m_doneLock);
  for (TListElement* e = m_done.GetLast(); e; e = e->GetPrev()) {
    auto* b = static_cast<TReadAheadBlock*>(e);
    if (b->m_file == file && b->m_tag == tag && *position >= b->m_position &&
        *position + *size <= b->m_position + b->m_size) {
      *position = b->m_position;
      *size = b->m_size;
      b->m_expiry += 1000;
      return true;
    }
  }
  return false;
}

bool TParallelReader::ReadNext(bool fromThread) {
  return ReadNextBlock(fromThread);
}

bool TParallelReader::ReadNextBlock(bool rest) {
  TakeUnits(1);
  TReadAheadBlock* block = nullptr;
  int slot = 0;
  {
    TAutoCriticalSection lock(m_requestLock);
    block = static_cast<TReadAheadBlock*>(m_requests.DetachFirst());
    if (block != nullptr) {
      slot = m_reading[0] == nullptr ? 0 : 1;
      m_reading[slot] = block;
    }
    // Tested and reset under the list's lock, so that a request appended
    // meanwhile cannot be left without a wake-up.
    if (block == nullptr && rest && !m_stop && m_wakeFlag) {
      m_wakeFlag = false;
      m_wake.SetFalse();
    }
  }
  if (block != nullptr) {
    TFile* file = block->m_file;
    bool keep = false;
    {
      // A reader waiting for the lock goes first: it may only want a range
      // that is already read.
      for (int i = 0; i < 100 && file->m_lockWaiters.load(std::memory_order_relaxed) > 0; ++i)
        SwitchToThread();
      TAutoCriticalSection fileLock(file->m_lock);
      if (block->m_state == TReadAheadBlock::kRequested) {
        unsigned long const wanted = static_cast<unsigned long>(block->m_size);
        if (block->m_memory.size != wanted || block->m_memory.IsEmpty()) {
          ReleaseMemory(block->m_memory);
          block->m_memory = AllocFromPageCache(wanted, false, 0);
        }
        if (!block->m_memory.IsEmpty()) {
          long got = 0;
          long const requested = block->m_size;
          // A plain read of the range: the thread never asks for more ahead.
          TFile::TReadAheadOptions options;
          options.tag = block->m_tag;
          options.lifetime = block->m_lifetime;
          if (file->SeekUnlessThere(block->m_position, false) &&
              file->ReadLowLevel(block->m_memory, requested, false, &got, options) && got > 0) {
            block->m_size = got < requested ? got : requested;
            StoreDone(block, got < requested, block->m_tag, block->m_lifetime);
            keep = true;
          }
        }
      }
    }
    if (!keep)
      Free(block);
    TAutoCriticalSection lock(m_requestLock);
    m_reading[slot] = nullptr;
  }
  GiveUnits(1);
  return block != nullptr;
}

unsigned long TParallelReader::MainLoop() {
  int naps = 0;
  while (!m_stop) {
    // The flag mirrors the event: a set event needs no wait.
    if (!m_wakeFlag)
      m_wake.WaitForIt(INFINITE);
    if (m_stop) {
      break;
    }
    // A stream's next requests come within a few milliseconds: the thread
    // naps for a while before it rests on the event, so that requests made
    // meanwhile need no wake-up, each of which is a round trip to the Wine
    // server. A nap (Sleep) is no such round trip.
    bool const rest = naps >= kNaps;
    if (ReadNextBlock(rest)) {
      naps = 0;
    } else if (rest) {
      naps = 0;
    } else {
      Sleep(1);
      ++naps;
    }
  }
  return 0;
}
