// Page-aligned memory straight from the system, and a process-wide cache of such
// blocks in ten typical sizes so that file and audio buffers are not returned to
// the system and asked for again all the time. A TMemoryBlock is owned by its
// holder until it is given back.
#ifndef FOUNDATION_MEMORY_TMEMORYBLOCK_H
#define FOUNDATION_MEMORY_TMEMORYBLOCK_H

#include "foundation/BascorApi.h"

struct BASCOR_API TMemoryBlock {
  TMemoryBlock() : pointer(nullptr), size(0) {}
  TMemoryBlock(void* p, unsigned long n) : pointer(p), size(n) {}
  bool IsEmpty() const { return pointer == nullptr; }
  void Clear() {
    pointer = nullptr;
    size = 0;
  }

  void* pointer;
  unsigned long size;
};

// Reserved and committed read/write; on failure the standard new handler runs
// once when asked, and the result is null.
BASCOR_API void* AllocPageAlignedMemory(unsigned long size, bool callHandler);
BASCOR_API void FreePageAlignedMemory(void* block);
// Flags: 0x20 caching disabled, 0x2 cleared.
BASCOR_API void* AllocDirectMemoryPages(long size, long flags);
BASCOR_API void FreeDirectMemoryPages(void* block);

BASCOR_API TMemoryBlock AllocCachedPageAlignedMemory(unsigned long size, bool callHandler);
// Mode 0: a cached block or a fresh one; negative: a cached one only when more
// than half of the blocks made for that size are cached; positive: none.
BASCOR_API TMemoryBlock AllocExistingCachedPageAlignedMemory(unsigned long size, long mode);
BASCOR_API void FreeCachedPageAlignedMemory(TMemoryBlock& block);
BASCOR_API void ClearAllCachedPageAlignedMemory(bool releaseLists);

BASCOR_API TMemoryBlock AllocFromPageCache(unsigned long size, bool callHandler, long mode);
BASCOR_API void ReturnToPageCache(TMemoryBlock& block);
BASCOR_API void InitPageCache();
BASCOR_API void EndPageCache();

// The number of blocks cached for one of the ten sizes (0 for other sizes).
BASCOR_API long GetPageCacheCount(unsigned long size);
// The number of blocks ever made for one of the ten sizes.
BASCOR_API long GetPageCacheMadeCount(unsigned long size);

// The page size and allocation granularity, read once at load.
BASCOR_API unsigned long GetSystemPageSize();
BASCOR_API unsigned long GetSystemAllocationGranularity();

typedef void (*TFastCopy)(void const* from, void* to, long size);
typedef void (*TFastFill)(void* to, long size);
BASCOR_API void SetFastMemoryRoutines(TFastCopy copy, TFastFill fill);
BASCOR_API TFastCopy GetFastCopyRoutine();
BASCOR_API TFastFill GetFastFillRoutine();

#endif
