/*
 * Checks the page-aligned allocators against the real system: which size a request is rounded to,
 * when a freed block is handed out again, and what the direct page calls return. The cache is
 * shared by the whole process, so the tests that count cached blocks clear it around their work.
 */
#include "foundation/memory/TMemoryBlock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

TEST(PageCache, BlocksComeInTenSizesAndAreReused) {
  // Each row pairs a request with the size it must yield: 5000 gives 8192 and 70000 gives 98304,
  // while 300000 comes back unrounded.
  struct Case {
    unsigned long asked;
    unsigned long given;
  } const cases[] = {{1, 4096},        {4096, 4096},     {5000, 8192},     {12288, 12288},
                     {20000, 24576},   {30000, 36864},   {65536, 65536},   {70000, 98304},
                     {131072, 131072}, {150000, 196608}, {294912, 294912}, {300000, 300000}};
  for (Case const& c : cases) {
    TMemoryBlock block = AllocCachedPageAlignedMemory(c.asked, true);
    ASSERT_FALSE(block.IsEmpty());
    EXPECT_EQ(block.size, c.given);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.pointer) % GetSystemPageSize(), 0u);
    static_cast<char*>(block.pointer)[block.size - 1] = 1;
    // Freeing empties the block object, so the address is kept here for the comparison below.
    void* const pointer = block.pointer;
    FreeCachedPageAlignedMemory(block);
    EXPECT_TRUE(block.IsEmpty());
    TMemoryBlock again = AllocCachedPageAlignedMemory(c.asked, true);
    // Only the 300000 row gets in here; 294912 is also unrounded but not above the limit, so it
    // must be reused.
    if (c.given == c.asked && c.asked > 294912) {
      // Never cached: the block went back to the system.
      MEMORY_BASIC_INFORMATION info;
      VirtualQuery(pointer, &info, sizeof info);
      // The new allocation may happen to land on the old address; if not, the old range must be
      // free.
      EXPECT_TRUE(again.pointer == pointer || info.State == MEM_FREE);
    } else {
      EXPECT_EQ(again.pointer, pointer) << c.asked;
    }
    FreeCachedPageAlignedMemory(again);
  }
  ClearAllCachedPageAlignedMemory(false);
  EXPECT_EQ(GetPageCacheCount(8192), 0);
}

TEST(PageCache, ExistingBlocksOnlyWhenMoreThanHalfAreCached) {
  ClearAllCachedPageAlignedMemory(false);
  unsigned long const size = 36864;
  TMemoryBlock blocks[4];
  for (TMemoryBlock& b : blocks) {
    b = AllocCachedPageAlignedMemory(size, false);
    ASSERT_FALSE(b.IsEmpty());
  }
  long const made = GetPageCacheMadeCount(size);
  EXPECT_GE(made, 4);
  // Given back one by one: a cached block is handed out only while more than
  // half of the blocks made are cached, and then the most recent one.
  for (int k = 1; k <= 4; ++k) {
    void* const newest = blocks[k - 1].pointer;
    FreeCachedPageAlignedMemory(blocks[k - 1]);
    EXPECT_TRUE(AllocExistingCachedPageAlignedMemory(size, 1).IsEmpty());
    TMemoryBlock some = AllocExistingCachedPageAlignedMemory(size, -1);
    // With made at 4, k = 1 and 2 yield nothing, as 2 and 4 do not exceed 4, while k = 3 and 4
    // yield the newest block. Returning it restores the count to k for the next round.
    if (2 * k > made) {
      EXPECT_EQ(some.pointer, newest) << k;
      EXPECT_EQ(GetPageCacheCount(size), k - 1);
      FreeCachedPageAlignedMemory(some);
    } else {
      EXPECT_TRUE(some.IsEmpty()) << k;
    }
    EXPECT_EQ(GetPageCacheCount(size), k);
  }
  EXPECT_EQ(GetPageCacheMadeCount(size), made);
  EXPECT_TRUE(AllocExistingCachedPageAlignedMemory(400000, -1).IsEmpty());
  EXPECT_TRUE(AllocExistingCachedPageAlignedMemory(400000, 1).IsEmpty());
  ClearAllCachedPageAlignedMemory(true);
  EXPECT_EQ(GetPageCacheCount(size), 0);
}

TEST(PageAlignedMemory, DirectPages) {
  void* plain = AllocPageAlignedMemory(10000, false);
  ASSERT_NE(plain, nullptr);
  static_cast<char*>(plain)[9999] = 1;
  FreePageAlignedMemory(plain);
  FreePageAlignedMemory(nullptr);
  for (long flags : {0L, 0x2L, 0x20L}) {
    char* pages = static_cast<char*>(AllocDirectMemoryPages(5000, flags));
    ASSERT_NE(pages, nullptr) << flags;
    // Rounded up to whole pages: the second page is there.
    pages[GetSystemPageSize() * 2 - 1] = 1;
    EXPECT_EQ(pages[0], 0);
    FreeDirectMemoryPages(pages);
  }
  EXPECT_GE(GetSystemAllocationGranularity(), GetSystemPageSize());
}
