// A bit reader over a caller's buffer, least significant bit first: bit b lies
// in byte b / 8 at bit b % 8. When the valid bits run out, OnExhaustedReading
// decides: the base reports the end; a derived reader refills and goes on.
#ifndef FOUNDATION_PERSISTENCE_TINPUTMEMORYBITSTREAM_H
#define FOUNDATION_PERSISTENCE_TINPUTMEMORYBITSTREAM_H

#include "foundation/BascorApi.h"

class BASCOR_API TInputMemoryBitStream {
public:
  TInputMemoryBitStream(char* buffer, long validBits, long startBit);
  TInputMemoryBitStream(TInputMemoryBitStream const&) = default;
  TInputMemoryBitStream& operator=(TInputMemoryBitStream const&) = default;
  virtual ~TInputMemoryBitStream();

  // ok (which may be null) becomes false, and the result false or 0, when the
  // bits are not there.
  bool ReadOneBit(bool* ok);
  // count bits, least significant first; sign-extended from bit count - 1
  // when asked and count < 32. Bits beyond the 32nd are consumed and dropped.
  long ReadBits(int count, bool signExtend, bool* ok);
  // The value written by WriteRiceValue; 0 when the data ends inside the code.
  long ReadRiceValue(int k, bool isSigned);
  void AlignOnByte();
  long GetNumReadBits() const { return m_readBits; }
  void SetNumValidBits(long validBits) { m_validBits = validBits; }

protected:
  // False in this class; a derived reader refills there and returns true.
  virtual bool OnExhaustedReading();
  // Moves the unread tail of the buffer to its front, dropping bytes bytes;
  // the caller sets the valid bits after refilling. Returns the bytes kept,
  // or for bytes < 1 the valid bytes.
  long Discard(long bytes);

private:
  bool HaveBits(long count);
  unsigned long TakeBits(long count);

  char* m_buffer;
  long m_readBits;
  long m_validBits;
};

#endif
