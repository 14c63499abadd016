/*
 * Tests a list whose elements carry their own links, along with its typed form TFlexList and the
 * keyed element TListElementWithKey. Fill appends new items with rising tags and returns their
 * addresses, so a test can still name an element by pointer once the list has been rearranged.
 * Tags expose the order among equal keys, and TItem::Live exposes what was deleted. Items that
 * were detached or merely borrowed by a list are left for the test to delete.
 */
#include "foundation/core/TDoubleList.h"
#include "foundation/core/TFlexList.h"
#include "foundation/core/TListElementWithKey.h"
#include "foundation/core/tests/ContainerTestItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<TItem*> Fill(TDoubleList& list, std::vector<int> const& keys, int firstTag = 0) {
  std::vector<TItem*> items;
  for (int key : keys) {
    items.push_back(static_cast<TItem*>(list.Append(new TItem(key, firstTag++))));
  }
  return items;
}

// An item whose comparisons fail once a budget is spent.
int g_compareBudget = 0;

struct TFailingItem : TItem {
  using TItem::TItem;
  int Compare(TObject const& other, int mode) const override {
    // The budget is shared by all failing items and drops with each comparison: with 5 the sixth
    // comparison throws, with 0 the very first.
    if (--g_compareBudget < 0) {
      throw 1;
    }
    return TItem::Compare(other, mode);
  }
};

} // namespace

TEST(TListElement, CopiesStartInNoListAndAssignmentKeepsLinks) {
  TDoubleList list;
  std::vector<TItem*> items = Fill(list, {1, 2, 3});
  TItem copy(*items[1]);
  EXPECT_EQ(copy.GetNext(), nullptr);
  EXPECT_EQ(copy.GetPrev(), nullptr);
  *items[1] = *items[2];
  // The assignment copied key 3 but left the element between its own neighbours; copying the links
  // as well would break the chain.
  EXPECT_EQ(items[1]->GetNext(), items[2]);
  EXPECT_EQ(Keys(list), (std::vector<int>{1, 3, 3}));
}

TEST(TDoubleList, InsertInSortedListKeepsEqualsInInsertionOrder) {
  TDoubleList list;
  for (int key : {2, 1, 2, 3, 2, 0}) {
    list.InsertInSortedList(new TItem(key, list.GetCount()));
  }
  EXPECT_EQ(Keys(list), (std::vector<int>{0, 1, 2, 2, 2, 3}));
  EXPECT_EQ(Tags(list), (std::vector<int>{5, 1, 0, 2, 4, 3}));
}

TEST(TDoubleList, SortIsStable) {
  TDoubleList list;
  std::vector<int> keys;
  for (int i = 0; i < 300; ++i) {
    keys.push_back((i * 37) % 11);
  }
  Fill(list, keys);
  list.Sort();
  std::vector<int> expected = keys;
  std::stable_sort(expected.begin(), expected.end());
  EXPECT_EQ(Keys(list), expected);
  std::vector<int> tags = Tags(list);
  TListElement* e = list.GetFirst();
  // Starting at 1 gives e a successor throughout the loop, as e and i advance together.
  for (size_t i = 1; i < tags.size(); ++i) {
    TListElement* next = e->GetNext();
    if (static_cast<TItem*>(e)->key == static_cast<TItem*>(next)->key) {
      EXPECT_LT(tags[i - 1], tags[i]);
    }
    e = next;
  }
  EXPECT_TRUE(list.IsSorted());
}

TEST(TDoubleList, ACompareThatThrowsDuringSortLosesNoElement) {
  TDoubleList list;
  for (int i = 0; i < 40; ++i) {
    list.Append(new TFailingItem((i * 7) % 13, i));
  }
  // All four budgets must run out before 40 elements are sorted. Each round starts from the order
  // that the previous failure left behind.
  for (int budget : {0, 5, 30, 80}) {
    g_compareBudget = budget;
    EXPECT_THROW(list.Sort(), int);
    std::vector<int> tags = Tags(list);
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(Keys(list).size(), 40u) << budget;
    ASSERT_EQ(tags.size(), 40u) << budget;
    for (int i = 0; i < 40; ++i) {
      // The tags were 0 to 39 without repeats, so once sorted they equal their index; a lost or
      // doubled element would break the match.
      EXPECT_EQ(tags[i], i) << budget;
    }
  }
  // The items go on counting comparisons, so the budget has to be refilled before a sort can
  // finish.
  g_compareBudget = 1000000;
  list.Sort();
  EXPECT_TRUE(list.IsSorted());
}

