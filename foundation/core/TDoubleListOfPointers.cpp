#include "foundation/core/TDoubleListOfPointers.h"

#include "foundation/core/TContainerWalk.h"
#include "foundation/core/TRandomizer.h"

#include <utility>

TListOfPointersIteratorImp::TListOfPointersIteratorImp(TDoubleListOfPointers const& list)
    : m_list(list), m_node(list.GetFirstNode()) {}

void TListOfPointersIteratorImp::Restart() {
  m_node = m_list.GetFirstNode();
}

TDoubleListOfPointers::TDoubleListOfPointers(bool owns)
    : TCollectionOfPointers(owns), m_first(nullptr), m_last(nullptr), m_walks(nullptr) {}

TDoubleListOfPointers::TDoubleListOfPointers(TDoubleListOfPointers const& other)
    : TCollectionOfPointers(other), m_first(nullptr), m_last(nullptr), m_walks(nullptr) {
  Add(other, nullptr);
}

TDoubleListOfPointers::~TDoubleListOfPointers() {
  TContainerWalk::Abandon(m_walks);
  m_walks = nullptr;
  Clear();
}

TListNode* TDoubleListOfPointers::NewNode(void* value) {
  TListNode* node = new TListNode;
  node->next = nullptr;
  node->prev = nullptr;
  node->value = value;
  return node;
}

void TDoubleListOfPointers::DeleteValue(void* value) const {
  if (GetDeleter() != nullptr && value != nullptr) {
    GetDeleter()(value);
  }
}

int TDoubleListOfPointers::CompareValues(void const* a, void const* b) const {
  if (GetComparer() != nullptr) {
    return GetComparer()(a, b);
  }
  return a == b ? 0 : 1;
}

void TDoubleListOfPointers::Link(TListNode* node, TListNode* before) {
  node->next = before;
  node->prev = before != nullptr ? before->prev : m_last;
  if (node->prev != nullptr) {
    node->prev->next = node;
  } else {
    m_first = node;
  }
  if (before != nullptr) {
    before->prev = node;
  } else {
    m_last = node;
  }
  ++m_count;
}

void TDoubleListOfPointers::DetachNode(TListNode* node, ELeaving leaving) {
  if (leaving == kLeaves) {
    TContainerWalk::Forget(m_walks, node);
  }
  if (node->prev != nullptr) {
    node->prev->next = node->next;
  } else {
    m_first = node->next;
  }
  if (node->next != nullptr) {
    node->next->prev = node->prev;
  } else {
    m_last = node->prev;
  }
  node->next = nullptr;
  node->prev = nullptr;
  --m_count;
}

void TDoubleListOfPointers::Assign(TDoubleListOfPointers const& other, void* cloneData) {
  if (&other == this) {
    return;
  }
  Clear();
  Add(other, cloneData);
}

