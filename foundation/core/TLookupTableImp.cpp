/*
 * Stores pointer pairs as raw slots and finds them by either half or by both. Lookups and removals
 * share IndexOf, whose flags say which halves must match, and the first match from the front wins.
 * Add makes no check for duplicates, so removing a pair can uncover a later one with the same key.
 */
#include "foundation/core/TLookupTableImp.h"

// One slot holds exactly one Pair, 16 bytes with 64-bit pointers.
TLookupTableImp::TLookupTableImp(int initialCount, int growthStep)
    : TSlotSequence(2 * sizeof(void*), initialCount, growthStep, true, nullptr, nullptr) {}

TLookupTableImp::TLookupTableImp(TLookupTableImp const& other) : TSlotSequence(other, true) {}

TLookupTableImp& TLookupTableImp::operator=(TLookupTableImp const& other) {
  TSlotSequence::Assign(other, true);
  return *this;
}

TLookupTableImp::~TLookupTableImp() {}

void TLookupTableImp::Add(void const* first, void const* second) {
  Pair const pair = {first, second};
  InsertSlot(&pair, GetCount());
}

int TLookupTableImp::IndexOf(void const* first, void const* second, bool matchFirst,
                             bool matchSecond) const {
  for (int i = 0; i < GetCount(); ++i) {
    Pair const* pair = PairAt(i);
    if ((!matchFirst || pair->first == first) && (!matchSecond || pair->second == second)) {
      return i;
    }
  }
  return -1;
}

// Null can also mean a pair whose second half is null.
void* TLookupTableImp::Find1(void const* first) const {
  int const i = IndexOf(first, nullptr, true, false);
  return i >= 0 ? const_cast<void*>(PairAt(i)->second) : nullptr;
}

void* TLookupTableImp::Find2(void const* second) const {
  int const i = IndexOf(nullptr, second, false, true);
  return i >= 0 ? const_cast<void*>(PairAt(i)->first) : nullptr;
}

bool TLookupTableImp::Remove(void const* first, void const* second) {
  int const i = IndexOf(first, second, true, true);
  // A failed search passes -1, which CutSlots ignores.
  CutSlots(i, 1);
  return i >= 0;
}

bool TLookupTableImp::Remove1(void const* first) {
  int const i = IndexOf(first, nullptr, true, false);
  CutSlots(i, 1);
  return i >= 0;
}

bool TLookupTableImp::Remove2(void const* second) {
  int const i = IndexOf(nullptr, second, false, true);
  CutSlots(i, 1);
  return i >= 0;
}
