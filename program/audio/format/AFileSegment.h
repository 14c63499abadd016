// A run of frames of one physical file: the base of the audio file segments
// that make up an audio document's channels. A segment without a file is
// silence. The physical file binds its data to an iterator's buffer.
#ifndef PROGRAM_AUDIO_FORMAT_AFILESEGMENT_H
#define PROGRAM_AUDIO_FORMAT_AFILESEGMENT_H

#include <cstddef>
#include <cstdint>

class NH_Heap;
class TVirtualFileIterator;

// The physical-file part of an audio file that a file segment points to.
class APhysicalFile {
public:
  virtual ~APhysicalFile() = default;
  // Binds the frames at the iterator's position (in its current segment) to
  // the iterator's buffer: bytesPerSample 0 takes the file's own; no more
  // than frameLimit frames are made valid.
  virtual void PrepareAccess(TVirtualFileIterator& iterator, int bytesPerSample, bool write,
                             long frameLimit) = 0;
};

class AFileSegment {
public:
  // start: the frame of the file where the segment's data begins.
  AFileSegment(APhysicalFile* file, std::int64_t start, std::int64_t length)
      : File(file), Start(start), Length(length), First(0), Last(length - 1) {}
  // File, offset, length and positions; never the neighbours.
  AFileSegment(AFileSegment const& other)
      : File(other.File), Start(other.Start), Length(other.Length), First(other.First),
        Last(other.Last) {}
  AFileSegment& operator=(AFileSegment const&) = delete;
  virtual ~AFileSegment() = default;

  // Segments, of every kind, come from the heap "VirtualFileHeap": edits make
  // and drop them by the thousand.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);

  bool operator==(AFileSegment const& other) const {
    return File == other.File && Start == other.Start && Length == other.Length;
  }
  // Equal length, file and offset (and, for file segments, channel).
  virtual bool IsEqual(AFileSegment const& other) const { return *this == other; }
  bool IsSameAs(AFileSegment const& other) const { return IsEqual(other); }
  // The other continues this one: same file and, for a file, its data starts
  // where this one's ends.
  virtual bool IsFollowedBy(AFileSegment const& other) const {
    return File == other.File && (File == nullptr || Start + Length == other.Start);
  }
  // A copy of the same kind (a file segment counts one more use).
  virtual AFileSegment* Clone() const { return new AFileSegment(*this); }

  bool IsSilence() const { return File == nullptr; }
  void KeepTail(std::int64_t n) {
    std::int64_t const dropped = Length - n;
    if (File != nullptr)
      Start += dropped;
    First += dropped;
    Length = n;
  }
  void KeepHead(std::int64_t n) {
    Length = n;
    Last = First + n - 1;
  }

  APhysicalFile* File;
  std::int64_t Start;
  std::int64_t Length;
  // Positions of the first and last frame in the segment's chain.
  std::int64_t First;
  std::int64_t Last;
  AFileSegment* Next = nullptr;
  AFileSegment* Prev = nullptr;
};

// The named heap of the segments, from before main to after every static
// object of default priority.
NH_Heap& VirtualFileHeap();

#endif
