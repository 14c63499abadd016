/*
 * Packs and unpacks bits through two fixed buffers that sit between the codec and the host's file
 * callbacks. The output side ORs each field into memory that must still be zero beyond the bit
 * position, and hands finished bytes to the host when the next field would not fit. The input side
 * takes fields from a 64-bit window where it can, goes byte by byte near the end, and refills by
 * moving the unread tail to the front. Both advance the Position in a context they hold by
 * reference, so the owner sees the progress there. At the end of an output, AlignToByte must come
 * before the last Flush, as Flush writes whole bytes and keeps a started one back.
 */
#include "program/audio/format/ZqxBitStreams.h"

#include <algorithm>
#include <cstring>

// At least 32 bytes (256 bits) are taken, so after a flush, which leaves at most 7 bits behind, a
// 32-bit field has room.
TZqxOutputMemoryBitStream::TZqxOutputMemoryBitStream(TZqxWriterContext& context, long bufferBytes,
                                                     bool throwOnFailure)
    : Context(context), BufferBytes(std::max(32L, bufferBytes)), ThrowOnFailure(throwOnFailure) {
  // Eight bytes more, always clear, let a field be merged as one word.
  Buffer = static_cast<std::uint8_t*>(context.Host->Allocate(BufferBytes + 8, 1));
  if (Buffer == nullptr)
    throw kZqxWriteFailed;
  CapacityBits = BufferBytes * 8;
}

// Bits not yet flushed are dropped here, so the last Flush has to come earlier.
TZqxOutputMemoryBitStream::~TZqxOutputMemoryBitStream() {
  Context.Host->Free(Buffer);
}

// The single exit for write errors: it throws or gives false, so callers can return its result
// directly.
bool TZqxOutputMemoryBitStream::Failed() {
  if (ThrowOnFailure)
    throw kZqxWriteFailed;
  return false;
}

bool TZqxOutputMemoryBitStream::WriteBit(int bit) {
  if (BitPosition >= CapacityBits && !Flush(false))
    return false;
  if (bit)
    Buffer[BitPosition >> 3] |= static_cast<std::uint8_t>(1u << (BitPosition & 7));
  ++BitPosition;
  return true;
}

bool TZqxOutputMemoryBitStream::WriteBits(std::uint32_t value, int n) {
  // An empty field counts as written, which lets WriteRice pass k = 0 for the low bits.
  if (n <= 0)
    return true;
  if (CapacityBits - BitPosition < n && !Flush(false))
    return false;
  // Stray high bits would spill into the next field; a shift by 32 is undefined, so a full word
  // skips the mask.
  if (n < 32)
    value &= (1u << n) - 1;
  // The buffer is already clear from here on, so a zero field only moves the position.
  if (value == 0) {
    BitPosition += n;
    return true;
  }
  // The stream's bit order is the machine's (little-endian) word order.
  long const byte = BitPosition >> 3;
  std::uint64_t word;
  std::memcpy(&word, Buffer + byte, 8);
  // At most 7 + 32 = 39 bits are used, so the shifted field fits the word.
  word |= std::uint64_t(value) << (BitPosition & 7);
  std::memcpy(Buffer + byte, &word, 8);
  BitPosition += n;
  return true;
}

// The code is q zeros, a one, the k low bits and then the sign. For -5 with k = 1 the magnitude 5
// gives q = 2, low = 1 and sign = 1: the bits 0 0 1 1 1, written as the 5-bit field 28.
bool TZqxOutputMemoryBitStream::WriteRice(std::int32_t value, int k, bool isSigned) {
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  std::uint32_t sign = 0;
  if (isSigned && value < 0) {
    magnitude = 0u - static_cast<std::uint32_t>(value);
    sign = 1;
  }
  std::uint32_t const q = magnitude >> k;
  // Counted in 64 bits, because q can be near 2^32 when k is 0.
  std::uint64_t const length = std::uint64_t(q) + 1 + std::uint64_t(k) + (isSigned ? 1 : 0);
  std::uint32_t const low = k == 0 ? 0 : k >= 32 ? magnitude : magnitude & ((1u << k) - 1);
  if (length <= 32) {
    std::uint32_t code = 1u | (low << 1);
    if (isSigned)
      code |= sign << (k + 1);
    return WriteBits(code << q, static_cast<int>(length));
  }
  // A code too long for one field goes out piece by piece in the same order; a failure midway
  // leaves its first bits in the stream.
  for (std::uint32_t i = 0; i < q; ++i)
    if (!WriteBit(0))
      return false;
  return WriteBit(1) && WriteBits(low, k) && (!isSigned || WriteBit(static_cast<int>(sign)));
}

