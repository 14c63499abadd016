/*
 * Makes the bytes of a WAV header by having the audio file writer produce a real one in a
 * temporary file and reading that back. WithEncoderHeader chooses the pattern and the chunks to
 * describe, calls BuildWaveHeaderImage and copies the result into the parameter block of a new
 * format record. Formats that are not lossless pass through unchanged.
 */
#include "program/audio/document/WaveHeaderImage.h"

#include "foundation/files/TFile.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TempFolder.h"

#include <cstdlib>
#include <memory>

namespace {

// Detaches the extra chunk from the list however the header writing ends.
struct TExtraChunkScope {
  TExtraChunkScope(TDoubleList* list, TAudioChunk* chunk) : List(list), Chunk(chunk) {
    if (List != nullptr && Chunk != nullptr)
      List->Append(Chunk);
  }
  ~TExtraChunkScope() {
    if (List != nullptr && Chunk != nullptr)
      List->Detach(Chunk);
  }
  TExtraChunkScope(TExtraChunkScope const&) = delete;
  TExtraChunkScope& operator=(TExtraChunkScope const&) = delete;
  TDoubleList* List;
  TAudioChunk* Chunk;
};

// The type may stand in the format itself or only in its plug-in's descriptor, so both are asked.
bool IsLossless(TAudioFileFormat const& format) {
  if (format.TypeCode == kTypeLossless)
    return true;
  return format.Plugin != nullptr && format.Plugin->Descriptor.TypeCode == kTypeLossless;
}

} // namespace

std::vector<std::uint8_t> BuildWaveHeaderImage(TSamplePattern const& pattern, TDoubleList* chunks,
                                               TAudioChunk* extra) {
  TDoubleList none(true);
  TDoubleList* const list = chunks != nullptr ? chunks : &none;
  // Declared after the local list, so it is destroyed first: the extra chunk is detached before
  // that list goes and stays the caller's.
  TExtraChunkScope const scope(list, extra);
  TFileName const folder = GetTempDirectory();
  TFileName const name =
      TFile::GetTempName(&folder, reinterpret_cast<unsigned short const*>(u"hdr"),
                         reinterpret_cast<unsigned short const*>(u"wav"));
  std::vector<std::uint8_t> image;
  std::int64_t size = 0;
  TSamplePattern interleaved = pattern;
  interleaved.Interleaved = true;
  std::unique_ptr<TAudioFile> file(
      CreateAudioFileWithHeader(name, -1, kTypeWave, true, interleaved, list, &size, nullptr));
  // Declared after the file pointer, so it runs first at every exit. It closes the file before
  // deleting it, because Windows normally refuses to delete a file that is still open.
  struct TRemove {
    TFileName const& Name;
    std::unique_ptr<TAudioFile>& File;
    ~TRemove() {
      File.reset();
      TFile::Delete(Name, false, true);
    }
  } const remove{name, file};
  // The writer leaves the file open at its end, just past the header.
  long const bytes = file->DataFile->GetSize();
  if (bytes > 0) {
    image.resize(std::size_t(bytes));
    file->DataFile->Seek(0, TFile::SO_Begin, true);
    file->DataFile->ReadSecure(image.data(), bytes, true);
  }
  return image;
}

TAudioFileFormat WithEncoderHeader(TWave& wave, TAudioFileFormat const& format, int selection) {
  if (!IsLossless(format))
    return format;
  TFileInputOutputPlugin const* const plugin =
      format.Plugin != nullptr ? format.Plugin : FindPluginByType(kTypeLossless);
  if (plugin == nullptr)
    return format;
  // A record of its own: the blocks of a shared one belong to every copy.
  TAudioFileFormat own(plugin);
  // The cast assigns the base part alone, which leaves the new record its own parameter block to
  // write the header into.
  static_cast<TFileFormat&>(own) = format;
  own.TypeCode = format.TypeCode;
  TSamplePattern pattern = wave;
  if (selection != 0)
    pattern.Channels.SetChannelCount(1);
  TAudioFile* const first = wave.GetAudioFile(0);
  // Chunks are carried over only when the document reads exactly one file and that file is of a
  // WAV type; otherwise the header is built without them, apart from the extra chunk.
  bool const keepChunks = wave.GetAudioFileCount() == 1 && first != nullptr &&
                          (first->TypeCode == kTypeWave || first->TypeCode == kTypeWaveLike);
  std::vector<std::uint8_t> const image =
      BuildWaveHeaderImage(pattern, keepChunks ? &first->Chunks : nullptr,
                           static_cast<TAudioChunk*>(wave.GetExtraChunk()));
  TFormatParameterBlock& block = own.GetBlock();
  // An empty image leaves the block's header as the new record was created with.
  if (!image.empty())
    SetBlockCopy(image.data(), static_cast<int>(image.size()), &block.Header, &block.HeaderSize);
  return own;
}
