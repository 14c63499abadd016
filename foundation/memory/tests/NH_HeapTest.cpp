/*
 * Exercises NH_Heap and NH_HeapOneSize through their public calls: sizes and alignment, growing
 * and shrinking, walks over the blocks in use, reuse of emptied memory, thread caches and frees
 * across threads. Blocks of up to 1016 bytes are small blocks carved from page sets, larger ones
 * are alt blocks, and the tests pick their sizes to land on one side or the other. Several checks
 * read the layout from addresses: clearing the low 16 bits gives a block's 64 KB region, and
 * IsDynamicMemory tells whether an address still belongs to a heap. The refused-free count, the
 * named heaps and the per-thread default heap outlast a single test, so the tests compare with an
 * earlier value or restore what they changed.
 */
#include "foundation/memory/NH_Heap.h"
#include "foundation/memory/NH_HeapSwitcher.h"
#include "foundation/memory/VirtualMemory.h"
#include "foundation/memory/tests/NewHeapTestDll.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

#ifdef _WIN64
// The alignment demanded of a block of any size, down to zero bytes; it depends on the target.
std::uintptr_t const kAlignment = 16;
#else
std::uintptr_t const kAlignment = 8;
#endif

// Turns a pointer into a number so that tests can take remainders and mask off the offset within a
// 64 KB region.
std::uintptr_t Address(void const* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

} // namespace

// The cases sit on both sides of the limit: 1016 bytes is still a small block, 1017 is already an
// alt block. A request for 0 bytes must give a real block whose recorded size is 0.
TEST(NH_Heap, SmallAndAltBlocksMeetAt1016Bytes) {
  NH_Heap heap(NH_MULTITHREADED, "test");
  struct Case {
    unsigned long size;
    bool alt;
  } const cases[] = {{0, false},    {1, false},   {8, false},   {100, false},
                     {1016, false}, {1017, true}, {5000, true}, {300000, true}};
  for (Case const& c : cases) {
    void* block = heap.AllocMem(c.size);
    ASSERT_NE(block, nullptr) << c.size;
    EXPECT_EQ(NH_Heap::IsAltBlock(block), c.alt) << c.size;
    EXPECT_EQ(heap.GetBlockSize(block), c.size);
    EXPECT_EQ(Address(block) % kAlignment, 0u) << c.size;
    EXPECT_TRUE(IsDynamicMemory(block));
    // Writes the full requested size, so that a block with less room than asked for would damage
    // its neighbour or the heap's own records before the free below.
    std::memset(block, 0x5A, c.size);
    NH_Heap::FreeMem(block);
  }
  // Freeing null must be accepted and do nothing; other tests here rely on it.
  NH_Heap::FreeMem(nullptr);
}

// A second free leaves the free list whole, so that the block is handed out
// once, and is counted, whether the free reaches the heap or a thread cache.
TEST(NH_Heap, ASecondFreeIsRefusedAndCounted) {
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "with thread caches" : "without thread caches");
    NH_Heap heap(NH_MULTITHREADED, nullptr);
    if (cached)
      heap.KeepThreadCaches();
    void* const a = heap.AllocMem(40);
    // The counter is static and shared by the heaps of the process, so the test measures the
    // change from this value and not from zero.
    long const before = NH_Heap::GetRefusedFreeCount();
    NH_Heap::FreeMem(a);
    EXPECT_EQ(NH_Heap::GetRefusedFreeCount(), before);
    NH_Heap::FreeMem(a);
    EXPECT_EQ(NH_Heap::GetRefusedFreeCount(), before + 1);
    // Had the second free linked the block into a free list twice, these two requests of the same
    // size would both get its address.
    void* const b = heap.AllocMem(40);
    void* const c = heap.AllocMem(40);
    EXPECT_NE(b, c);
    NH_Heap::FreeMem(b);
    NH_Heap::FreeMem(c);
    // The frees of b and c are first frees of blocks handed out anew, one of which may have a's
    // old address, so they must not count as refused.
    EXPECT_EQ(NH_Heap::GetRefusedFreeCount(), before + 1);
  }
}

// Realloc's last argument asks for zero-filling of the added bytes. Resizing within a size class
// only changes the recorded size; leaving the class moves the block and copies as many bytes as
// were recorded.
TEST(NH_Heap, ReallocKeepsSmallBlocksInPlaceWithinTheirClass) {
  NH_Heap heap(0, nullptr);
  char* block = static_cast<char*>(heap.AllocMem(20));
  std::memcpy(block, "0123456789abcdefghij", 20);
  // 20 bytes take the class of 24 (room for 24 on every target).
  EXPECT_EQ(heap.Realloc(block, 24, 0), block);
  EXPECT_EQ(heap.GetBlockSize(block), 24u);
  EXPECT_EQ(heap.Realloc(block, 4, 0), block);
  EXPECT_EQ(heap.GetBlockSize(block), 4u);
  char* moved = static_cast<char*>(heap.Realloc(block, 500, 1));
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, block);
  EXPECT_EQ(std::memcmp(moved, "0123", 4), 0);
  // The block was recorded as 4 bytes long when it moved, so only "0123" is carried over. The
  // other 500 - 4 = 496 bytes must be zero, and the old bytes from "4" on must not show up.
  EXPECT_TRUE(IsMemoryFilledWith(moved + 4, 496, 0));
  NH_Heap::Free(moved);
}