void TZqxOutputMemoryBitStream::AlignToByte() {
  BitPosition = (BitPosition + 7) & ~7L;
}

bool TZqxOutputMemoryBitStream::Flush(bool ignoreErrors) {
  long const bytes = BitPosition >> 3;
  if (bytes == 0)
    return true;
  int const result = Context.Host->Write(
      Context.Writer, static_cast<std::uint32_t>(Context.Position),
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(Context.Position) >> 32), Buffer,
      static_cast<std::int32_t>(bytes));
  // A failed write leaves buffer and position as they were. With ignoreErrors the bytes count as
  // written and the stream goes on.
  if (result != 0 && !ignoreErrors)
    return Failed();
  long const partial = (BitPosition & 7) != 0 ? 1 : 0;
  // The started byte moves to the front and the rest is cleared, since later fields are ORed in.
  if (partial)
    Buffer[0] = Buffer[bytes];
  std::memset(Buffer + partial, 0, std::size_t(BufferBytes - partial));
  BitPosition -= bytes * 8;
  Context.Position += bytes;
  Context.CompressedBytes += bytes;
  return true;
}

TZqxInputMemoryBitStream::TZqxInputMemoryBitStream(TZqxReaderContext& context, std::uint8_t* buffer,
                                                   long validBits)
    : Context(context), Buffer(buffer),
      ValidBits(std::min(std::max(0L, validBits), kBufferBytes * 8)) {}

// Whole consumed bytes are dropped but the bit offset is kept: position 19 drops 2 bytes and
// becomes 3. Even when this returns false the unread bits stay valid at their new place.
bool TZqxInputMemoryBitStream::Refill() {
  long const consumed = BitPosition >> 3;
  long const validBytes = (ValidBits + 7) >> 3;
  long drop = consumed;
  std::memmove(Buffer, Buffer + drop, std::size_t(validBytes - drop));
  BitPosition -= drop * 8;
  ValidBits -= drop * 8;
  long const room = kBufferBytes - (validBytes - drop);
  // RemainingBytes bounds the read, so bytes after the stream's end in the file are not taken in.
  long const want = static_cast<long>(std::min<std::int64_t>(room, Context.RemainingBytes));
  if (want <= 0)
    return false;
  if (Context.Host->Read(
          Context.File, static_cast<std::uint32_t>(Context.Position),
          static_cast<std::uint32_t>(static_cast<std::uint64_t>(Context.Position) >> 32),
          Buffer + (validBytes - drop), want) != 0)
    return false;
  ValidBits = (validBytes - drop + want) * 8;
  Context.Position += want;
  Context.RemainingBytes -= want;
  return true;
}

// The readers clear ok on failure but do not set it to true, so a caller starts with true and may
// test it after several reads.
int TZqxInputMemoryBitStream::ReadBit(bool* ok) {
  if (BitsLeft() <= 0 && !Refill()) {
    *ok = false;
    return 0;
  }
  int const bit = (Buffer[BitPosition >> 3] >> (BitPosition & 7)) & 1;
  ++BitPosition;
  return bit;
}

