// The typed intrusive list: a TDoubleList whose elements are of class T, which
// derives from TListElement. An owning list deletes its elements.
#ifndef FOUNDATION_CORE_TFLEXLIST_H
#define FOUNDATION_CORE_TFLEXLIST_H

#include "foundation/core/TDoubleList.h"

// Puts typed signatures over TDoubleList: the wrappers pass their arguments to the base class and
// cast the resulting element back to T. No data is added, so the base class holds all the state.
// The casts are unchecked, so an element of another class must not be put in through a TDoubleList
// reference. Range-based for loops work through begin, end and the nested Iterator.
template <class T> class TFlexList : public TDoubleList {
public:
  explicit TFlexList(bool owns = true, TObjectCreator creator = nullptr)
      : TDoubleList(owns, creator) {}
  // Still the copy constructor, because cloneData has a default value.
  TFlexList(TFlexList const& other, void* cloneData = nullptr) : TDoubleList(other, cloneData) {}
  TFlexList& operator=(TFlexList const& other) {
    TDoubleList::operator=(other);
    return *this;
  }

  T* Prepend(T* e) { return Cast(TDoubleList::Prepend(e)); }
  T* Push(T* e) { return Cast(TDoubleList::Push(e)); }
  T* Append(T* e) { return Cast(TDoubleList::Append(e)); }
  T* Add(T* e) { return Cast(TDoubleList::Add(e)); }
  // The typed Add and Append hide the base overloads of the same name, so the forms that take a
  // whole list are declared again here.
  void Add(TFlexList const& other, void* cloneData) { TDoubleList::Add(other, cloneData); }
  void Append(TFlexList const& other, void* cloneData) { TDoubleList::Append(other, cloneData); }
  T* InsertAfter(T* e, T* after) { return Cast(TDoubleList::InsertAfter(e, after)); }
  T* InsertBefore(T* e, T* before) { return Cast(TDoubleList::InsertBefore(e, before)); }
  T* InsertInSortedList(T* e) { return Cast(TDoubleList::InsertInSortedList(e)); }
  T* AddUnique(T* e, bool* existed = nullptr) { return Cast(TDoubleList::AddUnique(e, existed)); }
  T* Replace(T* old, T* e, bool deleteOld) { return Cast(TDoubleList::Replace(old, e, deleteOld)); }

  T* Detach(T* e) { return Cast(TDoubleList::Detach(e)); }
  T* Pop() { return Cast(TDoubleList::Pop()); }
  T* DetachFirst() { return Cast(TDoubleList::DetachFirst()); }
  T* DetachLast() { return Cast(TDoubleList::DetachLast()); }

  T* GetFirst() const { return Cast(TDoubleList::GetFirst()); }
  T* GetLast() const { return Cast(TDoubleList::GetLast()); }
  // Follows the element's own link without consulting the list, so e must not be null.
  T* GetNext(T const* e) const { return Cast(e->GetNext()); }
  T* GetPrev(T const* e) const { return Cast(e->GetPrev()); }
  T* operator[](int index) const { return Cast(TDoubleList::Element(index)); }
  T* Element(int index) const { return Cast(TDoubleList::Element(index)); }
  // The key may be any TObject the elements can be compared with; it need not be a T.
  T* FindEqual(TObject const& key) const { return Cast(TDoubleList::FindEqual(key)); }
  T* FindSmallest() const { return Cast(TDoubleList::FindSmallest()); }
  T* FindGreatest() const { return Cast(TDoubleList::FindGreatest()); }
  T* FindClosestSmaller(TObject const& key) const {
    return Cast(TDoubleList::FindClosestSmaller(key));
  }
  T* FindEqualOrSmaller(TObject const& key) const {
    return Cast(TDoubleList::FindEqualOrSmaller(key));
  }
  T* FindClosestGreater(TObject const& key) const {
    return Cast(TDoubleList::FindClosestGreater(key));
  }
  T* FindEqualOrGreater(TObject const& key) const {
    return Cast(TDoubleList::FindEqualOrGreater(key));
  }
  // The test receives a TObject and must cast it to reach the members of T.
  T* FindFirstThat(bool (*pred)(TObject const&, void const*), void const* data) const {
    return Cast(TDoubleList::FindFirstThat(pred, data));
  }
  T* FindLastThat(bool (*pred)(TObject const&, void const*), void const* data) const {
    return Cast(TDoubleList::FindLastThat(pred, data));
  }

  // Walks the list; the next element is taken before the current one is
  // handed out, so the loop body may detach or delete it.
  class Iterator {
  public:
    explicit Iterator(TListElement* e)
        : m_current(e), m_next(e != nullptr ? e->GetNext() : nullptr) {}
    T* operator*() const { return static_cast<T*>(m_current); }
    Iterator& operator++() {
      // In a list A, B, C the iterator at A already holds B, so A may go, but B must stay alive
      // until it is reached. An element appended while the loop is at the last one is not visited,
      // because the held next is already null.
      m_current = m_next;
      m_next = m_current != nullptr ? m_current->GetNext() : nullptr;
      return *this;
    }
    // Only the current elements are compared; the end is a null element, so a loop over an empty
    // list stops at once.
    bool operator!=(Iterator const& other) const { return m_current != other.m_current; }

  private:
    TListElement* m_current;
    TListElement* m_next;
  };
  Iterator begin() const { return Iterator(TDoubleList::GetFirst()); }
  Iterator end() const { return Iterator(nullptr); }

private:
  // Null stays null through the cast, so a search that finds nothing still returns null.
  static T* Cast(TListElement* e) { return static_cast<T*>(e); }
};

#endif
