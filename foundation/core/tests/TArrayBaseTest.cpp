/*
 * Exercises an array of TObject pointers with TItem elements, which carry a key for comparing and
 * a tag for telling equal keys apart. Fill numbers the tags in the order of adding, and Keys and
 * Tags read the array back for comparison with plain vectors. Ownership is followed through the
 * shared records TItem::Live and TItem::Deleted, so tests compare with a count taken beforehand or
 * clear the record first.
 */
#include "foundation/core/TArrayBase.h"

#include "foundation/core/TObject.h"
#include "foundation/core/tests/ContainerTestItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

void Fill(TArrayBase& a, std::vector<int> const& keys) {
  int tag = 0;
  for (int key : keys) {
    a.Add(new TItem(key, tag++));
  }
}

std::vector<int> Keys(TArrayBase const& a) {
  std::vector<int> keys;
  for (int i = 0; i < a.GetCount(); ++i) {
    keys.push_back(static_cast<TItem*>(a[i])->key);
  }
  return keys;
}

std::vector<int> Tags(TArrayBase const& a) {
  std::vector<int> tags;
  for (int i = 0; i < a.GetCount(); ++i) {
    tags.push_back(static_cast<TItem*>(a[i])->tag);
  }
  return tags;
}

} // namespace

TEST(TObject, Defaults) {
  TObject a;
  TObject b;
  long id = 5;
  // Two plain objects compare as -1, whichever comes first; SortSurvivesAnInconsistentOrder builds
  // on this.
  EXPECT_EQ(a.Compare(b, 0), -1);
  EXPECT_FALSE(a.ExistEqual(b, 0));
  EXPECT_EQ(a.CreateClone(nullptr), nullptr);
  EXPECT_EQ(a.GetHashedValue(), 0u);
  EXPECT_FALSE(a.GetClassId(&id));
  EXPECT_EQ(id, 5);
}

TEST(TObject, AssignCloneVirtual) {
  TObject* target = new TItem(1, 100);
  TItem source(2, 200);
  // Taken with both items alive: the assignment deletes the old target and makes one clone, so the
  // count stays the same. A null source then deletes without a replacement.
  int const before = TItem::Live();
  __AssignCloneVirtual(&source, &target);
  EXPECT_EQ(static_cast<TItem*>(target)->key, 2);
  EXPECT_EQ(TItem::Live(), before);
  __AssignCloneVirtual(nullptr, &target);
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(TItem::Live(), before - 1);
}

TEST(TArrayBase, ValidateIndex) {
  TArrayBase a;
  long index = -5;
  EXPECT_FALSE(a.ValidateIndex(index));
  EXPECT_EQ(index, -1);
  Fill(a, {1, 2});
  // In an array with elements an index out of range falls back to 0, whereas the empty array has
  // no valid index and answers false with -1.
  for (long given : {-5L, 2L, 99L}) {
    index = given;
    EXPECT_TRUE(a.ValidateIndex(index));
    EXPECT_EQ(index, 0);
  }
  index = 1;
  EXPECT_TRUE(a.ValidateIndex(index));
  EXPECT_EQ(index, 1);
}

TEST(TArrayBase, InsertInSortedArrayPutsEqualsAfterExistingOnes) {
  TArrayBase a;
  for (int key : {5, 1, 3, 3, 9, 3, 0}) {
    // The count before the insertion serves as the tag, so the three items with key 3 must come
    // out with tags 2, 3 and 5 in that order.
    a.InsertInSortedArray(new TItem(key, a.GetCount()));
  }
  EXPECT_EQ(Keys(a), (std::vector<int>{0, 1, 3, 3, 3, 5, 9}));
  EXPECT_EQ(Tags(a), (std::vector<int>{6, 1, 2, 3, 5, 0, 4}));
}

TEST(TArrayBase, AddUniqueDeletesTheNewcomerOfAnOwningArray) {
  for (bool sorted : {false, true}) {
    TArrayBase a;
    a.MarkAsSorted(sorted);
    Fill(a, {1, 4, 7});
    bool existed = false;
    TItem* newcomer = new TItem(4, 99);
    // Counted once the newcomer exists, so its deletion shows as live - 1.
    int const live = TItem::Live();
    TObject* kept = a.AddUnique(newcomer, &existed);
    EXPECT_TRUE(existed);
    EXPECT_EQ(kept, a[1]);
    EXPECT_EQ(TItem::Live(), live - 1);
    TItem* fresh = new TItem(5, 98);
    EXPECT_EQ(a.AddUnique(fresh, &existed), fresh);
    EXPECT_FALSE(existed);
    EXPECT_EQ(Keys(a), (std::vector<int>{1, 4, 5, 7}));
    // An element added again is kept, not deleted.
    EXPECT_EQ(a.AddUnique(fresh, &existed), fresh);
    EXPECT_TRUE(existed);
    EXPECT_EQ(fresh->key, 5);
  }
}