// The heap's flag alone must give the clearing, so Realloc is called with 0 as its last argument
// throughout. The sizes 16 and 1000 start as small blocks and 4000 as an alt block; adding 3000
// makes alt blocks of them all.
TEST(NH_Heap, ZeroFillHeapClearsEveryAllocationAndGrowth) {
  NH_Heap heap(NH_ZERO_FILL, nullptr);
  for (unsigned long size : {16ul, 1000ul, 4000ul}) {
    char* block = static_cast<char*>(heap.AllocMem(size));
    EXPECT_TRUE(IsMemoryFilledWith(block, size, 0));
    // Dirties the block before it is freed, so that the next block of this size shows zeros only
    // if the heap clears reused memory and does not rely on fresh pages.
    std::memset(block, 0xEE, size);
    NH_Heap::FreeMem(block);
    block = static_cast<char*>(heap.AllocMem(size));
    EXPECT_TRUE(IsMemoryFilledWith(block, size, 0)) << "reused block of " << size;
    std::memset(block, 0xEE, size);
    char* grown = static_cast<char*>(heap.Realloc(block, size + 3000, 0));
    EXPECT_TRUE(IsMemoryFilledWith(grown, size, 0xEE));
    EXPECT_TRUE(IsMemoryFilledWith(grown + size, 3000, 0));
    // Shrunk and grown again within the same chunk or class.
    std::memset(grown, 0xEE, size + 3000);
    // The shrink leaves 0xEE bytes behind the new end. Growing by 8 brings the first of them back
    // into the block, and they must have been cleared by then.
    grown = static_cast<char*>(heap.Realloc(grown, size, 0));
    grown = static_cast<char*>(heap.Realloc(grown, size + 8, 0));
    EXPECT_TRUE(IsMemoryFilledWith(grown + size, 8, 0)) << size;
    NH_Heap::FreeMem(grown);
  }
}

// 250 blocks of 1000 bytes are 250000 bytes, more than three regions of 65536, so at least four
// page sets are made. A page set is given up when its last block is freed, except for the newest,
// which stays ready for the next request.
TEST(NH_Heap, EmptyOlderPageSetIsReleasedNewestIsKept) {
  NH_Heap heap(0, nullptr);
  std::vector<void*> blocks;
  // Several regions' worth of 1000-byte blocks.
  for (int i = 0; i < 250; ++i) {
    blocks.push_back(heap.AllocMem(1000));
  }
  void* first = blocks.front();
  void* last = blocks.back();
  std::uintptr_t const mask = ~static_cast<std::uintptr_t>(0xFFFF);
  // Without this the test would prove nothing: the first and last block must lie in different
  // regions for one to be released and the other kept.
  ASSERT_NE(Address(first) & mask, Address(last) & mask);
  for (void* block : blocks) {
    NH_Heap::FreeMem(block);
  }
  // The addresses are only looked up from here on; the memory behind first is no longer the heap's
  // and must not be read.
  EXPECT_FALSE(IsDynamicMemory(first));
  EXPECT_TRUE(IsDynamicMemory(last));
  // The kept page set serves again.
  void* again = heap.AllocMem(1000);
  EXPECT_EQ(Address(again) & mask, Address(last) & mask);
  NH_Heap::FreeMem(again);
}

// The first heap lives in an inner scope, so that its destructor has run before the second heap
// asks for its first page set.
TEST(NH_Heap, EmptiedRegionsServeTheNextPageSets) {
  std::uintptr_t const mask = ~static_cast<std::uintptr_t>(0xFFFF);
  std::vector<std::uintptr_t> regions;
  {
    NH_Heap heap(0, nullptr);
    std::vector<void*> blocks;
    for (int i = 0; i < 250; ++i) {
      blocks.push_back(heap.AllocMem(1000));
      // Leaves a pattern that marks the pages as used before; the second heap's block is
      // recognised by it.
      std::memset(blocks.back(), 0x5A, 1000);
      std::uintptr_t const region = Address(blocks.back()) & mask;
      // Records a region once, however many blocks lie in it, because the check below only asks
      // whether the new block's region is among them.
      if (std::find(regions.begin(), regions.end(), region) == regions.end()) {
        regions.push_back(region);
      }
    }
    for (void* block : blocks) {
      NH_Heap::FreeMem(block);
    }
  }
  // The regions were given up (no longer the heaps' own) but kept: a new
  // heap's first block lies in one of them, its bytes behind the free-list
  // links still those of the old block, where fresh pages would be zero.
  NH_Heap heap(0, nullptr);
  char* block = static_cast<char*>(heap.AllocMem(1000));
  EXPECT_NE(std::find(regions.begin(), regions.end(), Address(block) & mask), regions.end());
  EXPECT_TRUE(IsDynamicMemory(block));
  // The first 16 bytes are left out because a free-list link may have overwritten them, which
  // leaves 1000 - 16 = 984 bytes to compare.
  EXPECT_TRUE(IsMemoryFilledWith(block + 16, 984, 0x5A));
  NH_Heap::FreeMem(block);
}

