// G.711 mu-law: the 8-bit companding of AU files and of 8-bit mu-law samples;
// and the tables that turn 8-bit samples into 16-bit values.
#ifndef PROGRAM_AUDIO_FORMAT_MULAW_H
#define PROGRAM_AUDIO_FORMAT_MULAW_H

#include <cstdint>

// Bias 132, clip 32635; a code of 0 becomes 0x02 (the CCITT zero trap).
std::uint8_t MuLawEncode(std::int16_t sample);
std::int16_t MuLawDecode(std::uint8_t code);

// Indexed by the byte: two's-complement bytes (the AIFF convention) and
// offset-binary bytes (the WAV convention), times 256.
extern std::int16_t SignedByteToInt16[256];
extern std::int16_t UnsignedByteToInt16[256];
// Fills both tables on the first call; later calls do nothing.
void InitByteToInt16Tables();
bool AreByteToInt16TablesReady();

#endif
