// A doubly linked list of plain pointers held in nodes of its own. Elements are
// named by their pointer value (the first node holding it); the comparer orders
// them, the cloner copies them and the deleter destroys them.
#ifndef FOUNDATION_CORE_TDOUBLELISTOFPOINTERS_H
#define FOUNDATION_CORE_TDOUBLELISTOFPOINTERS_H

#include "foundation/BascorApi.h"
#include "foundation/core/TCollection.h"
#include "foundation/core/TLinkChain.h"

struct TListNode {
  TListNode* next;
  TListNode* prev;
  void* value;
};

struct TListNodeLinks {
  static TListNode*& Next(TListNode* n) { return n->next; }
  static TListNode*& Prev(TListNode* n) { return n->prev; }
};

class TDoubleListOfPointers;

// Walks the nodes of a list from the front.
class BASCOR_API TListOfPointersIteratorImp {
public:
  explicit TListOfPointersIteratorImp(TDoubleListOfPointers const& list);
  bool IsValid() const { return m_node != nullptr; }
  explicit operator bool() const { return m_node != nullptr; }
  void Next() { m_node = m_node->next; }
  TListOfPointersIteratorImp& operator++() {
    Next();
    return *this;
  }
  void* Current() const { return m_node->value; }
  TListNode* GetNode() const { return m_node; }
  void Restart();

private:
  TDoubleListOfPointers const& m_list;
  TListNode* m_node;
};

// Without a cloner, copies share the pointer values; without a deleter, values
// are left alone when they go; without a comparer, only identical pointers are
// equal, sorted insertion appends and sorting keeps the order.
class BASCOR_API TDoubleListOfPointers : public TCollectionOfPointers {
public:
  explicit TDoubleListOfPointers(bool owns = true);
  TDoubleListOfPointers(TDoubleListOfPointers const& other);
  ~TDoubleListOfPointers() override;

  void Assign(TDoubleListOfPointers const& other, void* cloneData);
  TDoubleListOfPointers& operator=(TDoubleListOfPointers const& other);
  void Add(TDoubleListOfPointers const& other, void* cloneData);
  // At the end when before is null.
  void Insert(TDoubleListOfPointers const& other, void const* before, void* cloneData);
  void Append(TDoubleListOfPointers const& other, void* cloneData);
  TDoubleListOfPointers& operator+=(TDoubleListOfPointers const& other);

  void* Prepend(void* value);
  void* Push(void* value) { return Prepend(value); }
  void* Append(void* value);
  void* Add(void* value) { return Append(value); }
  void* InsertAfter(void* value, void const* after);
  void* InsertBefore(void* value, void const* before);
  void* InsertInSortedList(void* value);
  void* AddUnique(void* value, bool* existed);

  // Null when the value is null or not in the list.
  void* Detach(void const* value);
  void Delete(void const* value);
  void* Pop() { return DetachFirst(); }
  void* DetachFirst();
  void* DetachLast();
  void DeleteFirst();
  void DeleteLast();
  void DetachAll();
  void DeleteAll();
  void Clear();
  bool DetachEqual(void const* key);
  bool DeleteEqual(void const* key);
  void DeleteDuplicates();

  void MoveToFront(void const* value);
  void MoveToEnd(void const* value);
  void MoveAt(void const* value, void const* target);
  void Swap(void const* a, void const* b);
  void* Replace(void const* old, void* value, bool deleteOld);
  void Reverse();
  static void ExchangeElements(TDoubleListOfPointers& listA, void const* a,
                               TDoubleListOfPointers& listB, void const* b);

  void Absorb(TDoubleListOfPointers& other, void const* before);
  void AbsorbAndSort(TDoubleListOfPointers& other);
  void Split(TDoubleListOfPointers& tail, TListNode& from);
  void SwapWith(TDoubleListOfPointers& other);

  void* GetFirst() const { return ValueOf(m_chain.First()); }
  void* GetLast() const { return ValueOf(m_chain.Last()); }
  void* GetNext(void const* value) const;
  void* GetPrev(void const* value) const;
  void* Get(TListOfPointersIteratorImp const& it) const { return it.Current(); }
  TListNode* GetFirstNode() const { return m_chain.First(); }
  TListNode* GetLastNode() const { return m_chain.Last(); }
  // Index below 1 gives the first element; null past the end.
  void* operator[](int index) const { return Element(index); }
  void* Element(int index) const;
  TListNode* FindNode(int index) const;
  TListNode* FindNode(void const* value) const;
  bool HasElement(void const* value) const { return FindNode(value) != nullptr; }
  int FindIndexOfElement(void const* value) const;
  void* FindEqual(void const* key) const;
  int FindIndexOfEqual(void const* key) const;
  void* FindSmallest() const;
  void* FindGreatest() const;
  void* FindClosestSmaller(void const* key) const;
  void* FindEqualOrSmaller(void const* key) const;
  void* FindClosestGreater(void const* key) const;
  void* FindEqualOrGreater(void const* key) const;
  // A test looks and must not change the list.
  void* FindFirstThat(bool (*pred)(void const*, void const*), void const* data) const;
  void* FindLastThat(bool (*pred)(void const*, void const*), void const* data) const;
  // Visits the values the list holds when the walk starts, in that order. fn
  // may add, remove, delete, move or exchange values: each is visited once
  // unless it leaves the list before its turn, and values added meanwhile are
  // not visited.
  void ForEach(void (*fn)(void*, void*), void* data);

  // Merge sort; stable.
  void Sort();
  bool IsSorted() const;
  bool IsSortedBackwards() const;
  void Shuffle(int seed);
  static bool AreEqual(TDoubleListOfPointers const& a, TDoubleListOfPointers const& b);

private:
  typedef TLinkChain<TListNode, TListNodeLinks> TChain;
  // Orders two nodes by the values they hold, through the comparer.
  struct ByValue;

  static void* ValueOf(TListNode const* node) { return node != nullptr ? node->value : nullptr; }
  TListNode* NewNode(void* value);
  // Unlinks the node without freeing it.
  void DetachNode(TListNode* node) { m_chain.Unlink(node); }
  // Unlinks and frees the node; gives the value it held.
  void* DropNode(TListNode* node);
  TListNode* FindEqualNode(void const* key) const;
  void DeleteValue(void* value) const;
  int CompareValues(void const* a, void const* b) const;
  void* FindClosest(void const* key, int side, bool acceptEqual) const;

  // The walks running over this list hold nodes.
  TChain m_chain;
};

#endif
