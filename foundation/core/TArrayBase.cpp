/*
 * Manages an array of TObject pointers on top of the raw slots of TSlotSequence. Copying clones
 * the elements, absorbing and detaching pass the pointers on, and deletion goes through
 * DeleteObject. Code that takes elements out must let running ForEach walks know, which is what
 * SlotsLeaving does, and it must do so while the slots still hold their pointers. The searches
 * share Found to report pointer and index together, and use the same m_compareMode as the sort, so
 * the binary searches are valid only while the order matches that mode.
 */
#include "foundation/core/TArrayBase.h"

#include "foundation/core/TContainerWalk.h"
#include "foundation/core/TObject.h"

#include <utility>
#include <vector>

namespace {

// Null slots are allowed here, so callers can pass on whatever a slot or CutDetach gave them.
void DeleteObject(TObject* obj) {
  if (obj != nullptr) {
    obj->Delete();
  }
}

} // namespace

TArrayBase::TArrayBase(int initialCount, int growthStep, bool owns, TObjectCreator creator)
    : TSlotSequence(sizeof(TObject*), initialCount, growthStep, owns, creator, nullptr),
      m_compareMode(0) {}

TArrayBase::TArrayBase(TArrayBase const& other, void* cloneData)
    : TSlotSequence(other, false), m_compareMode(other.m_compareMode) {
  Assign(other, cloneData);
}

TArrayBase::~TArrayBase() {
  // Must happen in this destructor: once the base destructor runs, virtual calls no longer reach
  // this class's SlotsLeaving.
  Clear();
}

void TArrayBase::Assign(TArrayBase const& other, void* cloneData) {
  // Without this test, Clear would empty the source before it is cloned.
  if (&other == this) {
    return;
  }
  Clear();
  TSlotSequence::Assign(other, false);
  Insert(other, 0, cloneData);
}

TArrayBase& TArrayBase::operator=(TArrayBase const& other) {
  Assign(other, nullptr);
  return *this;
}

void TArrayBase::Insert(TArrayBase const& other, int at, void* cloneData) {
  int const n = other.m_count;
  if (n <= 0) {
    return;
  }
  // Clones are made before any slot moves, so an array may insert itself.
  std::vector<TObject*> clones(static_cast<std::size_t>(n), nullptr);
  for (int i = 0; i < n; ++i) {
    TObject* source = *other.SlotPtr(i);
    // A null slot stays null in the copy, so positions match the source one to one.
    clones[static_cast<std::size_t>(i)] =
        source != nullptr ? source->CreateClone(cloneData) : nullptr;
  }
  if (at < 0) {
    at = 0;
  }
  if (at > m_count) {
    at = m_count;
  }
  try {
    TSlotSequence room(sizeof(TObject*), 0, 1, false, nullptr, nullptr);
    room.AllocateBusySlots(n);
    TSlotSequence::Insert(room, at, true);
  } catch (...) {
    // The clones are not in the array yet, so nobody else would delete them if making room fails.
    for (TObject* clone : clones) {
      DeleteObject(clone);
    }
    throw;
  }
  for (int i = 0; i < n; ++i) {
    *SlotPtr(at + i) = clones[static_cast<std::size_t>(i)];
  }
  m_count += n;
}

void TArrayBase::Append(TArrayBase const& other, void* cloneData) {
  Insert(other, m_count, cloneData);
}

TArrayBase& TArrayBase::operator+=(TArrayBase const& other) {
  Insert(other, m_count, nullptr);
  return *this;
}

void TArrayBase::Absorb(TArrayBase& other, int at) {
  TSlotSequence::Absorb(other, at);
}

void TArrayBase::AbsorbAndSort(TArrayBase& other) {
  // Absorbing at the end ignores any order between the two arrays; the sort that follows restores
  // it over the whole range.
  Absorb(other, m_count);
  Sort();
}

TObject* TArrayBase::At(int index) const {
  return IsValidIndex(index) ? *SlotPtr(index) : nullptr;
}

TObject* TArrayBase::Insert(TObject* obj, int at) {
  InsertSlot(&obj, at);
  return obj;
}

TObject* TArrayBase::Pop() {
  if (m_count == 0) {
    return nullptr;
  }
  // The array gives up the element without deleting it, so the caller becomes responsible for it.
  return CutDetach(m_count - 1);
}

int TArrayBase::InsertInSortedArray(TObject* obj) {
  int index = -1;
  // The first strictly greater element marks the place: inserting 3 into 1, 3, 3, 5 finds the 5 at
  // index 3 and lands just before it. With no greater element the object goes to the end.
  if (BinaryFindClosestGreater(*obj, &index) == nullptr) {
    index = m_count;
  }
  Insert(obj, index);
  return index;
}

