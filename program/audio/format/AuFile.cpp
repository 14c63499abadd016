/*
 * Reads, builds and patches the headers of .snd sound files, whose fields are big-endian. Reading
 * checks the first 24 bytes and fills the TAudioFile with format, channels, rate and frame count,
 * raising a text for a header it does not take. Writing builds a 32-byte header from a sample
 * pattern and returns the new file open behind it. RewriteAuDataSize later patches the size field
 * at SizeFieldPosition, once the number of sample bytes is known.
 */
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/ByteOrder.h"
#include "program/audio/format/HeaderFormats.h"

#include <cstring>
#include <memory>

void ReadAuHeader(TAudioFile& file, TFile& in, bool checkSize) {
  long const fileSize = in.GetSize();
  in.SeekStart(true);
  std::uint8_t h[24];
  ReadExact(in, h, 24);
  if (std::memcmp(h, ".snd", 4) != 0)
    RaiseAudioText(kTextAudioNotAu);
  file.SizeFieldPosition = 8;
  auto const offset = static_cast<std::int32_t>(ReadBE32(h + 4));
  auto const dataSize = static_cast<std::int32_t>(ReadBE32(h + 8));
  // The field is taken as signed, so 0xFFFFFFFF reads as -1 and is refused here, as is a size of 2
  // GB or more.
  if (dataSize < 0)
    RaiseAudioText(kTextAudioNoSampleData);
  // The offset must lie in the file even without the size check: the samples
  // would otherwise start beyond it.
  if (offset < 24 || offset > fileSize ||
      (checkSize && static_cast<std::int64_t>(fileSize) < std::int64_t(offset) + dataSize))
    RaiseAudioText(kTextAudioCorrupt);
  file.DataOffset = offset;
  auto const channels = static_cast<std::int32_t>(ReadBE32(h + 20));
  if (channels <= 0)
    RaiseAudioText(kTextAudioCorrupt);
  if (channels > 2)
    RaiseAudioText(kTextAudioAuUnsupported);
  file.Channels.SetChannelCount(channels);
  switch (ReadBE32(h + 12)) {
  case 1:
    file.Format.SetCode(kSfMuLaw8);
    break;
  case 3:
    file.Format.SetCode(kSfInt16BE);
    break;
  case 4:
    file.Format.SetCode(kSfInt24BE);
    break;
  default:
    RaiseAudioText(kTextAudioAuUnsupported);
  }
  auto const rate = static_cast<std::int32_t>(ReadBE32(h + 16));
  if (rate <= 0 || rate > kHighestSampleRate)
    RaiseAudioText(kTextAudioCorrupt);
  file.SampleRate = rate;
  file.TypeCode = kTypeAu;
  // Needs the channel count and format code set above, as they make the frame size: 4000 bytes of
  // 16-bit stereo give 1000 frames. A partial last frame is not counted.
  file.FrameCount = dataSize / file.GetFrameSize();
}

void ReadAuHeader(TAudioFile& file, TFileName const& name, bool checkSize) {
  TFile in(name, TFile::OF_Read | TFile::OF_ShareRead | TFile::OF_ShareWrite);
  ReadAuHeader(file, in, checkSize);
}

// On entry *size counts frames, on return the bytes of the whole file: 1000 frames of 16-bit
// stereo make 4000 data bytes and give 4032 back.
void BuildAuHeader(std::uint8_t header[32], TSamplePattern const& pattern, std::int64_t* size) {
  int const bytes = pattern.Format.GetBytesPerSample();
  if (bytes > 3 || bytes < 1)
    RaiseAudioText(kTextAudioAuUnsupported);
  std::int64_t const dataSize = *size * bytes * pattern.Channels.Count;
  std::memset(header, 0, 32);
  std::memcpy(header, ".snd", 4);
  WriteBE32(header + 4, 32);
  WriteBE32(header + 8, static_cast<std::uint32_t>(dataSize));
  // One-byte samples are always declared as mu-law.
  WriteBE32(header + 12, bytes == 1 ? 1 : bytes == 2 ? 3 : 4);
  WriteBE32(header + 16, static_cast<std::uint32_t>(pattern.SampleRate));
  WriteBE32(header + 20, static_cast<std::uint32_t>(pattern.Channels.Count));
  *size = dataSize + 32;
}

TFile* WriteAuHeader(TFileName const& name, TSamplePattern const& pattern, std::int64_t* size) {
  std::uint8_t header[32];
  BuildAuHeader(header, pattern, size);
  // Held here so that a failing write frees the file; after release the caller owns it.
  std::unique_ptr<TFile> file(new TFile(name, 0x118));
  file->Write(header, 32, false);
  return file.release();
}

void RewriteAuDataSize(TAudioFile& file, std::int64_t dataBytes) {
  if (file.DataFile == nullptr || file.SizeFieldPosition < 0)
    return;
  std::uint8_t field[4];
  WriteBE32(field, static_cast<std::uint32_t>(dataBytes));
  long const end = file.SizeFieldPosition + 4;
  // The start of the file up to the end of the size field, 12 bytes for a position of 8, is read
  // back and written again with just the four size bytes changed.
  std::vector<std::uint8_t> start(static_cast<std::size_t>(end), 0);
  file.DataFile->WaitEndOfCacheWriting();
  file.DataFile->Seek(0, TFile::SO_Begin, true);
  ReadExact(*file.DataFile, start.data(), end);
  std::memcpy(start.data() + file.SizeFieldPosition, field, 4);
  OverwriteFileStart(*file.DataFile, start.data(), end);
  file.FrameCount = static_cast<std::int32_t>(dataBytes / file.GetFrameSize());
}
