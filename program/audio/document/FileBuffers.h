// Reading an audio document's channels: a read-mode multi-file buffer over
// the document's audio files, and the read iterator that converts a frame
// range of one channel into a float block. Frames past a channel's end and
// silence segments read as 0.0.
#ifndef PROGRAM_AUDIO_DOCUMENT_FILEBUFFERS_H
#define PROGRAM_AUDIO_DOCUMENT_FILEBUFFERS_H

#include "foundation/core/TDoubleList.h"
#include "foundation/files/TMultiFileBuffer.h"
#include "program/audio/document/VirtualFile.h"

class TAudioObject;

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
  // frames read (fewer only at the range's end).
  long ReadFloat(float* const* blocks, long offset, long count, bool expand);

  int Column = 0;
};

#endif
