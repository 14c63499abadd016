#include "foundation/core/Checksums.h"

#include <zlib.h>

namespace {

struct Crc16Table {
  std::uint16_t entries[256];
  Crc16Table() {
    for (unsigned i = 0; i < 256; ++i) {
      std::uint16_t c = static_cast<std::uint16_t>(i);
      for (int k = 0; k < 8; ++k) {
        c = static_cast<std::uint16_t>((c & 1) ? 0xA001u ^ (c >> 1) : c >> 1);
      }
      entries[i] = c;
    }
  }
};

// Built on first use: the checksums are called from static constructors of
// other modules, whose order against ours is not known.
std::uint16_t const* Crc16Entries() {
  static Crc16Table const table;
  return table.entries;
}

// zlib's crc32 takes and returns the complemented register; ours keeps the raw
// one so that a running CRC can be copied and continued.
std::uint32_t AddCrc32(std::uint32_t reg, unsigned char const* p, unsigned long size) {
  return ~static_cast<std::uint32_t>(crc32_z(~reg & 0xFFFFFFFFu, p, size));
}

} // namespace

unsigned long ComputeCrc32(void const* data, unsigned long size) {
  if (size == 0) {
    return 0;
  }
  return ~AddCrc32(0xFFFFFFFFu, static_cast<unsigned char const*>(data), size);
}

void TCrc32::ComputeNextBuffer(void const* data, long size) {
  if (size <= 0) {
    return;
  }
  m_register = AddCrc32(m_register, static_cast<unsigned char const*>(data),
                        static_cast<unsigned long>(size));
}

unsigned short ComputeCrc16(void const* data, unsigned long size) {
  std::uint16_t const* table = Crc16Entries();
  unsigned char const* p = static_cast<unsigned char const*>(data);
  std::uint16_t reg = 0;
  for (unsigned long i = 0; i < size; ++i) {
    reg = static_cast<std::uint16_t>(table[(reg ^ p[i]) & 0xFF] ^ (reg >> 8));
  }
  return reg;
}
