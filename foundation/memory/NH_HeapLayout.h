// The heaps' own layouts (page sets, block and chunk headers) and the small
// helpers that the units of the heaps share. Not exported.
#ifndef FOUNDATION_MEMORY_NH_HEAPLAYOUT_H
#define FOUNDATION_MEMORY_NH_HEAPLAYOUT_H

#include "foundation/memory/NH_Heap.h"
#include "foundation/memory/NH_HeapInternal.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Layouts. Every field that holds an address or a size of memory has the width
// of an address, so the headers grow on 64-bit targets; there blocks are also
// aligned to 16 bytes, as the runtime's malloc promises.

#ifdef _WIN64
inline constexpr std::size_t kAlign = 16;
#else
inline constexpr std::size_t kAlign = 8;
#endif
inline constexpr std::size_t kSmallLimit = 1024; // gross size with an 8-byte header
inline constexpr std::size_t kMinChunk = 1112;
inline constexpr std::size_t kBigSetUnit = 1024 * 1024;
inline constexpr std::uint32_t kInitialisedMark = 0x4E484850;
inline constexpr long kStaticFlag = static_cast<long>(0x80000000UL);
inline constexpr std::uint8_t kAltFlag = 1;
inline constexpr std::uint8_t kFreeFlag = 2;

struct NH_SmallBlock {
#ifdef _WIN64
  std::uint64_t unused0;
#endif
  std::uint32_t unused;
  std::uint16_t size;
  std::uint8_t cls;
  std::uint8_t flags;
  // A free block keeps the links of its class's list in its first user bytes.
  NH_SmallBlock*& Next() {
    return reinterpret_cast<NH_SmallBlock**>(this + 1)[0];
  }
  NH_SmallBlock*& Prev() {
    return reinterpret_cast<NH_SmallBlock**>(this + 1)[1];
  }
};

struct NH_PageSetBase {
  NH_PageSetBase* next;
  NH_PageSetBase* prev;
  std::uintptr_t freeBytes;
  char* committedEnd;
  char* regionEnd;
  std::uintptr_t inUse;
  std::uintptr_t unused;
  NH_AHeap* owner;
  char* First() { return reinterpret_cast<char*>(this + 1); }
  char* CarveEnd() { return committedEnd - freeBytes; }
};

struct NH_AltBlock {
  std::uintptr_t unused0;
  NH_Heap* owner;
  std::uintptr_t size;
  NH_AltBlock* next;
  NH_AltBlock* prev;
  std::uint32_t reserve;
#ifdef _WIN64
  std::uint32_t pad[3];
#endif
  std::uint32_t unused1;
  std::uint16_t zero16;
  std::uint8_t zero8;
  std::uint8_t flags;
};

struct NH_BigPageSet {
  NH_BigPageSet* next;
  NH_BigPageSet* prev;
  std::uintptr_t unused0;
  char* committedEnd;
  char* regionEnd;
  std::uintptr_t inUse;
  std::uintptr_t unused1;
  std::uintptr_t zeroTag; // stands for the tag of a chunk before the first one
  char* First() { return reinterpret_cast<char*>(this + 1); }
};

struct NH_BigChunk {
  std::uintptr_t tag;
  NH_BigPageSet* set;
  // Links of a free chunk; an allocated chunk holds its alt header here.
  NH_BigChunk* next;
  NH_BigChunk* prev;
  std::size_t Size() const { return tag & ~static_cast<std::uintptr_t>(1); }
  bool IsFree() const { return (tag & 1) != 0; }
  char* End() { return reinterpret_cast<char*>(this) + Size(); }
  void SetTags(std::size_t size, bool free) {
    tag = size | (free ? 1 : 0);
    reinterpret_cast<std::uintptr_t*>(reinterpret_cast<char*>(this) + size)[-1] = tag;
  }
};

struct NH_OneSizePageSet {
  NH_OneSizePageSet* next;
  NH_OneSizePageSet* prev;
  std::uintptr_t freeBytes;
  char* committedEnd;
  char* regionEnd;
  std::uintptr_t inUse;
  NH_HeapOneSize* owner;
  std::uintptr_t firstFree; // offset in the region, 0 = none
  NH_OneSizePageSet* nextFree;
  NH_OneSizePageSet* prevFree;
  char* First() { return reinterpret_cast<char*>(this + 1); }
};

