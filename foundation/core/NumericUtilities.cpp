/*
 * Stateless numeric helpers that build on one another. The double overload of
 * RoundToClosestInteger finishes RoundToPercent and ComputeFiboTerm, Log2 and GetNumBitsToHold
 * supply the exponents for the power-of-two functions, and one logarithmic curve in MapLog serves
 * both mapping directions.
 */
#include "foundation/core/NumericUtilities.h"

#include <cmath>
#include <cstdlib>

double RoundToClosestInteger(double x) {
  return x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

double FloorQuotient(double a, double b) {
  // A quotient of 499.9999999999 lies within the tolerance under 500 and gives 500, while 499.9
  // gives 499. An exact 500 is a full 1 below up, so it stays 500.
  double const q = a / b;
  double const up = std::floor(q) + 1;
  return up - q <= kQuotientTolerance * std::fmax(1.0, std::fabs(q)) ? up : std::floor(q);
}

float RoundToClosestInteger(float x) {
  return x >= 0 ? std::floor(x + 0.5f) : std::ceil(x - 0.5f);
}

int DivideAndRound(int a, int b) {
  // Work in 64 bits so that INT_MIN has a magnitude.
  long long const num = std::llabs(static_cast<long long>(a));
  long long const den = std::llabs(static_cast<long long>(b));
  long long quotient = num / den;
  // Comparing twice the remainder avoids fractions: 8 / 3 leaves 2, and 4 > 3 lifts 2 to 3; 7 / 2
  // leaves 1, and 2 > 2 fails, so it stays 3.
  if (2 * (num % den) > den) {
    ++quotient;
  }
  bool const negative = (a < 0) != (b < 0);
  return static_cast<int>(negative ? -quotient : quotient);
}

double RoundToPercent(double value, double percent) {
  // For 1234.5 at 1 percent the allowed error is 12.345, k is -1 and the scale 0.1, so 123.45
  // rounds to 123 and gives 1230.
  double const k = RoundToClosestInteger(-std::log10(std::fabs(value) * percent / 100.0));
  double const scale = std::pow(10.0, k);
  return RoundToClosestInteger(value * scale) / scale;
}

void FindBestFraction(double x, long* numerator, long* denominator, long limit) {
  x = std::fabs(x);
  long terms[10];
  long long prevP = 0;
  long long prevQ = 0;
  long long p = 0;
  long long q = 0;
  for (int k = 0; k < 10; ++k) {
    double const whole = std::floor(x);
    // A term beyond 32 bits means the expansion cannot improve within any
    // limit we can represent: keep the last convergent that fitted.
    if (whole > 2147483647.0) {
      p = prevP;
      q = prevQ;
      break;
    }
    terms[k] = static_cast<long>(whole);
    p = terms[k];
    q = 1;
    // Folds the terms from the last back to the first: 3.25 has terms 3 and 4, so 4/1 becomes (3 *
    // 4 + 1)/4 = 13/4.
    for (int i = k - 1; i >= 0; --i) {
      long long const t = terms[i];
      long long const np = t * p + q;
      q = p;
      p = np;
    }
    double const rest = x - whole;
    if (rest < 2.220446049250313e-16) {
      break;
    }
    // Falls back to the previous convergent: pi with limit 10 reaches 22/7 and returns 3/1.
    if (p > limit || q > limit) {
      p = prevP;
      q = prevQ;
      break;
    }
    prevP = p;
    prevQ = q;
    x = 1.0 / rest;
  }
  *numerator = static_cast<long>(p);
  *denominator = static_cast<long>(q);
}

long ComputeFiboTerm(int n) {
  return static_cast<long>(
      RoundToClosestInteger(std::pow(1.618033988749895, n) * 0.4472135954999579));
}

int Log2(unsigned int x) {
  // x & (x - 1) clears the lowest set bit, so only a power of two leaves 0.
  if (x == 0 || (x & (x - 1)) != 0) {
    return -1;
  }
  int k = 0;
  while (x > 1) {
    x >>= 1;
    ++k;
  }
  return k;
}

int FindNumBits(long x) {
  unsigned long v = static_cast<unsigned long>(x);
  int count = 0;
  while (v != 0) {
    // Clears one set bit per turn, so 12 (binary 1100) takes two turns.
    v &= v - 1;
    ++count;
  }
  return count;
}

int GetNumBitsToHold(int x) {
  // A negative x has its top bit set once unsigned and needs all 32 bits.
  unsigned int v = static_cast<unsigned int>(x);
  int bits = 0;
  while (v != 0) {
    v >>= 1;
    ++bits;
  }
  return bits;
}

unsigned long FindPowerOf2EqualOrAbove(long x, long* exponent) {
  long e;
  unsigned long result;
  if (x == 0) {
    e = 0;
    result = 1;
  } else {
    int const exact = Log2(static_cast<unsigned int>(x));
    if (exact >= 0) {
      e = exact;
      result = static_cast<unsigned long>(x);
    } else {
      e = GetNumBitsToHold(static_cast<int>(x));
      // 5 needs 3 bits and gives 8. A result of 0 stands for 2^32.
      result = e >= 32 ? 0 : 1UL << e;
    }
  }
  if (exponent != nullptr) {
    *exponent = e;
  }
  return result;
}

unsigned long FindPowerOf2StrictlyAbove(long x, long* exponent) {
  // The bit count is already the exponent wanted: 8 needs 4 bits and gives 16, 0 gives 1.
  long const b = GetNumBitsToHold(static_cast<int>(x));
  if (exponent != nullptr) {
    *exponent = b;
  }
  return b >= 32 ? 0 : 1UL << b;
}

unsigned long GetBitMask(long n) {
  if (n <= 0) {
    return 0;
  }
  // Handled apart because a shift by the full width of the type is undefined.
  return n >= 32 ? 0xFFFFFFFFUL : (1UL << n) - 1;
}

std::uint64_t GetBitMask64(long n) {
  if (n <= 0) {
    return 0;
  }
  return n >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << n) - 1;
}

static int MapLog(int x, int max) {
  // With max 100, an x of 9 gives 100 * ln 10 / ln 101, about 49.9, hence 50.
  long double const y = static_cast<long double>(max) * std::log(static_cast<long double>(x) + 1) /
                        std::log(static_cast<long double>(max) + 1);
  long double const rounded = std::trunc(y + 0.5L);
  if (rounded < 0) {
    return 0;
  }
  if (rounded > max) {
    return max;
  }
  return static_cast<int>(rounded);
}

int MapLinearToLog(int x, int max) {
  return MapLog(x, max);
}

int MapLinearToExp(int x, int max) {
  return max - MapLog(max - x, max);
}

void ApplyLinearWindow(long a, long b, float* samples, long count) {
  long long w = static_cast<long long>(a) * b / 1000;
  // Stops the two ramps from overlapping, which would scale samples twice.
  if (w > count / 2) {
    w = count / 2;
  }
  if (w <= 0) {
    return;
  }
  for (long long i = 0; i < w; ++i) {
    float const factor = static_cast<float>(i) / static_cast<float>(w);
    samples[i] *= factor;
    samples[count - 1 - i] *= factor;
  }
}

long Compute32bitKey(long x) {
  // Schrage's decomposition keeps 16807 * x mod (2^31 - 1) within 32 bits.
  long const m = 2147483647;
  long const q = 127773;
  long const r = 2836;
  long const hi = x / q;
  long const lo = x % q;
  long result = 16807 * lo - r * hi;
  // For x = 127773, hi is 1 and lo is 0, so -2836 becomes 2147480811.
  if (result < 1) {
    result += m;
  }
  return result;
}
