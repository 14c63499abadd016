// Ensoniq PARIS files: a 2048-byte header in either byte order, then 16-bit
// PCM (read in place) or 24-bit samples packed in groups of ten frames, each
// channel's ten samples as 3-byte values and two zero bytes (32 bytes),
// which the plug-in's reader and writer unpack and pack.
#include "program/audio/format/ParisFile.h"
#include "foundation/files/TFile.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/ByteOrder.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/HeaderFormats.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr long kHeaderBytes = 2048;
constexpr long kGroupFrames = 10;
constexpr long kChannelBlock = 32;
constexpr long kIoBytes = 4096;

// The host's functions, copied in by ParisPluginEntry. Every callback that does file or memory
// work goes through this record, so the entry must have run with index 0 before any of them is
// called.
TPluginHostRecord g_host;

bool IsParisMagic(void const* bytes) {
  return std::memcmp(bytes, " paf", 4) == 0 || std::memcmp(bytes, "fap ", 4) == 0;
}

void Swap32(std::uint8_t* p) {
  std::swap(p[0], p[3]);
  std::swap(p[1], p[2]);
}

extern "C" int ParisProbe(void*, void const* bytes, std::int32_t count, char const*) {
  return count >= 4 && IsParisMagic(bytes) ? 1 : 0;
}

// Passes -1 as the frame count, so ParseParisHeader works out the length from the file size. A
// file shorter than the header is refused before anything is read.
extern "C" int ParisReadInfo(void* file, TFormatParameterBlock* block) {
  std::uint8_t header[kHeaderBytes];
  std::int64_t const size = g_host.Size(file);
  if (size < kHeaderBytes || g_host.Read(file, 0, 0, header, kHeaderBytes) != 0)
    return -1;
  TParisInfo info;
  if (!ParseParisHeader(header, size, -1, info))
    return -1;
  FillParisBlock(info, *block);
  return 0;
}

// State of one reading pass. Position is the byte offset of the next group in the file, Delivered
// the frames handed out so far; ParisRead moves both together.
struct TParisReader {
  void* File;
  std::int64_t Position;
  std::int64_t Total;
  std::int64_t Delivered;
  int Channels;
  bool BigEndian;
  std::uint8_t Buffer[kIoBytes];
};

// Serves 24-bit files only and returns null for 16-bit ones, whose samples need no unpacking.
// Delivered is not assigned here although ParisRead counts from it, so Allocate has to hand back
// zeroed memory.
extern "C" void* ParisOpenRead(void* file, TFormatParameterBlock* block) {
  std::uint8_t header[kHeaderBytes];
  std::int64_t const size = g_host.Size(file);
  if (size < kHeaderBytes || g_host.Read(file, 0, 0, header, kHeaderBytes) != 0)
    return nullptr;
  TParisInfo info;
  if (!ParseParisHeader(header, size, -1, info) || info.Bits != 24)
    return nullptr;
  if (block != nullptr)
    FillParisBlock(info, *block);
  auto* reader = static_cast<TParisReader*>(g_host.Allocate(sizeof(TParisReader), 1));
  if (reader == nullptr)
    return nullptr;
  reader->File = file;
  reader->Position = kHeaderBytes;
  reader->Total = info.Frames;
  reader->Channels = info.Channels;
  reader->BigEndian = info.BigEndian;
  return reader;
}

