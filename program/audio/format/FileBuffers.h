// Reading and writing an audio document's channels: multi-file buffers over
// the document's audio files, the iterators that walk a frame range of one
// channel (the read iterator converts it into a float block), and the read
// agent through which a sample collector reads a document. Frames past a
// channel's end and silence segments read as 0.0.
#ifndef PROGRAM_AUDIO_FORMAT_FILEBUFFERS_H
#define PROGRAM_AUDIO_FORMAT_FILEBUFFERS_H

#include "foundation/core/TDoubleList.h"
#include "foundation/files/TMultiFileBuffer.h"
#include "program/audio/format/VirtualFile.h"

class TAudioFile;
class TAudioObject;
class TChannelSet;

class TFileReadBuffer : public TMultiFileBuffer, public TListElement {
public:
  // count 0: one buffer per channel, three with mode flag 2 (the buffer
  // itself keeps at least two per channel).
  TFileReadBuffer(TAudioObject const& object, TFileBufferSpec const& spec, long count, int flag);
  ~TFileReadBuffer() override;

  int Flag;
};

class TWaveInIterator : public TVirtualFileIterator {
public:
  explicit TWaveInIterator(TFileBufferSpec const& spec) : TVirtualFileIterator(spec, false) {}
  TWaveInIterator(TFileBufferSpec const& spec, TMultiFileBuffer* buffer, int channel,
                  TVirtualFile* file, std::int64_t from, std::int64_t to, int extra);

  // Converts up to count frames into blocks[Column] from offset on; the
  // frames read (fewer only at the range's end). expand lifts the format's
  // positive maximum to 1 - 2^-23.
  long ReadFloat(float* const* blocks, long offset, long count, bool expand);

  int Column = 0;
};

// Made empty in arrays and bound later with Init.
class ExWaveInIterator : public TWaveInIterator {
public:
  explicit ExWaveInIterator(TFileBufferSpec const& spec) : TWaveInIterator(spec) {}
};

// Writes: the write spec (mode 5, read and write access, cache mode 2).
class TWaveOutIterator : public TVirtualFileIterator {
public:
  TWaveOutIterator();
  // Frames max(from, 0)..to of the chain.
  TWaveOutIterator(TMultiFileBuffer* buffer, int channel, TVirtualFile* file, std::int64_t from,
                   std::int64_t to, int extra);
  static TFileBufferSpec WriteSpec();
};

class TFileWriteBuffer : public TMultiFileBuffer {
public:
  explicit TFileWriteBuffer(TAudioObject const& object);
};

// Writes in the second write mode, with as many buffers as channels; the
// rest as the write buffer.
class TDualFileWriteBuffer : public TMultiFileBuffer {
public:
  static constexpr int kWriteMode = 2;
  explicit TDualFileWriteBuffer(long channels);
};

// Lifts samples at the positive maximum of an 8, 16 or 20-bit format to
// 1 - 2^-23 in every block (index < 0) or in one.
void ExpandFormatMaximum(int blockCount, long frames, float* const* blocks, long offset, int index,
                         std::uint32_t formatCode);

// How a collector reads its source; told when an audio file is about to close.
class TReadAgent {
public:
  virtual ~TReadAgent() = default;
  virtual void ReleaseFile(TAudioObject const&, TAudioFile const&) {}
};

// Reads a document's channels of a selection: an iterator slot per selected
// channel and a read buffer, owned when the document made them for a
// collector, borrowed for one cached read.
class TWaveSampleReadAgent : public TReadAgent {
public:
  // Owning: iterators for the selected channels and a new read buffer.
  TWaveSampleReadAgent(TAudioObject const& object, TChannelSet const& channels,
                       TFileBufferSpec const& spec);
  // Borrowing: slot i is iterators[i].
  TWaveSampleReadAgent(TChannelSet const& channels, TFileReadBuffer* buffer,
                       ExWaveInIterator* const* iterators, int count, TFileBufferSpec const& spec);
  ~TWaveSampleReadAgent() override;
  TWaveSampleReadAgent(TWaveSampleReadAgent const&) = delete;
  TWaveSampleReadAgent& operator=(TWaveSampleReadAgent const&) = delete;
  void ReleaseFile(TAudioObject const& object, TAudioFile const& file) override;

  std::uint32_t Mask = 0;
  int ChannelCount = 0;
  bool Expand = false;
  TFileBufferSpec Spec{};
  bool Owning = false;
  TWaveInIterator* Slots[2] = {nullptr, nullptr};
  TFileReadBuffer* Buffer = nullptr;
};

#endif