TEST(TDoubleList, AbsorbAndSortMergesWithReceivingElementsFirst) {
  TDoubleList a;
  TDoubleList b;
  Fill(a, {5, 1, 3}, 0);
  Fill(b, {3, 6, 0, 5}, 10);
  a.Sort();
  b.Sort();
  a.AbsorbAndSort(b);
  EXPECT_EQ(Keys(a), (std::vector<int>{0, 1, 3, 3, 5, 5, 6}));
  // Tags from 10 up belong to b: for keys 3 and 5 the items of a, tags 2 and 0, come before 10 and
  // 13.
  EXPECT_EQ(Tags(a), (std::vector<int>{12, 1, 2, 10, 0, 13, 11}));
  EXPECT_TRUE(b.IsEmpty());
  // Without the sort marks every element goes in by sorted insertion.
  TDoubleList c;
  TDoubleList d;
  Fill(c, {1, 4});
  Fill(d, {5, 0, 2});
  c.AbsorbAndSort(d);
  EXPECT_EQ(Keys(c), (std::vector<int>{0, 1, 2, 4, 5}));
  TDoubleList empty;
  empty.Sort();
  c.Sort();
  // The receiving list has no element to merge with and must take over the other one whole.
  empty.AbsorbAndSort(c);
  EXPECT_EQ(Keys(empty), (std::vector<int>{0, 1, 2, 4, 5}));
}

