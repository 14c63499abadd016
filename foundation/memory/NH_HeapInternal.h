// Process-wide state shared by the heaps and the runtime allocation hooks: the
// global heap lock, the system's page size and granularity, and the record of
// which address-space regions these heaps reserved. Not exported.
#ifndef FOUNDATION_MEMORY_NH_HEAPINTERNAL_H
#define FOUNDATION_MEMORY_NH_HEAPINTERNAL_H

#include <cstddef>
#include <cstdint>

namespace nh {

void EnterGlobalLock();
void LeaveGlobalLock();

class HeapLockGuard {
public:
  HeapLockGuard() { EnterGlobalLock(); }
  ~HeapLockGuard() { LeaveGlobalLock(); }
  HeapLockGuard(HeapLockGuard const&) = delete;
  HeapLockGuard& operator=(HeapLockGuard const&) = delete;
};

std::size_t PageSize();
std::size_t Granularity();
std::uintptr_t RegionMask();

inline std::size_t RoundUp(std::size_t n, std::size_t unit) {
  return (n + unit - 1) / unit * unit;
}

// Marks or clears every granularity unit of [base, base + size).
void MarkOwnRegion(void const* base, std::size_t size, bool own);
// Safe without the lock: a block's unit is marked before the block is handed
// out and cleared only after the last block in it was freed.
bool IsOwnRegion(void const* p);

// Reservation with a header of sizes in front (reserve blocks, AllocVirtual).
struct VirtualHeader {
  std::uintptr_t inUse;
  std::uintptr_t reserved;
  std::uintptr_t committed;
  std::uintptr_t unused;
};
void* AllocVirtualBlock(std::size_t reserve, std::size_t size, bool zero, bool own);
void* ResizeVirtualBlock(void* block, std::size_t size, bool zero);
void FreeVirtualBlock(void* block, bool own);

// Settings of the program's InitNewHeap object.
extern bool g_initNewHeapBuilt;
extern bool g_initNewHeapMultithreaded;

} // namespace nh

#endif
