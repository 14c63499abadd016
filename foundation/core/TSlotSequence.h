// A growable array of fixed-size slots in a block of one named heap. Slots are
// moved as bytes, so whatever lives in them must survive being moved by memmove.
// Growth one slot at a time rounds to the growth step; bulk growth is exact.
#ifndef FOUNDATION_CORE_TSLOTSEQUENCE_H
#define FOUNDATION_CORE_TSLOTSEQUENCE_H

#include "foundation/BascorApi.h"
#include "foundation/core/TCollection.h"

class NH_Heap;
class TContainerWalk;

class BASCOR_API TSlotSequence : public TCollection {
public:
  // A null heap means the thread's default heap. The growth step is at least 1.
  TSlotSequence(int slotSize, int initialCount, int growthStep, bool owns, TObjectCreator creator,
                NH_Heap* heap);
  TSlotSequence(TSlotSequence const& other, bool copyData = true);
  ~TSlotSequence() override;

  void Assign(TSlotSequence const& other, bool copyData);
  TSlotSequence& operator=(TSlotSequence const& other);

  // With roomOnly the gap is left for the caller to fill and count.
  void Insert(TSlotSequence const& other, int at, bool roomOnly);
  void Append(TSlotSequence const& other);
  TSlotSequence& operator+=(TSlotSequence const& other);
  // The slots change hands: other is left without buffer.
  void Absorb(TSlotSequence& other, int at);

  void* InsertSlot(void const* data, int at);
  void* AppendSlot();
  void* FillSlot(int index, void const* data);
  void CutSlots(int at, int count);
  void AllocateBusySlots(int count);
  void EnsureNumSlots(int count);
  // Grows the buffer to hold count slots; never shrinks it.
  void ResizeSlotBuffer(int count, bool roundToStep);

  void FreeMemory();
  void OptimizeSize();
  void ClearAll();

  void Reverse();
  void InverseOrder();
  void Shuffle(int seed);
  void Sort(int (*compare)(void const*, void const*));
  void SwapWith(TSlotSequence& other);

  int GetNumSlots() const { return m_capacity; }
  int GetNumBusySlots() const { return m_count; }
  bool IsFull() const { return m_count == m_capacity; }
  NH_Heap* GetHeap() const { return m_heap; }
  int GetSlotSize() const { return m_slotSize; }
  int GetExpansionSize() const { return m_growthStep; }
  void SetExpansionSize(int step) { m_growthStep = step < 1 ? 1 : step; }
  void* SlotPtr(int index) const { return m_buffer + static_cast<long long>(index) * m_slotSize; }
  void* GetSlotPtr(int index) const { return SlotPtr(index); }
  void* FirstSlot() const { return m_buffer; }
  void* GetFirstSlot() const { return m_buffer; }
  long long GetRangeSize(int n) const { return static_cast<long long>(n) * m_slotSize; }
  bool HasAllocatedMemory() const { return m_buffer != nullptr; }
  void IncNumBusySlots() { ++m_count; }
  void DecNumBusySlots() {
    Leaving(m_count - 1, 1);
    --m_count;
  }

protected:
  // The walks running over the sequence; a derived container that walks its
  // elements registers them here and learns from SlotsLeaving which go.
  TContainerWalk*& Walks() { return m_walks; }
  // Slots at..at+count-1 are about to lose what they hold.
  virtual void SlotsLeaving(int at, int count);
  void Leaving(int at, int count) {
    if (m_walks != nullptr && count > 0) {
      SlotsLeaving(at, count);
    }
  }

private:
  void EnsureNumSlots(int count, bool roundToStep);
  void SwapSlots(int a, int b);
  // Throws std::bad_alloc when the heap cannot give the memory.
  unsigned long ByteSize(long long slots) const;

  char* m_buffer;
  int m_capacity;
  int m_growthStep;
  int m_initialCount;
  int m_slotSize;
  NH_Heap* m_heap;
  TContainerWalk* m_walks;
};

BASCOR_API bool operator==(TSlotSequence const& a, TSlotSequence const& b);

#endif
