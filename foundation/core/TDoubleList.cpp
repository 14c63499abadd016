#include "foundation/core/TDoubleList.h"

#include "foundation/core/TContainerWalk.h"
#include "foundation/core/TRandomizer.h"
#include "foundation/persistence/CollectionState.h"
#include "foundation/persistence/TTaggedStream.h"

TListElement::~TListElement() {}

TDoubleList::TDoubleList(bool owns, TObjectCreator creator)
    : TCollection(owns, creator), m_compareMode(0), m_first(nullptr), m_last(nullptr),
      m_walks(nullptr) {}

TDoubleList::TDoubleList(TDoubleList const& other, void* cloneData)
    : TCollection(other), m_compareMode(other.m_compareMode), m_first(nullptr), m_last(nullptr),
      m_walks(nullptr) {
  Assign(other, cloneData);
}

TDoubleList::~TDoubleList() {
  TContainerWalk::Abandon(m_walks);
  m_walks = nullptr;
  if (ShouldDeleteElements() && m_count > 0) {
    DeleteAll();
  }
}

void TDoubleList::Link(TListElement* e, TListElement* before) {
  e->m_next = before;
  e->m_prev = before != nullptr ? before->m_prev : m_last;
  if (e->m_prev != nullptr) {
    e->m_prev->m_next = e;
  } else {
    m_first = e;
  }
  if (before != nullptr) {
    before->m_prev = e;
  } else {
    m_last = e;
  }
  ++m_count;
}

void TDoubleList::Unlink(TListElement* e, ELeaving leaving) {
  if (leaving == kLeaves) {
    TContainerWalk::Forget(m_walks, e);
  }
  if (e->m_prev != nullptr) {
    e->m_prev->m_next = e->m_next;
  } else {
    m_first = e->m_next;
  }
  if (e->m_next != nullptr) {
    e->m_next->m_prev = e->m_prev;
  } else {
    m_last = e->m_prev;
  }
  e->m_next = nullptr;
  e->m_prev = nullptr;
  --m_count;
}

void TDoubleList::Assign(TDoubleList const& other, void* cloneData) {
  if (&other == this) {
    return;
  }
  Clear();
  Add(other, cloneData);
}

TDoubleList& TDoubleList::operator=(TDoubleList const& other) {
  if (&other != this) {
    m_compareMode = other.m_compareMode;
    Assign(other, nullptr);
  }
  return *this;
}

void TDoubleList::Add(TDoubleList const& other, void* cloneData) {
  Insert(other, nullptr, cloneData);
}

void TDoubleList::Insert(TDoubleList const& other, TListElement* before, void* cloneData) {
  // The clones are gathered first, so a list may insert copies of itself.
  TDoubleList clones(true, nullptr);
  for (TListElement* e = other.m_first; e != nullptr; e = e->m_next) {
    TListElement* clone = static_cast<TListElement*>(e->CreateClone(cloneData));
    if (clone != nullptr) {
      clones.Link(clone, nullptr);
    }
  }
  Absorb(clones, before);
}

void TDoubleList::Append(TDoubleList const& other, void* cloneData) {
  Insert(other, nullptr, cloneData);
}

TDoubleList& TDoubleList::operator+=(TDoubleList const& other) {
  Insert(other, nullptr, nullptr);
  return *this;
}

TListElement* TDoubleList::Prepend(TListElement* e) {
  Link(e, m_first);
  return e;
}

TListElement* TDoubleList::Append(TListElement* e) {
  Link(e, nullptr);
  return e;
}

TListElement* TDoubleList::InsertAfter(TListElement* e, TListElement* after) {
  Link(e, after != nullptr ? after->m_next : m_first);
  return e;
}

TListElement* TDoubleList::InsertBefore(TListElement* e, TListElement* before) {
  Link(e, before);
  return e;
}

TListElement* TDoubleList::InsertInSortedList(TListElement* e) {
  TListElement* before = m_first;
  while (before != nullptr && e->Compare(*before, m_compareMode) >= 0) {
    before = before->m_next;
  }
  Link(e, before);
  return e;
}

TListElement* TDoubleList::AddUnique(TListElement* e, bool* existed) {
  TListElement* found = FindEqual(*e);
  if (existed != nullptr) {
    *existed = found != nullptr;
  }
  if (found != nullptr) {
    // The element may already be this list's own; it must survive then.
    if (ShouldDeleteElements() && found != e) {
      e->Delete();
    }
    return found;
  }
  return Append(e);
}

