// One channel of an audio document as a chain of file segments (silence where
// a segment has no file), its edits, which only rearrange and split segments,
// and the iterator that walks a frame range of such a chain, binding each
// segment's file data to a multi-file buffer slot.
#ifndef PROGRAM_AUDIO_FORMAT_VIRTUALFILE_H
#define PROGRAM_AUDIO_FORMAT_VIRTUALFILE_H

#include "program/audio/format/AFileSegment.h"

#include <cstdint>
#include <vector>

class TMultiFileBuffer;
class TVirtualFile;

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

// The maker of segments and chains that a virtual file uses.
class AFileSegmentFactory {
public:
  virtual ~AFileSegmentFactory() = default;
  virtual TVirtualFile* CloneVirtualFile(TVirtualFile const& file) = 0;
  virtual AFileSegment* NewSilence(std::int64_t length) = 0;
  virtual AFileSegment* CopySegment(AFileSegment const& segment) = 0;
};

class TAudioFileSegmentFactory : public AFileSegmentFactory {
public:
  TVirtualFile* CloneVirtualFile(TVirtualFile const& file) override;
  AFileSegment* NewSilence(std::int64_t length) override;
  AFileSegment* CopySegment(AFileSegment const& segment) override;
};
// The one factory that serves all channels.
AFileSegmentFactory* DefaultSegmentFactory();

// Positions and lengths are frame numbers of the chain; ranges are given by
// their first and last position, both included.
class TVirtualFile {
public:
  explicit TVirtualFile(AFileSegmentFactory* factory = DefaultSegmentFactory());
  // The chain owns the segment, which starts at position 0.
  TVirtualFile(AFileSegmentFactory* factory, AFileSegment* segment);
  TVirtualFile(TVirtualFile const& other);
  TVirtualFile& operator=(TVirtualFile const& other) {
    Assign(other);
    return *this;
  }
  virtual ~TVirtualFile();

  void Assign(TVirtualFile const& other);
  void Clear();
  std::int64_t GetLength() const { return Length; }
  int GetCount() const { return Count; }
  // Positions are brought up to date before a chain is handed out.
  AFileSegment* GetHead() const {
    Validate();
    return Head;
  }
  AFileSegment* GetTail() const {
    Validate();
    return Tail;
  }
  // Edits leave the positions behind the edited place to be renumbered when
  // they are next needed; this renumbers them all.
  void Validate() const;
  AFileSegmentFactory* GetFactory() const { return Factory; }
  // Appends at the end of the chain (which owns the segment).
  void Append(AFileSegment* segment) { InsertSegmentAt(segment, GetLength()); }

  AFileSegment* FindSegment(std::int64_t position) const;
  // Calls the function with each segment until it answers true.
  void ForEachSegment(bool (*function)(AFileSegment& segment, void* data), void* data) const;
  bool IsEqual(TVirtualFile const& other) const;
  // Chain maintenance with the length kept; Link returns the new count.
  int Link(AFileSegment* segment, AFileSegment* previous, AFileSegment* next);
  void Unlink(AFileSegment* segment);
  void Renumber(std::int64_t start);
  void MergeAdjacent();

  void AppendSilence(std::int64_t n);
  void InsertSegmentAt(AFileSegment* segment, std::int64_t position);
  void InsertSilence(std::int64_t position, std::int64_t n);
  void DeleteRange(std::int64_t from, std::int64_t to);
  // New chains; the caller owns them.
  TVirtualFile* CopyRange(std::int64_t from, std::int64_t to) const;
  TVirtualFile* CutRange(std::int64_t from, std::int64_t to);
  void SilenceRange(std::int64_t from, std::int64_t to);
  // Takes the other chain and deletes it.
  void InsertSegments(TVirtualFile* other, std::int64_t position);
  void InsertFile(TVirtualFile const& other, std::int64_t position);
  void Overwrite(TVirtualFile* other, std::int64_t position);
  void OverwriteWithCopy(TVirtualFile const& other, std::int64_t position);
  void MoveRangeTo(std::int64_t from, std::int64_t to, std::int64_t destination);
  void RepeatRange(std::int64_t from, std::int64_t to, int n);
  void CropToRange(std::int64_t from, std::int64_t to);
  void AssignAndDelete(TVirtualFile* other);
  AFileSegment* MakeSubSegment(AFileSegment const& model, std::int64_t offset,
                               std::int64_t length) const;
  bool TrimTrailingSilence();

private:
  // Chain maintenance that leaves the length to the caller.
  void LinkSegment(AFileSegment* segment, AFileSegment* previous, AFileSegment* next);
  void UnlinkSegment(AFileSegment* segment);
  // The successor, its positions brought up to date when it was the first
  // out-of-date one.
  AFileSegment* Step(AFileSegment* segment) const;
  // The positions from the segment on are out of date; its predecessor's are not.
  void MarkStale(AFileSegment* segment);
  // Joins the segment with its neighbours while they continue each other.
  void MergeAround(AFileSegment* segment);

