/*
 * Checks a hash map through growth, collisions, removal, copying and resizing, and a two-way
 * pointer table through lookup and removal. The map keeps its elements in one linked list in which
 * each bucket forms an unbroken run, and a helper walks that list to prove the layout. Tests may
 * set an item's hash by hand to force collisions. A constructor flag decides whether the map or
 * the test frees the items.
 */
#include "foundation/core/TFlexHashMap.h"
#include "foundation/core/TFlexHashMapImp.h"
#include "foundation/core/TLookupTableImp.h"
#include "foundation/core/tests/ContainerTestItems.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Every element sits in the bucket of its hash, and each bucket's elements
// follow its head without a gap.
bool BucketsAreConsistent(TFlexHashMapImp const& map) {
  // Number of separate runs seen for each bucket; a second run means an element was linked in away
  // from its bucket's others.
  std::map<long, int> runs;
  long previous = -1;
  for (TListElement* e = map.GetFirst(); e != nullptr; e = e->GetNext()) {
    THashableElement* h = static_cast<THashableElement*>(e);
    if (h->GetBucketIndex() != static_cast<long>(h->GetHashedValue() % map.GetNumSlots())) {
      return false;
    }
    if (h->GetBucketIndex() != previous) {
      if (++runs[h->GetBucketIndex()] > 1) {
        return false;
      }
      // The head of a run is also looked up by key, with the element's own hash, because the hash
      // selects the bucket to search.
      TItem key(static_cast<TItem*>(h)->key, 0, static_cast<TItem*>(h)->hash);
      if (map.FindNumEqual(key) == 0) {
        return false;
      }
    }
    previous = h->GetBucketIndex();
  }
  return true;
}

} // namespace

TEST(TFlexHashMap, BucketCountsComeFromTheFixedTable) {
  struct Case {
    long size;
    long buckets;
  };
  // The result is the first table entry greater than the size, so 3 gives 7 and 1021 gives 2017.
  // Negative sizes count as zero, and sizes from the largest entry upwards get that entry.
  Case const cases[] = {{-1, 3},
                        {0, 3},
                        {2, 3},
                        {3, 7},
                        {7, 13},
                        {1000, 1021},
                        {1021, 2017},
                        {65520, 65521},
                        {536870909, 1073741789},
                        {1073741789, 1073741789},
                        {2000000000, 1073741789}};
  for (Case const& c : cases) {
    EXPECT_EQ(TFlexHashMapImp::GetBucketCountFor(c.size), c.buckets) << c.size;
  }
}

TEST(TFlexHashMap, GrowsBeforeTheAdditionThatWouldOverfill) {
  TFlexHashMapImp map(0, true);
  EXPECT_EQ(map.GetNumSlots(), 3);
  std::vector<long> slotsAfterEachAdd;
  for (int i = 0; i < 8; ++i) {
    map.Add(new TItem(i));
    slotsAfterEachAdd.push_back(map.GetNumSlots());
  }
  // Growth comes when the count already equals the slots: the fourth item finds 3 in 3 and moves
  // the map to 7, the eighth finds 7 in 7 and moves it to 13.
  EXPECT_EQ(slotsAfterEachAdd, (std::vector<long>{3, 3, 3, 7, 7, 7, 7, 13}));
  EXPECT_TRUE(BucketsAreConsistent(map));
  for (int i = 0; i < 8; ++i) {
    TItem key(i);
    ASSERT_NE(map.FindEqual(key), nullptr);
    EXPECT_EQ(static_cast<TItem*>(map.FindEqual(key))->key, i);
  }
}

TEST(TFlexHashMap, CollidingKeysAreFoundByTheirOwnKeys) {
  TFlexHashMapImp map(10, true);
  TItem* a = new TItem(1, 0, 5);
  TItem* b = new TItem(2, 0, 5);
  // Size 10 gives 13 buckets, so hash 18 falls into bucket 18 % 13 = 5, beside the two items of
  // hash 5.
  TItem* c = new TItem(3, 0, 5 + 13);
  map.Add(a);
  map.Add(b);
  map.Add(c);
  EXPECT_EQ(map.FindEqual(TItem(1, 0, 5)), a);
  EXPECT_EQ(map.FindEqual(TItem(2, 0, 5)), b);
  EXPECT_EQ(map.FindEqual(TItem(3, 0, 18)), c);
  EXPECT_EQ(map.FindEqual(TItem(4, 0, 5)), nullptr);
  // Later elements of a bucket follow its head, newest first.
  EXPECT_EQ(a->GetNext(), c);
  EXPECT_EQ(c->GetNext(), b);
  map.Delete(a);
  EXPECT_EQ(map.FindEqual(TItem(2, 0, 5)), b);
  EXPECT_EQ(map.FindEqual(TItem(3, 0, 18)), c);
  // Detach unlinks b without freeing it, so the test deletes it below.
  map.Detach(b);
  EXPECT_EQ(map.FindEqual(TItem(3, 0, 18)), c);
  EXPECT_EQ(map.FindEqual(TItem(2, 0, 5)), nullptr);
  delete b;
  EXPECT_TRUE(BucketsAreConsistent(map));
}

