/*
 * Runs two separate generators from one seed: m_integer feeds the whole-number methods, m_real
 * only the parameterless Get. The integer methods all draw through Get(n), so each call moves the
 * sequence the others see.
 */
#include "foundation/core/TRandomizer.h"

#include "foundation/core/NumericUtilities.h"

#include <windows.h>

#include <cmath>

TRandomizer::TRandomizer(int seed) {
  SetSeed(seed);
}

void TRandomizer::SetSeed(int seed) {
  if (seed < 1) {
    // Bit 0 set keeps the seed away from 0, which the generator never leaves.
    seed = static_cast<int>((GetTickCount() | 1) & 0x7FFFFFFF);
  }
  m_integer = seed;
  m_real = seed * 2.718281828459045;
}

unsigned long TRandomizer::Get(unsigned long n) {
  if (n == 0) {
    return 0;
  }
  m_integer = Compute32bitKey(m_integer);
  return static_cast<unsigned long>(m_integer) % n;
}

unsigned long TRandomizer::GetInRange(unsigned long lo, unsigned long hi) {
  // For 3 and 7 this is 3 + Get(5), giving 3..7.
  return lo + Get(hi - lo + 1);
}

unsigned long TRandomizer::GetLog(unsigned long n) {
  // Draws twice: the first result limits the second. For n = 4, 0 comes up about 52% of the time
  // and 3 about 6%.
  return Get(Get(n) + 1);
}

bool TRandomizer::TrueEvery(unsigned long n) {
  return Get(n) == 0;
}

bool TRandomizer::TrueEvery(unsigned long k, unsigned long n) {
  return Get(n) < k;
}

double TRandomizer::Get() {
  double const sum = m_real * 31.41592653589793 + 2.718281828459045;
  double whole;
  // Only the fraction is kept as the next state; seed 1 first gives about 0.1156.
  m_real = std::modf(sum, &whole);
  return m_real;
}

void TRandomizer::FillArrayWithUniqueUnsortedIndexes(int* out, int n) {
  for (int i = 0; i < n; ++i) {
    out[i] = i;
  }
  for (int i = 0; i + 1 < n; ++i) {
    // Picks among the n - i entries not yet placed and swaps the pick to their end.
    int const j = static_cast<int>(Get(static_cast<unsigned long>(n - i)));
    int const k = n - 1 - i;
    int const t = out[j];
    out[j] = out[k];
    out[k] = t;
  }
}
