// Conversions between interleaved samples of any format code and per-channel
// buffers (floats of full scale 1.0, or integers at 24-bit scale), single
// samples at a cursor, peak scans and sets of per-channel float buffers.
// Float to integer truncates toward zero, then clips to the target range.
#ifndef PROGRAM_AUDIO_FORMAT_SAMPLECONVERSION_H
#define PROGRAM_AUDIO_FORMAT_SAMPLECONVERSION_H

#include <cstdint>

// A sample in memory: the sample's index is Frame × Channels; callers offset
// Data for channels other than the first.
struct TSampleCursor {
  void* Data;
  std::uint32_t Format;
  long Frame;
  int Channels;
};

// sourceChannel -1 converts every channel c into buffers[c] (destChannel
// ignored); otherwise only sourceChannel into buffers[destChannel]. Null data
// fills with 0. Returns the number of channels converted.
int ConvertInterleavedToFloat(void const* data, long firstFrame, int channels, int sourceChannel,
                              long frames, float* const* buffers, long column, int destChannel,
                              std::uint32_t format);
int ConvertInterleavedToInt24(void const* data, long firstFrame, int channels, int sourceChannel,
                              long frames, std::int32_t* const* buffers, long column,
                              int destChannel, std::uint32_t format);
int ConvertInterleavedToInt16(void const* data, long firstFrame, int channels, int sourceChannel,
                              long frames, std::int16_t* const* buffers, long column,
                              int destChannel, std::uint32_t format);
void ConvertSamplesFromFloat(float const* const* buffers, long firstIndex, int channels,
                             long frames, void* out, long outFrame, std::uint32_t format);
void ConvertSamplesFromInt24(std::int32_t const* const* buffers, long firstIndex, int channels,
                             long frames, void* out, long outFrame, std::uint32_t format);
// Largest magnitude per channel, × 2^-23 at 24-bit scale; little-endian only.
void ScanInterleavedPeaks(void const* data, int channels, long frames, float* peaks,
                          std::uint32_t format);

// The highest and the lowest 16-bit value (as ReadSampleAsInt16 reads it)
// of each channel over frames of interleaved data, merged into high[c] and
// low[c].
void MergeInterleavedInt16Extremes(void const* data, int channels, long frames,
                                   std::uint32_t format, std::int32_t* high, std::int32_t* low);

// out[i] = in[i] x gain over frames samples (out may be in), four a step.
void ScaleFloatSamples(float const* in, float* out, long frames, float gain);
// The larger of peak and each |in[i]|, as std::max(peak, |in[i]|) takes them
// one by one (a NaN never counts), four a step.
float PeakOfFloatSamples(float const* in, long frames, float peak);

std::int16_t ReadSampleAsInt16(TSampleCursor const& cursor);
std::int32_t ReadSampleAsInt24(TSampleCursor const& cursor);
float ReadSampleAsFloat(TSampleCursor const& cursor);
void WriteSampleFromInt24(TSampleCursor const& cursor, std::int32_t value);
void WriteSampleFromFloat(TSampleCursor const& cursor, float value);

struct TChannelBuffers {
  float** Channels = nullptr;
  int Count = 0;
  long Length = 0;
  long Reserve = 0;
  bool Owns = false;
};

void AllocChannelBuffers(TChannelBuffers& set, int count, long length);
void ResizeChannelBuffers(TChannelBuffers& set, int count, long length, bool force, bool owns);
bool FreeChannelBuffers(TChannelBuffers& set);
void FreeChannelBufferArray(float**& array, int count);

#endif