TListElement* TDoubleList::Detach(TListElement* e) {
  if (e == nullptr) {
    return nullptr;
  }
  // Detaching an element twice must not cut the list off at its ends.
  if ((e->m_prev == nullptr && m_first != e) || (e->m_next == nullptr && m_last != e)) {
    return e;
  }
  Unlink(e);
  return e;
}

void TDoubleList::Delete(TListElement* e) {
  if (e != nullptr) {
    Detach(e);
    e->Delete();
  }
}

void TDoubleList::DetachAll() {
  TContainerWalk::ForgetAll(m_walks);
  m_first = nullptr;
  m_last = nullptr;
  m_count = 0;
}

void TDoubleList::DeleteAll() {
  while (m_first != nullptr) {
    Delete(m_first);
  }
}

void TDoubleList::Clear() {
  if (ShouldDeleteElements()) {
    DeleteAll();
  } else {
    DetachAll();
  }
}

bool TDoubleList::DetachEqual(TObject const& key) {
  TListElement* e = FindEqual(key);
  Detach(e);
  return e != nullptr;
}

bool TDoubleList::DeleteEqual(TObject const& key) {
  TListElement* e = FindEqual(key);
  Delete(e);
  return e != nullptr;
}

void TDoubleList::DeleteDuplicates() {
  TListElement* e = m_first;
  while (e != nullptr) {
    TListElement* next = e->m_next;
    for (TListElement* later = next; later != nullptr; later = later->m_next) {
      if (e->Compare(*later, m_compareMode) == 0) {
        Delete(e);
        break;
      }
    }
    e = next;
  }
}

void TDoubleList::MoveToFront(TListElement* e) {
  if (e != m_first) {
    Unlink(e, kMoves);
    Link(e, m_first);
  }
}

void TDoubleList::MoveToEnd(TListElement* e) {
  if (e != m_last) {
    Unlink(e, kMoves);
    Link(e, nullptr);
  }
}

void TDoubleList::MoveAt(TListElement* e, TListElement* target) {
  if (e == target || e == nullptr || target == nullptr) {
    return;
  }
  for (TListElement* p = m_first; p != nullptr; p = p->m_next) {
    if (p == e) {
      Unlink(e, kMoves);
      Link(e, target->m_next);
      return;
    }
    if (p == target) {
      Unlink(e, kMoves);
      Link(e, target);
      return;
    }
  }
}

void TDoubleList::Swap(TListElement* a, TListElement* b) {
  if (a == b) {
    return;
  }
  if (a->m_next == b) {
    Unlink(b, kMoves);
    Link(b, a);
  } else if (b->m_next == a) {
    Unlink(a, kMoves);
    Link(a, b);
  } else {
    TListElement* afterA = a->m_next;
    TListElement* afterB = b->m_next;
    Unlink(a, kMoves);
    Unlink(b, kMoves);
    Link(a, afterB);
    Link(b, afterA);
  }
}

TListElement* TDoubleList::Replace(TListElement* old, TListElement* e, bool deleteOld) {
  if (old == e) {
    return e;
  }
  Link(e, old);
  Unlink(old);
  if (deleteOld) {
    old->Delete();
  }
  return e;
}

void TDoubleList::Reverse() {
  TListElement* e = m_first;
  while (e != nullptr) {
    TListElement* next = e->m_next;
    e->m_next = e->m_prev;
    e->m_prev = next;
    e = next;
  }
  TListElement* first = m_first;
  m_first = m_last;
  m_last = first;
}

void TDoubleList::ExchangeElements(TDoubleList& listA, TListElement& a, TDoubleList& listB,
                                   TListElement& b) {
  if (&listA == &listB) {
    listA.Swap(&a, &b);
    return;
  }
  TListElement* afterA = a.m_next;
  TListElement* afterB = b.m_next;
  listA.Unlink(&a);
  listB.Unlink(&b);
  listA.Link(&b, afterA);
  listB.Link(&a, afterB);
}

void TDoubleList::Absorb(TDoubleList& other, TListElement* before) {
  if (&other == this || other.m_first == nullptr) {
    return;
  }
  TListElement* prev = before != nullptr ? before->m_prev : m_last;
  other.m_first->m_prev = prev;
  other.m_last->m_next = before;
  if (prev != nullptr) {
    prev->m_next = other.m_first;
  } else {
    m_first = other.m_first;
  }
  if (before != nullptr) {
    before->m_prev = other.m_last;
  } else {
    m_last = other.m_last;
  }
  m_count += other.m_count;
  other.DetachAll();
}

