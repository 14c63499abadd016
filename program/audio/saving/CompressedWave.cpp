/*
 * Encodes documents to compressed files and decodes such files to PCM through the Audio
 * Compression Manager, and keeps the codec the user chose. Both directions first search the
 * installed drivers for one that lists the wanted format, then run 16-bit PCM through one
 * conversion stream whose unconsumed input stays at the front of its buffer. Encoding writes
 * beside the target and swaps the file in at the end; decoding is pulled by the audio file writer.
 * The chosen format lives in one global, loaded from and saved to the configuration.
 */
#include "program/audio/saving/CompressedWave.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TAutoConfig.h"
#include "foundation/persistence/TConfig.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/RiffChunks.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/audio/saving/WaveSaving.h"
#include "program/audio/saving/WmaExport.h"
#include "program/shell/LocalizedTexts.h"

#include <msacmdlg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagMpeg = 0x50;
constexpr std::uint16_t kTagMpegLayer3 = 0x55;

// For PCM the cbSize field is ignored, as it need not be valid there. A Layer-3 format with 12
// extra bytes counts 18 + 12 = 30.
std::size_t FormatBytes(WAVEFORMATEX const& format) {
  return kWaveFormatBytes + (format.wFormatTag == kTagPcm ? 0 : format.cbSize);
}

// The sizes are compared first, so memcmp never reads past the shorter record. All extra codec
// bytes must agree as well.
bool SameFormat(WAVEFORMATEX const& a, WAVEFORMATEX const& b) {
  std::size_t const size = FormatBytes(a);
  return size == FormatBytes(b) && std::memcmp(&a, &b, size) == 0;
}