TEST(NH_Heap, FullPageSetHandsItsTailToSmallerClasses) {
  NH_Heap heap(0, nullptr);
  std::uintptr_t const mask = ~static_cast<std::uintptr_t>(0xFFFF);
  std::vector<void*> blocks;
  blocks.push_back(heap.AllocMem(1000));
  std::uintptr_t const firstRegion = Address(blocks[0]) & mask;
  // Allocates until a block lands outside the first region. At that point the first region has no
  // room for another 1000 bytes, and the last block is alone in the second region.
  while ((Address(blocks.back()) & mask) == firstRegion) {
    blocks.push_back(heap.AllocMem(1000));
  }
  // The rest of the full region (992 bytes on both targets) became free blocks
  // of the largest classes that fit; the class of 960 bytes is one of them.
  void* small = heap.AllocMem(960);
  EXPECT_EQ(Address(small) & mask, firstRegion);
  blocks.push_back(small);
  int count = 0;
  heap.ForEach([](void*, void* n) { ++*static_cast<int*>(n); }, &count);
  // The walk must report exactly the blocks handed out. The other free pieces cut from the tail of
  // the first region are not in use and must not be counted.
  EXPECT_EQ(count, static_cast<int>(blocks.size()));
  for (void* block : blocks) {
    NH_Heap::FreeMem(block);
  }
  count = 0;
  heap.ForEach([](void*, void* n) { ++*static_cast<int*>(n); }, &count);
  EXPECT_EQ(count, 0);
  // The newest region, now empty, is carved again from its start.
  void* again = heap.AllocMem(1000);
  // Both regions are empty now, but the first one is older and was given up, so the new block must
  // come from elsewhere.
  EXPECT_NE(Address(again) & mask, firstRegion);
  EXPECT_TRUE(IsDynamicMemory(again));
  NH_Heap::FreeMem(again);
}

// Frees three adjacent alt blocks in all six orders, so that a chunk is joined with a free
// neighbour before it, behind it, and on both sides. Each order gets a heap of its own to start
// from the same layout.
TEST(NH_Heap, FreedBigNeighboursJoinInAnyOrder) {
  int const orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (auto const& order : orders) {
    NH_Heap heap(0, nullptr);
    char* blocks[3];
    for (char*& block : blocks) {
      block = static_cast<char*>(heap.AllocMem(3000));
    }
    // The rest relies on the blocks lying in the order they were made, one behind the other.
    ASSERT_LT(blocks[0], blocks[1]);
    ASSERT_LT(blocks[1], blocks[2]);
    for (int i : order) {
      NH_Heap::FreeMem(blocks[i]);
    }
    // One free chunk from the first block on: a block of all three lands there.
    void* whole = heap.AllocMem(9000);
    // Three times 3000 is 9000, which fits at the first block's address only if the three chunks
    // became one. With a join missed, the block would have to lie further on.
    EXPECT_EQ(whole, blocks[0]) << order[0] << order[1] << order[2];
    NH_Heap::FreeMem(whole);
  }
}

// Follows one alt block through three cases: growth in place while nothing lies behind it, a move
// once another block does, and a shrink that keeps the address.
TEST(NH_Heap, BigBlocksGrowInPlaceOrMoveWithTheirContents) {
  NH_Heap heap(0, nullptr);
  char* a = static_cast<char*>(heap.AllocMem(2000));
  std::memset(a, 'a', 2000);
  // The last chunk of the page set grows into the committed rest and beyond.
  char* grown = static_cast<char*>(heap.Realloc(a, 100000, 0));
  EXPECT_EQ(grown, a);
  EXPECT_TRUE(IsMemoryFilledWith(grown, 2000, 'a'));
  char* b = static_cast<char*>(heap.AllocMem(2000));
  std::memset(b, 'b', 2000);
  // a cannot grow past b any more: it moves, contents kept, b untouched.
  char* moved = static_cast<char*>(heap.Realloc(grown, 200000, 0));
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, grown);
  EXPECT_TRUE(IsMemoryFilledWith(moved, 2000, 'a'));
  EXPECT_TRUE(IsMemoryFilledWith(b, 2000, 'b'));
  // Shrinking never moves.
  EXPECT_EQ(heap.Realloc(moved, 1500, 0), moved);
  EXPECT_EQ(heap.GetBlockSize(moved), 1500u);
  int count = 0;
  heap.ForEach([](void*, void* n) { ++*static_cast<int*>(n); }, &count);
  // Only moved and b are in use. The place that a left behind must not be reported as a block.
  EXPECT_EQ(count, 2);
  NH_Heap::FreeMem(moved);
  NH_Heap::FreeMem(b);
}

// A big block that has to move gets a page set with spare room, so that repeated growth does not
// copy megabytes each time. Here 5 MB are asked for, and 9 MB, less than twice that, must still
// fit in place.
TEST(NH_Heap, BigBlockThatMovesGetsRoomToGrowInPlace) {
  NH_Heap heap(0, nullptr);
  unsigned long const mb = 1024 * 1024;
  char* a = static_cast<char*>(heap.AllocMem(3 * mb));
  std::memset(a, 'a', 3 * mb);
  // b lands behind a in a's page set, so a cannot grow where it is.
  void* b = heap.AllocMem(2000);
  char* moved = static_cast<char*>(heap.Realloc(a, 5 * mb, 0));
  ASSERT_NE(moved, nullptr);
  EXPECT_NE(moved, a);
  // Its new page set has room for it to grow in place to twice that size.
  EXPECT_EQ(heap.Realloc(moved, 9 * mb, 0), moved);
  // Only the first 3 MB were ever written; what the two growths added was not asked to be zero, so
  // it is not checked.
  EXPECT_TRUE(IsMemoryFilledWith(moved, 3 * mb, 'a'));
  NH_Heap::FreeMem(moved);
  NH_Heap::FreeMem(b);
}