// Returns the frames delivered, 0 at the end or -1 on failure. It may deliver fewer than asked, so
// the caller repeats the call; a request for fewer than ten frames yields 0, because a group is
// never split between calls.
extern "C" std::int32_t ParisRead(void* handle, void* buffer, std::int32_t frames,
                                  double* progress) {
  auto* r = static_cast<TParisReader*>(handle);
  if (r == nullptr || buffer == nullptr || frames < 0)
    return -1;
  // The most frames whose groups fit the buffer: 1280 in mono, 640 in stereo. A stereo request for
  // 1000 frames thus gives 640 frames, which are 64 groups or 4096 bytes.
  long const most = kIoBytes * kGroupFrames / (r->Channels * kChannelBlock);
  std::int64_t n = std::min<std::int64_t>({frames, most, r->Total - r->Delivered});
  n -= n % kGroupFrames;
  if (n <= 0)
    return 0;
  long const groups = static_cast<long>(n / kGroupFrames);
  std::int32_t const bytes = static_cast<std::int32_t>(groups * r->Channels * kChannelBlock);
  if (g_host.Read(r->File, static_cast<std::uint32_t>(r->Position),
                  static_cast<std::uint32_t>(r->Position >> 32), r->Buffer, bytes) != 0)
    return -1;
  auto* out = static_cast<std::uint8_t*>(buffer);
  for (long g = 0; g < groups; ++g)
    for (int c = 0; c < r->Channels; ++c) {
      std::uint8_t* block = r->Buffer + (g * r->Channels + c) * kChannelBlock;
      // Big-endian data is reversed in units of 32 bits, not per sample. The 3-byte samples
      // straddle those words, so all eight words must be turned before any sample is copied out;
      // afterwards each sample has its low byte first.
      if (r->BigEndian)
        for (int w = 0; w < 8; ++w)
          Swap32(block + w * 4);
      // Turns ten consecutive samples of one channel into interleaved frames. In stereo, sample 2
      // of channel 1 in group 1 goes to byte ((10 + 2) * 2 + 1) * 3 = 75.
      for (long i = 0; i < kGroupFrames; ++i)
        std::memcpy(out + ((g * kGroupFrames + i) * r->Channels + c) * 3, block + i * 3, 3);
    }
  // Both counters move only after a successful read, so a failed call leaves the reader at the
  // same group.
  r->Position += bytes;
  r->Delivered += n;
  if (progress != nullptr)
    *progress = r->Total > 0 ? double(r->Delivered) / double(r->Total) : 1.0;
  return static_cast<std::int32_t>(n);
}

extern "C" int ParisCloseReader(void* handle) {
  g_host.Free(handle);
  return 0;
}

// State of one writing pass. Buffer holds Fill bytes that belong at file offset Position, so the
// logical end of the output is Position + Fill.
struct TParisWriter {
  void* Writer;
  std::int64_t Position;
  int Channels;
  long Fill;
  std::uint8_t Buffer[kIoBytes];
};

// On failure Fill and Position stay as they were, so the buffered bytes are still pending. An
// empty buffer counts as success without a write.
bool FlushWriter(TParisWriter& w) {
  if (w.Fill == 0)
    return true;
  if (g_host.Write(w.Writer, static_cast<std::uint32_t>(w.Position),
                   static_cast<std::uint32_t>(w.Position >> 32), w.Buffer, w.Fill) != 0)
    return false;
  w.Position += w.Fill;
  w.Fill = 0;
  return true;
}

extern "C" void* ParisOpenWrite(void* writer, TFormatParameterBlock* block) {
  if (block == nullptr || block->Channels < 1 || block->Channels > 2)
    return nullptr;
  // The pattern is little-endian for either depth, which makes BuildParisHeader mark the file so
  // and matches the low-byte-first order in which ParisWrite stores samples.
  TSamplePattern pattern(block->BitDepth == 16 ? kSfInt16LE : kSfInt24LE, block->Channels, true,
                         block->SampleRate);
  std::uint8_t header[kHeaderBytes];
  BuildParisHeader(header, pattern);
  if (g_host.Write(writer, 0, 0, header, kHeaderBytes) != 0)
    return nullptr;
  auto* w = static_cast<TParisWriter*>(g_host.Allocate(sizeof(TParisWriter), 1));
  if (w == nullptr)
    return nullptr;
  w->Writer = writer;
  w->Position = kHeaderBytes;
  w->Channels = block->Channels;
  return w;
}