// Reads byte by byte, so the address needs no alignment: 0x40 followed by 0x01 gives 0x0140 = 320.
std::uint16_t ReadLE16(void const* at) {
  auto const* p = static_cast<std::uint8_t const*>(at);
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The search state handed through the manager's enumerations.
struct TSearch {
  TAcmContext* Context = nullptr;
  // Open only while OnDriver lists the tags of one driver; OnFormatTag needs it for its own calls.
  HACMDRIVER Driver = nullptr;
  std::vector<std::uint8_t> Buffer;
  bool Found = false;
};

// Takes the first format that fits. TRUE asks the manager for the next one and FALSE ends the
// enumeration, so success is passed on through search->Found.
BOOL CALLBACK OnFormat(HACMDRIVERID, LPACMFORMATDETAILSA details, DWORD_PTR data, DWORD) {
  auto* search = reinterpret_cast<TSearch*>(data);
  TAcmContext& context = *search->Context;
  WAVEFORMATEX const& offered = *details->pwfx;
  bool const accepted =
      context.FindPcm ? offered.wFormatTag == kTagPcm : SameFormat(offered, *context.Wanted);
  if (!accepted)
    return TRUE;
  FreeAcmFormat(context.Found);
  // The offered record belongs to the enumeration and lies in a buffer that goes away with the
  // search. The format is therefore cloned, and the copied details are pointed at the clone.
  context.Found = CloneWaveFormat(&offered);
  context.FormatDetails = *details;
  context.FormatDetails.pwfx = context.Found;
  search->Found = true;
  return FALSE;
}

BOOL CALLBACK OnFormatTag(HACMDRIVERID, LPACMFORMATTAGDETAILSA tag, DWORD_PTR data, DWORD support) {
  auto* search = reinterpret_cast<TSearch*>(data);
  TAcmContext& context = *search->Context;
  // The tag must be that of the compressed format even when PCM is sought: the driver has to know
  // the compressed side before it is asked for its PCM formats.
  if (tag->dwFormatTag != context.Wanted->wFormatTag ||
      !(support & (ACMDRIVERDETAILS_SUPPORTF_CODEC | ACMDRIVERDETAILS_SUPPORTF_CONVERTER)))
    return TRUE;
  DWORD size = 0;
  if (acmMetrics(reinterpret_cast<HACMOBJ>(search->Driver), ACM_METRIC_MAX_SIZE_FORMAT, &size) !=
          0 ||
      size < sizeof(WAVEFORMATEX))
    return TRUE;
  // The driver may write any of its formats into this buffer, so it takes the driver's maximum, or
  // the wanted format's size if that is larger.
  size = std::max<DWORD>(size, static_cast<DWORD>(FormatBytes(*context.Wanted)));
  search->Buffer.assign(size, 0);
  auto* format = reinterpret_cast<WAVEFORMATEX*>(search->Buffer.data());
  WAVEFORMATEX const& wanted = *context.Wanted;
  // These four fields are the filter for the enumeration below: tag, channels, rate and bits. For
  // PCM the depth is fixed at 16 bits, the format the streams here use.
  format->wFormatTag = context.FindPcm ? kTagPcm : wanted.wFormatTag;
  format->nChannels = wanted.nChannels;
  format->nSamplesPerSec = wanted.nSamplesPerSec;
  format->wBitsPerSample = context.FindPcm ? 16 : wanted.wBitsPerSample;
  ACMFORMATDETAILSA details{};
  details.cbStruct = sizeof details;
  details.dwFormatTag = format->wFormatTag;
  details.pwfx = format;
  details.cbwfx = size;
  acmFormatEnumA(search->Driver, &details, &OnFormat, data,
                 ACM_FORMATENUMF_WFORMATTAG | ACM_FORMATENUMF_NCHANNELS |
                     ACM_FORMATENUMF_NSAMPLESPERSEC | ACM_FORMATENUMF_WBITSPERSAMPLE);
  if (!search->Found)
    return TRUE;
  context.TagDetails = *tag;
  return FALSE;
}

// Passes over disabled drivers and those that neither encode nor convert. The driver is closed
// again whatever the result; only its id is kept, and TStream opens it anew.
BOOL CALLBACK OnDriver(HACMDRIVERID id, DWORD_PTR data, DWORD) {
  auto* search = reinterpret_cast<TSearch*>(data);
  ACMDRIVERDETAILSA details{};
  details.cbStruct = sizeof details;
  if (acmDriverDetailsA(id, &details, 0) != 0)
    return TRUE;
  if ((details.fdwSupport & ACMDRIVERDETAILS_SUPPORTF_DISABLED) ||
      !(details.fdwSupport &
        (ACMDRIVERDETAILS_SUPPORTF_CODEC | ACMDRIVERDETAILS_SUPPORTF_CONVERTER)))
    return TRUE;
  if (acmDriverOpen(&search->Driver, id, 0) != 0)
    return TRUE;
  ACMFORMATTAGDETAILSA tag{};
  tag.cbStruct = sizeof tag;
  acmFormatTagEnumA(search->Driver, &tag, &OnFormatTag, data, 0);
  acmDriverClose(search->Driver, 0);
  search->Driver = nullptr;
  if (!search->Found)
    return TRUE;
  search->Context->DriverId = id;
  return FALSE;
}

// Clears the previous result first, so a failed search leaves no old driver or format behind. The
// callbacks report through the TSearch on this stack frame, which is valid because acmDriverEnum
// returns only after the last callback.
bool Search(TAcmContext& context) {
  if (context.Wanted == nullptr)
    return false;
  context.DriverId = nullptr;
  FreeAcmFormat(context.Found);
  context.Found = nullptr;
  TSearch search;
  search.Context = &context;
  acmDriverEnum(&OnDriver, reinterpret_cast<DWORD_PTR>(&search), 0);
  return search.Found && context.DriverId != nullptr;
}

// Owned here, with null for no choice yet. GetCodecSetting hands out this very pointer, so it is
// valid only until the setting is replaced, loaded or saved.
WAVEFORMATEX* g_codecSetting = nullptr;

[[noreturn]] void Raise(int position) {
  RaiseAudioText(position);
}

// The stream of one conversion, closed whatever happens.
struct TStream {
  HACMDRIVER Driver = nullptr;
  HACMSTREAM Stream = nullptr;
  ACMSTREAMHEADER Header{};
  bool Prepared = false;
  std::vector<std::uint8_t> Source;
  std::vector<std::uint8_t> Target;
  ~TStream() {
    // Unpreparing needs the buffer lengths given at preparation, and Convert has since lowered
    // cbSrcLength to its last input. Then the stream closes before the driver it runs on.
    if (Prepared) {
      Header.cbSrcLength = static_cast<DWORD>(Source.size());
      Header.cbDstLength = static_cast<DWORD>(Target.size());
      acmStreamUnprepareHeader(Stream, &Header, 0);
    }
    if (Stream != nullptr)
      acmStreamClose(Stream, 0);
    if (Driver != nullptr)
      acmDriverClose(Driver, 0);
  }
  // If a step raises, the destructor closes whatever was opened by then.
  void Open(HACMDRIVERID id, WAVEFORMATEX const& from, WAVEFORMATEX const& to, int failure) {
    if (acmDriverOpen(&Driver, id, 0) != 0)
      Raise(failure);
    auto* source = const_cast<WAVEFORMATEX*>(&from);
    auto* target = const_cast<WAVEFORMATEX*>(&to);
    // A query opens nothing and shows whether the driver can do this conversion at all, so that
    // case gets its own message.
    if (acmStreamOpen(nullptr, Driver, source, target, nullptr, 0, 0, ACM_STREAMOPENF_QUERY) != 0)
      Raise(kTextAcmUnsupported);
    // The non-realtime flag also admits conversions that are too slow for live playback, which
    // does not matter for files.
    if (acmStreamOpen(&Stream, Driver, source, target, nullptr, 0, 0,
                      ACM_STREAMOPENF_NONREALTIME) != 0)
      Raise(failure);
  }
  // With the source flag this gives the output size for so many input bytes, with the destination
  // flag the input size for so much output. A failure gives 0, which callers must handle.
  DWORD Size(DWORD bytes, DWORD flags) {
    DWORD out = 0;
    if (acmStreamSize(Stream, bytes, &out, flags) != 0)
      return 0;
    return out;
  }
  // The header keeps raw pointers into both vectors, so they must not be resized after this call.
  void Prepare(std::size_t source, std::size_t target, int failure) {
    Source.assign(source, 0);
    Target.assign(target, 0);
    Header.cbStruct = sizeof Header;
    Header.pbSrc = Source.data();
    Header.cbSrcLength = static_cast<DWORD>(source);
    Header.pbDst = Target.data();
    Header.cbDstLength = static_cast<DWORD>(target);
    if (acmStreamPrepareHeader(Stream, &Header, 0) != 0)
      Raise(failure);
    Prepared = true;
  }
  // Converts the first bytes of Source; the output is Target's first
  // Header.cbDstLengthUsed bytes, and the unconsumed input moves to the front.
  std::size_t Convert(std::size_t bytes, DWORD flags, int failure) {
    // Only this many bytes at the front are valid input; the buffer itself may be larger.
    Header.cbSrcLength = static_cast<DWORD>(bytes);
    Header.cbSrcLengthUsed = 0;
    Header.cbDstLengthUsed = 0;
    if (acmStreamConvert(Stream, &Header, flags) != 0)
      Raise(failure);
    // With 1000 bytes given and 960 consumed, the last 40 move to the front and 40 is returned.
    // The caller adds its next input behind them.
    std::size_t const used = std::min<std::size_t>(Header.cbSrcLengthUsed, bytes);
    std::memmove(Source.data(), Source.data() + used, bytes - used);
    return bytes - used;
  }
};

} // namespace

