/*
 * Runs walks over the list, the map, the pointer list and the array while a callback changes the
 * container in mid-walk. Most tests are tables: a case names a change and the keys or values that
 * must be visited, and a loop builds fresh containers for each case. The visitor logs what it sees
 * and fires the change at one chosen element. The log lives outside the containers, so it can
 * still be read after elements or a whole container are gone.
 */
#include "foundation/core/TArrayBase.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/core/TDoubleListOfPointers.h"
#include "foundation/core/TFlexHashMapImp.h"
#include "foundation/core/tests/ContainerTestItems.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Walks that call out while the callee changes the container: every element
// held when the walk starts is visited once unless it leaves before its turn,
// and elements added meanwhile are not visited.

namespace {

// Log and trigger of one walk: change runs when the element with key changeAt is visited.
struct TWalkLog {
  std::vector<int> visited;
  int changeAt;
  std::function<void()> change;
};

// The key is logged before the change runs, because the change may delete the very element that o
// refers to. Nothing may touch o after that call.
void Visit(TObject& o, void* data) {
  TWalkLog& log = *static_cast<TWalkLog*>(data);
  log.visited.push_back(static_cast<TItem&>(o).key);
  if (static_cast<TItem&>(o).key == log.changeAt && log.change) {
    std::function<void()> once;
    // Moving the function out first makes the change fire once, even if a walk wrongly came back
    // to the same key. The local copy also keeps the callable alive while it runs.
    once.swap(log.change);
    once();
  }
}

// Finds by current position, not by key. The two agree only until a change has moved, added or
// removed elements.
TItem* Nth(TDoubleList const& list, int index) {
  return static_cast<TItem*>(list.Element(index));
}

} // namespace

