// A bit reader over a caller's buffer, most significant bit first: bit b is
// bit 7 - b % 8 of byte b / 8. Bits past the end read as 0 and leave the
// memory alone.
#ifndef FOUNDATION_PERSISTENCE_TINPUTMEMORYBITSTREAMLR_H
#define FOUNDATION_PERSISTENCE_TINPUTMEMORYBITSTREAMLR_H

#include "foundation/BascorApi.h"

class BASCOR_API TInputMemoryBitStreamLR {
public:
  TInputMemoryBitStreamLR(char const* buffer, long numBits, long startBit)
      : m_buffer(reinterpret_cast<unsigned char const*>(buffer)), m_position(startBit),
        m_numBits(numBits) {}

  unsigned int GetOneBit() {
    long const b = m_position++;
    if (b < 0 || b >= m_numBits) {
      return 0;
    }
    return (m_buffer[b / 8] >> (7 - b % 8)) & 1U;
  }
  // n bits, the first one most significant; 0 for n <= 0. Of more than 32
  // bits the last 32 remain.
  unsigned int GetBits(int n);
  long GetPosition() const { return m_position; }

private:
  unsigned char const* m_buffer;
  long m_position;
  long m_numBits;
};

#endif
