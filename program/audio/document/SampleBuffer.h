// A block of samples described by a sample pattern: one block when
// interleaved, else one block per channel.
#ifndef PROGRAM_AUDIO_DOCUMENT_SAMPLEBUFFER_H
#define PROGRAM_AUDIO_DOCUMENT_SAMPLEBUFFER_H

#include "program/audio/format/SampleFormat.h"

class SampleBuffer : public TSamplePattern {
public:
  SampleBuffer() = default;
  // The other's pattern and frame count, without its data.
  SampleBuffer(SampleBuffer const& other);
  // allocate: the buffer makes and owns its storage; else it refers to data.
  SampleBuffer(TSamplePattern const& pattern, void* data, std::int32_t frames, bool allocate);
  SampleBuffer& operator=(SampleBuffer const& other);
  ~SampleBuffer() override;

  void AllocateData();
  void FreeData();
  void* GetChannelData(int channel) const;
  // Every frame into the target's float channel arrays (its data is an array
  // of float pointers).
  void ConvertToFloat(SampleBuffer& target) const;

  void* Data = nullptr;
  std::int32_t Frames = 0;
  bool OwnsData = false;
};

#endif
