// The program's own lossless audio format: blocks of predicted residuals in
// Rice or raw codes behind a 56-byte header and the bytes of the WAV file the
// samples came from, which decoding puts back around the data. Its plug-in
// entry is in FormatPlugins.h.
#ifndef PROGRAM_AUDIO_FORMAT_LOSSLESSFILE_H
#define PROGRAM_AUDIO_FORMAT_LOSSLESSFILE_H

#include <cstdint>

// Frames per block for a sample rate: 256 at 44100 Hz, in steps of 32, at
// least 32 and at most the encoder's 1024.
std::int32_t LosslessBlockLength(std::int32_t sampleRate);
// The Rice parameter that suits a mean magnitude.
int LosslessRiceParameter(std::int64_t meanMagnitude);

#endif