TEST(NH_Heap, EmptiedBigPageSetsServeTheNextOnes) {
  unsigned long const size = 5 * 1024 * 1024 + 512 * 1024;
  void* old = nullptr;
  {
    NH_Heap heap(0, nullptr);
    old = heap.AllocMem(size);
    std::memset(old, 0x5A, size);
    NH_Heap::FreeMem(old);
    // This was the only block in its page set, so the free gives the set up at once, while the
    // heap itself is still alive.
    EXPECT_FALSE(IsDynamicMemory(old));
  }
  // The page set was kept: the new block is where the old one was, its bytes
  // still the old ones, where fresh pages would be zero.
  NH_Heap heap(0, nullptr);
  char* block = static_cast<char*>(heap.AllocMem(size));
  EXPECT_EQ(block, old);
  EXPECT_TRUE(IsDynamicMemory(block));
  EXPECT_TRUE(IsMemoryFilledWith(block, 1024 * 1024, 0x5A));
  NH_Heap::FreeMem(block);
}

// AllocWithReserve takes the address space to reserve, the size to start with and the zero-fill
// flag. The block grows without moving inside its reservation, and a request beyond it fails
// instead of moving the block.
TEST(NH_Heap, ReserveBlocksGrowInPlaceUpToTheirReservation) {
  NH_Heap heap(NH_NO_NEW_HANDLER, nullptr);
  int handled = 0;
  // The handler is a plain function pointer, so its lambda cannot capture the local counter and
  // reaches it through this static pointer.
  static int* s_handled;
  s_handled = &handled;
  heap.SetNewHandler([]() {
    ++*s_handled;
    return 0;
  });
  char* block = static_cast<char*>(heap.AllocWithReserve(1 << 20, 100, 0));
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(NH_Heap::IsAltBlock(block));
  EXPECT_TRUE(IsMemoryFilledWith(block, 100, 0));
  std::memset(block, 'r', 100);
  // Grows from 100 bytes to the full reservation of 1048576. The address must not change, and the
  // last argument 1 asks for zeros in the added part.
  EXPECT_EQ(heap.Realloc(block, 1 << 20, 1), block);
  EXPECT_TRUE(IsMemoryFilledWith(block, 100, 'r'));
  EXPECT_TRUE(IsMemoryFilledWith(block + 100, (1 << 20) - 100, 0));
  EXPECT_EQ(heap.Realloc(block, 10, 0), block);
  EXPECT_EQ(handled, 0);
  // Asks for 131072 bytes more than was reserved. The handler runs once and returns 0, so Realloc
  // gives up with null, and the block keeps its address, its size of 10 and its contents.
  EXPECT_EQ(heap.Realloc(block, (1 << 20) + 65536 * 2, 0), nullptr);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(heap.GetBlockSize(block), 10u);
  EXPECT_TRUE(IsMemoryFilledWith(block, 10, 'r'));
  NH_Heap::FreeMem(block);
  EXPECT_FALSE(IsDynamicMemory(block));
}

// A block that cannot outgrow its reservation of 4096 bytes serves to provoke failures. The first
// failure uses up the emergency reserve and reports it through the callback; the second finds none
// left, so the callback count stays at 1.
TEST(NH_Heap, EmergencyReserveIsSpentBeforeTheHandler) {
  NH_Heap heap(NH_NO_NEW_HANDLER, nullptr);
  static int s_callbacks;
  // The static keeps its value when the tests are repeated in one process, so it is reset by hand.
  s_callbacks = 0;
  ASSERT_EQ(heap.SetEmergencyReserve(8192, []() { ++s_callbacks; }), 1);
  void* block = heap.AllocWithReserve(4096, 100, 0);
  EXPECT_EQ(heap.Realloc(block, 1 << 20, 0), nullptr);
  EXPECT_EQ(s_callbacks, 1);
  EXPECT_EQ(heap.Realloc(block, 1 << 20, 0), nullptr);
  EXPECT_EQ(s_callbacks, 1);
  NH_Heap::FreeMem(block);
}

// Runs a block through the editing calls. Their results replace the old pointer, as an edit may
// move the block; an edit of zero bytes returns the same block.
TEST(NH_Heap, BlockEditing) {
  NH_Heap heap(0, nullptr);
  // Takes the length from the heap and not from a terminator, so that zero bytes inside or at the
  // end of a block take part in the comparison.
  auto text = [&heap](void* block) {
    return std::string(static_cast<char*>(block), heap.GetBlockSize(block));
  };
  void* block = heap.StoreData("hello", 5);
  EXPECT_EQ(text(block), "hello");
  block = heap.Append(block, " world", 6);
  EXPECT_EQ(text(block), "hello world");
  block = heap.Prepend(block, ">", 1);
  EXPECT_EQ(text(block), ">hello world");
  // A null source inserts zero bytes: ">hello" is 6 characters long, so two zeros go in behind it
  // and the 12 bytes become 14.
  block = heap.Insert(block, 6, nullptr, 2);
  EXPECT_EQ(text(block), std::string(">hello\0\0 world", 14));
  block = heap.Cut(block, 6, 2);
  EXPECT_EQ(text(block), ">hello world");
  EXPECT_EQ(heap.Cut(block, 3, 0), block);
  // Trim keeps 5 bytes from offset 1 on, which drops the ">" in front and " world" behind.
  block = heap.Trim(block, 1, 5);
  EXPECT_EQ(text(block), "hello");
  EXPECT_EQ(heap.ExpandBy(block, 0, 0), block);
  block = heap.ExpandBy(block, 3, 1);
  EXPECT_EQ(text(block), std::string("hello\0\0\0", 8));
  void* copy = heap.Clone(block);
  EXPECT_NE(copy, block);
  EXPECT_EQ(text(copy), text(block));
  char* s = static_cast<char*>(heap.StoreString("abcdef", 3));
  EXPECT_STREQ(s, "abc");
  // A length of -1 takes the string up to its terminator. The block then holds 6 characters and
  // the terminator, 7 bytes.
  char* t = static_cast<char*>(heap.StoreString("abcdef", -1));
  EXPECT_STREQ(t, "abcdef");
  EXPECT_EQ(heap.GetBlockSize(t), 7u);
  void* raw = heap.StoreData(nullptr, 4);
  EXPECT_EQ(heap.GetBlockSize(raw), 4u);
  // The product is 2^32 + 65536, which in 32 bits would wrap to 65536. The call must return null
  // and not a block far smaller than the array.
  EXPECT_EQ(heap.AllocArray(0x10000, 0x10001, 0), nullptr);
  void* array = heap.AllocArray(10, 12, 1);
  EXPECT_TRUE(IsMemoryFilledWith(array, 120, 0));
  for (void* b : {block, copy, static_cast<void*>(s), static_cast<void*>(t), raw, array}) {
    NH_Heap::FreeMem(b);
  }
}

