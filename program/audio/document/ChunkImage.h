// The chunks of a WAV header held in memory (a header image), and the name
// of a document's marker side file.
#ifndef PROGRAM_AUDIO_DOCUMENT_CHUNKIMAGE_H
#define PROGRAM_AUDIO_DOCUMENT_CHUNKIMAGE_H

#include "foundation/files/TFileName.h"
#include "program/audio/format/SampleFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TDoubleList;

// One chunk of an image: its id, stated size, offset of its header in the
// image and depth below the walk's start; a "LIST" keeps its chunks, any
// other its content (the stated size rounded up to even, cut at the image's
// end).
struct TChunkImageEntry {
  std::uint32_t Id = 0;
  std::uint32_t Size = 0;
  std::size_t Offset = 0;
  int Depth = 0;
  bool IsList = false;
  std::vector<std::uint8_t> Content;
  std::vector<TChunkImageEntry> Children;
};

// Four bytes a chunk id may hold: printable ASCII.
bool IsPrintableChunkId(std::uint8_t const* id);

// Walks the chunk headers in image[offset, end) into parent's children; the
// walk stops at an id that is not printable and never reads past the image
// or past its parent. "data" and "PAD " are not kept. A "LIST" deeper than
// the RIFF nesting limit ends the walk. False when the image ended inside a
// chunk or the nesting was too deep (what was read stays).
bool ParseChunkImage(std::uint8_t const* image, std::size_t size, TChunkImageEntry& parent,
                     std::size_t offset, std::size_t end);

// The bytes of a WAV file's header for the pattern and chunks (everything a
// save writes before the samples), made through a temporary file that is
// deleted again in every case; empty when the file had no size.
std::vector<std::uint8_t> BuildWaveHeaderImage(TSamplePattern const& pattern, TDoubleList* chunks);

// The marker file of an audio file: its name with the extension "mrk" when
// its extension is an audio file's; empty otherwise, and when it must
// exist and does not.
TFileName MarkerFileName(TFileName const& name, bool mustExist);

#endif
