// The growable arrays that carry the strings, item data and selected indexes
// of the list and combo transfer records. Indexes run from a lower bound up;
// the array grows by whole multiples of its delta (a delta of 0 never grows).
// Slots beyond the count of an integer array hold no defined value.
#ifndef FRAMEWORK_CONTROLS_TSTRINGARRAY_H
#define FRAMEWORK_CONTROLS_TSTRINGARRAY_H

#include "foundation/text/TString.h"

#include <climits>
#include <cstdint>
#include <cstring>

// A wrapped int, the element of the selected-index arrays.
struct TInt {
  TInt() = default;
  TInt(int value) : Value(value) {}
  operator int() const { return Value; }
  int Value;
};

// Equality of elements: exact bytes for strings, values for numbers.
inline bool ArrayElementsEqual(TString<char> const& a, TString<char> const& b) {
  return a.GetLength() == b.GetLength() && std::memcmp(a.c_str(), b.c_str(), a.GetLength()) == 0;
}
inline bool ArrayElementsEqual(TInt a, TInt b) {
  return a.Value == b.Value;
}
inline bool ArrayElementsEqual(unsigned long a, unsigned long b) {
  return a == b;
}

template <class T> class TBoundedArray {
public:
  // Answered by Find for an absent element.
  static constexpr int kNotFound = INT_MAX;
  // The upper bound of an unbounded array.
  static constexpr int kUnboundedUpper = INT_MAX - 1;

  TBoundedArray(int upper, int lower, unsigned delta)
      : Lower(lower), Capacity(static_cast<unsigned>(upper - lower + 1)), Delta(delta) {
    Buffer = Capacity == kUnbounded || Capacity == 0 ? nullptr : new T[Capacity];
  }
  TBoundedArray(TBoundedArray const& other)
      : Lower(other.Lower), Capacity(other.Capacity), Count(other.Count), Delta(other.Delta) {
    Buffer = CopyOf(other);
  }
  TBoundedArray& operator=(TBoundedArray const& other) {
    if (this != &other) {
      T* const copy = CopyOf(other);
      delete[] Buffer;
      Buffer = copy;
      Lower = other.Lower;
      Capacity = other.Capacity;
      Count = other.Count;
      Delta = other.Delta;
    }
    return *this;
  }
  ~TBoundedArray() { delete[] Buffer; }

  // 1 when the element was appended, 0 when the array cannot grow.
  int Add(T const& element) {
    if (Count >= Capacity && !Grow(Count + 1)) {
      return 0;
    }
    Buffer[Count++] = element;
    return 1;
  }
  // Removes the element at the index; only elements in use can go, so an
  // index between the count and the capacity removes nothing and answers 0.
  int Detach(int index) {
    unsigned const at = static_cast<unsigned>(index - Lower);
    if (index < Lower || at >= Count) {
      return 0;
    }
    for (unsigned i = at; i + 1 < Count; ++i) {
      Buffer[i] = Buffer[i + 1];
    }
    --Count;
    return 1;
  }
  int Detach(T const& element) {
    int const index = Find(element);
    return index == kNotFound ? 0 : Detach(index);
  }
  int Destroy(int index) { return Detach(index); }
  int Destroy(T const& element) { return Detach(element); }

  int Find(T const& element) const {
    for (unsigned i = 0; i < Count; ++i) {
      if (ArrayElementsEqual(Buffer[i], element)) {
        return static_cast<int>(i) + Lower;
      }
    }
    return kNotFound;
  }
  bool HasElement(T const& element) const { return Find(element) != kNotFound; }

  // An index at or beyond the upper bound grows the array to cover it first.
  T& operator[](int index) {
    unsigned const at = static_cast<unsigned>(index - Lower);
    if (at >= Capacity) {
      Grow(at + 1);
    }
    return Buffer[at];
  }
  T const& operator[](int index) const { return Buffer[index - Lower]; }

  T* FirstThat(int (*test)(T const&, void*), void* argument) const {
    for (unsigned i = 0; i < Count; ++i) {
      if (test(Buffer[i], argument)) {
        return &Buffer[i];
      }
    }
    return nullptr;
  }
  T* LastThat(int (*test)(T const&, void*), void* argument) const {
    for (unsigned i = Count; i > 0; --i) {
      if (test(Buffer[i - 1], argument)) {
        return &Buffer[i - 1];
      }
    }
    return nullptr;
  }
  void ForEach(void (*action)(T&, void*), void* argument) {
    for (unsigned i = 0; i < Count; ++i) {
      action(Buffer[i], argument);
    }
  }

  int LowerBound() const { return Lower; }
  int UpperBound() const {
    return Capacity == kUnbounded ? kUnboundedUpper : Lower + static_cast<int>(Capacity) - 1;
  }
  unsigned ArraySize() const { return Capacity; }
  unsigned GetItemsInContainer() const { return Count; }
  bool IsEmpty() const { return Count == 0; }
  bool IsFull() const { return Delta == 0 && Count >= Capacity; }
  void Flush() { Count = 0; }

private:
  static constexpr unsigned kUnbounded = static_cast<unsigned>(-1);

  T* CopyOf(TBoundedArray const& other) const {
    if (other.Buffer == nullptr) {
      return nullptr;
    }
    T* const copy = new T[other.Capacity];
    for (unsigned i = 0; i < other.Capacity; ++i) {
      copy[i] = other.Buffer[i];
    }
    return copy;
  }
  // Grows to at least the wanted capacity in whole multiples of the delta.
  bool Grow(unsigned wanted) {
    if (Capacity != kUnbounded && Capacity >= wanted) {
      return true;
    }
    if (Delta == 0) {
      return false;
    }
    unsigned const base = Capacity == kUnbounded ? 0 : Capacity;
    unsigned increase = wanted - base;
    if (increase % Delta != 0) {
      increase = Delta * (increase / Delta + 1);
    }
    T* const grown = new T[base + increase];
    for (unsigned i = 0; i < base; ++i) {
      grown[i] = Buffer[i];
    }
    delete[] Buffer;
    Buffer = grown;
    Capacity = base + increase;
    return true;
  }

  int Lower;
  T* Buffer = nullptr;
  unsigned Capacity;
  unsigned Count = 0;
  unsigned Delta;
};

using TStringArray = TBoundedArray<TString<char>>;
using TIntArray = TBoundedArray<TInt>;
// Item data: 32-bit on every target.
using TUint32Array = TBoundedArray<unsigned long>;

#endif