TEST(TFlexHashMap, StaysConsistentThroughAddsAndRemovals) {
  TFlexHashMapImp map(0, true);
  std::multimap<int, TItem*> model;
  for (int i = 0; i < 400; ++i) {
    // 7919 % 97 is 62, so all 97 keys appear before one repeats. The first removal comes at i =
    // 98, when key 62 from i = 1 returns.
    int const key = (i * 7919) % 97;
    if (i % 3 == 2) {
      auto it = model.find(key);
      if (it != model.end()) {
        map.Delete(it->second);
        model.erase(it);
        continue;
      }
    }
    // Ten hashes serve 97 keys, so keys such as 5 and 15 share a bucket at any slot count.
    TItem* item = new TItem(key, i, static_cast<unsigned int>(key % 10));
    map.Add(item);
    model.emplace(key, item);
  }
  EXPECT_TRUE(BucketsAreConsistent(map));
  EXPECT_EQ(map.GetCount(), static_cast<int>(model.size()));
  for (int key = 0; key < 97; ++key) {
    TItem probe(key, 0, static_cast<unsigned int>(key % 10));
    EXPECT_EQ(map.FindNumEqual(probe), static_cast<long>(model.count(key))) << key;
  }
  TItem probe(5, 0, 5);
  long const fives = map.FindNumEqual(probe);
  EXPECT_EQ(map.DeleteAllEqual(probe), fives);
  EXPECT_EQ(map.FindEqual(probe), nullptr);
  EXPECT_TRUE(BucketsAreConsistent(map));
}

TEST(TFlexHashMap, AddUniqueCopyAndRemap) {
  TFlexHashMap<TItem> map(0, true);
  for (int i = 0; i < 20; ++i) {
    map.Add(new TItem(i, i));
  }
  bool existed = false;
  int const live = TItem::Live();
  // Key 4 is present, so the held item with tag 4 comes back and the new one is freed, which the
  // unchanged live count shows.
  EXPECT_EQ(map.AddUnique(new TItem(4, 99), &existed)->tag, 4);
  EXPECT_TRUE(existed);
  EXPECT_EQ(TItem::Live(), live);
  TItem* own = map.FindEqual(TItem(9));
  EXPECT_EQ(map.AddUnique(own, &existed), own);
  EXPECT_EQ(TItem::Live(), live);
  TFlexHashMap<TItem> copy(map);
  EXPECT_EQ(copy.GetNumSlots(), map.GetNumSlots());
  EXPECT_EQ(copy.GetCount(), 20);
  EXPECT_NE(copy.FindEqual(TItem(7)), map.FindEqual(TItem(7)));
  EXPECT_TRUE(BucketsAreConsistent(copy));
  long const slots = map.GetNumSlots();
  // With true, a smaller size leaves the buckets alone; with false the map shrinks to the 7
  // buckets for size 3, although it holds 20 items.
  map.Remap(3, true);
  EXPECT_EQ(map.GetNumSlots(), slots);
  map.Remap(3, false);
  EXPECT_EQ(map.GetNumSlots(), 7);
  EXPECT_TRUE(BucketsAreConsistent(map));
  map.Remap(5000, true);
  EXPECT_EQ(map.GetNumSlots(), 5987);
  EXPECT_TRUE(BucketsAreConsistent(map));
  copy = map;
  EXPECT_EQ(copy.GetNumSlots(), 5987);
  EXPECT_TRUE(BucketsAreConsistent(copy));
  TFlexHashMapImp borrowed(0, false);
  for (TItem* e = map.GetFirst(); e != nullptr; e = map.GetNext(e)) {
    // PureAdd does not resize, so 20 items share the initial 3 slots.
    borrowed.PureAdd(new TItem(*e));
  }
  EXPECT_EQ(borrowed.GetCount(), 20);
  EXPECT_EQ(borrowed.GetNumSlots(), 3);
  EXPECT_NE(borrowed.FindEqual(TItem(19)), nullptr);
  // This map does not own its items, so their pointers are gathered before DetachAll cuts the map
  // off from them.
  std::vector<TListElement*> loose;
  for (TListElement* e = borrowed.GetFirst(); e != nullptr; e = e->GetNext()) {
    loose.push_back(e);
  }
  borrowed.DetachAll();
  EXPECT_EQ(borrowed.FindEqual(TItem(19)), nullptr);
  for (TListElement* e : loose) {
    delete e;
  }
  map.DeleteAll();
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.FindEqual(TItem(7)), nullptr);
  map.Add(new TItem(7));
  EXPECT_NE(map.FindEqual(TItem(7)), nullptr);
}

TEST(TLookupTableImp, FindsAndRemovesTheFirstMatchingPair) {
  int x[6];
  TLookupTableImp table(2, 2);
  table.Add(&x[0], &x[1]);
  table.Add(&x[2], &x[3]);
  table.Add(&x[0], &x[4]);
  EXPECT_EQ(table.GetCount(), 3);
  EXPECT_EQ(table.Find1(&x[0]), &x[1]);
  EXPECT_EQ(table.Find2(&x[4]), &x[0]);
  EXPECT_EQ(table.Find1(&x[5]), nullptr);
  TLookupTableImp copy(table);
  // Both pointers must belong to one pair, and x[2] is paired with x[3].
  EXPECT_FALSE(table.Remove(&x[2], &x[1]));
  EXPECT_TRUE(table.Remove1(&x[0]));
  EXPECT_EQ(table.Find1(&x[0]), &x[4]);
  EXPECT_TRUE(table.Remove2(&x[3]));
  EXPECT_FALSE(table.Remove2(&x[3]));
  EXPECT_TRUE(table.Remove(&x[0], &x[4]));
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(copy.GetCount(), 3);
  table = copy;
  table = table;
  EXPECT_EQ(table.Find2(&x[3]), &x[2]);
}
