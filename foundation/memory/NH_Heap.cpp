#include "foundation/memory/NH_Heap.h"

#include "foundation/memory/NH_HeapInternal.h"
#include "foundation/memory/NH_HeapLayout.h"

#include <winternl.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------
// Process-wide state of the heaps (the region layer holds the rest)

namespace nh {

bool g_initNewHeapBuilt = false;
bool g_initNewHeapMultithreaded = true;
std::atomic<bool> g_noFreeAll{false};

} // namespace nh

static std::atomic<DWORD> g_tlsSlot{TLS_OUT_OF_INDEXES};

// Second frees of small blocks that were refused, by all heaps.
static std::atomic<long> g_refusedFrees{0};

// Size classes: stride (gross size) per class and the class of every gross
// size 0..1024 of a block with an 8-byte header.
static std::uint16_t g_classStride[NH_Heap::kSizeClassCount];
static int g_classCount = 0;
static std::uint8_t g_classOf[kSmallLimit + 1];
// Set once the three above are complete; they are only read afterwards.
static std::atomic<bool> g_tablesBuilt{false};

// Thread caches: the classes of gross sizes 16 to 136 bytes, up to
// kCacheDepth blocks each, moved to and from the heap kCacheBatch at a time.
static int const kCachedClasses = 16;
static int const kCacheDepth = 32;
static int const kCacheBatch = 16;

// With BASCOR_HEAP_CHECK set in the environment (read once, when the heaps
// first build their tables) every small block that goes free is filled with
// kFreedByte past its list links and waits among the last kHeldBlocks freed
// before it serves again, without the threads' caches; the fill is checked
// when the block leaves the wait, is handed out or leaves the free lists with
// its page set. A write into a freed block then stops the process with the
// block's address and the bytes found, and a second free at the caller that
// frees again, rather than later in whatever walks a list the fault damaged.
// Off by default: the fills cost a write per freed byte.
static bool g_checkFreed = false;
static unsigned char const kFreedByte = 0xFB;
// A free block's list links come first; the fill starts after them.
static std::size_t const kLinkBytes = 2 * sizeof(void*);

// The wait lets a late write meet a filled block rather than the block's
// next owner.
static std::size_t const kHeldBlocks = 16384;
static NH_SmallBlock** g_held = nullptr;
// The first bytes each held block had when it was freed, which name its last
// owner when a write is found in it.
static std::size_t const kKeptBytes = 48;
static unsigned char (*g_heldBytes)[kKeptBytes] = nullptr;
static std::size_t g_heldNext = 0;
static CRITICAL_SECTION g_heldLock;

