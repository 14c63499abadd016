// A run of frames of one physical file: the base of the audio file segments
// that make up an audio document's channels.
#ifndef PROGRAM_AUDIO_DOCUMENT_AFILESEGMENT_H
#define PROGRAM_AUDIO_DOCUMENT_AFILESEGMENT_H

#include <cstdint>

class APhysicalFile;

class AFileSegment {
public:
  AFileSegment(APhysicalFile* file, std::int64_t start, std::int64_t length)
      : File(file), Start(start), Length(length) {}
  virtual ~AFileSegment() = default;

  bool operator==(AFileSegment const& other) const {
    return File == other.File && Start == other.Start && Length == other.Length;
  }
  virtual bool IsEqual(AFileSegment const& other) const { return *this == other; }

  APhysicalFile* File;
  std::int64_t Start;
  std::int64_t Length;
};

#endif
