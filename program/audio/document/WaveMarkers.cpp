// The markers a WAV file may carry in a "pgmk" chunk: a settings text that
// the document hands to its (empty) marker hook.
#include "foundation/persistence/TConfig.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/TAudioFile.h"

#include <mmsystem.h>

#include <cstdlib>
#include <memory>

bool BuildMarkersConfig(TAudioChunk const& chunk, TConfig& markers) {
  // The chunk's bytes are outside input: its size bounds the text, whether
  // or not a NUL or a line break ends it.
  if (chunk.Data == nullptr || chunk.Size <= 0) {
    markers.Clear();
    return false;
  }
  return markers.BuildFromTextBlock(reinterpret_cast<char const*>(chunk.Data),
                                    static_cast<unsigned int>(chunk.Size));
}

bool CarriesMarkersChunk(TAudioFile& file) {
  TAudioFileFormat const& format = file.FileFormat;
  bool const lossless =
      format.TypeCode == kTypeLossless ||
      (format.Plugin != nullptr && format.Plugin->Descriptor.TypeCode == kTypeLossless);
  return lossless && file.FindChunk(mmioFOURCC('p', 'g', 'm', 'k'), false) != nullptr;
}

void TWave::ReadMarkersChunk(bool wanted) {
  if (!wanted || FileCount == 0 || Files[0] == nullptr)
    return;
  TAudioFile& file = *Files[0];
  // Read into a scratch list first: a file that no longer reads keeps the
  // chunks it had, which its next rewrite needs.
  // A whole read, as at the open: reading chunks alone would refuse the
  // damaged trailers that a whole read ends at.
  TAudioFile scratch{TSamplePattern()};
  WAVEFORMATEX* compressed = nullptr;
  scratch.ReadRiffChunks(file.GetFileName(), &compressed, false, false);
  std::free(compressed);
  file.Chunks.DeleteAll();
  while (TListElement* const element = scratch.Chunks.DetachFirst())
    file.Chunks.Append(element);
  std::unique_ptr<TAudioChunk> const chunk(file.FindChunk(mmioFOURCC('p', 'g', 'm', 'k'), true));
  if (chunk == nullptr)
    return;
  TConfig markers("Markers", TConfig::M_None);
  BuildMarkersConfig(*chunk, markers);
  ApplyMarkers(&markers);
}