static void ReadCheckSetting() {
  char value[8];
  DWORD const error = GetLastError();
  DWORD const length = GetEnvironmentVariableA("BASCOR_HEAP_CHECK", value, sizeof value);
  SetLastError(error);
  g_checkFreed = length > 0 && length < sizeof value && value[0] != '0';
  if (g_checkFreed) {
    InitializeCriticalSection(&g_heldLock);
    g_held = static_cast<NH_SmallBlock**>(VirtualAlloc(
        nullptr, kHeldBlocks * sizeof(NH_SmallBlock*), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    g_heldBytes = static_cast<unsigned char(*)[kKeptBytes]>(
        VirtualAlloc(nullptr, kHeldBlocks * kKeptBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    g_checkFreed = g_held != nullptr && g_heldBytes != nullptr;
  }
}

// The emergency reserve region.
static char* g_reserveBase = nullptr;
static std::size_t g_reserveCommitted = 0;
static void (*g_reserveCallback)() = nullptr;

using namespace nh;

static void BuildTables() {
  if (g_tablesBuilt.load(std::memory_order_acquire)) {
    return;
  }
  HeapLockGuard lock;
  if (g_tablesBuilt.load(std::memory_order_relaxed)) {
    return;
  }
  PageSize();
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
  ReadCheckSetting();
  g_tablesBuilt.store(true, std::memory_order_release);
}

static inline std::size_t RoomOf(NH_SmallBlock const* block) {
  return g_classStride[block->cls] - sizeof(NH_SmallBlock);
}

// Fills a block that goes free, from the byte `from` on.
static inline void FillFreed(NH_SmallBlock* block, std::size_t from) {
  if (g_checkFreed) {
    std::memset(reinterpret_cast<char*>(block + 1) + from, kFreedByte, RoomOf(block) - from);
  }
}

// A freed block was written or freed again: the process stops here, where
// the crash log names the caller that met the block, after the block's
// address, its class and the bytes from the first one found changed are on
// the error output.
[[noreturn]] static void StopAtDamagedFreeBlock(NH_SmallBlock const* block, std::size_t offset,
                                                char const* what,
                                                unsigned char const* kept = nullptr) {
  unsigned char const* const bytes = reinterpret_cast<unsigned char const*>(block + 1);
  std::size_t const room = RoomOf(block);
  std::size_t const from = offset & ~std::size_t(15);
  char text[600];
  int n = std::snprintf(text, sizeof text,
                        "heap check: block %p (class %d, %u bytes) %s; bytes from %u:",
                        static_cast<void const*>(bytes), block->cls, static_cast<unsigned>(room),
                        what, static_cast<unsigned>(from));
  for (std::size_t i = from;
       i < room && i < from + 48 && n > 0 && n < static_cast<int>(sizeof text) - 4; ++i) {
    n += std::snprintf(text + n, sizeof text - n, " %02x", bytes[i]);
  }
  if (kept != nullptr) {
    n += std::snprintf(text + n, sizeof text - n, "; it held when freed:");
    for (std::size_t i = 0;
         i < room && i < kKeptBytes && n > 0 && n < static_cast<int>(sizeof text) - 4; ++i) {
      n += std::snprintf(text + n, sizeof text - n, " %02x", kept[i]);
    }
  }
  if (n > 0 && n < static_cast<int>(sizeof text) - 1) {
    text[n++] = '\n';
  }
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(n > 0 ? n : 0), &written,
            nullptr);
  OutputDebugStringA(text);
  __builtin_trap();
}

// Checks the fill of a free block from the byte `from` on.
static inline void CheckFreed(NH_SmallBlock const* block, std::size_t from, char const* where) {
  if (!g_checkFreed) {
    return;
  }
  unsigned char const* const bytes = reinterpret_cast<unsigned char const*>(block + 1);
  std::size_t const room = RoomOf(block);
  for (std::size_t i = from; i < room; ++i) {
    if (bytes[i] != kFreedByte) {
      StopAtDamagedFreeBlock(block, i, where);
    }
  }
}

static inline std::size_t MinStride() {
  return g_classStride[0];
}

static DWORD TlsSlot() {
  DWORD slot = g_tlsSlot.load(std::memory_order_acquire);
  if (slot == TLS_OUT_OF_INDEXES) {
    HeapLockGuard lock;
    slot = g_tlsSlot.load(std::memory_order_relaxed);
    if (slot == TLS_OUT_OF_INDEXES) {
      slot = TlsAlloc();
      g_tlsSlot.store(slot, std::memory_order_release);
    }
  }
  return slot;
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

void NH_AHeap::operator delete(void* block, NH_Heap&) {
  NH_Heap::FreeMem(block);
}

void NH_AHeap::ReleaseSmallPageSet(NH_PageSetBase* set) {
  Unlink(m_pageSets, set);
  if (set->committedEnd == set->regionEnd) {
    GiveBackRegion(set, Protection(m_flags));
  } else {
    // The emergency reserve, committed only in part.
    MarkOwnRegion(set, Granularity(), false);
    VirtualFree(set, 0, MEM_RELEASE);
  }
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
    m_walks = nullptr;
    m_cacheSlot = 0;
    m_cacheEnd = 0;
    m_cacheGeneration = 0;
    Init(flags, 0);
  }
  if (isStatic) {
    m_flags |= kStaticFlag;
  }
}

NH_Heap::~NH_Heap() {
  if ((m_flags & kStaticFlag) == 0) {
    Clear();
    // Other threads' caches now belong to an older generation: their end
    // only frees them.
    if (m_cacheSlot != 0) {
      FlsFree(m_cacheEnd - 1);
      TlsFree(m_cacheSlot - 1);
      m_cacheSlot = 0;
      m_cacheEnd = 0;
    }
  }
}

bool NH_Heap::IsAltBlock(void const* block) {
  return (static_cast<std::uint8_t const*>(block)[-1] & kAltFlag) != 0;
}

std::size_t nh::SmallBlockRoom(void const* block) {
  if (block == nullptr || NH_Heap::IsAltBlock(block)) {
    return 0;
  }
  return g_classStride[SmallOf(block)->cls] - sizeof(NH_SmallBlock);
}

// ---------------------------------------------------------------------------
// Small blocks

void NH_Heap::PushFree(NH_SmallBlock* block) {
  NH_SmallBlock*& head = m_freeLists[block->cls];
  block->flags = kFreeFlag;
  FillFreed(block, kLinkBytes);
  block->Next() = head;
  block->Prev() = nullptr;
  if (head != nullptr) {
    head->Prev() = block;
  }
  head = block;
}

void NH_Heap::UnlinkFree(NH_SmallBlock* block) {
  if (g_checkFreed) {
    CheckFreed(block, kLinkBytes, "written after its free (found on a free list)");
    NH_SmallBlock* const next = block->Next();
    NH_SmallBlock* const prev = block->Prev();
    bool const linked =
        (prev == nullptr
             ? m_freeLists[block->cls] == block
             : IsOwnRegion(prev) && (prev->flags & kFreeFlag) != 0 && prev->Next() == block) &&
        (next == nullptr ||
         (IsOwnRegion(next) && (next->flags & kFreeFlag) != 0 && next->Prev() == block));
    if (!linked) {
      StopAtDamagedFreeBlock(block, 0, "has broken free-list links");
    }
  }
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
  char* base = static_cast<char*>(TakeRegion(Protection(m_flags)));
  char* committedEnd = base != nullptr ? base + region : nullptr;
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

NH_SmallBlock* NH_Heap::TakeSmall(int cls) {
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
          return nullptr;
        }
      } else {
        TakeOffFreeLists(set);
        set->freeBytes = static_cast<std::uintptr_t>(set->committedEnd - set->First());
      }
    }
  }
  reinterpret_cast<NH_PageSetBase*>(reinterpret_cast<std::uintptr_t>(block) & RegionMask())
      ->inUse++;
  return block;
}

