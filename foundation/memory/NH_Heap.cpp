#include "foundation/memory/NH_Heap.h"

#include "foundation/memory/NH_HeapInternal.h"

#include <cstdint>
#include <cstring>
#include <new>

// Layouts. Every field that holds an address or a size of memory has the width
// of an address, so the headers grow on 64-bit targets; there blocks are also
// aligned to 16 bytes, as the runtime's malloc promises.

#ifdef _WIN64
static std::size_t const kAlign = 16;
#else
static std::size_t const kAlign = 8;
#endif
static std::size_t const kSmallLimit = 1024; // gross size with an 8-byte header
static std::size_t const kMinChunk = 1112;
static std::size_t const kBigSetUnit = 1024 * 1024;
static std::uint32_t const kInitialisedMark = 0x4E484850;
static long const kStaticFlag = static_cast<long>(0x80000000UL);
static std::uint8_t const kAltFlag = 1;
static std::uint8_t const kFreeFlag = 2;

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

static std::size_t const kChunkHead = 2 * sizeof(std::uintptr_t);
static std::size_t const kBigOffset = kChunkHead + sizeof(NH_AltBlock);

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

// ---------------------------------------------------------------------------
// Process-wide state

namespace nh {

bool g_initNewHeapBuilt = false;
bool g_initNewHeapMultithreaded = true;

static CRITICAL_SECTION g_globalLock;
static LONG volatile g_globalLockState = 0;
static std::size_t g_pageSize = 0;
static std::size_t g_granularity = 0;
static unsigned g_unitShift = 16;
static DWORD g_tlsSlot = TLS_OUT_OF_INDEXES;
static bool volatile g_noFreeAll = false;

// Size classes: stride (gross size) per class and the class of every gross
// size 0..1024 of a block with an 8-byte header.
static std::uint16_t g_classStride[NH_Heap::kSizeClassCount];
static int g_classCount = 0;
static std::uint8_t g_classOf[kSmallLimit + 1];
static bool volatile g_tablesBuilt = false;

// The emergency reserve region.
static char* g_reserveBase = nullptr;
static std::size_t g_reserveCommitted = 0;
static void (*g_reserveCallback)() = nullptr;

#ifdef _WIN64
// Two levels: 2^15 leaves of 8 KB, each covering 4 GB of 64 KB units.
static std::uint8_t* volatile g_regionLeaves[1 << 15];
#else
static std::uint8_t g_regionBits[8192];
#endif

void EnterGlobalLock() {
  if (g_globalLockState != 2) {
    if (InterlockedCompareExchange(&g_globalLockState, 1, 0) == 0) {
      InitializeCriticalSection(&g_globalLock);
      InterlockedExchange(&g_globalLockState, 2);
    } else {
      while (g_globalLockState != 2) {
        Sleep(0);
      }
    }
  }
  EnterCriticalSection(&g_globalLock);
}

void LeaveGlobalLock() {
  LeaveCriticalSection(&g_globalLock);
}

static void ReadSystemInfo() {
  if (g_pageSize == 0) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    g_granularity = info.dwAllocationGranularity;
    unsigned shift = 0;
    while ((static_cast<std::size_t>(1) << shift) < g_granularity) {
      ++shift;
    }
    g_unitShift = shift;
    g_pageSize = info.dwPageSize;
  }
}

std::size_t PageSize() {
  if (g_pageSize == 0) {
    HeapLockGuard lock;
    ReadSystemInfo();
  }
  return g_pageSize;
}

std::size_t Granularity() {
  PageSize();
  return g_granularity;
}

std::uintptr_t RegionMask() {
  return ~static_cast<std::uintptr_t>(Granularity() - 1);
}

static std::uint8_t* BitsFor(std::uintptr_t unit, bool make, unsigned& bit) {
#ifdef _WIN64
  std::uintptr_t const leaf = unit >> 16;
  if (leaf >= (1u << 15)) {
    return nullptr;
  }
  std::uint8_t* bits = g_regionLeaves[leaf];
  if (bits == nullptr && make) {
    bits = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, 8192, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (bits != nullptr) {
      InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&g_regionLeaves[leaf]), bits);
    }
  }
  bit = static_cast<unsigned>(unit & 0xFFFF);
  return bits;
#else
  (void)make;
  if (unit >= 8192u * 8u) {
    return nullptr;
  }
  bit = static_cast<unsigned>(unit);
  return g_regionBits;
#endif
}

void MarkOwnRegion(void const* base, std::size_t size, bool own) {
  if (size == 0) {
    return;
  }
  PageSize();
  HeapLockGuard lock;
  std::uintptr_t const first = reinterpret_cast<std::uintptr_t>(base) >> g_unitShift;
  std::uintptr_t const last = (reinterpret_cast<std::uintptr_t>(base) + size - 1) >> g_unitShift;
  for (std::uintptr_t unit = first; unit <= last; ++unit) {
    unsigned bit = 0;
    std::uint8_t* bits = BitsFor(unit, own, bit);
    if (bits == nullptr) {
      continue;
    }
    if (own) {
      bits[bit >> 3] = static_cast<std::uint8_t>(bits[bit >> 3] | (1u << (bit & 7)));
    } else {
      bits[bit >> 3] = static_cast<std::uint8_t>(bits[bit >> 3] & ~(1u << (bit & 7)));
    }
  }
}

bool IsOwnRegion(void const* p) {
  if (p == nullptr || g_pageSize == 0) {
    return false;
  }
  unsigned bit = 0;
  std::uint8_t const* bits =
      BitsFor(reinterpret_cast<std::uintptr_t>(p) >> g_unitShift, false, bit);
  return bits != nullptr && (bits[bit >> 3] & (1u << (bit & 7))) != 0;
}

