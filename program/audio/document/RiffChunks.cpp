/*
 * Builds, reads and patches the chunk headers of RIFF WAVE files. The builder produces all bytes
 * in front of the first sample, with the sizes computed from a known frame count. The reader walks
 * the chunks until it has both format and data, and fills the audio file's fields on the way. It
 * also notes where the samples and their size field lie, and the patching relies on those two
 * positions once the real data length is known.
 */
#include "program/audio/document/RiffChunks.h"

#include "foundation/files/TFile.h"
#include "program/audio/files/AudioFileTexts.h"
#include "program/audio/files/ByteOrder.h"
#include "program/audio/files/HeaderFormats.h"
#include "program/audio/files/TAudioFile.h"

#include <cstdlib>
#include <cstring>
#include <memory>

// Gives the size of a padding chunk after which the samples start on a multiple of c, counting 8
// bytes each for the headers of the padding and data chunks. At position 36 with 2 bytes and 2
// channels, c is 4096, r is 43 and the size 4044: 36 + 8 + 4044 + 8 = 4096. An odd sample size or
// channel count multiplies c, so 3-byte mono uses 12288. The result -1 means that the data header
// alone already ends on the boundary.
long WavePadSize(long position, int bytesPerSample, int channels) {
  long const c =
      4096L * (bytesPerSample % 2 == 1 ? bytesPerSample : 1) * (channels % 2 == 1 ? channels : 1);
  long const r = (position + c + 7) % c;
  if (r == c - 1)
    return -1;
  long size = c - (r + 9);
  // Too close to the boundary for a chunk header: pad to the one after.
  if (size < 0)
    size += c;
  return size;
}

std::vector<std::uint8_t> BuildWaveHeaderChunks(TSamplePattern const& pattern,
                                                std::int64_t frames) {
  int const bytes = pattern.Format.GetBytesPerSample();
  int const channels = pattern.Channels.Count;
  std::int64_t const data = frames * bytes * channels;
  bool const isFloat = (pattern.Format.Code & kSfFloat) != 0;
  // Float needs the extended record with its (empty) extra size.
  std::uint32_t const fmtSize = isFloat ? 18 : 16;
  std::vector<std::uint8_t> h(12 + 8 + fmtSize, 0);
  std::memcpy(&h[0], "RIFF", 4);
  std::memcpy(&h[8], "WAVE", 4);
  std::memcpy(&h[12], "fmt ", 4);
  WriteLE32(&h[16], fmtSize);
  WriteLE16(&h[20], isFloat ? 3 : 1);
  WriteLE16(&h[22], static_cast<std::uint16_t>(channels));
  WriteLE32(&h[24], static_cast<std::uint32_t>(pattern.SampleRate));
  WriteLE32(&h[28], static_cast<std::uint32_t>(pattern.SampleRate * bytes * channels));
  WriteLE16(&h[32], static_cast<std::uint16_t>(bytes * channels));
  WriteLE16(&h[34], static_cast<std::uint16_t>(isFloat ? 32 : pattern.Format.BitDepth));
  // One-byte samples are not padded. The padding must be sized before the data header is added,
  // because WavePadSize reckons that header in itself.
  if (AudioFileSettings().Pad && bytes > 1) {
    long const pad = WavePadSize(static_cast<long>(h.size()), bytes, channels);
    if (pad >= 0) {
      std::size_t const at = h.size();
      h.resize(at + 8 + static_cast<std::size_t>(pad), 0);
      std::memcpy(&h[at], "PAD ", 4);
      WriteLE32(&h[at + 4], static_cast<std::uint32_t>(pad));
    }
  }
  std::size_t const at = h.size();
  h.resize(at + 8, 0);
  std::memcpy(&h[at], "data", 4);
  WriteLE32(&h[at + 4], static_cast<std::uint32_t>(data));
  // The RIFF size leaves out its own first 8 bytes but counts the pad byte after odd data. With a
  // 44-byte header, 1001 data bytes give 36 + 1001 + 1 = 1038.
  WriteLE32(&h[4], static_cast<std::uint32_t>(h.size() - 8 + data + (data & 1)));
  return h;
}

