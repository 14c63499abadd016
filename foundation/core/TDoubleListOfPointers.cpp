/*
 * Keeps plain pointers in a linked list by giving each value a node of its own, and works on the
 * values through the caller's comparer, cloner and deleter. Methods that take a value first look
 * up its node by pointer identity with FindNode, or by the comparer with FindEqualNode, and then
 * let m_chain do the linking. DropNode frees a node and hands back its value; DeleteValue passes a
 * value to the deleter. Running walks hold nodes, not values, so code that moves values between
 * nodes has to tell them.
 */
#include "foundation/core/TDoubleListOfPointers.h"

#include "foundation/core/TContainerWalk.h"

#include <utility>

TListOfPointersIteratorImp::TListOfPointersIteratorImp(TDoubleListOfPointers const& list)
    : m_list(list), m_node(list.GetFirstNode()) {}

void TListOfPointersIteratorImp::Restart() {
  m_node = m_list.GetFirstNode();
}

TDoubleListOfPointers::TDoubleListOfPointers(bool owns)
    : TCollectionOfPointers(owns), m_chain(m_count) {}

TDoubleListOfPointers::TDoubleListOfPointers(TDoubleListOfPointers const& other)
    : TCollectionOfPointers(other), m_chain(m_count) {
  // The base has already copied the callbacks and flags; the values come through the other list's
  // cloner, with null as its data.
  Add(other, nullptr);
}

TDoubleListOfPointers::~TDoubleListOfPointers() {
  TContainerWalk::Abandon(m_chain.Walks());
  m_chain.Walks() = nullptr;
  // The nodes belong to the list even when the values do not, so Clear runs for every list. It has
  // to happen here, while the base part with the deleter and the ownership flag still exists.
  Clear();
}

TListNode* TDoubleListOfPointers::NewNode(void* value) {
  // The node is allocated before the chain is touched, so a failed allocation leaves the list as
  // it was.
  TListNode* node = new TListNode;
  node->next = nullptr;
  node->prev = nullptr;
  node->value = value;
  return node;
}

void* TDoubleListOfPointers::DropNode(TListNode* node) {
  // Read before the node is freed; the value outlives its node and goes to the caller.
  void* value = node->value;
  DetachNode(node);
  delete node;
  return value;
}

// Does nothing without a deleter or for null, so callers can pass on the result of a failed
// Detach. Ownership is not looked at here: Clear and AddUnique check it themselves, while Delete,
// DeleteFirst and the like delete regardless.
void TDoubleListOfPointers::DeleteValue(void* value) const {
  if (GetDeleter() != nullptr && value != nullptr) {
    GetDeleter()(value);
  }
}

int TDoubleListOfPointers::CompareValues(void const* a, void const* b) const {
  if (GetComparer() != nullptr) {
    return GetComparer()(a, b);
  }
  // Without a comparer this is a test for the same pointer, not an order: two different pointers
  // give 1 whichever comes first.
  return a == b ? 0 : 1;
}

// Adapts the node comparisons of the chain to the values, using the comparer of the list it points
// to.
struct TDoubleListOfPointers::ByValue {
  TDoubleListOfPointers const* list;
  int operator()(TListNode const* a, TListNode const* b) const {
    return list->CompareValues(a->value, b->value);
  }
};

// Replaces the values only: this list keeps its own callbacks and ownership, although the copies
// are made by the other's cloner.
void TDoubleListOfPointers::Assign(TDoubleListOfPointers const& other, void* cloneData) {
  if (&other == this) {
    return;
  }
  Clear();
  Add(other, cloneData);
}

TDoubleListOfPointers& TDoubleListOfPointers::operator=(TDoubleListOfPointers const& other) {
  if (&other != this) {
    // Must come before the base assignment, which replaces the deleter and the ownership flag and
    // sets the count to 0. The old values have to be released under the old settings, while the
    // count still matches the nodes.
    Clear();
    TCollectionOfPointers::operator=(other);
    Add(other, nullptr);
  }
  return *this;
}

void TDoubleListOfPointers::Add(TDoubleListOfPointers const& other, void* cloneData) {
  Insert(other, nullptr, cloneData);
}

void TDoubleListOfPointers::Insert(TDoubleListOfPointers const& other, void const* before,
                                   void* cloneData) {
  // The copies are gathered first, so a list may insert copies of itself.
  TDoubleListOfPointers copies(false);
  Cloner const cloner = other.GetCloner();
  for (TListNode* n = other.GetFirstNode(); n != nullptr; n = n->next) {
    // Without a cloner the pointers themselves are taken, so both lists then refer to the same
    // objects.
    copies.Append(cloner != nullptr ? cloner(n->value, cloneData) : n->value);
  }
  Absorb(copies, before);
}

