// Fixed-width fields of file headers in a stated byte order, whatever the
// host: every audio header is read and written through these.
#ifndef PROGRAM_AUDIO_FORMAT_BYTEORDER_H
#define PROGRAM_AUDIO_FORMAT_BYTEORDER_H

#include <cstdint>

inline std::uint32_t ReadBE32(void const* p) {
  auto const* b = static_cast<std::uint8_t const*>(p);
  // Each shifted byte is first widened to 32 unsigned bits; as a plain int, a first byte of 0x80
  // or more would shift into the sign bit. The bytes 00 00 00 20 give 32.
  return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) |
         b[3];
}
inline std::uint16_t ReadBE16(void const* p) {
  auto const* b = static_cast<std::uint8_t const*>(p);
  // The bytes promote to int, which holds the shifted value, and the cast brings it back to 16
  // bits: 01 02 gives 0x0102.
  return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}
inline std::uint32_t ReadLE32(void const* p) {
  auto const* b = static_cast<std::uint8_t const*>(p);
  return (std::uint32_t(b[3]) << 24) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[1]) << 8) |
         b[0];
}
inline std::uint16_t ReadLE16(void const* p) {
  auto const* b = static_cast<std::uint8_t const*>(p);
  // The same bytes 01 02 give 0x0201 here.
  return static_cast<std::uint16_t>((b[1] << 8) | b[0]);
}
inline void WriteBE32(void* p, std::uint32_t v) {
  auto* b = static_cast<std::uint8_t*>(p);
  // Each cast keeps the low eight bits, so no masking is needed: 4000 is stored as 00 00 0F A0.
  b[0] = std::uint8_t(v >> 24);
  b[1] = std::uint8_t(v >> 16);
  b[2] = std::uint8_t(v >> 8);
  b[3] = std::uint8_t(v);
}
inline void WriteBE16(void* p, std::uint16_t v) {
  auto* b = static_cast<std::uint8_t*>(p);
  b[0] = std::uint8_t(v >> 8);
  b[1] = std::uint8_t(v);
}
inline void WriteLE32(void* p, std::uint32_t v) {
  auto* b = static_cast<std::uint8_t*>(p);
  b[0] = std::uint8_t(v);
  b[1] = std::uint8_t(v >> 8);
  b[2] = std::uint8_t(v >> 16);
  b[3] = std::uint8_t(v >> 24);
}
inline void WriteLE16(void* p, std::uint16_t v) {
  auto* b = static_cast<std::uint8_t*>(p);
  b[0] = std::uint8_t(v);
  b[1] = std::uint8_t(v >> 8);
}

#endif