// Overwrites the context without freeing what it held, so a used context has to go through
// FreeAcmContext first.
void InitAcmContext(TAcmContext& context, WAVEFORMATEX const* wanted, bool findPcm) {
  context = TAcmContext();
  context.Wanted = CloneWaveFormat(wanted);
  context.FindPcm = findPcm;
}

// The pointer inside FormatDetails refers to Found and is not freed separately. After the reset a
// second call does no harm.
void FreeAcmContext(TAcmContext& context) {
  FreeAcmFormat(context.Wanted);
  FreeAcmFormat(context.Found);
  context = TAcmContext();
}

void FreeAcmFormat(WAVEFORMATEX* format) {
  std::free(format);
}

// Always 16 bits: stereo at 44100 Hz gives blocks of 4 bytes and 176400 bytes a second.
WAVEFORMATEX MakePcmFormat(TSamplePattern const& pattern) {
  WAVEFORMATEX format{};
  format.wFormatTag = kTagPcm;
  format.nChannels = static_cast<WORD>(pattern.GetChannelCount());
  format.nSamplesPerSec = static_cast<DWORD>(pattern.SampleRate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(format.nChannels * 2);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  format.cbSize = 0;
  return format;
}

// In the Layer-3 record wID takes 2 bytes and fdwFlags 4, so nBlockSize sits 6 bytes behind the
// fixed part. Without the full 12 extra bytes the general block alignment is used.
std::uint32_t CompressedBlockBytes(WAVEFORMATEX const& format) {
  // The Layer-3 record: wID, fdwFlags, nBlockSize, nFramesPerBlock, nCodecDelay.
  if (format.wFormatTag == kTagMpegLayer3 && format.cbSize >= 12)
    return ReadLE16(reinterpret_cast<std::uint8_t const*>(&format) + kWaveFormatBytes + 6);
  return format.nBlockAlign;
}

// Behind nBlockSize and nFramesPerBlock the delay sits at byte 10. It counts sample frames, which
// the decoder turns into bytes to skip; other formats give 0.
std::uint32_t CodecDelayFrames(WAVEFORMATEX const& format) {
  if (format.wFormatTag == kTagMpegLayer3 && format.cbSize >= 12)
    return ReadLE16(reinterpret_cast<std::uint8_t const*>(&format) + kWaveFormatBytes + 10);
  return 0;
}

// On success the caller's old format is freed and replaced by a clone of the found one, so *format
// must be null or a format that FreeAcmFormat may release. On failure it stays as it was.
bool FindAcmDriverForFormat(TAcmContext& context, WAVEFORMATEX** format) {
  if (!Search(context))
    return false;
  if (format != nullptr && context.Found != nullptr) {
    FreeAcmFormat(*format);
    *format = CloneWaveFormat(context.Found);
  }
  return true;
}

bool IsAcmFormatSupported(TAcmContext& context) {
  return Search(context);
}

// A .wav name always gives a wave file, whatever the codec. Other names follow the tag, so
// "song.mp3" with a Layer-3 format becomes a bare MP3 stream, and any tag other than the two MPEG
// ones falls back to wave.
int CompressedFileType(TFileName const& name, WAVEFORMATEX const& format) {
  TString<unsigned short> const title = name.GetTitle(true);
  unsigned short const* dot = nullptr;
  for (unsigned short const* p = title.c_str(); *p; ++p)
    if (*p == '.')
      dot = p;
  // The bit 0x20 makes ASCII letters lower case. The tests run from left to right and stop at the
  // first mismatch, so a short extension is not read past its closing zero.
  bool const wav = dot != nullptr && (dot[1] | 0x20) == 'w' && (dot[2] | 0x20) == 'a' &&
                   (dot[3] | 0x20) == 'v' && dot[4] == 0;
  if (!wav && format.wFormatTag == kTagMpeg)
    return kTypeMp2;
  if (!wav && format.wFormatTag == kTagMpegLayer3)
    return kTypeMp3;
  return kTypeWave;
}

// ---------------------------------------------------------------------------
// Encoding.

namespace {

// A WAV file gets "fmt " with the whole format, "fact" and "data" from the
// chunk writer; the sizes, at the offsets given back, are patched at the end.
void WriteCompressedWaveHeader(TFileName const& written, TSamplePattern const& pattern,
                               WAVEFORMATEX* compressed, std::int32_t& sizeField,
                               std::int32_t& factField) {
  TDoubleList chunks(true);
  auto* fact = new TAudioChunk;
  std::memcpy(fact->Id, "fact", 4);
  // Four zero bytes keep the place of the frame count, which is known to the header only as an
  // offset until PatchWaveSizes gets the length.
  fact->Size = 4;
  fact->Reserved = 1;
  fact->Data = static_cast<std::uint8_t*>(std::calloc(4, 1));
  chunks.Append(fact);
  if (fact->Data == nullptr)
    Raise(kTextAcmEncodingFailed);
  std::int64_t size = 0;
  BuildWaveHeaderChunks(written, pattern, &chunks, &size, &sizeField, compressed, nullptr,
                        &factField);
}

} // namespace

bool SaveCompressedWave(TWave& wave, TFileName const& name, TWaveFileEncodingOptions const& options,
                        bool showErrors) {
  if (!wave.CanModify(showErrors) || options.Format == nullptr)
    return false;
  // WMA options are a derived type with their own exporter, so they leave before any search for a
  // codec.
  if (auto const* wma = dynamic_cast<TWmaEncodingOptions const*>(&options))
    return ExportWma(wave, name, *wma, nullptr, nullptr);
  TAcmContext context;
  InitAcmContext(context, options.Format, false);
  struct TFree {
    TAcmContext& Context;
    ~TFree() { FreeAcmContext(Context); }
  } free{context};
  WAVEFORMATEX* compressed = CloneWaveFormat(options.Format);
  struct TFreeFormat {
    // A reference to the pointer, because FindAcmDriverForFormat may free the clone and put
    // another in its place; the latest one must be released.
    WAVEFORMATEX*& Format;
    ~TFreeFormat() { FreeAcmFormat(Format); }
  } freeFormat{compressed};
  if (!FindAcmDriverForFormat(context, &compressed)) {
    if (showErrors)
      WarnAudioUser(ProgramText(kTextAcmNoCodec));
    return false;
  }
  int const channels = wave.GetChannelCount() == 2 ? 2 : 1;
  TSamplePattern pattern = wave;
  pattern.Channels.SetChannelCount(channels);
  WAVEFORMATEX const pcm = MakePcmFormat(pattern);
  int const type = CompressedFileType(name, *compressed);
  TFileName const written = WriteNameBeside(name);
  bool cancelled = false;
  try {
    TStream stream;
    stream.Open(context.DriverId, pcm, *compressed, kTextAcmEncodingFailed);
    // At least 1, since the sizes below are divided by it.
    DWORD const block = std::max<DWORD>(CompressedBlockBytes(*compressed), 1);
    DWORD source = 0;
    // Some codecs give no source size for a single block, so growing multiples are tried until one
    // is answered or 96000 bytes are passed.
    if (block > 4)
      for (DWORD size = block; size <= 96000 && source == 0; size += block)
        source = stream.Size(size, ACM_STREAMSIZEF_DESTINATION);
    source = std::max<DWORD>(source, 65536);
    DWORD output = stream.Size(source, ACM_STREAMSIZEF_SOURCE);
    if (output == 0)
      output = 65536;
    // Rounds down to whole codec blocks but keeps at least one: 10000 bytes with blocks of 1152
    // become 8 * 1152 = 9216.
    output = output >= block ? output / block * block : block;
    // The PCM needed for that output, cut to whole frames. Zero would mean a buffer that can never
    // be filled, hence the error.
    DWORD const pcmBlock =
        stream.Size(output, ACM_STREAMSIZEF_DESTINATION) / pcm.nBlockAlign * pcm.nBlockAlign;
    if (pcmBlock == 0)
      Raise(kTextAcmEncodingFailed);
    // Asked again in the other direction, as the driver may want more room for this input than the
    // output size it was derived from.
    DWORD const outputRoom = std::max<DWORD>(stream.Size(pcmBlock, ACM_STREAMSIZEF_SOURCE), output);
    stream.Prepare(pcmBlock, outputRoom, kTextAcmEncodingFailed);
    long const blockFrames = static_cast<long>(pcmBlock / pcm.nBlockAlign);
    long const codecFrames =
        static_cast<long>(stream.Size(block, ACM_STREAMSIZEF_DESTINATION) / pcm.nBlockAlign);
    std::int64_t const length = wave.GetLength();
    // The channel mask has one bit per channel: 3 takes both, 1 only the first.
    TSampleCollector collector(wave, channels == 2 ? 3u : 1u, kSfFloat32LE);
    collector.AddRange(0, length);
    std::vector<std::vector<float>> floats(2, std::vector<float>(std::size_t(blockFrames)));
    float* pointers[2] = {floats[0].data(), floats[1].data()};
    std::int32_t sizeField = 0;
    std::int32_t factField = 0;
    if (type == kTypeWave)
      WriteCompressedWaveHeader(written, pattern, compressed, sizeField, factField);
    // For a wave file the header is already on disk, so the file is opened again for reading and
    // writing instead of being started afresh.
    TFile file(written, type == kTypeWave ? TFile::OF_ReadWrite | TFile::OF_ShareNone : 0x118);
    // Until UnsetDeleteOnClose below, leaving the block in any way removes the unfinished file.
    file.SetDeleteOnClose();
    // The data begins right after the chunk's 4-byte size field.
    if (type == kTypeWave)
      file.Seek(sizeField + 4, TFile::SO_Begin, true);
    std::uint32_t dataBytes = 0;
    // Tells whether the last conversion gave any output; the loop that empties the codec relies on
    // this to know when to stop.
    auto append = [&](void) {
      DWORD const used = stream.Header.cbDstLengthUsed;
      if (used == 0)
        return false;
      file.Write(stream.Target.data(), used, false);
      dataBytes += used;
      return true;
    };
    std::size_t pending = 0;
    bool ended = false;
    TAudioProgress bar(length, kTextAcmEncoding);
    std::int64_t done = 0;
    while (!ended) {
      // Input the codec left over still occupies the front of the buffer and reduces the room for
      // new frames.
      long const room = static_cast<long>((pcmBlock - pending) / pcm.nBlockAlign);
      long filled = 0;
      // The collector may deliver less than asked, so reading goes on until the room is full; only
      // a result of zero or less means the end.
      while (filled < room) {
        float* at[2] = {pointers[0] + filled, pointers[1] + filled};
        long const got = collector.ReadOrThrow(at, room - filled);
        if (got <= 0) {
          ended = true;
          break;
        }
        filled += got;
      }
      done += filled;
      if (!bar.Notify(done)) {
        // Set before the exception is raised, so the handler can tell a cancel from an error and
        // stays quiet.
        cancelled = true;
        RaiseSilent();
      }
      // With 1152 frames to a codec block, a last fill of 3000 frames grows to 3 * 1152 = 3456,
      // but never beyond the room in the buffer.
      if (ended && filled > 0 && blockFrames > 0 && codecFrames > 0 && filled % codecFrames != 0) {
        // The last codec block is filled up with silence rather than lost.
        long const padded = std::min(room, (filled / codecFrames + 1) * codecFrames);
        for (int c = 0; c < channels; ++c)
          std::fill(pointers[c] + filled, pointers[c] + padded, 0.0f);
        filled = padded;
      }
      ConvertSamplesFromFloat(pointers, 0, channels, filled, stream.Source.data() + pending, 0,
                              kSfInt16LE);
      std::size_t const bytes = pending + std::size_t(filled) * pcm.nBlockAlign;
      // Block alignment makes the codec take only whole blocks and leave the rest for the next
      // round. The end flag goes with the last input.
      DWORD const flags = ended ? ACM_STREAMCONVERTF_END | ACM_STREAMCONVERTF_BLOCKALIGN
                                : ACM_STREAMCONVERTF_BLOCKALIGN;
      pending = stream.Convert(bytes, flags, kTextAcmEncodingFailed);
      append();
    }
    // The codec may still hold output after the last input. It is asked until a call gives
    // nothing, at most 10 times, so a driver that never stops cannot hang the save.
    for (int i = 0; i < 10; ++i) {
      pending = stream.Convert(pending, ACM_STREAMCONVERTF_END, kTextAcmEncodingFailed);
      if (!append())
        break;
    }
    if (type == kTypeWave) {
      // RIFF chunks are padded to an even length, but the pad byte is not part of the chunk's
      // size, so dataBytes stays as it is.
      if (dataBytes & 1)
        file.Write(static_cast<unsigned char>(0));
      // The frame count is the document's own length, without the silence that filled up the last
      // block.
      PatchWaveSizes(file, sizeField, factField, dataBytes, length);
    }
    // Waiting comes before the delete flag is cleared, so an error in the delayed writing still
    // drops the file.
    file.WaitEndOfCacheWriting();
    file.UnsetDeleteOnClose();
  } catch (AException const& error) {
    // The header may have been written before the TFile object existed, so delete-on-close alone
    // would not cover every failure.
    TFile::Delete(written, false, true);
    if (showErrors && !cancelled)
      WarnAudioUser(error.why().IsEmpty() ? ProgramText(kTextAcmEncodingFailed)
                                          : error.why().c_str());
    return false;
  }
  try {
    PutWrittenInPlace(written, name);
    // The document's own file was written over: no peak file of its own
    // may describe the compressed one.
    TFile::Delete(PeakFileNameOf(name), false, true);
  } catch (AException const& error) {
    TFile::Delete(written, false, true);
    if (showErrors)
      WarnSaveFailure(error, kTextWriterFailed);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Decoding.

namespace {

struct TFileReader {
  TFileName Name;
  std::int64_t Offset;
  std::unique_ptr<TFile> File;
};

// Follows the rule that DecodeCompressedWave expects of any reader: a size of -1 opens the input
// and goes to its start, -2 closes it, and other sizes read. The result is the number of bytes, or
// -1 on failure.
long ReadFromFile(void* data, void* buffer, long size) {
  auto* reader = static_cast<TFileReader*>(data);
  if (size == -1) {
    reader->File.reset(new TFile(reader->Name, TFile::OF_Read | TFile::OF_ShareRead | 0x20000000));
    reader->File->Seek(static_cast<long>(reader->Offset), TFile::SO_Begin, true);
    return 0;
  }
  if (size == -2) {
    reader->File.reset();
    return 0;
  }
  long got = 0;
  if (!reader->File->ReadData(buffer, size, false, &got))
    return -1;
  return got;
}

// Pulls decoded PCM out of the stream for the writer.
struct TDecoder {
  TStream Stream;
  TCompressedReader Read;
  void* ReadData;
  // Compressed bytes not yet read from the input; zero or less switches Step to emptying the
  // codec.
  std::int64_t Remaining;
  // Bytes waiting at the front of the stream's source buffer: leftovers from the last conversion
  // and what was read since.
  std::size_t Filled = 0;
  std::size_t InputRoom = 0;
  int EndCalls = 0;
  bool First = true;
  std::size_t Skip = 0;
  std::size_t FrameBytes = 0;
  // Decoded bytes not yet handed to the writer. Codec output and the writer's requests differ in
  // size, so this queue stands between them.
  std::deque<std::uint8_t> Output;
  bool Failed = false;
  bool Done = false;
  bool Report = true;
  std::int64_t Size = 0;
  TAudioProgress* Progress = nullptr;

  // One conversion; false when nothing more can come.
  bool Step() {
    if (Remaining > 0 && Filled < InputRoom) {
      long const want = static_cast<long>(std::min<std::int64_t>(Remaining, InputRoom - Filled));
      long const got = Read(ReadData, Stream.Source.data() + Filled, want);
      if (got < 0) {
        Failed = true;
        return false;
      }
      // Input that ends earlier than its stated size is treated as a normal end, and the codec is
      // then emptied.
      if (got == 0)
        Remaining = 0;
      Filled += std::size_t(got);
      Remaining -= got;
    }
    DWORD flags = ACM_STREAMCONVERTF_BLOCKALIGN;
    if (Remaining <= 0) {
      // After the input ends, the first call still asks for whole blocks and the later ones take
      // whatever is left. Ten calls are the limit, against a codec that never reports itself
      // empty.
      if (EndCalls >= 10)
        return false;
      flags = EndCalls == 0 ? ACM_STREAMCONVERTF_END | ACM_STREAMCONVERTF_BLOCKALIGN
                            : ACM_STREAMCONVERTF_END;
      ++EndCalls;
    }
    Filled = Stream.Convert(Filled, flags, kTextAcmDecodingFailed);
    DWORD const used = Stream.Header.cbDstLengthUsed;
    // The codec delay is cut from the start, across several conversions if need be: a delay of
    // 1393 stereo frames is 5572 bytes, so a first output of 4608 is dropped whole and 964 bytes
    // come off the next.
    std::size_t start = std::min<std::size_t>(Skip, used);
    Skip -= start;
    Output.insert(Output.end(), Stream.Target.begin() + long(start), Stream.Target.begin() + used);
    if (Remaining <= 0 && used == 0 && Stream.Header.cbSrcLengthUsed == 0)
      return false;
    return true;
  }
};

// The writer's source: gives the number of frames delivered, 0 at the end and -1 on failure or
// cancel. Exceptions are reported and stopped here instead of passing through the writer.
std::int32_t PullDecoded(void* data, void* buffer, std::int32_t frames) {
  auto* decoder = static_cast<TDecoder*>(data);
  std::size_t const want = std::size_t(frames) * decoder->FrameBytes;
  try {
    while (!decoder->Done && decoder->Output.size() < want)
      if (!decoder->Step())
        decoder->Done = true;
    // A cancel is no failure to report.
    if (decoder->Progress != nullptr &&
        !decoder->Progress->Notify(decoder->Size - decoder->Remaining)) {
      decoder->Failed = true;
      return -1;
    }
  } catch (AException const& error) {
    decoder->Failed = true;
    if (decoder->Report)
      WarnAudioUser(error.why().IsEmpty() ? ProgramText(kTextAcmDecodingFailed)
                                          : error.why().c_str());
    return -1;
  }
  if (decoder->Failed)
    return -1;
  // Only whole frames are delivered: 10 bytes with 4 to a frame give 2 frames, and the other 2
  // bytes wait for more output.
  std::size_t const whole =
      std::min(want, decoder->Output.size() / decoder->FrameBytes * decoder->FrameBytes);
  std::copy(decoder->Output.begin(), decoder->Output.begin() + long(whole),
            static_cast<std::uint8_t*>(buffer));
  decoder->Output.erase(decoder->Output.begin(), decoder->Output.begin() + long(whole));
  return static_cast<std::int32_t>(whole / decoder->FrameBytes);
}

} // namespace

TAudioFile* DecodeCompressedWave(TFileName const& name, std::int64_t dataOffset,
                                 std::int64_t dataSize, WAVEFORMATEX const& format,
                                 TCompressedReader reader, void* readerData, bool report) {
  TFileReader fileReader{name, dataOffset, nullptr};
  if (reader == nullptr) {
    // Without a reader from the caller the file itself is read from dataOffset. The reader's state
    // is on this stack frame, which is enough since decoding ends before the function returns.
    reader = &ReadFromFile;
    readerData = &fileReader;
  }
  TAcmContext context;
  // The search goes for a driver that knows the compressed tag and offers 16-bit PCM with the same
  // channels and rate.
  InitAcmContext(context, &format, true);
  struct TFree {
    TAcmContext& Context;
    ~TFree() { FreeAcmContext(Context); }
  } free{context};
  TSamplePattern pattern(kSfInt16LE, format.nChannels, true,
                         static_cast<int>(format.nSamplesPerSec));
  WAVEFORMATEX const pcm = MakePcmFormat(pattern);
  TAudioFile* result = nullptr;
  bool started = false;
  try {
    if (format.nChannels < 1 || format.nChannels > 2 || !FindAcmDriverForFormat(context, nullptr))
      RaiseAudioTextWithName(kTextAudioUnsupported, name);
    TDecoder decoder{};
    decoder.Read = reader;
    decoder.ReadData = readerData;
    decoder.Remaining = dataSize;
    decoder.FrameBytes = pcm.nBlockAlign;
    decoder.Report = report;
    decoder.Skip = std::size_t(CodecDelayFrames(format)) * pcm.nBlockAlign;
    decoder.Stream.Open(context.DriverId, format, pcm, kTextAcmDecodingFailed);
    DWORD const block = std::max<DWORD>(CompressedBlockBytes(format), 1);
    // Asks how much compressed input makes about 64 KB of PCM.
    DWORD input = decoder.Stream.Size(65536, ACM_STREAMSIZEF_DESTINATION);
    if (input == 0)
      input = 65536;
    // Rounds up to whole blocks so the codec always sees complete ones: 5000 bytes with blocks of
    // 417 become 12 * 417 = 5004.
    input = input > block ? (input + block - 1) / block * block : block;
    DWORD const output = decoder.Stream.Size(input, ACM_STREAMSIZEF_SOURCE);
    if (output == 0)
      Raise(kTextAcmDecodingFailed);
    decoder.Stream.Prepare(input, output, kTextAcmDecodingFailed);
    decoder.InputRoom = input;
    decoder.Size = dataSize;
    TAudioProgress bar(dataSize, kTextAcmDecoding);
    decoder.Progress = &bar;
    reader(readerData, nullptr, -1);
    // Set only once the reader has opened, so the handler closes just what was really opened, and
    // never twice.
    started = true;
    result = DecodeToAudioFile(pattern, &PullDecoded, &decoder, nullptr, kTypeWave);
    reader(readerData, nullptr, -2);
    started = false;
    // A failure noted in the decoder was already dealt with there, and a cancel needs no message.
    // Only a null result without that flag is an error of the writing side that still has to be
    // raised.
    if (result == nullptr && !decoder.Failed)
      Raise(kTextAcmDecodingFailed);
  } catch (AException const& error) {
    if (started)
      reader(readerData, nullptr, -2);
    if (report)
      WarnAudioUser(error.why().IsEmpty() ? ProgramText(kTextAcmDecodingFailed)
                                          : error.why().c_str());
    return nullptr;
  }
  return result;
}

// ---------------------------------------------------------------------------
// The chooser and the setting.

namespace {

struct THookData {
  std::uint16_t Filter;
};

// Called by the chooser for its own messages. The filter arrives with WM_INITDIALOG and is kept in
// the dialog's DWLP_USER slot, because the later verify messages do not carry it.
UINT CALLBACK ChooserHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto const* choose = reinterpret_cast<ACMFORMATCHOOSEA const*>(lParam);
    SetWindowLongPtrA(window, DWLP_USER, static_cast<LONG_PTR>(choose->lCustData));
    return TRUE;
  }
  if (message == MM_ACM_FORMATCHOOSE &&
      (wParam == FORMATCHOOSE_FORMATTAG_VERIFY || wParam == FORMATCHOOSE_CUSTOM_VERIFY ||
       wParam == FORMATCHOOSE_FORMAT_VERIFY)) {
    std::uint16_t const filter = static_cast<std::uint16_t>(GetWindowLongPtrA(window, DWLP_USER));
    std::uint32_t tag = 0;
    // For a tag, lParam is the tag itself; for the other two messages it points to a format, which
    // may be null.
    if (wParam == FORMATCHOOSE_FORMATTAG_VERIFY)
      tag = static_cast<std::uint32_t>(lParam);
    else if (lParam != 0)
      tag = reinterpret_cast<WAVEFORMATEX const*>(lParam)->wFormatTag;
    else
      return FALSE;
    // PCM is always refused, as it is not a compressed format. A filter of 0 admits every other
    // tag.
    bool const refused = tag == kTagPcm || (filter != 0 && tag != filter);
    // A dialog procedure gives its answer in DWLP_MSGRESULT; the returned TRUE only says that the
    // message was handled.
    SetWindowLongPtrA(window, DWLP_MSGRESULT, refused ? FALSE : TRUE);
    return TRUE;
  }
  return FALSE;
}

// The name the manager gives a format tag ("" when none).
std::string TagName(std::uint16_t tag) {
  ACMFORMATTAGDETAILSA details{};
  details.cbStruct = sizeof details;
  details.dwFormatTag = tag;
  if (acmFormatTagDetailsA(nullptr, &details, ACM_FORMATTAGDETAILSF_FORMATTAG) != 0)
    return std::string();
  return details.szFormatTag;
}

// While it lives, the chooser dialog of the title that this thread opens
// has PCM (and, with a filter, every other tag) taken out of its tag list.
class TTagListFilter {
public:
  // The dialog's list holds names and not tags, so the tags are turned into names once here for
  // comparison. An empty Kept means no filter.
  TTagListFilter(char const* title, std::uint16_t filter)
      : Title(title), Refused(TagName(kTagPcm)), Kept(filter != 0 ? TagName(filter) : "") {
    Previous = Current;
    Current = this;
    // This kind of hook runs after the window has handled the message, so on WM_INITDIALOG the tag
    // list is already filled. It covers the current thread only.
    Hook = SetWindowsHookExA(WH_CALLWNDPROCRET, &OnMessage, nullptr, GetCurrentThreadId());
  }
  ~TTagListFilter() {
    if (Hook != nullptr)
      UnhookWindowsHookEx(Hook);
    // Filters may nest, and each puts back the one before it, so they have to end in the reverse
    // order of their making.
    Current = Previous;
  }
  TTagListFilter(TTagListFilter const&) = delete;
  TTagListFilter& operator=(TTagListFilter const&) = delete;

private:
  static LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam) {
    // A hook procedure gets no user data, so the filter is found through the static Current.
    TTagListFilter* const self = Current;
    if (code == HC_ACTION && self != nullptr) {
      auto const* message = reinterpret_cast<CWPRETSTRUCT const*>(lParam);
      if (message->message == WM_INITDIALOG)
        self->Filter(message->hwnd);
    }
    return CallNextHookEx(self != nullptr ? self->Hook : nullptr, code, wParam, lParam);
  }
  void Filter(HWND dialog) {
    // The first dialog this thread starts during the call is the chooser;
    // a chooser that left out the title gets it here.
    if (Done)
      return;
    Done = true;
    char text[256] = {};
    GetWindowTextA(dialog, text, sizeof text);
    if (Title != text)
      SetWindowTextA(dialog, Title.c_str());
    HWND const combo = GetDlgItem(dialog, IDD_ACMFORMATCHOOSE_CMB_FORMATTAG);
    if (combo == nullptr)
      return;
    LRESULT const selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    bool removedSelected = false;
    // Goes from the last entry to the first, so a deletion does not shift the entries still to be
    // visited and i can be compared with the original selection.
    for (LRESULT i = SendMessageA(combo, CB_GETCOUNT, 0, 0) - 1; i >= 0; --i) {
      char item[256] = {};
      SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(item));
      if (item == Refused || (!Kept.empty() && item != Kept)) {
        SendMessageA(combo, CB_DELETESTRING, WPARAM(i), 0);
        removedSelected = removedSelected || i == selected;
      }
    }
    // CB_SETCURSEL sends no notification, so the selection change is sent by hand; otherwise the
    // dialog would go on showing the formats of the removed tag.
    if (removedSelected || SendMessageA(combo, CB_GETCURSEL, 0, 0) < 0) {
      SendMessageA(combo, CB_SETCURSEL, 0, 0);
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                   LPARAM(combo));
    }
  }

  std::string Title;
  std::string Refused;
  std::string Kept;
  HHOOK Hook = nullptr;
  bool Done = false;
  TTagListFilter* Previous = nullptr;
  static TTagListFilter* Current;
};
TTagListFilter* TTagListFilter::Current = nullptr;

} // namespace

