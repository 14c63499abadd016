// A bit writer over a growable, zero-filled buffer from the runtime's
// allocator. Bit b lies in byte b / 8 at bit b % 8 (least significant first).
// When the buffer is full, OnOverflow decides: the base grows it; a derived
// writer may flush and Discard instead.
#ifndef FOUNDATION_PERSISTENCE_TOUTPUTMEMORYBITSTREAM_H
#define FOUNDATION_PERSISTENCE_TOUTPUTMEMORYBITSTREAM_H

#include "foundation/BascorApi.h"

class BASCOR_API TOutputMemoryBitStream {
public:
  // At least 32 bytes, which are also the growth step. Without memory the
  // stream starts with no buffer and a capacity of 0.
  TOutputMemoryBitStream(long initialBytes, bool throwOnOverflow);
  virtual ~TOutputMemoryBitStream();
  // Copies would share the owned buffer.
  TOutputMemoryBitStream(TOutputMemoryBitStream const&) = delete;
  TOutputMemoryBitStream& operator=(TOutputMemoryBitStream const&) = delete;

  // False when the buffer is full and cannot grow; nothing is then written.
  bool WriteOneBit(bool bit);
  // The low count bits of value, least significant first (count at most 32;
  // further bits are written as 0).
  bool WriteBits(long value, long count);
  // q = m >> k zero bits, a 1 bit, the k low bits of m, then the sign bit when
  // signed (m is |value| when signed).
  bool WriteRiceValue(int value, int k, bool isSigned);
  void AlignOnByte();
  long GetNumWrittenBits() const { return m_numBits; }
  char const* GetStart() const { return m_buffer; }
  char* Start() { return m_buffer; }

protected:
  // Grows the buffer; when that fails, throws an int 0 if flag is set.
  virtual bool OnOverflow(bool flag);
  // Drops the first bytes (after flushing them) and returns the bytes kept;
  // for bytes < 1, the capacity in bytes.
  long Discard(long bytes);
  // Grows by the growth step; when it fails, throws an int 0 if the stream
  // throws on overflow, else returns false.
  bool Realloc();

private:
  bool MakeRoom(long count);
  long BytesInUse() const { return (m_numBits + 7) / 8; }

  char* m_buffer;
  long m_numBits;
  long m_capacityBits;
  long m_growBytes;
  bool m_throwOnOverflow;
};

#endif
