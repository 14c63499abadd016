// The region layer of the heaps: the global heap lock, the system's page size
// and granularity, the record of the address space the heaps reserved, the
// regions of small-block page sets and the blocks that own a reservation.
#include "foundation/memory/NH_HeapInternal.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace nh {

static CRITICAL_SECTION g_globalLock;
// 0 before the lock is made, 1 while one thread makes it, 2 once it exists.
static std::atomic<int> g_globalLockState{0};
// Published last: whoever reads it non-zero sees the granularity and shift.
std::atomic<std::size_t> g_pageSize{0};
std::size_t g_granularity = 0;
static unsigned g_unitShift = 16;

#ifdef _WIN64
// Two levels: 2^15 leaves of 8 KB, each covering 4 GB of 64 KB units.
static std::atomic<std::uint8_t*> g_regionLeaves[1 << 15];
#else
static std::uint8_t g_regionBits[8192];
#endif

void EnterGlobalLock() {
  if (g_globalLockState.load(std::memory_order_acquire) != 2) {
    int expected = 0;
    if (g_globalLockState.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
      InitializeCriticalSection(&g_globalLock);
      g_globalLockState.store(2, std::memory_order_release);
    } else {
      while (g_globalLockState.load(std::memory_order_acquire) != 2) {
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
  if (g_pageSize.load(std::memory_order_relaxed) == 0) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    g_granularity = info.dwAllocationGranularity;
    unsigned shift = 0;
    while ((static_cast<std::size_t>(1) << shift) < g_granularity) {
      ++shift;
    }
    g_unitShift = shift;
    g_pageSize.store(info.dwPageSize, std::memory_order_release);
  }
}

std::size_t ReadSystemValues() {
  HeapLockGuard lock;
  ReadSystemInfo();
  return g_pageSize.load(std::memory_order_relaxed);
}

static std::uint8_t* BitsFor(std::uintptr_t unit, bool make, unsigned& bit) {
#ifdef _WIN64
  std::uintptr_t const leaf = unit >> 16;
  if (leaf >= (1u << 15)) {
    return nullptr;
  }
  std::uint8_t* bits = g_regionLeaves[leaf].load(std::memory_order_acquire);
  if (bits == nullptr && make) {
    bits = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, 8192, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (bits != nullptr) {
      g_regionLeaves[leaf].store(bits, std::memory_order_release);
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
  if (p == nullptr || g_pageSize.load(std::memory_order_acquire) == 0) {
    return false;
  }
  unsigned bit = 0;
  std::uint8_t const* bits =
      BitsFor(reinterpret_cast<std::uintptr_t>(p) >> g_unitShift, false, bit);
  return bits != nullptr && (bits[bit >> 3] & (1u << (bit & 7))) != 0;
}

// Emptied regions kept for reuse, committed and touched: at most 64 MB, so
// that a program that once held many small blocks does not keep all of it.
static std::size_t const kKeptRegionLimit = 1024;
static void* g_keptRegions[kKeptRegionLimit];
static std::size_t g_keptRegionCount = 0;

void* TakeRegion(unsigned long protection) {
  std::size_t const region = Granularity();
  if (protection == PAGE_READWRITE) {
    HeapLockGuard lock;
    if (g_keptRegionCount > 0) {
      void* base = g_keptRegions[--g_keptRegionCount];
      MarkOwnRegion(base, region, true);
      return base;
    }
  }
  // One call reserves and commits the whole region: committing it page by
  // page cost a call into the system for every page.
  void* base = VirtualAlloc(nullptr, region, MEM_RESERVE | MEM_COMMIT, protection);
  if (base != nullptr) {
    MarkOwnRegion(base, region, true);
  }
  return base;
}

void GiveBackRegion(void* region, unsigned long protection) {
  {
    HeapLockGuard lock;
    MarkOwnRegion(region, Granularity(), false);
    if (protection == PAGE_READWRITE && g_keptRegionCount < kKeptRegionLimit) {
      g_keptRegions[g_keptRegionCount++] = region;
      return;
    }
  }
  VirtualFree(region, 0, MEM_RELEASE);
}

struct KeptReservation {
  void* base;
  std::size_t reserved;
  std::size_t committed;
};
static std::size_t const kKeptReservationLimit = 64;
static std::size_t const kKeptCommitLimit = 64 * 1024 * 1024;
static KeptReservation g_keptReservations[kKeptReservationLimit];
static std::size_t g_keptReservationCount = 0;
static std::size_t g_keptCommitted = 0;

void* TakeKeptReservation(std::size_t minReserve, std::size_t* reserved, std::size_t* committed) {
  HeapLockGuard lock;
  // The most recently kept first: its pages are the likeliest still cached.
  for (std::size_t i = g_keptReservationCount; i-- > 0;) {
    KeptReservation const kept = g_keptReservations[i];
    if (kept.reserved < minReserve) {
      continue;
    }
    for (std::size_t j = i + 1; j < g_keptReservationCount; ++j) {
      g_keptReservations[j - 1] = g_keptReservations[j];
    }
    --g_keptReservationCount;
    g_keptCommitted -= kept.committed;
    MarkOwnRegion(kept.base, kept.reserved, true);
    *reserved = kept.reserved;
    *committed = kept.committed;
    return kept.base;
  }
  return nullptr;
}

bool KeepReservation(void* base, std::size_t reserved, std::size_t committed) {
  HeapLockGuard lock;
  if (g_keptReservationCount == kKeptReservationLimit ||
      committed > kKeptCommitLimit - g_keptCommitted) {
    return false;
  }
  MarkOwnRegion(base, reserved, false);
  g_keptReservations[g_keptReservationCount++] = KeptReservation{base, reserved, committed};
  g_keptCommitted += committed;
  return true;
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
