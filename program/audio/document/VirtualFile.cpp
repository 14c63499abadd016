/*
 * Copies segment chains deeply and walks a frame range over one. After Init, a reader alternates
 * FindSegment, which opens a window of frames inside one segment, with Advance by at most
 * WindowFrames, until the position passes Last. For a segment with a file, PrepareAccess fills in
 * the window.
 */
#include "program/audio/document/VirtualFile.h"

TVirtualFile& TVirtualFile::operator=(TVirtualFile const& other) {
  if (this == &other)
    return *this;
  // Cloning into a local vector first leaves the old chain intact if a Clone throws.
  std::vector<std::unique_ptr<AFileSegment>> copy;
  copy.reserve(other.Segments.size());
  for (auto const& segment : other.Segments)
    copy.emplace_back(segment->Clone());
  Segments.swap(copy);
  return *this;
}

TVirtualFile::~TVirtualFile() = default;

std::int64_t TVirtualFile::GetLength() const {
  std::int64_t length = 0;
  for (auto const& segment : Segments)
    length += segment->Length;
  return length;
}

TVirtualFileIterator::~TVirtualFileIterator() = default;

void TVirtualFileIterator::Init(TMultiFileBuffer* buffer, int, int slot, TVirtualFile* file,
                                std::int64_t from, std::int64_t to, int, int) {
  Buffer = buffer;
  Slot = slot;
  File = file;
  Position = from < 0 ? 0 : from;
  Last = to;
  Segment = nullptr;
  Current = Base = nullptr;
  WindowFrames = 0;
}

bool TVirtualFileIterator::FindSegment() {
  WindowFrames = 0;
  Current = nullptr;
  if (File == nullptr || Position > Last)
    return false;
  std::int64_t first = 0;
  for (std::size_t i = 0; i < File->GetCount(); ++i) {
    AFileSegment* const segment = File->GetSegment(i);
    if (Position < first + segment->Length) {
      Segment = segment;
      SegmentFirst = first;
      std::int64_t const rest = first + segment->Length - Position;
      // Last is inclusive: with segments of 100 and 50 frames, position 120 and Last 129, rest is
      // 30, wanted 10.
      std::int64_t const wanted = Last - Position + 1;
      std::int64_t const limit = rest < wanted ? rest : wanted;
      if (segment->File == nullptr) {
        WindowFrames = static_cast<long>(limit > 0x40000000 ? 0x40000000 : limit);
        return true;
      }
      segment->File->PrepareAccess(*this, 0, Write,
                                   static_cast<long>(limit > 0x7FFFFFFF ? 0x7FFFFFFF : limit));
      return WindowFrames > 0;
    }
    first += segment->Length;
  }
  return false;
}

void TVirtualFileIterator::Advance(long frames) {
  Position += frames;
  WindowFrames -= frames;
  // In silence Current stays null, and just the counters move.
  if (Current != nullptr)
    Current += static_cast<std::ptrdiff_t>(frames) * FrameBytes;
}
