// Heaps of elements of one size: page sets of one region each, elements
// without a header, free elements linked by their offsets in the region.
#include "foundation/memory/NH_Heap.h"

#include "foundation/memory/NH_HeapInternal.h"
#include "foundation/memory/NH_HeapLayout.h"

#include <cstring>

using namespace nh;

// Serves elements of one size from regions of one granularity unit, each headed by its page set.
// Alloc first reuses a freed element from the sets listed in m_setsWithFree, and otherwise
// AllocMem carves a new one from the front page set. FreeMem finds the set by masking the
// element's address, then links the element into that set or releases the emptied set. A free
// element holds the 32-bit offset of the next one in its first bytes, hence the minimum size of 4;
// offset 0 is the header and so ends the list.
NH_HeapOneSize::NH_HeapOneSize(unsigned long elementSize, unsigned long flags,
                               char const* /*name: not kept*/) {
  std::size_t size = elementSize < 4 ? 4 : RoundUp(elementSize, 4);
#ifdef _WIN64
  size = RoundUp(size, 16);
#endif
  m_elementSize = static_cast<unsigned long>(size);
  m_setsWithFree = nullptr;
  Init(static_cast<long>(flags), 0);
  if (IsStaticObject()) {
    m_flags |= kStaticFlag;
  }
}

NH_HeapOneSize::~NH_HeapOneSize() {
  // A heap flagged as a static object is not cleared here, so its elements outlive the destructor.
  if ((m_flags & kStaticFlag) == 0) {
    Clear();
  }
}

void NH_HeapOneSize::Clear() {
  Lock();
  // This list runs through the page set headers, so it is dropped before the base class clears the
  // heap.
  m_setsWithFree = nullptr;
  Unlock();
  NH_AHeap::Clear();
}

NH_OneSizePageSet* NH_HeapOneSize::NewPageSet() {
  std::size_t const region = Granularity();
  char* base = static_cast<char*>(TakeRegion(Protection(m_flags)));
  if (base == nullptr) {
    return nullptr;
  }
  NH_OneSizePageSet* set = reinterpret_cast<NH_OneSizePageSet*>(base);
  // The region may be a reused one with old contents; firstFree and the list links must start at
  // zero.
  std::memset(set, 0, sizeof *set);
  // The cast relies on both header types sharing their first six fields. The owner lies at a
  // different place in each.
  PushFront(m_pageSets, reinterpret_cast<NH_PageSetBase*>(set));
  set->committedEnd = base + region;
  set->regionEnd = base + region;
  set->freeBytes = static_cast<std::uintptr_t>(set->committedEnd - set->First());
  set->owner = this;
  return set;
}

// Also harmless for a set that is not on the list: its links are null and it is not the head, so
// nothing changes. FreeMem needs this when the only element of a set without free ones comes back.
void NH_HeapOneSize::UnlinkSetWithFree(NH_OneSizePageSet* set) {
  if (set->prevFree != nullptr) {
    set->prevFree->nextFree = set->nextFree;
  } else if (m_setsWithFree == set) {
    m_setsWithFree = set->nextFree;
  }
  if (set->nextFree != nullptr) {
    set->nextFree->prevFree = set->prevFree;
  }
  set->nextFree = nullptr;
  set->prevFree = nullptr;
}

void* NH_HeapOneSize::Alloc() {
  Lock();
  NH_OneSizePageSet* set = m_setsWithFree;
  if (set != nullptr) {
    char* element = reinterpret_cast<char*>(set) + set->firstFree;
    set->firstFree = *reinterpret_cast<std::uint32_t*>(element);
    // Only sets with a free element may stay on the list, as Alloc uses firstFree unchecked.
    if (set->firstFree == 0) {
      UnlinkSetWithFree(set);
    }
    set->inUse++;
    Unlock();
    return element;
  }
  Unlock();
  return AllocMem(m_elementSize);
}

void* NH_HeapOneSize::AllocMem(unsigned long size) {
  // More than one region can hold would make a new page set forever.
  if (size > Granularity() - sizeof(NH_OneSizePageSet)) {
    return nullptr;
  }
  Lock();
  NH_OneSizePageSet* set = reinterpret_cast<NH_OneSizePageSet*>(m_pageSets);
  for (;;) {
    // Only the front set is carved. With 64 KB regions and an 80-byte header, 48-byte elements fit
    // 1363 times, and the last 32 bytes stay unused.
    if (set == nullptr || (set->freeBytes < size && set->committedEnd == set->regionEnd)) {
      set = NewPageSet();
      if (set == nullptr) {
        if (HandleOutOfMemoryMT()) {
          // The front set is read again because the handler may have changed the list.
          set = reinterpret_cast<NH_OneSizePageSet*>(m_pageSets);
          continue;
        }
        Unlock();
        return nullptr;
      }
    }
    if (set->freeBytes >= size) {
      break;
    }
    if (VirtualAlloc(set->committedEnd, PageSize(), MEM_COMMIT, Protection(m_flags)) != nullptr) {
      set->committedEnd += PageSize();
      set->freeBytes += PageSize();
    } else if (!HandleOutOfMemoryMT()) {
      Unlock();
      return nullptr;
    }
  }
  char* element = set->committedEnd - set->freeBytes;
  set->freeBytes -= size;
  set->inUse++;
  Unlock();
  if ((m_flags & NH_ZERO_FILL) != 0) {
    std::memset(element, 0, size);
  }
  return element;
}

void NH_HeapOneSize::FreeMem(void* element) {
  if (element == nullptr || g_noFreeAll) {
    return;
  }
  // Regions start on a granularity boundary, so with 64 KB units 0x12345670 gives the set at
  // 0x12340000. The heap comes from its header, not from this.
  NH_OneSizePageSet* set = reinterpret_cast<NH_OneSizePageSet*>(
      reinterpret_cast<std::uintptr_t>(element) & RegionMask());
  NH_HeapOneSize* heap = set->owner;
  if (heap->m_noFree) {
    return;
  }
  heap->Lock();
  set->inUse--;
  // True if a set other than this one has free elements. Without one the emptied set is kept, so
  // the next Alloc needs no new region.
  bool const othersHaveFree =
      heap->m_setsWithFree != nullptr && (heap->m_setsWithFree != set || set->nextFree != nullptr);
  if (set->inUse == 0 && othersHaveFree) {
    heap->UnlinkSetWithFree(set);
    heap->ReleaseSmallPageSet(reinterpret_cast<NH_PageSetBase*>(set));
  } else {
    bool const hadNone = set->firstFree == 0;
    *static_cast<std::uint32_t*>(element) = static_cast<std::uint32_t>(set->firstFree);
    set->firstFree =
        static_cast<std::uintptr_t>(static_cast<char*>(element) - reinterpret_cast<char*>(set));
    // The set's first free element puts it on the list; later ones find it there already.
    if (hadNone) {
      set->prevFree = nullptr;
      set->nextFree = heap->m_setsWithFree;
      if (heap->m_setsWithFree != nullptr) {
        heap->m_setsWithFree->prevFree = set;
      }
      heap->m_setsWithFree = set;
    }
  }
  heap->Unlock();
}

void NH_HeapOneSize::Free(void* element) {
  FreeMem(element);
}