inline constexpr std::size_t kChunkHead = 2 * sizeof(std::uintptr_t);
inline constexpr std::size_t kBigOffset = kChunkHead + sizeof(NH_AltBlock);

#ifdef _WIN64
static_assert(sizeof(NH_SmallBlock) == 16, "small block header");
static_assert(sizeof(NH_PageSetBase) == 64, "page set header");
static_assert(sizeof(NH_AltBlock) == 64, "alt block header");
static_assert(sizeof(NH_BigPageSet) == 64, "big page set header");
static_assert(sizeof(NH_OneSizePageSet) == 80, "one-size page set header");
#else
static_assert(sizeof(NH_SmallBlock) == 8, "small block header");
static_assert(sizeof(NH_PageSetBase) == 32, "page set header");
static_assert(sizeof(NH_AltBlock) == 32, "alt block header");
static_assert(sizeof(NH_BigPageSet) == 32, "big page set header");
static_assert(sizeof(NH_OneSizePageSet) == 40, "one-size page set header");
#endif
static_assert(kBigOffset % kAlign == 0, "big blocks keep the alignment");

inline DWORD Protection(long flags) {
  return (flags & NH_NO_CACHE) != 0 ? PAGE_READWRITE | PAGE_NOCACHE : PAGE_READWRITE;
}

// Page sets, free big chunks and foreign blocks are doubly linked lists
// threaded through their own headers.
template <class T> void PushFront(T*& head, T* node) {
  node->next = head;
  node->prev = nullptr;
  if (head != nullptr) {
    head->prev = node;
  }
  head = node;
}

template <class T> void Unlink(T*& head, T* node) {
  if (node->prev != nullptr) {
    node->prev->next = node->next;
  } else {
    head = node->next;
  }
  if (node->next != nullptr) {
    node->next->prev = node->prev;
  }
}

// A block's header, and the chunk around an alt block of a big page set.
inline NH_SmallBlock* SmallOf(void const* block) {
  return reinterpret_cast<NH_SmallBlock*>(const_cast<void*>(block)) - 1;
}

inline NH_AltBlock* AltOf(void const* block) {
  return reinterpret_cast<NH_AltBlock*>(const_cast<void*>(block)) - 1;
}

inline NH_BigChunk* ChunkOf(NH_AltBlock* alt) {
  return reinterpret_cast<NH_BigChunk*>(reinterpret_cast<char*>(alt) - kChunkHead);
}

// The chunk that holds a big block of size bytes with its alt header.
inline std::size_t ChunkSizeFor(std::size_t size) {
  if (size > static_cast<std::size_t>(-1) / 2) {
    return static_cast<std::size_t>(-1);
  }
  std::size_t const t = nh::RoundUp(size + sizeof(NH_AltBlock), kAlign);
  std::size_t c = t + kChunkHead + sizeof(std::uintptr_t);
  if (c < kMinChunk) {
    c = kMinChunk;
  }
  return nh::RoundUp(c, kAlign);
}

inline void FillAlt(NH_AltBlock* alt, NH_Heap* owner, std::size_t size, bool reserve) {
  std::memset(alt, 0, sizeof *alt);
  alt->owner = owner;
  alt->size = size;
  alt->reserve = reserve ? 1 : 0;
  alt->flags = kAltFlag;
}

// A walk over a heap's blocks (FindFirstThat), registered with the heap so that
// the heap can move it past an alt block that goes, or end it when cleared.
struct NH_HeapWalk {
  // The walk lives on the walker's stack; its destructor unregisters it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
  explicit NH_HeapWalk(NH_Heap& heap)
      : heap(heap), outer(heap.m_walks), nextAlt(nullptr), abandoned(false) {
    heap.m_walks = this;
  }
#pragma GCC diagnostic pop
  // A heap cleared (or destroyed) under the walk has forgotten its walks.
  ~NH_HeapWalk() {
    if (!abandoned) {
      heap.m_walks = outer;
      if (outer == nullptr) {
        heap.ReleaseEmptiedPageSets();
      }
    }
  }
  NH_HeapWalk(NH_HeapWalk const&) = delete;
  NH_HeapWalk& operator=(NH_HeapWalk const&) = delete;

  NH_Heap& heap;
  NH_HeapWalk* outer;
  NH_AltBlock* nextAlt;
  bool abandoned;
};

#endif
