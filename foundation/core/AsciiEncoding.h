// A printable 6-bit encoding of binary data for text files: chunks of up to 60
// bytes, each a length character and four characters per three bytes, all in
// 0x21..0x60 (no separators, no line breaks). Also the byte exchange helper.
#ifndef FOUNDATION_CORE_ASCIIENCODING_H
#define FOUNDATION_CORE_ASCIIENCODING_H

#include "foundation/BascorApi.h"

BASCOR_API long ComputeAsciiEncodedSize(long size);
// Writes exactly ComputeAsciiEncodedSize(size) characters, no terminating NUL.
BASCOR_API long AsciiEncode(unsigned char const* data, unsigned char* out, long size);
BASCOR_API long ComputeAsciiDecodedSize(unsigned char const* text, long length);
// Returns the number of bytes written. A damaged text whose length characters
// promise more than it holds is decoded as far as it goes.
BASCOR_API long AsciiDecode(unsigned char const* text, unsigned char* out, long length);

// Exchanges the first size bytes of two buffers that do not overlap.
BASCOR_API void SwapBinaryData(void* a, void* b, int size);

#endif