bool TZqxInputMemoryBitStream::Peek(std::uint64_t& window) {
  // Near the buffer's end the rest of the stream moves up first.
  if (BitsLeft() < 64 && Context.RemainingBytes > 0)
    Refill();
  long const byte = BitPosition >> 3;
  // Eight whole valid bytes are needed; otherwise the callers take their slow paths, from the same
  // position.
  if (byte + 8 > (ValidBits >> 3))
    return false;
  // The stream's bit order is the machine's (little-endian) word order.
  std::memcpy(&window, Buffer + byte, 8);
  window >>= (BitPosition & 7);
  return true;
}

std::int32_t TZqxInputMemoryBitStream::ReadBits(int n, bool isSigned, bool* ok) {
  if (n <= 0 || n > 32) {
    *ok = false;
    return 0;
  }
  std::uint64_t window;
  if (Peek(window)) {
    std::uint32_t value = static_cast<std::uint32_t>(window & ((std::uint64_t(1) << n) - 1));
    BitPosition += n;
    // For n = 4 the value 10 has its top bit set and becomes 0xFFFFFFFA, which is -6.
    if (isSigned && n < 32 && (value >> (n - 1)) & 1)
      value |= ~((1u << n) - 1);
    return static_cast<std::int32_t>(value);
  }
  if (BitsLeft() < n && (!Refill() || BitsLeft() < n)) {
    *ok = false;
    return 0;
  }
  std::uint32_t value = 0;
  int got = 0;
  while (got < n) {
    // Each turn takes what is left of the current byte: 6 bits from offset 5 come as 3 and 3.
    int const offset = static_cast<int>(BitPosition & 7);
    int const piece = std::min(8 - offset, n - got);
    std::uint32_t const bits = (Buffer[BitPosition >> 3] >> offset) & ((1u << piece) - 1);
    value |= bits << got;
    got += piece;
    BitPosition += piece;
  }
  if (isSigned && n < 32 && (value >> (n - 1)) & 1)
    value |= ~((1u << n) - 1);
  return static_cast<std::int32_t>(value);
}

std::int32_t TZqxInputMemoryBitStream::ReadRice(int k, bool isSigned, bool* ok) {
  if (k < 0 || k > 31) {
    *ok = false;
    return 0;
  }
  std::uint64_t window;
  // A zero window has no one bit to count up to, and the count of trailing zeros is undefined for
  // it.
  if (Peek(window) && window != 0) {
    // The whole code within the 57 bits at hand.
    int const q = __builtin_ctzll(window);
    int const length = q + 1 + k + (isSigned ? 1 : 0);
    // The second test keeps q << k below 2^31. For the bits 0 0 1 1 1 with k = 1, q is 2, the low
    // bit 1 and the sign 1, which gives back -5.
    if (length <= 57 && (std::uint64_t(q) >> (31 - k)) == 0) {
      std::uint32_t value =
          static_cast<std::uint32_t>((window >> (q + 1)) & ((std::uint64_t(1) << k) - 1)) |
          (static_cast<std::uint32_t>(q) << k);
      if (isSigned && ((window >> (q + 1 + k)) & 1))
        value = 0u - value;
      BitPosition += length;
      return static_cast<std::int32_t>(value);
    }
  }
  // Long zero runs and the end of the stream come here; the fast path has not moved the position.
  std::uint32_t q = 0;
  for (;;) {
    bool bitOk = true;
    int const bit = ReadBit(&bitOk);
    if (!bitOk) {
      *ok = false;
      return 0;
    }
    if (bit)
      break;
    // A zero run that cannot give a 32-bit value is damage, not a code.
    if (++q >> (31 - k) != 0) {
      *ok = false;
      return 0;
    }
  }
  // ReadBits refuses a width of 0, so k = 0 must not call it.
  std::uint32_t const low = k > 0 ? static_cast<std::uint32_t>(ReadBits(k, false, ok)) : 0;
  if (!*ok)
    return 0;
  std::uint32_t value = low | (q << k);
  if (isSigned && ReadBit(ok))
    value = 0u - value;
  return *ok ? static_cast<std::int32_t>(value) : 0;
}

void TZqxInputMemoryBitStream::AlignToByte() {
  BitPosition = (BitPosition + 7) & ~7L;
}
