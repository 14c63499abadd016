// G.711 mu-law: the 8-bit companding of AU files and of 8-bit mu-law samples.
#ifndef PROGRAM_AUDIO_DOCUMENT_MULAW_H
#define PROGRAM_AUDIO_DOCUMENT_MULAW_H

#include <cstdint>

// Bias 132, clip 32635; a code of 0 becomes 0x02 (the CCITT zero trap).
std::uint8_t MuLawEncode(std::int16_t sample);
std::int16_t MuLawDecode(std::uint8_t code);

#endif
