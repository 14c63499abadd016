// The typed hash map: a TFlexHashMapImp whose elements are of class T, which
// derives from THashableElement. An owning map deletes its elements.
#ifndef FOUNDATION_CORE_TFLEXHASHMAP_H
#define FOUNDATION_CORE_TFLEXHASHMAP_H

#include "foundation/core/TFlexHashMapImp.h"

template <class T> class TFlexHashMap : public TFlexHashMapImp {
public:
  explicit TFlexHashMap(long size = 0, bool owns = true) : TFlexHashMapImp(size, owns) {}
  TFlexHashMap(TFlexHashMap const& other) : TFlexHashMapImp(other) {}
  TFlexHashMap& operator=(TFlexHashMap const& other) {
    TFlexHashMapImp::operator=(other);
    return *this;
  }

  T* Add(T* e) { return Cast(TFlexHashMapImp::Add(e)); }
  T* AddUnique(T* e, bool* existed = nullptr) {
    return Cast(TFlexHashMapImp::AddUnique(e, existed));
  }
  T* FindEqual(THashableElement const& key) const { return Cast(TFlexHashMapImp::FindEqual(key)); }
  T* Detach(T* e) { return Cast(TFlexHashMapImp::Detach(e)); }

  T* GetFirst() const { return Cast(TDoubleList::GetFirst()); }
  T* GetLast() const { return Cast(TDoubleList::GetLast()); }
  T* GetNext(T const* e) const { return Cast(e->GetNext()); }

private:
  static T* Cast(TListElement* e) { return static_cast<T*>(e); }
};

#endif