void* NH_Heap::AllocSmall(std::size_t size, int cls) {
  if (m_cacheSlot != 0 && cls < kCachedClasses && !g_checkFreed) {
    if (void* block = AllocCached(size, cls)) {
      return block;
    }
  }
  Lock();
  NH_SmallBlock* block = TakeSmall(cls);
  if (block != nullptr) {
    block->unused = 0;
    block->size = static_cast<std::uint16_t>(size);
    block->flags = 0;
  }
  Unlock();
  return block != nullptr ? block + 1 : nullptr;
}

void NH_Heap::GiveBackSmall(NH_SmallBlock* block) {
  NH_PageSetBase* set =
      reinterpret_cast<NH_PageSetBase*>(reinterpret_cast<std::uintptr_t>(block) & RegionMask());
  PushFree(block);
  if (--set->inUse == 0 && set != m_pageSets && m_walks == nullptr) {
    TakeOffFreeLists(set);
    ReleaseSmallPageSet(set);
  }
}

void NH_Heap::FreeSmall(NH_SmallBlock* block) {
  if (g_checkFreed) {
    HoldFreed(block);
    return;
  }
  if (m_cacheSlot != 0 && block->cls < kCachedClasses && FreeCached(block)) {
    return;
  }
  Lock();
  // A second free of the same block would corrupt the free list.
  if ((block->flags & kFreeFlag) == 0) {
    GiveBackSmall(block);
  } else {
    g_refusedFrees.fetch_add(1, std::memory_order_relaxed);
  }
  Unlock();
}

void NH_Heap::HoldFreed(NH_SmallBlock* block) {
  EnterCriticalSection(&g_heldLock);
  if ((block->flags & kFreeFlag) != 0) {
    LeaveCriticalSection(&g_heldLock);
    StopAtDamagedFreeBlock(block, 0, "freed a second time");
  }
  block->flags = kFreeFlag;
  NH_SmallBlock* const oldest = g_held[g_heldNext];
  unsigned char kept[kKeptBytes];
  std::memcpy(kept, g_heldBytes[g_heldNext], kKeptBytes);
  std::size_t const room = RoomOf(block);
  std::memcpy(g_heldBytes[g_heldNext], block + 1, room < kKeptBytes ? room : kKeptBytes);
  FillFreed(block, 0);
  g_held[g_heldNext] = block;
  g_heldNext = (g_heldNext + 1) % kHeldBlocks;
  LeaveCriticalSection(&g_heldLock);
  if (oldest != nullptr) {
    unsigned char const* const bytes = reinterpret_cast<unsigned char const*>(oldest + 1);
    for (std::size_t i = 0, end = RoomOf(oldest); i < end; ++i) {
      if (bytes[i] != kFreedByte) {
        StopAtDamagedFreeBlock(oldest, i, "written after its free (found while held)", kept);
      }
    }
    NH_Heap* const owner = static_cast<NH_Heap*>(
        reinterpret_cast<NH_PageSetBase*>(reinterpret_cast<std::uintptr_t>(oldest) & RegionMask())
            ->owner);
    owner->Lock();
    owner->GiveBackSmall(oldest);
    owner->Unlock();
  }
}