void TDoubleListOfPointers::Append(TDoubleListOfPointers const& other, void* cloneData) {
  Insert(other, nullptr, cloneData);
}

TDoubleListOfPointers& TDoubleListOfPointers::operator+=(TDoubleListOfPointers const& other) {
  Insert(other, nullptr, nullptr);
  return *this;
}

void* TDoubleListOfPointers::Prepend(void* value) {
  m_chain.Link(NewNode(value), m_chain.First());
  return value;
}

void* TDoubleListOfPointers::Append(void* value) {
  m_chain.Link(NewNode(value), nullptr);
  return value;
}

void* TDoubleListOfPointers::InsertAfter(void* value, void const* after) {
  TListNode* node = after != nullptr ? FindNode(after) : nullptr;
  // Goes to the front when after is null or is not held. If after is held more than once, its
  // first place counts.
  m_chain.Link(NewNode(value), node != nullptr ? node->next : m_chain.First());
  return value;
}

void* TDoubleListOfPointers::InsertBefore(void* value, void const* before) {
  // Goes to the end when before is null or is not held.
  m_chain.Link(NewNode(value), before != nullptr ? FindNode(before) : nullptr);
  return value;
}

void* TDoubleListOfPointers::InsertInSortedList(void* value) {
  // The node is made before the place is known because the chain compares nodes, not values.
  TListNode* node = NewNode(value);
  m_chain.Link(node, m_chain.SortedPlace(node, ByValue{this}));
  return value;
}

// Returns the value the list holds afterwards. When an equal one was found and the list owns its
// elements, the deleter has been given the new value, so the caller must use the result instead.
void* TDoubleListOfPointers::AddUnique(void* value, bool* existed) {
  TListNode* found = FindEqualNode(value);
  if (existed != nullptr) {
    *existed = found != nullptr;
  }
  if (found == nullptr) {
    return Append(value);
  }
  // The value may already be held by the list; it must survive then.
  if (ShouldDeleteElements() && found->value != value) {
    DeleteValue(value);
  }
  return found->value;
}

// Removes the first node that holds this very pointer; further nodes with the same pointer stay.
// Null is not searched for, so a held null can leave through DetachFirst but not through here.
void* TDoubleListOfPointers::Detach(void const* value) {
  TListNode* node = value != nullptr ? FindNode(value) : nullptr;
  return node != nullptr ? DropNode(node) : nullptr;
}

void TDoubleListOfPointers::Delete(void const* value) {
  // A value that is not in the list gives null from Detach and is not deleted.
  DeleteValue(Detach(value));
}

void* TDoubleListOfPointers::DetachFirst() {
  return m_chain.First() != nullptr ? DropNode(m_chain.First()) : nullptr;
}

void* TDoubleListOfPointers::DetachLast() {
  return m_chain.Last() != nullptr ? DropNode(m_chain.Last()) : nullptr;
}

void TDoubleListOfPointers::DeleteFirst() {
  DeleteValue(DetachFirst());
}

void TDoubleListOfPointers::DeleteLast() {
  DeleteValue(DetachLast());
}

void TDoubleListOfPointers::DetachAll() {
  TContainerWalk::ForgetAll(m_chain.Walks());
  while (m_chain.First() != nullptr) {
    DetachFirst();
  }
}

void TDoubleListOfPointers::DeleteAll() {
  TContainerWalk::ForgetAll(m_chain.Walks());
  // Runs until the chain is empty, so a value that a deleter adds meanwhile is removed as well.
  while (m_chain.First() != nullptr) {
    DeleteFirst();
  }
}

void TDoubleListOfPointers::Clear() {
  if (ShouldDeleteElements()) {
    DeleteAll();
  } else {
    DetachAll();
  }
}

bool TDoubleListOfPointers::DetachEqual(void const* key) {
  TListNode* node = FindEqualNode(key);
  // The node is tested, not the value, because a node may hold null and still match the key.
  if (node == nullptr) {
    return false;
  }
  DropNode(node);
  return true;
}

bool TDoubleListOfPointers::DeleteEqual(void const* key) {
  TListNode* node = FindEqualNode(key);
  if (node == nullptr) {
    return false;
  }
  // The node is gone before the deleter runs, so a deleter that looks at the list no longer finds
  // the value.
  DeleteValue(DropNode(node));
  return true;
}