TEST(TArrayBase, BinarySearches) {
  TArrayBase a;
  Fill(a, {10, 20, 20, 20, 30});
  struct Case {
    int key;
    int equal, equalOrGreater, closestGreater, closestSmaller, equalOrSmaller;
  };
  // In 10, 20, 20, 20, 30 a search for 20 hits index 2, the middle one of the equals and not the
  // first, while the strict searches pass over all three and give 4 and 0. Binary search needs the
  // ascending order in which Fill adds these keys.
  Case const cases[] = {
      {5, -1, 0, 0, -1, -1}, {10, 0, 0, 1, -1, 0}, {15, -1, 1, 1, 0, 0},   {20, 2, 2, 4, 0, 2},
      {25, -1, 4, 4, 3, 3},  {30, 4, 4, -1, 3, 4}, {35, -1, -1, -1, 4, 4},
  };
  for (Case const& c : cases) {
    TItem key(c.key);
    int index = 7;
    a.BinaryFindEqual(key, &index);
    EXPECT_EQ(index, c.equal) << c.key;
    a.BinaryFindEqualOrGreater(key, &index);
    EXPECT_EQ(index, c.equalOrGreater) << c.key;
    TObject* found = a.BinaryFindClosestGreater(key, &index);
    EXPECT_EQ(index, c.closestGreater) << c.key;
    EXPECT_EQ(found, a.At(index));
    a.BinaryFindClosestSmaller(key, &index);
    EXPECT_EQ(index, c.closestSmaller) << c.key;
    a.BinaryFindEqualOrSmaller(key, &index);
    EXPECT_EQ(index, c.equalOrSmaller) << c.key;
  }
}

TEST(TArrayBase, LinearSearchesTakeTheFirstAmongTies) {
  TArrayBase a;
  Fill(a, {20, 5, 30, 5, 30, 10, 20});
  struct Case {
    int key;
    int equal, closestSmaller, equalOrSmaller, closestGreater, equalOrGreater;
  };
  // For 15 the nearest smaller key is 10 at index 5, and the nearest greater is 20 at index 0, not
  // its twin at 6. For 40 the nearest smaller is the 30 at index 2, not the one at 4.
  Case const cases[] = {
      {20, 0, 5, 0, 2, 0},    {15, -1, 5, 5, 0, 0}, {1, -1, -1, -1, 1, 1},
      {40, -1, 2, 2, -1, -1}, {5, 1, -1, 1, 5, 1},
  };
  for (Case const& c : cases) {
    TItem key(c.key);
    int index = 7;
    a.LinearFindEqual(key, &index);
    EXPECT_EQ(index, c.equal) << c.key;
    a.LinearFindClosestSmaller(key, &index);
    EXPECT_EQ(index, c.closestSmaller) << c.key;
    a.LinearFindEqualOrSmaller(key, &index);
    EXPECT_EQ(index, c.equalOrSmaller) << c.key;
    a.LinearFindClosestGreater(key, &index);
    EXPECT_EQ(index, c.closestGreater) << c.key;
    a.LinearFindEqualOrGreater(key, &index);
    EXPECT_EQ(index, c.equalOrGreater) << c.key;
  }
  int index = -1;
  a.LinearFindSmallest(&index);
  EXPECT_EQ(index, 1);
  a.LinearFindGreatest(&index);
  EXPECT_EQ(index, 2);
  TArrayBase empty;
  EXPECT_EQ(empty.LinearFindSmallest(&index), nullptr);
  EXPECT_EQ(index, -1);
}

TEST(TArrayBase, SortOrdersByTheCompareMode) {
  for (int mode : {0, 1}) {
    TArrayBase a;
    a.SetCompareMode(mode);
    std::vector<int> keys;
    for (int i = 0; i < 500; ++i) {
      keys.push_back((i * 7919) % 61);
    }
    Fill(a, keys);
    a.Sort();
    EXPECT_TRUE(a.IsSorted());
    std::sort(keys.begin(), keys.end());
    if (mode == 1) {
      std::reverse(keys.begin(), keys.end());
    }
    EXPECT_EQ(Keys(a), keys);
    // Switching the mode reverses what counts as ascending without moving an element, so the array
    // just sorted now counts as backwards.
    a.SetCompareMode(1 - mode);
    EXPECT_TRUE(a.IsSortedBackwards());
    EXPECT_FALSE(a.IsSorted());
  }
}

TEST(TArrayBase, SortSurvivesAnInconsistentOrder) {
  TArrayBase a;
  for (int i = 0; i < 40; ++i) {
    // Compare gives -1 both ways round, so no consistent order exists. Sort must still end and
    // keep within the array, and the count is all that can be checked.
    a.Add(new TObject());
  }
  a.Sort();
  EXPECT_EQ(a.GetCount(), 40);
}

