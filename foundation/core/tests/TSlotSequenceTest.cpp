/*
 * Exercises an untyped sequence of fixed-size slots and the typed array TArray. Most tests build
 * an integer sequence with one helper, change it, and read it back as a vector with another, so
 * contents can be compared whole. Capacity is checked apart from the count, since single additions
 * grow by a step and bulk additions grow exactly. The array tests use reference counts to show
 * that elements are really constructed and destroyed.
 */
#include "foundation/core/TSlotSequence.h"
#include "foundation/core/TArray.h"
#include "foundation/memory/NH_Heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace {

TSlotSequence IntSequence(std::vector<int> const& values, int step = 20) {
  TSlotSequence s(sizeof(int), 0, step, true, nullptr, nullptr);
  for (int v : values) {
    s.InsertSlot(&v, s.GetCount());
  }
  return s;
}

std::vector<int> Ints(TSlotSequence const& s) {
  std::vector<int> values(static_cast<size_t>(s.GetCount()));
  // An empty sequence may own no memory, so its slot pointer is not handed to memcpy.
  if (!values.empty()) {
    std::memcpy(values.data(), s.GetFirstSlot(), values.size() * sizeof(int));
  }
  return values;
}

// Compares instead of subtracting, because a difference such as INT_MAX - (-1) would overflow.
int CompareInts(void const* a, void const* b) {
  int const x = *static_cast<int const*>(a);
  int const y = *static_cast<int const*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

TEST(TSlotSequence, GrowsOneSlotByStepAndInBulkExactly) {
  TSlotSequence s(sizeof(int), 5, 20, true, nullptr, nullptr);
  // Construction reserves nothing, and the first addition then allocates one step of 20 slots; the
  // 21st addition adds another step, making 40.
  EXPECT_FALSE(s.HasAllocatedMemory());
  EXPECT_EQ(s.GetHeap(), &NH_Heap::Default());
  s.AppendSlot();
  EXPECT_EQ(s.GetNumSlots(), 20);
  for (int i = 1; i < 21; ++i) {
    s.AppendSlot();
  }
  EXPECT_EQ(s.GetNumSlots(), 40);
  TSlotSequence more =
      IntSequence({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21});
  s.Append(more);
  EXPECT_EQ(s.GetCount(), 42);
  // 21 + 21 slots exceed the 40 available, and a bulk append allocates exactly the 42 needed, not
  // a further step.
  EXPECT_EQ(s.GetNumSlots(), 42);
  // The argument is the total wanted, not an increment, so a smaller value such as 0 changes
  // nothing.
  s.AllocateBusySlots(50);
  EXPECT_EQ(s.GetCount(), 50);
  EXPECT_EQ(s.GetNumSlots(), 50);
  s.AllocateBusySlots(0);
  EXPECT_EQ(s.GetCount(), 50);
}

TEST(TSlotSequence, OptimizeSizeShrinksAndAppendGrowsAgain) {
  TSlotSequence s = IntSequence({1, 2, 3});
  EXPECT_EQ(s.GetNumSlots(), 20);
  s.OptimizeSize();
  EXPECT_EQ(s.GetNumSlots(), 3);
  EXPECT_TRUE(s.IsFull());
  int const four = 4;
  s.InsertSlot(&four, 3);
  // The sequence was full at 3, so one insertion adds the step: 3 + 20 = 23.
  EXPECT_EQ(s.GetNumSlots(), 23);
  EXPECT_EQ(Ints(s), (std::vector<int>{1, 2, 3, 4}));
  s.CutSlots(0, 4);
  s.OptimizeSize();
  EXPECT_FALSE(s.HasAllocatedMemory());
}

TEST(TSlotSequence, InsertAndCutClampPositions) {
  struct Case {
    int at;
    std::vector<int> inserted;
    int cutAt;
    int cutCount;
    std::vector<int> expected;
  };
  // Insert positions are clamped: -4 means the front and 0x7FFFFFFF the end. A cut starting at -1
  // or at the count, 4, does nothing, while an oversized cut count stops at the last slot,
  // although 3 + 0x7FFFFFFF does not fit in an int.
  Case const cases[] = {
      {0, {0, 1, 2, 3}, 1, 2, {0, 3}},        {-4, {0, 1, 2, 3}, 3, 0x7FFFFFFF, {0, 1, 2}},
      {3, {1, 2, 3, 0}, 3, 1, {1, 2, 3}},     {0x7FFFFFFF, {1, 2, 3, 0}, 4, 1, {1, 2, 3, 0}},
      {1, {1, 0, 2, 3}, -1, 2, {1, 0, 2, 3}},
  };
  for (Case const& c : cases) {
    TSlotSequence s = IntSequence({1, 2, 3});
    int const zero = 0;
    s.InsertSlot(&zero, c.at);
    EXPECT_EQ(Ints(s), c.inserted) << c.at;
    s.CutSlots(c.cutAt, c.cutCount);
    EXPECT_EQ(Ints(s), c.expected) << c.at;
  }
}

TEST(TSlotSequence, InsertingItselfCopiesTheOriginalSlots) {
  // A step of 1 leaves no spare slot, so the insertion has to enlarge the very block it copies
  // from.
  TSlotSequence s = IntSequence({1, 2, 3}, 1);
  s.Insert(s, 1, false);
  EXPECT_EQ(Ints(s), (std::vector<int>{1, 1, 2, 3, 2, 3}));
  s.Absorb(s, 0);
  EXPECT_EQ(s.GetCount(), 6);
}

TEST(TSlotSequence, AbsorbTakesTheSlotsOver) {
  TSlotSequence a = IntSequence({1, 4});
  TSlotSequence b = IntSequence({2, 3});
  a.Absorb(b, 1);
  EXPECT_EQ(Ints(a), (std::vector<int>{1, 2, 3, 4}));
  // The source gives up its memory along with its slots, so the two sequences never share a block.
  EXPECT_FALSE(b.HasAllocatedMemory());
  EXPECT_EQ(b.GetCount(), 0);
}

TEST(TSlotSequence, AssignAndCopyWithOrWithoutData) {
  TSlotSequence a = IntSequence({5, 6, 7}, 7);
  TSlotSequence b(8, 1, 1, false, nullptr, nullptr);
  // Without data, the slot size, growth step and ownership flag are still taken over, replacing 8,
  // 1 and false.
  b.Assign(a, false);
  EXPECT_EQ(b.GetCount(), 0);
  EXPECT_EQ(b.GetSlotSize(), 4);
  EXPECT_EQ(b.GetExpansionSize(), 7);
  EXPECT_TRUE(b.ShouldDeleteElements());
  b = a;
  EXPECT_EQ(Ints(b), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(b.GetNumSlots(), a.GetNumSlots());
  EXPECT_TRUE(a == b);
  TSlotSequence c(a, true);
  EXPECT_TRUE(c == a);
  TSlotSequence d(a, false);
  EXPECT_EQ(d.GetCount(), 0);
  EXPECT_FALSE(d == a);
}

TEST(TSlotSequence, EqualityNeedsEqualSlotSizes) {
  TSlotSequence a(2, 0, 4, true, nullptr, nullptr);
  TSlotSequence b(4, 0, 4, true, nullptr, nullptr);
  int const v = 0;
  a.InsertSlot(&v, 0);
  b.InsertSlot(&v, 0);
  // Both hold one zeroed slot, so the slot size, 2 against 4, is what tells them apart.
  EXPECT_FALSE(a == b);
}

TEST(TSlotSequence, ReverseAndInverseOrderForEverySlotSize) {
  for (int size : {1, 3, 4, 8, 12}) {
    TSlotSequence s(size, 0, 4, true, nullptr, nullptr);
    for (int i = 0; i < 5; ++i) {
      std::vector<unsigned char> slot(static_cast<size_t>(size), static_cast<unsigned char>(i));
      s.InsertSlot(slot.data(), s.GetCount());
    }
    s.InverseOrder();
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(*static_cast<unsigned char*>(s.SlotPtr(i)), 4 - i) << size;
      // The last byte is checked as well as the first, to show that whole slots moved at sizes
      // such as 3 and 12 too.
      EXPECT_EQ(static_cast<unsigned char*>(s.SlotPtr(i))[size - 1], 4 - i) << size;
    }
    s.Reverse();
    EXPECT_EQ(*static_cast<unsigned char*>(s.SlotPtr(0)), 0) << size;
  }
}

TEST(TSlotSequence, ShuffleIsARepeatablePermutation) {
  std::vector<int> values(50);
  std::iota(values.begin(), values.end(), 0);
  TSlotSequence a = IntSequence(values);
  TSlotSequence b = IntSequence(values);
  a.Shuffle(42);
  b.Shuffle(42);
  EXPECT_EQ(Ints(a), Ints(b));
  EXPECT_NE(Ints(a), values);
  std::vector<int> sorted = Ints(a);
  std::sort(sorted.begin(), sorted.end());
  // Sorting restores the starting values only if the shuffle neither lost nor repeated one.
  EXPECT_EQ(sorted, values);
  TSlotSequence one = IntSequence({9});
  one.Shuffle(3);
  EXPECT_EQ(Ints(one), (std::vector<int>{9}));
}

TEST(TSlotSequence, SortAndClearAll) {
  TSlotSequence s = IntSequence({3, -1, 2, 2, 0});
  s.Sort(CompareInts);
  EXPECT_EQ(Ints(s), (std::vector<int>{-1, 0, 2, 2, 3}));
  s.ClearAll();
  // ClearAll zeroes the contents but keeps the count of 5.
  EXPECT_EQ(Ints(s), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(TSlotSequence, SwapWithExchangesEverything) {
  TSlotSequence a = IntSequence({1, 2}, 3);
  TSlotSequence b(2, 0, 9, false, nullptr, nullptr);
  a.SwapWith(b);
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_EQ(a.GetSlotSize(), 2);
  EXPECT_EQ(a.GetExpansionSize(), 9);
  EXPECT_FALSE(a.ShouldDeleteElements());
  EXPECT_EQ(Ints(b), (std::vector<int>{1, 2}));
  EXPECT_EQ(b.GetExpansionSize(), 3);
}

TEST(TSlotSequence, GrowthStepIsAtLeastOne) {
  TSlotSequence s(4, 0, 0, true, nullptr, nullptr);
  // A step of 0 would leave no room for the slot, so it is raised to 1, as -3 is below.
  s.AppendSlot();
  EXPECT_EQ(s.GetNumSlots(), 1);
  s.SetExpansionSize(-3);
  EXPECT_EQ(s.GetExpansionSize(), 1);
}

TEST(TArray, BuildsCopiesAndDestroysValuesInPlace) {
  std::shared_ptr<int> value = std::make_shared<int>(7);
  {
    TArray<std::shared_ptr<int>> a(2, 2);
    for (int i = 0; i < 5; ++i) {
      a.Add(value);
    }
    EXPECT_EQ(value.use_count(), 6);
    TArray<std::shared_ptr<int>> b(a);
    EXPECT_EQ(value.use_count(), 11);
    b.Cut(1, 3);
    EXPECT_EQ(b.GetCount(), 2);
    // The original holder, five in a and two left in b make 8; assigning a to b brings b back to
    // five and the total to 11.
    EXPECT_EQ(value.use_count(), 8);
    b = a;
    EXPECT_EQ(value.use_count(), 11);
    // The argument refers into the array's own storage, so it must be copied even if the addition
    // moves that storage.
    a.Append(a[0]);
    a.Append(a);
    EXPECT_EQ(a.GetCount(), 12);
    // The original holder, twelve in a and five in b make 18.
    EXPECT_EQ(value.use_count(), 18);
  }
  EXPECT_EQ(value.use_count(), 1);
}

TEST(TArray, InsertFindAndIterate) {
  TArray<int> a;
  a.Add(1);
  a.Add(3);
  a.Insert(2, 1);
  a.Prepend(0);
  // Index 99 lies past the end, so the value 4 is appended.
  a.Insert(4, 99);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(a.Find(3), 3);
  EXPECT_EQ(a.Find(9), -1);
  EXPECT_EQ(a.Last(), 4);
  a.Clear();
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_FALSE(a.HasAllocatedMemory());
}