TObject* TArrayBase::AddUnique(TObject* obj, bool* existed) {
  // The quick path for sorted arrays: a failed binary search is enough to insert. When an equal
  // element does exist, the linear search below finds it again and returns the first one.
  if (IsMarkedAsSorted() && BinaryFindEqual(*obj) == nullptr) {
    InsertInSortedArray(obj);
    if (existed != nullptr) {
      *existed = false;
    }
    return obj;
  }
  TObject* found = LinearFindEqual(*obj);
  if (found != nullptr) {
    if (existed != nullptr) {
      *existed = true;
    }
    // The object may already be the array's own element; it must survive then.
    if (ShouldDeleteElements() && found != obj) {
      // The rejected duplicate is deleted here, so callers must go on with the returned pointer
      // and not with the one they passed in.
      obj->Delete();
    }
    return found;
  }
  InsertInSortedArray(obj);
  if (existed != nullptr) {
    *existed = false;
  }
  return obj;
}

void TArrayBase::CutRange(int at, int count, bool deleteThem) {
  if (at < 0 || at >= m_count || count <= 0) {
    return;
  }
  // Limits the count by subtraction, so a huge count cannot overflow: with 10 elements, at 7 and
  // count 5 removes 3.
  if (count > m_count - at) {
    count = m_count - at;
  }
  // The slots leave first, so an element's destructor sees a consistent array.
  std::vector<TObject*> removed(SlotPtr(at), SlotPtr(at) + count);
  CutSlots(at, count);
  if (deleteThem) {
    for (TObject* obj : removed) {
      DeleteObject(obj);
    }
  }
}

TObject* TArrayBase::CutDetach(int at) {
  if (!IsValidIndex(at)) {
    return nullptr;
  }
  TObject* obj = *SlotPtr(at);
  CutSlots(at, 1);
  return obj;
}

void TArrayBase::CutDelete(int at) {
  // An invalid index detaches nothing and yields null, which DeleteObject ignores.
  DeleteObject(CutDetach(at));
}

TObject* TArrayBase::Replace(TObject* obj, int at, bool deleteOld) {
  if (!IsValidIndex(at)) {
    // Nothing is stored for an invalid index, and obj remains the caller's to manage.
    return obj;
  }
  TObject* old = *SlotPtr(at);
  // Replacing an element by itself must stop here, or deleteOld would delete the object that stays
  // in the slot.
  if (old == obj) {
    return obj;
  }
  // Has to come before the overwrite, because SlotsLeaving reads the old pointer from the slot.
  Leaving(at, 1);
  *SlotPtr(at) = obj;
  if (deleteOld) {
    DeleteObject(old);
  }
  return obj;
}

void TArrayBase::MoveAt(int from, int to) {
  if (!IsValidIndex(from) || !IsValidIndex(to) || from == to) {
    return;
  }
  TObject* obj = *SlotPtr(from);
  // A move: the element stays for the running walks.
  TContainerWalk* const walks = Walks();
  // With the walks unhooked, the cut cannot make them forget the element. They are put back before
  // the insertion.
  Walks() = nullptr;
  CutSlots(from, 1);
  Walks() = walks;
  // The target index counts after the removal: moving A from 0 to 2 in A, B, C, D gives B, C, A,
  // D.
  InsertSlot(&obj, to);
}

void TArrayBase::Clear() {
  // Walks are told first, while all the slots are still filled.
  Leaving(0, m_count);
  if (ShouldDeleteElements()) {
    while (m_count > 0) {
      TObject* obj = *SlotPtr(m_count - 1);
      // The count drops before the deletion, so a destructor that looks at the array no longer
      // finds its own object there.
      --m_count;
      DeleteObject(obj);
    }
  }
  FreeMemory();
}

// Unlike Clear, this deletes the elements whether or not the array owns them, and it can keep the
// buffer for refilling.
void TArrayBase::DeleteAll(bool freeMemory) {
  Leaving(0, m_count);
  while (m_count > 0) {
    TObject* obj = *SlotPtr(m_count - 1);
    --m_count;
    DeleteObject(obj);
  }
  if (freeMemory) {
    FreeMemory();
  }
}

TObject* TArrayBase::Found(int at, int* index) const {
  // The index is optional for callers; a position of -1 means not found and gives null.
  if (index != nullptr) {
    *index = at;
  }
  return at >= 0 ? *SlotPtr(at) : nullptr;
}

bool TArrayBase::HasElement(TObject const* obj, int* index) const {
  for (int i = 0; i < m_count; ++i) {
    // Compares addresses, not contents: an equal but distinct object does not count.
    if (*SlotPtr(i) == obj) {
      Found(i, index);
      return true;
    }
  }
  Found(-1, index);
  return false;
}