TEST(ContainerWalk, AListWalkVisitsEachHeldElementOnceWhateverTheCalleeDoes) {
  struct Case {
    char const* name;
    std::function<void(TDoubleList&, TDoubleList&)> change;
    // Expected keys in visiting order. Elements that were only moved must still appear once:
    // swapping 1 and 4 gives 0, 4, 2, 3, 1, 5, where simply following the links from 2 would
    // repeat 1 and miss 4.
    std::vector<int> visited;
  };
  // The list holds 0 to 5; the change runs when 2 is visited.
  Case const cases[] = {
      {"delete itself",
       [](TDoubleList& l, TDoubleList&) { l.Delete(Nth(l, 2)); },
       {0, 1, 2, 3, 4, 5}},
      {"delete the next",
       [](TDoubleList& l, TDoubleList&) { l.Delete(Nth(l, 3)); },
       {0, 1, 2, 4, 5}},
      {"delete an earlier one",
       [](TDoubleList& l, TDoubleList&) { l.Delete(Nth(l, 1)); },
       {0, 1, 2, 3, 4, 5}},
      {"delete itself and the next",
       [](TDoubleList& l, TDoubleList&) {
         // The later position goes first. Deleting position 2 first would move key 4 to position
         // 3, and the wrong element would be deleted next.
         l.Delete(Nth(l, 3));
         l.Delete(Nth(l, 2));
       },
       {0, 1, 2, 4, 5}},
      {"append and insert new ones",
       [](TDoubleList& l, TDoubleList&) {
         l.Append(new TItem(10));
         l.InsertAfter(new TItem(11), Nth(l, 2));
         // Prepend comes last because it shifts all positions by one, and Nth(l, 2) above must
         // still find key 2.
         l.Prepend(new TItem(12));
       },
       {0, 1, 2, 3, 4, 5}},
      {"move a later one to the front",
       [](TDoubleList& l, TDoubleList&) { l.MoveToFront(Nth(l, 4)); },
       {0, 1, 2, 3, 4, 5}},
      {"move an earlier one to the end",
       [](TDoubleList& l, TDoubleList&) { l.MoveToEnd(Nth(l, 0)); },
       {0, 1, 2, 3, 4, 5}},
      {"swap an earlier and a later one",
       [](TDoubleList& l, TDoubleList&) { l.Swap(Nth(l, 1), Nth(l, 4)); },
       {0, 1, 2, 3, 4, 5}},
      {"reverse", [](TDoubleList& l, TDoubleList&) { l.Reverse(); }, {0, 1, 2, 3, 4, 5}},
      {"sort backwards",
       [](TDoubleList& l, TDoubleList&) {
         // Mode 1 makes TItem::Compare reverse its order, so Sort gives 5 to 0. Keys 3 to 5 then
         // stand in front of the visited 2 and must still be reached.
         l.SetCompareMode(1);
         l.Sort();
       },
       {0, 1, 2, 3, 4, 5}},
      {"replace the next",
       [](TDoubleList& l, TDoubleList&) { l.Replace(Nth(l, 3), new TItem(13), true); },
       {0, 1, 2, 4, 5}},
      {"split off the rest",
       [](TDoubleList& l, TDoubleList& other) { l.Split(other, *Nth(l, 4)); },
       {0, 1, 2, 3}},
      {"hand a later one to another list",
       [](TDoubleList& l, TDoubleList& other) {
         // Key 5 leaves for the other list and 20 takes its place. Neither is visited: 5 is no
         // longer held, and 20 was not there when the walk began.
         TDoubleList::ExchangeElements(l, *Nth(l, 5), other, *other.GetFirst());
       },
       {0, 1, 2, 3, 4}},
      {"delete all", [](TDoubleList& l, TDoubleList&) { l.DeleteAll(); }, {0, 1, 2}},
      {"swap contents with another list",
       [](TDoubleList& l, TDoubleList& other) { l.SwapWith(other); },
       {0, 1, 2}},
      {"absorbed by another list",
       [](TDoubleList& l, TDoubleList& other) { other.Absorb(l, nullptr); },
       {0, 1, 2}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    TDoubleList list;
    TDoubleList other;
    for (int key = 0; key < 6; ++key) {
      list.Append(new TItem(key));
    }
    // Gives the second list an element that can be exchanged or swapped in. Its key 20 would stand
    // out if the walk ever strayed onto it.
    other.Append(new TItem(20));
    TWalkLog log{{}, 2, [&] { c.change(list, other); }};
    list.ForEach(&Visit, &log);
    EXPECT_EQ(log.visited, c.visited);
  }
}

// The change deletes the list itself while key 1 is being visited. ForEach must then return
// without touching the list again, and keys 2 and 3 must not be reported.
TEST(ContainerWalk, AListDestroyedDuringItsWalkEndsTheWalk) {
  TDoubleList* list = new TDoubleList;
  for (int key = 0; key < 4; ++key) {
    list->Append(new TItem(key));
  }
  TWalkLog log{{}, 1, [&] {
                 delete list;
                 list = nullptr;
               }};
  list->ForEach(&Visit, &log);
  EXPECT_EQ(log.visited, (std::vector<int>{0, 1}));
}

TEST(ContainerWalk, AnEqualWalkOfTheMapSurvivesGrowthAndRemovals) {
  // All in one bucket: key 7 three times, and key 4 beside them (hash 1).
  struct Case {
    char const* name;
    // Gets the map and its three equal items in walk order, so that a case can pick one before, at
    // or after the current item.
    std::function<void(TFlexHashMapImp&, std::vector<TItem*> const&)> change;
    // Number of leading entries of the learned order that must be visited.
    int visits;
    // Return value expected from ForEachEqual.
    int called;
  };
  Case const cases[] = {
      {"adds equal ones and grows",
       [](TFlexHashMapImp& m, std::vector<TItem*> const&) {
         // Ten additions bring the map to 14 elements where it had 7 slots for 4. The new ones
         // equal the searched key but arrive during the walk, so the count stays at 3.
         for (int tag = 10; tag < 20; ++tag) {
           m.Add(new TItem(7, tag, 1));
         }
       },
       3, 3},
      {"regrows explicitly",
       [](TFlexHashMapImp& m, std::vector<TItem*> const&) { m.Remap(100, false); }, 3, 3},
      {"shrinks", [](TFlexHashMapImp& m, std::vector<TItem*> const&) { m.Remap(0, false); }, 3, 3},
      {"deletes the last", [](TFlexHashMapImp& m, std::vector<TItem*> const& o) { m.Delete(o[2]); },
       2, 2},
      {"deletes the first",
       [](TFlexHashMapImp& m, std::vector<TItem*> const& o) { m.Delete(o[0]); }, 3, 3},
      {"deletes the neighbour key",
       [](TFlexHashMapImp& m, std::vector<TItem*> const&) { m.DeleteAllEqual(TItem(4, 0, 1)); }, 3,
       3},
      {"deletes all equal ones",
       [](TFlexHashMapImp& m, std::vector<TItem*> const&) { m.DeleteAllEqual(TItem(7, 0, 1)); }, 2,
       2},
      {"forgets all", [](TFlexHashMapImp& m, std::vector<TItem*> const&) { m.DeleteAll(); }, 2, 2},
  };
  // The change runs at the second of the three equal items. Deleting the third therefore leaves 2
  // visits, while deleting the first, already visited, leaves 3. Deleting all equal ones also ends
  // at 2, since the current item has been counted by then.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    TFlexHashMapImp map(0, true);
    map.Add(new TItem(7, 1, 1));
    // Shares hash 1 with the others but has another key, so the walk has to compare elements and
    // cannot rely on the hash alone.
    map.Add(new TItem(4, 0, 1));
    map.Add(new TItem(7, 2, 1));
    map.Add(new TItem(7, 3, 1));
    // Fixes the starting size, so that the cases which add many items or remap really start from a
    // small table.
    ASSERT_EQ(map.GetNumSlots(), 7);
    // The walk's order: learn it first.
    std::vector<TItem*> order;
    // The order among equal items is not assumed by the test. A first walk without changes records
    // it, and the second walk is measured against that.
    map.ForEachEqual(
        TItem(7, 0, 1),
        [](TObject& o, void* data) {
          static_cast<std::vector<TItem*>*>(data)->push_back(&static_cast<TItem&>(o));
        },
        &order);
    ASSERT_EQ(order.size(), 3u);
    std::vector<int> orderTags;
    // The tags are copied now because a change may delete items, after which the pointers in order
    // must not be followed.
    for (TItem* item : order) {
      orderTags.push_back(item->tag);
    }
    std::vector<int> tags;
    struct TContext {
      TFlexHashMapImp* map;
      std::vector<TItem*> const* order;
      std::vector<int>* tags;
      std::function<void(TFlexHashMapImp&, std::vector<TItem*> const&)> change;
    } context{&map, &order, &tags, c.change};
    long const called = map.ForEachEqual(
        TItem(7, 0, 1),
        [](TObject& o, void* data) {
          TContext& x = *static_cast<TContext*>(data);
          x.tags->push_back(static_cast<TItem&>(o).tag);
          // Compares addresses, since the three items are equal by key and hash. The change is
          // cleared before it is called, so it runs only once.
          if (&o == (*x.order)[1] && x.change) {
            auto once = x.change;
            x.change = nullptr;
            once(*x.map, *x.order);
          }
        },
        &context);
    EXPECT_EQ(called, c.called);
    // Cuts the learned order down to the expected number of visits: with 2, only the tags of the
    // first two items remain to be compared.
    orderTags.resize(static_cast<size_t>(c.visits));
    EXPECT_EQ(tags, orderTags);
  }
}

