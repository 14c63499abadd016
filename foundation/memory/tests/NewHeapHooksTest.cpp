/*
 * Checks that the C runtime's allocation functions, and new and delete with them, are served by
 * the NH_Heap heaps once the hooks are in place, in this program as well as in a test DLL. The
 * tests call the runtime through Crt() and then ask the heap side, with IsDynamicMemory or
 * GetBytes, where a block came from. Blocks from the runtime's own heap stand for memory made
 * before the takeover and must be readable but left alone. The last two tests work on the virtual
 * memory functions directly.
 */
#include "foundation/memory/InitNewHeap.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/memory/VirtualMemory.h"
#include "foundation/memory/tests/NewHeapTestDll.h"
#include "foundation/memory/tests/RuntimeEntries.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One Runtime is built on first use and shared by the tests.
Runtime const& Crt() {
  static Runtime runtime;
  return runtime;
}

// A block as the runtime made it before the takeover: its own heap's memory.
char* ForeignBlock(std::size_t size, char fill) {
  // HeapAlloc goes past the hooked malloc, so the block is not the heaps' own. Only HeapFree on
  // the same heap can release it.
  char* block = static_cast<char*>(HeapAlloc(Crt().heap, 0, size));
  std::memset(block, fill, size);
  return block;
}

} // namespace

TEST(NewHeapHooks, AllSevenEntriesAreTakenOver) {
  EXPECT_EQ(AreNewHeapHooksInstalled(), 1);
  EXPECT_EQ(GetNewHeapHookCount(), 7);
  EnsureNewHeap again;
  // A further EnsureNewHeap must find the entries taken over already and not hook them again, so
  // the count stays at 7.
  EXPECT_EQ(GetNewHeapHookCount(), 7);
  HMODULE crt = GetModuleHandleA("msvcrt");
  struct Entry {
    char const* name;
    void* hook;
  } const entries[] = {{"malloc", reinterpret_cast<void*>(&NHHookMalloc)},
                       {"free", reinterpret_cast<void*>(&NHHookFree)},
                       {"_msize", reinterpret_cast<void*>(&NHGetBlockSize)}};
  for (Entry const& e : entries) {
    unsigned char const* code = reinterpret_cast<unsigned char const*>(GetProcAddress(crt, e.name));
    ASSERT_NE(code, nullptr) << e.name;
    // The entry jumps straight to the hook.
#ifdef _WIN64
    void* target = nullptr;
    // FF 25 is a jump through a pointer, six bytes long with its 32-bit displacement. The
    // eight-byte target is read right behind it.
    std::memcpy(&target, code + 6, sizeof target);
    EXPECT_EQ(code[0], 0xFF);
    EXPECT_EQ(code[1], 0x25);
#else
    std::int32_t displacement = 0;
    std::memcpy(&displacement, code + 1, sizeof displacement);
    // The displacement of an E9 jump counts from the end of the five-byte instruction: an entry at
    // 0x1000 with displacement 0x100 leads to 0x1105.
    void* target = const_cast<unsigned char*>(code + 5 + displacement);
    EXPECT_EQ(code[0], 0xE9);
#endif
    EXPECT_EQ(target, e.hook) << e.name;
    // And the code page is no longer writable.
    MEMORY_BASIC_INFORMATION info;
    ASSERT_NE(VirtualQuery(code, &info, sizeof info), 0u);
    // The mask names the writable protections, so the result is zero only if none of them is set.
    EXPECT_EQ(info.Protect & (PAGE_EXECUTE_READWRITE | PAGE_READWRITE | PAGE_WRITECOPY |
                              PAGE_EXECUTE_WRITECOPY),
              0u)
        << e.name;
  }
}

TEST(NewHeapHooks, RuntimeAllocationsComeFromTheThreadsDefaultHeap) {
  void* m = Crt().malloc(100);
  EXPECT_TRUE(IsDynamicMemory(m));
  EXPECT_EQ(Crt().msize(m), 100u);
  EXPECT_EQ(NH_Heap::GetBytes(m), 100u);
  EXPECT_EQ(GetDefaultHeap().FindFirstThat([](void* b, void* w) { return b == w ? 1 : 0; }, m), m);
  Crt().free(m);
  std::vector<int> ints(1000);
  // 500 characters do not fit in the buffer inside a std::string, so the text has to be allocated.
  std::string text(500, 'x');
  EXPECT_TRUE(IsDynamicMemory(ints.data()));
  EXPECT_TRUE(IsDynamicMemory(text.data()));
  int* one = new int(5);
  EXPECT_TRUE(IsDynamicMemory(one));
  delete one;
}

