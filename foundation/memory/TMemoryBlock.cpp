/*
 * Allocates page-aligned memory from the system and keeps returned blocks in one free list per
 * typical size. AllocFromPageCache rounds a request up to such a size and looks in its list before
 * asking the system; ReturnToPageCache puts the block back. The lists share one lock inside the
 * cache, which is created on the first request that fits a typical size. EndPageCache destroys
 * that lock, so no other thread may still be using the cache then.
 */
#include "foundation/memory/TMemoryBlock.h"

#include "foundation/memory/NH_Heap.h"
#include "foundation/memory/NH_HeapInternal.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

// Must stay in ascending order, because SizeIndex takes the first size that fits.
unsigned long const kSizes[] = {4096,  8192,  12288,  24576,  36864,
                                65536, 98304, 131072, 196608, 294912};
int const kSizeCount = sizeof kSizes / sizeof kSizes[0];

// A list of free blocks of one size: grows by ten slots at a time. Every
// field, the count of blocks made too, is kept under the cache's lock.
struct FreeList {
  void** slots;
  long count;
  long capacity;
  // Blocks obtained from the system for this size. Releasing blocks does not lower it.
  long made;
};

struct PageCache {
  CRITICAL_SECTION lock;
  FreeList lists[kSizeCount];
};

PageCache* g_cache = nullptr;
unsigned long g_pageSize = 0;
unsigned long g_granularity = 0;
TFastCopy g_copy = nullptr;
TFastFill g_fill = nullptr;

// Runs during static initialisation; until then both getters return 0.
struct SystemValues {
  SystemValues() {
    g_pageSize = static_cast<unsigned long>(nh::PageSize());
    g_granularity = static_cast<unsigned long>(nh::Granularity());
  }
} s_systemValues;

// Finds the smallest size that holds the request: 5000 gives index 1 (8192), 0 gives index 0, and
// 294913 gives -1.
int SizeIndex(unsigned long size) {
  for (int i = 0; i < kSizeCount; ++i) {
    if (size <= kSizes[i]) {
      return i;
    }
  }
  return -1;
}

// The caller must hold the cache's lock. On false the list is unchanged and the block still
// belongs to the caller.
bool Push(FreeList& list, void* block) {
  if (list.count == list.capacity) {
    long const capacity = list.capacity == 0 ? 10 : list.capacity + 10;
    // Kept apart from list.slots, since a failed realloc leaves the old array valid.
    void** slots = static_cast<void**>(std::realloc(list.slots, capacity * sizeof(void*)));
    if (slots == nullptr) {
      return false;
    }
    list.slots = slots;
    list.capacity = capacity;
  }
  list.slots[list.count++] = block;
  return true;
}

} // namespace

void* AllocPageAlignedMemory(unsigned long size, bool callHandler) {
  void* block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr && callHandler) {
    ExecuteStandardNewHandler();
  }
  return block;
}

void FreePageAlignedMemory(void* block) {
  if (block != nullptr) {
    // MEM_RELEASE requires a size of 0 and the exact address VirtualAlloc returned.
    VirtualFree(block, 0, MEM_RELEASE);
  }
}

void* AllocDirectMemoryPages(long size, long flags) {
  // A negative size would turn into a huge one in the cast below.
  if (size < 0) {
    return nullptr;
  }
  std::size_t const bytes = nh::RoundUp(static_cast<std::size_t>(size), nh::PageSize());
  DWORD const protection = (flags & 0x20) != 0 ? PAGE_READWRITE | PAGE_NOCACHE : PAGE_READWRITE;
  void* block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, protection);
  // Fresh pages are zero, so flag 0x2 asks for nothing more.
  return block;
}

void FreeDirectMemoryPages(void* block) {
  FreePageAlignedMemory(block);
}

void InitPageCache() {
  if (g_cache != nullptr) {
    return;
  }
  // Zeroed memory already makes ten valid empty lists.
  PageCache* cache = static_cast<PageCache*>(std::calloc(1, sizeof(PageCache)));
  if (cache == nullptr) {
    return;
  }
  InitializeCriticalSection(&cache->lock);
  // Published only once the lock can be entered.
  g_cache = cache;
}

void EndPageCache() {
  if (g_cache == nullptr) {
    return;
  }
  // Has to come first, as clearing enters the lock that is deleted next.
  ClearAllCachedPageAlignedMemory(true);
  DeleteCriticalSection(&g_cache->lock);
  std::free(g_cache);
  g_cache = nullptr;
}

