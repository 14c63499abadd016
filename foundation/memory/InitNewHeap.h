// The takeover of the runtime library's allocation entry points (malloc, calloc,
// realloc, free, _msize, operator new, operator delete) for the whole process:
// they are sent to the calling thread's default heap. Blocks the runtime made
// before the takeover stay readable and measurable but are never freed.
#ifndef FOUNDATION_MEMORY_INITNEWHEAP_H
#define FOUNDATION_MEMORY_INITNEWHEAP_H

#include "foundation/BascorApi.h"

#include <cstddef>

// The hooks written over the runtime's entry points.
extern "C" {
BASCOR_API void* __cdecl NHHookMalloc(std::size_t size);
BASCOR_API void* __cdecl NHHookCalloc(std::size_t count, std::size_t size);
BASCOR_API void* __cdecl NHHookRealloc(void* block, std::size_t size);
BASCOR_API void __cdecl NHHookFree(void* block);
BASCOR_API std::size_t __cdecl NHGetBlockSize(void* block);
BASCOR_API void* __cdecl NHHookNew(std::size_t size);
BASCOR_API void __cdecl NHHookDelete(void* block);
}

// Built once as a static object of the program; a single-threaded program asks
// for a default heap without a lock.
class BASCOR_API InitNewHeap {
public:
  explicit InitNewHeap(int multithreaded);
  InitNewHeap(InitNewHeap const&) {}
  InitNewHeap& operator=(InitNewHeap const&) { return *this; }

  // Shows the complaint about a second InitNewHeap object. Replaceable so that
  // tests run without a message box; null restores the message box.
  typedef void (*TComplaint)(char const* caption, char const* text);
  static void SetComplaintHandler(TComplaint handler);
};

// Installs the hooks if they are not installed yet; nothing else.
class BASCOR_API EnsureNewHeap {
public:
  EnsureNewHeap();
  EnsureNewHeap(EnsureNewHeap const&) {}
  EnsureNewHeap& operator=(EnsureNewHeap const&) { return *this; }
};

// Nonzero once the hooks are written (an entry the runtime lacks stays as it is).
BASCOR_API int AreNewHeapHooksInstalled();
// The number of runtime entry points taken over (7 when all were found).
BASCOR_API int GetNewHeapHookCount();

// For callers that must never see null: they throw an int 0 instead.
BASCOR_API void* malloc_ex(std::size_t size);
BASCOR_API void* realloc_ex(void* block, std::size_t size);
BASCOR_API void free_ex(void* block);

#endif