// Packs interleaved 32-bit samples, of which the low 24 bits are kept, into groups. A null
// consumed marks the last call. Before that only whole groups are taken, and the caller must pass
// the rest again: of 25 frames, 20 are consumed.
extern "C" int ParisWrite(void* handle, void const* samples, std::int32_t frames,
                          std::int32_t* consumed, std::int64_t* position) {
  auto* w = static_cast<TParisWriter*>(handle);
  if (w == nullptr || frames < 0 || (frames > 0 && samples == nullptr))
    return -1;
  bool const last = consumed == nullptr;
  long const whole = frames / kGroupFrames * kGroupFrames;
  long const take = last ? frames : whole;
  auto const* in = static_cast<std::int32_t const*>(samples);
  long const blockBytes = w->Channels * kChannelBlock;
  for (long g = 0; g < take; g += kGroupFrames) {
    // Makes room for a whole group of all channels first, so the channel loop below cannot run
    // past the buffer.
    if (w->Fill + blockBytes > kIoBytes && !FlushWriter(*w))
      return -1;
    for (int c = 0; c < w->Channels; ++c) {
      std::uint8_t* out = w->Buffer + w->Fill;
      // Clearing the block supplies the two trailing zero bytes and pads a short last group. If
      // the last call brings 25 frames, the third group holds 5 samples and 5 zeros per channel,
      // and a reader that goes by file size sees 30 frames.
      std::memset(out, 0, kChannelBlock);
      for (long i = 0; i < kGroupFrames && g + i < take; ++i) {
        std::uint32_t const v = static_cast<std::uint32_t>(in[(g + i) * w->Channels + c]);
        out[i * 3] = static_cast<std::uint8_t>(v);
        out[i * 3 + 1] = static_cast<std::uint8_t>(v >> 8);
        out[i * 3 + 2] = static_cast<std::uint8_t>(v >> 16);
      }
      w->Fill += kChannelBlock;
    }
  }
  if (last && !FlushWriter(*w))
    return -1;
  if (consumed != nullptr)
    *consumed = static_cast<std::int32_t>(take);
  // Counts the bytes still in the buffer too, so the caller sees the logical end and not just what
  // has reached the file.
  if (position != nullptr)
    *position = w->Position + w->Fill;
  return 0;
}

extern "C" int ParisCloseWriter(void* handle, std::int64_t) {
  g_host.Free(handle);
  return 0;
}

} // namespace

// The magic decides the byte order of the header words, while the word at offset 8 decides that of
// the samples. Any magic other than " paf" is read as little-endian here; ParisProbe is what tests
// for both spellings.
bool ParseParisHeader(std::uint8_t const* header, std::int64_t fileSize, std::int64_t frames,
                      TParisInfo& info) {
  bool const big = std::memcmp(header, " paf", 4) == 0;
  auto word = [&](int at) { return big ? ReadBE32(header + at) : ReadLE32(header + at); };
  std::uint32_t const version = word(4);
  info.BigEndian = ReadLE32(header + 8) == 0; // zero in either order
  std::int32_t const rate = static_cast<std::int32_t>(word(12));
  std::uint32_t const format = word(16);
  std::uint32_t const channels = word(20);
  if (version != 0 || (channels != 1 && channels != 2) || rate <= 0)
    return false;
  // Only the low half of the format word has to be zero for 16-bit data, but the whole word must
  // be 1 for 24-bit data.
  if ((format & 0xFFFF) == 0)
    info.Bits = 16;
  else if (format == 1)
    info.Bits = 24;
  else
    return false;
  info.Channels = static_cast<int>(channels);
  info.Rate = rate;
  std::int64_t const data = fileSize > kHeaderBytes ? fileSize - kHeaderBytes : 0;
  // With 3200 data bytes in stereo, 24-bit data gives 3200 * 10 / 64 = 500 frames and 16-bit data
  // 3200 / 4 = 800. A frame count from the caller is taken as it stands, and DataBytes is then 0.
  if (frames < 0) {
    info.DataBytes = data;
    info.Frames = info.Bits == 24 ? data * kGroupFrames / (info.Channels * kChannelBlock)
                                  : data / (2 * info.Channels);
  } else {
    info.DataBytes = 0;
    info.Frames = frames;
  }
  return true;
}

void FillParisBlock(TParisInfo const& info, TFormatParameterBlock& block) {
  block.Channels = info.Channels;
  block.SampleRate = info.Rate;
  block.DataOffset = kHeaderBytes;
  block.DataBytes = info.DataBytes;
  block.Frames = info.Frames;
  block.Frames2 = info.Frames;
  block.BitDepth = info.Bits;
  block.BigEndian = info.BigEndian ? 1 : 0;
  block.Reserved32 = 0;
  block.BlockLength = 0;
  block.Compressed = 0;
  block.Reserved56 = 0;
}