// The entries differ for zero bytes: malloc returns null, while calloc and new return a real block
// that has to be freed.
TEST(NewHeapHooks, ZeroSizes) {
  EXPECT_EQ(Crt().malloc(0), nullptr);
  void* empty = Crt().calloc(0, 16);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(Crt().msize(empty), 0u);
  Crt().free(empty);
  void* fromNew = NHHookNew(0);
  ASSERT_NE(fromNew, nullptr);
  NHHookDelete(fromNew);
  void* block = Crt().malloc(10);
  EXPECT_EQ(Crt().realloc(block, 0), nullptr);
  // The product does not fit in size_t; with 32 bits, 0x7FFFFFFF * 4 would wrap to 0xFFFFFFFC.
  // calloc must return null.
  EXPECT_EQ(Crt().calloc(static_cast<std::size_t>(-1) / 2, 4), nullptr);
}

TEST(NewHeapHooks, CallocClearsAndReallocKeepsContents) {
  char* block = static_cast<char*>(Crt().calloc(30, 10));
  EXPECT_TRUE(IsMemoryFilledWith(block, 300, 0));
  std::memset(block, 'k', 300);
  // Going from 300 to 5000 bytes turns a small block into an alt block, so the contents have to be
  // copied.
  block = static_cast<char*>(Crt().realloc(block, 5000));
  EXPECT_TRUE(IsMemoryFilledWith(block, 300, 'k'));
  EXPECT_EQ(Crt().msize(block), 5000u);
  block = static_cast<char*>(Crt().realloc(block, 7));
  EXPECT_EQ(Crt().msize(block), 7u);
  Crt().free(block);
}

TEST(NewHeapHooks, AllocationKeepsTheThreadsLastError) {
  SetLastError(1234);
  void* block = Crt().malloc(200000);
  Crt().free(block);
  EXPECT_EQ(GetLastError(), 1234u);
}

// The DLL and this program must share one set of heaps, otherwise a block made on one side could
// not be measured, resized or freed on the other.
TEST(NewHeapHooks, BlocksCrossModuleBoundaries) {
  // Made by the test DLL, freed here, and the other way round.
  char* fromDll = static_cast<char*>(TestDllMalloc(64));
  EXPECT_TRUE(IsDynamicMemory(fromDll));
  EXPECT_EQ(Crt().msize(fromDll), 64u);
  Crt().free(fromDll);
  void* here = Crt().malloc(48);
  EXPECT_EQ(TestDllMsize(here), 48u);
  here = TestDllRealloc(here, 3000);
  EXPECT_EQ(NH_Heap::GetBytes(here), 3000u);
  TestDllFree(here);
  int* ints = TestDllNewInts(10);
  EXPECT_TRUE(IsDynamicMemory(ints));
  delete[] ints;
  TestDllDeleteInts(new int[20]);
  std::string* text = TestDllNewString("made in the test DLL, long enough to leave the buffer");
  // The append outgrows the buffer made in the DLL, so this side frees that buffer and makes a new
  // one, which the DLL then frees.
  text->append(" and grown here");
  TestDllDeleteString(text);
  // A block of the library's own heap API freed by the runtime's free.
  void* heapBlock = GetAh1Heap().AllocMem(2000);
  TestDllFree(heapBlock);
}

// Free and delete ignore a block that is not the heaps' own, and realloc copies it into a new heap
// block. The fill checks show that the foreign block stays intact throughout, so its owner can
// still release it at the end.
TEST(NewHeapHooks, ForeignBlocksAreReadButNeverFreed) {
  char* foreign = ForeignBlock(100, 'f');
  EXPECT_FALSE(IsDynamicMemory(foreign));
  EXPECT_EQ(Crt().msize(foreign), 100u);
  EXPECT_EQ(TestDllMsize(foreign), 100u);
  Crt().free(foreign);
  TestDllFree(foreign);
  NHHookDelete(foreign);
  EXPECT_TRUE(IsMemoryFilledWith(foreign, 100, 'f'));
  EXPECT_EQ(Crt().realloc(foreign, 0), nullptr);
  char* grown = static_cast<char*>(Crt().realloc(foreign, 1000));
  ASSERT_NE(grown, nullptr);
  EXPECT_NE(grown, foreign);
  EXPECT_TRUE(IsDynamicMemory(grown));
  EXPECT_TRUE(IsMemoryFilledWith(grown, 100, 'f'));
  EXPECT_TRUE(IsMemoryFilledWith(foreign, 100, 'f'));
  Crt().free(grown);
  HeapFree(Crt().heap, 0, foreign);
}

