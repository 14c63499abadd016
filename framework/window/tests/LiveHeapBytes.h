// The bytes held in the process's heaps right now, for tests that make and
// remove things by the thousand: a leak of a few hundred bytes each shows as
// hundreds of kilobytes. The committed size is no measure under Wine, which
// reports the address space, so the heaps' own books are walked instead.
#ifndef FRAMEWORK_WINDOW_TESTS_LIVEHEAPBYTES_H
#define FRAMEWORK_WINDOW_TESTS_LIVEHEAPBYTES_H

#include <windows.h>

#include <cstddef>

namespace UvelleTest {

inline std::size_t LiveHeapBytes() {
  HANDLE heaps[256];
  DWORD const count = GetProcessHeaps(256, heaps);
  std::size_t total = 0;
  for (DWORD i = 0; i < count && i < 256; ++i) {
    if (!HeapLock(heaps[i]))
      continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
        total += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return total;
}

} // namespace UvelleTest

#endif