  AFileSegmentFactory* Factory;
  AFileSegment* Head = nullptr;
  AFileSegment* Tail = nullptr;
  int Count = 0;
  std::int64_t Length = 0;
  // Every segment before Stale has right positions (all of them when null);
  // Finger is one of those, where the last search ended.
  mutable AFileSegment* Stale = nullptr;
  mutable AFileSegment* Finger = nullptr;
};

bool AreVirtualFilesEqual(TVirtualFile const& a, TVirtualFile const& b);
// Pads the shorter with silence after trimming trailing silence of both;
// true when a length changed.
bool EqualizeVirtualFileLengths(TVirtualFile& a, TVirtualFile& b);
// Null when memory runs out.
TVirtualFile* CloneVirtualFile(TVirtualFile const& file);

class TVirtualWave : public TVirtualFile {
public:
  explicit TVirtualWave(AFileSegmentFactory* factory = DefaultSegmentFactory())
      : TVirtualFile(factory) {}
  // The segment list only.
  explicit TVirtualWave(TVirtualFile const& file) : TVirtualFile(file) {}
  TVirtualWave(TVirtualWave const& other) = default;
  TVirtualWave& operator=(TVirtualWave const& other) = default;

  std::int32_t Reserved = 0;
  float Gain = 1.0f;
};

using TVirtualWaveList = std::vector<TVirtualWave>;
void CopyVirtualFileList(TVirtualWaveList& target, TVirtualWaveList const& source);
void AssignVirtualFileList(TVirtualWaveList& target, TVirtualWaveList const& source);
void ClearVirtualFileList(TVirtualWaveList& list);
int CountVirtualFileSegments(TVirtualWaveList const& list);

class TVirtualFileIterator {
public:
  TVirtualFileIterator(TFileBufferSpec const& spec, bool write) : Spec(spec), Write(write) {}
  TVirtualFileIterator(TVirtualFileIterator const&) = delete;
  TVirtualFileIterator& operator=(TVirtualFileIterator const&) = delete;
  virtual ~TVirtualFileIterator();

  // Frames from..to (inclusive) of the chain, through the buffer's slot.
  virtual void Init(TMultiFileBuffer* buffer, int flag, int slot, TVirtualFile* file,
                    std::int64_t from, std::int64_t to, int, int);
  // Frames from..to of the file (a negative from: 0; a negative to: the
  // file's last frame), bound at from; false (range -1..-1) for an empty
  // file, or when nothing could be bound.
  bool SetRange(std::int64_t from, std::int64_t to);
  // Binds the segment at the position; false past the range.
  bool FindSegment();
  // Binds the segment at the position searching back from start (an edit
  // that reads backwards); false before the range.
  bool FindSegmentBackward(std::int64_t position, AFileSegment* start);
  // Moves to the position: within the bound window only the offset moves;
  // before it the search runs back from the bound segment, after it forward.
  bool SeekTo(std::int64_t position);
  // Moves on by frames within the bound window.
  void Advance(long frames);
  bool AtEnd() const { return Position > Last; }

  TFileBufferSpec Spec;
  bool Write;
  TMultiFileBuffer* Buffer = nullptr;
  int Slot = 0;
  TVirtualFile* File = nullptr;
  std::int64_t Position = 0;
  std::int64_t First = 0;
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
