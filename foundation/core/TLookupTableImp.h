// A small two-way table of pointer pairs, searched linearly from the front in
// either direction. Pairs keep their order; removal moves later pairs down.
#ifndef FOUNDATION_CORE_TLOOKUPTABLEIMP_H
#define FOUNDATION_CORE_TLOOKUPTABLEIMP_H

#include "foundation/BascorApi.h"
#include "foundation/core/TSlotSequence.h"

class BASCOR_API TLookupTableImp : public TSlotSequence {
public:
  explicit TLookupTableImp(int initialCount = 20, int growthStep = 20);
  TLookupTableImp(TLookupTableImp const& other);
  TLookupTableImp& operator=(TLookupTableImp const& other);
  ~TLookupTableImp() override;

  void Add(void const* first, void const* second);
  // The partner in the first matching pair, else null.
  void* Find1(void const* first) const;
  void* Find2(void const* second) const;
  bool Remove(void const* first, void const* second);
  bool Remove1(void const* first);
  bool Remove2(void const* second);

private:
  struct Pair {
    void const* first;
    void const* second;
  };
  Pair* PairAt(int index) const { return static_cast<Pair*>(SlotPtr(index)); }
  int IndexOf(void const* first, void const* second, bool matchFirst, bool matchSecond) const;
};

#endif