void TDoubleListOfPointers::DeleteDuplicates() {
  m_chain.DeleteDuplicates(ByValue{this}, [this](TListNode* node) { DeleteValue(DropNode(node)); });
}

void TDoubleListOfPointers::MoveToFront(void const* value) {
  TListNode* node = FindNode(value);
  if (node != nullptr) {
    m_chain.MoveToFront(node);
  }
}

void TDoubleListOfPointers::MoveToEnd(void const* value) {
  TListNode* node = FindNode(value);
  if (node != nullptr) {
    m_chain.MoveToEnd(node);
  }
}

void TDoubleListOfPointers::MoveAt(void const* value, void const* target) {
  if (value != target) {
    m_chain.MoveAt(FindNode(value), FindNode(target));
  }
}

void TDoubleListOfPointers::Swap(void const* a, void const* b) {
  TListNode* nodeA = FindNode(a);
  TListNode* nodeB = FindNode(b);
  if (nodeA != nullptr && nodeB != nullptr) {
    // Only the values trade places. Exchange then swaps the two nodes in the running walks, so
    // each value keeps its turn. If either value is missing, nothing changes.
    std::swap(nodeA->value, nodeB->value);
    TContainerWalk::Exchange(m_chain.Walks(), nodeA, nodeB);
  }
}

// Returns value whether or not old was found, so the result does not show if anything was
// replaced. When old and value are the same pointer nothing happens, and it is not deleted even if
// deleteOld is set.
void* TDoubleListOfPointers::Replace(void const* old, void* value, bool deleteOld) {
  TListNode* node = FindNode(old);
  if (node == nullptr || node->value == value) {
    return value;
  }
  void* previous = node->value;
  // The node stays, but what it held leaves.
  TContainerWalk::Forget(m_chain.Walks(), node);
  node->value = value;
  // The deleter runs after the node has its new value, so the list does not show the old pointer
  // during the call.
  if (deleteOld) {
    DeleteValue(previous);
  }
  return value;
}

void TDoubleListOfPointers::Reverse() {
  m_chain.Reverse();
}

void TDoubleListOfPointers::ExchangeElements(TDoubleListOfPointers& listA, void const* a,
                                             TDoubleListOfPointers& listB, void const* b) {
  TListNode* nodeA = listA.FindNode(a);
  TListNode* nodeB = listB.FindNode(b);
  if (nodeA != nullptr && nodeB != nullptr) {
    std::swap(nodeA->value, nodeB->value);
    // Within one list the values keep their turns in running walks. Between two lists each value
    // is new to the list it enters, so the walks drop both nodes, as they would for values added
    // meanwhile.
    if (&listA == &listB) {
      TContainerWalk::Exchange(listA.m_chain.Walks(), nodeA, nodeB);
    } else {
      TContainerWalk::Forget(listA.m_chain.Walks(), nodeA);
      TContainerWalk::Forget(listB.m_chain.Walks(), nodeB);
    }
  }
}

void TDoubleListOfPointers::Absorb(TDoubleListOfPointers& other, void const* before) {
  if (&other != this && !other.IsEmpty()) {
    // A before that is not held gives null, and the nodes go to the end.
    m_chain.Splice(other.m_chain, before != nullptr ? FindNode(before) : nullptr);
  }
}

void TDoubleListOfPointers::AbsorbAndSort(TDoubleListOfPointers& other) {
  m_chain.Merge(other.m_chain, ByValue{this}, IsSortedBySort() && other.IsSortedBySort());
}

void TDoubleListOfPointers::Split(TDoubleListOfPointers& tail, TListNode& from) {
  if (&tail == this) {
    return;
  }
  // tail is cleared first, so from must be a node of this list; a node of tail would be freed
  // here.
  tail.Clear();
  m_chain.SplitInto(tail.m_chain, &from);
}

void TDoubleListOfPointers::SwapWith(TDoubleListOfPointers& other) {
  m_chain.SwapEnds(other.m_chain);
  // Exchanges the callbacks and flags along with the count, so the values stay with the deleter
  // and ownership they were stored under.
  TCollectionOfPointers::SwapWith(other);
}

// Searches from the front for each call. A value held twice gives the neighbour of its first
// place: in x, y, x stepping on from x gives y, then x, then y again, and never reaches the end.
void* TDoubleListOfPointers::GetNext(void const* value) const {
  TListNode* node = FindNode(value);
  return node != nullptr ? ValueOf(node->next) : nullptr;
}

void* TDoubleListOfPointers::GetPrev(void const* value) const {
  TListNode* node = FindNode(value);
  return node != nullptr ? ValueOf(node->prev) : nullptr;
}

