/*
 * Builds a number by shifting in single bits, first bit highest.
 */
#include "foundation/persistence/TInputMemoryBitStreamLR.h"

unsigned int TInputMemoryBitStreamLR::GetBits(int n) {
  unsigned int value = 0;
  for (int i = 0; i < n; ++i) {
    value = (value << 1) | GetOneBit();
  }
  return value;
}