// A walk must have read on safely when the callee frees the visited block, the block that would
// come next, or the last block of a page set. 300 blocks of 900 bytes are 270000 bytes, which
// takes more than four regions.
TEST(NH_Heap, AWalkSurvivesACalleeThatFreesBlocksAndEmptiesPageSets) {
  NH_Heap heap(0, nullptr);
  struct Walk {
    std::vector<void*> small;
    std::vector<void*> alts; // newest first
    std::vector<void*> seen;
  } walk;
  // Several page sets of small blocks, then alt blocks of both kinds.
  for (int i = 0; i < 300; ++i) {
    walk.small.push_back(heap.AllocMem(900));
  }
  for (int i = 0; i < 6; ++i) {
    // Inserting at the front keeps the list newest first, the order in which the walk meets alt
    // blocks. Blocks 0 and 3 have their own reservation, the others are ordinary alt blocks.
    walk.alts.insert(walk.alts.begin(),
                     i % 3 == 0 ? heap.AllocWithReserve(1 << 20, 3000, 0) : heap.AllocMem(3000));
  }
  // Each visited block is freed; an alt block takes the next one with it.
  heap.ForEach(
      [](void* b, void* v) {
        Walk& w = *static_cast<Walk*>(v);
        w.seen.push_back(b);
        auto it = std::find(w.alts.begin(), w.alts.end(), b);
        // The element behind the visited one is the alt block the walk would reach next. It is
        // freed first, so a walk that had noted its successor before the call would step into
        // freed memory.
        if (it != w.alts.end() && it + 1 != w.alts.end()) {
          NH_Heap::FreeMem(*(it + 1));
          w.alts.erase(it + 1);
        }
        NH_Heap::FreeMem(b);
      },
      &walk);
  // Every small block once (page sets come newest first), then the alt blocks
  // the callee left, newest first.
  std::vector<void*> seenSmall(walk.seen.begin(), walk.seen.end() - 3);
  // Page sets are visited newest first, so the order differs from that of allocation. Sorted lists
  // still show a block that was missed or visited twice.
  std::sort(seenSmall.begin(), seenSmall.end());
  std::sort(walk.small.begin(), walk.small.end());
  EXPECT_EQ(seenSmall, walk.small);
  // With the blocks numbered 0 to 5, the walk visits 5 and frees 4, visits 3 and frees 2, visits 1
  // and frees 0. That leaves 5, 3 and 1 both seen and listed.
  EXPECT_EQ(std::vector<void*>(walk.seen.end() - 3, walk.seen.end()), walk.alts);
  EXPECT_EQ(walk.alts.size(), 3u);
  int count = 0;
  heap.ForEach([](void*, void* n) { ++*static_cast<int*>(n); }, &count);
  EXPECT_EQ(count, 0);
  void* again = heap.AllocMem(900);
  ASSERT_NE(again, nullptr);
  NH_Heap::FreeMem(again);
}

// The callee clears the whole heap on the first visit. The walk must notice that its place is gone
// and stop after that one visit, although 100 blocks were in use, and the heap must go on working.
TEST(NH_Heap, ClearingTheHeapFromItsWalkEndsTheWalk) {
  NH_Heap heap(0, nullptr);
  for (int i = 0; i < 100; ++i) {
    heap.AllocMem(i % 2 == 0 ? 500 : 4000);
  }
  struct Walk {
    NH_Heap* heap;
    int visits;
  } walk{&heap, 0};
  heap.ForEach(
      [](void*, void* v) {
        Walk& w = *static_cast<Walk*>(v);
        ++w.visits;
        w.heap->Clear();
      },
      &walk);
  EXPECT_EQ(walk.visits, 1);
  void* block = heap.AllocMem(500);
  ASSERT_NE(block, nullptr);
  int count = 0;
  heap.ForEach([](void*, void* n) { ++*static_cast<int*>(n); }, &count);
  EXPECT_EQ(count, 1);
}

