// The least of the WAV format that the audio files need: the reader of the
// "RIFF"/"WAVE" chunks "fmt " and "data" (TAudioFile::ReadRiffChunks), the
// header of a new PCM file and the size patch after its data was written.
#ifndef PROGRAM_AUDIO_DOCUMENT_RIFFCHUNKS_H
#define PROGRAM_AUDIO_DOCUMENT_RIFFCHUNKS_H

#include "program/audio/document/SampleFormat.h"

#include <cstdint>
#include <vector>

// "RIFF", "WAVE", "fmt " (PCM, or float for 32-bit float), with the "Pad"
// setting a "PAD " chunk that aligns the samples (never for 8-bit data), and
// "data" for frames frames.
std::vector<std::uint8_t> BuildWaveHeaderChunks(TSamplePattern const& pattern, std::int64_t frames);
// The "PAD " chunk's size for a header of position bytes so far, so that the
// samples start on a multiple of 4096 × (odd bytes per sample) × (odd
// channel count); -1 when they already would.
long WavePadSize(long position, int bytesPerSample, int channels);

#endif
