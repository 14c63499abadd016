/*
 * Manages the memory behind a sample pattern in two layouts: one block for interleaved data, or an
 * array of pointers to one block per channel. OwnsData decides whether FreeData releases anything,
 * so a buffer that refers to foreign memory leaves it alone. The pattern must not change between
 * allocation and release, because both read the layout and channel count from it.
 */
#include "program/audio/document/SampleBuffer.h"

#include "program/audio/format/SampleConversion.h"

#include <cstdlib>

SampleBuffer::SampleBuffer(SampleBuffer const& other)
    : TSamplePattern(other), Frames(other.Frames) {}

SampleBuffer::SampleBuffer(TSamplePattern const& pattern, void* data, std::int32_t frames,
                           bool allocate)
    : TSamplePattern(pattern), Data(data), Frames(frames) {
  if (allocate)
    AllocateData();
}

SampleBuffer& SampleBuffer::operator=(SampleBuffer const& other) {
  if (this == &other)
    return *this;
  // Must run before the pattern is replaced: FreeData walks the channel blocks by the old layout
  // and count.
  if (OwnsData)
    FreeData();
  TSamplePattern::operator=(other);
  Frames = other.Frames;
  Data = nullptr;
  OwnsData = false;
  return *this;
}

SampleBuffer::~SampleBuffer() {
  if (OwnsData)
    FreeData();
}

void SampleBuffer::AllocateData() {
  if (OwnsData)
    FreeData();
  // For separate channels the frame size is one sample, so 100 stereo 16-bit frames take 400 bytes
  // interleaved but 200 per channel. Without frames one byte is still allocated, which keeps Data
  // non-null.
  std::size_t const block = std::size_t(GetFrameSize()) * std::size_t(Frames > 0 ? Frames : 0);
  if (Interleaved) {
    Data = std::calloc(block ? block : 1, 1);
  } else {
    int const channels = GetChannelCount();
    void** blocks =
        static_cast<void**>(std::calloc(std::size_t(channels > 0 ? channels : 1), sizeof(void*)));
    for (int c = 0; blocks && c < channels; ++c)
      blocks[c] = std::calloc(block ? block : 1, 1);
    Data = blocks;
  }
  OwnsData = Data != nullptr;
}

void SampleBuffer::FreeData() {
  if (OwnsData && Data != nullptr) {
    if (!Interleaved) {
      void** blocks = static_cast<void**>(Data);
      for (int c = 0; c < GetChannelCount(); ++c)
        std::free(blocks[c]);
    }
    std::free(Data);
  }
  Data = nullptr;
  OwnsData = false;
}

void* SampleBuffer::GetChannelData(int channel) const {
  if (Data == nullptr)
    return nullptr;
  if (!Interleaved)
    return static_cast<void**>(Data)[channel];
  return static_cast<char*>(Data) + std::size_t(channel) * std::size_t(Format.GetBytesPerSample());
}

void SampleBuffer::ConvertToFloat(SampleBuffer& target) const {
  auto* const* out = static_cast<float* const*>(target.Data);
  if (Interleaved) {
    ConvertInterleavedToFloat(Data, 0, GetChannelCount(), -1, Frames, out, 0, -1, Format.Code);
    return;
  }
  for (int c = 0; c < GetChannelCount(); ++c)
    ConvertInterleavedToFloat(GetChannelData(c), 0, 1, 0, Frames, out, 0, c, Format.Code);
}
