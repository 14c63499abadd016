// The typed array: values of T held directly in the slots of a TSlotSequence.
// Values are built and destroyed in place; growth moves them as bytes, so T
// must survive a memmove (strings, pointers and plain records do).
#ifndef FOUNDATION_CORE_TARRAY_H
#define FOUNDATION_CORE_TARRAY_H

#include "foundation/core/TSlotSequence.h"

#include <new>

template <class T> class TArray : public TSlotSequence {
public:
  explicit TArray(int initialCount = 20, int growthStep = 20, NH_Heap* heap = nullptr)
      : TSlotSequence(sizeof(T), initialCount, growthStep, true, nullptr, heap) {}
  TArray(TArray const& other) : TSlotSequence(other, false) { Append(other); }
  TArray& operator=(TArray const& other) {
    if (&other != this) {
      Clear();
      Append(other);
    }
    return *this;
  }
  ~TArray() override { Clear(); }

  T& operator[](int index) { return *Slot(index); }
  T const& operator[](int index) const { return *Slot(index); }
  T& At(int index) { return *Slot(index); }
  T const& At(int index) const { return *Slot(index); }
  T& First() { return *Slot(0); }
  T const& First() const { return *Slot(0); }
  T& Last() { return *Slot(m_count - 1); }
  T const& Last() const { return *Slot(m_count - 1); }
  T* begin() { return Slot(0); }
  T* end() { return Slot(m_count); }
  T const* begin() const { return Slot(0); }
  T const* end() const { return Slot(m_count); }

  // Returns the stored value. Positions past the end are clamped to it.
  T& Insert(T const& value, int at) {
    T copy(value);
    if (at < 0) {
      at = 0;
    }
    if (at > m_count) {
      at = m_count;
    }
    void* slot = InsertSlot(nullptr, at);
    return *::new (slot) T(static_cast<T&&>(copy));
  }
  T& Add(T const& value) { return Insert(value, m_count); }
  T& Append(T const& value) { return Insert(value, m_count); }
  T& Prepend(T const& value) { return Insert(value, 0); }
  TArray& operator+=(T const& value) {
    Insert(value, m_count);
    return *this;
  }
  void Append(TArray const& other) {
    int const n = other.m_count;
    EnsureNumSlots(m_count + n);
    for (int i = 0; i < n; ++i) {
      Insert(other[i], m_count);
    }
  }

  void Cut(int at, int count = 1) {
    if (at < 0 || at >= m_count || count <= 0) {
      return;
    }
    if (count > m_count - at) {
      count = m_count - at;
    }
    for (int i = at; i < at + count; ++i) {
      Slot(i)->~T();
    }
    CutSlots(at, count);
  }
  // Destroys the values and frees the buffer.
  void Clear() {
    Cut(0, m_count);
    FreeMemory();
  }
  // -1 when no value equals the given one.
  int Find(T const& value) const {
    for (int i = 0; i < m_count; ++i) {
      if (*Slot(i) == value) {
        return i;
      }
    }
    return -1;
  }
  bool HasElement(T const& value) const { return Find(value) >= 0; }

private:
  T* Slot(int index) const { return static_cast<T*>(SlotPtr(index)); }
};

#endif