TEST(TArrayBase, ClearDeletesOwnedElementsLastFirst) {
  TItem::Deleted().clear();
  {
    TArrayBase a;
    Fill(a, {1, 2, 3});
    a.Clear();
    EXPECT_EQ(TItem::Deleted(), (std::vector<int>{2, 1, 0}));
    EXPECT_FALSE(a.HasAllocatedMemory());
  }
  TItem kept(1, 50);
  {
    // Without ownership neither Clear nor the destructor may delete kept, which lives on the
    // stack.
    TArrayBase a(20, 20, false);
    a.Add(&kept);
    a.Clear();
    a.Add(&kept);
  }
  EXPECT_EQ(TItem::Deleted().size(), 3u);
  TArrayBase b(20, 20, false);
  Fill(b, {7, 8});
  // DeleteAll deletes the items even though the array does not own them, which takes the record
  // from 3 to 5; with false the memory stays allocated.
  b.DeleteAll(false);
  EXPECT_EQ(TItem::Deleted().size(), 5u);
  EXPECT_TRUE(b.HasAllocatedMemory());
}

TEST(TArrayBase, RemovingAndMoving) {
  TArrayBase a;
  Fill(a, {0, 1, 2, 3, 4, 5});
  int const live = TItem::Live();
  a.CutRange(1, 2, true);
  EXPECT_EQ(Keys(a), (std::vector<int>{0, 3, 4, 5}));
  EXPECT_EQ(TItem::Live(), live - 2);
  TObject* detached = a.CutDetach(0);
  EXPECT_EQ(static_cast<TItem*>(detached)->key, 0);
  detached->Delete();
  // The second index is the position after the move: 3 goes from place 0 to place 2 of {3, 4, 5}
  // and ends up last.
  a.MoveAt(0, 2);
  EXPECT_EQ(Keys(a), (std::vector<int>{4, 5, 3}));
  a.MoveAt(2, 0);
  EXPECT_EQ(Keys(a), (std::vector<int>{3, 4, 5}));
  TItem* replacement = new TItem(9);
  EXPECT_EQ(a.Replace(replacement, 1, true), replacement);
  // Putting an element into the place it already holds must not delete it.
  EXPECT_EQ(a.Replace(replacement, 1, true), replacement);
  EXPECT_EQ(Keys(a), (std::vector<int>{3, 9, 5}));
  TObject* last = a.Pop();
  EXPECT_EQ(static_cast<TItem*>(last)->key, 5);
  last->Delete();
  a.CutDelete(0);
  EXPECT_EQ(Keys(a), (std::vector<int>{9}));
  a.CutRange(0, 0x7FFFFFFF, true);
  EXPECT_EQ(a.Pop(), nullptr);
  EXPECT_EQ(a.First(), nullptr);
  EXPECT_EQ(a[3], nullptr);
  // Six items were counted and one replacement was added later; all seven are gone by now, hence 6
  // fewer.
  EXPECT_EQ(TItem::Live(), live - 6);
}

TEST(TArrayBase, CopiesHoldClones) {
  TArrayBase a;
  Fill(a, {1, 2});
  int offset = 10;
  TArrayBase b(a, &offset);
  EXPECT_EQ(Keys(b), (std::vector<int>{1, 2}));
  EXPECT_EQ(Tags(b), (std::vector<int>{10, 11}));
  EXPECT_NE(a[0], b[0]);
  EXPECT_TRUE(TArrayBase::AreEqual(a, b, 0));
  // Source and target are the same array, so what is to be copied must be settled before the
  // insertion shifts it.
  a.Insert(a, 1, nullptr);
  EXPECT_EQ(Keys(a), (std::vector<int>{1, 1, 2, 2}));
  EXPECT_FALSE(TArrayBase::AreEqual(a, b, 0));
  b = a;
  EXPECT_EQ(Keys(b), (std::vector<int>{1, 1, 2, 2}));
  TArrayBase c(20, 20, false);
  // Absorb hands over the pointers and empties b. As c does not own them, they have to be deleted
  // explicitly at the end.
  c.Absorb(b, 0);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(c.GetCount(), 4);
  c.DeleteAll(true);
}

TEST(TArrayBase, AbsorbAndSortAndShuffle) {
  TArrayBase a;
  TArrayBase b;
  Fill(a, {5, 1});
  Fill(b, {4, 2, 3});
  a.AbsorbAndSort(b);
  EXPECT_EQ(Keys(a), (std::vector<int>{1, 2, 3, 4, 5}));
  TArrayBase c;
  Fill(c, {1, 2, 3, 4, 5});
  a.Shuffle(11);
  c.Shuffle(11);
  EXPECT_EQ(Keys(a), Keys(c));
}

TEST(TArrayBase, ForEachAndPredicates) {
  TArrayBase a;
  Fill(a, {1, 2, 3, 4});
  a.ForEach([](TObject& o, void*) { static_cast<TItem&>(o).key *= 10; }, nullptr);
  int const limit = 25;
  auto below = [](TObject const& o, void const* data) {
    return static_cast<TItem const&>(o).key < *static_cast<int const*>(data);
  };
  int index = -1;
  EXPECT_EQ(a.FindFirstThat(below, &limit, &index), a[0]);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(a.FindLastThat(below, &limit, &index), a[1]);
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(a.HasElement(a[3], &index));
  EXPECT_EQ(index, 3);
}
