// The peak side file: one byte per block of 128 frames and channel, the
// block's largest magnitude shifted right by 7 bits, blocks one after the
// other and channel 0 first; a trailing partial block has no byte.
#ifndef PROGRAM_AUDIO_FORMAT_PEAKFILE_H
#define PROGRAM_AUDIO_FORMAT_PEAKFILE_H

#include <cstdint>

constexpr long kPeakBlockFrames = 128;

// largest: the largest sample (from 0), mostNegative: the most negative
// (from 0); -32768 counts as 32767.
std::uint8_t PeakByte(std::int32_t largest, std::int32_t mostNegative);
// The peak bytes of frames interleaved frames of the format.
void ComputePeaks(void const* data, std::uint32_t format, int channels, long frames,
                  std::uint8_t* peaks);

#endif