long NH_Heap::GetRefusedFreeCount() {
  return g_refusedFrees.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Thread caches
//
// A cached block is marked free, so walks skip it and a second free of it is
// ignored, but it is on no free list and its page set still counts it in use:
// the set stays while a thread holds the block. Blocks move between a cache
// and the heap in batches under one lock.

struct NH_ThreadCache {
  NH_Heap* heap;
  long generation;
  int count[kCachedClasses];
  NH_SmallBlock* blocks[kCachedClasses][kCacheDepth];
};

void NH_Heap::KeepThreadCaches() {
  if (m_cacheSlot != 0 || !m_hasLock) {
    return;
  }
  DWORD const slot = TlsAlloc();
  DWORD const end = FlsAlloc(&NH_Heap::EndThreadCache);
  if (slot != TLS_OUT_OF_INDEXES && end != FLS_OUT_OF_INDEXES) {
    m_cacheSlot = slot + 1;
    m_cacheEnd = end + 1;
    return;
  }
  if (slot != TLS_OUT_OF_INDEXES) {
    TlsFree(slot);
  }
  if (end != FLS_OUT_OF_INDEXES) {
    FlsFree(end);
  }
}

// The thread's value of a thread-local slot. The first 64 slots are read from
// the thread's own block, as TlsGetValue does, without a call and without
// touching the last error, which callers read after failures that allocate
// on the way.
static inline void* ThreadSlotValue(DWORD slot) {
  if (slot < 64) {
    TEB const* teb;
#ifdef _WIN64
    __asm__("movq %%gs:0x30, %0" : "=r"(teb));
#else
    __asm__("movl %%fs:0x18, %0" : "=r"(teb));
#endif
    return teb->TlsSlots[slot];
  }
  DWORD const error = GetLastError();
  void* const value = TlsGetValue(slot);
  SetLastError(error);
  return value;
}

// The thread-local value of a thread that is ending and has given its cache
// back: what it frees from now on goes straight to the heap.
static NH_ThreadCache* const kCacheGiven = reinterpret_cast<NH_ThreadCache*>(1);

// The calling thread's cache of the heap when it has one of the current
// generation, else null; no call on the way.
static inline NH_ThreadCache* CurrentCache(DWORD slotPlusOne, long generation) {
  NH_ThreadCache* cache = static_cast<NH_ThreadCache*>(ThreadSlotValue(slotPlusOne - 1));
  if (cache != nullptr && cache != kCacheGiven && cache->generation == generation) {
    return cache;
  }
  return nullptr;
}

// A block of the class from the cache, marked in use with its size; null
// without a cache or when it holds none of the class.
static inline void* PopCached(NH_ThreadCache* cache, int cls, std::size_t size) {
  if (cache == nullptr || cache->count[cls] == 0) {
    return nullptr;
  }
  NH_SmallBlock* block = cache->blocks[cls][--cache->count[cls]];
  CheckFreed(block, 0, "written after its free (found in a thread's cache)");
  block->unused = 0;
  block->size = static_cast<std::uint16_t>(size);
  block->flags = 0;
  return block + 1;
}

// Null when the thread cannot have a cache; its blocks then take the lock.
NH_ThreadCache* NH_Heap::ThreadCache() {
  if (NH_ThreadCache* cache = CurrentCache(m_cacheSlot, m_cacheGeneration)) {
    return cache;
  }
  return MakeThreadCache(static_cast<NH_ThreadCache*>(ThreadSlotValue(m_cacheSlot - 1)));
}

NH_ThreadCache* NH_Heap::MakeThreadCache(NH_ThreadCache* stale) {
  if (stale == kCacheGiven) {
    return nullptr;
  }
  if (stale != nullptr) {
    // The heap was cleared since: the cached blocks went with it.
    std::memset(stale->count, 0, sizeof stale->count);
    stale->generation = m_cacheGeneration;
    return stale;
  }
  DWORD const error = GetLastError();
  NH_ThreadCache* cache = static_cast<NH_ThreadCache*>(
      HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(NH_ThreadCache)));
  if (cache != nullptr) {
    cache->heap = this;
    cache->generation = m_cacheGeneration;
    if (!FlsSetValue(m_cacheEnd - 1, cache)) {
      HeapFree(GetProcessHeap(), 0, cache);
      cache = nullptr;
    } else if (!TlsSetValue(m_cacheSlot - 1, cache)) {
      FlsSetValue(m_cacheEnd - 1, nullptr);
      HeapFree(GetProcessHeap(), 0, cache);
      cache = nullptr;
    }
  }
  SetLastError(error);
  return cache;
}