// Small blocks come first, whatever the order in which both kinds were made, and the freed s2 is
// skipped. The small ones follow their place in the page set, the alt blocks run from newest to
// oldest.
TEST(NH_Heap, ForEachVisitsSmallBlocksInCarvingOrderThenAltBlocksNewestFirst) {
  NH_Heap heap(0, nullptr);
  void* s1 = heap.AllocMem(10);
  void* a1 = heap.AllocMem(2000);
  void* s2 = heap.AllocMem(300);
  void* s3 = heap.AllocMem(10);
  void* a2 = heap.AllocMem(5000);
  NH_Heap::FreeMem(s2);
  std::vector<void*> seen;
  heap.ForEach([](void* b, void* v) { static_cast<std::vector<void*>*>(v)->push_back(b); }, &seen);
  EXPECT_EQ(seen, (std::vector<void*>{s1, s3, a2, a1}));
  void* found = heap.FindFirstThat(
      [](void* b, void* h) { return static_cast<NH_Heap*>(h)->GetBlockSize(b) > 1000 ? 1 : 0; },
      &heap);
  // Both alt blocks are larger than 1000 bytes; a2 is returned because the search stops at the
  // first match and meets the newer block first.
  EXPECT_EQ(found, a2);
  EXPECT_EQ(heap.FindFirstThat([](void*, void*) { return 0; }, nullptr), nullptr);
}

// The three pointers are declared outside the scope so that their addresses can still be looked up
// after the heap is gone; they are not read through.
TEST(NH_Heap, ClearFreesEverythingAndDestroyedHeapsReleaseTheirRegions) {
  void* small;
  void* big;
  void* reserve;
  {
    NH_Heap heap(NH_MULTITHREADED, nullptr);
    small = heap.AllocMem(10);
    big = heap.AllocMem(50000);
    reserve = heap.AllocWithReserve(100000, 10, 0);
    heap.Clear();
    EXPECT_FALSE(IsDynamicMemory(small));
    EXPECT_FALSE(IsDynamicMemory(big));
    EXPECT_FALSE(IsDynamicMemory(reserve));
    small = heap.AllocMem(10);
    big = heap.AllocMem(50000);
    EXPECT_TRUE(IsDynamicMemory(small));
  }
  EXPECT_FALSE(IsDynamicMemory(small));
  EXPECT_FALSE(IsDynamicMemory(big));
}

TEST(NH_Heap, BypassFreeingKeepsTheHeapsBlocks) {
  NH_Heap heap(0, nullptr);
  void* block = heap.AllocMem(40);
  BypassFreeing(&heap);
  NH_Heap::FreeMem(block);
  // The walk compares addresses, with the wanted block passed as the second argument. Finding it
  // shows that the free left the block in use.
  EXPECT_EQ(heap.FindFirstThat([](void* b, void* w) { return b == w ? 1 : 0; }, block), block);
  NH_Heap never(NH_NEVER_FREE, nullptr);
  void* kept = never.AllocMem(40);
  NH_Heap::FreeMem(kept);
  EXPECT_EQ(never.FindFirstThat([](void* b, void* w) { return b == w ? 1 : 0; }, kept), kept);
}

TEST(NH_Heap, StaticHeapUsedBeforeItsConstructorKeepsItsBlocks) {
  NH_Heap& late = TestDllLateHeap();
  char* early = static_cast<char*>(TestDllEarlyBlock());
  ASSERT_NE(early, nullptr);
  EXPECT_STREQ(early, "allocated before ctor");
  EXPECT_EQ(late.GetBlockSize(early), 24u);
  // The constructor asked for neither a lock nor zero-filling, and the heap is
  // a static object.
  EXPECT_EQ(late.GetFlags() & (NH_MULTITHREADED | NH_ZERO_FILL), 0);
  // The top bit of the flags marks a heap that is a static object; heaps made with new do not have
  // it.
  EXPECT_NE(late.GetFlags() & static_cast<long>(0x80000000UL), 0);
  EXPECT_EQ(late.FindFirstThat([](void* b, void* w) { return b == w ? 1 : 0; }, early), early);
}

TEST(NH_Heap, NamedHeapsAreMultithreadedStaticHeaps) {
  for (NH_Heap* heap : {&GetHeapForHeaps(), &GetDefaultHeap(), &GetAh1Heap(), &GetAh2Heap()}) {
    EXPECT_TRUE(heap->IsMultithreaded());
    EXPECT_NE(heap->GetFlags() & static_cast<long>(0x80000000UL), 0);
  }
  NH_Heap* made = new NH_Heap(0, nullptr);
  void* block = made->AllocMem(8);
  // Looks for the heap object itself: new NH_Heap takes its memory from the heap for heaps, so the
  // object is one of that heap's blocks.
  EXPECT_EQ(GetHeapForHeaps().FindFirstThat([](void* b, void* w) { return b == w ? 1 : 0; }, made),
            made);
  EXPECT_EQ(made->GetFlags() & static_cast<long>(0x80000000UL), 0);
  delete made;
  EXPECT_FALSE(IsDynamicMemory(block));
}

TEST(NH_Heap, FindBase2FollowsTheMinimalStandardSequence) {
  // 16807, 282475249, 1622650073, 984943658, 1144108930, 470211272, 101027544
  // modulo 3 pick ah2 (1), ah2, default (2), default, ah2, default, ah1 (0).
  NH_Heap* const expected[] = {&GetAh2Heap(),       &GetAh2Heap(), &NH_Heap::Default(),
                               &NH_Heap::Default(), &GetAh2Heap(), &NH_Heap::Default(),
                               &GetAh1Heap()};
  // Starting from 1, the first value is 1 * 16807 and the second 16807 * 16807 = 282475249. Both
  // leave 1 when divided by 3, so the first two picks are ah2.
  SetFindBase2Seed(1);
  for (NH_Heap* heap : expected) {
    EXPECT_EQ(&FindBase2(), heap);
  }
  SetFindBase2Seed(0);
}