// The result is a clone that the caller owns, and the setting keeps a clone of its own. Null
// stands for a cancel, for an error and for a choice that no installed driver lists.
WAVEFORMATEX* ChooseAcmFormat(HWND owner, TSamplePattern const& pattern, bool inputOnly,
                              std::uint16_t tagFilter) {
  WAVEFORMATEX const* const start = g_codecSetting;
  WAVEFORMATEX pcm = MakePcmFormat(pattern);
  DWORD size = 0;
  if (acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &size) != 0 || size == 0) {
    WarnAudioUser(ProgramText(kTextAcmNoChooser));
    return nullptr;
  }
  // The stored format may be longer than the largest one the installed drivers report, for
  // instance after a codec was removed, and it is copied in whole below.
  if (start != nullptr)
    size = std::max<DWORD>(size, static_cast<DWORD>(FormatBytes(*start)));
  std::vector<std::uint8_t> buffer(size, 0);
  if (start != nullptr)
    std::memcpy(buffer.data(), start, FormatBytes(*start));
  char title[256];
  lstrcpynA(title, ProgramText(kTextAcmChooserTitle), sizeof title);
  std::vector<char> formatName(999 + 1, 0);
  ACMFORMATCHOOSEA choose{};
  choose.cbStruct = sizeof choose;
  choose.fdwStyle = ACMFORMATCHOOSE_STYLEF_SHOWHELP | ACMFORMATCHOOSE_STYLEF_ENABLEHOOK |
                    (start != nullptr ? ACMFORMATCHOOSE_STYLEF_INITTOWFXSTRUCT : 0);
  choose.hwndOwner = owner;
  choose.pwfx = reinterpret_cast<WAVEFORMATEX*>(buffer.data());
  choose.cbwfx = size;
  choose.pszTitle = title;
  choose.pszName = formatName.data();
  choose.cchName = 999;
  if (inputOnly) {
    // Limits the list to formats that this PCM format can be converted into.
    choose.fdwEnum = ACM_FORMATENUMF_INPUT;
    choose.pwfxEnum = &pcm;
  }
  choose.lCustData = tagFilter;
  choose.pfnHook = &ChooserHook;
  MMRESULT answer = acmFormatChooseA(&choose);
  if (answer == MMSYSERR_NOTSUPPORTED) {
    // A chooser without hooks (Wine's): its tag list loses the refused
    // tags as the dialog starts instead.
    choose.fdwStyle &= ~DWORD(ACMFORMATCHOOSE_STYLEF_ENABLEHOOK);
    choose.pfnHook = nullptr;
    TTagListFilter filter(title, tagFilter);
    answer = acmFormatChooseA(&choose);
  }
  // A cancel also gives a nonzero answer, so it ends here without a message and leaves the setting
  // alone.
  if (answer != 0)
    return nullptr;
  WAVEFORMATEX* chosen = CloneWaveFormat(choose.pwfx);
  TAcmContext context;
  InitAcmContext(context, chosen, false);
  // The search looks for the chosen format among the drivers' own and puts the clone it finds into
  // chosen, after freeing the earlier one.
  bool const found = FindAcmDriverForFormat(context, &chosen);
  FreeAcmContext(context);
  if (!found) {
    FreeAcmFormat(chosen);
    return nullptr;
  }
  SetCodecSetting(chosen);
  return chosen;
}

