/*
 * Tests a doubly linked list of untyped pointers, which compares, clones and deletes its values
 * through the three callbacks that MakeList installs. Keys walks the nodes and checks back links,
 * last node and count on the way, so comparing keys also checks the structure. Deletions through
 * the callback are counted in g_deleted, which the tests that use it reset first. The typed
 * wrapper TListOfPointers is covered at the end.
 */
#include "foundation/core/TDoubleListOfPointers.h"
#include "foundation/core/TListOfPointers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct Value {
  int key;
  int tag;
};

int g_deleted = 0;

int CompareValues(void const* a, void const* b) {
  int const x = static_cast<Value const*>(a)->key;
  int const y = static_cast<Value const*>(b)->key;
  // Compares instead of subtracting, so keys that lie far apart cannot overflow.
  return x < y ? -1 : (x > y ? 1 : 0);
}

void DeleteValue(void* value) {
  ++g_deleted;
  delete static_cast<Value*>(value);
}

void* CloneValue(void const* value, void const* data) {
  Value* clone = new Value(*static_cast<Value const*>(value));
  // The data is optional: null keeps the tag as it is, otherwise it points to an int that is
  // added, which lets a test tell clones from originals.
  if (data != nullptr) {
    clone->tag += *static_cast<int const*>(data);
  }
  return clone;
}

TDoubleListOfPointers MakeList(bool owns = true) {
  TDoubleListOfPointers list(owns);
  list.SetComparer(CompareValues);
  list.SetDeleter(DeleteValue);
  list.SetCloner(CloneValue);
  return list;
}

std::vector<Value*> Fill(TDoubleListOfPointers& list, std::vector<int> const& keys) {
  std::vector<Value*> values;
  int tag = 0;
  for (int key : keys) {
    values.push_back(static_cast<Value*>(list.Append(new Value{key, tag++})));
  }
  return values;
}

std::vector<int> Keys(TDoubleListOfPointers const& list) {
  std::vector<int> keys;
  TListNode* prev = nullptr;
  for (TListOfPointersIteratorImp it(list); it; ++it) {
    // A back link that does not name the node just visited turns the result into {-999}, which
    // matches no expected list here; a wrong last node or count gives {-998}.
    if (it.GetNode()->prev != prev) {
      return {-999};
    }
    keys.push_back(static_cast<Value*>(list.Get(it))->key);
    prev = it.GetNode();
  }
  if (prev != list.GetLastNode() || static_cast<int>(keys.size()) != list.GetCount()) {
    return {-998};
  }
  return keys;
}

std::vector<int> Tags(TDoubleListOfPointers const& list) {
  std::vector<int> tags;
  for (TListOfPointersIteratorImp it(list); it; ++it) {
    tags.push_back(static_cast<Value*>(it.Current())->tag);
  }
  return tags;
}

} // namespace

TEST(TDoubleListOfPointers, SortedInsertionAndStableSort) {
  TDoubleListOfPointers list = MakeList();
  for (int key : {2, 1, 2, 0, 2}) {
    // The count before the insertion becomes the tag, so the three values with key 2 must keep the
    // order 0, 2, 4.
    list.InsertInSortedList(new Value{key, list.GetCount()});
  }
  EXPECT_EQ(Keys(list), (std::vector<int>{0, 1, 2, 2, 2}));
  EXPECT_EQ(Tags(list), (std::vector<int>{3, 1, 0, 2, 4}));
  TDoubleListOfPointers other = MakeList();
  std::vector<int> keys;
  for (int i = 0; i < 100; ++i) {
    keys.push_back((i * 13) % 7);
  }
  Fill(other, keys);
  other.Sort();
  std::vector<int> tags = Tags(other);
  std::vector<int> sortedKeys = Keys(other);
  std::stable_sort(keys.begin(), keys.end());
  EXPECT_EQ(sortedKeys, keys);
  for (size_t i = 1; i < tags.size(); ++i) {
    // Sorted keys alone cannot show stability, so the tags of neighbouring equal keys must rise.
    if (sortedKeys[i] == sortedKeys[i - 1]) {
      EXPECT_LT(tags[i - 1], tags[i]);
    }
  }
  list.Sort();
  list.AbsorbAndSort(other);
  EXPECT_EQ(list.GetCount(), 105);
  EXPECT_TRUE(list.IsSorted());
  // Both lists hold values with key 0; tag 3 belongs to the receiving list, whose values go before
  // their equals.
  EXPECT_EQ(Tags(list)[0], 3);
}

