// Named heaps over the system's virtual memory: small blocks from size classes,
// big blocks with boundary tags, reserve blocks that grow in place, and heaps of
// one element size. Any block is freed through the static FreeMem, which finds
// its owner from the memory in front of the block; each thread has a default heap.
#ifndef FOUNDATION_MEMORY_NH_HEAP_H
#define FOUNDATION_MEMORY_NH_HEAP_H

#include "foundation/BascorApi.h"

#include <windows.h>

#include <cstddef>

struct NH_PageSetBase;
struct NH_BigPageSet;
struct NH_AltBlock;
struct NH_SmallBlock;
struct NH_BigChunk;
struct NH_OneSizePageSet;
struct NH_HeapWalk;
struct NH_ThreadCache;
class NH_Heap;

// Heap flags.
enum : long {
  NH_MULTITHREADED = 0x1,
  NH_ZERO_FILL = 0x2,
  NH_NEVER_FREE = 0x4,
  NH_NO_NEW_HANDLER = 0x10,
  NH_NO_CACHE = 0x20,
};

// Base of every heap. A heap that is a static object may be used before its
// constructor runs (static objects of other modules): the constructor then keeps
// what the lazy initialisation built, so the class has no member initialisers.
class BASCOR_API NH_AHeap {
public:
  virtual void Clear();
  virtual ~NH_AHeap();

  void SetNewHandler(int (*handler)());
  int IsMultithreaded() const;
  // One committed region kept back for the moment memory runs out.
  int SetEmergencyReserve(unsigned long size, void (*callback)());

  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, NH_Heap& heap);
  static void operator delete(void* block);
  static void operator delete(void* block, NH_Heap& heap);

  long GetFlags() const { return m_flags; }

protected:
  NH_AHeap();
  void Init(long flags, int lazy);
  // Both return nonzero when the failed step should be tried again.
  int HandleOutOfMemory();
  int HandleOutOfMemoryMT();
  void Lock();
  void Unlock();
  bool IsStaticObject() const;
  void ReleaseSmallPageSet(NH_PageSetBase* set);

  NH_PageSetBase* m_pageSets;
  int m_noFree;
  long m_flags;
  int m_initialised;
  bool m_hasLock;
  CRITICAL_SECTION m_lock;
  int (*m_outOfMemoryHandler)();

  friend void BypassFreeing(NH_AHeap* heap);
  friend class InitNewHeap;
};

class BASCOR_API NH_Heap : public NH_AHeap {
public:
  static int const kSizeClassCount = 52;

  NH_Heap(long flags = 0, char const* name = nullptr);
  ~NH_Heap() override;
  void Clear() override;

  void* AllocMem(unsigned long size);
  void* Alloc(unsigned long size, int zero);
  void* AllocArray(unsigned long count, unsigned long size, int zero);
  void* AllocWithReserve(unsigned long reserve, unsigned long size, int zero);
  void* Realloc(void* block, unsigned long size, int zero);
  static void FreeMem(void* block);
  static void Free(void* block);
  unsigned long GetBlockSize(void const* block);
  // How many second frees of small blocks every heap has refused since the
  // process began. Each is a caller's fault that went unpunished only because
  // the block was still free: had it gone to another allocation in between,
  // that owner's block would have been freed under it.
  static long GetRefusedFreeCount();

  void* Clone(void const* block);
  void* StoreData(void const* data, unsigned long size);
  void* StoreString(char const* text, long length);
  void* ExpandBy(void* block, unsigned long extra, int zero);
  void* Insert(void* block, unsigned long at, void const* data, unsigned long size);
  void* Append(void* block, void const* data, unsigned long size);
  void* Prepend(void* block, void const* data, unsigned long size);
  void* Cut(void* block, unsigned long at, unsigned long size);
  void* Trim(void* block, unsigned long from, unsigned long size);

  // Blocks in use: small blocks page set by page set in carving order, then the
  // other blocks newest first. No lock is taken. fn may free and allocate
  // blocks of this heap, or clear it: a block freed before its turn is not
  // visited, and a cleared heap ends the walk.
  void ForEach(void (*fn)(void* block, void* data), void* data);
  void* FindFirstThat(int (*fn)(void* block, void* data), void* data);

  static NH_Heap& Default();
  static void SetDefault(NH_Heap& heap);

  // From now on each thread keeps a few free blocks of the smallest classes,
  // so that most small allocations and frees of this multithreaded heap take
  // no lock. A cached block counts as free for walks and double frees; a
  // thread's blocks go back to the heap when it ends, and Clear makes every
  // thread forget its own.
  void KeepThreadCaches();

