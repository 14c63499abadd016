// Seedable random numbers: an integer minimal-standard sequence and an
// independent real sequence in [0, 1). The same seed gives the same numbers.
#ifndef FOUNDATION_CORE_TRANDOMIZER_H
#define FOUNDATION_CORE_TRANDOMIZER_H

#include "foundation/BascorApi.h"

#include <cstdint>

class BASCOR_API TRandomizer {
public:
  // A seed below 1 is taken from the system tick count.
  explicit TRandomizer(int seed = 0);
  void SetSeed(int seed);

  // A number in 0..n-1; 0 for n = 0, without advancing the sequence.
  unsigned long Get(unsigned long n);
  unsigned long operator()(unsigned long n) { return Get(n); }
  unsigned long GetInRange(unsigned long lo, unsigned long hi);
  // Small values are more likely.
  unsigned long GetLog(unsigned long n);
  bool TrueEvery(unsigned long n);
  bool TrueEvery(unsigned long k, unsigned long n);
  double Get();

  // out[0..n-1] becomes a random permutation of 0..n-1.
  void FillArrayWithUniqueUnsortedIndexes(int* out, int n);

private:
  double m_real;
  std::int32_t m_integer;
};

#endif