TEST(TDoubleListOfPointers, DeleterRunsForOwnedValuesOnly) {
  g_deleted = 0;
  {
    TDoubleListOfPointers list = MakeList();
    Fill(list, {1, 2, 3});
    list.DeleteFirst();
    EXPECT_EQ(g_deleted, 1);
  }
  // One deletion comes from DeleteFirst, the other two from the destructor.
  EXPECT_EQ(g_deleted, 3);
  std::vector<Value*> values;
  {
    TDoubleListOfPointers list = MakeList(false);
    values = Fill(list, {1, 2});
  }
  EXPECT_EQ(g_deleted, 3);
  for (Value* v : values) {
    delete v;
  }
}

TEST(TDoubleListOfPointers, AddUniqueAndDuplicates) {
  g_deleted = 0;
  TDoubleListOfPointers list = MakeList();
  std::vector<Value*> values = Fill(list, {1, 2, 1, 3});
  bool existed = false;
  EXPECT_EQ(list.AddUnique(new Value{2, 9}, &existed), values[1]);
  EXPECT_TRUE(existed);
  EXPECT_EQ(g_deleted, 1);
  // The very same pointer is offered again; deleting it as a duplicate would leave the list with a
  // dangling pointer.
  EXPECT_EQ(list.AddUnique(values[3], &existed), values[3]);
  EXPECT_EQ(g_deleted, 1);
  list.DeleteDuplicates();
  EXPECT_EQ(Keys(list), (std::vector<int>{2, 1, 3}));
  // Of the two values with key 1 the later one, with tag 2, survives.
  EXPECT_EQ(Tags(list), (std::vector<int>{1, 2, 3}));
  Value key{1, 0};
  EXPECT_EQ(list.FindEqual(&key), values[2]);
  EXPECT_EQ(list.FindIndexOfEqual(&key), 1);
  EXPECT_TRUE(list.DeleteEqual(&key));
  EXPECT_FALSE(list.DetachEqual(&key));
}

TEST(TDoubleListOfPointers, DetachMovesAndSwaps) {
  TDoubleListOfPointers list = MakeList();
  std::vector<Value*> v = Fill(list, {0, 1, 2, 3, 4});
  EXPECT_EQ(list.Detach(nullptr), nullptr);
  Value stranger{7, 7};
  EXPECT_EQ(list.Detach(&stranger), nullptr);
  EXPECT_EQ(list.GetCount(), 5);
  // A move towards the end places the value after the target, a move towards the front places it
  // before: 1 lands behind 3, then 4 lands ahead of 2.
  list.MoveAt(v[1], v[3]);
  EXPECT_EQ(Keys(list), (std::vector<int>{0, 2, 3, 1, 4}));
  list.MoveAt(v[4], v[2]);
  EXPECT_EQ(Keys(list), (std::vector<int>{0, 4, 2, 3, 1}));
  list.Swap(v[0], v[1]);
  EXPECT_EQ(Keys(list), (std::vector<int>{1, 4, 2, 3, 0}));
  EXPECT_EQ(list.GetNext(v[4]), v[2]);
  EXPECT_EQ(list.GetPrev(v[1]), nullptr);
  list.MoveToEnd(v[1]);
  list.MoveToFront(v[0]);
  EXPECT_EQ(Keys(list), (std::vector<int>{0, 4, 2, 3, 1}));
  // A detached value no longer belongs to the list, so the test has to delete it.
  EXPECT_EQ(list.Detach(v[2]), v[2]);
  delete v[2];
  list.Reverse();
  EXPECT_EQ(Keys(list), (std::vector<int>{1, 3, 4, 0}));
  Value* nine = new Value{9, 9};
  list.Replace(v[3], nine, true);
  list.InsertAfter(new Value{5, 5}, nine);
  // With a null position the value goes to the end.
  list.InsertBefore(new Value{6, 6}, nullptr);
  EXPECT_EQ(Keys(list), (std::vector<int>{1, 9, 5, 4, 0, 6}));
  EXPECT_EQ(list[0], v[1]);
  EXPECT_EQ(list[9], nullptr);
}

