// A run of frames of one physical file: the base of the audio file segments
// that make up an audio document's channels. A segment without a file is
// silence. The physical file binds its data to an iterator's buffer.
#ifndef PROGRAM_AUDIO_DOCUMENT_AFILESEGMENT_H
#define PROGRAM_AUDIO_DOCUMENT_AFILESEGMENT_H

#include <cstdint>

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
  AFileSegment(APhysicalFile* file, std::int64_t start, std::int64_t length)
      : File(file), Start(start), Length(length) {}
  AFileSegment(AFileSegment const&) = default;
  AFileSegment& operator=(AFileSegment const&) = delete;
  virtual ~AFileSegment() = default;

  bool operator==(AFileSegment const& other) const {
    return File == other.File && Start == other.Start && Length == other.Length;
  }
  virtual bool IsEqual(AFileSegment const& other) const { return *this == other; }
  // A copy of the same kind (a file segment counts one more use).
  virtual AFileSegment* Clone() const { return new AFileSegment(*this); }

  APhysicalFile* File;
  std::int64_t Start;
  std::int64_t Length;
};

#endif
