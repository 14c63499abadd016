/*
 * Hands out bits from a byte buffer, lowest bit of each byte first. The reading methods ask
 * HaveBits whether enough bits are left, which may call the refill hook, and only then let
 * TakeBits move the shared read position. A single read that comes up short consumes nothing, but
 * a Rice value cut off midway has already used up the parts before the gap.
 */
#include "foundation/persistence/TInputMemoryBitStream.h"

#include <algorithm>
#include <cstring>

TInputMemoryBitStream::TInputMemoryBitStream(char* buffer, long validBits, long startBit)
    : m_buffer(buffer), m_readBits(startBit < 0 ? 0 : startBit), m_validBits(validBits) {}

TInputMemoryBitStream::~TInputMemoryBitStream() {}

bool TInputMemoryBitStream::OnExhaustedReading() {
  return false;
}

bool TInputMemoryBitStream::HaveBits(long count) {
  while (count > m_validBits - m_readBits) {
    long const before = m_validBits - m_readBits;
    // A refill that adds nothing ends the data instead of looping for ever.
    if (!OnExhaustedReading() || m_validBits - m_readBits <= before) {
      return false;
    }
  }
  return true;
}

// Works in pieces that end at byte boundaries; the caller must have checked the count. Taking 7
// bits from bit 6 gives 2 from the first byte, then 5 from the next, placed at bit 2 of the
// result.
unsigned long TInputMemoryBitStream::TakeBits(long count) {
  unsigned long result = 0;
  long gathered = 0;
  while (gathered < count) {
    int const shift = static_cast<int>(m_readBits % 8);
    int const piece = static_cast<int>(std::min<long>(8 - shift, count - gathered));
    unsigned long const bits =
        (static_cast<unsigned char>(m_buffer[m_readBits / 8]) >> shift) & ((1UL << piece) - 1);
    if (gathered < 32) {
      result |= bits << gathered;
    }
    gathered += piece;
    m_readBits += piece;
  }
  return result;
}

bool TInputMemoryBitStream::ReadOneBit(bool* ok) {
  bool const there = HaveBits(1);
  if (ok) {
    *ok = there;
  }
  return there && TakeBits(1) != 0;
}

long TInputMemoryBitStream::ReadBits(int count, bool signExtend, bool* ok) {
  if (count <= 0) {
    if (ok) {
      *ok = true;
    }
    return 0;
  }
  bool const there = HaveBits(count);
  if (ok) {
    *ok = there;
  }
  if (!there) {
    return 0;
  }
  unsigned long value = TakeBits(count);
  if (signExtend && count < 32 && ((value >> (count - 1)) & 1)) {
    value |= ~0UL << count;
  }
  return static_cast<long>(value);
}

long TInputMemoryBitStream::ReadRiceValue(int k, bool isSigned) {
  k = std::min(std::max(k, 0), 32);
  bool ok = true;
  unsigned long q = 0;
  while (!ReadOneBit(&ok)) {
    // A false bit can also mean the end of the data, so ok decides before it is counted.
    if (!ok) {
      return 0;
    }
    ++q;
  }
  unsigned long const r = static_cast<unsigned long>(ReadBits(k, false, &ok));
  if (!ok) {
    return 0;
  }
  // The zeros before the first 1 are the quotient: for k = 2, the bits 0 0 1 1 0 give q = 2, r = 1
  // and the value 9.
  unsigned long value = k >= 32 ? r : (q << k) | r;
  if (isSigned) {
    bool const negative = ReadOneBit(&ok);
    if (!ok) {
      return 0;
    }
    if (negative) {
      value = 0UL - value;
    }
  }
  return static_cast<long>(value);
}

void TInputMemoryBitStream::AlignOnByte() {
  m_readBits = (m_readBits + 7) / 8 * 8;
}

long TInputMemoryBitStream::Discard(long bytes) {
  long const validBytes = m_validBits / 8;
  if (bytes < 1) {
    return validBytes;
  }
  bytes = std::min(bytes, validBytes);
  long const kept = validBytes - bytes;
  std::memmove(m_buffer, m_buffer + bytes, static_cast<std::size_t>(kept));
  m_readBits = std::max(0L, m_readBits - 8 * bytes);
  return kept;
}