void* TDoubleListOfPointers::Element(int index) const {
  return ValueOf(FindNode(index));
}

// A literal 0 selects this overload and not the search by value; a null value has to be passed as
// a typed pointer.
TListNode* TDoubleListOfPointers::FindNode(int index) const {
  return m_chain.At(index);
}

// Compares pointers and does not call the comparer, unlike FindEqualNode.
TListNode* TDoubleListOfPointers::FindNode(void const* value) const {
  return m_chain.FindFirst([value](TListNode* node) { return node->value == value; });
}

int TDoubleListOfPointers::FindIndexOfElement(void const* value) const {
  return m_chain.IndexOfFirst([value](TListNode* node) { return node->value == value; });
}

TListNode* TDoubleListOfPointers::FindEqualNode(void const* key) const {
  return m_chain.FindFirst(
      [this, key](TListNode* node) { return CompareValues(node->value, key) == 0; });
}

void* TDoubleListOfPointers::FindEqual(void const* key) const {
  return ValueOf(FindEqualNode(key));
}

int TDoubleListOfPointers::FindIndexOfEqual(void const* key) const {
  return m_chain.IndexOfFirst(
      [this, key](TListNode* node) { return CompareValues(node->value, key) == 0; });
}

void* TDoubleListOfPointers::FindSmallest() const {
  return ValueOf(m_chain.FindExtreme(ByValue{this}, -1));
}

void* TDoubleListOfPointers::FindGreatest() const {
  return ValueOf(m_chain.FindExtreme(ByValue{this}, 1));
}

// The key is compared as the second argument, after the held value, so the comparer has to accept
// a key there. side and acceptEqual are set by the four methods that follow.
void* TDoubleListOfPointers::FindClosest(void const* key, int side, bool acceptEqual) const {
  return ValueOf(
      m_chain.FindClosest([this, key](TListNode* node) { return CompareValues(node->value, key); },
                          ByValue{this}, side, acceptEqual));
}

void* TDoubleListOfPointers::FindClosestSmaller(void const* key) const {
  return FindClosest(key, -1, false);
}

void* TDoubleListOfPointers::FindEqualOrSmaller(void const* key) const {
  return FindClosest(key, -1, true);
}

void* TDoubleListOfPointers::FindClosestGreater(void const* key) const {
  return FindClosest(key, 1, false);
}

void* TDoubleListOfPointers::FindEqualOrGreater(void const* key) const {
  return FindClosest(key, 1, true);
}

void* TDoubleListOfPointers::FindFirstThat(bool (*pred)(void const*, void const*),
                                           void const* data) const {
  return ValueOf(
      m_chain.FindFirst([pred, data](TListNode* node) { return pred(node->value, data); }));
}

void* TDoubleListOfPointers::FindLastThat(bool (*pred)(void const*, void const*),
                                          void const* data) const {
  return ValueOf(
      m_chain.FindLast([pred, data](TListNode* node) { return pred(node->value, data); }));
}

void TDoubleListOfPointers::ForEach(void (*fn)(void*, void*), void* data) {
  // The value is read when the node's turn comes, so the callback gets what the node holds then.
  m_chain.Walk([fn, data](TListNode* node) { fn(node->value, data); });
}

void TDoubleListOfPointers::Sort() {
  m_chain.Sort(ByValue{this});
  // The mark is stored in the base flags and goes along when the settings are copied or swapped.
  MarkSortedBySort(true);
}

bool TDoubleListOfPointers::IsSorted() const {
  return m_chain.IsOrdered(ByValue{this}, 1);
}

bool TDoubleListOfPointers::IsSortedBackwards() const {
  return m_chain.IsOrdered(ByValue{this}, -1);
}

void TDoubleListOfPointers::Shuffle(int seed) {
  // The nodes stay in place and exchange their values.
  m_chain.Shuffle(seed, [this](TListNode* picked, TListNode* cursor) {
    std::swap(picked->value, cursor->value);
    TContainerWalk::Exchange(m_chain.Walks(), picked, cursor);
    // picked stayed where it was and only its value moved, so the shuffle goes on from cursor,
    // whose place now has the picked value.
    return cursor;
  });
}

bool TDoubleListOfPointers::AreEqual(TDoubleListOfPointers const& a,
                                     TDoubleListOfPointers const& b) {
  // The comparer of a decides for both lists; without one, they are equal only if they hold the
  // same pointers in the same order.
  return &a == &b || TChain::Matches(a.m_chain, b.m_chain, ByValue{&a});
}
