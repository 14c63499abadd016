// Blocks that own a whole reservation of address space (so that they grow in
// place up to it) and three memory diagnostics.
#ifndef FOUNDATION_MEMORY_VIRTUALMEMORY_H
#define FOUNDATION_MEMORY_VIRTUALMEMORY_H

#include "foundation/BascorApi.h"

// reserve bytes of address space, size bytes committed; null when either fails.
BASCOR_API void* AllocVirtual(unsigned long reserve, unsigned long size, int zero);
// The block never moves: null (block unchanged) beyond the reservation.
BASCOR_API void* ResizeVirtual(void* block, unsigned long size, int zero);
BASCOR_API void FreeVirtual(void* block);

// Nonzero when p lies in the calling thread's stack.
BASCOR_API int IsStackMemory(void const* p);
// Nonzero when p lies in a region reserved by the library's heaps.
BASCOR_API int IsDynamicMemory(void const* p);
// Nonzero when all size bytes equal value (0 bytes: nonzero).
BASCOR_API int IsMemoryFilledWith(void const* p, unsigned long size, unsigned char value);

#endif
