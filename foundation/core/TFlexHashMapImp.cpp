/*
 * Files elements by hash and keeps each bucket's elements as one unbroken run of the inherited
 * list. PureAdd places an element and records its bucket number in it; lookups start at the run's
 * head and stop where that number changes. The stored numbers are valid only for the current table
 * size, so copying and Remap send every element through PureAdd again by way of FileAllAgain.
 * Removal goes through Detach, which moves a bucket's head on before the element is unlinked.
 */
#include "foundation/core/TFlexHashMapImp.h"

#include "foundation/core/TContainerWalk.h"

#include <cstdlib>
#include <new>

namespace {

// Must stay in ascending order, since GetBucketCountFor searches it by halving.
long const kBucketCounts[] = {
    3,        7,        13,       31,        61,        127,       251,       509,
    1021,     2017,     4093,     5987,      9551,      15683,     19609,     31397,
    65521,    131071,   262139,   524287,    1048573,   2097143,   4194301,   8388593,
    16777213, 33554393, 67108859, 134217689, 268435399, 536870909, 1073741789};
int const kNumBucketCounts = sizeof(kBucketCounts) / sizeof(kBucketCounts[0]);

} // namespace

THashableElement::~THashableElement() {}

long TFlexHashMapImp::GetBucketCountFor(long size) {
  int lo = 0;
  int hi = kNumBucketCounts - 1;
  // Sizes past the table get its largest count.
  if (size >= kBucketCounts[hi]) {
    return kBucketCounts[hi];
  }
  // Every count below lo is at most size and the one at hi is greater, so the loop ends on the
  // first greater one. Size 100 gives 127, size 3 gives 7, and zero or a negative size gives 3.
  while (lo < hi) {
    int const mid = (lo + hi) / 2;
    if (kBucketCounts[mid] > size) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return kBucketCounts[lo];
}

TFlexHashMapImp::TFlexHashMapImp(long size, bool owns)
    : TDoubleList(owns, nullptr), m_buckets(nullptr), m_bucketCount(0), m_autoSize(true) {
  AllocateBuckets(GetBucketCountFor(size));
}

TFlexHashMapImp::TFlexHashMapImp(TFlexHashMapImp const& other)
    : TDoubleList(other, nullptr), m_buckets(nullptr), m_bucketCount(0),
      m_autoSize(other.m_autoSize) {
  AllocateBuckets(other.m_bucketCount);
  FileAllAgain();
}

TFlexHashMapImp& TFlexHashMapImp::operator=(TFlexHashMapImp const& other) {
  if (&other == this) {
    return *this;
  }
  // A table of the right size is kept, so its heads must all be null before the copies are filed.
  Clear();
  if (m_bucketCount != other.m_bucketCount) {
    THashableElement** old = m_buckets;
    AllocateBuckets(other.m_bucketCount);
    std::free(old);
  }
  m_autoSize = other.m_autoSize;
  TDoubleList::operator=(other);
  FileAllAgain();
  return *this;
}

TFlexHashMapImp::~TFlexHashMapImp() {
  std::free(m_buckets);
  m_buckets = nullptr;
  m_bucketCount = 0;
}

// Leaves the previous table to the caller to free. The zeroed memory makes every bucket start out
// empty.
void TFlexHashMapImp::AllocateBuckets(long count) {
  m_buckets = static_cast<THashableElement**>(
      std::calloc(static_cast<std::size_t>(count), sizeof(THashableElement*)));
  if (m_buckets == nullptr) {
    throw std::bad_alloc();
  }
  m_bucketCount = count;
}

long TFlexHashMapImp::BucketOf(TObject const& e) const {
  // The unsigned remainder keeps the index between 0 and m_bucketCount - 1: hash 17 with 7 buckets
  // gives 3.
  return static_cast<long>(e.GetHashedValue() % static_cast<unsigned long>(m_bucketCount));
}

// Moves every element out, in order, and files it again by its hash. The
// elements stay in the map as far as its walks are concerned.
void TFlexHashMapImp::FileAllAgain() {
  // Needs a table of null heads; a leftover head would make PureAdd insert after an element that
  // has already been moved out.
  TReorder reorder(*this);
  TDoubleList elements(false, nullptr);
  elements.Absorb(*this, nullptr);
  while (elements.GetFirst() != nullptr) {
    THashableElement* e = static_cast<THashableElement*>(elements.DetachFirst());
    PureAdd(e);
  }
}

THashableElement* TFlexHashMapImp::Add(THashableElement* e) {
  // Grows before filing, so e is hashed against the new table. With 3 buckets, the fourth element
  // brings the table to 7. If the table cannot grow, e is still added and the runs get longer.
  if (m_count >= m_bucketCount) {
    Remap(-1, true);
  }
  return PureAdd(e);
}

THashableElement* TFlexHashMapImp::PureAdd(THashableElement* e) {
  long const bucket = BucketOf(*e);
  e->m_bucket = bucket;
  THashableElement* head = m_buckets[bucket];
  if (head == nullptr) {
    // The first element of a bucket starts a new run at the end of the list, where it splits no
    // other run.
    TDoubleList::Append(e);
    m_buckets[bucket] = e;
  } else {
    // Going in behind the head keeps the run together and the table entry unchanged. Adding A, B
    // and C to one bucket therefore gives the order A, C, B.
    TDoubleList::InsertAfter(e, head);
  }
  return e;
}

// An owning map deletes e when a different equal element is found, so callers must go on with the
// returned pointer.
THashableElement* TFlexHashMapImp::AddUnique(THashableElement* e, bool* existed) {
  THashableElement* found = FindEqual(*e);
  if (existed != nullptr) {
    *existed = found != nullptr;
  }
  if (found == nullptr) {
    return Add(e);
  }
  // The element may already be the map's own; it must survive then.
  if (ShouldDeleteElements() && found != e) {
    e->Delete();
  }
  return found;
}

// Only the key's own bucket is searched, so objects that count as equal must also have equal
// hashes.
THashableElement* TFlexHashMapImp::FindEqual(THashableElement const& key) const {
  long const bucket = BucketOf(key);
  for (THashableElement* e = m_buckets[bucket]; e != nullptr && e->m_bucket == bucket;
       e = static_cast<THashableElement*>(e->GetNext())) {
    if (e->ExistEqual(key, GetCompareMode())) {
      return e;
    }
  }
  return nullptr;
}

long TFlexHashMapImp::FindNumEqual(THashableElement const& key) const {
  long const bucket = BucketOf(key);
  long found = 0;
  for (THashableElement* e = m_buckets[bucket]; e != nullptr && e->m_bucket == bucket;
       e = static_cast<THashableElement*>(e->GetNext())) {
    if (e->Compare(key, GetCompareMode()) == 0) {
      ++found;
    }
  }
  return found;
}

long TFlexHashMapImp::ForEachEqual(THashableElement const& key, void (*fn)(TObject&, void*),
                                   void* data) {
  // The equal elements are all chosen before the first call: a callee that
  // adds to the map may grow it, which files every element again and reorders
  // the buckets under a walk that followed the links.
  TContainerWalk walk(Walks());
  long const bucket = BucketOf(key);
  for (THashableElement* e = m_buckets[bucket]; e != nullptr && e->m_bucket == bucket;
       e = static_cast<THashableElement*>(e->GetNext())) {
    if (e->Compare(key, GetCompareMode()) == 0) {
      walk.Hold(e);
    }
  }
  long called = 0;
  while (void* e = walk.Next()) {
    ++called;
    fn(*static_cast<THashableElement*>(e), data);
  }
  return called;
}

namespace {

void DeleteFromMap(TObject& e, void* map) {
  static_cast<TFlexHashMapImp*>(map)->Delete(static_cast<THashableElement*>(&e));
}

} // namespace

// The key is last read before the first deletion, so it may itself be one of the elements deleted.
long TFlexHashMapImp::DeleteAllEqual(THashableElement const& key) {
  return ForEachEqual(key, &DeleteFromMap, this);
}

THashableElement* TFlexHashMapImp::Detach(THashableElement* e) {
  if (e == nullptr) {
    return nullptr;
  }
  long const bucket = e->m_bucket;
  if (bucket >= 0 && bucket < m_bucketCount && m_buckets[bucket] == e) {
    THashableElement* next = static_cast<THashableElement*>(e->GetNext());
    // When the head leaves, its successor takes over only if it belongs to the same bucket;
    // otherwise the bucket is empty. The successor must be read while e is still linked.
    m_buckets[bucket] = next != nullptr && next->m_bucket == bucket ? next : nullptr;
  }
  TDoubleList::Detach(e);
  return e;
}

void TFlexHashMapImp::Delete(THashableElement* e) {
  if (e != nullptr) {
    Detach(e);
    e->Delete();
  }
}

void TFlexHashMapImp::DetachAll() {
  TDoubleList::DetachAll();
  // A head left behind would make the next PureAdd to that bucket insert after an element no
  // longer in the list.
  for (long i = 0; i < m_bucketCount; ++i) {
    m_buckets[i] = nullptr;
  }
}

void TFlexHashMapImp::DeleteAll() {
  // The first element is read afresh each turn, and Delete keeps the table in step with the list
  // throughout.
  while (GetFirst() != nullptr) {
    Delete(static_cast<THashableElement*>(GetFirst()));
  }
}

void TFlexHashMapImp::Clear() {
  if (ShouldDeleteElements()) {
    DeleteAll();
  } else {
    DetachAll();
  }
}

// A negative size stands for the current element count. Ten elements call for 13 buckets: a table
// of 31 shrinks to that only when growOnly is false.
void TFlexHashMapImp::Remap(long size, bool growOnly) {
  if (size < 0) {
    size = m_count;
  }
  long const count = GetBucketCountFor(size);
  if (count == m_bucketCount || (count < m_bucketCount && growOnly)) {
    return;
  }
  THashableElement** buckets = static_cast<THashableElement**>(
      std::calloc(static_cast<std::size_t>(count), sizeof(THashableElement*)));
  if (buckets == nullptr) {
    // The old table is still in place, so the map goes on working at its present size.
    return;
  }
  std::free(m_buckets);
  m_buckets = buckets;
  // Must be set before the refiling, because BucketOf divides by it.
  m_bucketCount = count;
  FileAllAgain();
}
