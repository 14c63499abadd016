/*
 * Keeps m_count busy slots at the front of a buffer with room for m_capacity. Insertions first
 * make room through EnsureNumSlots and ResizeSlotBuffer, then shift the tail with memmove and copy
 * the new bytes in. Operations that remove or overwrite busy slots call Leaving while the old
 * contents are still there, so registered walks can react. Growth may move the buffer, which makes
 * slot pointers obtained earlier unusable.
 */
#include "foundation/core/TSlotSequence.h"

#include "foundation/core/AsciiEncoding.h"
#include "foundation/core/TContainerWalk.h"
#include "foundation/core/TRandomizer.h"
#include "foundation/memory/NH_Heap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// Nothing is allocated here; the first growth does that.
TSlotSequence::TSlotSequence(int slotSize, int initialCount, int growthStep, bool owns,
                             TObjectCreator creator, NH_Heap* heap)
    : TCollection(owns, creator), m_buffer(nullptr), m_capacity(0),
      m_growthStep(growthStep < 1 ? 1 : growthStep), m_initialCount(initialCount),
      m_slotSize(slotSize), m_heap(heap != nullptr ? heap : &NH_Heap::Default()), m_walks(nullptr) {
}

TSlotSequence::TSlotSequence(TSlotSequence const& other, bool copyData)
    : TCollection(other), m_buffer(nullptr), m_capacity(0), m_growthStep(other.m_growthStep),
      m_initialCount(other.m_initialCount), m_slotSize(other.m_slotSize), m_heap(other.m_heap),
      m_walks(nullptr) {
  if (copyData && other.m_buffer != nullptr) {
    // The copy gets the full capacity but only the busy slots: with 3 of 20 used, 20 are allocated
    // and 3 copied.
    m_buffer = static_cast<char*>(m_heap->AllocMem(ByteSize(other.m_capacity)));
    if (m_buffer == nullptr) {
      throw std::bad_alloc();
    }
    m_capacity = other.m_capacity;
    std::memcpy(m_buffer, other.m_buffer, ByteSize(other.m_count));
    m_count = other.m_count;
  }
}

TSlotSequence::~TSlotSequence() {
  // Leaving would not help here: during this destructor the virtual call reaches only the empty
  // SlotsLeaving of this class.
  TContainerWalk::Abandon(m_walks);
  NH_Heap::FreeMem(m_buffer);
}

unsigned long TSlotSequence::ByteSize(long long slots) const {
  // Computed in 64 bits so the product can't wrap before the check. With 16-byte slots, 268435455
  // slots still fit and one more throws.
  long long const bytes = slots * m_slotSize;
  if (slots < 0 || bytes > 0xFFFFFFF0LL) {
    throw std::bad_alloc();
  }
  return static_cast<unsigned long>(bytes);
}

void TSlotSequence::Assign(TSlotSequence const& other, bool copyData) {
  // Without this test, a self-assignment with copyData false would drop the contents.
  if (&other == this) {
    return;
  }
  char* buffer = nullptr;
  if (copyData && other.m_buffer != nullptr) {
    // Allocated before anything changes, so a failure leaves this sequence intact.
    buffer = static_cast<char*>(m_heap->AllocMem(other.ByteSize(other.m_capacity)));
    if (buffer == nullptr) {
      throw std::bad_alloc();
    }
    // Sized through other, because m_slotSize here still holds the old width.
    std::memcpy(buffer, other.m_buffer, other.ByteSize(other.m_count));
  }
  Leaving(0, m_count);
  TCollection::operator=(other);
  m_growthStep = other.m_growthStep;
  m_initialCount = other.m_initialCount;
  m_slotSize = other.m_slotSize;
  NH_Heap::FreeMem(m_buffer);
  m_buffer = buffer;
  // Without a copied buffer the sequence ends up empty but takes over the other's settings. The
  // heap stays its own.
  m_capacity = buffer != nullptr ? other.m_capacity : 0;
  m_count = buffer != nullptr ? other.m_count : 0;
}

TSlotSequence& TSlotSequence::operator=(TSlotSequence const& other) {
  Assign(other, true);
  return *this;
}

