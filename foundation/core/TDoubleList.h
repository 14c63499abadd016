// An intrusive doubly linked list: elements carry their own links, so an
// element is in at most one list at a time and linking costs no allocation.
// Every comparison passes the list's compare mode; the count is always exact.
#ifndef FOUNDATION_CORE_TDOUBLELIST_H
#define FOUNDATION_CORE_TDOUBLELIST_H

#include "foundation/BascorApi.h"
#include "foundation/core/TCollection.h"
#include "foundation/core/TLinkChain.h"
#include "foundation/core/TObject.h"

class BASCOR_API TListElement : public TObject {
public:
  TListElement() : m_next(nullptr), m_prev(nullptr) {}
  // Links belong to the list an element is in: a copy starts in no list, and
  // an assigned element stays where it is.
  TListElement(TListElement const& other) : TObject(other), m_next(nullptr), m_prev(nullptr) {}
  TListElement& operator=(TListElement const& other) {
    TObject::operator=(other);
    return *this;
  }
  ~TListElement() override;

  TListElement* GetNext() const { return m_next; }
  TListElement* GetPrev() const { return m_prev; }

private:
  friend struct TListElementLinks;
  TListElement* m_next;
  TListElement* m_prev;
};

struct TListElementLinks {
  static TListElement*& Next(TListElement* e) { return e->m_next; }
  static TListElement*& Prev(TListElement* e) { return e->m_prev; }
};

class BASCOR_API TDoubleList : public TCollection {
public:
  explicit TDoubleList(bool owns = true, TObjectCreator creator = nullptr);
  // Holds clones of the other's elements.
  TDoubleList(TDoubleList const& other, void* cloneData = nullptr);
  // An owning list deletes its elements; another leaves them as they are.
  ~TDoubleList() override;

  void Assign(TDoubleList const& other, void* cloneData);
  TDoubleList& operator=(TDoubleList const& other);
  void Add(TDoubleList const& other, void* cloneData);
  // At the end when before is null.
  void Insert(TDoubleList const& other, TListElement* before, void* cloneData);
  void Append(TDoubleList const& other, void* cloneData);
  TDoubleList& operator+=(TDoubleList const& other);

  TListElement* Prepend(TListElement* e);
  TListElement* Push(TListElement* e) { return Prepend(e); }
  TListElement* Append(TListElement* e);
  TListElement* Add(TListElement* e) { return Append(e); }
  // At the front when after is null.
  TListElement* InsertAfter(TListElement* e, TListElement* after);
  // At the end when before is null.
  TListElement* InsertBefore(TListElement* e, TListElement* before);
  // After the elements equal to e, so equal elements keep their order.
  TListElement* InsertInSortedList(TListElement* e);
  TListElement* AddUnique(TListElement* e, bool* existed);

  // An element that is plainly not in this list is left alone.
  TListElement* Detach(TListElement* e);
  void Delete(TListElement* e);
  TListElement* Pop() { return DetachFirst(); }
  TListElement* DetachFirst() { return Detach(m_chain.First()); }
  TListElement* DetachLast() { return Detach(m_chain.Last()); }
  void DeleteFirst() { Delete(m_chain.First()); }
  void DeleteLast() { Delete(m_chain.Last()); }
  void DetachAll();
  void DeleteAll();
  void Clear();
  bool DetachEqual(TObject const& key);
  bool DeleteEqual(TObject const& key);
  // Of elements that compare equal, the last one survives.
  void DeleteDuplicates();

  void MoveToFront(TListElement* e);
  void MoveToEnd(TListElement* e);
  void MoveAt(TListElement* e, TListElement* target);
  void Swap(TListElement* a, TListElement* b);
  TListElement* Replace(TListElement* old, TListElement* e, bool deleteOld);
  void Reverse();
  static void ExchangeElements(TDoubleList& listA, TListElement& a, TDoubleList& listB,
                               TListElement& b);

  // Splices the other's elements in (at the end when before is null).
  void Absorb(TDoubleList& other, TListElement* before);
  void AbsorbAndSort(TDoubleList& other);
  void Split(TDoubleList& tail, TListElement const& from);
  void SwapWith(TDoubleList& other);

  TListElement* GetFirst() const { return m_chain.First(); }
  TListElement* GetLast() const { return m_chain.Last(); }
  TListElement* GetNext(TListElement const* e) const { return e->GetNext(); }
  TListElement* GetPrev(TListElement const* e) const { return e->GetPrev(); }
  // Index below 1 gives the first element; null past the end.
  TListElement* operator[](int index) const { return Element(index); }
  TListElement* Element(int index) const;
  bool HasElement(TListElement const* e) const;
  int FindIndexOfElement(TListElement const* e) const;
  TListElement* FindEqual(TObject const& key) const;
  int FindIndexOfEqual(TObject const& key) const;
  TListElement* FindSmallest() const;
  TListElement* FindGreatest() const;
  TListElement* FindClosestSmaller(TObject const& key) const;
  TListElement* FindEqualOrSmaller(TObject const& key) const;
  TListElement* FindClosestGreater(TObject const& key) const;
  TListElement* FindEqualOrGreater(TObject const& key) const;
  // A test looks and must not change the list.
  TListElement* FindFirstThat(bool (*pred)(TObject const&, void const*), void const* data) const;
  TListElement* FindLastThat(bool (*pred)(TObject const&, void const*), void const* data) const;
  // Visits the elements the list holds when the walk starts, in that order. fn
  // may add, remove, delete or move elements: each element is visited once
  // unless it leaves the list before its turn, and elements added meanwhile
  // are not visited.
  void ForEach(void (*fn)(TObject&, void*), void* data);

  // Merge sort; stable.
  void Sort();
  bool IsSorted() const;
  bool IsSortedBackwards() const;
  void Shuffle(int seed);
  void SetCompareMode(int mode) { m_compareMode = mode; }
  int GetCompareMode() const { return m_compareMode; }
  static bool AreEqual(TDoubleList const& a, TDoubleList const& b, int mode);

  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);

protected:
  typedef TLinkChain<TListElement, TListElementLinks> TChain;

  // The walks running over this list, for a derived container's own walks.
  TContainerWalk*& Walks() { return m_chain.Walks(); }

  // Elements that leave and come back within one reordering are not leaving:
  // the running walks are kept out of it.
  class TReorder : public TChain::TQuietWalks {
  public:
    explicit TReorder(TDoubleList& list) : TChain::TQuietWalks(list.Walks()) {}
  };

private:
  TListElement* FindClosest(TObject const& key, int side, bool acceptEqual) const;

  int m_compareMode;
  TChain m_chain;
};

#endif