TEST(TDoubleList, DeleteDuplicatesKeepsTheLastOfEqualElements) {
  TDoubleList list;
  Fill(list, {1, 2, 1, 3, 3});
  // An element goes when an equal one follows it, so tag 0 gives way to tag 2 and tag 3 to tag 4.
  list.DeleteDuplicates();
  EXPECT_EQ(Keys(list), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(Tags(list), (std::vector<int>{1, 2, 4}));
}

TEST(TDoubleList, MoveAtPlacesAfterOrBeforeTheTarget) {
  TDoubleList list;
  std::vector<TItem*> items = Fill(list, {0, 1, 2, 3, 4});
  // Here the element moves towards the end and lands behind its target; the next call moves
  // towards the front and lands ahead of it.
  list.MoveAt(items[1], items[3]);
  EXPECT_EQ(Keys(list), (std::vector<int>{0, 2, 3, 1, 4}));
  list.MoveAt(items[4], items[2]);
  EXPECT_EQ(Keys(list), (std::vector<int>{0, 4, 2, 3, 1}));
  list.MoveToFront(items[1]);
  list.MoveToEnd(items[0]);
  EXPECT_EQ(Keys(list), (std::vector<int>{1, 4, 2, 3, 0}));
}

TEST(TDoubleList, SwapExchangesPlacesAnywhere) {
  struct Case {
    int a, b;
    std::vector<int> expected;
  };
  // Neighbours are the delicate rows, because each of the two links to the other. The remaining
  // rows cover both ends, a pair with one element between them, and an element swapped with
  // itself.
  Case const cases[] = {
      {0, 1, {1, 0, 2, 3}}, {1, 0, {1, 0, 2, 3}}, {0, 3, {3, 1, 2, 0}},
      {3, 2, {0, 1, 3, 2}}, {1, 3, {0, 3, 2, 1}}, {2, 2, {0, 1, 2, 3}},
  };
  for (Case const& c : cases) {
    TDoubleList list;
    std::vector<TItem*> items = Fill(list, {0, 1, 2, 3});
    list.Swap(items[static_cast<size_t>(c.a)], items[static_cast<size_t>(c.b)]);
    EXPECT_EQ(Keys(list), c.expected) << c.a << " " << c.b;
  }
}

TEST(TDoubleList, ExchangeElementsAcrossLists) {
  TDoubleList a;
  TDoubleList b;
  std::vector<TItem*> as = Fill(a, {1, 2, 3});
  std::vector<TItem*> bs = Fill(b, {7, 8});
  // The last element of a and the first of b change places, so each list has to update one of its
  // ends.
  TDoubleList::ExchangeElements(a, *as[2], b, *bs[0]);
  EXPECT_EQ(Keys(a), (std::vector<int>{1, 2, 7}));
  EXPECT_EQ(Keys(b), (std::vector<int>{3, 8}));
}

TEST(TDoubleList, DetachIsSafeForNullAndForDetachedElements) {
  TDoubleList list;
  std::vector<TItem*> items = Fill(list, {1, 2, 3});
  EXPECT_EQ(list.Detach(nullptr), nullptr);
  EXPECT_EQ(list.Detach(items[0]), items[0]);
  // An element that is in no list comes back as it is, and the list stays {2, 3}.
  EXPECT_EQ(list.Detach(items[0]), items[0]);
  EXPECT_EQ(Keys(list), (std::vector<int>{2, 3}));
  list.Delete(items[0]);
  EXPECT_EQ(Keys(list), (std::vector<int>{2, 3}));
  EXPECT_EQ(list.DetachLast(), items[2]);
  delete items[2];
  EXPECT_EQ(list.Pop(), items[1]);
  delete items[1];
  EXPECT_EQ(list.Pop(), nullptr);
  EXPECT_EQ(list.DetachLast(), nullptr);
}

TEST(TDoubleList, IndexingWalksFromTheFront) {
  TDoubleList list;
  EXPECT_EQ(list[0], nullptr);
  std::vector<TItem*> items = Fill(list, {4, 5, 6});
  // A negative index gives the first element, while one past the end gives null.
  EXPECT_EQ(list[-3], items[0]);
  EXPECT_EQ(list[2], items[2]);
  EXPECT_EQ(list.Element(3), nullptr);
  EXPECT_EQ(list.FindIndexOfElement(items[1]), 1);
  TItem stranger(5);
  // HasElement goes by address and the two equality searches by comparison, so an outside item
  // with key 5 is not held by the list yet finds items[1].
  EXPECT_FALSE(list.HasElement(&stranger));
  EXPECT_EQ(list.FindIndexOfEqual(stranger), 1);
  EXPECT_EQ(list.FindEqual(stranger), items[1]);
}

TEST(TDoubleList, DestructionDeletesOnlyOwnedElements) {
  int const live = TItem::Live();
  {
    TDoubleList owning;
    Fill(owning, {1, 2, 3});
  }
  EXPECT_EQ(TItem::Live(), live);
  std::vector<TItem*> items;
  {
    TDoubleList borrowing(false);
    items = Fill(borrowing, {1, 2, 3});
  }
  EXPECT_EQ(TItem::Live(), live + 3);
  // Destroying a borrowing list leaves the links between the items as they were.
  EXPECT_EQ(items[0]->GetNext(), items[1]);
  EXPECT_EQ(items[2]->GetPrev(), items[1]);
  for (TItem* item : items) {
    delete item;
  }
}

TEST(TDoubleList, ReplaceReverseSplitAndAbsorb) {
  TDoubleList list;
  std::vector<TItem*> items = Fill(list, {0, 1, 2, 3, 4});
  int const live = TItem::Live();
  TItem* nine = new TItem(9);
  EXPECT_EQ(list.Replace(items[2], nine, true), nine);
  // The new item came after the count and the replaced one was deleted, so the two cancel out.
  EXPECT_EQ(TItem::Live(), live);
  EXPECT_EQ(Keys(list), (std::vector<int>{0, 1, 9, 3, 4}));
  list.Reverse();
  EXPECT_EQ(Keys(list), (std::vector<int>{4, 3, 9, 1, 0}));
  TDoubleList tail;
  Fill(tail, {7});
  // Split clears its receiver: the 7 in tail is deleted, and tail then holds nine and all that
  // followed it.
  list.Split(tail, *nine);
  EXPECT_EQ(Keys(list), (std::vector<int>{4, 3}));
  EXPECT_EQ(Keys(tail), (std::vector<int>{9, 1, 0}));
  EXPECT_EQ(TItem::Live(), live);
  list.Absorb(tail, items[3]);
  EXPECT_EQ(Keys(list), (std::vector<int>{4, 9, 1, 0, 3}));
  EXPECT_TRUE(tail.IsEmpty());
  list.Split(tail, *list.GetFirst());
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(Keys(tail), (std::vector<int>{4, 9, 1, 0, 3}));
  list.SwapWith(tail);
  EXPECT_EQ(list.GetCount(), 5);
  EXPECT_TRUE(tail.IsEmpty());
}

TEST(TDoubleList, CopiesHoldClonesAndMayCopyThemselves) {
  TDoubleList list;
  Fill(list, {1, 2});
  int offset = 100;
  TDoubleList copy(list, &offset);
  EXPECT_EQ(Keys(copy), (std::vector<int>{1, 2}));
  EXPECT_EQ(Tags(copy), (std::vector<int>{100, 101}));
  EXPECT_TRUE(TDoubleList::AreEqual(list, copy, 0));
  // A list inserted into itself must copy a fixed set of elements, since a walk over the growing
  // list would meet its own clones. Here {1, 2} becomes {1, 1, 2, 2}, and += then doubles the four
  // to eight.
  list.Insert(list, list.GetLast(), nullptr);
  EXPECT_EQ(Keys(list), (std::vector<int>{1, 1, 2, 2}));
  list += list;
  EXPECT_EQ(list.GetCount(), 8);
  copy.SetCompareMode(1);
  // Assignment replaces the eight old elements and takes over the compare mode as well.
  list = copy;
  EXPECT_EQ(list.GetCompareMode(), 1);
  EXPECT_EQ(Keys(list), (std::vector<int>{1, 2}));
}

TEST(TDoubleList, OrderedSearchesTakeTheFirstAmongTies) {
  TDoubleList list;
  std::vector<TItem*> items = Fill(list, {20, 5, 30, 5, 30, 10, 20});
  EXPECT_EQ(list.FindSmallest(), items[1]);
  EXPECT_EQ(list.FindGreatest(), items[2]);
  TItem fifteen(15);
  TItem twenty(20);
  // 15 lies between the 10 at index 5 and the 20 at index 0; the equal 20 at index 6 comes later
  // and loses the tie.
  EXPECT_EQ(list.FindClosestSmaller(fifteen), items[5]);
  EXPECT_EQ(list.FindClosestGreater(fifteen), items[0]);
  EXPECT_EQ(list.FindEqualOrSmaller(twenty), items[0]);
  EXPECT_EQ(list.FindClosestSmaller(twenty), items[5]);
  EXPECT_EQ(list.FindClosestGreater(twenty), items[2]);
  EXPECT_EQ(list.FindEqualOrGreater(fifteen), items[0]);
  TItem one(1);
  EXPECT_EQ(list.FindClosestSmaller(one), nullptr);
  auto isThirty = [](TObject const& o, void const*) {
    return static_cast<TItem const&>(o).key == 30;
  };
  EXPECT_EQ(list.FindFirstThat(isThirty, nullptr), items[2]);
  EXPECT_EQ(list.FindLastThat(isThirty, nullptr), items[4]);
}

TEST(TDoubleList, ForEachMayDeleteItsElement) {
  TDoubleList list;
  Fill(list, {1, 2, 3, 4});
  // The callback may delete the element it is given, so ForEach has to fetch the next one before
  // the call.
  list.ForEach(
      [](TObject& o, void* data) {
        if (static_cast<TItem&>(o).key % 2 == 0) {
          static_cast<TDoubleList*>(data)->Delete(static_cast<TItem*>(&o));
        }
      },
      &list);
  EXPECT_EQ(Keys(list), (std::vector<int>{1, 3}));
  EXPECT_TRUE(list.DeleteEqual(TItem(3)));
  EXPECT_FALSE(list.DetachEqual(TItem(3)));
  EXPECT_EQ(Keys(list), (std::vector<int>{1}));
}

TEST(TDoubleList, AddUniqueAndShuffle) {
  TDoubleList list;
  Fill(list, {1, 2, 3, 4, 5, 6, 7, 8});
  bool existed = false;
  int const live = TItem::Live();
  TListElement* kept = list.AddUnique(new TItem(3), &existed);
  EXPECT_TRUE(existed);
  EXPECT_EQ(kept, list[2]);
  // The count was taken before the newcomer was created, so its creation and deletion cancel out.
  EXPECT_EQ(TItem::Live(), live);
  list.AddUnique(new TItem(0), &existed);
  EXPECT_FALSE(existed);
  EXPECT_EQ(list.GetCount(), 9);
  // An element of the list offered again is kept, not deleted.
  EXPECT_EQ(list.AddUnique(list.GetLast(), &existed), list.GetLast());
  EXPECT_TRUE(existed);
  EXPECT_EQ(TItem::Live(), live + 1);
  TDoubleList other;
  Fill(other, {1, 2, 3, 4, 5, 6, 7, 8, 0});
  list.Shuffle(5);
  other.Shuffle(5);
  std::vector<int> keys = Keys(list);
  EXPECT_EQ(keys, Keys(other));
  // This rests on the seed: a shuffle can in principle return the order it started from.
  EXPECT_NE(keys, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(TFlexList, TypedAccessAndIterationThatDeletes) {
  TFlexList<TItem> list;
  for (int key : {3, 1, 2}) {
    list.Append(new TItem(key));
  }
  list.Sort();
  EXPECT_EQ(list.GetFirst()->key, 1);
  EXPECT_EQ(list.GetNext(list.GetFirst())->key, 2);
  EXPECT_EQ(list[2]->key, 3);
  // The body deletes the item the loop stands on, so the iterator must already know its successor
  // by then.
  for (TItem* item : list) {
    if (item->key == 2) {
      list.Delete(item);
    }
  }
  std::vector<int> keys;
  for (TItem* item : list) {
    keys.push_back(item->key);
  }
  EXPECT_EQ(keys, (std::vector<int>{1, 3}));
  TFlexList<TItem> copy(list);
  EXPECT_EQ(copy.GetLast()->key, 3);
  EXPECT_NE(copy.GetLast(), list.GetLast());
}

TEST(TListElementWithKey, OrdersAndHashesByKey) {
  TFlexList<TListElementWithKey<unsigned int>> list;
  for (unsigned int key : {30u, 10u, 20u}) {
    list.InsertInSortedList(new TListElementWithKey<unsigned int>(key));
  }
  EXPECT_EQ(list.GetFirst()->GetKey(), 10u);
  // For this key type the hash is the key itself.
  EXPECT_EQ(list.GetLast()->GetHashedValue(), 30u);
  EXPECT_EQ(list.FindEqual(TListElementWithKey<unsigned int>(20u)), list[1]);
}