TDoubleListOfPointers& TDoubleListOfPointers::operator=(TDoubleListOfPointers const& other) {
  if (&other != this) {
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
  for (TListNode* n = other.m_first; n != nullptr; n = n->next) {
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
  Link(NewNode(value), m_first);
  return value;
}

void* TDoubleListOfPointers::Append(void* value) {
  Link(NewNode(value), nullptr);
  return value;
}

void* TDoubleListOfPointers::InsertAfter(void* value, void const* after) {
  TListNode* node = after != nullptr ? FindNode(after) : nullptr;
  Link(NewNode(value), node != nullptr ? node->next : m_first);
  return value;
}

void* TDoubleListOfPointers::InsertBefore(void* value, void const* before) {
  Link(NewNode(value), before != nullptr ? FindNode(before) : nullptr);
  return value;
}

void* TDoubleListOfPointers::InsertInSortedList(void* value) {
  TListNode* before = m_first;
  while (before != nullptr && CompareValues(value, before->value) >= 0) {
    before = before->next;
  }
  Link(NewNode(value), before);
  return value;
}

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

void* TDoubleListOfPointers::Detach(void const* value) {
  if (value == nullptr) {
    return nullptr;
  }
  TListNode* node = FindNode(value);
  if (node == nullptr) {
    return nullptr;
  }
  void* held = node->value;
  DetachNode(node);
  delete node;
  return held;
}

void TDoubleListOfPointers::Delete(void const* value) {
  DeleteValue(Detach(value));
}

void* TDoubleListOfPointers::DetachFirst() {
  if (m_first == nullptr) {
    return nullptr;
  }
  TListNode* node = m_first;
  void* value = node->value;
  DetachNode(node);
  delete node;
  return value;
}

void* TDoubleListOfPointers::DetachLast() {
  if (m_last == nullptr) {
    return nullptr;
  }
  TListNode* node = m_last;
  void* value = node->value;
  DetachNode(node);
  delete node;
  return value;
}

void TDoubleListOfPointers::DeleteFirst() {
  DeleteValue(DetachFirst());
}

void TDoubleListOfPointers::DeleteLast() {
  DeleteValue(DetachLast());
}

void TDoubleListOfPointers::DetachAll() {
  TContainerWalk::ForgetAll(m_walks);
  while (m_first != nullptr) {
    DetachFirst();
  }
}

void TDoubleListOfPointers::DeleteAll() {
  TContainerWalk::ForgetAll(m_walks);
  while (m_first != nullptr) {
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
  if (node == nullptr) {
    return false;
  }
  DetachNode(node);
  delete node;
  return true;
}

bool TDoubleListOfPointers::DeleteEqual(void const* key) {
  TListNode* node = FindEqualNode(key);
  if (node == nullptr) {
    return false;
  }
  void* value = node->value;
  DetachNode(node);
  delete node;
  DeleteValue(value);
  return true;
}

void TDoubleListOfPointers::DeleteDuplicates() {
  TListNode* node = m_first;
  while (node != nullptr) {
    TListNode* next = node->next;
    for (TListNode* later = next; later != nullptr; later = later->next) {
      if (CompareValues(node->value, later->value) == 0) {
        void* value = node->value;
        DetachNode(node);
        delete node;
        DeleteValue(value);
        break;
      }
    }
    node = next;
  }
}

void TDoubleListOfPointers::MoveToFront(void const* value) {
  TListNode* node = FindNode(value);
  if (node != nullptr && node != m_first) {
    DetachNode(node, kMoves);
    Link(node, m_first);
  }
}

void TDoubleListOfPointers::MoveToEnd(void const* value) {
  TListNode* node = FindNode(value);
  if (node != nullptr && node != m_last) {
    DetachNode(node, kMoves);
    Link(node, nullptr);
  }
}

void TDoubleListOfPointers::MoveAt(void const* value, void const* target) {
  if (value == target) {
    return;
  }
  TListNode* node = FindNode(value);
  TListNode* targetNode = FindNode(target);
  if (node == nullptr || targetNode == nullptr) {
    return;
  }
  for (TListNode* p = m_first; p != nullptr; p = p->next) {
    if (p == node) {
      DetachNode(node, kMoves);
      Link(node, targetNode->next);
      return;
    }
    if (p == targetNode) {
      DetachNode(node, kMoves);
      Link(node, targetNode);
      return;
    }
  }
}

void TDoubleListOfPointers::Swap(void const* a, void const* b) {
  TListNode* nodeA = FindNode(a);
  TListNode* nodeB = FindNode(b);
  if (nodeA != nullptr && nodeB != nullptr) {
    std::swap(nodeA->value, nodeB->value);
    TContainerWalk::Exchange(m_walks, nodeA, nodeB);
  }
}

void* TDoubleListOfPointers::Replace(void const* old, void* value, bool deleteOld) {
  TListNode* node = FindNode(old);
  if (node == nullptr || node->value == value) {
    return value;
  }
  void* previous = node->value;
  // The node stays, but what it held leaves.
  TContainerWalk::Forget(m_walks, node);
  node->value = value;
  if (deleteOld) {
    DeleteValue(previous);
  }
  return value;
}

void TDoubleListOfPointers::Reverse() {
  TListNode* node = m_first;
  while (node != nullptr) {
    TListNode* next = node->next;
    node->next = node->prev;
    node->prev = next;
    node = next;
  }
  std::swap(m_first, m_last);
}

void TDoubleListOfPointers::ExchangeElements(TDoubleListOfPointers& listA, void const* a,
                                             TDoubleListOfPointers& listB, void const* b) {
  TListNode* nodeA = listA.FindNode(a);
  TListNode* nodeB = listB.FindNode(b);
  if (nodeA != nullptr && nodeB != nullptr) {
    std::swap(nodeA->value, nodeB->value);
    if (&listA == &listB) {
      TContainerWalk::Exchange(listA.m_walks, nodeA, nodeB);
    } else {
      TContainerWalk::Forget(listA.m_walks, nodeA);
      TContainerWalk::Forget(listB.m_walks, nodeB);
    }
  }
}

void TDoubleListOfPointers::Absorb(TDoubleListOfPointers& other, void const* before) {
  if (&other == this || other.m_first == nullptr) {
    return;
  }
  TListNode* beforeNode = before != nullptr ? FindNode(before) : nullptr;
  TListNode* prev = beforeNode != nullptr ? beforeNode->prev : m_last;
  other.m_first->prev = prev;
  other.m_last->next = beforeNode;
  if (prev != nullptr) {
    prev->next = other.m_first;
  } else {
    m_first = other.m_first;
  }
  if (beforeNode != nullptr) {
    beforeNode->prev = other.m_last;
  } else {
    m_last = other.m_last;
  }
  m_count += other.m_count;
  TContainerWalk::ForgetAll(other.m_walks);
  other.m_first = nullptr;
  other.m_last = nullptr;
  other.m_count = 0;
}

void TDoubleListOfPointers::AbsorbAndSort(TDoubleListOfPointers& other) {
  if (&other == this) {
    return;
  }
  if (IsSortedBySort() && other.IsSortedBySort()) {
    TListNode* cursor = m_first;
    while (other.m_first != nullptr) {
      TListNode* node = other.m_first;
      while (cursor != nullptr && CompareValues(cursor->value, node->value) <= 0) {
        cursor = cursor->next;
      }
      if (cursor == nullptr) {
        Absorb(other, nullptr);
        break;
      }
      other.DetachNode(node);
      Link(node, cursor);
    }
    return;
  }
  while (other.m_first != nullptr) {
    TListNode* node = other.m_first;
    other.DetachNode(node);
    TListNode* before = m_first;
    while (before != nullptr && CompareValues(node->value, before->value) >= 0) {
      before = before->next;
    }
    Link(node, before);
  }
}

void TDoubleListOfPointers::Split(TDoubleListOfPointers& tail, TListNode& from) {
  if (&tail == this) {
    return;
  }
  tail.Clear();
  tail.m_first = &from;
  tail.m_last = m_last;
  m_last = from.prev;
  if (m_last != nullptr) {
    m_last->next = nullptr;
  } else {
    m_first = nullptr;
  }
  from.prev = nullptr;
  tail.m_count = 0;
  for (TListNode* n = tail.m_first; n != nullptr; n = n->next) {
    TContainerWalk::Forget(m_walks, n);
    ++tail.m_count;
  }
  m_count -= tail.m_count;
}

void TDoubleListOfPointers::SwapWith(TDoubleListOfPointers& other) {
  // The walks stay with their list, whose values all leave.
  TContainerWalk::ForgetAll(m_walks);
  TContainerWalk::ForgetAll(other.m_walks);
  TCollectionOfPointers::SwapWith(other);
  std::swap(m_first, other.m_first);
  std::swap(m_last, other.m_last);
}

void* TDoubleListOfPointers::GetNext(void const* value) const {
  TListNode* node = FindNode(value);
  return node != nullptr && node->next != nullptr ? node->next->value : nullptr;
}

void* TDoubleListOfPointers::GetPrev(void const* value) const {
  TListNode* node = FindNode(value);
  return node != nullptr && node->prev != nullptr ? node->prev->value : nullptr;
}

void* TDoubleListOfPointers::Element(int index) const {
  TListNode* node = FindNode(index);
  return node != nullptr ? node->value : nullptr;
}

TListNode* TDoubleListOfPointers::FindNode(int index) const {
  TListNode* node = m_first;
  for (int i = 0; i < index && node != nullptr; ++i) {
    node = node->next;
  }
  return node;
}

TListNode* TDoubleListOfPointers::FindNode(void const* value) const {
  for (TListNode* node = m_first; node != nullptr; node = node->next) {
    if (node->value == value) {
      return node;
    }
  }
  return nullptr;
}

int TDoubleListOfPointers::FindIndexOfElement(void const* value) const {
  int index = 0;
  for (TListNode* node = m_first; node != nullptr; node = node->next, ++index) {
    if (node->value == value) {
      return index;
    }
  }
  return -1;
}

TListNode* TDoubleListOfPointers::FindEqualNode(void const* key) const {
  for (TListNode* node = m_first; node != nullptr; node = node->next) {
    if (CompareValues(node->value, key) == 0) {
      return node;
    }
  }
  return nullptr;
}

void* TDoubleListOfPointers::FindEqual(void const* key) const {
  TListNode* node = FindEqualNode(key);
  return node != nullptr ? node->value : nullptr;
}

int TDoubleListOfPointers::FindIndexOfEqual(void const* key) const {
  int index = 0;
  for (TListNode* node = m_first; node != nullptr; node = node->next, ++index) {
    if (CompareValues(node->value, key) == 0) {
      return index;
    }
  }
  return -1;
}

void* TDoubleListOfPointers::FindSmallest() const {
  TListNode* best = m_first;
  for (TListNode* node = m_first; node != nullptr; node = node->next) {
    if (CompareValues(node->value, best->value) < 0) {
      best = node;
    }
  }
  return best != nullptr ? best->value : nullptr;
}

void* TDoubleListOfPointers::FindGreatest() const {
  TListNode* best = m_first;
  for (TListNode* node = m_first; node != nullptr; node = node->next) {
    if (CompareValues(node->value, best->value) > 0) {
      best = node;
    }
  }
  return best != nullptr ? best->value : nullptr;
}

// side -1: the greatest value before the key; side 1: the smallest after it.
void* TDoubleListOfPointers::FindClosest(void const* key, int side, bool acceptEqual) const {
  TListNode* best = nullptr;
  for (TListNode* node = m_first; node != nullptr; node = node->next) {
    int const c = CompareValues(node->value, key);
    if (c == 0) {
      if (acceptEqual) {
        return node->value;
      }
      continue;
    }
    if ((c < 0) != (side < 0)) {
      continue;
    }
    if (best == nullptr) {
      best = node;
      continue;
    }
    int const order = CompareValues(node->value, best->value);
    if (side < 0 ? order > 0 : order < 0) {
      best = node;
    }
  }
  return best != nullptr ? best->value : nullptr;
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
  for (TListNode* node = m_first; node != nullptr; node = node->next) {
    if (pred(node->value, data)) {
      return node->value;
    }
  }
  return nullptr;
}

void* TDoubleListOfPointers::FindLastThat(bool (*pred)(void const*, void const*),
                                          void const* data) const {
  for (TListNode* node = m_last; node != nullptr; node = node->prev) {
    if (pred(node->value, data)) {
      return node->value;
    }
  }
  return nullptr;
}

void TDoubleListOfPointers::ForEach(void (*fn)(void*, void*), void* data) {
  TContainerWalk walk(m_walks);
  for (TListNode* node = m_first; node != nullptr; node = node->next) {
    walk.Hold(node);
  }
  while (void* node = walk.Next()) {
    fn(static_cast<TListNode*>(node)->value, data);
  }
}

void TDoubleListOfPointers::Sort() {
  if (m_count >= 2) {
    // The nodes leave for a moment and come back with their values: not
    // leaving, as far as the running walks are concerned.
    TContainerWalk* const walks = m_walks;
    m_walks = nullptr;
    struct TRestore {
      TContainerWalk*& slot;
      TContainerWalk* walks;
      ~TRestore() { slot = walks; }
    } restore{m_walks, walks};
    TDoubleListOfPointers tail(false);
    tail.SetComparer(GetComparer());
    Split(tail, *FindNode(m_count / 2));
    Sort();
    tail.Sort();
    AbsorbAndSort(tail);
  }
  MarkSortedBySort(true);
}

bool TDoubleListOfPointers::IsSorted() const {
  for (TListNode* node = m_first; node != nullptr && node->next != nullptr; node = node->next) {
    if (CompareValues(node->value, node->next->value) > 0) {
      return false;
    }
  }
  return true;
}

bool TDoubleListOfPointers::IsSortedBackwards() const {
  for (TListNode* node = m_first; node != nullptr && node->next != nullptr; node = node->next) {
    if (CompareValues(node->value, node->next->value) < 0) {
      return false;
    }
  }
  return true;
}

void TDoubleListOfPointers::Shuffle(int seed) {
  if (m_count < 2) {
    return;
  }
  TRandomizer random(seed);
  TListNode* cursor = m_last;
  for (int i = 0; i < m_count && cursor != nullptr; ++i) {
    TListNode* picked =
        FindNode(static_cast<int>(random.Get(static_cast<unsigned long>(m_count - i))));
    std::swap(picked->value, cursor->value);
    TContainerWalk::Exchange(m_walks, picked, cursor);
    cursor = cursor->prev;
  }
}

bool TDoubleListOfPointers::AreEqual(TDoubleListOfPointers const& a,
                                     TDoubleListOfPointers const& b) {
  if (&a == &b) {
    return true;
  }
  if (a.m_count != b.m_count) {
    return false;
  }
  for (TListNode *p = a.m_first, *q = b.m_first; p != nullptr && q != nullptr;
       p = p->next, q = q->next) {
    if (a.CompareValues(p->value, q->value) != 0) {
      return false;
    }
  }
  return true;
}
