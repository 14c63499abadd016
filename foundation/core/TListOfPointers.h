// The typed list of pointers: a TDoubleListOfPointers of T*. An owning list
// deletes its values with delete unless another deleter is set.
#ifndef FOUNDATION_CORE_TLISTOFPOINTERS_H
#define FOUNDATION_CORE_TLISTOFPOINTERS_H

#include "foundation/core/TDoubleListOfPointers.h"

// Gives an untyped pointer list a typed face: each wrapper takes T pointers, runs the base
// operation and casts the void* result back to T*. Storage, order and ownership stay in the base,
// and no field is added here. The constructor ties the base's deletion to T by handing it
// DeleteTyped. Calls made through a base reference bypass the wrappers, so values added that way
// must also have been T* before they became void*.
template <class T> class TListOfPointers : public TDoubleListOfPointers {
public:
  explicit TListOfPointers(bool owns = false) : TDoubleListOfPointers(owns) {
    // Set even when owns is false, so the deleter is in place whatever the ownership.
    SetDeleter(&DeleteTyped);
  }
  TListOfPointers(TListOfPointers const& other) : TDoubleListOfPointers(other) {}
  TListOfPointers& operator=(TListOfPointers const& other) {
    TDoubleListOfPointers::operator=(other);
    return *this;
  }

  T* Prepend(T* value) { return Cast(TDoubleListOfPointers::Prepend(value)); }
  T* Push(T* value) { return Cast(TDoubleListOfPointers::Push(value)); }
  T* Append(T* value) { return Cast(TDoubleListOfPointers::Append(value)); }
  T* Add(T* value) { return Cast(TDoubleListOfPointers::Add(value)); }
  T* InsertAfter(T* value, T const* after) {
    return Cast(TDoubleListOfPointers::InsertAfter(value, after));
  }
  T* InsertBefore(T* value, T const* before) {
    return Cast(TDoubleListOfPointers::InsertBefore(value, before));
  }
  T* InsertInSortedList(T* value) { return Cast(TDoubleListOfPointers::InsertInSortedList(value)); }
  // existed goes to the base unchanged, null by default.
  T* AddUnique(T* value, bool* existed = nullptr) {
    return Cast(TDoubleListOfPointers::AddUnique(value, existed));
  }
  T* Detach(T const* value) { return Cast(TDoubleListOfPointers::Detach(value)); }
  T* Pop() { return Cast(TDoubleListOfPointers::Pop()); }
  T* DetachFirst() { return Cast(TDoubleListOfPointers::DetachFirst()); }
  T* DetachLast() { return Cast(TDoubleListOfPointers::DetachLast()); }

  T* GetFirst() const { return Cast(TDoubleListOfPointers::GetFirst()); }
  T* GetLast() const { return Cast(TDoubleListOfPointers::GetLast()); }
  T* GetNext(T const* value) const { return Cast(TDoubleListOfPointers::GetNext(value)); }
  T* GetPrev(T const* value) const { return Cast(TDoubleListOfPointers::GetPrev(value)); }
  T* operator[](int index) const { return Cast(TDoubleListOfPointers::Element(index)); }
  T* Element(int index) const { return Cast(TDoubleListOfPointers::Element(index)); }
  T* FindEqual(T const* key) const { return Cast(TDoubleListOfPointers::FindEqual(key)); }

  // Orders by a comparer of T; the list keeps it as its comparer.
  void Sort(int (*compare)(T const*, T const*)) {
    SetComparer(reinterpret_cast<Comparer>(compare));
    TDoubleListOfPointers::Sort();
  }
  // Sorts by the comparer the list already holds, such as one kept from an earlier Sort(compare).
  void Sort() { TDoubleListOfPointers::Sort(); }

private:
  // Correct only for a void* that began as a T*; null stays null.
  static T* Cast(void* value) { return static_cast<T*>(value); }
  // Deleting through T* runs T's destructor, which must be virtual if the list holds objects of
  // derived classes.
  static void DeleteTyped(void* value) { delete static_cast<T*>(value); }
};

#endif
