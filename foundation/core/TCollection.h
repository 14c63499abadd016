// What all containers share: whether they own (and so delete) their elements,
// the sorted mark their owner sets, and the creator callback that turns a
// stored class id back into an object when a container is read.
#ifndef FOUNDATION_CORE_TCOLLECTION_H
#define FOUNDATION_CORE_TCOLLECTION_H

#include "foundation/BascorApi.h"

class TObject;

typedef TObject* (*TObjectCreator)(long classId, long data);

class BASCOR_API TCollection {
public:
  virtual ~TCollection();

  int GetCount() const { return m_count; }
  int GetEndIndex() const { return m_count; }
  int GetLastIndex() const { return m_count - 1; }
  bool IsEmpty() const { return m_count == 0; }
  bool IsValidIndex(long index) const { return index >= 0 && index < m_count; }
  // An invalid index becomes 0 (true) when there are elements, else -1 (false).
  bool ValidateIndex(long& index) const;

  bool ShouldDeleteElements() const { return (m_flags & kOwnsElements) != 0; }
  void ShouldDeleteElements(bool owns) { SetFlag(kOwnsElements, owns); }
  bool IsMarkedAsSorted() const { return (m_flags & kMarkedSorted) != 0; }
  void MarkAsSorted(bool sorted) { SetFlag(kMarkedSorted, sorted); }
  void SetName(char const* name);

  TObjectCreator GetCreator() const { return m_creator; }
  void SetCreator(TObjectCreator creator) { m_creator = creator; }

protected:
  TCollection(bool owns, TObjectCreator creator);
  // The settings are copied, the elements are not: the count starts at 0.
  TCollection(TCollection const& other);
  TCollection& operator=(TCollection const& other);
  void SwapWith(TCollection& other);

  bool IsSortedBySort() const { return (m_flags & kSortedBySort) != 0; }
  void MarkSortedBySort(bool sorted) { SetFlag(kSortedBySort, sorted); }

  int m_count;

private:
  enum { kOwnsElements = 1, kMarkedSorted = 2, kSortedBySort = 4 };
  void SetFlag(int flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }

  int m_flags;
  TObjectCreator m_creator;
};

// A container of plain pointers, handled through the caller's callbacks.
class BASCOR_API TCollectionOfPointers : public TCollection {
public:
  typedef void (*Deleter)(void* element);
  typedef int (*Comparer)(void const* a, void const* b);
  typedef void* (*Cloner)(void const* element, void const* data);

  ~TCollectionOfPointers() override;
  TCollectionOfPointers& operator=(TCollectionOfPointers const& other);

  void SetComparer(Comparer comparer) { m_comparer = comparer; }
  void SetCloner(Cloner cloner) { m_cloner = cloner; }
  void SetDeleter(Deleter deleter) { m_deleter = deleter; }
  Comparer GetComparer() const { return m_comparer; }
  Cloner GetCloner() const { return m_cloner; }
  Deleter GetDeleter() const { return m_deleter; }

protected:
  explicit TCollectionOfPointers(bool owns);
  TCollectionOfPointers(TCollectionOfPointers const& other);
  void SwapWith(TCollectionOfPointers& other);

private:
  Deleter m_deleter;
  Comparer m_comparer;
  Cloner m_cloner;
};

#endif