TEST(NH_Heap, DefaultHeapIsPerThreadAndSwitchedForAScope) {
  NH_Heap& before = NH_Heap::Default();
  EXPECT_EQ(&before, &GetDefaultHeap());
  NH_Heap mine(NH_MULTITHREADED, nullptr);
  // The other thread is made and joined outside the switch: the runtime's own
  // records of a thread must not land in a heap that dies with this scope.
  std::atomic<int> step(0);
  // A plain pointer is enough: the thread writes it before storing step 2, and this thread reads
  // it only after loading 2.
  NH_Heap* other = nullptr;
  std::thread thread([&step, &other] {
    while (step.load() != 1) {
      Sleep(1);
    }
    other = &NH_Heap::Default();
    step.store(2);
  });
  {
    NH_HeapSwitcher switcher(mine);
    EXPECT_EQ(&NH_Heap::Default(), &mine);
    // Step 1 tells the thread that the switch is in force here, so its answer shows whether the
    // switch leaked into another thread; step 2 says the answer is there.
    step.store(1);
    while (step.load() != 2) {
      Sleep(1);
    }
    EXPECT_EQ(other, &GetDefaultHeap());
    std::vector<int>* v = new std::vector<int>(100);
    EXPECT_EQ(mine.FindFirstThat([](void* b, void* w) { return b == w ? 1 : 0; }, v), v);
    // Deleted while mine still exists, because both the vector object and its elements were
    // allocated under the switch.
    delete v;
  }
  thread.join();
  EXPECT_EQ(&NH_Heap::Default(), &before);
}

// An empty array of three slots is filled on the first call, and three calls use it up. The fourth
// refills it, so two blocks remain in the slots at the end.
TEST(NH_Heap, SlotReservoirRefillsWhenEmpty) {
  void* slots[3] = {nullptr, nullptr, nullptr};
  std::vector<void*> got;
  for (int i = 0; i < 4; ++i) {
    got.push_back(GetSlotPtr(24, slots, 3));
    ASSERT_NE(got.back(), nullptr);
  }
  std::sort(got.begin(), got.end());
  // After sorting, equal addresses would be neighbours, so unique finds nothing to drop only if no
  // block was handed out twice.
  EXPECT_EQ(std::unique(got.begin(), got.end()), got.end());
  int left = 0;
  for (void* slot : slots) {
    left += slot != nullptr;
    NH_Heap::FreeMem(slot);
  }
  EXPECT_EQ(left, 2);
  for (void* block : got) {
    NH_Heap::FreeMem(block);
  }
}

