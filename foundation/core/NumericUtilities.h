// Rounding rules, integer bit functions, logarithmic mapping of integer ranges,
// rational approximation and the linear fade window of sample buffers.
#ifndef FOUNDATION_CORE_NUMERICUTILITIES_H
#define FOUNDATION_CORE_NUMERICUTILITIES_H

#include "foundation/BascorApi.h"

#include <cstdint>

// Halves go away from zero: -2.5 gives -3.
BASCOR_API double RoundToClosestInteger(double x);
BASCOR_API float RoundToClosestInteger(float x);

// The whole part of a / b for a quotient that is meant to land on an integer
// when its inputs are whole units (22050 samples / 44.1 samples per ms), but
// which the binary fractions of the divisor leave a few ulps under it: a
// quotient within kQuotientTolerance (relative, at least absolute) under an
// integer is that integer. Every time and unit field that is a floor of a
// quotient of doubles goes through here, so both targets show the same digits.
constexpr double kQuotientTolerance = 1e-9;
BASCOR_API double FloorQuotient(double a, double b);

// |a| / |b| rounded to nearest; an exact half rounds towards zero. b must not be 0.
BASCOR_API int DivideAndRound(int a, int b);

// Rounds to the power of ten that keeps the given relative precision:
// 1234.5 at 1 percent gives 1230.
BASCOR_API double RoundToPercent(double value, double percent);

// Best fraction for |x| from at most ten terms of its continued fraction whose
// numerator and denominator stay within limit; 0/0 when none does.
BASCOR_API void FindBestFraction(double x, long* numerator, long* denominator, long limit);

BASCOR_API long ComputeFiboTerm(int n);

// k when x is exactly 2^k, else -1.
BASCOR_API int Log2(unsigned int x);
BASCOR_API int FindNumBits(long x);
BASCOR_API int GetNumBitsToHold(int x);
BASCOR_API unsigned long FindPowerOf2EqualOrAbove(long x, long* exponent);
BASCOR_API unsigned long FindPowerOf2StrictlyAbove(long x, long* exponent);
BASCOR_API unsigned long GetBitMask(long n);
BASCOR_API std::uint64_t GetBitMask64(long n);

// Maps 0..max onto itself along a logarithmic curve, and its mirror image.
BASCOR_API int MapLinearToLog(int x, int max);
BASCOR_API int MapLinearToExp(int x, int max);

// Fades both ends of a buffer linearly over a * b / 1000 samples (at most half
// the buffer); the first and the last sample become 0.
BASCOR_API void ApplyLinearWindow(long a, long b, float* samples, long count);

// One step of the minimal-standard generator, as a hash key of x.
BASCOR_API long Compute32bitKey(long x);

#endif
