/*
 * Runs malloc, realloc, free, _msize, new and delete inside this module, so that a caller
 * elsewhere can mix both sides, and has one static object use a heap that is not yet constructed.
 */
#include "foundation/memory/tests/NewHeapTestDll.h"

#include "foundation/memory/NH_Heap.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

extern NH_Heap s_lateHeap;

namespace {
// Built before s_lateHeap (same unit, earlier definition).
struct EarlyUser {
  EarlyUser() {
    block = s_lateHeap.AllocMem(24);
    if (block != nullptr) {
      // The text's 21 characters and its terminator make 22 bytes, within the 24 requested.
      std::memcpy(block, "allocated before ctor", 22);
    }
  }
  void* block;
} s_earlyUser;
} // namespace

// Defined above s_earlyUser, the heap would be constructed first and no early allocation would
// happen.
NH_Heap s_lateHeap(0, "LateHeap");

void* TestDllMalloc(std::size_t size) {
  return std::malloc(size);
}

void* TestDllRealloc(void* block, std::size_t size) {
  return std::realloc(block, size);
}

void TestDllFree(void* block) {
  std::free(block);
}

std::size_t TestDllMsize(void* block) {
  return _msize(block);
}

int* TestDllNewInts(std::size_t count) {
  return new int[count];
}

void TestDllDeleteInts(int* block) {
  delete[] block;
}

std::string* TestDllNewString(char const* text) {
  return new std::string(text);
}

void TestDllDeleteString(std::string* text) {
  delete text;
}

NH_Heap& TestDllLateHeap() {
  return s_lateHeap;
}

void* TestDllEarlyBlock() {
  return s_earlyUser.block;
}
