// A hash map of intrusive list elements: all elements live in one list and a
// bucket table points at the first element of each bucket, whose elements
// follow it contiguously. Iteration is a plain walk of the list.
#ifndef FOUNDATION_CORE_TFLEXHASHMAPIMP_H
#define FOUNDATION_CORE_TFLEXHASHMAPIMP_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"

class TFlexHashMapImp;

// A derived class supplies GetHashedValue, and ExistEqual or Compare.
class BASCOR_API THashableElement : public TListElement {
public:
  THashableElement() : m_bucket(0) {}
  THashableElement(THashableElement const& other) : TListElement(other), m_bucket(0) {}
  THashableElement& operator=(THashableElement const& other) {
    TListElement::operator=(other);
    return *this;
  }
  ~THashableElement() override;

  long GetBucketIndex() const { return m_bucket; }

private:
  friend class TFlexHashMapImp;
  long m_bucket;
};

class BASCOR_API TFlexHashMapImp : public TDoubleList {
public:
  // The bucket count is the first of the fixed sizes above size.
  explicit TFlexHashMapImp(long size = 0, bool owns = true);
  TFlexHashMapImp(TFlexHashMapImp const& other);
  TFlexHashMapImp& operator=(TFlexHashMapImp const& other);
  ~TFlexHashMapImp() override;

  // Grows the table to the next size when the elements fill it.
  THashableElement* Add(THashableElement* e);
  THashableElement* PureAdd(THashableElement* e);
  THashableElement* AddUnique(THashableElement* e, bool* existed = nullptr);

  THashableElement* FindEqual(THashableElement const& key) const;
  long FindNumEqual(THashableElement const& key) const;
  // Calls fn for the elements equal to the key when the walk starts; fn may
  // add, remove or delete elements through the map (and so make it grow)
  // without another being skipped or called twice. Elements added meanwhile
  // are not called. The result is the number of calls.
  long ForEachEqual(THashableElement const& key, void (*fn)(TObject&, void*), void* data);
  long DeleteAllEqual(THashableElement const& key);

  THashableElement* Detach(THashableElement* e);
  void Delete(THashableElement* e);
  void DetachAll();
  void DeleteAll();
  void Clear();

  void Remap(long size, bool growOnly);
  void SetAutoSize(bool autoSize) { m_autoSize = autoSize; }
  bool GetAutoSize() const { return m_autoSize; }
  long GetNumSlots() const { return m_bucketCount; }

  // The first of the fixed bucket counts strictly greater than size.
  static long GetBucketCountFor(long size);

private:
  long BucketOf(TObject const& e) const;
  void AllocateBuckets(long count);
  void FileAllAgain();

  THashableElement** m_buckets;
  long m_bucketCount;
  bool m_autoSize;
};

#endif