void TSlotSequence::ResizeSlotBuffer(int count, bool roundToStep) {
  if (count <= 0) {
    return;
  }
  if (m_buffer == nullptr) {
    long long slots = count;
    if (roundToStep) {
      // The first allocation rounds the whole count up: 21 slots with step 20 give 40.
      slots = (slots + m_growthStep - 1) / m_growthStep * m_growthStep;
    }
    if (slots > 0x7FFFFFFF) {
      throw std::bad_alloc();
    }
    void* buffer = m_heap->AllocMem(ByteSize(slots));
    if (buffer == nullptr) {
      throw std::bad_alloc();
    }
    m_buffer = static_cast<char*>(buffer);
    m_capacity = static_cast<int>(slots);
    return;
  }
  if (count <= m_capacity) {
    return;
  }
  // Later growth rounds only the shortfall, so capacity need not be a multiple of the step: going
  // from 30 to 31 with step 20 gives 50.
  long long missing = count - m_capacity;
  if (roundToStep) {
    missing = (missing + m_growthStep - 1) / m_growthStep * m_growthStep;
  }
  long long const slots = m_capacity + missing;
  if (slots > 0x7FFFFFFF) {
    throw std::bad_alloc();
  }
  // Held in a local until checked, so a failed Realloc leaves m_buffer and m_capacity as they
  // were.
  void* buffer = m_heap->Realloc(m_buffer, ByteSize(slots), 0);
  if (buffer == nullptr) {
    throw std::bad_alloc();
  }
  m_buffer = static_cast<char*>(buffer);
  m_capacity = static_cast<int>(slots);
}

void TSlotSequence::EnsureNumSlots(int count, bool roundToStep) {
  // Room for slots only; m_count is left to the caller.
  if (m_buffer == nullptr || count > m_capacity) {
    ResizeSlotBuffer(count, roundToStep);
  }
}

void TSlotSequence::EnsureNumSlots(int count) {
  EnsureNumSlots(count, false);
}

// Positions outside 0..m_count are clamped to the nearer end. Slots are copied as bytes, so
// pointers in them end up in both sequences.
void TSlotSequence::Insert(TSlotSequence const& other, int at, bool roomOnly) {
  int const added = other.m_count;
  if (added <= 0) {
    return;
  }
  if (at < 0) {
    at = 0;
  }
  if (at > m_count) {
    at = m_count;
  }
  if (static_cast<long long>(m_count) + added > 0x7FFFFFFF) {
    throw std::bad_alloc();
  }
  // A sequence inserted into itself is read from a copy, since the move below
  // overwrites the slots being copied.
  void* copy = nullptr;
  char const* source = other.m_buffer;
  if (&other == this && !roomOnly) {
    copy = std::malloc(ByteSize(added));
    if (copy == nullptr) {
      throw std::bad_alloc();
    }
    std::memcpy(copy, m_buffer, ByteSize(added));
    source = static_cast<char const*>(copy);
  }
  try {
    // Done before any slot moves, so a failure leaves the contents unchanged; the handler only has
    // to free the copy.
    EnsureNumSlots(m_count + added, false);
  } catch (...) {
    std::free(copy);
    throw;
  }
  // With 5 busy slots, at 2 and 3 added, slots 2..4 move to 5..7 and leave 2..4 open.
  std::memmove(SlotPtr(at + added), SlotPtr(at), ByteSize(m_count - at));
  if (!roomOnly) {
    std::memcpy(SlotPtr(at), source, ByteSize(added));
    m_count += added;
  }
  std::free(copy);
}

void TSlotSequence::Append(TSlotSequence const& other) {
  Insert(other, m_count, false);
}

TSlotSequence& TSlotSequence::operator+=(TSlotSequence const& other) {
  Append(other);
  return *this;
}

void TSlotSequence::Absorb(TSlotSequence& other, int at) {
  // Absorbing itself would double the contents and then free them all.
  if (&other == this) {
    return;
  }
  Insert(other, at, false);
  other.FreeMemory();
}

// With null data the new slot keeps whatever bytes were there, and the caller fills it through the
// returned pointer. data must not point into this buffer, since growth or the shift can move what
// it refers to.
void* TSlotSequence::InsertSlot(void const* data, int at) {
  if (at < 0) {
    at = 0;
  }
  if (at > m_count) {
    at = m_count;
  }
  if (m_count == 0x7FFFFFFF) {
    throw std::bad_alloc();
  }
  // Rounding spreads the cost of single insertions: with step 20, the first 20 need one
  // allocation.
  EnsureNumSlots(m_count + 1, true);
  std::memmove(SlotPtr(at + 1), SlotPtr(at), ByteSize(m_count - at));
  if (data != nullptr) {
    std::memcpy(SlotPtr(at), data, m_slotSize);
  }
  ++m_count;
  return SlotPtr(at);
}

void* TSlotSequence::AppendSlot() {
  return InsertSlot(nullptr, m_count);
}

void* TSlotSequence::FillSlot(int index, void const* data) {
  // Only a busy slot has contents to lose. A spare slot below the capacity can be written too, but
  // m_count does not change.
  if (index >= 0 && index < m_count) {
    Leaving(index, 1);
  }
  std::memcpy(SlotPtr(index), data, m_slotSize);
  return SlotPtr(index);
}

