// Reads a document's channels as float blocks, range after range: the
// source side of every save and render of a whole document.
#ifndef PROGRAM_AUDIO_DOCUMENT_SAMPLECOLLECTOR_H
#define PROGRAM_AUDIO_DOCUMENT_SAMPLECOLLECTOR_H

#include "program/audio/document/FileBuffers.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

class TWave;

class TSampleCollector {
public:
  // mask: bit 0 the first channel, bit 1 the second (of a stereo document);
  // only 32-bit float (the code kSfFloat32LE) is delivered.
  TSampleCollector(TWave& source, std::uint32_t mask, std::uint32_t formatCode);
  ~TSampleCollector();
  TSampleCollector(TSampleCollector const&) = delete;
  TSampleCollector& operator=(TSampleCollector const&) = delete;

  // Frames from..to - 1, after the ranges already added.
  void AddRange(std::int64_t from, std::int64_t to);
  // Fills one block per selected channel, in channel order; the frames
  // delivered, 0 when every range is read.
  long GetSamples(float* const* buffers, long frames);
  int GetChannelCount() const { return ChannelCount; }

private:
  bool StartNextRange();

  TWave& Source;
  int Channel[2] = {0, 1};
  int ChannelCount = 0;
  TFileBufferSpec Spec{};
  std::unique_ptr<TFileReadBuffer> Buffer;
  std::unique_ptr<TWaveInIterator> Iterators[2];
  std::deque<std::pair<std::int64_t, std::int64_t>> Ranges;
  std::int64_t Remaining = 0;
};

#endif
