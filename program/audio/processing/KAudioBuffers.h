// The audio handed to a processing element for one call: channel pointers to
// float samples for the input side and optionally the output side (none means
// in place), frame counts, a capacity and who owns the memory. Saved copies
// of the pointer arrays tell when an element replaced the pointers it was
// given, and put them back.
#ifndef PROGRAM_AUDIO_PROCESSING_KAUDIOBUFFERS_H
#define PROGRAM_AUDIO_PROCESSING_KAUDIOBUFFERS_H

#include "program/audio/document/Stopwatch.h"

#include <cstdint>

class KAudioBuffers {
public:
  enum EOwnership { kCallerMemory = 0, kOwnsInputs = 1, kOwnsBoth = 2 };
  enum : std::uint32_t { kInputPointerChanged = 0x20024012, kOutputPointerChanged = 0x20024013 };

  KAudioBuffers() = default;
  KAudioBuffers(KAudioBuffers const&) = delete;
  KAudioBuffers& operator=(KAudioBuffers const&) = delete;
  ~KAudioBuffers();

  // Owned memory, zeroed; false when it cannot be had.
  bool Create(std::int32_t tag, int frames, int channels, bool withOutputs);
  void Attach(float** inputs, float** outputs, int frames, int channels, std::int32_t tag);
  void AttachSeparate(float** inputs, int inputFrames, int inputChannels, float** outputs,
                      int outputFrames, int outputChannels, std::int32_t tag);
  bool CopyShape(KAudioBuffers const& other);

  int GetCapacity() const { return Capacity; }
  float** GetInputs() const { return Inputs; }
  // The outputs, or the inputs of owned in-place buffers.
  float** GetOutputs() const;
  bool SetFrameCount(int frames);
  // Owned memory only. The pointer arrays grow to the larger channel count;
  // every channel keeps what fits and is zero-padded. On failure the former
  // memory stays.
  bool Resize(int frames, int channels);
  std::uint32_t CheckPointers();

  TStopwatch Stopwatch{TStopwatch::kSeconds, false};
  float** Inputs = nullptr;
  float** Outputs = nullptr;
  int InputChannels = 0;
  int OutputChannels = 0;
  int InputFrames = 0;
  int OutputFrames = 0;
  int Capacity = 0;
  std::int32_t Tag = 0;
  float** SavedInputs = nullptr;
  float** SavedOutputs = nullptr;
  int Ownership = kCallerMemory;
  std::uint32_t Status = 0;

private:
  void Release();
  void SaveCopies();

  int m_inputSlots = 0;
  int m_outputSlots = 0;
  float* m_inputBlock = nullptr;
  float* m_outputBlock = nullptr;
};

#endif