TMemoryBlock AllocFromPageCache(unsigned long size, bool callHandler, long mode) {
  int const index = SizeIndex(size);
  if (index < 0) {
    if (mode != 0) {
      return TMemoryBlock();
    }
    // Too large for the cache, so the block keeps its exact size, by which ReturnToPageCache later
    // knows to release it.
    void* block = AllocPageAlignedMemory(size, callHandler);
    return block != nullptr ? TMemoryBlock(block, size) : TMemoryBlock();
  }
  unsigned long const blockSize = kSizes[index];
  if (g_cache == nullptr) {
    InitPageCache();
  }
  if (g_cache != nullptr && mode <= 0) {
    FreeList& list = g_cache->lists[index];
    EnterCriticalSection(&g_cache->lock);
    void* block = nullptr;
    // With 10 blocks made, a negative mode takes nothing at 5 cached (10 > 10 fails) but takes one
    // at 6 (12 > 10).
    if (list.count > 0 && (mode == 0 || list.count * 2 > list.made)) {
      // The block last returned goes out first and still has its old contents, whereas fresh pages
      // are zero.
      block = list.slots[--list.count];
    }
    LeaveCriticalSection(&g_cache->lock);
    if (block != nullptr) {
      return TMemoryBlock(block, blockSize);
    }
  }
  if (mode != 0) {
    return TMemoryBlock();
  }
  // Asked for outside the lock, so that other threads need not wait for the system. This also
  // serves requests when the cache could not be created.
  void* block = AllocPageAlignedMemory(blockSize, callHandler);
  if (block == nullptr) {
    return TMemoryBlock();
  }
  if (g_cache != nullptr) {
    // Beside a fresh system allocation the lock costs nothing that shows.
    EnterCriticalSection(&g_cache->lock);
    ++g_cache->lists[index].made;
    LeaveCriticalSection(&g_cache->lock);
  }
  return TMemoryBlock(block, blockSize);
}

// Only a block whose size matches a typical size exactly is kept; a request for 5000 qualifies
// because it was handed out as 8192. If the list cannot grow, the block goes back to the system.
// The caller's object is emptied in each case, but copies of it keep the stale pointer.
void ReturnToPageCache(TMemoryBlock& block) {
  if (block.pointer != nullptr) {
    int const index = SizeIndex(block.size);
    bool kept = false;
    if (index >= 0 && kSizes[index] == block.size && g_cache != nullptr) {
      EnterCriticalSection(&g_cache->lock);
      kept = Push(g_cache->lists[index], block.pointer);
      LeaveCriticalSection(&g_cache->lock);
    }
    if (!kept) {
      FreePageAlignedMemory(block.pointer);
    }
  }
  block.Clear();
}

TMemoryBlock AllocCachedPageAlignedMemory(unsigned long size, bool callHandler) {
  return AllocFromPageCache(size, callHandler, 0);
}

TMemoryBlock AllocExistingCachedPageAlignedMemory(unsigned long size, long mode) {
  return AllocFromPageCache(size, false, mode);
}

void FreeCachedPageAlignedMemory(TMemoryBlock& block) {
  ReturnToPageCache(block);
}

// Blocks in use are not touched. Without releaseLists the slot arrays stay, ready for the next
// returns.
void ClearAllCachedPageAlignedMemory(bool releaseLists) {
  if (g_cache == nullptr) {
    return;
  }
  EnterCriticalSection(&g_cache->lock);
  for (FreeList& list : g_cache->lists) {
    for (long i = 0; i < list.count; ++i) {
      FreePageAlignedMemory(list.slots[i]);
    }
    list.count = 0;
    if (releaseLists) {
      std::free(list.slots);
      list.slots = nullptr;
      list.capacity = 0;
    }
  }
  LeaveCriticalSection(&g_cache->lock);
}

// The size is not rounded up here: 5000 gives 0, even though such a request is served from the
// 8192 list.
long GetPageCacheCount(unsigned long size) {
  int const index = SizeIndex(size);
  if (g_cache == nullptr || index < 0 || kSizes[index] != size) {
    return 0;
  }
  EnterCriticalSection(&g_cache->lock);
  long const count = g_cache->lists[index].count;
  LeaveCriticalSection(&g_cache->lock);
  return count;
}

long GetPageCacheMadeCount(unsigned long size) {
  int const index = SizeIndex(size);
  if (g_cache == nullptr || index < 0 || kSizes[index] != size) {
    return 0;
  }
  EnterCriticalSection(&g_cache->lock);
  long const made = g_cache->lists[index].made;
  LeaveCriticalSection(&g_cache->lock);
  return made;
}

unsigned long GetSystemPageSize() {
  return g_pageSize;
}

unsigned long GetSystemAllocationGranularity() {
  return g_granularity;
}

// Both routines are null until set here, so users of the getters must check.
void SetFastMemoryRoutines(TFastCopy copy, TFastFill fill) {
  g_copy = copy;
  g_fill = fill;
}

TFastCopy GetFastCopyRoutine() {
  return g_copy;
}

TFastFill GetFastFillRoutine() {
  return g_fill;
}