  // The same operations in the address width of the target, for the runtime
  // library's entry points, whose sizes are pointer-sized.
  void* AllocBytes(std::size_t size, int zero);
  void* ReallocBytes(void* block, std::size_t size, int zero);
  static std::size_t GetBytes(void const* block);
  // True for a block made by AllocWithReserve or a big block (not a small one).
  static bool IsAltBlock(void const* block);

private:
  void* AllocSmall(std::size_t size, int cls);
  void* AllocBig(std::size_t size);
  void* AllocReserve(std::size_t reserve, std::size_t size);
  NH_BigChunk* TakeChunk(std::size_t size, std::size_t room = 0);
  bool ExtendBigSet(NH_BigPageSet* set, std::size_t size);
  NH_BigPageSet* NewBigSet(std::size_t size, std::size_t room);
  void ReleaseBigSet(NH_BigPageSet* set);
  void FreeChunk(NH_BigChunk* chunk);
  void PushFreeChunk(NH_BigChunk* chunk);
  void UnlinkFreeChunk(NH_BigChunk* chunk);
  void SplitChunk(NH_BigChunk* chunk, std::size_t size);
  void* ReallocBig(NH_AltBlock* alt, std::size_t size, int zero);
  void* ReallocReserve(NH_AltBlock* alt, std::size_t size, int zero);
  void LinkAlt(NH_AltBlock* alt);
  void UnlinkAlt(NH_AltBlock* alt);
  NH_PageSetBase* NewSmallPageSet();
  void CutTail(NH_PageSetBase* set);
  void TakeOffFreeLists(NH_PageSetBase* set);
  void PushFree(NH_SmallBlock* block);
  void UnlinkFree(NH_SmallBlock* block);
  void FreeSmall(NH_SmallBlock* block);
  // The heap check's way of freeing a small block (NH_Heap.cpp).
  static void HoldFreed(NH_SmallBlock* block);
  void FreeAlt(NH_AltBlock* alt);
  void ReleaseEmptiedPageSets();
  // With the lock held: a block of the class counted in use, null when memory
  // runs out; and a block that goes back to its class's free list.
  NH_SmallBlock* TakeSmall(int cls);
  void GiveBackSmall(NH_SmallBlock* block);
  NH_ThreadCache* ThreadCache();
  NH_ThreadCache* MakeThreadCache(NH_ThreadCache* stale);
  void* AllocCached(std::size_t size, int cls);
  bool FreeCached(NH_SmallBlock* block);
  void ReturnOldest(NH_ThreadCache* cache, int cls);
  void ReturnCached(NH_ThreadCache* cache, int cls, int keep);
  static void WINAPI EndThreadCache(void* cache);

  NH_AltBlock* m_altBlocks;
  long m_reserveCount;
  NH_SmallBlock* m_freeLists[kSizeClassCount];
  NH_BigPageSet* m_bigSets;
  NH_BigChunk* m_bigFree;
  // The innermost walk running over this heap; while one runs, emptied page
  // sets are kept, so that the walk never reads released memory.
  NH_HeapWalk* m_walks;
  // The thread-local slot that finds a thread's cache and the fiber-local
  // slot whose callback returns it when the thread ends, each plus one; 0
  // when the heap keeps no caches.
  DWORD m_cacheSlot;
  DWORD m_cacheEnd;
  // Raised by Clear: a thread cache of an older generation holds released
  // memory and forgets it.
  long m_cacheGeneration;

  friend class NH_HeapTestAccess;
  friend struct NH_HeapWalk;
};

// A heap of elements of one size, without a header per element.
class BASCOR_API NH_HeapOneSize : public NH_AHeap {
public:
  NH_HeapOneSize(unsigned long elementSize, unsigned long flags, char const* name);
  ~NH_HeapOneSize() override;
  void Clear() override;

  void* Alloc();
  void* AllocMem(unsigned long size);
  static void Free(void* element);
  static void FreeMem(void* element);

  unsigned long GetElementSize() const { return m_elementSize; }

private:
  NH_OneSizePageSet* NewPageSet();
  void UnlinkSetWithFree(NH_OneSizePageSet* set);

  unsigned long m_elementSize;
  NH_OneSizePageSet* m_setsWithFree;
};

// With a heap, that heap's blocks are never freed again; with null no block of
// any heap is (the program's fast exit).
BASCOR_API void BypassFreeing(NH_AHeap* heap);
// Spreads long-lived objects over "ah1", "ah2" and the thread's default heap.
BASCOR_API NH_Heap& FindBase2();
// The generator state of FindBase2; 0 makes the next call seed it from the clock.
BASCOR_API void SetFindBase2Seed(long seed);
// Hands out pre-made blocks from a reservoir of count slots (count at least 1).
BASCOR_API void* GetSlotPtr(long size, void** slots, long count);
BASCOR_API void ExecuteStandardNewHandler();

// The library's named static heaps, built in this order at load.
BASCOR_API NH_Heap& GetHeapForHeaps();
BASCOR_API NH_Heap& GetDefaultHeap();
BASCOR_API NH_Heap& GetAh1Heap();
BASCOR_API NH_Heap& GetAh2Heap();

#endif
