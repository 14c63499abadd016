// This program does not link the foundation library: it allocates through the
// runtime library first and loads the library afterwards, as a module loaded
// late in a process would. The runtime's blocks from before must stay usable.
#include "foundation/memory/tests/RuntimeEntries.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool IsFilled(void const* p, std::size_t size, char value) {
  char const* bytes = static_cast<char const*>(p);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != value) {
      return false;
    }
  }
  return true;
}

} // namespace

TEST(NewHeapLateLoad, BlocksFromBeforeTheTakeoverStayUsable) {
  Runtime crt;
  char* before = static_cast<char*>(crt.malloc(100));
  std::memset(before, 'b', 100);
  int* ints = new int[50];
  std::string* text = new std::string(300, 't');

  HMODULE bascor = LoadLibraryA("Bascor.dll");
  ASSERT_NE(bascor, nullptr);
  auto hookCount = reinterpret_cast<int (*)()>(
      reinterpret_cast<void*>(GetProcAddress(bascor, "_Z19GetNewHeapHookCountv")));
  auto isDynamic = reinterpret_cast<int (*)(void const*)>(
      reinterpret_cast<void*>(GetProcAddress(bascor, "_Z15IsDynamicMemoryPKv")));
  ASSERT_NE(hookCount, nullptr);
  ASSERT_NE(isDynamic, nullptr);
  EXPECT_EQ(hookCount(), 7);

  EXPECT_FALSE(isDynamic(before));
  EXPECT_EQ(crt.msize(before), 100u);
  char* after = static_cast<char*>(crt.malloc(50));
  EXPECT_TRUE(isDynamic(after));
  EXPECT_EQ(crt.msize(after), 50u);

  char* grown = static_cast<char*>(crt.realloc(before, 1000));
  ASSERT_NE(grown, nullptr);
  EXPECT_NE(grown, before);
  EXPECT_TRUE(isDynamic(grown));
  EXPECT_TRUE(IsFilled(grown, 100, 'b'));
  // The old block is left alone, never freed.
  EXPECT_TRUE(IsFilled(before, 100, 'b'));
  EXPECT_EQ(crt.realloc(before, 0), nullptr);
  crt.free(before);
  EXPECT_TRUE(IsFilled(before, 100, 'b'));

  text->append(2000, 'u');
  EXPECT_TRUE(isDynamic(text->data()));
  delete text;
  delete[] ints;
  int* later = new int[50];
  EXPECT_TRUE(isDynamic(later));
  delete[] later;
  crt.free(after);
  crt.free(grown);
  EXPECT_EQ(crt.malloc(0), nullptr);
  void* empty = crt.calloc(0, 8);
  EXPECT_NE(empty, nullptr);
  crt.free(empty);
}

// The program asks for a default heap without a lock (it runs one thread); a
// second request only complains.
TEST(NewHeapLateLoad, SingleThreadedProgramGetsAnUnlockedDefaultHeap) {
  HMODULE bascor = LoadLibraryA("Bascor.dll");
  ASSERT_NE(bascor, nullptr);
  auto find = [bascor](char const* name) {
    return reinterpret_cast<void*>(GetProcAddress(bascor, name));
  };
  typedef void (*Complaint)(char const*, char const*);
  // Member functions take the object the way the compiler passes "this": on
  // i686 in a register (thiscall), so plain pointers would hand them garbage.
  typedef void(__thiscall * Constructor)(void*, int);
  typedef int(__thiscall * ConstMember)(void const*);
  auto construct = reinterpret_cast<Constructor>(find("_ZN11InitNewHeapC1Ei"));
  auto setComplaint = reinterpret_cast<void (*)(Complaint)>(
      find("_ZN11InitNewHeap19SetComplaintHandlerEPFvPKcS1_E"));
  auto defaultHeap = reinterpret_cast<void* (*)()>(find("_Z14GetDefaultHeapv"));
  auto isMultithreaded = reinterpret_cast<ConstMember>(find("_ZNK8NH_AHeap15IsMultithreadedEv"));
  ASSERT_NE(construct, nullptr);
  ASSERT_NE(setComplaint, nullptr);
  ASSERT_NE(defaultHeap, nullptr);
  ASSERT_NE(isMultithreaded, nullptr);
  EXPECT_EQ(isMultithreaded(defaultHeap()), 1);
  static int s_complaints;
  setComplaint([](char const*, char const*) { ++s_complaints; });
  char first[8];
  char second[8];
  construct(first, 0);
  EXPECT_EQ(s_complaints, 0);
  EXPECT_EQ(isMultithreaded(defaultHeap()), 0);
  construct(second, 1);
  EXPECT_EQ(s_complaints, 1);
  EXPECT_EQ(isMultithreaded(defaultHeap()), 0);
  setComplaint(nullptr);
  Runtime crt;
  for (int i = 0; i < 1000; ++i) {
    crt.free(crt.realloc(crt.malloc(static_cast<std::size_t>(i) * 7 + 1), 3000));
  }
}

// Last: after this no block of any heap is freed again in this process.
TEST(NewHeapLateLoad, BypassFreeingOfAllHeapsStopsEveryFree) {
  HMODULE bascor = LoadLibraryA("Bascor.dll");
  ASSERT_NE(bascor, nullptr);
  auto bypass = reinterpret_cast<void (*)(void*)>(
      reinterpret_cast<void*>(GetProcAddress(bascor, "_Z13BypassFreeingP8NH_AHeap")));
  ASSERT_NE(bypass, nullptr);
  Runtime crt;
  char* block = static_cast<char*>(crt.malloc(40));
  std::memset(block, 'k', 40);
  bypass(nullptr);
  crt.free(block);
  // Freed, a small block would carry free-list links in its first bytes.
  EXPECT_TRUE(IsFilled(block, 40, 'k'));
  char* next = static_cast<char*>(crt.malloc(40));
  EXPECT_NE(next, block);
}
