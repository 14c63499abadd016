// A second module for the heap tests: it allocates and frees through the
// runtime library on its own side of the module boundary.
#ifndef FOUNDATION_MEMORY_TESTS_NEWHEAPTESTDLL_H
#define FOUNDATION_MEMORY_TESTS_NEWHEAPTESTDLL_H

#include <cstddef>
#include <string>

#if defined(NEWHEAPTESTDLL_BUILD)
#define NEWHEAPTESTDLL_API __declspec(dllexport)
#else
#define NEWHEAPTESTDLL_API __declspec(dllimport)
#endif

class NH_Heap;

NEWHEAPTESTDLL_API void* TestDllMalloc(std::size_t size);
NEWHEAPTESTDLL_API void* TestDllRealloc(void* block, std::size_t size);
NEWHEAPTESTDLL_API void TestDllFree(void* block);
NEWHEAPTESTDLL_API std::size_t TestDllMsize(void* block);
NEWHEAPTESTDLL_API int* TestDllNewInts(std::size_t count);
NEWHEAPTESTDLL_API void TestDllDeleteInts(int* block);
NEWHEAPTESTDLL_API std::string* TestDllNewString(char const* text);
NEWHEAPTESTDLL_API void TestDllDeleteString(std::string* text);

// A static heap of this module that another static object used before the
// heap's own constructor ran, and the block it got then.
NEWHEAPTESTDLL_API NH_Heap& TestDllLateHeap();
NEWHEAPTESTDLL_API void* TestDllEarlyBlock();

#endif
