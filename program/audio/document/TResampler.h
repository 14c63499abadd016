// A sample-rate converter over per-channel float blocks: linear interpolation
// between neighbouring input frames, enough for rendering and saving until a
// band-limited converter replaces it behind the same calls.
#ifndef PROGRAM_AUDIO_DOCUMENT_TRESAMPLER_H
#define PROGRAM_AUDIO_DOCUMENT_TRESAMPLER_H

#include <cstdint>
#include <vector>

class TResampler {
public:
  // Block codes of Process.
  enum EBlock : int { kNeedInput = 0, kOutputReady = 1, kMoreOutput = 2 };

  // length: the input frames expected, 0 when open-ended.
  void Init(int channels, long length, int inRate, int blockFrames, int outRate);
  // Past this many input frames the output ends (the frames fed in total).
  void SetOutputLimit(std::int64_t inputFrames) { OutputLimit = inputFrames; }
  // mode 0: a new input block; 1: more output of the same block; 2: drain.
  // out receives up to outCapacity frames per channel, their count in
  // outFrames. Returns kNeedInput when nothing is pending.
  int Process(float const* const* in, long inFrames, float* const* out, long outCapacity,
              long* outFrames, int mode);

private:
  int Channels = 0;
  double Step = 1.0;
  double Position = 0; // input frames, relative to History[0]
  std::int64_t Consumed = 0;
  std::int64_t Produced = 0;
  std::int64_t OutputLimit = -1;
  std::vector<std::vector<float>> History; // pending input per channel
};

#endif
