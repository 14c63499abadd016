// Makes a heap the calling thread's default heap for the life of a scope and
// restores the previous default afterwards.
#ifndef FOUNDATION_MEMORY_NH_HEAPSWITCHER_H
#define FOUNDATION_MEMORY_NH_HEAPSWITCHER_H

#include "foundation/BascorApi.h"
#include "foundation/memory/NH_Heap.h"

class BASCOR_API NH_HeapSwitcher {
public:
  explicit NH_HeapSwitcher(NH_Heap& heap);
  ~NH_HeapSwitcher();
  NH_HeapSwitcher(NH_HeapSwitcher const&) = delete;
  NH_HeapSwitcher& operator=(NH_HeapSwitcher const&) = delete;

private:
  NH_Heap* m_previous;
};

#endif
