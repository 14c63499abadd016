// Process-wide state shared by the heaps and the runtime allocation hooks: the
// global heap lock, the system's page size and granularity, the record of
// which address-space regions these heaps reserved, and the regions kept for
// reuse. Not exported.
#ifndef FOUNDATION_MEMORY_NH_HEAPINTERNAL_H
#define FOUNDATION_MEMORY_NH_HEAPINTERNAL_H

#include <atomic>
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

// The system's values, 0 until first read; every block operation masks with
// them, so they are read inline.
extern std::atomic<std::size_t> g_pageSize;
extern std::size_t g_granularity;
// Reads them (under the global lock) and gives the page size.
std::size_t ReadSystemValues();

inline std::size_t PageSize() {
  std::size_t const size = g_pageSize.load(std::memory_order_acquire);
  return size != 0 ? size : ReadSystemValues();
}
inline std::size_t Granularity() {
  PageSize();
  return g_granularity;
}
inline std::uintptr_t RegionMask() {
  return ~static_cast<std::uintptr_t>(Granularity() - 1);
}

inline std::size_t RoundUp(std::size_t n, std::size_t unit) {
  return (n + unit - 1) / unit * unit;
}

// Marks or clears every granularity unit of [base, base + size).
void MarkOwnRegion(void const* base, std::size_t size, bool own);
// Safe without the lock: a block's unit is marked before the block is handed
// out and cleared only after the last block in it was freed.
bool IsOwnRegion(void const* p);

// One granularity unit of address space, reserved and committed whole, for a
// page set of small blocks or elements; marked as the heaps' own. An emptied
// page set's region is kept for the next one (up to a bound) rather than
// released: under Wine a release and the first touch of fresh pages cost far
// more than the blocks carved from them. Null when none can be had.
void* TakeRegion(unsigned long protection);
// Takes the region back: kept, no longer marked as the heaps' own, or released.
void GiveBackRegion(void* region, unsigned long protection);

// Reservations of big page sets whose last block went, kept in the same way
// (up to 64 MB committed in all). Take gives one of at least minReserve bytes
// (the most recently kept such), with its reserved and committed sizes, marked as the
// heaps' own again; null when none fits. Keep is false when the reservation
// was not kept (the caller releases it).
void* TakeKeptReservation(std::size_t minReserve, std::size_t* reserved, std::size_t* committed);
bool KeepReservation(void* base, std::size_t reserved, std::size_t committed);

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

// The bytes a small block holds where it is, so that a Realloc up to them
// keeps its address; 0 for any other kind of block.
std::size_t SmallBlockRoom(void const* block);

// Set by BypassFreeing(nullptr): no block of any heap is freed again.
extern std::atomic<bool> g_noFreeAll;

// Settings of the program's InitNewHeap object.
extern bool g_initNewHeapBuilt;
extern bool g_initNewHeapMultithreaded;

} // namespace nh

#endif