namespace {

// Values 0 to 5 of a pointer list, named by index into a fixed table.
int s_values[8] = {0, 1, 2, 3, 4, 5, 6, 7};

// Gives the same address for the same index each time, so the cases can name a value to the list
// by its pointer.
void* V(int i) {
  return &s_values[i];
}

// Ordered backwards on purpose: the smaller value yields 1 and so sorts behind the larger one.
int CompareInts(void const* a, void const* b) {
  int const x = *static_cast<int const*>(a);
  int const y = *static_cast<int const*>(b);
  return x < y ? 1 : (x > y ? -1 : 0);
}

struct TPointerWalk {
  std::vector<int> visited;
  std::function<void()> change;
};

// Same scheme as Visit, with the trigger fixed at value 2. The values are static, so they stay
// readable whatever happens to the list.
void VisitValue(void* value, void* data) {
  TPointerWalk& log = *static_cast<TPointerWalk*>(data);
  log.visited.push_back(*static_cast<int*>(value));
  if (log.visited.back() == 2 && log.change) {
    std::function<void()> once;
    once.swap(log.change);
    once();
  }
}

} // namespace

TEST(ContainerWalk, APointerListWalkVisitsEachHeldValueOnceWhateverTheCalleeDoes) {
  typedef TDoubleListOfPointers TList;
  struct Case {
    char const* name;
    std::function<void(TList&, TList&)> change;
    // Expected values in visiting order. Exchanging 4 for 7 must skip both and still reach 5
    // behind them.
    std::vector<int> visited;
  };
  // The list holds 0 to 5 (no deleter); the change runs when 2 is visited.
  Case const cases[] = {
      {"detach itself", [](TList& l, TList&) { l.Detach(V(2)); }, {0, 1, 2, 3, 4, 5}},
      {"detach the next", [](TList& l, TList&) { l.Detach(V(3)); }, {0, 1, 2, 4, 5}},
      {"detach an earlier one", [](TList& l, TList&) { l.Detach(V(1)); }, {0, 1, 2, 3, 4, 5}},
      {"insert new ones",
       [](TList& l, TList&) {
         l.InsertAfter(V(6), V(2));
         l.Prepend(V(7));
       },
       {0, 1, 2, 3, 4, 5}},
      {"swap an earlier and a later value",
       [](TList& l, TList&) { l.Swap(V(0), V(4)); },
       {0, 1, 2, 3, 4, 5}},
      {"shuffle", [](TList& l, TList&) { l.Shuffle(7); }, {0, 1, 2, 3, 4, 5}},
      {"sort backwards",
       [](TList& l, TList&) {
         // The comparer has to be set before Sort, which then puts 5 first and 0 last.
         l.SetComparer(&CompareInts);
         l.Sort();
       },
       {0, 1, 2, 3, 4, 5}},
      {"move a later one to the front",
       [](TList& l, TList&) { l.MoveToFront(V(5)); },
       {0, 1, 2, 3, 4, 5}},
      {"replace the next", [](TList& l, TList&) { l.Replace(V(3), V(6), false); }, {0, 1, 2, 4, 5}},
      {"hand a later one to another list",
       [](TList& l, TList& other) { TList::ExchangeElements(l, V(4), other, V(7)); },
       {0, 1, 2, 3, 5}},
      {"split off the rest",
       [](TList& l, TList& other) { l.Split(other, *l.FindNode(V(4))); },
       {0, 1, 2, 3}},
      {"detach all", [](TList& l, TList&) { l.DetachAll(); }, {0, 1, 2}},
      {"swap contents with another list",
       [](TList& l, TList& other) { l.SwapWith(other); },
       {0, 1, 2}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    TList list(false);
    TList other(false);
    for (int i = 0; i < 6; ++i) {
      list.Append(V(i));
    }
    other.Append(V(7));
    TPointerWalk log{{}, [&] { c.change(list, other); }};
    list.ForEach(&VisitValue, &log);
    EXPECT_EQ(log.visited, c.visited);
  }
}

TEST(ContainerWalk, AnArrayWalkVisitsEachHeldElementOnceWhateverTheCalleeDoes) {
  struct Case {
    char const* name;
    std::function<void(TArrayBase&, TArrayBase&)> change;
    // Expected keys in visiting order. Cutting the range removes 1, 2 and 3, but only 3 is missing
    // here, because 1 and 2 had been visited by then.
    std::vector<int> visited;
  };
  // The array holds 0 to 5; the change runs when 2 is visited. Index changes
  // below the visited element used to shift the walk.
  Case const cases[] = {
      {"delete itself", [](TArrayBase& a, TArrayBase&) { a.CutDelete(2); }, {0, 1, 2, 3, 4, 5}},
      {"delete the next", [](TArrayBase& a, TArrayBase&) { a.CutDelete(3); }, {0, 1, 2, 4, 5}},
      {"delete an earlier one",
       [](TArrayBase& a, TArrayBase&) { a.CutDelete(0); },
       {0, 1, 2, 3, 4, 5}},
      {"insert at the front",
       [](TArrayBase& a, TArrayBase&) { a.Prepend(new TItem(10)); },
       {0, 1, 2, 3, 4, 5}},
      {"append", [](TArrayBase& a, TArrayBase&) { a.Append(new TItem(10)); }, {0, 1, 2, 3, 4, 5}},
      {"move the last to the front",
       [](TArrayBase& a, TArrayBase&) { a.MoveAt(5, 0); },
       {0, 1, 2, 3, 4, 5}},
      {"sort backwards",
       [](TArrayBase& a, TArrayBase&) {
         // As with the list, mode 1 reverses the order and moves the unvisited keys to indices
         // below the current one.
         a.SetCompareMode(1);
         a.Sort();
       },
       {0, 1, 2, 3, 4, 5}},
      {"reverse", [](TArrayBase& a, TArrayBase&) { a.Reverse(); }, {0, 1, 2, 3, 4, 5}},
      {"replace the next",
       [](TArrayBase& a, TArrayBase&) { a.Replace(new TItem(10), 3, true); },
       {0, 1, 2, 4, 5}},
      {"cut a range", [](TArrayBase& a, TArrayBase&) { a.CutRange(1, 3, true); }, {0, 1, 2, 4, 5}},
      {"pop", [](TArrayBase& a, TArrayBase&) { delete a.Pop(); }, {0, 1, 2, 3, 4}},
      {"delete all", [](TArrayBase& a, TArrayBase&) { a.DeleteAll(false); }, {0, 1, 2}},
      {"swap contents with another array",
       [](TArrayBase& a, TArrayBase& other) { a.SwapWith(other); },
       {0, 1, 2}},
      {"absorbed by another array",
       [](TArrayBase& a, TArrayBase& other) { other.Absorb(a, 0); },
       {0, 1, 2}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    TArrayBase array;
    TArrayBase other;
    for (int key = 0; key < 6; ++key) {
      array.Add(new TItem(key));
    }
    other.Add(new TItem(20));
    TWalkLog log{{}, 2, [&] { c.change(array, other); }};
    array.ForEach(&Visit, &log);
    EXPECT_EQ(log.visited, c.visited);
  }
}

// Item a stands at places 0 and 2. Removing place 0 while b is visited must not cancel the pending
// visit of place 2, hence 1, 2, 1.
TEST(ContainerWalk, AnObjectHeldTwiceInAnArrayLeavesWithItsLastPlace) {
  TItem a(1);
  TItem b(2);
  // The items are on the stack and the array must not delete them. They are declared first, so
  // they also outlive it.
  TArrayBase array(20, 20, false);
  array.Add(&a);
  array.Add(&b);
  array.Add(&a);
  std::vector<int> visited;
  struct TContext {
    TArrayBase* array;
    std::vector<int>* visited;
  } context{&array, &visited};
  array.ForEach(
      [](TObject& o, void* data) {
        TContext& x = *static_cast<TContext*>(data);
        x.visited->push_back(static_cast<TItem&>(o).key);
        if (static_cast<TItem&>(o).key == 2) {
          // The first place goes; the object is still held at the last one.
          x.array->CutDetach(0);
        }
      },
      &context);
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 1}));
}
