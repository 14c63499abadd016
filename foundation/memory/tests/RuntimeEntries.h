// The runtime's allocation entry points themselves, as every module reaches
// them; called through pointers so that the compiler cannot reason about them.
#ifndef FOUNDATION_MEMORY_TESTS_RUNTIMEENTRIES_H
#define FOUNDATION_MEMORY_TESTS_RUNTIMEENTRIES_H

#include <windows.h>

#include <cstddef>
#include <cstdint>

struct Runtime {
  Runtime() {
    HMODULE crt = GetModuleHandleA("msvcrt");
    malloc = reinterpret_cast<void* (*)(std::size_t)>(Get(crt, "malloc"));
    calloc = reinterpret_cast<void* (*)(std::size_t, std::size_t)>(Get(crt, "calloc"));
    realloc = reinterpret_cast<void* (*)(void*, std::size_t)>(Get(crt, "realloc"));
    free = reinterpret_cast<void (*)(void*)>(Get(crt, "free"));
    msize = reinterpret_cast<std::size_t (*)(void*)>(Get(crt, "_msize"));
    heap = reinterpret_cast<HANDLE>(
        reinterpret_cast<std::intptr_t (*)()>(Get(crt, "_get_heap_handle"))());
  }
  static void* Get(HMODULE m, char const* name) {
    return reinterpret_cast<void*>(GetProcAddress(m, name));
  }
  void* (*malloc)(std::size_t);
  void* (*calloc)(std::size_t, std::size_t);
  void* (*realloc)(void*, std::size_t);
  void (*free)(void*);
  std::size_t (*msize)(void*);
  // The runtime's own heap, where blocks go when nothing takes them over.
  HANDLE heap;
};

#endif
