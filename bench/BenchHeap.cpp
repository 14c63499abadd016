// The named heaps against the system's process heap (HeapAlloc) in the same
// run: small-block churn (random sizes 8-512 bytes, allocated and freed in a
// random order) and a mixed realloc workload, on one thread and on four
// threads that each use a default heap of their own. Each figure is the median
// of three runs of both. The four threads together do a quarter of the one
// thread's operations: the system's heap serialises them, and under Wine four
// threads contending for it are about six times slower than one alone.
#include "bench/BenchSupport.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/memory/NH_HeapSwitcher.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

long const kChurnOps = 10000000;
long const kReallocOps = 2000000;
unsigned const kSlots = 4096;

struct Xorshift {
  unsigned state;
  explicit Xorshift(unsigned seed) : state(seed | 1) {}
  unsigned Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

struct NamedHeapOps {
  static bool const kNamed = true;
  NH_Heap* heap = &NH_Heap::Default();
  void* Alloc(unsigned long n) { return heap->AllocMem(n); }
  void* Realloc(void* p, unsigned long n) {
    return p == nullptr ? heap->AllocMem(n) : heap->Realloc(p, n, 0);
  }
  void Free(void* p) { NH_Heap::FreeMem(p); }
};

struct SystemHeapOps {
  static bool const kNamed = false;
  HANDLE heap = GetProcessHeap();
  void* Alloc(unsigned long n) { return HeapAlloc(heap, 0, n); }
  void* Realloc(void* p, unsigned long n) {
    return p == nullptr ? HeapAlloc(heap, 0, n) : HeapReAlloc(heap, 0, p, n);
  }
  void Free(void* p) { HeapFree(heap, 0, p); }
};

template <class Ops> void FreeAll(Ops& ops, std::vector<void*>& slots) {
  for (void* p : slots) {
    if (p != nullptr) {
      ops.Free(p);
    }
  }
}

template <class Ops> void Churn(Ops ops, long count, unsigned seed) {
  std::vector<void*> slots(kSlots, nullptr);
  Xorshift random(seed);
  for (long i = 0; i < count; ++i) {
    unsigned const r = random.Next();
    void*& slot = slots[r % kSlots];
    if (slot != nullptr) {
      ops.Free(slot);
      slot = nullptr;
    } else {
      slot = ops.Alloc(8 + (r >> 16) % 505);
      static_cast<char*>(slot)[0] = 1;
    }
  }
  FreeAll(ops, slots);
}

// Mostly small sizes, one in sixteen large enough to leave the size classes;
// a fifth of the steps free the block instead.
template <class Ops> void Reallocs(Ops ops, long count, unsigned seed) {
  std::vector<void*> slots(kSlots, nullptr);
  Xorshift random(seed);
  for (long i = 0; i < count; ++i) {
    unsigned const r = random.Next();
    void*& slot = slots[r % kSlots];
    unsigned long const size = (r >> 28) == 0 ? 1024 + (r >> 12) % 16384 : 8 + (r >> 12) % 1000;
    if (slot != nullptr && (r >> 24) % 5 == 0) {
      ops.Free(slot);
      slot = nullptr;
      continue;
    }
    slot = ops.Realloc(slot, size);
    static_cast<char*>(slot)[size - 1] = 1;
  }
  FreeAll(ops, slots);
}

// Millions of operations per second over all threads, each doing `ops`.
template <class Ops> double Run(int threads, long ops, bool churn) {
  // The threads' heaps outlive the threads: whatever the runtime allocates for
  // a thread while its heap is the default is freed only after the join.
  std::vector<std::unique_ptr<NH_Heap>> heaps;
  for (int t = 0; t < threads; ++t) {
    heaps.emplace_back(new NH_Heap(0, "bench"));
  }
  double const start = Now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    NH_Heap* heap = heaps[t].get();
    workers.emplace_back([t, ops, churn, heap] {
      NH_HeapSwitcher switcher(Ops::kNamed ? *heap : NH_Heap::Default());
      if (churn) {
        Churn(Ops(), ops, 12345u + t);
      } else {
        Reallocs(Ops(), ops, 777u + t);
      }
    });
  }
  for (std::thread& w : workers) {
    w.join();
  }
  return threads * static_cast<double>(ops) / (Now() - start) / 1e6;
}

} // namespace

int main() {
  struct Row {
    char const* name;
    bool churn;
    long ops;
  } const rows[] = {{"churn", true, kChurnOps}, {"realloc", false, kReallocOps}};
  for (Row const& row : rows) {
    double single = 0;
    for (int threads : {1, 4}) {
      long const perThread = threads == 1 ? row.ops : row.ops / 4 / threads;
      // Seconds per million operations, so that the shared medians apply.
      TMedians const m =
          CompareSeconds([&] { return 1 / Run<NamedHeapOps>(threads, perThread, row.churn); },
                         [&] { return 1 / Run<SystemHeapOps>(threads, perThread, row.churn); }, 3);
      std::printf("heap-%s %d thread(s): named %.2f Mops/s baseline(HeapAlloc) %.2f Mops/s "
                  "ratio %.2f\n",
                  row.name, threads, 1 / m.ours, 1 / m.base, m.ratio);
      if (threads == 1) {
        single = 1 / m.ours;
      } else {
        std::printf("heap-%s scaling 4 threads / 1 thread: %.2f\n", row.name, 1 / m.ours / single);
      }
    }
  }
  return 0;
}
