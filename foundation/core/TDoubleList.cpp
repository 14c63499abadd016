/*
 * Builds the list on m_chain, which does the linking, searching and sorting, and adds ownership,
 * cloning and the compare mode. ByCompare carries the mode into the chain's algorithms. The
 * copying methods end in Insert, which clones the other list's elements into a temporary list and
 * splices them in through Absorb. Clear picks between deleting and merely detaching by the
 * ownership flag, while Delete itself does not look at that flag.
 */
#include "foundation/core/TDoubleList.h"

#include "foundation/core/TContainerWalk.h"

namespace {

// Orders two elements by the list's compare mode.
struct ByCompare {
  int mode;
  int operator()(TListElement const* a, TListElement const* b) const {
    return a->Compare(*b, mode);
  }
};

} // namespace

TListElement::~TListElement() {}

TDoubleList::TDoubleList(bool owns, TObjectCreator creator)
    : TCollection(owns, creator), m_compareMode(0), m_chain(m_count) {}

TDoubleList::TDoubleList(TDoubleList const& other, void* cloneData)
    : TCollection(other), m_compareMode(other.m_compareMode), m_chain(m_count) {
  Assign(other, cloneData);
}

TDoubleList::~TDoubleList() {
  // Must come before the deletions: a walk still running over this list ends, and will not write
  // its outer walk back into a list that is gone.
  TContainerWalk::Abandon(m_chain.Walks());
  m_chain.Walks() = nullptr;
  // A list that does not own its elements does not touch them here, so their links keep their last
  // values.
  if (ShouldDeleteElements() && m_count > 0) {
    DeleteAll();
  }
}

void TDoubleList::Assign(TDoubleList const& other, void* cloneData) {
  if (&other == this) {
    return;
  }
  Clear();
  Add(other, cloneData);
}

