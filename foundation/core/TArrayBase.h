// An array of TObject pointers with ordered searches, sorting and persistence.
// Every comparison passes the array's compare mode. An owning array deletes
// its elements when they leave by clearing or deleting operations.
#ifndef FOUNDATION_CORE_TARRAYBASE_H
#define FOUNDATION_CORE_TARRAYBASE_H

#include "foundation/BascorApi.h"
#include "foundation/core/TSlotSequence.h"

class TObject;
class TTaggedOutputStream;
class TTaggedInputStream;

class BASCOR_API TArrayBase : public TSlotSequence {
public:
  explicit TArrayBase(int initialCount = 20, int growthStep = 20, bool owns = true,
                      TObjectCreator creator = nullptr);
  // Holds clones of the other's elements.
  TArrayBase(TArrayBase const& other, void* cloneData = nullptr);
  ~TArrayBase() override;

  void Assign(TArrayBase const& other, void* cloneData);
  TArrayBase& operator=(TArrayBase const& other);
  void Insert(TArrayBase const& other, int at, void* cloneData);
  void Append(TArrayBase const& other, void* cloneData = nullptr);
  TArrayBase& operator+=(TArrayBase const& other);
  // Takes the other's pointers over; the other is left empty.
  void Absorb(TArrayBase& other, int at);
  void AbsorbAndSort(TArrayBase& other);

  // Invalid indexes give null.
  TObject* operator[](int index) const { return At(index); }
  TObject* At(int index) const;
  TObject* GetAt(int index) const { return At(index); }
  TObject* First() const { return At(0); }
  TObject* GetFirst() const { return At(0); }
  TObject* Last() const { return At(m_count - 1); }
  TObject* GetLast() const { return At(m_count - 1); }
  // The place just past the last element.
  TObject** End() const { return SlotPtr(m_count); }
  TObject** GetEnd() const { return SlotPtr(m_count); }

  TObject* Insert(TObject* obj, int at);
  TObject* Prepend(TObject* obj) { return Insert(obj, 0); }
  TObject* Add(TObject* obj) { return Insert(obj, m_count); }
  TObject* Append(TObject* obj) { return Insert(obj, m_count); }
  TArrayBase& operator+=(TObject* obj) {
    Insert(obj, m_count);
    return *this;
  }
  TObject* Push(TObject* obj) { return Insert(obj, m_count); }
  // Null for an empty array.
  TObject* Pop();
  // After the elements equal to obj, so equal elements keep their order.
  int InsertInSortedArray(TObject* obj);
  TObject* AddUnique(TObject* obj, bool* existed);

  void CutRange(int at, int count, bool deleteThem);
  TObject* CutDetach(int at);
  void CutDelete(int at);
  TObject* Replace(TObject* obj, int at, bool deleteOld);
  void MoveAt(int from, int to);
  void Clear();
  void DeleteAll(bool freeMemory);

  // Every search gives -1 through index when nothing is found.
  bool HasElement(TObject const* obj, int* index = nullptr) const;
  TObject* LinearFindEqual(TObject const& key, int* index = nullptr) const;
  // The binary searches need the array sorted by the compare mode.
  TObject* BinaryFindEqual(TObject const& key, int* index = nullptr) const;
  TObject* BinaryFindEqualOrGreater(TObject const& key, int* index = nullptr) const;
  TObject* BinaryFindClosestGreater(TObject const& key, int* index = nullptr) const;
  TObject* BinaryFindClosestSmaller(TObject const& key, int* index = nullptr) const;
  TObject* BinaryFindEqualOrSmaller(TObject const& key, int* index = nullptr) const;
  TObject* LinearFindSmallest(int* index = nullptr) const;
  TObject* LinearFindGreatest(int* index = nullptr) const;
  TObject* LinearFindClosestSmaller(TObject const& key, int* index = nullptr) const;
  TObject* LinearFindEqualOrSmaller(TObject const& key, int* index = nullptr) const;
  TObject* LinearFindClosestGreater(TObject const& key, int* index = nullptr) const;
  TObject* LinearFindEqualOrGreater(TObject const& key, int* index = nullptr) const;

  // Visits the elements the array holds when the walk starts, in that order.
  // fn may add, remove, delete or move elements: each is visited once unless
  // it leaves the array before its turn (an object held twice leaves when its
  // last place goes), and elements added meanwhile are not visited.
  void ForEach(void (*fn)(TObject&, void*), void* data);
  // A test looks and must not change the array.
  TObject* FindFirstThat(bool (*pred)(TObject const&, void const*), void const* data,
                         int* index = nullptr) const;
  TObject* FindLastThat(bool (*pred)(TObject const&, void const*), void const* data,
                        int* index = nullptr) const;

  // Quicksort; not stable.
  void Sort();
  bool IsSorted() const;
  bool IsSortedBackwards() const;
  static bool AreEqual(TArrayBase const& a, TArrayBase const& b, int mode);

  void SwapWith(TArrayBase& other);
  void SetCompareMode(int mode) { m_compareMode = mode; }
  int GetCompareMode() const { return m_compareMode; }

  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);

protected:
  void SlotsLeaving(int at, int count) override;

private:
  TObject** SlotPtr(int index) const {
    return static_cast<TObject**>(TSlotSequence::SlotPtr(index));
  }
  TObject** GetSlotPtr(int index) const { return SlotPtr(index); }
  TObject* Found(int at, int* index) const;
  TObject* BinarySearch(TObject const& key, int direction, bool stopOnEqual, int* index) const;
  TObject* LinearSearch(TObject const& key, int direction, bool stopOnEqual, int* index) const;
  void QuickSort(int lo, int hi);

  int m_compareMode;
};

#endif
