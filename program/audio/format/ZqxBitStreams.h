// The bit streams of the lossless format: bits packed least significant
// first, fixed-width fields, single bits and Rice codes with an optional sign
// bit. The output collects bits in memory and writes whole bytes through the
// plug-in host's write callback; the input reads through the read callback
// and reports, never overruns, when the stream ends.
#ifndef PROGRAM_AUDIO_FORMAT_ZQXBITSTREAMS_H
#define PROGRAM_AUDIO_FORMAT_ZQXBITSTREAMS_H

#include "program/audio/format/FormatPlugins.h"

#include <cstdint>

struct TZqxWriterContext {
  TPluginHostRecord const* Host;
  void* Writer;
  std::int64_t Position;
  std::int64_t CompressedBytes;
};

struct TZqxReaderContext {
  TPluginHostRecord const* Host;
  void* File;
  std::int64_t Position;
  std::int64_t RemainingBytes;
};

// Thrown by an output stream that throws on failure.
constexpr int kZqxWriteFailed = -1;

class TZqxOutputMemoryBitStream {
public:
  TZqxOutputMemoryBitStream(TZqxWriterContext& context, long bufferBytes, bool throwOnFailure);
  ~TZqxOutputMemoryBitStream();
  TZqxOutputMemoryBitStream(TZqxOutputMemoryBitStream const&) = delete;
  TZqxOutputMemoryBitStream& operator=(TZqxOutputMemoryBitStream const&) = delete;

  bool WriteBit(int bit);
  bool WriteBits(std::uint32_t value, int n);
  bool WriteRice(std::int32_t value, int k, bool isSigned);
  void AlignToByte();
  bool Flush(bool ignoreErrors);
  long GetBitPosition() const { return BitPosition; }

private:
  bool Failed();
  TZqxWriterContext& Context;
  std::uint8_t* Buffer;
  long BitPosition = 0;
  long CapacityBits;
  long BufferBytes;
  bool ThrowOnFailure;
};

class TZqxInputMemoryBitStream {
public:
  static constexpr long kBufferBytes = 128000;
  // buffer: kBufferBytes owned by the caller, validBits already in it.
  TZqxInputMemoryBitStream(TZqxReaderContext& context, std::uint8_t* buffer, long validBits);

  int ReadBit(bool* ok);
  // n 1..32; a signed field with its top bit set (n < 32) is sign-extended.
  std::int32_t ReadBits(int n, bool isSigned, bool* ok);
  // k 0..31; a code whose zero run or value outgrows 32 bits is not ok.
  std::int32_t ReadRice(int k, bool isSigned, bool* ok);
  void AlignToByte();
  bool Refill();

private:
  long BitsLeft() const { return ValidBits - BitPosition; }
  // At least 57 unread bits from the position on, when the buffer holds
  // them.
  bool Peek(std::uint64_t& window);
  TZqxReaderContext& Context;
  std::uint8_t* Buffer;
  long BitPosition = 0;
  long ValidBits;
};

#endif