TEST(NH_Heap, ThreadsAllocateAndFreeAcrossEachOther) {
  std::vector<void*> handed(4000, nullptr);
  auto work = [&handed](int id) {
    std::uint32_t seed = 1234u + static_cast<std::uint32_t>(id);
    // Thread id handles the indices id, id + 4, id + 8 and so on. No two threads touch the same
    // element, so the vector needs no lock, and i % 4 later gives back the fill byte.
    for (int i = id; i < static_cast<int>(handed.size()); i += 4) {
      seed = seed * 1103515245u + 12345u;
      // Every seventh index may ask for up to 19999 bytes and the others for up to 899, which
      // mixes alt blocks in with the small ones.
      std::size_t const size = (seed >> 8) % (i % 7 == 0 ? 20000 : 900);
      char* block =
          static_cast<char*>(NH_Heap::Default().AllocMem(static_cast<unsigned long>(size)));
      std::memset(block, id, size);
      handed[static_cast<std::size_t>(i)] = block;
    }
  };
  std::vector<std::thread> threads;
  for (int id = 0; id < 4; ++id) {
    threads.emplace_back(work, id);
  }
  for (std::thread& t : threads) {
    t.join();
  }
  threads.clear();
  // Freed by other threads than their makers.
  for (int id = 0; id < 4; ++id) {
    threads.emplace_back([&handed, id] {
      // Starts one index further than the thread's own number, so thread 0 frees the blocks filled
      // with 1 and thread 3 those filled with 0.
      for (std::size_t i = static_cast<std::size_t>(id + 1) % 4; i < handed.size(); i += 4) {
        char* block = static_cast<char*>(handed[i]);
        std::size_t const size = NH_Heap::GetBytes(block);
        EXPECT_TRUE(IsMemoryFilledWith(block, static_cast<unsigned long>(size),
                                       static_cast<unsigned char>(i % 4)));
        NH_Heap::FreeMem(block);
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
}

TEST(NH_HeapOneSize, ElementsAreReusedAndEmptyPageSetsReleased) {
  // Elements are rounded up from the requested 10 bytes, and the result depends on the target.
  NH_HeapOneSize heap(10, NH_MULTITHREADED, "one");
#ifdef _WIN64
  EXPECT_EQ(heap.GetElementSize(), 16u);
#else
  EXPECT_EQ(heap.GetElementSize(), 12u);
#endif
  NH_HeapOneSize tiny(1, 0, nullptr);
  EXPECT_GE(tiny.GetElementSize(), 4u);
  // A request larger than the element size cannot be served by such a heap and gives null.
  EXPECT_EQ(tiny.AllocMem(70000), nullptr);
  void* a = heap.Alloc();
  void* b = heap.Alloc();
  EXPECT_NE(a, b);
  NH_HeapOneSize::Free(a);
  // The element freed last is handed out first, so the same address comes back.
  EXPECT_EQ(heap.Alloc(), a);
  std::vector<void*> many;
  for (int i = 0; i < 10000; ++i) {
    many.push_back(heap.Alloc());
  }
  std::uintptr_t const mask = ~static_cast<std::uintptr_t>(0xFFFF);
  ASSERT_NE(Address(many.back()) & mask, Address(a) & mask);
  for (void* e : many) {
    NH_HeapOneSize::FreeMem(e);
  }
  // a and b hold the first page set; the others went back to the system.
  EXPECT_TRUE(IsDynamicMemory(a));
  EXPECT_FALSE(IsDynamicMemory(many.back()));
  NH_HeapOneSize::FreeMem(a);
  NH_HeapOneSize::FreeMem(b);
}

namespace {

// Lists the blocks in use in the order of the walk, so that tests can compare it with the blocks
// they still hold.
std::vector<void*> BlocksInUse(NH_Heap& heap) {
  std::vector<void*> blocks;
  heap.ForEach([](void* b, void* v) { static_cast<std::vector<void*>*>(v)->push_back(b); },
               &blocks);
  return blocks;
}

} // namespace

// A block freed into a thread cache must look free from outside: walks skip it and a second free
// is refused. With a cached twice, c and d would be the same block.
TEST(NH_Heap, ThreadCachedBlocksCountAsFreeForWalksAndSecondFrees) {
  NH_Heap heap(NH_MULTITHREADED, nullptr);
  heap.KeepThreadCaches();
  void* a = heap.AllocMem(20);
  void* b = heap.AllocMem(20);
  NH_Heap::FreeMem(a);
  NH_Heap::FreeMem(a);
  EXPECT_EQ(BlocksInUse(heap), std::vector<void*>{b});
  void* c = heap.AllocMem(20);
  void* d = heap.AllocMem(20);
  EXPECT_NE(c, d);
  EXPECT_NE(c, b);
  EXPECT_NE(d, b);
  for (void* p : {b, c, d}) {
    NH_Heap::FreeMem(p);
  }
  EXPECT_TRUE(BlocksInUse(heap).empty());
}

TEST(NH_Heap, BlocksCachedByAThreadThatEndedAreHandedOutAgain) {
  NH_Heap heap(NH_MULTITHREADED, nullptr);
  heap.KeepThreadCaches();
  void* freed = nullptr;
  std::thread([&] {
    freed = heap.AllocMem(40);
    NH_Heap::FreeMem(freed);
  }).join();
  std::vector<void*> taken;
  bool found = false;
  // The block need not be the first one handed out, as other free blocks of its class may come
  // before it. The blocks taken are held until the end so that the search moves on, and 64 tries
  // bound it.
  for (int i = 0; i < 64 && !found; ++i) {
    taken.push_back(heap.AllocMem(40));
    found = taken.back() == freed;
  }
  EXPECT_TRUE(found);
  for (void* p : taken) {
    NH_Heap::FreeMem(p);
  }
}

// The caches hold blocks whose memory Clear gives up. If they kept them, the next request would
// return an address the heap no longer owns, and the write to it could fault.
TEST(NH_Heap, ClearingAHeapEmptiesTheThreadCaches) {
  NH_Heap heap(NH_MULTITHREADED, nullptr);
  heap.KeepThreadCaches();
  for (int i = 0; i < 10; ++i) {
    NH_Heap::FreeMem(heap.AllocMem(24));
  }
  heap.Clear();
  void* block = heap.AllocMem(24);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0x5A, 24);
  EXPECT_EQ(BlocksInUse(heap), std::vector<void*>{block});
  NH_Heap::FreeMem(block);
}

// Code may allocate between a failed system call and its GetLastError, so neither the allocation
// nor the free may change the value.
TEST(NH_Heap, ThreadCachesLeaveTheLastErrorAlone) {
  NH_Heap heap(NH_MULTITHREADED, nullptr);
  heap.KeepThreadCaches();
  SetLastError(1234);
  void* block = heap.AllocMem(16);
  EXPECT_EQ(GetLastError(), 1234u);
  NH_Heap::FreeMem(block);
  EXPECT_EQ(GetLastError(), 1234u);
}

// Blocks made on one thread and freed on another, in every cached class and
// past the caches' depth: afterwards none is in use and all can be had again.
TEST(NH_Heap, ThreadCachedBlocksMayBeFreedOnAnyThread) {
  NH_Heap heap(NH_MULTITHREADED, nullptr);
  heap.KeepThreadCaches();
  int const kThreads = 4;
  int const kBlocks = 3000;
  std::vector<std::vector<void*>> handed(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&heap, &handed, t] {
      std::vector<void*> mine;
      for (int i = 0; i < kBlocks; ++i) {
        // The sizes run from 1 to 130. As 7 and 130 have no common factor, 130 rounds in a row use
        // each of them once.
        void* p = heap.AllocMem(static_cast<unsigned long>(1 + (i * 7) % 130));
        // Even rounds stay with this thread, odd ones go to another. A thread appends only to its
        // own handed[t], so no lock is needed.
        std::memset(p, t, 1);
        (i % 2 == 0 ? mine : handed[t]).push_back(p);
      }
      for (void* p : mine) {
        NH_Heap::FreeMem(p);
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }
  // Half of the 4 * 3000 blocks were freed by their makers, so 6000 must remain, whether the freed
  // ones went back to the heap or into a cache.
  EXPECT_EQ(BlocksInUse(heap).size(), static_cast<std::size_t>(kThreads * kBlocks / 2));
  std::thread([&handed] {
    for (auto& blocks : handed) {
      for (void* p : blocks) {
        NH_Heap::FreeMem(p);
      }
    }
  }).join();
  EXPECT_TRUE(BlocksInUse(heap).empty());
}