TEST(NewHeapHooks, SecondInitNewHeapComplainsOnceAndCarriesOn) {
  // The handler cannot capture, so what it receives is kept in statics.
  static int s_complaints;
  static std::string s_caption;
  static std::string s_text;
  s_complaints = 0;
  InitNewHeap::SetComplaintHandler([](char const* caption, char const* text) {
    ++s_complaints;
    s_caption = caption;
    s_text = text;
  });
  InitNewHeap first(1);
  InitNewHeap second(1);
  InitNewHeap::SetComplaintHandler(nullptr);
  // The second object must complain. The first may do so as well if an InitNewHeap came before it,
  // hence the range from 1 to 2.
  EXPECT_GE(s_complaints, 1);
  EXPECT_LE(s_complaints, 2);
  EXPECT_EQ(s_caption, "NewHeap");
  EXPECT_EQ(s_text, "Error! You have INIT_NEWHEAP() defined twice in your application!");
  EXPECT_TRUE(GetDefaultHeap().IsMultithreaded());
  void* block = Crt().malloc(10);
  EXPECT_TRUE(IsDynamicMemory(block));
  Crt().free(block);
}

// The wrappers treat zero as a request for nothing and return null without throwing; realloc_ex
// with a null block allocates a new one.
TEST(NewHeapHooks, ThrowingWrappers) {
  EXPECT_EQ(malloc_ex(0), nullptr);
  void* block = malloc_ex(10);
  EXPECT_TRUE(IsDynamicMemory(block));
  block = realloc_ex(block, 2000);
  EXPECT_EQ(NH_Heap::GetBytes(block), 2000u);
  EXPECT_EQ(realloc_ex(block, 0), nullptr);
  void* fresh = realloc_ex(nullptr, 8);
  EXPECT_NE(fresh, nullptr);
  free_ex(fresh);
  free_ex(nullptr);
}

// AllocVirtual takes the bytes to reserve, the bytes to start with and the zero-fill flag.
// Resizing inside the 100000 reserved bytes keeps the address, and a size beyond them gives null
// with the block unchanged.
TEST(VirtualMemory, WholeReservationBlocksGrowInPlace) {
  char* block = static_cast<char*>(AllocVirtual(100000, 1000, 1));
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(IsMemoryFilledWith(block, 1000, 0));
  std::memset(block, 'v', 1000);
  EXPECT_EQ(ResizeVirtual(block, 90000, 1), block);
  EXPECT_TRUE(IsMemoryFilledWith(block, 1000, 'v'));
  EXPECT_TRUE(IsMemoryFilledWith(block + 1000, 89000, 0));
  EXPECT_EQ(ResizeVirtual(block, 500000, 0), nullptr);
  EXPECT_TRUE(IsMemoryFilledWith(block, 1000, 'v'));
  EXPECT_EQ(ResizeVirtual(block, 100, 0), block);
  // Bytes 100 to 999 still held 'v' from before the shrink, so growing back must clear them and
  // cannot count on fresh pages being zero.
  EXPECT_EQ(ResizeVirtual(block, 5000, 1), block);
  EXPECT_TRUE(IsMemoryFilledWith(block, 100, 'v'));
  EXPECT_TRUE(IsMemoryFilledWith(block + 100, 4900, 0));
  // IsDynamicMemory knows only the heaps' memory, and this block was reserved outside them.
  EXPECT_FALSE(IsDynamicMemory(block));
  FreeVirtual(block);
}

TEST(VirtualMemory, Diagnostics) {
  int local = 0;
  static int s_static = 0;
  void* dynamic = Crt().malloc(16);
  EXPECT_TRUE(IsStackMemory(&local));
  EXPECT_FALSE(IsStackMemory(&s_static));
  EXPECT_FALSE(IsStackMemory(dynamic));
  EXPECT_TRUE(IsDynamicMemory(dynamic));
  EXPECT_FALSE(IsDynamicMemory(&local));
  EXPECT_FALSE(IsDynamicMemory(&s_static));
  Crt().free(dynamic);
  // 37 is no multiple of 4, 8 or 16, so a comparison in larger steps must still look at the bytes
  // left over at the end.
  unsigned char bytes[37];
  std::memset(bytes, 7, sizeof bytes);
  struct Case {
    unsigned long size;
    int at;
    bool filled;
  } const cases[] = {{0, -1, true},   {37, -1, true},  {37, 0, false}, {37, 15, false},
                     {37, 16, false}, {37, 36, false}, {36, 36, true}, {16, 16, true}};
  for (Case const& c : cases) {
    unsigned char copy[37];
    std::memcpy(copy, bytes, sizeof copy);
    // at is the index of the one byte that differs, or -1 for none. In {36, 36, true} it lies just
    // behind the compared range and must not matter.
    if (c.at >= 0) {
      copy[c.at] = 8;
    }
    EXPECT_EQ(IsMemoryFilledWith(copy, c.size, 7) != 0, c.filled) << c.size << " " << c.at;
  }
}
