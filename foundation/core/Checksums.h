// The standard CRC-32 (as in zip and PNG) and CRC-16/ARC. The tagged binary
// files depend on the CRC-32 values being exactly the standard ones.
#ifndef FOUNDATION_CORE_CHECKSUMS_H
#define FOUNDATION_CORE_CHECKSUMS_H

#include "foundation/BascorApi.h"

#include <cstdint>

BASCOR_API unsigned long ComputeCrc32(void const* data, unsigned long size);
BASCOR_API unsigned short ComputeCrc16(void const* data, unsigned long size);

// A CRC-32 fed in pieces: the result equals ComputeCrc32 of the whole.
class BASCOR_API TCrc32 {
public:
  TCrc32() : m_register(0xFFFFFFFFu) {}
  void ComputeNextBuffer(void const* data, long size);
  unsigned long GetResult() const { return ~m_register; }

private:
  std::uint32_t m_register;
};

#endif