void* NH_Heap::AllocCached(std::size_t size, int cls) {
  NH_ThreadCache* cache = ThreadCache();
  if (cache == nullptr) {
    return nullptr;
  }
  int& count = cache->count[cls];
  if (count == 0) {
    // The blocks are handed out in the order the heap gives them, so that
    // texts made one after another lie one after another.
    NH_SmallBlock* taken[kCacheBatch];
    int n = 0;
    Lock();
    while (n < kCacheBatch) {
      NH_SmallBlock* block = TakeSmall(cls);
      if (block == nullptr) {
        break;
      }
      block->flags = kFreeFlag;
      FillFreed(block, 0);
      taken[n++] = block;
    }
    Unlock();
    while (n > 0) {
      cache->blocks[cls][count++] = taken[--n];
    }
    if (count == 0) {
      return nullptr;
    }
  }
  NH_SmallBlock* block = cache->blocks[cls][--count];
  CheckFreed(block, 0, "written after its free (found in a thread's cache)");
  block->unused = 0;
  block->size = static_cast<std::uint16_t>(size);
  block->flags = 0;
  return block + 1;
}

bool NH_Heap::FreeCached(NH_SmallBlock* block) {
  NH_ThreadCache* cache = ThreadCache();
  if (cache == nullptr) {
    return false;
  }
  if ((block->flags & kFreeFlag) == 0) {
    int const cls = block->cls;
    if (cache->count[cls] == kCacheDepth) {
      ReturnOldest(cache, cls);
    }
    block->flags = kFreeFlag;
    FillFreed(block, 0);
    cache->blocks[cls][cache->count[cls]++] = block;
  } else {
    g_refusedFrees.fetch_add(1, std::memory_order_relaxed);
  }
  return true;
}

// The blocks cached longest go back; the ones freed last stay, to be used
// first, as the heap's own free lists would.
void NH_Heap::ReturnOldest(NH_ThreadCache* cache, int cls) {
  NH_SmallBlock** const blocks = cache->blocks[cls];
  Lock();
  for (int i = 0; i < kCacheBatch; ++i) {
    CheckFreed(blocks[i], 0, "written after its free (found in a thread's cache)");
    GiveBackSmall(blocks[i]);
  }
  Unlock();
  std::memmove(blocks, blocks + kCacheBatch,
               static_cast<std::size_t>(cache->count[cls] - kCacheBatch) * sizeof *blocks);
  cache->count[cls] -= kCacheBatch;
}

void NH_Heap::ReturnCached(NH_ThreadCache* cache, int cls, int keep) {
  Lock();
  while (cache->count[cls] > keep) {
    CheckFreed(cache->blocks[cls][cache->count[cls] - 1], 0,
               "written after its free (found in a thread's cache)");
    GiveBackSmall(cache->blocks[cls][--cache->count[cls]]);
  }
  Unlock();
}

// Runs when a thread that has a cache ends, and for every cache when a heap
// that is not static is destroyed; a cleared heap's cache has nothing to give.
void WINAPI NH_Heap::EndThreadCache(void* data) {
  NH_ThreadCache* cache = static_cast<NH_ThreadCache*>(data);
  if (cache == nullptr) {
    return;
  }
  NH_Heap* heap = cache->heap;
  if (cache->generation == heap->m_cacheGeneration) {
    for (int cls = 0; cls < kCachedClasses; ++cls) {
      heap->ReturnCached(cache, cls, 0);
    }
  }
  // Blocks freed later in the thread's end (other modules' clean-up) must not
  // find the cache that goes here.
  if (TlsGetValue(heap->m_cacheSlot - 1) == cache) {
    TlsSetValue(heap->m_cacheSlot - 1, kCacheGiven);
  }
  HeapFree(GetProcessHeap(), 0, cache);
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
      m_walks = nullptr;
      m_cacheSlot = 0;
      m_cacheEnd = 0;
      m_cacheGeneration = 0;
      Init(0, 1);
    }
  }
  std::size_t const gross = size < 8 ? 16 : size + 8;
  void* block = nullptr;
  if (gross <= kSmallLimit) {
    int const cls = g_classOf[gross];
    if (m_cacheSlot == 0 || cls >= kCachedClasses ||
        (block = PopCached(CurrentCache(m_cacheSlot, m_cacheGeneration), cls, size)) == nullptr) {
      block = AllocSmall(size, cls);
    }
  } else {
    block = AllocBig(size);
  }
  if (block != nullptr && (zero || (m_flags & NH_ZERO_FILL) != 0)) {
    std::memset(block, 0, size);
  }
  return block;
}