void TDoubleList::AbsorbAndSort(TDoubleList& other) {
  if (&other == this) {
    return;
  }
  if (IsSortedBySort() && other.IsSortedBySort()) {
    TListElement* cursor = m_first;
    while (other.m_first != nullptr) {
      TListElement* e = other.m_first;
      while (cursor != nullptr && cursor->Compare(*e, m_compareMode) <= 0) {
        cursor = cursor->m_next;
      }
      if (cursor == nullptr) {
        Absorb(other, nullptr);
        break;
      }
      other.Unlink(e);
      Link(e, cursor);
    }
    return;
  }
  while (other.m_first != nullptr) {
    TListElement* e = other.m_first;
    other.Unlink(e);
    InsertInSortedList(e);
  }
}

void TDoubleList::Split(TDoubleList& tail, TListElement const& from) {
  if (&tail == this) {
    return;
  }
  tail.Clear();
  TListElement* start = const_cast<TListElement*>(&from);
  tail.m_first = start;
  tail.m_last = m_last;
  m_last = start->m_prev;
  if (m_last != nullptr) {
    m_last->m_next = nullptr;
  } else {
    m_first = nullptr;
  }
  start->m_prev = nullptr;
  tail.m_count = 0;
  for (TListElement* e = tail.m_first; e != nullptr; e = e->m_next) {
    TContainerWalk::Forget(m_walks, e);
    ++tail.m_count;
  }
  m_count -= tail.m_count;
}

void TDoubleList::SwapWith(TDoubleList& other) {
  // The walks stay with their list, whose elements all leave.
  TContainerWalk::ForgetAll(m_walks);
  TContainerWalk::ForgetAll(other.m_walks);
  TCollection::SwapWith(other);
  TListElement* first = m_first;
  TListElement* last = m_last;
  int const mode = m_compareMode;
  m_first = other.m_first;
  m_last = other.m_last;
  m_compareMode = other.m_compareMode;
  other.m_first = first;
  other.m_last = last;
  other.m_compareMode = mode;
}

TListElement* TDoubleList::Element(int index) const {
  TListElement* e = m_first;
  for (int i = 0; i < index && e != nullptr; ++i) {
    e = e->m_next;
  }
  return e;
}

bool TDoubleList::HasElement(TListElement const* e) const {
  return FindIndexOfElement(e) >= 0;
}

int TDoubleList::FindIndexOfElement(TListElement const* e) const {
  int index = 0;
  for (TListElement* p = m_first; p != nullptr; p = p->m_next, ++index) {
    if (p == e) {
      return index;
    }
  }
  return -1;
}

TListElement* TDoubleList::FindEqual(TObject const& key) const {
  for (TListElement* p = m_first; p != nullptr; p = p->m_next) {
    if (p->ExistEqual(key, m_compareMode)) {
      return p;
    }
  }
  return nullptr;
}

int TDoubleList::FindIndexOfEqual(TObject const& key) const {
  int index = 0;
  for (TListElement* p = m_first; p != nullptr; p = p->m_next, ++index) {
    if (p->Compare(key, m_compareMode) == 0) {
      return index;
    }
  }
  return -1;
}

TListElement* TDoubleList::FindSmallest() const {
  TListElement* best = m_first;
  for (TListElement* p = m_first; p != nullptr; p = p->m_next) {
    if (p->Compare(*best, m_compareMode) < 0) {
      best = p;
    }
  }
  return best;
}

TListElement* TDoubleList::FindGreatest() const {
  TListElement* best = m_first;
  for (TListElement* p = m_first; p != nullptr; p = p->m_next) {
    if (p->Compare(*best, m_compareMode) > 0) {
      best = p;
    }
  }
  return best;
}

// side -1: the greatest element before the key; side 1: the smallest after it.
TListElement* TDoubleList::FindClosest(TObject const& key, int side, bool acceptEqual) const {
  TListElement* best = nullptr;
  for (TListElement* p = m_first; p != nullptr; p = p->m_next) {
    int const c = p->Compare(key, m_compareMode);
    if (c == 0) {
      if (acceptEqual) {
        return p;
      }
      continue;
    }
    if ((c < 0) != (side < 0)) {
      continue;
    }
    if (best == nullptr) {
      best = p;
      continue;
    }
    int const order = p->Compare(*best, m_compareMode);
    if (side < 0 ? order > 0 : order < 0) {
      best = p;
    }
  }
  return best;
}