TObject* TArrayBase::LinearFindEqual(TObject const& key, int* index) const {
  for (int i = 0; i < m_count; ++i) {
    // The slot is dereferenced, so arrays searched by comparison must hold no null elements. The
    // same holds for the other searches and the sort.
    if (key.Compare(**SlotPtr(i), m_compareMode) == 0) {
      return Found(i, index);
    }
  }
  return Found(-1, index);
}

// One search serves every ordered lookup: direction 0 wants an equal element
// only, +1 the closest greater one, -1 the closest smaller one; stopOnEqual
// says whether an equal element is itself an answer.
TObject* TArrayBase::BinarySearch(TObject const& key, int direction, bool stopOnEqual,
                                  int* index) const {
  int lo = 0;
  int hi = m_count - 1;
  int candidate = -1;
  while (lo <= hi) {
    int const mid = (lo + hi) / 2;
    int const c = key.Compare(**SlotPtr(mid), m_compareMode);
    // Among several equal elements this returns whichever the halving meets first, not necessarily
    // the first in the array.
    if (c == 0 && stopOnEqual) {
      return Found(mid, index);
    }
    // An equal element that is no answer steers the search past its whole run. For key 3 in 1, 3,
    // 3, 5, direction -1 goes left from index 1 and settles on the 1 at index 0; direction +1 goes
    // right and settles on the 5. Since the range only shrinks towards the key, each new candidate
    // is closer than the last.
    if (c < 0 || (c == 0 && direction < 0)) {
      if (c < 0 && direction > 0) {
        candidate = mid;
      }
      hi = mid - 1;
    } else {
      if (c > 0 && direction < 0) {
        candidate = mid;
      }
      lo = mid + 1;
    }
  }
  return Found(candidate, index);
}

TObject* TArrayBase::BinaryFindEqual(TObject const& key, int* index) const {
  return BinarySearch(key, 0, true, index);
}

TObject* TArrayBase::BinaryFindEqualOrGreater(TObject const& key, int* index) const {
  return BinarySearch(key, 1, true, index);
}

TObject* TArrayBase::BinaryFindClosestGreater(TObject const& key, int* index) const {
  return BinarySearch(key, 1, false, index);
}

TObject* TArrayBase::BinaryFindClosestSmaller(TObject const& key, int* index) const {
  return BinarySearch(key, -1, false, index);
}

TObject* TArrayBase::BinaryFindEqualOrSmaller(TObject const& key, int* index) const {
  return BinarySearch(key, -1, true, index);
}

TObject* TArrayBase::LinearFindSmallest(int* index) const {
  int best = m_count > 0 ? 0 : -1;
  for (int i = 1; i < m_count; ++i) {
    // The strict comparison keeps the earliest of equal elements; an empty array keeps -1 and
    // gives null.
    if ((*SlotPtr(i))->Compare(**SlotPtr(best), m_compareMode) < 0) {
      best = i;
    }
  }
  return Found(best, index);
}

TObject* TArrayBase::LinearFindGreatest(int* index) const {
  int best = m_count > 0 ? 0 : -1;
  for (int i = 1; i < m_count; ++i) {
    if ((*SlotPtr(i))->Compare(**SlotPtr(best), m_compareMode) > 0) {
      best = i;
    }
  }
  return Found(best, index);
}

// The unsorted counterpart of BinarySearch: direction +1 wants the closest
// greater element, -1 the closest smaller one; stopOnEqual takes an equal one.
TObject* TArrayBase::LinearSearch(TObject const& key, int direction, bool stopOnEqual,
                                  int* index) const {
  int best = -1;
  for (int i = 0; i < m_count; ++i) {
    TObject const& e = **SlotPtr(i);
    // The element is on the left here, the reverse of BinarySearch, so a positive c means the
    // element is greater than the key.
    int const c = e.Compare(key, m_compareMode);
    if (c == 0 && stopOnEqual) {
      return Found(i, index);
    }
    if (direction < 0 ? c >= 0 : c <= 0) {
      continue;
    }
    // Keeps the candidate nearest the key: for key 3 and direction +1 in 5, 1, 4, the 5 is taken
    // first, the 1 is skipped and the 4 replaces the 5.
    int const toBest = best < 0 ? 0 : e.Compare(**SlotPtr(best), m_compareMode);
    if (best < 0 || (direction < 0 ? toBest > 0 : toBest < 0)) {
      best = i;
    }
  }
  return Found(best, index);
}

TObject* TArrayBase::LinearFindClosestSmaller(TObject const& key, int* index) const {
  return LinearSearch(key, -1, false, index);
}

TObject* TArrayBase::LinearFindEqualOrSmaller(TObject const& key, int* index) const {
  return LinearSearch(key, -1, true, index);
}

TObject* TArrayBase::LinearFindClosestGreater(TObject const& key, int* index) const {
  return LinearSearch(key, 1, false, index);
}

