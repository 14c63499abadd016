// The process-wide read-ahead thread. The library's global object owns the one
// instance; its thread starts on first use and is ended, once its pending
// requests have been read, by EndCommonThreads. It reads the range a sequential
// reader will ask for next and keeps recently read ranges for a while; it only
// advises: a range it does not hold is read by its reader itself.
#ifndef FOUNDATION_FILES_TPARALLELREADER_H
#define FOUNDATION_FILES_TPARALLELREADER_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/memory/TMemoryBlock.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/sync/TThreadEvent.h"
#include "foundation/threads/TThread.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <new>

class TFile;

// One range of one file: empty, requested or read.
class BASCOR_API TReadAheadBlock : public TListElement {
public:
  TReadAheadBlock() { Reset(false); }
  // Gives the memory back to the page cache.
  ~TReadAheadBlock() override;
  TReadAheadBlock(TReadAheadBlock const&) = delete;
  TReadAheadBlock& operator=(TReadAheadBlock const&) = delete;
  void Reset(bool releaseMemory);

  // From the library's "ParallelReaderHeap": blocks come and go with every
  // read-ahead range, and elements of one size never fragment.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::nothrow_t const&) noexcept;
  static void operator delete(void* block);
  static void operator delete(void* block, std::nothrow_t const&) noexcept;

  TFile* m_file;
  TMemoryBlock m_memory;
  long m_size;
  long m_position;
  unsigned long m_expiry;
  long m_lifetime;
  long m_tag;
  enum TState : long { kEmpty = 0, kRequested = 1, kRead = 2 };
  TState m_state;
  // The read that filled it met the end of the file: it is never consumed.
  bool m_final;
};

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
  long GetDoneCount() const;
  // Waits, polling every 20 ms, until no request is pending, then stops the
  // thread and waits for its end. Returns at once when it never ran.
  void End();

  // A file opened for read-ahead; the last one to close frees every block.
  void Register(TFile* file);
  void Unregister();
  // Frees the blocks of the file (of every file when null).
  void Drop(TFile* file);
  // Frees the blocks of the tag.
  void DropTag(long tag);

  // Without wake, the thread reads the request at its next wake-up.
  void Request(TReadAheadBlock* block, TFile* file, long position, long size, long tag,
               long lifetime, bool wake = true);
  // Requests [position, position + size) of the file for the tag unless it is
  // already requested, being read or read.
  void RequestAhead(TFile* file, long position, long size, long tag, long lifetime);
  void StoreDone(TReadAheadBlock* block, bool final, long tag, long lifetime);
  void Free(TReadAheadBlock* block);
  // A block for size bytes, perhaps still without memory; null when none can
  // be had.
  TReadAheadBlock* GetBlock(long size) { return GetBlock(size, nullptr); }
  // Gives the caller [position, position + size) when a read block holds it;
  // otherwise cancels a pending request of the file at that position.
  bool Lookup(TFile* file, TMemoryBlock& block, long position, long size, bool backwards,
              bool consume, long overlap, long tag, long lifetime);
  // Keeps a copy of count bytes just read at position.
  void Fill(TReadAheadBlock* block, TFile* file, void const* data, long position, long count,
            long size, bool final, long tag, long lifetime);
  bool SuggestRange(TFile* file, long* position, long* size, long tag);

  // Reads the oldest request; false when none was pending.
  bool ReadNext(bool fromThread);

protected:
  unsigned long MainLoop() override;

private:
  // The ranges a stream reads next: first, first + step, ..., count of them.
  struct TStreamAhead {
    TFile* file;
    long tag;
    long first;
    long step;
    int count;
    // Which of them the block holds, or -1.
    long IndexOf(TReadAheadBlock const& block) const;
  };
  // Without memory to spare, an expired read block is taken, but never one
  // of the ranges that the stream asking for it reads next: a reader slower
  // than the ranges' lifetime would lose what was read ahead for it and read
  // it itself.
  TReadAheadBlock* GetBlock(long size, TStreamAhead const* keep);
  void DropWhere(TFile* file, bool byTag, long tag);
  // For the count ranges of the stream at first, first + step, ...: 0 when
  // the range is not requested, 1 when it is requested or being read, 2 when
  // it is read.
  // Reads the oldest request; with none, resets the wake event when rest.
  bool ReadNextBlock(bool rest);
  void ScanStream(TFile* file, long tag, long first, long step, int count, int* known) const;
  // Signals the thread when requests wait and it sleeps.
  void Wake();
  // Each background read holds one of the two units; rearranging blocks of
  // several files takes both. Kept in user space: a kernel semaphore costs a
  // round trip to the Wine server for every block.
  void TakeUnits(long count);
  void GiveUnits(long count);

  TCriticalSection m_objectLock;
  TCriticalSection m_doneLock;
  TDoubleList m_done;
  TCriticalSection m_requestLock;
  TDoubleList m_requests;
  TCriticalSection m_freeLock;
  TDoubleList m_free;
  TThreadEvent m_wake;
  std::atomic<bool> m_wakeFlag;
  SRWLOCK m_unitsLock;
  CONDITION_VARIABLE m_unitsFree;
  long m_freeUnits;
  // The requests taken out of the list and being read, one per unit.
  TReadAheadBlock* m_reading[2];
  long m_users;
  std::atomic<bool> m_stop;
};

#endif
