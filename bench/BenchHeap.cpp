// Allocation speed of the named heaps against the system's process heap as the
// baseline: small blocks freed at once, and a working set of mixed sizes freed
// in a scrambled order.
#include "foundation/memory/NH_Heap.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

struct Ours {
  void* Alloc(unsigned long size) { return NH_Heap::Default().AllocMem(size); }
  void Free(void* block) { NH_Heap::FreeMem(block); }
};

struct System {
  void* Alloc(unsigned long size) { return HeapAlloc(GetProcessHeap(), 0, size); }
  void Free(void* block) { HeapFree(GetProcessHeap(), 0, block); }
};

template <class H> double PairsPerSecond(H heap) {
  int const count = 2000000;
  LARGE_INTEGER start;
  LARGE_INTEGER end;
  QueryPerformanceCounter(&start);
  for (int i = 0; i < count; ++i) {
    void* block = heap.Alloc(static_cast<unsigned long>(16 + (i & 127) * 4));
    heap.Free(block);
  }
  QueryPerformanceCounter(&end);
  return count / Seconds(start, end);
}

template <class H> double MixedPerSecond(H heap) {
  int const slots = 4096;
  int const steps = 2000000;
  std::vector<void*> live(slots, nullptr);
  unsigned seed = 12345;
  LARGE_INTEGER start;
  LARGE_INTEGER end;
  QueryPerformanceCounter(&start);
  for (int i = 0; i < steps; ++i) {
    seed = seed * 1103515245u + 12345u;
    unsigned const slot = (seed >> 8) % slots;
    if (live[slot] != nullptr) {
      heap.Free(live[slot]);
    }
    unsigned long const size =
        (seed >> 20) % 16 == 0 ? 2000 + (seed >> 4) % 30000 : (seed >> 4) % 600;
    live[slot] = heap.Alloc(size);
  }
  for (void* block : live) {
    if (block != nullptr) {
      heap.Free(block);
    }
  }
  QueryPerformanceCounter(&end);
  return steps / Seconds(start, end);
}

} // namespace

int main() {
  double const pairs = PairsPerSecond(Ours());
  double const pairsBase = PairsPerSecond(System());
  std::printf("heap-small-pairs %.2f M/s baseline(process heap) %.2f M/s ratio %.2f\n", pairs / 1e6,
              pairsBase / 1e6, pairs / pairsBase);
  double const mixed = MixedPerSecond(Ours());
  double const mixedBase = MixedPerSecond(System());
  std::printf("heap-mixed-steps %.2f M/s baseline(process heap) %.2f M/s ratio %.2f\n", mixed / 1e6,
              mixedBase / 1e6, mixed / mixedBase);
  return 0;
}
