/*
 * Converts bytes to printable characters and back, one chunk at a time. The converters are not
 * told how large out is, so the caller has to size it first with the matching Compute function.
 * The encoder pads the last group of a chunk, and the decoder uses the chunk's length character to
 * drop that padding.
 */
#include "foundation/core/AsciiEncoding.h"

namespace {

long const kChunkBytes = 60;
long const kChunkChars = 81; // 1 length character + 20 groups of 4

long GroupsFor(long bytes) {
  return (bytes + 2) / 3;
}

unsigned char Encode6(unsigned v) {
  return static_cast<unsigned char>((v & 63) + 0x21);
}

unsigned Decode6(unsigned char c) {
  // Adding 31 equals subtracting 0x21 modulo 64: 0x21 gives 0 and 0x60 gives 63.
  return (c + 31u) & 63u;
}

} // namespace

long ComputeAsciiEncodedSize(long size) {
  // For 61 bytes: one full chunk of 81, then 1 + 4 for the last byte, 86 in all.
  long result = (size / kChunkBytes) * kChunkChars;
  long const rest = size % kChunkBytes;
  if (rest != 0) {
    result += 1 + 4 * GroupsFor(rest);
  }
  return result;
}

long AsciiEncode(unsigned char const* data, unsigned char* out, long size) {
  long written = 0;
  long pos = 0;
  while (pos < size) {
    long const n = size - pos < kChunkBytes ? size - pos : kChunkBytes;
    out[written++] = Encode6(static_cast<unsigned>(n));
    for (long g = 0; g < n; g += 3) {
      unsigned const b0 = data[pos + g];
      // Bytes past the end of the chunk count as zero, so data is not read beyond size.
      unsigned const b1 = g + 1 < n ? data[pos + g + 1] : 0;
      unsigned const b2 = g + 2 < n ? data[pos + g + 2] : 0;
      out[written++] = Encode6(b0 >> 2);
      out[written++] = Encode6(((b0 & 3) << 4) | (b1 >> 4));
      out[written++] = Encode6(((b1 & 15) << 2) | (b2 >> 6));
      out[written++] = Encode6(b2);
    }
    pos += n;
  }
  return written;
}

// Adds up what the length characters promise without checking that the groups are present, so for
// a truncated text this is an upper bound on what AsciiDecode writes.
long ComputeAsciiDecodedSize(unsigned char const* text, long length) {
  long total = 0;
  long pos = 0;
  while (pos < length) {
    long const n = static_cast<long>(Decode6(text[pos]));
    total += n;
    pos += 1 + 4 * GroupsFor(n);
  }
  return total;
}

long AsciiDecode(unsigned char const* text, unsigned char* out, long length) {
  long written = 0;
  long pos = 0;
  while (pos < length) {
    long owed = static_cast<long>(Decode6(text[pos++]));
    while (owed > 0) {
      // A truncated group cannot be decoded without reading past the text.
      if (pos + 4 > length) {
        return written;
      }
      unsigned const v0 = Decode6(text[pos]);
      unsigned const v1 = Decode6(text[pos + 1]);
      unsigned const v2 = Decode6(text[pos + 2]);
      unsigned const v3 = Decode6(text[pos + 3]);
      pos += 4;
      unsigned char const bytes[3] = {static_cast<unsigned char>((v0 << 2) | (v1 >> 4)),
                                      static_cast<unsigned char>(((v1 & 15) << 4) | (v2 >> 2)),
                                      static_cast<unsigned char>(((v2 & 3) << 6) | v3)};
      // A group yields three bytes, but owed stops the copy before the padding.
      for (int i = 0; i < 3 && owed > 0; ++i, --owed) {
        out[written++] = bytes[i];
      }
    }
  }
  return written;
}

void SwapBinaryData(void* a, void* b, int size) {
  unsigned char* pa = static_cast<unsigned char*>(a);
  unsigned char* pb = static_cast<unsigned char*>(b);
  for (int i = 0; i < size; ++i) {
    unsigned char const t = pa[i];
    pa[i] = pb[i];
    pb[i] = t;
  }
}
