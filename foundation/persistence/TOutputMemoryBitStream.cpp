/*
 * Packs single bits, bit fields and Rice codes into bytes, filling each byte from its lowest bit.
 * The writers first ask MakeRoom, which calls the virtual OnOverflow until the bits fit, and only
 * then set bits. Ones are set by OR and zeros merely skipped, so the bytes past the written bits
 * must stay zero; the constructor, Realloc and Discard each keep that up.
 */
#include "foundation/persistence/TOutputMemoryBitStream.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

long const kMinBytes = 32;
// Bit counts are 32-bit: a buffer never holds more bits than a long counts.
long const kMaxBytes = LONG_MAX / 8;

} // namespace

TOutputMemoryBitStream::TOutputMemoryBitStream(long initialBytes, bool throwOnOverflow)
    : m_buffer(nullptr), m_numBits(0), m_capacityBits(0),
      m_growBytes(std::min(std::max(initialBytes, kMinBytes), kMaxBytes)),
      m_throwOnOverflow(throwOnOverflow) {
  m_buffer = static_cast<char*>(std::calloc(static_cast<std::size_t>(m_growBytes), 1));
  if (m_buffer) {
    m_capacityBits = 8 * m_growBytes;
  }
}

TOutputMemoryBitStream::~TOutputMemoryBitStream() {
  std::free(m_buffer);
}

bool TOutputMemoryBitStream::Realloc() {
  long const used = (m_capacityBits + 7) / 8;
  char* grown = nullptr;
  // Tested by subtraction, so the sum cannot overflow a long. m_buffer is replaced only after
  // success, because a failed realloc leaves the old block in use.
  if (m_growBytes <= kMaxBytes - used) {
    grown =
        static_cast<char*>(std::realloc(m_buffer, static_cast<std::size_t>(used + m_growBytes)));
  }
  if (!grown) {
    if (m_throwOnOverflow) {
      throw 0;
    }
    return false;
  }
  std::memset(grown + used, 0, static_cast<std::size_t>(m_growBytes));
  m_buffer = grown;
  m_capacityBits = 8 * (used + m_growBytes);
  return true;
}

// With m_throwOnOverflow set, Realloc has already thrown; flag matters for a stream that does not
// throw by itself.
bool TOutputMemoryBitStream::OnOverflow(bool flag) {
  bool const grown = Realloc();
  if (!grown && flag) {
    throw 0;
  }
  return grown;
}

// One step may not be enough: with the buffer full and a step of 32 bytes, a request for 300 bits
// takes two rounds.
bool TOutputMemoryBitStream::MakeRoom(long count) {
  while (count > m_capacityBits - m_numBits) {
    long const before = m_capacityBits - m_numBits;
    // A derived handler that reports success without making room would
    // otherwise keep this loop going for ever.
    if (!OnOverflow(m_throwOnOverflow) || m_capacityBits - m_numBits <= before) {
      return false;
    }
  }
  return true;
}

bool TOutputMemoryBitStream::WriteOneBit(bool bit) {
  if (!MakeRoom(1)) {
    return false;
  }
  if (bit) {
    m_buffer[m_numBits / 8] = static_cast<char>(m_buffer[m_numBits / 8] | (1 << (m_numBits % 8)));
  }
  ++m_numBits;
  return true;
}

bool TOutputMemoryBitStream::WriteBits(long value, long count) {
  if (count <= 0) {
    return true;
  }
  if (!MakeRoom(count)) {
    return false;
  }
  // Bits beyond those written are always 0, so zero bits only advance.
  unsigned long bits = static_cast<unsigned long>(value);
  long position = m_numBits;
  long remaining = count;
  // Six bits of 45 (101101) at position 5: the low three, 101, fill bits 5 to 7 of byte 0, the
  // other three, 101, bits 0 to 2 of byte 1.
  while (remaining > 0 && bits) {
    int const shift = static_cast<int>(position % 8);
    int const piece = static_cast<int>(std::min<long>(8 - shift, remaining));
    unsigned long const mask = (1UL << piece) - 1;
    char& byte = m_buffer[position / 8];
    byte = static_cast<char>(byte | ((bits & mask) << shift));
    bits >>= piece;
    position += piece;
    remaining -= piece;
  }
  m_numBits += count;
  return true;
}

bool TOutputMemoryBitStream::WriteRiceValue(int value, int k, bool isSigned) {
  k = std::min(std::max(k, 0), 32);
  bool const negative = isSigned && value < 0;
  // Negating as unsigned also holds for the smallest int. A k of 32 is set apart because shifting
  // a 32-bit long that far is undefined.
  unsigned long const m =
      negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  unsigned long const q = k >= 32 ? 0 : m >> k;
  unsigned long const low = k >= 32 ? m : m & ((1UL << k) - 1);
  unsigned long long const total = q + 1ULL + k + (isSigned ? 1 : 0);
  // For -9 with k = 2 and a sign: m = 9, q = 2, low = 1, six bits in all, and code = 4 + 8 + 32 =
  // 44, written as 0 0 1 1 0 1.
  if (total <= 32) {
    unsigned long long code = (1ULL << q) | (static_cast<unsigned long long>(low) << (q + 1));
    if (negative) {
      code |= 1ULL << (q + 1 + k);
    }
    return WriteBits(static_cast<long>(static_cast<unsigned long>(code)), static_cast<long>(total));
  }
  for (unsigned long zeros = q; zeros > 0;) {
    long const piece = static_cast<long>(std::min(zeros, 1UL << 30));
    if (!WriteBits(0, piece)) {
      return false;
    }
    zeros -= static_cast<unsigned long>(piece);
  }
  if (!WriteOneBit(true) || !WriteBits(static_cast<long>(low), k)) {
    return false;
  }
  return !isSigned || WriteOneBit(negative);
}

void TOutputMemoryBitStream::AlignOnByte() {
  // 11 bits become 16. No room is asked for, since the capacity is a whole number of bytes.
  m_numBits = (m_numBits + 7) / 8 * 8;
}

long TOutputMemoryBitStream::Discard(long bytes) {
  if (bytes < 1) {
    return m_capacityBits / 8;
  }
  long const used = BytesInUse();
  bytes = std::min(bytes, used);
  long const kept = used - bytes;
  std::memmove(m_buffer, m_buffer + bytes, static_cast<std::size_t>(kept));
  std::memset(m_buffer + kept, 0, static_cast<std::size_t>(bytes));
  // The last byte may be partly filled: dropping both bytes of 11 bits gives 11 - 16, hence the
  // floor of 0.
  m_numBits = std::max(0L, m_numBits - 8 * bytes);
  return kept;
}