TEST(TDoubleListOfPointers, CopiesGoThroughTheCloner) {
  TDoubleListOfPointers list = MakeList();
  Fill(list, {1, 2});
  TDoubleListOfPointers copy(list);
  EXPECT_EQ(Keys(copy), (std::vector<int>{1, 2}));
  EXPECT_NE(copy.GetFirst(), list.GetFirst());
  EXPECT_TRUE(TDoubleListOfPointers::AreEqual(list, copy));
  int offset = 10;
  // Clones of both values go in before the last value of the same list; the offset 10 marks them
  // with tags 10 and 11.
  list.Insert(list, list.GetLast(), &offset);
  EXPECT_EQ(Tags(list), (std::vector<int>{0, 10, 11, 1}));
  copy = list;
  EXPECT_EQ(Keys(copy), (std::vector<int>{1, 1, 2, 2}));
  // Without a cloner the values themselves are shared.
  TDoubleListOfPointers plain(false);
  Value shared{4, 4};
  plain.Append(&shared);
  TDoubleListOfPointers plainCopy(plain);
  EXPECT_EQ(plainCopy.GetFirst(), &shared);
}

TEST(TDoubleListOfPointers, ShuffleSplitAndAbsorb) {
  TDoubleListOfPointers a = MakeList();
  TDoubleListOfPointers b = MakeList();
  Fill(a, {0, 1, 2, 3, 4, 5, 6, 7});
  Fill(b, {0, 1, 2, 3, 4, 5, 6, 7});
  a.Shuffle(99);
  b.Shuffle(99);
  std::vector<int> keys = Keys(a);
  EXPECT_EQ(keys, Keys(b));
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  a.Sort();
  TDoubleListOfPointers tail = MakeList();
  // After the sort index and key agree, so node 5 holds key 5; it and all that follow move to
  // tail.
  a.Split(tail, *a.FindNode(5));
  EXPECT_EQ(Keys(a), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(Keys(tail), (std::vector<int>{5, 6, 7}));
  a.Absorb(tail, a.GetFirst());
  EXPECT_EQ(Keys(a), (std::vector<int>{5, 6, 7, 0, 1, 2, 3, 4}));
  EXPECT_EQ(tail.GetCount(), 0);
  Value* popped = static_cast<Value*>(a.Pop());
  EXPECT_EQ(popped->key, 5);
  delete popped;
}

TEST(TListOfPointers, OwningListDeletesItsValues) {
  struct Counted {
    explicit Counted(int* counter) : counter(counter) {}
    ~Counted() { ++*counter; }
    int* counter;
  };
  int deleted = 0;
  {
    TListOfPointers<Counted> list(true);
    list.Append(new Counted(&deleted));
    list.Append(new Counted(&deleted));
    Counted* first = list.Pop();
    // Pop hands over ownership: one deletion is counted here, the other in the list's destructor.
    delete first;
  }
  EXPECT_EQ(deleted, 2);
  TListOfPointers<Value> values;
  Value a{2, 0};
  Value b{1, 0};
  values.Append(&a);
  values.Append(&b);
  // Subtraction suits the small keys 2 and 1; keys far apart could overflow.
  values.Sort([](Value const* x, Value const* y) { return x->key - y->key; });
  EXPECT_EQ(values.GetFirst(), &b);
  EXPECT_TRUE(values.HasElement(&a));
}
