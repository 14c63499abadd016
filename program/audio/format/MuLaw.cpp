/*
 * Compresses 16-bit samples to 8-bit mu-law codes and back, and fills two lookup tables that widen
 * 8-bit samples. The two codec functions keep no state, while the tables hold zeros until
 * InitByteToInt16Tables has run.
 */
#include "program/audio/format/MuLaw.h"

#include <atomic>
#include <mutex>

namespace {

int SegmentOf(int value) {
  int exponent = 7;
  for (int mask = 0x4000; (value & mask) == 0 && exponent > 0; mask >>= 1)
    --exponent;
  return exponent;
}

} // namespace

std::uint8_t MuLawEncode(std::int16_t sample) {
  int value = sample;
  int const sign = value < 0 ? 0x80 : 0;
  if (sign)
    value = -value;
  // Clipping here keeps the biased value within 32767, so bit 14 is the highest SegmentOf has to
  // test.
  if (value > 32635)
    value = 32635;
  value += 132;
  // For 1000 the biased value is 1132, whose top bit 10 gives exponent 3 and mantissa 1; the code
  // is 0xCE, which decodes to 988.
  int const exponent = SegmentOf(value);
  int const mantissa = (value >> (exponent + 3)) & 0x0F;
  auto code = static_cast<std::uint8_t>(~(sign | (exponent << 4) | mantissa));
  return code == 0 ? 0x02 : code;
}

std::int16_t MuLawDecode(std::uint8_t code) {
  int const c = static_cast<std::uint8_t>(~code);
  int const exponent = (c >> 4) & 7;
  int const mantissa = c & 0x0F;
  int const magnitude = ((mantissa << 3) + 132) << exponent;
  int const value = magnitude - 132;
  return static_cast<std::int16_t>((c & 0x80) ? -value : value);
}

std::int16_t SignedByteToInt16[256];
std::int16_t UnsignedByteToInt16[256];

namespace {
std::once_flag tablesOnce;
std::atomic<bool> tablesReady{false};
} // namespace

void InitByteToInt16Tables() {
  std::call_once(tablesOnce, [] {
    for (int b = 0; b < 256; ++b) {
      SignedByteToInt16[b] = static_cast<std::int16_t>(static_cast<std::int8_t>(b) * 256);
      UnsignedByteToInt16[b] = static_cast<std::int16_t>((b - 128) * 256);
    }
    tablesReady = true;
  });
}

bool AreByteToInt16TablesReady() {
  return tablesReady;
}