void* AllocVirtualBlock(std::size_t reserve, std::size_t size, bool zero, bool own) {
  std::size_t const head = sizeof(VirtualHeader);
  if (size > reserve) {
    reserve = size;
  }
  if (reserve > static_cast<std::size_t>(-1) - Granularity() - head) {
    return nullptr;
  }
  std::size_t const reserved = RoundUp(reserve + head, Granularity());
  std::size_t const committed = RoundUp(size + head, PageSize());
  char* base = static_cast<char*>(VirtualAlloc(nullptr, reserved, MEM_RESERVE, PAGE_READWRITE));
  if (base == nullptr) {
    return nullptr;
  }
  if (VirtualAlloc(base, committed, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    VirtualFree(base, 0, MEM_RELEASE);
    return nullptr;
  }
  if (own) {
    MarkOwnRegion(base, reserved, true);
  }
  VirtualHeader* header = reinterpret_cast<VirtualHeader*>(base);
  header->inUse = size;
  header->reserved = reserved;
  header->committed = committed;
  header->unused = 0;
  // Fresh pages are zero already; the flag matters only for reused memory.
  (void)zero;
  return header + 1;
}

void* ResizeVirtualBlock(void* block, std::size_t size, bool zero) {
  VirtualHeader* header = static_cast<VirtualHeader*>(block) - 1;
  char* base = reinterpret_cast<char*>(header);
  std::size_t const head = sizeof(VirtualHeader);
  if (size > header->reserved - head) {
    return nullptr;
  }
  std::size_t const committed = RoundUp(size + head, PageSize());
  if (committed > header->committed) {
    if (VirtualAlloc(base + header->committed, committed - header->committed, MEM_COMMIT,
                     PAGE_READWRITE) == nullptr) {
      return nullptr;
    }
  } else if (committed < header->committed) {
    VirtualFree(base + committed, header->committed - committed, MEM_DECOMMIT);
  }
  if (zero && size > header->inUse) {
    // Bytes past the old size may hold data of an earlier, larger size.
    std::size_t const keep = header->inUse;
    std::size_t const oldCommitted = header->committed - head;
    std::size_t const dirtyEnd = oldCommitted < size ? oldCommitted : size;
    if (dirtyEnd > keep) {
      std::memset(static_cast<char*>(block) + keep, 0, dirtyEnd - keep);
    }
  }
  header->committed = committed;
  header->inUse = size;
  return block;
}

void FreeVirtualBlock(void* block, bool own) {
  VirtualHeader* header = static_cast<VirtualHeader*>(block) - 1;
  std::size_t const reserved = header->reserved;
  if (own) {
    MarkOwnRegion(header, reserved, false);
  }
  VirtualFree(header, 0, MEM_RELEASE);
}

} // namespace nh

using namespace nh;

static void BuildTables() {
  HeapLockGuard lock;
  if (g_tablesBuilt) {
    return;
  }
  ReadSystemInfo();
  std::size_t gross[64];
  int count = 0;
  std::size_t size = 16;
  gross[count++] = size;
  for (;;) {
    std::size_t step = (size / 20 + 7) & ~static_cast<std::size_t>(7);
    if (step < 8) {
      step = 8;
    }
    if (size + step > kSmallLimit) {
      if (size < kSmallLimit) {
        gross[count++] = kSmallLimit;
      }
      break;
    }
    size += step;
    gross[count++] = size;
  }
  // Each class keeps the room of its 8-byte-header size; on 64-bit targets the
  // room grows to a multiple of 16 with a 16-byte header, so neighbours merge.
  g_classCount = 0;
  for (int i = 0; i < count; ++i) {
    std::size_t room = gross[i] - 8;
    std::size_t stride = room + 8;
#ifdef _WIN64
    room = RoundUp(room < 16 ? 16 : room, 16);
    stride = room + sizeof(NH_SmallBlock);
#endif
    if (g_classCount > 0 && g_classStride[g_classCount - 1] == stride) {
      continue;
    }
    g_classStride[g_classCount++] = static_cast<std::uint16_t>(stride);
  }
  int cls = 0;
  for (std::size_t g = 0; g <= kSmallLimit; ++g) {
    std::size_t const room = g < 16 ? 8 : g - 8;
    while (g_classStride[cls] - sizeof(NH_SmallBlock) < room) {
      ++cls;
    }
    g_classOf[g] = static_cast<std::uint8_t>(cls);
  }
  g_tablesBuilt = true;
}

static inline std::size_t MinStride() {
  return g_classStride[0];
}

static DWORD Protection(long flags) {
  return (flags & NH_NO_CACHE) != 0 ? PAGE_READWRITE | PAGE_NOCACHE : PAGE_READWRITE;
}

static DWORD TlsSlot() {
  if (g_tlsSlot == TLS_OUT_OF_INDEXES) {
    HeapLockGuard lock;
    if (g_tlsSlot == TLS_OUT_OF_INDEXES) {
      g_tlsSlot = TlsAlloc();
    }
  }
  return g_tlsSlot;
}

// The static heaps. Their order of definition is their order of construction;
// the priority puts them right after the runtime hooks and before every other
// static object of the library.
__attribute__((init_priority(102))) static NH_Heap s_heapForHeaps(NH_MULTITHREADED, "HeapForHeaps");
__attribute__((init_priority(102))) static NH_Heap s_defaultHeap(NH_MULTITHREADED, "DefaultHeap");
__attribute__((init_priority(102))) static NH_Heap s_ah1(NH_MULTITHREADED, "ah1");
__attribute__((init_priority(102))) static NH_Heap s_ah2(NH_MULTITHREADED, "ah2");

NH_Heap& GetHeapForHeaps() {
  return s_heapForHeaps;
}
NH_Heap& GetDefaultHeap() {
  return s_defaultHeap;
}
NH_Heap& GetAh1Heap() {
  return s_ah1;
}
NH_Heap& GetAh2Heap() {
  return s_ah2;
}

// ---------------------------------------------------------------------------
// NH_AHeap

NH_AHeap::NH_AHeap() {}

bool NH_AHeap::IsStaticObject() const {
  MEMORY_BASIC_INFORMATION here;
  MEMORY_BASIC_INFORMATION stack;
  void const* probe = &here;
  if (VirtualQuery(this, &here, sizeof here) != 0 &&
      VirtualQuery(probe, &stack, sizeof stack) != 0 &&
      here.AllocationBase == stack.AllocationBase) {
    return false;
  }
  return !IsOwnRegion(this);
}

void NH_AHeap::Init(long flags, int lazy) {
  BuildTables();
  if (lazy) {
    flags = NH_MULTITHREADED | NH_ZERO_FILL;
  }
  if (this == &s_defaultHeap && g_initNewHeapBuilt && !g_initNewHeapMultithreaded) {
    flags &= ~NH_MULTITHREADED;
  }
  m_pageSets = nullptr;
  m_outOfMemoryHandler = nullptr;
  m_flags = flags;
  m_noFree = (flags & NH_NEVER_FREE) != 0;
  m_hasLock = (flags & NH_MULTITHREADED) != 0;
  if (m_hasLock) {
    InitializeCriticalSection(&m_lock);
  }
  m_initialised = static_cast<int>(kInitialisedMark);
}