// Writes the fields ParseParisHeader reads back, at the same offsets; the bytes after the first 24
// stay zero. Samples of two bytes get format 0 and all others format 1.
void BuildParisHeader(std::uint8_t header[2048], TSamplePattern const& pattern) {
  std::memset(header, 0, kHeaderBytes);
  bool const big = (pattern.Format.Code & kSfBigEndian) != 0;
  auto put = [&](int at, std::uint32_t v) {
    if (big)
      WriteBE32(header + at, v);
    else
      WriteLE32(header + at, v);
  };
  std::memcpy(header, big ? " paf" : "fap ", 4);
  put(4, 0);
  put(8, big ? 0 : 1);
  put(12, static_cast<std::uint32_t>(pattern.SampleRate));
  put(16, pattern.Format.GetBytesPerSample() == 2 ? 0 : 1);
  put(20, static_cast<std::uint32_t>(pattern.GetChannelCount()));
}

void ReadParisHeader(TAudioFile& file, TFile& in, TFormatParameterBlock* block,
                     std::int64_t frames) {
  std::uint8_t header[kHeaderBytes];
  in.Seek(0, TFile::SO_Begin, true);
  long got = 0;
  if (!in.ReadData(header, kHeaderBytes, false, &got) || got != kHeaderBytes)
    RaiseAudioText(kTextParisBad);
  TParisInfo info;
  if (!ParseParisHeader(header, in.GetSize(), frames, info))
    RaiseAudioText(kTextParisBad);
  file.DataOffset = kHeaderBytes;
  file.Channels.SetChannelCount(info.Channels);
  file.SampleRate = info.Rate;
  file.Interleaved = 1;
  file.Format.SetBitDepth(info.Bits, info.BigEndian ? 2 : 1);
  if (info.Bits == 24)
    file.FileFormat = TAudioFileFormat(FindPluginByType(kTypeParis));
  // Set after the plug-in assignment above, which replaces the whole FileFormat, so the type code
  // holds for both depths.
  file.FileFormat.TypeCode = kTypeParis;
  file.FrameCount = static_cast<std::int32_t>(info.Frames);
  if (block != nullptr)
    FillParisBlock(info, *block);
  file.TypeCode = kTypeParis;
}

// The caller owns the returned file. Until the header is written the unique_ptr holds it, so an
// exception from Write does not leak it.
TFile* WriteParisHeader(TFileName const& name, TSamplePattern const& pattern, std::int64_t* size) {
  std::unique_ptr<TFile> file(new TFile(name, 0x118));
  std::uint8_t header[kHeaderBytes];
  BuildParisHeader(header, pattern);
  file->Write(header, kHeaderBytes, false);
  *size = *size * pattern.GetFrameSize() + kHeaderBytes;
  return file.release();
}

// Offers a single plug-in: index 0 fills the descriptor and returns 1, any other index returns 0
// and leaves it untouched.
int ParisPluginEntry(int index, TPluginHostRecord const* host, TPluginDescriptor* d) {
  if (index != 0)
    return 0;
  g_host = *host;
  d->Flags = 0x8B;
  d->InPlaceDepths = 0x14;
  d->SampleKind = 16;
  d->TypeCode = kTypeParis;
  std::strcpy(d->ShortName, "paf");
  std::strcpy(d->LongName, "Ensoniq Paris");
  std::strcpy(d->DefaultExtension, "paf");
  std::strcpy(d->Extensions, "paf");
  std::strcpy(d->Description, "Ensoniq Paris");
  d->Probe = &ParisProbe;
  d->ReadInfo = &ParisReadInfo;
  d->OpenRead = &ParisOpenRead;
  d->ReadFrames = &ParisRead;
  d->CloseReader = &ParisCloseReader;
  d->OpenWrite = &ParisOpenWrite;
  d->WriteFrames = &ParisWrite;
  d->CloseWriter = &ParisCloseWriter;
  return 1;
}
