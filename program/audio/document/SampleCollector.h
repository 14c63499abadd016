// Turns a list of frame ranges over an audio object into consecutive blocks
// of float samples, one block per channel: the reader of playback (ranges
// from the play modes, loops and skips) and of every save, render and
// conversion (ranges added one by one).
#ifndef PROGRAM_AUDIO_DOCUMENT_SAMPLECOLLECTOR_H
#define PROGRAM_AUDIO_DOCUMENT_SAMPLECOLLECTOR_H

#include "program/audio/document/SampleRangeList.h"
#include "program/audio/format/FileBuffers.h"
#include "program/audio/format/TChannelSet.h"

#include <cstdint>
#include <exception>

class TAudioFile;
class TAudioObject;
struct TPlaybackSettings;

class TSampleCollector {
public:
  // kind 1 for playback readers, 0 for offline ones; the mask is cut to the
  // source's channels. Only 32-bit float (kSfFloat32LE) is delivered.
  TSampleCollector(int kind, TAudioObject& source, std::uint32_t formatCode, std::uint32_t mask,
                   TFileBufferSpec const& spec);
  // An offline reader with the playback spec.
  TSampleCollector(TAudioObject& source, std::uint32_t mask, std::uint32_t formatCode);
  virtual ~TSampleCollector();
  TSampleCollector(TSampleCollector const&) = delete;
  TSampleCollector& operator=(TSampleCollector const&) = delete;

  // Fills one block per selected channel from offset on; the frames
  // delivered (the rest of each block up to wanted is silence), 0 at the end
  // of the ranges, -1 when reading threw.
  virtual long GetSamples(float* const* blocks, long offset, long wanted,
                          TPlayPositionLog* history);
  // Rebuilds the play ranges; the position reading starts at (0 when it threw).
  virtual std::int64_t SetupRanges(TPlaybackSettings const& settings, std::int64_t cursor,
                                   std::int64_t current, std::int64_t alternative,
                                   bool useAlternative, int kind, bool resetCounters, bool full);
  // Frames start..end - 1 after the ranges already added; end - start.
  virtual std::int64_t AddRange(std::int64_t start, std::int64_t end);
  virtual void ReleaseFile(TAudioFile const& file);

  // GetSamples at offset 0 that throws again what a failed read threw.
  long ReadOrThrow(float* const* blocks, long wanted);
  void SetFullScaleExpansion(bool on);
  int GetChannelCount() const { return Channels.Count; }
  TSampleRangeList& GetRanges() { return Ranges; }

private:
  TAudioObject& Source;
  TReadAgent* Agent = nullptr;
  TSampleRangeList Ranges;
  std::uint32_t FormatCode;
  TChannelSet Channels;
  int Kind;
  TFileBufferSpec Spec;
  std::exception_ptr Failure;
};

#endif