void* NH_Heap::AllocMem(unsigned long size) {
  // The commonest allocation of all, a short block from the thread's cache,
  // costs no further call.
  if (m_cacheSlot != 0 && size + 8 <= kSmallLimit && (m_flags & NH_ZERO_FILL) == 0) {
    int const cls = g_classOf[size < 8 ? 16 : size + 8];
    if (cls < kCachedClasses) {
      if (void* block = PopCached(CurrentCache(m_cacheSlot, m_cacheGeneration), cls, size)) {
        return block;
      }
    }
  }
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
    if (owner->m_noFree) {
      return;
    }
    // The commonest free of all: a short block into the thread's cache.
    int const cls = small->cls;
    if (owner->m_cacheSlot != 0 && cls < kCachedClasses && (small->flags & kFreeFlag) == 0 &&
        !g_checkFreed) {
      NH_ThreadCache* cache = CurrentCache(owner->m_cacheSlot, owner->m_cacheGeneration);
      if (cache != nullptr && cache->count[cls] < kCacheDepth) {
        small->flags = kFreeFlag;
        FillFreed(small, 0);
        cache->blocks[cls][cache->count[cls]++] = small;
        return;
      }
    }
    owner->FreeSmall(small);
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

// Twice a moved block's size is reserved for it up to this size.
static std::size_t const kMaxRoom = static_cast<std::size_t>(1) << (sizeof(void*) == 8 ? 34 : 28);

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
    // A block that grows once often grows again: its new page set, when one
    // is made, has room for it to double in place.
    NH_BigChunk* fresh = TakeChunk(need, need <= kMaxRoom / 2 ? 2 * need : need);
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
  NH_HeapWalk walk(*this);
  // Page sets that empty during the walk stay until it ends, and new ones
  // come in front of those already seen.
  for (NH_PageSetBase* set = m_pageSets; set != nullptr; set = set->next) {
    char* const carveEnd = set->CarveEnd();
    for (char* p = set->First(); p < carveEnd;) {
      NH_SmallBlock* block = reinterpret_cast<NH_SmallBlock*>(p);
      p += g_classStride[block->cls];
      if ((block->flags & kFreeFlag) == 0 && fn(block + 1, data) != 0) {
        return block + 1;
      }
      if (walk.abandoned) {
        return nullptr;
      }
    }
  }
  // An alt block that goes is unlinked, which moves the walk past it.
  walk.nextAlt = m_altBlocks;
  while (walk.nextAlt != nullptr) {
    NH_AltBlock* const alt = walk.nextAlt;
    walk.nextAlt = alt->next;
    if (fn(alt + 1, data) != 0) {
      return alt + 1;
    }
  }
  return nullptr;
}

void NH_Heap::ReleaseEmptiedPageSets() {
  Lock();
  NH_PageSetBase* set = m_pageSets != nullptr ? m_pageSets->next : nullptr;
  while (set != nullptr) {
    NH_PageSetBase* const next = set->next;
    if (set->inUse == 0) {
      TakeOffFreeLists(set);
      ReleaseSmallPageSet(set);
    }
    set = next;
  }
  Unlock();
}

void NH_Heap::Clear() {
  if (m_initialised != static_cast<int>(kInitialisedMark)) {
    return;
  }
  if (g_checkFreed) {
    // Held blocks of this heap go with its memory.
    EnterCriticalSection(&g_heldLock);
    for (std::size_t i = 0; i < kHeldBlocks; ++i) {
      if (g_held[i] != nullptr && reinterpret_cast<NH_PageSetBase*>(
                                      reinterpret_cast<std::uintptr_t>(g_held[i]) & RegionMask())
                                          ->owner == this) {
        g_held[i] = nullptr;
      }
    }
    LeaveCriticalSection(&g_heldLock);
  }
  Lock();
  ++m_cacheGeneration;
  for (NH_HeapWalk* walk = m_walks; walk != nullptr; walk = walk->outer) {
    walk->abandoned = true;
    walk->nextAlt = nullptr;
  }
  m_walks = nullptr;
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