TListElement* TDoubleList::FindClosestSmaller(TObject const& key) const {
  return FindClosest(key, -1, false);
}

TListElement* TDoubleList::FindEqualOrSmaller(TObject const& key) const {
  return FindClosest(key, -1, true);
}

TListElement* TDoubleList::FindClosestGreater(TObject const& key) const {
  return FindClosest(key, 1, false);
}

TListElement* TDoubleList::FindEqualOrGreater(TObject const& key) const {
  return FindClosest(key, 1, true);
}

TListElement* TDoubleList::FindFirstThat(bool (*pred)(TObject const&, void const*),
                                         void const* data) const {
  for (TListElement* p = m_first; p != nullptr; p = p->m_next) {
    if (pred(*p, data)) {
      return p;
    }
  }
  return nullptr;
}

TListElement* TDoubleList::FindLastThat(bool (*pred)(TObject const&, void const*),
                                        void const* data) const {
  for (TListElement* p = m_last; p != nullptr; p = p->m_prev) {
    if (pred(*p, data)) {
      return p;
    }
  }
  return nullptr;
}

void TDoubleList::ForEach(void (*fn)(TObject&, void*), void* data) {
  TContainerWalk walk(m_walks);
  for (TListElement* p = m_first; p != nullptr; p = p->m_next) {
    walk.Hold(p);
  }
  while (void* p = walk.Next()) {
    fn(*static_cast<TListElement*>(p), data);
  }
}

void TDoubleList::Sort() {
  if (m_count >= 2) {
    TReorder reorder(*this);
    TDoubleList tail(false, nullptr);
    tail.m_compareMode = m_compareMode;
    Split(tail, *Element(m_count / 2));
    Sort();
    tail.Sort();
    AbsorbAndSort(tail);
  }
  MarkSortedBySort(true);
}

bool TDoubleList::IsSorted() const {
  for (TListElement* p = m_first; p != nullptr && p->m_next != nullptr; p = p->m_next) {
    if (p->Compare(*p->m_next, m_compareMode) > 0) {
      return false;
    }
  }
  return true;
}

bool TDoubleList::IsSortedBackwards() const {
  for (TListElement* p = m_first; p != nullptr && p->m_next != nullptr; p = p->m_next) {
    if (p->Compare(*p->m_next, m_compareMode) < 0) {
      return false;
    }
  }
  return true;
}

void TDoubleList::Shuffle(int seed) {
  if (m_count < 2) {
    return;
  }
  TRandomizer random(seed);
  // Fisher-Yates from the back: the cursor marks the last place not yet settled.
  TListElement* cursor = m_last;
  for (int i = 0; i < m_count && cursor != nullptr; ++i) {
    TListElement* picked =
        Element(static_cast<int>(random.Get(static_cast<unsigned long>(m_count - i))));
    Swap(picked, cursor);
    cursor = picked->m_prev;
  }
}

bool TDoubleList::AreEqual(TDoubleList const& a, TDoubleList const& b, int mode) {
  if (&a == &b) {
    return true;
  }
  if (a.m_count != b.m_count) {
    return false;
  }
  for (TListElement *p = a.m_first, *q = b.m_first; p != nullptr && q != nullptr;
       p = p->m_next, q = q->m_next) {
    if (p->Compare(*q, mode) != 0) {
      return false;
    }
  }
  return true;
}

void TDoubleList::WriteState(TTaggedOutputStream& out, long data, char const* tag,
                             int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  out.SetValue(m_count, "Siz");
  int i = 0;
  for (TListElement const* e = m_first; e; e = e->GetNext(), ++i) {
    CollectionState::WriteElement(out, data, *e, i);
  }
}

bool TDoubleList::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  // Only list elements can be linked; anything else the creator gives is not
  // kept.
  return CollectionState::Restore(
      in, data, tag, index, GetCreator(),
      [](TObject* obj) { return dynamic_cast<TListElement*>(obj) != nullptr; },
      [this](TObject* obj) { Append(static_cast<TListElement*>(obj)); });
}
