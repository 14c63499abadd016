// A named heap: blocks are allocated, resized and freed through it, and a block
// knows its requested size. FreeMem finds the owning heap from the block itself.
#ifndef FOUNDATION_MEMORY_NH_HEAP_H
#define FOUNDATION_MEMORY_NH_HEAP_H

#include "foundation/BascorApi.h"

class BASCOR_API NH_Heap {
public:
  NH_Heap(long flags, char const* name);

  // Null when memory is exhausted.
  void* AllocMem(unsigned long size);
  void* Alloc(unsigned long size, int zero);
  // Null when memory is exhausted; the old block is then unchanged.
  void* Realloc(void* block, unsigned long size, int zero);
  // Null is ignored.
  static void FreeMem(void* block);
  static void Free(void*);
  unsigned long GetBlockSize(void const* block);

  // The calling thread's default heap.
  static NH_Heap& Default();
};

#endif