// Takes over the compare mode and clones of the elements. Ownership and the creator stay as they
// were, because the base assignment is not called; the old elements are therefore cleared under
// this list's own ownership.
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
  for (TListElement* e = other.GetFirst(); e != nullptr; e = e->GetNext()) {
    // The cast is unchecked: CreateClone has to return a TListElement. An element that gives null
    // is left out of the copy.
    TListElement* clone = static_cast<TListElement*>(e->CreateClone(cloneData));
    if (clone != nullptr) {
      clones.Append(clone);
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
  // In an empty list First is null, and linking before null means linking at the end, which is
  // then also the front.
  m_chain.Link(e, m_chain.First());
  return e;
}

TListElement* TDoubleList::Append(TListElement* e) {
  m_chain.Link(e, nullptr);
  return e;
}

TListElement* TDoubleList::InsertAfter(TListElement* e, TListElement* after) {
  // When after is the last element its next is null, so e goes to the end.
  m_chain.Link(e, after != nullptr ? after->GetNext() : m_chain.First());
  return e;
}

TListElement* TDoubleList::InsertBefore(TListElement* e, TListElement* before) {
  m_chain.Link(e, before);
  return e;
}

TListElement* TDoubleList::InsertInSortedList(TListElement* e) {
  m_chain.Link(e, m_chain.SortedPlace(e, ByCompare{m_compareMode}));
  return e;
}

// Returns the element that is in the list afterwards. An owning list deletes e when another
// element equals it, so the caller must go on with the result and not with e; a list that does not
// own leaves e to the caller.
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

// Returns e in any case, so the result does not tell whether it was unlinked; null passes through,
// which makes DetachFirst and DetachLast work on an empty list.
TListElement* TDoubleList::Detach(TListElement* e) {
  if (e != nullptr && m_chain.MayHold(e)) {
    m_chain.Unlink(e);
  }
  return e;
}

void TDoubleList::Delete(TListElement* e) {
  if (e != nullptr) {
    // Unlinked first, so the list no longer refers to e while its deletion runs.
    Detach(e);
    e->Delete();
  }
}

void TDoubleList::DetachAll() {
  m_chain.DropAll();
}

void TDoubleList::DeleteAll() {
  // The first element is read anew each round, so the loop holds no pointer that a deletion could
  // make stale.
  while (m_chain.First() != nullptr) {
    Delete(m_chain.First());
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
  // Delete ignores null, so a key without a match needs no branch; afterwards e is only compared
  // with null, not followed.
  Delete(e);
  return e != nullptr;
}

void TDoubleList::DeleteDuplicates() {
  // The duplicates go through Delete, so they are deleted even by a list that does not own its
  // elements.
  m_chain.DeleteDuplicates(ByCompare{m_compareMode}, [this](TListElement* e) { Delete(e); });
}

void TDoubleList::MoveToFront(TListElement* e) {
  m_chain.MoveToFront(e);
}

void TDoubleList::MoveToEnd(TListElement* e) {
  m_chain.MoveToEnd(e);
}

void TDoubleList::MoveAt(TListElement* e, TListElement* target) {
  m_chain.MoveAt(e, target);
}

void TDoubleList::Swap(TListElement* a, TListElement* b) {
  m_chain.SwapPlaces(a, b);
}

TListElement* TDoubleList::Replace(TListElement* old, TListElement* e, bool deleteOld) {
  if (old == e) {
    return e;
  }
  // The new element is linked while old still marks the place; unlinking old first would lose the
  // position. e must not be in a list yet, as it has only one pair of links.
  m_chain.Link(e, old);
  m_chain.Unlink(old);
  if (deleteOld) {
    old->Delete();
  }
  return e;
}

void TDoubleList::Reverse() {
  m_chain.Reverse();
}

void TDoubleList::ExchangeElements(TDoubleList& listA, TListElement& a, TDoubleList& listB,
                                   TListElement& b) {
  TChain::ExchangePlaces(listA.m_chain, &a, listB.m_chain, &b);
}

void TDoubleList::Absorb(TDoubleList& other, TListElement* before) {
  m_chain.Splice(other.m_chain, before);
}

void TDoubleList::AbsorbAndSort(TDoubleList& other) {
  // The last argument is true only if both lists carry the mark that Sort sets. This list's
  // compare mode decides the order.
  m_chain.Merge(other.m_chain, ByCompare{m_compareMode},
                IsSortedBySort() && other.IsSortedBySort());
}

void TDoubleList::Split(TDoubleList& tail, TListElement const& from) {
  if (&tail == this) {
    return;
  }
  // tail is emptied under its own ownership rule before it receives anything, so from has to be an
  // element of this list and not of tail.
  tail.Clear();
  m_chain.SplitInto(tail.m_chain, const_cast<TListElement*>(&from));
}

void TDoubleList::SwapWith(TDoubleList& other) {
  m_chain.SwapEnds(other.m_chain);
  // The count lives in the base and has to change hands together with the ends of the chain.
  TCollection::SwapWith(other);
  int const mode = m_compareMode;
  m_compareMode = other.m_compareMode;
  other.m_compareMode = mode;
}

TListElement* TDoubleList::Element(int index) const {
  return m_chain.At(index);
}

bool TDoubleList::HasElement(TListElement const* e) const {
  return FindIndexOfElement(e) >= 0;
}

int TDoubleList::FindIndexOfElement(TListElement const* e) const {
  return m_chain.IndexOfFirst([e](TListElement* p) { return p == e; });
}

// Asks each element's ExistEqual, whereas FindIndexOfEqual asks Compare for 0, so a class that
// overrides one must keep the other in step.
TListElement* TDoubleList::FindEqual(TObject const& key) const {
  return m_chain.FindFirst(
      [this, &key](TListElement* p) { return p->ExistEqual(key, m_compareMode); });
}

int TDoubleList::FindIndexOfEqual(TObject const& key) const {
  return m_chain.IndexOfFirst(
      [this, &key](TListElement* p) { return p->Compare(key, m_compareMode) == 0; });
}

TListElement* TDoubleList::FindSmallest() const {
  return m_chain.FindExtreme(ByCompare{m_compareMode}, -1);
}

TListElement* TDoubleList::FindGreatest() const {
  return m_chain.FindExtreme(ByCompare{m_compareMode}, 1);
}

// side is -1 for smaller and 1 for greater. With elements 10, 20, 30 and key 20, side -1 gives 10,
// or 20 if acceptEqual is set; side 1 gives 30, or again 20.
TListElement* TDoubleList::FindClosest(TObject const& key, int side, bool acceptEqual) const {
  return m_chain.FindClosest(
      [this, &key](TListElement* p) { return p->Compare(key, m_compareMode); },
      ByCompare{m_compareMode}, side, acceptEqual);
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
  return m_chain.FindFirst([pred, data](TListElement* p) { return pred(*p, data); });
}

TListElement* TDoubleList::FindLastThat(bool (*pred)(TObject const&, void const*),
                                        void const* data) const {
  return m_chain.FindLast([pred, data](TListElement* p) { return pred(*p, data); });
}

void TDoubleList::ForEach(void (*fn)(TObject&, void*), void* data) {
  m_chain.Walk([fn, data](TListElement* p) { fn(*p, data); });
}

void TDoubleList::Sort() {
  m_chain.Sort(ByCompare{m_compareMode});
  // AbsorbAndSort reads this mark on both lists.
  MarkSortedBySort(true);
}

bool TDoubleList::IsSorted() const {
  return m_chain.IsOrdered(ByCompare{m_compareMode}, 1);
}

bool TDoubleList::IsSortedBackwards() const {
  return m_chain.IsOrdered(ByCompare{m_compareMode}, -1);
}

void TDoubleList::Shuffle(int seed) {
  m_chain.Shuffle(seed, [this](TListElement* picked, TListElement* cursor) {
    m_chain.SwapPlaces(picked, cursor);
    // The elements themselves changed places, so picked now stands where cursor stood and the
    // shuffle goes on from it.
    return picked;
  });
}

bool TDoubleList::AreEqual(TDoubleList const& a, TDoubleList const& b, int mode) {
  // A list equals itself without any comparison. Otherwise the given mode counts, not the mode of
  // either list.
  return &a == &b || TChain::Matches(a.m_chain, b.m_chain, ByCompare{mode});
}
