// One channel of an audio document as a chain of file segments (silence where
// a segment has no file), and the iterator that walks a frame range of such a
// chain, binding each segment's file data to a multi-file buffer slot. So far
// the least the audio files need: reading whole channels.
#ifndef PROGRAM_AUDIO_DOCUMENT_VIRTUALFILE_H
#define PROGRAM_AUDIO_DOCUMENT_VIRTUALFILE_H

#include "program/audio/document/AFileSegment.h"

#include <cstdint>
#include <memory>
#include <vector>

class TMultiFileBuffer;

// The file-buffer request that the iterators hand to the multi-file buffer;
// InitFileBufferSpec fills it (size 0 or less chooses the mode's default).
struct TFileBufferSpec {
  std::uint32_t Mode;
  long Size;
  std::uint32_t Access;
  int CacheMode;
};
void InitFileBufferSpec(TFileBufferSpec& spec, std::uint32_t mode, long size, std::uint32_t access,
                        int cacheMode);

class TVirtualFile {
public:
  TVirtualFile() = default;
  TVirtualFile(TVirtualFile const& other) { *this = other; }
  TVirtualFile& operator=(TVirtualFile const& other);
  virtual ~TVirtualFile();

  // Last position of the last segment + 1.
  std::int64_t GetLength() const;
  void Clear() { Segments.clear(); }
  // The chain owns the segment.
  void Append(AFileSegment* segment) { Segments.emplace_back(segment); }
  std::size_t GetCount() const { return Segments.size(); }
  AFileSegment* GetSegment(std::size_t index) const { return Segments[index].get(); }

private:
  std::vector<std::unique_ptr<AFileSegment>> Segments;
};

class TVirtualWave : public TVirtualFile {};

class TVirtualFileIterator {
public:
  TVirtualFileIterator(TFileBufferSpec const& spec, bool write) : Spec(spec), Write(write) {}
  TVirtualFileIterator(TVirtualFileIterator const&) = delete;
  TVirtualFileIterator& operator=(TVirtualFileIterator const&) = delete;
  virtual ~TVirtualFileIterator();

  // Frames from..to (inclusive) of the chain, through the buffer's slot.
  virtual void Init(TMultiFileBuffer* buffer, int flag, int slot, TVirtualFile* file,
                    std::int64_t from, std::int64_t to, int, int);
  // Binds the segment at the position; false past the range.
  bool FindSegment();
  // Moves on by frames within the bound window.
  void Advance(long frames);
  bool AtEnd() const { return Position > Last; }

  TFileBufferSpec Spec;
  bool Write;
  TMultiFileBuffer* Buffer = nullptr;
  int Slot = 0;
  TVirtualFile* File = nullptr;
  std::int64_t Position = 0;
  std::int64_t Last = -1;
  AFileSegment* Segment = nullptr;
  // Where the bound segment starts in the chain.
  std::int64_t SegmentFirst = 0;
  // Samples to skip in every frame beyond the segment's own channel (files
  // of more than two channels read channel by channel).
  int SampleOffset = 0;

  // What the physical file bound: the sample at the position (null for
  // silence), its format, the samples per frame of the data, the bytes per
  // frame and how many frames from Current are valid.
  std::uint8_t* Base = nullptr;
  std::uint8_t* Current = nullptr;
  std::uint32_t Format = 0;
  int ChannelCount = 0;
  int FrameBytes = 0;
  long WindowFrames = 0;
};

#endif