NH_AHeap::~NH_AHeap() {
  // A static heap outlives its destructor: other modules still free into it
  // while the process ends, so its lock stays.
  if ((m_flags & kStaticFlag) == 0 && m_hasLock) {
    DeleteCriticalSection(&m_lock);
    m_hasLock = false;
  }
}

void NH_AHeap::Lock() {
  if (m_hasLock) {
    EnterCriticalSection(&m_lock);
  }
}

void NH_AHeap::Unlock() {
  if (m_hasLock) {
    LeaveCriticalSection(&m_lock);
  }
}

void NH_AHeap::SetNewHandler(int (*handler)()) {
  m_outOfMemoryHandler = handler;
}

int NH_AHeap::IsMultithreaded() const {
  return (m_flags & NH_MULTITHREADED) != 0;
}

int NH_AHeap::SetEmergencyReserve(unsigned long size, void (*callback)()) {
  std::size_t const committed = RoundUp(size < Granularity() ? size : Granularity(), PageSize());
  HeapLockGuard lock;
  if (g_reserveBase != nullptr) {
    MarkOwnRegion(g_reserveBase, Granularity(), false);
    VirtualFree(g_reserveBase, 0, MEM_RELEASE);
    g_reserveBase = nullptr;
  }
  char* base =
      static_cast<char*>(VirtualAlloc(nullptr, Granularity(), MEM_RESERVE, PAGE_READWRITE));
  if (base == nullptr) {
    return 0;
  }
  if (committed > 0 && VirtualAlloc(base, committed, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    VirtualFree(base, 0, MEM_RELEASE);
    return 0;
  }
  MarkOwnRegion(base, Granularity(), true);
  g_reserveBase = base;
  g_reserveCommitted = committed;
  g_reserveCallback = callback;
  return 1;
}

// The runtime's new handler: the C runtime's handler when one is set, else the
// C++ one. Either may throw; the callers let that through.
static int CallRuntimeNewHandler() {
  typedef int(__cdecl * CrtNewHandler)(std::size_t);
  typedef CrtNewHandler(__cdecl * QueryFn)();
  static QueryFn query = nullptr;
  static bool looked = false;
  if (!looked) {
    HMODULE crt = GetModuleHandleA("msvcrt");
    if (crt != nullptr) {
      query = reinterpret_cast<QueryFn>(
          reinterpret_cast<void*>(GetProcAddress(crt, "_query_new_handler")));
    }
    looked = true;
  }
  if (query != nullptr) {
    CrtNewHandler handler = query();
    if (handler != nullptr) {
      return handler(Granularity());
    }
  }
  std::new_handler handler = std::get_new_handler();
  if (handler != nullptr) {
    handler();
    return 1;
  }
  return 0;
}

int NH_AHeap::HandleOutOfMemory() {
  HeapLockGuard lock;
  if (g_reserveBase != nullptr) {
    MarkOwnRegion(g_reserveBase, Granularity(), false);
    VirtualFree(g_reserveBase, 0, MEM_RELEASE);
    g_reserveBase = nullptr;
    if (g_reserveCallback != nullptr) {
      g_reserveCallback();
    }
    return 1;
  }
  if (m_outOfMemoryHandler != nullptr) {
    return m_outOfMemoryHandler() != 0;
  }
  if ((m_flags & NH_NO_NEW_HANDLER) == 0) {
    return CallRuntimeNewHandler();
  }
  return 0;
}

int NH_AHeap::HandleOutOfMemoryMT() {
  // The heap's own lock is let go so that a handler may free into this heap.
  Unlock();
  struct Relock {
    NH_AHeap* heap;
    ~Relock() { heap->Lock(); }
  } relock{this};
  return HandleOutOfMemory();
}

void* NH_AHeap::operator new(std::size_t size) {
  void* block = s_heapForHeaps.AllocBytes(size, 0);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

void* NH_AHeap::operator new(std::size_t size, NH_Heap& heap) {
  void* block = heap.AllocBytes(size, 0);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

void NH_AHeap::operator delete(void* block) {
  NH_Heap::FreeMem(block);
}

// Page sets, free big chunks and foreign blocks are doubly linked lists
// threaded through their own headers.
template <class T> static void PushFront(T*& head, T* node) {
  node->next = head;
  node->prev = nullptr;
  if (head != nullptr) {
    head->prev = node;
  }
  head = node;
}

template <class T> static void Unlink(T*& head, T* node) {
  if (node->prev != nullptr) {
    node->prev->next = node->next;
  } else {
    head = node->next;
  }
  if (node->next != nullptr) {
    node->next->prev = node->prev;
  }
}

void NH_AHeap::operator delete(void* block, NH_Heap&) {
  NH_Heap::FreeMem(block);
}

void NH_AHeap::ReleaseSmallPageSet(NH_PageSetBase* set) {
  Unlink(m_pageSets, set);
  MarkOwnRegion(set, Granularity(), false);
  VirtualFree(set, 0, MEM_RELEASE);
}

void NH_AHeap::Clear() {
  Lock();
  while (m_pageSets != nullptr) {
    ReleaseSmallPageSet(m_pageSets);
  }
  Unlock();
}

// ---------------------------------------------------------------------------
// NH_Heap: construction

NH_Heap::NH_Heap(long flags, char const* /*name: not kept*/) {
  bool const isStatic = IsStaticObject();
  if (isStatic && m_initialised == static_cast<int>(kInitialisedMark)) {
    // Used before this constructor ran: keep the blocks, narrow the flags.
    if ((flags & NH_MULTITHREADED) == 0 && m_hasLock) {
      DeleteCriticalSection(&m_lock);
      m_hasLock = false;
      m_flags &= ~NH_MULTITHREADED;
    }
    if ((flags & NH_ZERO_FILL) == 0) {
      m_flags &= ~NH_ZERO_FILL;
    }
    if ((flags & NH_NEVER_FREE) != 0) {
      m_flags |= NH_NEVER_FREE;
      m_noFree = 1;
    }
  } else {
    m_altBlocks = nullptr;
    m_reserveCount = 0;
    for (NH_SmallBlock*& head : m_freeLists) {
      head = nullptr;
    }
    m_bigSets = nullptr;
    m_bigFree = nullptr;
    Init(flags, 0);
  }
  if (isStatic) {
    m_flags |= kStaticFlag;
  }
}

NH_Heap::~NH_Heap() {
  if ((m_flags & kStaticFlag) == 0) {
    Clear();
  }
}

static inline NH_SmallBlock* SmallOf(void const* block) {
  return reinterpret_cast<NH_SmallBlock*>(const_cast<void*>(block)) - 1;
}

static inline NH_AltBlock* AltOf(void const* block) {
  return reinterpret_cast<NH_AltBlock*>(const_cast<void*>(block)) - 1;
}

static inline NH_BigChunk* ChunkOf(NH_AltBlock* alt) {
  return reinterpret_cast<NH_BigChunk*>(reinterpret_cast<char*>(alt) - kChunkHead);
}

bool NH_Heap::IsAltBlock(void const* block) {
  return (static_cast<std::uint8_t const*>(block)[-1] & kAltFlag) != 0;
}

// ---------------------------------------------------------------------------
// Small blocks

void NH_Heap::PushFree(NH_SmallBlock* block) {
  NH_SmallBlock*& head = m_freeLists[block->cls];
  block->flags = kFreeFlag;
  block->Next() = head;
  block->Prev() = nullptr;
  if (head != nullptr) {
    head->Prev() = block;
  }
  head = block;
}

void NH_Heap::UnlinkFree(NH_SmallBlock* block) {
  if (block->Prev() != nullptr) {
    block->Prev()->Next() = block->Next();
  } else {
    m_freeLists[block->cls] = block->Next();
  }
  if (block->Next() != nullptr) {
    block->Next()->Prev() = block->Prev();
  }
}

NH_PageSetBase* NH_Heap::NewSmallPageSet() {
  std::size_t const region = Granularity();
  char* base = static_cast<char*>(VirtualAlloc(nullptr, region, MEM_RESERVE, Protection(m_flags)));
  char* committedEnd = nullptr;
  if (base != nullptr) {
    if (VirtualAlloc(base, PageSize(), MEM_COMMIT, Protection(m_flags)) == nullptr) {
      VirtualFree(base, 0, MEM_RELEASE);
      base = nullptr;
    } else {
      committedEnd = base + PageSize();
      MarkOwnRegion(base, region, true);
    }
  }
  if (base == nullptr) {
    HeapLockGuard lock;
    if (g_reserveBase == nullptr || g_reserveCommitted < PageSize()) {
      return nullptr;
    }
    base = g_reserveBase;
    committedEnd = base + g_reserveCommitted;
    g_reserveBase = nullptr;
    if (g_reserveCallback != nullptr) {
      g_reserveCallback();
    }
  }
  NH_PageSetBase* set = reinterpret_cast<NH_PageSetBase*>(base);
  PushFront(m_pageSets, set);
  set->committedEnd = committedEnd;
  set->regionEnd = base + region;
  set->freeBytes = static_cast<std::uintptr_t>(committedEnd - set->First());
  set->inUse = 0;
  set->unused = 0;
  set->owner = this;
  return set;
}

void NH_Heap::CutTail(NH_PageSetBase* set) {
  std::size_t rest = set->freeBytes;
  while (rest >= MinStride()) {
    int cls = g_classCount - 1;
    while (g_classStride[cls] > rest) {
      --cls;
    }
    NH_SmallBlock* block = reinterpret_cast<NH_SmallBlock*>(set->CarveEnd());
    block->unused = 0;
    block->size = 0;
    block->cls = static_cast<std::uint8_t>(cls);
    PushFree(block);
    set->freeBytes -= g_classStride[cls];
    rest = set->freeBytes;
  }
}

void NH_Heap::TakeOffFreeLists(NH_PageSetBase* set) {
  char* end = set->CarveEnd();
  for (char* p = set->First(); p < end;) {
    NH_SmallBlock* block = reinterpret_cast<NH_SmallBlock*>(p);
    if ((block->flags & kFreeFlag) != 0) {
      UnlinkFree(block);
    }
    p += g_classStride[block->cls];
  }
}

void* NH_Heap::AllocSmall(std::size_t size, int cls) {
  Lock();
  NH_SmallBlock* block = m_freeLists[cls];
  if (block != nullptr) {
    UnlinkFree(block);
  } else {
    std::size_t const stride = g_classStride[cls];
    NH_PageSetBase* set = m_pageSets;
    for (;;) {
      if (set == nullptr) {
        set = NewSmallPageSet();
        if (set == nullptr) {
          if (HandleOutOfMemoryMT()) {
            set = m_pageSets;
            continue;
          }
          Unlock();
          return nullptr;
        }
      }
      if (set->freeBytes >= stride) {
        block = reinterpret_cast<NH_SmallBlock*>(set->CarveEnd());
        set->freeBytes -= stride;
        block->cls = static_cast<std::uint8_t>(cls);
        break;
      }
      if (set->committedEnd < set->regionEnd) {
        if (VirtualAlloc(set->committedEnd, PageSize(), MEM_COMMIT, Protection(m_flags)) !=
            nullptr) {
          set->committedEnd += PageSize();
          set->freeBytes += PageSize();
        } else if (!HandleOutOfMemoryMT()) {
          Unlock();
          return nullptr;
        }
        set = m_pageSets;
        continue;
      }
      if (set->inUse > 0) {
        CutTail(set);
        set = NewSmallPageSet();
        if (set == nullptr && HandleOutOfMemoryMT()) {
          set = m_pageSets;
          continue;
        }
        if (set == nullptr) {
          Unlock();
          return nullptr;
        }
      } else {
        TakeOffFreeLists(set);
        set->freeBytes = static_cast<std::uintptr_t>(set->committedEnd - set->First());
      }
    }
  }
  block->unused = 0;
  block->size = static_cast<std::uint16_t>(size);
  block->flags = 0;
  reinterpret_cast<NH_PageSetBase*>(reinterpret_cast<std::uintptr_t>(block) & RegionMask())
      ->inUse++;
  Unlock();
  return block + 1;
}

void NH_Heap::FreeSmall(NH_SmallBlock* block) {
  NH_PageSetBase* set =
      reinterpret_cast<NH_PageSetBase*>(reinterpret_cast<std::uintptr_t>(block) & RegionMask());
  Lock();
  // A second free of the same block would corrupt the free list.
  if ((block->flags & kFreeFlag) == 0) {
    PushFree(block);
    if (--set->inUse == 0 && set != m_pageSets) {
      TakeOffFreeLists(set);
      ReleaseSmallPageSet(set);
    }
  }
  Unlock();
}

// ---------------------------------------------------------------------------
// Big blocks

void NH_Heap::PushFreeChunk(NH_BigChunk* chunk) {
  PushFront(m_bigFree, chunk);
}

void NH_Heap::UnlinkFreeChunk(NH_BigChunk* chunk) {
  Unlink(m_bigFree, chunk);
}

// Frees a chunk (its tags may still say "in use"), joined with free neighbours.
void NH_Heap::FreeChunk(NH_BigChunk* chunk) {
  NH_BigPageSet* set = chunk->set;
  std::size_t size = chunk->Size();
  std::uintptr_t const prevTag = reinterpret_cast<std::uintptr_t*>(chunk)[-1];
  if ((prevTag & 1) != 0) {
    NH_BigChunk* prev = reinterpret_cast<NH_BigChunk*>(reinterpret_cast<char*>(chunk) -
                                                       (prevTag & ~static_cast<std::uintptr_t>(1)));
    UnlinkFreeChunk(prev);
    size += prev->Size();
    chunk = prev;
  }
  NH_BigChunk* next = reinterpret_cast<NH_BigChunk*>(reinterpret_cast<char*>(chunk) + size);
  if (reinterpret_cast<char*>(next) < set->committedEnd && next->IsFree()) {
    UnlinkFreeChunk(next);
    size += next->Size();
  }
  chunk->set = set;
  chunk->SetTags(size, true);
  PushFreeChunk(chunk);
}

bool NH_Heap::ExtendBigSet(NH_BigPageSet* set, std::size_t size) {
  std::size_t grow = RoundUp(size, PageSize());
  std::size_t const room = static_cast<std::size_t>(set->regionEnd - set->committedEnd);
  if (grow > room) {
    if (size > room) {
      return false;
    }
    grow = room;
  }
  if (VirtualAlloc(set->committedEnd, grow, MEM_COMMIT, Protection(m_flags)) == nullptr) {
    return false;
  }
  NH_BigChunk* chunk = reinterpret_cast<NH_BigChunk*>(set->committedEnd);
  set->committedEnd += grow;
  chunk->set = set;
  chunk->SetTags(grow, false);
  FreeChunk(chunk);
  return true;
}

NH_BigPageSet* NH_Heap::NewBigSet(std::size_t size) {
  std::size_t const head = sizeof(NH_BigPageSet);
  if (size > static_cast<std::size_t>(-1) / 2) {
    return nullptr;
  }
  std::size_t reserve = RoundUp(size + head, PageSize());
  if (reserve < kBigSetUnit) {
    reserve = kBigSetUnit;
  }
  reserve = RoundUp(RoundUp(reserve, kBigSetUnit), Granularity());
  std::size_t const commit = RoundUp(size + head, PageSize());
  char* base = static_cast<char*>(VirtualAlloc(nullptr, reserve, MEM_RESERVE, Protection(m_flags)));
  if (base == nullptr) {
    return nullptr;
  }
  if (VirtualAlloc(base, commit, MEM_COMMIT, Protection(m_flags)) == nullptr) {
    VirtualFree(base, 0, MEM_RELEASE);
    return nullptr;
  }
  MarkOwnRegion(base, reserve, true);
  NH_BigPageSet* set = reinterpret_cast<NH_BigPageSet*>(base);
  PushFront(m_bigSets, set);
  set->unused0 = 0;
  set->committedEnd = base + commit;
  set->regionEnd = base + reserve;
  set->inUse = 0;
  set->unused1 = 0;
  set->zeroTag = 0;
  NH_BigChunk* chunk = reinterpret_cast<NH_BigChunk*>(set->First());
  chunk->set = set;
  chunk->SetTags(commit - head, true);
  PushFreeChunk(chunk);
  return set;
}

void NH_Heap::ReleaseBigSet(NH_BigPageSet* set) {
  Unlink(m_bigSets, set);
  std::size_t const reserve =
      static_cast<std::size_t>(set->regionEnd - reinterpret_cast<char*>(set));
  MarkOwnRegion(set, reserve, false);
  VirtualFree(set, 0, MEM_RELEASE);
}

void NH_Heap::SplitChunk(NH_BigChunk* chunk, std::size_t size) {
  std::size_t const total = chunk->Size();
  if (total - size >= kMinChunk) {
    chunk->SetTags(size, false);
    NH_BigChunk* tail = reinterpret_cast<NH_BigChunk*>(reinterpret_cast<char*>(chunk) + size);
    tail->set = chunk->set;
    tail->SetTags(total - size, false);
    FreeChunk(tail);
  } else {
    chunk->SetTags(total, false);
  }
}

NH_BigChunk* NH_Heap::TakeChunk(std::size_t size) {
  for (;;) {
    for (NH_BigChunk* chunk = m_bigFree; chunk != nullptr; chunk = chunk->next) {
      if (chunk->Size() >= size) {
        UnlinkFreeChunk(chunk);
        SplitChunk(chunk, size);
        chunk->set->inUse++;
        return chunk;
      }
    }
    bool grown = false;
    for (NH_BigPageSet* set = m_bigSets; set != nullptr && !grown; set = set->next) {
      if (static_cast<std::size_t>(set->regionEnd - set->committedEnd) >= size) {
        grown = ExtendBigSet(set, size);
      }
    }
    if (grown) {
      continue;
    }
    if (NewBigSet(size) == nullptr) {
      return nullptr;
    }
  }
}

static std::size_t ChunkSizeFor(std::size_t size) {
  if (size > static_cast<std::size_t>(-1) / 2) {
    return static_cast<std::size_t>(-1);
  }
  std::size_t const t = RoundUp(size + sizeof(NH_AltBlock), kAlign);
  std::size_t c = t + kChunkHead + sizeof(std::uintptr_t);
  if (c < kMinChunk) {
    c = kMinChunk;
  }
  return RoundUp(c, kAlign);
}

void NH_Heap::LinkAlt(NH_AltBlock* alt) {
  PushFront(m_altBlocks, alt);
}

void NH_Heap::UnlinkAlt(NH_AltBlock* alt) {
  Unlink(m_altBlocks, alt);
}

static void FillAlt(NH_AltBlock* alt, NH_Heap* owner, std::size_t size, bool reserve) {
  std::memset(alt, 0, sizeof *alt);
  alt->owner = owner;
  alt->size = size;
  alt->reserve = reserve ? 1 : 0;
  alt->flags = kAltFlag;
}

void* NH_Heap::AllocBig(std::size_t size) {
  std::size_t const c = ChunkSizeFor(size);
  Lock();
  NH_BigChunk* chunk;
  for (;;) {
    chunk = c == static_cast<std::size_t>(-1) ? nullptr : TakeChunk(c);
    if (chunk != nullptr || !HandleOutOfMemoryMT()) {
      break;
    }
  }
  if (chunk == nullptr) {
    Unlock();
    return nullptr;
  }
  NH_AltBlock* alt = reinterpret_cast<NH_AltBlock*>(reinterpret_cast<char*>(chunk) + kChunkHead);
  FillAlt(alt, this, size, false);
  LinkAlt(alt);
  Unlock();
  return alt + 1;
}

void* NH_Heap::AllocReserve(std::size_t reserve, std::size_t size) {
  void* raw;
  for (;;) {
    raw = AllocVirtualBlock(reserve + sizeof(NH_AltBlock), size + sizeof(NH_AltBlock), false, true);
    if (raw != nullptr || !HandleOutOfMemory()) {
      break;
    }
  }
  if (raw == nullptr) {
    return nullptr;
  }
  NH_AltBlock* alt = static_cast<NH_AltBlock*>(raw);
  FillAlt(alt, this, size, true);
  Lock();
  LinkAlt(alt);
  ++m_reserveCount;
  Unlock();
  return alt + 1;
}

void NH_Heap::FreeAlt(NH_AltBlock* alt) {
  Lock();
  UnlinkAlt(alt);
  if (alt->reserve != 0) {
    --m_reserveCount;
    Unlock();
    FreeVirtualBlock(alt, true);
    return;
  }
  NH_BigChunk* chunk = ChunkOf(alt);
  NH_BigPageSet* set = chunk->set;
  FreeChunk(chunk);
  if (--set->inUse == 0 &&
      !(set == m_bigSets && set->committedEnd - set->First() <=
                                static_cast<std::ptrdiff_t>(64 * 1024 - sizeof(NH_BigPageSet)))) {
    UnlinkFreeChunk(reinterpret_cast<NH_BigChunk*>(set->First()));
    ReleaseBigSet(set);
  }
  Unlock();
}

// ---------------------------------------------------------------------------
// Allocation

void* NH_Heap::AllocBytes(std::size_t size, int zero) {
  if (m_initialised != static_cast<int>(kInitialisedMark)) {
    HeapLockGuard lock;
    if (m_initialised != static_cast<int>(kInitialisedMark)) {
      m_altBlocks = nullptr;
      m_reserveCount = 0;
      for (NH_SmallBlock*& head : m_freeLists) {
        head = nullptr;
      }
      m_bigSets = nullptr;
      m_bigFree = nullptr;
      Init(0, 1);
    }
  }
  std::size_t const gross = size < 8 ? 16 : size + 8;
  void* block = gross <= kSmallLimit ? AllocSmall(size, g_classOf[gross]) : AllocBig(size);
  if (block != nullptr && (zero || (m_flags & NH_ZERO_FILL) != 0)) {
    std::memset(block, 0, size);
  }
  return block;
}

void* NH_Heap::AllocMem(unsigned long size) {
  return AllocBytes(size, 0);
}

void* NH_Heap::Alloc(unsigned long size, int zero) {
  return AllocBytes(size, zero);
}

void* NH_Heap::AllocArray(unsigned long count, unsigned long size, int zero) {
  unsigned long long const total = static_cast<unsigned long long>(count) * size;
  if (total > 0xFFFFFFFFull) {
    return nullptr;
  }
  return AllocBytes(static_cast<std::size_t>(total), zero);
}

void* NH_Heap::AllocWithReserve(unsigned long reserve, unsigned long size, int zero) {
  if (m_initialised != static_cast<int>(kInitialisedMark)) {
    void* probe = AllocBytes(0, 0);
    FreeMem(probe);
  }
  void* block = AllocReserve(reserve, size);
  (void)zero; // fresh pages are zero
  return block;
}

void NH_Heap::FreeMem(void* block) {
  if (block == nullptr || g_noFreeAll) {
    return;
  }
  if (!IsAltBlock(block)) {
    NH_SmallBlock* small = SmallOf(block);
    NH_PageSetBase* set =
        reinterpret_cast<NH_PageSetBase*>(reinterpret_cast<std::uintptr_t>(small) & RegionMask());
    NH_Heap* owner = static_cast<NH_Heap*>(set->owner);
    if (!owner->m_noFree) {
      owner->FreeSmall(small);
    }
    return;
  }
  NH_AltBlock* alt = AltOf(block);
  if (!alt->owner->m_noFree) {
    alt->owner->FreeAlt(alt);
  }
}

void NH_Heap::Free(void* block) {
  FreeMem(block);
}

std::size_t NH_Heap::GetBytes(void const* block) {
  if (block == nullptr) {
    return 0;
  }
  if (IsAltBlock(block)) {
    return AltOf(block)->size;
  }
  return SmallOf(block)->size;
}

unsigned long NH_Heap::GetBlockSize(void const* block) {
  return static_cast<unsigned long>(GetBytes(block));
}

void* NH_Heap::ReallocBig(NH_AltBlock* alt, std::size_t size, int zero) {
  std::size_t const oldSize = alt->size;
  std::size_t const need = ChunkSizeFor(size);
  if (need == static_cast<std::size_t>(-1)) {
    return nullptr;
  }
  NH_BigChunk* chunk = ChunkOf(alt);
  NH_BigPageSet* set = chunk->set;
  std::size_t const have = chunk->Size();
  if (need <= have) {
    if (have - need >= kMinChunk) {
      SplitChunk(chunk, need);
    }
    if (zero && size > oldSize) {
      std::memset(reinterpret_cast<char*>(alt + 1) + oldSize, 0, size - oldSize);
    }
    alt->size = size;
    return alt + 1;
  }
  char* nextAddress = chunk->End();
  if (nextAddress == set->committedEnd) {
    ExtendBigSet(set, need - have);
  }
  NH_BigChunk* next = reinterpret_cast<NH_BigChunk*>(nextAddress);
  if (nextAddress < set->committedEnd && next->IsFree()) {
    if (have + next->Size() < need && next->End() == set->committedEnd) {
      ExtendBigSet(set, need - have - next->Size());
    }
    if (have + next->Size() >= need) {
      UnlinkFreeChunk(next);
      chunk->SetTags(have + next->Size(), false);
      SplitChunk(chunk, need);
      alt->size = size;
      if (zero && size > oldSize) {
        std::memset(reinterpret_cast<char*>(alt + 1) + oldSize, 0, size - oldSize);
      }
      return alt + 1;
    }
  }
  // Moves within the owner heap; the list links follow the new header.
  void* moved = nullptr;
  for (;;) {
    NH_BigChunk* fresh = TakeChunk(need);
    if (fresh != nullptr) {
      NH_AltBlock* copy =
          reinterpret_cast<NH_AltBlock*>(reinterpret_cast<char*>(fresh) + kChunkHead);
      FillAlt(copy, this, size, false);
      std::memcpy(copy + 1, alt + 1, oldSize < size ? oldSize : size);
      if (zero && size > oldSize) {
        std::memset(reinterpret_cast<char*>(copy + 1) + oldSize, 0, size - oldSize);
      }
      UnlinkAlt(alt);
      LinkAlt(copy);
      set = chunk->set;
      FreeChunk(chunk);
      if (--set->inUse == 0 && set != m_bigSets) {
        UnlinkFreeChunk(reinterpret_cast<NH_BigChunk*>(set->First()));
        ReleaseBigSet(set);
      }
      moved = copy + 1;
      break;
    }
    if (!HandleOutOfMemoryMT()) {
      break;
    }
  }
  return moved;
}

void* NH_Heap::ReallocReserve(NH_AltBlock* alt, std::size_t size, int zero) {
  std::size_t const oldSize = alt->size;
  for (;;) {
    if (ResizeVirtualBlock(alt, size + sizeof(NH_AltBlock), false) != nullptr) {
      break;
    }
    if (!HandleOutOfMemoryMT()) {
      return nullptr;
    }
  }
  alt->size = size;
  if (zero && size > oldSize) {
    std::memset(reinterpret_cast<char*>(alt + 1) + oldSize, 0, size - oldSize);
  }
  return alt + 1;
}

void* NH_Heap::ReallocBytes(void* block, std::size_t size, int zero) {
  if (block == nullptr) {
    return AllocBytes(size, zero);
  }
  zero = zero || (m_flags & NH_ZERO_FILL) != 0;
  if (!IsAltBlock(block)) {
    NH_SmallBlock* small = SmallOf(block);
    std::size_t const oldSize = small->size;
    std::size_t const room = g_classStride[small->cls] - sizeof(NH_SmallBlock);
    if (size > room) {
      void* fresh = AllocBytes(size, 0);
      if (fresh == nullptr) {
        return nullptr;
      }
      std::memcpy(fresh, block, oldSize);
      if (zero) {
        std::memset(static_cast<char*>(fresh) + oldSize, 0, size - oldSize);
      }
      FreeMem(block);
      return fresh;
    }
    if (zero && size > oldSize) {
      std::memset(static_cast<char*>(block) + oldSize, 0, size - oldSize);
    }
    small->size = static_cast<std::uint16_t>(size);
    return block;
  }
  NH_AltBlock* alt = AltOf(block);
  NH_Heap* owner = alt->owner;
  owner->Lock();
  void* result = alt->reserve != 0 ? owner->ReallocReserve(alt, size, zero)
                                   : owner->ReallocBig(alt, size, zero);
  owner->Unlock();
  return result;
}

void* NH_Heap::Realloc(void* block, unsigned long size, int zero) {
  return ReallocBytes(block, size, zero);
}

// ---------------------------------------------------------------------------
// Block editing

void* NH_Heap::Clone(void const* block) {
  return StoreData(block, GetBlockSize(block));
}

void* NH_Heap::StoreData(void const* data, unsigned long size) {
  void* block = AllocMem(size);
  if (block != nullptr && data != nullptr) {
    std::memcpy(block, data, size);
  }
  return block;
}

void* NH_Heap::StoreString(char const* text, long length) {
  if (length < 0) {
    length = text == nullptr ? 0 : static_cast<long>(std::strlen(text));
  }
  char* block = static_cast<char*>(AllocMem(static_cast<unsigned long>(length) + 1));
  if (block != nullptr) {
    if (length > 0) {
      std::memcpy(block, text, static_cast<std::size_t>(length));
    }
    block[length] = '\0';
  }
  return block;
}

void* NH_Heap::ExpandBy(void* block, unsigned long extra, int zero) {
  if (extra == 0) {
    return block;
  }
  return Realloc(block, GetBlockSize(block) + extra, zero);
}

void* NH_Heap::Insert(void* block, unsigned long at, void const* data, unsigned long size) {
  unsigned long const old = GetBlockSize(block);
  if (at > old) {
    at = old;
  }
  char* grown = static_cast<char*>(Realloc(block, old + size, 0));
  if (grown == nullptr) {
    return nullptr;
  }
  std::memmove(grown + at + size, grown + at, old - at);
  if (data != nullptr) {
    std::memcpy(grown + at, data, size);
  } else {
    std::memset(grown + at, 0, size);
  }
  return grown;
}

void* NH_Heap::Append(void* block, void const* data, unsigned long size) {
  return Insert(block, GetBlockSize(block), data, size);
}

void* NH_Heap::Prepend(void* block, void const* data, unsigned long size) {
  return Insert(block, 0, data, size);
}

void* NH_Heap::Cut(void* block, unsigned long at, unsigned long size) {
  unsigned long const old = GetBlockSize(block);
  if (size == 0 || at >= old) {
    return block;
  }
  if (size > old - at) {
    size = old - at;
  }
  char* bytes = static_cast<char*>(block);
  std::memmove(bytes + at, bytes + at + size, old - at - size);
  return Realloc(block, old - size, 0);
}

void* NH_Heap::Trim(void* block, unsigned long from, unsigned long size) {
  unsigned long const old = GetBlockSize(block);
  if (from > old) {
    from = old;
  }
  if (size > old - from) {
    size = old - from;
  }
  char* bytes = static_cast<char*>(block);
  std::memmove(bytes, bytes + from, size);
  return Realloc(block, size, 0);
}

// ---------------------------------------------------------------------------
// Walking and clearing

void NH_Heap::ForEach(void (*fn)(void* block, void* data), void* data) {
  struct Adapter {
    void (*fn)(void*, void*);
    void* data;
    static int Call(void* block, void* self) {
      Adapter* a = static_cast<Adapter*>(self);
      a->fn(block, a->data);
      return 0;
    }
  } adapter{fn, data};
  FindFirstThat(&Adapter::Call, &adapter);
}

void* NH_Heap::FindFirstThat(int (*fn)(void* block, void* data), void* data) {
  if (m_initialised != static_cast<int>(kInitialisedMark)) {
    return nullptr;
  }
  for (NH_PageSetBase* set = m_pageSets; set != nullptr; set = set->next) {
    char* end = set->CarveEnd();
    for (char* p = set->First(); p < end;) {
      NH_SmallBlock* block = reinterpret_cast<NH_SmallBlock*>(p);
      p += g_classStride[block->cls];
      if ((block->flags & kFreeFlag) == 0 && fn(block + 1, data) != 0) {
        return block + 1;
      }
    }
  }
  for (NH_AltBlock* alt = m_altBlocks; alt != nullptr;) {
    NH_AltBlock* next = alt->next;
    if (fn(alt + 1, data) != 0) {
      return alt + 1;
    }
    alt = next;
  }
  return nullptr;
}

void NH_Heap::Clear() {
  if (m_initialised != static_cast<int>(kInitialisedMark)) {
    return;
  }
  Lock();
  while (m_altBlocks != nullptr) {
    NH_AltBlock* alt = m_altBlocks;
    m_altBlocks = alt->next;
    if (alt->reserve != 0) {
      FreeVirtualBlock(alt, true);
    }
  }
  m_reserveCount = 0;
  while (m_bigSets != nullptr) {
    ReleaseBigSet(m_bigSets);
  }
  m_bigFree = nullptr;
  for (NH_SmallBlock*& head : m_freeLists) {
    head = nullptr;
  }
  Unlock();
  NH_AHeap::Clear();
}

// ---------------------------------------------------------------------------
// Default heaps and helpers

NH_Heap& NH_Heap::Default() {
  DWORD const slot = TlsSlot();
  NH_Heap* heap = static_cast<NH_Heap*>(TlsGetValue(slot));
  if (heap == nullptr) {
    heap = &s_defaultHeap;
    TlsSetValue(slot, heap);
  }
  return *heap;
}

void NH_Heap::SetDefault(NH_Heap& heap) {
  TlsSetValue(TlsSlot(), &heap);
}

void BypassFreeing(NH_AHeap* heap) {
  if (heap == nullptr) {
    g_noFreeAll = true;
  } else {
    heap->m_noFree = 1;
  }
}

static long s_findBase2State = 0;

void SetFindBase2Seed(long seed) {
  HeapLockGuard lock;
  s_findBase2State = seed;
}

NH_Heap& FindBase2() {
  long value;
  {
    HeapLockGuard lock;
    if (s_findBase2State == 0) {
      s_findBase2State = static_cast<long>((GetTickCount() | 1) & 0x7FFFFFFF);
    }
    long const q = 127773;
    long const r = 2836;
    long const hi = s_findBase2State / q;
    long const lo = s_findBase2State % q;
    value = 16807 * lo - r * hi;
    if (value < 1) {
      value += 0x7FFFFFFF;
    }
    s_findBase2State = value;
  }
  switch (value % 3) {
  case 0:
    return s_ah1;
  case 1:
    return s_ah2;
  default:
    return NH_Heap::Default();
  }
}

void* GetSlotPtr(long size, void** slots, long count) {
  for (int round = 0; round < 2; ++round) {
    for (long i = 0; i < count; ++i) {
      if (slots[i] != nullptr) {
        void* block = slots[i];
        slots[i] = nullptr;
        return block;
      }
    }
    for (long i = 0; i < count; ++i) {
      slots[i] = FindBase2().AllocMem(static_cast<unsigned long>(size));
    }
  }
  return nullptr;
}

void ExecuteStandardNewHandler() {
  CallRuntimeNewHandler();
}

// ---------------------------------------------------------------------------
// NH_HeapOneSize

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
  if ((m_flags & kStaticFlag) == 0) {
    Clear();
  }
}

void NH_HeapOneSize::Clear() {
  Lock();
  m_setsWithFree = nullptr;
  Unlock();
  NH_AHeap::Clear();
}

NH_OneSizePageSet* NH_HeapOneSize::NewPageSet() {
  std::size_t const region = Granularity();
  char* base = static_cast<char*>(VirtualAlloc(nullptr, region, MEM_RESERVE, Protection(m_flags)));
  if (base == nullptr) {
    return nullptr;
  }
  if (VirtualAlloc(base, PageSize(), MEM_COMMIT, Protection(m_flags)) == nullptr) {
    VirtualFree(base, 0, MEM_RELEASE);
    return nullptr;
  }
  MarkOwnRegion(base, region, true);
  NH_OneSizePageSet* set = reinterpret_cast<NH_OneSizePageSet*>(base);
  std::memset(set, 0, sizeof *set);
  PushFront(m_pageSets, reinterpret_cast<NH_PageSetBase*>(set));
  set->committedEnd = base + PageSize();
  set->regionEnd = base + region;
  set->freeBytes = static_cast<std::uintptr_t>(set->committedEnd - set->First());
  set->owner = this;
  return set;
}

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
    if (set == nullptr || (set->freeBytes < size && set->committedEnd == set->regionEnd)) {
      set = NewPageSet();
      if (set == nullptr) {
        if (HandleOutOfMemoryMT()) {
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
  NH_OneSizePageSet* set = reinterpret_cast<NH_OneSizePageSet*>(
      reinterpret_cast<std::uintptr_t>(element) & RegionMask());
  NH_HeapOneSize* heap = set->owner;
  if (heap->m_noFree) {
    return;
  }
  heap->Lock();
  set->inUse--;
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