void TSlotSequence::CutSlots(int at, int count) {
  if (at < 0 || at >= m_count || count <= 0) {
    return;
  }
  // An overlong range is cut at the end: with 5 busy slots, at 3 and count 10 removes two.
  if (count > m_count - at) {
    count = m_count - at;
  }
  // Must come before the memmove, which overwrites the slots being removed. The capacity stays as
  // it is.
  Leaving(at, count);
  std::memmove(SlotPtr(at), SlotPtr(at + count), ByteSize(m_count - at - count));
  m_count -= count;
}

void TSlotSequence::AllocateBusySlots(int count) {
  if (count <= 0) {
    return;
  }
  EnsureNumSlots(count, false);
  // Sets the count outright; newly counted slots are not initialized.
  m_count = count;
}

void TSlotSequence::FreeMemory() {
  Leaving(0, m_count);
  NH_Heap::FreeMem(m_buffer);
  // A null buffer sends the next growth down the first-allocation path, with slot size, step and
  // heap unchanged.
  m_buffer = nullptr;
  m_capacity = 0;
  m_count = 0;
}

void TSlotSequence::OptimizeSize() {
  if (m_count == 0) {
    FreeMemory();
    return;
  }
  if (m_count == m_capacity) {
    return;
  }
  void* buffer = m_heap->Realloc(m_buffer, ByteSize(m_count), 0);
  // Failure is harmless here: the larger buffer stays in use.
  if (buffer != nullptr) {
    m_buffer = static_cast<char*>(buffer);
    m_capacity = m_count;
  }
}

void TSlotSequence::ClearAll() {
  if (m_count > 0) {
    Leaving(0, m_count);
    // The slots stay busy, now filled with zero bytes.
    std::memset(m_buffer, 0, ByteSize(m_count));
  }
}

void TSlotSequence::SwapSlots(int a, int b) {
  SwapBinaryData(SlotPtr(a), SlotPtr(b), m_slotSize);
}

void TSlotSequence::Reverse() {
  // With an odd count the middle slot stays put.
  for (int i = 0, j = m_count - 1; i < j; ++i, --j) {
    SwapSlots(i, j);
  }
}

void TSlotSequence::InverseOrder() {
  // Pointer-sized slots are exchanged as words; other sizes byte by byte.
  if (m_slotSize == sizeof(std::uint32_t)) {
    std::uint32_t* slots = reinterpret_cast<std::uint32_t*>(m_buffer);
    for (int i = 0, j = m_count - 1; i < j; ++i, --j) {
      std::swap(slots[i], slots[j]);
    }
  } else if (m_slotSize == sizeof(std::uint64_t)) {
    std::uint64_t* slots = reinterpret_cast<std::uint64_t*>(m_buffer);
    for (int i = 0, j = m_count - 1; i < j; ++i, --j) {
      std::swap(slots[i], slots[j]);
    }
  } else {
    Reverse();
  }
}

void TSlotSequence::Shuffle(int seed) {
  TRandomizer random(seed);
  for (int i = 0; i < m_count - 1; ++i) {
    // Draws from the slots not yet placed and moves the pick to their end. A seed of 1 or more
    // repeats the same order; a lower one depends on the tick count.
    int const j = static_cast<int>(random.Get(static_cast<unsigned long>(m_count - i)));
    SwapSlots(j, m_count - 1 - i);
  }
}

void TSlotSequence::Sort(int (*compare)(void const*, void const*)) {
  if (m_count > 1) {
    // compare receives the addresses of slots, so for slots holding pointers it must dereference
    // once to reach the pointer. Equal slots may change their relative order.
    std::qsort(m_buffer, m_count, m_slotSize, compare);
  }
}

void TSlotSequence::SwapWith(TSlotSequence& other) {
  // The walks stay with their sequence, whose contents all leave.
  Leaving(0, m_count);
  other.Leaving(0, other.m_count);
  TCollection::SwapWith(other);
  std::swap(m_buffer, other.m_buffer);
  std::swap(m_capacity, other.m_capacity);
  std::swap(m_growthStep, other.m_growthStep);
  std::swap(m_initialCount, other.m_initialCount);
  std::swap(m_slotSize, other.m_slotSize);
  // The heap travels with its buffer, because later Realloc calls go through it.
  std::swap(m_heap, other.m_heap);
}

// Does nothing by default; a container that registers walks overrides it. Leaving calls it only
// while a walk is registered.
void TSlotSequence::SlotsLeaving(int, int) {}

// Compares raw bytes, so pointers are equal only by address and padding counts too. Capacity and
// growth step play no part.
bool operator==(TSlotSequence const& a, TSlotSequence const& b) {
  if (a.GetNumBusySlots() != b.GetNumBusySlots() || a.GetSlotSize() != b.GetSlotSize()) {
    return false;
  }
  // Two empty sequences match without memcmp, as their buffers may be null.
  return a.GetNumBusySlots() == 0 ||
         std::memcmp(a.GetFirstSlot(), b.GetFirstSlot(),
                     static_cast<std::size_t>(a.GetRangeSize(a.GetNumBusySlots()))) == 0;
}