void TAudioFile::ReadRiffChunks(TFileName const& name, WAVEFORMATEX** compressed) {
  std::unique_ptr<TFile> own;
  TFile* in = DataFile;
  if (in == nullptr) {
    // Opened only when the object has no open file, and closed again on every way out, exceptions
    // included.
    own.reset(new TFile(name, TFile::OF_Read | TFile::OF_ShareRead | TFile::OF_ShareWrite));
    in = own.get();
  }
  long const fileSize = in->GetSize();
  in->SeekStart(true);
  std::uint8_t head[12];
  ReadExact(*in, head, 12);
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    RaiseAudioText(kTextAudioCorrupt);
  bool format = false, data = false;
  long pos = 12;
  while (fileSize - pos >= 8 && !(format && data)) {
    std::uint8_t header[8];
    in->Seek(pos, TFile::SO_Begin, true);
    ReadExact(*in, header, 8);
    // An unprintable id ends the walk instead of failing at once; the check after the loop decides
    // whether enough was found.
    if (!IsPrintableChunkId(reinterpret_cast<char const*>(header)))
      break;
    std::uint32_t const size = ReadLE32(header + 4);
    std::uint32_t const rest = static_cast<std::uint32_t>(fileSize - pos - 8);
    if (std::memcmp(header, "data", 4) == 0) {
      // A data chunk longer than the file: the samples that exist are read
      // by the size check of the frame count (RefreshFileInfo).
      DataOffset = static_cast<std::int32_t>(pos + 8);
      SizeFieldPosition = static_cast<std::int32_t>(pos + 4);
      // With 1000 bytes left in the file and a header claiming 4000, 1000 are counted, which makes
      // 250 frames of 4 bytes.
      std::uint32_t const bytes = size > rest ? rest : size;
      int const frameSize = GetFrameSize();
      // The frame size comes from the format chunk, so that chunk has to precede the data.
      if (!format || frameSize <= 0)
        RaiseAudioText(kTextAudioCorrupt);
      FrameCount = static_cast<std::int32_t>(bytes / static_cast<std::uint32_t>(frameSize));
      data = true;
      pos += 8 + static_cast<long>(bytes) + static_cast<long>(bytes & 1);
      continue;
    }
    if (size > rest)
      RaiseAudioText(kTextAudioCorrupt);
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (size < 16)
        RaiseAudioText(kTextAudioCorrupt);
      // At least a whole WAVEFORMATEX, zero-filled, so a 16-byte chunk reads as having a cbSize of
      // 0.
      std::vector<std::uint8_t> fmt(size < sizeof(WAVEFORMATEX) ? sizeof(WAVEFORMATEX) : size, 0);
      ReadExact(*in, fmt.data(), static_cast<long>(size));
      int tag = ReadLE16(&fmt[0]);
      int const channels = ReadLE16(&fmt[2]);
      int const bits = ReadLE16(&fmt[14]);
      // The extensible format keeps the real tag in the first two bytes of its subformat, at
      // offset 24.
      if (tag == 0xFFFE && size >= 40)
        tag = ReadLE16(&fmt[24]);
      if (channels < 1)
        RaiseAudioText(kTextAudioCorrupt);
      Channels.SetChannelCount(channels);
      if (Channels.Count == 0)
        RaiseAudioText(kTextAudioCorrupt);
      SampleRate = static_cast<std::int32_t>(ReadLE32(&fmt[4]));
      if (SampleRate <= 0)
        RaiseAudioText(kTextAudioCorrupt);
      bool const plain =
          (tag == 1 && (bits == 8 || bits == 16 || bits == 20 || bits == 24 || bits == 32)) ||
          (tag == 3 && bits == 32);
      if (tag == 3 && bits == 32)
        Format.SetCode(kSfFloat32LE);
      else if (plain)
        Format.SetBitDepth(bits, 1);
      else
        Format.SetBitDepth(16, 1); // what its decoding delivers

      if (!plain && compressed != nullptr) {
        // The copy comes from malloc and passes to the caller, who has to release it with free.
        // For plain formats the caller's pointer is left untouched.
        auto* copy = static_cast<WAVEFORMATEX*>(std::malloc(fmt.size()));
        if (copy != nullptr) {
          std::memcpy(copy, fmt.data(), fmt.size());
          // Whoever copies the format takes 18 + cbSize bytes: never more
          // than the chunk brought.
          std::size_t const extra = size > 18 ? size - 18 : 0;
          if (copy->cbSize > extra)
            copy->cbSize = static_cast<WORD>(extra);
          *compressed = copy;
        }
      } else if (!plain) {
        RaiseAudioText(kTextAudioUnsupported);
      }
      format = true;
    }
    // Chunks start on even offsets, so an odd size is followed by one pad byte that the size does
    // not count.
    pos += 8 + static_cast<long>(size) + static_cast<long>(size & 1);
  }
  if (!format || !data)
    RaiseAudioText(kTextAudioCorrupt);
  TypeCode = kTypeWave;
}

void TAudioFile::PatchRiffSize(std::int64_t dataBytes) {
  // Both size fields must lie inside the block read below; a position under 8 would overlap the
  // RIFF size at offset 4.
  if (DataFile == nullptr || SizeFieldPosition < 8)
    return;
  long const end = SizeFieldPosition + 4;
  std::vector<std::uint8_t> start(static_cast<std::size_t>(end), 0);
  // Pending cached writes must finish before the file is repositioned and its start read back.
  DataFile->WaitEndOfCacheWriting();
  DataFile->Seek(0, TFile::SO_Begin, true);
  ReadExact(*DataFile, start.data(), end);
  // Takes the data to be the last chunk, as the builder lays it out. With the samples at 44 and
  // 1000 data bytes, the RIFF size is 1036.
  WriteLE32(&start[4], static_cast<std::uint32_t>(DataOffset + dataBytes + (dataBytes & 1) - 8));
  WriteLE32(&start[static_cast<std::size_t>(SizeFieldPosition)],
            static_cast<std::uint32_t>(dataBytes));
  OverwriteFileStart(*DataFile, start.data(), end);
  FrameCount = static_cast<std::int32_t>(dataBytes / GetFrameSize());
}