TObject* TArrayBase::LinearFindEqualOrGreater(TObject const& key, int* index) const {
  return LinearSearch(key, 1, true, index);
}

void TArrayBase::ForEach(void (*fn)(TObject&, void*), void* data) {
  TContainerWalk walk(Walks());
  // All elements are recorded before the first call, so the loop below does not depend on indexes
  // that fn may shift.
  for (int i = 0; i < m_count; ++i) {
    walk.Hold(*SlotPtr(i));
  }
  while (void* obj = walk.Next()) {
    fn(*static_cast<TObject*>(obj), data);
  }
}

void TArrayBase::SlotsLeaving(int at, int count) {
  // When everything leaves, no element can be held elsewhere, which saves the nested scan.
  if (at == 0 && count >= m_count) {
    TContainerWalk::ForgetAll(Walks());
    return;
  }
  for (int i = at; i < at + count; ++i) {
    TObject* const obj = *SlotPtr(i);
    bool heldElsewhere = false;
    // Looks for the same pointer outside the leaving range. In A, B, A, cutting the first two
    // slots makes the walks forget B but not A.
    for (int j = 0; j < m_count && !heldElsewhere; ++j) {
      heldElsewhere = (j < at || j >= at + count) && *SlotPtr(j) == obj;
    }
    if (!heldElsewhere) {
      TContainerWalk::Forget(Walks(), obj);
    }
  }
}

TObject* TArrayBase::FindFirstThat(bool (*pred)(TObject const&, void const*), void const* data,
                                   int* index) const {
  for (int i = 0; i < m_count; ++i) {
    if (pred(**SlotPtr(i), data)) {
      return Found(i, index);
    }
  }
  return Found(-1, index);
}

TObject* TArrayBase::FindLastThat(bool (*pred)(TObject const&, void const*), void const* data,
                                  int* index) const {
  // Scans from the end, so the match with the highest index wins.
  for (int i = m_count - 1; i >= 0; --i) {
    if (pred(**SlotPtr(i), data)) {
      return Found(i, index);
    }
  }
  return Found(-1, index);
}

void TArrayBase::QuickSort(int lo, int hi) {
  TObject** a = SlotPtr(0);
  while (lo < hi) {
    // Refers to the object, not to its slot, so the pivot stays the same while the swaps move
    // pointers around.
    TObject const& pivot = *a[lo + (hi - lo) / 2];
    int i = lo;
    int j = hi;
    while (i <= j) {
      // The bounds keep an order that is not consistent (an element that sorts
      // before itself) from running off the range.
      while (i < hi && a[i]->Compare(pivot, m_compareMode) < 0) {
        ++i;
      }
      while (j > lo && a[j]->Compare(pivot, m_compareMode) > 0) {
        --j;
      }
      if (i <= j) {
        if (i < j) {
          // Elements equal to the pivot stop both scans and are swapped too, which is why equal
          // elements can change their order.
          std::swap(a[i], a[j]);
        }
        ++i;
        --j;
      }
    }
    // The smaller part is sorted recursively, which bounds the stack depth.
    if (j - lo < hi - i) {
      QuickSort(lo, j);
      lo = i;
    } else {
      QuickSort(i, hi);
      hi = j;
    }
  }
}

void TArrayBase::Sort() {
  if (m_count >= 2) {
    QuickSort(0, m_count - 1);
  }
}

bool TArrayBase::IsSorted() const {
  for (int i = 0; i + 1 < m_count; ++i) {
    // Equal neighbours are in order, and arrays of zero or one element count as sorted.
    if ((*SlotPtr(i))->Compare(**SlotPtr(i + 1), m_compareMode) > 0) {
      return false;
    }
  }
  return true;
}

bool TArrayBase::IsSortedBackwards() const {
  for (int i = 0; i + 1 < m_count; ++i) {
    if ((*SlotPtr(i))->Compare(**SlotPtr(i + 1), m_compareMode) < 0) {
      return false;
    }
  }
  return true;
}

bool TArrayBase::AreEqual(TArrayBase const& a, TArrayBase const& b, int mode) {
  if (&a == &b) {
    return true;
  }
  if (a.m_count != b.m_count) {
    return false;
  }
  for (int i = 0; i < a.m_count; ++i) {
    // Uses the mode passed in, not that of either array, and compares position by position, so the
    // same elements in another order are not equal.
    if ((*a.SlotPtr(i))->Compare(**b.SlotPtr(i), mode) != 0) {
      return false;
    }
  }
  return true;
}

void TArrayBase::SwapWith(TArrayBase& other) {
  TSlotSequence::SwapWith(other);
  // The mode travels with the elements, so each sorted content keeps the comparison it was sorted
  // by.
  std::swap(m_compareMode, other.m_compareMode);
}