WAVEFORMATEX const* GetCodecSetting() {
  return g_codecSetting;
}

// The old setting is freed before the new one is cloned, so format must not point at the current
// setting or into it.
void SetCodecSetting(WAVEFORMATEX const* format) {
  FreeAcmFormat(g_codecSetting);
  g_codecSetting = CloneWaveFormat(format);
}

void LoadCodecSettings(TConfig& config) {
  FreeAcmFormat(g_codecSetting);
  g_codecSetting = nullptr;
  long const size = config.GetBinarySize("codec");
  // Only a value that holds its whole format (18 bytes and cbSize more) is
  // taken; anything else is ignored.
  if (size < long(kWaveFormatBytes) || size > 0x10000)
    return;
  std::vector<std::uint8_t> bytes(std::size_t(size), 0);
  if (config.GetBinary(bytes.data(), nullptr, static_cast<int>(size), "codec") != size)
    return;
  // The fixed part is 18 bytes with cbSize at byte 16. A stored Layer-3 format with cbSize 12
  // needs 30 bytes, and a value of 28 would be refused.
  std::size_t const needed =
      kWaveFormatBytes + (ReadLE16(&bytes[0]) == kTagPcm ? 0 : ReadLE16(&bytes[16]));
  if (needed > std::size_t(size))
    return;
  // Bytes behind the needed ones are dropped. The buffer is never smaller than the structure and
  // starts as zeros, so reading it as a WAVEFORMATEX stays within bounds.
  std::vector<std::uint8_t> whole(std::max(needed, sizeof(WAVEFORMATEX)), 0);
  std::memcpy(whole.data(), bytes.data(), needed);
  SetCodecSetting(reinterpret_cast<WAVEFORMATEX const*>(whole.data()));
}

// Also ends the setting's life: afterwards GetCodecSetting gives null. Without a setting nothing
// is written, and an earlier entry is not touched.
void SaveCodecSettings(TConfig& config) {
  if (g_codecSetting == nullptr)
    return;
  config.SetBinary(g_codecSetting, static_cast<int>(FormatBytes(*g_codecSetting)), "codec");
  FreeAcmFormat(g_codecSetting);
  g_codecSetting = nullptr;
}

namespace {
void LoadCodecEntry(TConfig& config, void*) {
  LoadCodecSettings(config);
}
void SaveCodecEntry(TConfig& config, int, void*) {
  SaveCodecSettings(config);
}
// Built during static initialisation, it connects the two functions above to the configuration
// under its name.
TAutoConfig const g_codecEntry("Codec", LoadCodecEntry, SaveCodecEntry, 0, nullptr);
} // namespace
