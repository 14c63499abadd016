#include "program/audio/format/RiffChunks.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/ByteOrder.h"
#include "program/audio/format/HeaderFormats.h"
#include "program/audio/format/TAudioFile.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"

#include <mmsystem.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TRiffWriteFault g_writeFault = nullptr;

// A WAVEFORMATEX with its extra size, without padding, on every target.
constexpr std::size_t kFormatRecordBytes = 18;
constexpr int kTagMsAdpcm = 2;
constexpr int kTagImaAdpcm = 0x11;

FOURCC FourCC(char const* id) {
  return mmioFOURCC(id[0], id[1], id[2], id[3]);
}

bool IsId(FOURCC code, char const* id) {
  return code == FourCC(id);
}

[[noreturn]] void RaiseWithCode(int position, unsigned code) {
  std::string text = ProgramText(position);
  text += " (" + std::to_string(code) + ")";
  throw TException(text.c_str());
}

std::int64_t EvenSize(std::int64_t size) {
  return size + (size & 1);
}

// The mmio handle, closed on every way out.
struct TMmio {
  HMMIO Handle = nullptr;
  ~TMmio() { Close(); }
  MMRESULT Close() {
    MMRESULT result = 0;
    if (Handle != nullptr)
      result = mmioClose(Handle, 0);
    Handle = nullptr;
    return result;
  }
};

// The reader's state over one file.
class TRiffReader {
public:
  TRiffReader(TAudioFile& file, TFileName const& name, HMMIO handle, std::int64_t fileSize,
              WAVEFORMATEX** format, bool strict, bool chunksOnly)
      : File(file), Name(name), Handle(handle), FileSize(fileSize), FormatOut(format),
        Strict(strict), ChunksOnly(chunksOnly) {}

  // Reads the chunks of the parent; false when the reading ends altogether.
  bool ReadChunksOf(MMCKINFO const& parent);

  bool FormatFound = false;
  bool DataFound = false;

private:
  enum EOverrun { kFits, kGoOn, kStop };
  EOverrun JudgeOverrun(MMCKINFO const& chunk, std::int64_t parentEnd) const;
  void ReadFormat(std::uint8_t const* data, std::uint32_t size);
  void TakeData(MMCKINFO const& chunk);
  TAudioChunk* Keep(MMCKINFO const& chunk, FOURCC listType, int level);
  // Once per file, however many sizes overrun.
  void WarnOverrun() const;

  TAudioFile& File;
  TFileName const& Name;
  HMMIO Handle;
  std::int64_t FileSize;
  WAVEFORMATEX** FormatOut;
  bool Strict;
  bool ChunksOnly;
  int Nesting = 1;
  mutable bool Warned = false;
};

void TRiffReader::WarnOverrun() const {
  if (Warned)
    return;
  Warned = true;
  WarnAudioUser(ProgramText(kTextRiffOverrun));
}

TRiffReader::EOverrun TRiffReader::JudgeOverrun(MMCKINFO const& chunk,
                                                std::int64_t parentEnd) const {
  std::int64_t const end = std::int64_t(chunk.dwDataOffset) + chunk.cksize;
  std::int64_t const overrun = end - parentEnd;
  if (overrun <= 0)
    return kFits;
  if (Strict)
    RaiseAudioText(kTextAudioCorrupt);
  if (FormatFound && DataFound) {
    if (overrun != 8)
      return kStop;
    WarnOverrun();
    return kGoOn;
  }
  if (DataFound)
    RaiseAudioText(kTextAudioCorrupt);
  if (overrun == 12 || IsId(chunk.ckid, "data")) {
    WarnOverrun();
    return kGoOn;
  }
  RaiseAudioText(kTextAudioCorrupt);
}

// The coded formats' block: every one has a block; the ADPCM ones say how
// many samples a block of their channels holds, and that must be what the
// block's bytes code (a header of 7 or 4 bytes per channel, then 4-bit
// samples).
bool IsConsistentCodedFormat(int tag, int channels, int blockAlign, std::uint8_t const* data,
                             std::uint32_t size) {
  if (blockAlign <= 0)
    return false;
  int const header = tag == kTagMsAdpcm ? 7 : tag == kTagImaAdpcm ? 4 : 0;
  if (header == 0)
    return true;
  if (channels > 2 || size < kFormatRecordBytes + 2)
    return false;
  int const perBlock = ReadLE16(data + kFormatRecordBytes);
  int const codedBytes = blockAlign - header * channels;
  if (codedBytes < 0)
    return false;
  // MS ADPCM's header holds two samples per channel, IMA ADPCM's one; IMA
  // codes its samples in words of four bytes per channel.
  if (tag == kTagImaAdpcm)
    return codedBytes % (4 * channels) == 0 && perBlock == codedBytes * 2 / channels + 1;
  return perBlock == codedBytes * 2 / channels + 2;
}

void TRiffReader::ReadFormat(std::uint8_t const* data, std::uint32_t size) {
  if (size < 16)
    RaiseAudioText(kTextAudioCorrupt);
  int tag = ReadLE16(data);
  int const channels = ReadLE16(data + 2);
  std::int32_t const rate = static_cast<std::int32_t>(ReadLE32(data + 4));
  int const blockAlign = ReadLE16(data + 12);
  int bits = ReadLE16(data + 14);
  if (tag == kWaveFormatExtensible && size >= kExtensibleFormatBytes) {
    // The sub-format's first two bytes are the plain tag; the valid bits
    // count when they fill the same bytes as the container.
    int const subTag = ReadLE16(data + 24);
    int const valid = ReadLE16(data + 18);
    if (subTag == WAVE_FORMAT_PCM || subTag == 3) {
      tag = subTag;
      if (valid > 0 && (valid + 7) / 8 == (bits + 7) / 8)
        bits = valid;
    }
  }
  if (channels < 1 || rate <= 0 || rate > kHighestSampleRate)
    RaiseAudioText(kTextAudioCorrupt);
  if (tag == WAVE_FORMAT_PCM || tag == 3) {
    if (bits < 1 || blockAlign != channels * ((bits + 7) / 8))
      RaiseAudioText(kTextAudioCorrupt);
    if (tag == 3 && bits != 32)
      RaiseAudioUnsupported(kTextAudioFloatDepthUnsupported, bits, Name);
  } else if (!IsConsistentCodedFormat(tag, channels, blockAlign, data, size)) {
    // The codecs divide by the block and walk it by its channels: a header
    // that contradicts itself never reaches them.
    RaiseAudioText(kTextAudioCorrupt);
  }
  WAVEFORMATEX record{};
  record.wFormatTag = static_cast<WORD>(tag);
  record.wBitsPerSample = static_cast<WORD>(bits);
  bool const plain = IsPlainPcmFormat(&record);
  if (FormatOut != nullptr && !plain) {
    std::size_t const bytes = size < kFormatRecordBytes ? kFormatRecordBytes : size;
    auto* copy = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    if (copy == nullptr)
      RaiseAudioText(kTextAudioCorrupt);
    std::memcpy(copy, data, size);
    auto* format = reinterpret_cast<WAVEFORMATEX*>(copy);
    // Whoever copies the format takes 18 + cbSize bytes: never more than
    // the chunk brought.
    std::size_t const extra = size > kFormatRecordBytes ? size - kFormatRecordBytes : 0;
    if (format->cbSize > extra)
      format->cbSize = static_cast<WORD>(extra);
    std::free(*FormatOut);
    *FormatOut = format;
  } else if (!plain) {
    RaiseAudioText(kTextAudioUnsupported);
  }
  File.Channels.SetChannelCount(channels);
  if (File.Channels.Count == 0)
    RaiseAudioText(kTextAudioCorrupt);
  File.SampleRate = rate;
  if (tag == 3 && bits == 32)
    File.Format.SetCode(kSfFloat32LE);
  else if (plain)
    File.Format.SetBitDepth(bits, 1);
  else
    File.Format.SetBitDepth(16, 1); // what its decoding delivers
  FormatFound = true;
}

void TRiffReader::TakeData(MMCKINFO const& chunk) {
  if (!FormatFound)
    RaiseAudioText(kTextAudioCorrupt);
  int const frameSize = File.GetFrameSize();
  if (frameSize <= 0)
    RaiseAudioText(kTextAudioCorrupt);
  // Only the frames the file holds count, whatever the size claims.
  std::int64_t present = FileSize - std::int64_t(chunk.dwDataOffset);
  if (present < 0)
    present = 0;
  std::int64_t const bytes = chunk.cksize < present ? std::int64_t(chunk.cksize) : present;
  // A claim beyond the file's end is the same damage whether or not the
  // "RIFF" size repeats it.
  if (std::int64_t(chunk.cksize) > present)
    WarnOverrun();
  File.FrameCount = static_cast<std::int32_t>(bytes / frameSize);
  File.DataOffset = static_cast<std::int32_t>(chunk.dwDataOffset);
  File.SizeFieldPosition = File.DataOffset - 4;
  DataFound = true;
}

TAudioChunk* TRiffReader::Keep(MMCKINFO const& chunk, FOURCC listType, int level) {
  auto* kept = new TAudioChunk;
  std::memcpy(kept->Id, &chunk.ckid, 4);
  std::memcpy(kept->Form, &listType, 4);
  kept->Reserved = static_cast<std::int16_t>(level);
  File.Chunks.Append(kept);
  return kept;
}

bool TRiffReader::ReadChunksOf(MMCKINFO const& parent) {
  std::int64_t const parentEnd = std::int64_t(parent.dwDataOffset) + parent.cksize;
  // mmio compares with the parent's end in 32 bits: never let it wrap.
  MMCKINFO bounded = parent;
  if (parentEnd > FileSize)
    bounded.cksize = static_cast<DWORD>(FileSize - parent.dwDataOffset);
  for (;;) {
    MMCKINFO chunk{};
    if (mmioDescend(Handle, &chunk, &bounded, 0) != MMSYSERR_NOERROR)
      return true;
    char id[4];
    std::memcpy(id, &chunk.ckid, 4);
    if (!IsPrintableChunkId(id)) {
      if (FormatFound && DataFound)
        return false;
      RaiseAudioText(kTextAudioCorrupt);
    }
    EOverrun const overrun = JudgeOverrun(chunk, parentEnd);
    if (overrun == kStop)
      return false;
    std::int64_t const end = std::int64_t(chunk.dwDataOffset) + chunk.cksize;
    // A chunk beyond its parent or the file is the last that can be read
    // here: ascending from it would seek where mmio's 32 bits wrap.
    bool const last = overrun == kGoOn || end > FileSize;
    int const level = Nesting++;
    if (IsId(chunk.ckid, "LIST")) {
      // A list that overruns after the samples were found ends the reading
      // as any other chunk would.
      if (last && FormatFound && DataFound)
        return false;
      if (level >= kMaxRiffNesting || last)
        RaiseAudioText(kTextAudioCorrupt);
      TAudioChunk* const list = Keep(chunk, chunk.fccType, level);
      list->Size = 0;
      if (!ReadChunksOf(chunk))
        return false;
    } else if (IsId(chunk.ckid, "data") && !ChunksOnly) {
      TakeData(chunk);
    } else if (IsId(chunk.ckid, "PAD ")) {
      File.PadDataOffset = static_cast<std::int32_t>(end + 8);
    } else if (!IsId(chunk.ckid, "data")) {
      if (end > FileSize) {
        if (FormatFound && DataFound)
          return false;
        RaiseAudioText(kTextAudioCorrupt);
      }
      bool const isFormat = IsId(chunk.ckid, "fmt ");
      TAudioChunk* const kept = Keep(chunk, 0, level);
      kept->Size = static_cast<std::int32_t>(chunk.cksize);
      kept->Data = static_cast<std::uint8_t*>(std::calloc(EvenSize(chunk.cksize) + 1, 1));
      if (kept->Data == nullptr)
        RaiseAudioText(kTextAudioCorrupt);
      // The pad byte of the file's last chunk may be missing.
      if (chunk.cksize > 0 &&
          mmioRead(Handle, reinterpret_cast<HPSTR>(kept->Data), static_cast<LONG>(chunk.cksize)) !=
              static_cast<LONG>(chunk.cksize))
        RaiseAudioText(kTextAudioCorrupt);
      if (isFormat) {
        if (!ChunksOnly)
          ReadFormat(kept->Data, chunk.cksize);
        File.Chunks.Delete(kept);
      }
    }
    --Nesting;
    if (last)
      return true;
    MMRESULT const ascended = mmioAscend(Handle, &chunk, 0);
    if (ascended != MMSYSERR_NOERROR)
      RaiseWithCode(kTextAudioCorrupt, ascended);
  }
}

// One chunk to write: the header's own, or one of the list (whose data are
// borrowed, or replaced for "fact").
struct TRiffRecord {
  FOURCC Id = 0;
  FOURCC Form = 0;
  int Level = 1;
  std::uint32_t Size = 0;
  std::uint8_t const* Data = nullptr;
  std::vector<std::uint8_t> Own;
};

// The "PAD " size at the position for the alignment c (see WavePadSize).
long PadSizeFor(long position, long c) {
  if (c <= 0)
    return -1;
  long const r = (position + c + 7) % c;
  if (r == c - 1)
    return -1;
  long size = c - (r + 9);
  // Too close to the boundary for a chunk header: pad to the one after.
  if (size < 0)
    size += c;
  return size;
}

long PadAlignment(int bytesPerSample, int channels) {
  return 4096L * (bytesPerSample % 2 == 1 ? bytesPerSample : 1) *
         (channels % 2 == 1 ? channels : 1);
}

class TRiffWriter {
public:
  TRiffWriter(HMMIO handle, std::vector<TRiffRecord>& records, long alignment)
      : Handle(handle), Records(records), Alignment(alignment) {}
  void WriteChunk();
  std::int32_t DataOffset = -1;
  std::int32_t FactOffset = 0;

private:
  void Write(void const* data, std::int64_t size, FOURCC id);
  HMMIO Handle;
  std::vector<TRiffRecord>& Records;
  long Alignment;
};

void CheckFault(FOURCC id) {
  char name[5] = {};
  std::memcpy(name, &id, 4);
  if (g_writeFault != nullptr && g_writeFault(name))
    RaiseAudioText(kTextRiffCannotWrite);
}

void TRiffWriter::Write(void const* data, std::int64_t size, FOURCC id) {
  CheckFault(id);
  if (size > 0 && mmioWrite(Handle, static_cast<char const*>(data), static_cast<LONG>(size)) !=
                      static_cast<LONG>(size))
    RaiseAudioText(kTextRiffCannotWrite);
}

// Writes the record at the thread's chunk index and, for "RIFF" and
// "LIST", the deeper records after it as its sub-chunks.
void TRiffWriter::WriteChunk() {
  std::int32_t& index = *GetThreadChunkWriteIndex();
  TRiffRecord& record = Records[static_cast<std::size_t>(index)];
  ++index;
  bool skipped = false;
  if (IsId(record.Id, "PAD ")) {
    long const size = PadSizeFor(mmioSeek(Handle, 0, SEEK_CUR), Alignment);
    if (size < 0)
      skipped = true;
    else
      record.Own.assign(static_cast<std::size_t>(size), 0);
    record.Size = static_cast<std::uint32_t>(size < 0 ? 0 : size);
  }
  MMCKINFO chunk{};
  if (!skipped) {
    chunk.ckid = record.Id;
    chunk.fccType = record.Form;
    chunk.cksize = record.Size;
    UINT const flags = IsId(record.Id, "RIFF")   ? MMIO_CREATERIFF
                       : IsId(record.Id, "LIST") ? MMIO_CREATELIST
                                                 : 0;
    CheckFault(record.Id);
    MMRESULT const created = mmioCreateChunk(Handle, &chunk, flags);
    if (created != MMSYSERR_NOERROR)
      RaiseWithCode(kTextRiffCannotWrite, created);
    if (IsId(record.Id, "data"))
      DataOffset = static_cast<std::int32_t>(chunk.dwDataOffset);
    if (IsId(record.Id, "fact") && record.Size >= 4 && FactOffset == 0)
      FactOffset = static_cast<std::int32_t>(chunk.dwDataOffset);
    std::uint8_t const* const data = record.Own.empty() ? record.Data : record.Own.data();
    if (data != nullptr && record.Size > 0) {
      Write(data, record.Size, record.Id);
      if (record.Size & 1) {
        std::uint8_t const zero = 0;
        Write(&zero, 1, record.Id);
      }
      // The size written with the header stands; ascending would count the
      // pad byte into it.
      chunk.dwFlags &= ~static_cast<DWORD>(MMIO_DIRTY);
    }
  }
  bool const container = IsId(record.Id, "RIFF") || IsId(record.Id, "LIST");
  if (container)
    while (static_cast<std::size_t>(index) < Records.size() &&
           Records[static_cast<std::size_t>(index)].Level > record.Level)
      WriteChunk();
  if (!skipped) {
    MMRESULT const ascended = mmioAscend(Handle, &chunk, 0);
    if (ascended != MMSYSERR_NOERROR)
      RaiseWithCode(kTextRiffCannotWrite, ascended);
  }
}

void PutLE32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t b[4];
  WriteLE32(b, value);
  out.insert(out.end(), b, b + 4);
}

std::uint32_t const kPitchFractionPerCent = 42949672;

} // namespace

long WavePadSize(long position, int bytesPerSample, int channels) {
  return PadSizeFor(position, PadAlignment(bytesPerSample, channels));
}

bool IsPlainPcmFormat(WAVEFORMATEX const* format) {
  if (format == nullptr)
    return false;
  int const bits = format->wBitsPerSample;
  if (format->wFormatTag == WAVE_FORMAT_PCM)
    return bits == 8 || bits == 16 || bits == 20 || bits == 24 || bits == 32;
  return format->wFormatTag == 3 && bits == 32;
}

std::string ChunkIdToString(std::uint32_t id) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) {
    char const c = static_cast<char>((id >> (8 * i)) & 0xFF);
    text[static_cast<std::size_t>(i)] = c >= 0x20 && c < 0x7F ? c : '?';
  }
  return text;
}

TRiffWriteFault SetRiffWriteFault(TRiffWriteFault fault) {
  TRiffWriteFault const previous = g_writeFault;
  g_writeFault = fault;
  return previous;
}

void SmplChunkFromInstrument(TDoubleList& chunks, TInstrumentInfo const& instrument,
                             TSamplePattern const& pattern) {
  for (TListElement* e = chunks.GetFirst(); e != nullptr;) {
    TListElement* const next = e->GetNext();
    if (std::memcmp(static_cast<TAudioChunk*>(e)->Id, "smpl", 4) == 0)
      chunks.Delete(e);
    e = next;
  }
  std::vector<std::uint8_t> data;
  int const detune = instrument.Detune;
  int note = instrument.BaseNote;
  if (detune < 0 && note > 0)
    --note;
  std::uint32_t loops = 0;
  for (TInstrumentLoop const& loop : instrument.Loops)
    if (loop.Begin >= 0)
      ++loops;
  PutLE32(data, 0);
  PutLE32(data, 0);
  PutLE32(data, pattern.SampleRate > 0 ? 1000000000u / std::uint32_t(pattern.SampleRate) : 0);
  PutLE32(data, static_cast<std::uint32_t>(note));
  PutLE32(data,
          static_cast<std::uint32_t>(detune < 0 ? detune + 100 : detune) * kPitchFractionPerCent);
  PutLE32(data, 0);
  PutLE32(data, 0);
  PutLE32(data, loops);
  PutLE32(data, 0);
  for (TInstrumentLoop const& loop : instrument.Loops) {
    if (loop.Begin < 0)
      continue;
    PutLE32(data, 0);
    PutLE32(data, 0);
    PutLE32(data, static_cast<std::uint32_t>(loop.Begin));
    PutLE32(data, static_cast<std::uint32_t>(loop.End - 1));
    PutLE32(data, 0);
    PutLE32(data, static_cast<std::uint32_t>(loop.Count < 0 ? 0 : loop.Count));
  }
  auto* chunk = new TAudioChunk;
  std::memcpy(chunk->Id, "smpl", 4);
  chunk->Size = static_cast<std::int32_t>(data.size());
  chunk->Reserved = 1;
  chunk->Data = static_cast<std::uint8_t*>(std::malloc(data.size()));
  if (chunk->Data == nullptr) {
    delete chunk;
    throw std::bad_alloc();
  }
  std::memcpy(chunk->Data, data.data(), data.size());
  chunks.Append(chunk);
}

bool InstrumentFromSmplChunk(TDoubleList const& chunks, TInstrumentInfo& instrument) {
  for (TListElement* e = chunks.GetFirst(); e != nullptr; e = e->GetNext()) {
    auto const* chunk = static_cast<TAudioChunk const*>(e);
    if (std::memcmp(chunk->Id, "smpl", 4) != 0 || chunk->Data == nullptr || chunk->Size < 36)
      continue;
    std::uint8_t const* d = chunk->Data;
    InitInstrumentInfo(instrument);
    std::uint32_t const note = ReadLE32(d + 12);
    std::uint32_t const cents = ReadLE32(d + 16) / kPitchFractionPerCent;
    instrument.BaseNote = static_cast<std::uint8_t>(note > 127 ? 127 : note);
    instrument.Detune = static_cast<std::int8_t>(cents > 50 ? int(cents) - 100 : int(cents));
    if (instrument.Detune < 0 && instrument.BaseNote < 127)
      ++instrument.BaseNote;
    std::uint32_t const count = ReadLE32(d + 28);
    std::uint32_t const fit = (static_cast<std::uint32_t>(chunk->Size) - 36) / 24;
    std::uint32_t const loops = std::min<std::uint32_t>(std::min(count, fit), 2);
    for (std::uint32_t k = 0; k < loops; ++k) {
      std::uint8_t const* l = d + 36 + 24 * k;
      TInstrumentLoop& loop = instrument.Loops[k];
      loop.Begin = static_cast<std::int32_t>(ReadLE32(l + 8));
      loop.End = static_cast<std::int32_t>(ReadLE32(l + 12)) + 1;
      loop.Count = static_cast<std::int32_t>(ReadLE32(l + 20));
    }
    return true;
  }
  return false;
}

void TAudioFile::ReadRiffChunks(TFileName const& name, WAVEFORMATEX** compressed, bool strict,
                                bool chunksOnly) {
  if (compressed != nullptr)
    *compressed = nullptr;
  if (!chunksOnly) {
    Channels.SetChannelCount(0);
    DataOffset = 0;
    TypeCode = kTypeWave;
  }
  PadDataOffset = 0;
  MMIOINFO info{};
  TMmio mmio;
  mmio.Handle =
      mmioOpenW(const_cast<LPWSTR>(reinterpret_cast<wchar_t const*>(name.GetName().c_str())), &info,
                MMIO_READ | MMIO_ALLOCBUF | MMIO_DENYNONE);
  if (mmio.Handle == nullptr)
    RaiseWithCode(kTextRiffCannotOpen, info.wErrorRet);
  try {
    std::int64_t const fileSize = mmioSeek(mmio.Handle, 0, SEEK_END);
    if (fileSize < 12 || mmioSeek(mmio.Handle, 0, SEEK_SET) != 0)
      RaiseAudioText(kTextAudioCorrupt);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    MMRESULT const found = mmioDescend(mmio.Handle, &riff, nullptr, MMIO_FINDRIFF);
    if (found != MMSYSERR_NOERROR || riff.dwDataOffset != 8)
      RaiseAudioText(kTextAudioCorrupt);
    TRiffReader reader(*this, name, mmio.Handle, fileSize, compressed, strict, chunksOnly);
    reader.ReadChunksOf(riff);
    if (!chunksOnly && (!reader.FormatFound || !reader.DataFound))
      RaiseAudioText(kTextAudioCorrupt);
  } catch (...) {
    mmio.Close();
    Chunks.DeleteAll();
    if (compressed != nullptr) {
      std::free(*compressed);
      *compressed = nullptr;
    }
    throw;
  }
  mmio.Close();
}

void BuildWaveHeaderChunks(TFileName const& name, TSamplePattern const& pattern,
                           TDoubleList const* chunks, std::int64_t* size, std::int32_t* sizeField,
                           WAVEFORMATEX const* format, TInstrumentInfo const* instrument,
                           std::int32_t* factField) {
  int const bytes = pattern.Format.GetBytesPerSample();
  int const channels = pattern.Channels.Count;
  std::int64_t const frames = *size;
  std::vector<TRiffRecord> records;
  TRiffRecord riff;
  riff.Id = FourCC("RIFF");
  riff.Form = FourCC("WAVE");
  riff.Level = 0;
  records.push_back(riff);

  TRiffRecord fmt;
  fmt.Id = FourCC("fmt ");
  if (format != nullptr) {
    auto const* p = reinterpret_cast<std::uint8_t const*>(format);
    fmt.Own.assign(p, p + kFormatRecordBytes + format->cbSize);
  } else {
    bool const isFloat = (pattern.Format.Code & kSfFloat) != 0;
    // Float needs the extended record with its (empty) extra size.
    fmt.Own.assign(isFloat ? 18 : 16, 0);
    WriteLE16(&fmt.Own[0], isFloat ? 3 : WAVE_FORMAT_PCM);
    WriteLE16(&fmt.Own[2], static_cast<std::uint16_t>(channels));
    WriteLE32(&fmt.Own[4], static_cast<std::uint32_t>(pattern.SampleRate));
    WriteLE32(&fmt.Own[8], static_cast<std::uint32_t>(pattern.SampleRate * bytes * channels));
    WriteLE16(&fmt.Own[12], static_cast<std::uint16_t>(bytes * channels));
    WriteLE16(&fmt.Own[14], static_cast<std::uint16_t>(isFloat ? 32 : pattern.Format.BitDepth));
  }
  fmt.Size = static_cast<std::uint32_t>(fmt.Own.size());
  records.push_back(std::move(fmt));

  TDoubleList smpl(true);
  if (instrument != nullptr)
    SmplChunkFromInstrument(smpl, *instrument, pattern);
  bool smplWritten = false;
  auto keep = [&](TAudioChunk const& chunk) {
    static char const* const own[] = {"RIFF", "fmt ", "data", "PAD "};
    for (char const* id : own)
      if (std::memcmp(chunk.Id, id, 4) == 0)
        return;
    // Chunks of another form (AIFF's) mean nothing here.
    if (std::memcmp(chunk.Form, "AIFF", 4) == 0)
      return;
    TRiffRecord record;
    std::memcpy(&record.Id, chunk.Id, 4);
    std::memcpy(&record.Form, chunk.Form, 4);
    record.Level = chunk.Reserved < 1 ? 1 : chunk.Reserved;
    // A "LIST" carries its form in the header mmio writes: no data.
    if (!IsId(record.Id, "LIST") && chunk.Data != nullptr && chunk.Size > 0) {
      record.Size = static_cast<std::uint32_t>(chunk.Size);
      record.Data = chunk.Data;
    }
    if (IsId(record.Id, "fact") && record.Data != nullptr && record.Size >= 4) {
      record.Own.assign(record.Data, record.Data + record.Size);
      WriteLE32(record.Own.data(), static_cast<std::uint32_t>(frames));
    }
    records.push_back(std::move(record));
  };
  if (chunks != nullptr)
    for (TListElement* e = chunks->GetFirst(); e != nullptr; e = e->GetNext()) {
      auto const& chunk = *static_cast<TAudioChunk const*>(e);
      if (std::memcmp(chunk.Id, "smpl", 4) == 0 && instrument != nullptr) {
        if (!smplWritten)
          keep(*static_cast<TAudioChunk const*>(smpl.GetFirst()));
        smplWritten = true;
        continue;
      }
      keep(chunk);
    }
  if (instrument != nullptr && !smplWritten)
    keep(*static_cast<TAudioChunk const*>(smpl.GetFirst()));

  long alignment = 0;
  // Compressed data (a format record of its own) have no sample alignment.
  if (AudioFileSettings().Pad && bytes > 1 && format == nullptr) {
    alignment = PadAlignment(bytes, channels);
    TRiffRecord pad;
    pad.Id = FourCC("PAD ");
    records.push_back(std::move(pad));
  }
  TRiffRecord data;
  data.Id = FourCC("data");
  records.push_back(std::move(data));

  MMIOINFO info{};
  TMmio mmio;
  mmio.Handle =
      mmioOpenW(const_cast<LPWSTR>(reinterpret_cast<wchar_t const*>(name.GetName().c_str())), &info,
                MMIO_CREATE | MMIO_WRITE | MMIO_ALLOCBUF | MMIO_EXCLUSIVE);
  if (mmio.Handle == nullptr)
    RaiseWithCode(kTextRiffCannotOpen, info.wErrorRet);
  try {
    *GetThreadChunkWriteIndex() = 0;
    TRiffWriter writer(mmio.Handle, records, alignment);
    writer.WriteChunk();
    if (writer.DataOffset < 0)
      RaiseAudioText(kTextRiffCannotWrite);
    std::int64_t const dataBytes = std::int64_t(bytes) * channels * frames;
    std::int64_t const end = writer.DataOffset + EvenSize(dataBytes);
    if (end > 0xFFFFFFFFLL)
      RaiseAudioText(kTextWriterTooLarge);
    std::uint8_t field[4];
    WriteLE32(field, static_cast<std::uint32_t>(dataBytes));
    if (mmioSeek(mmio.Handle, writer.DataOffset - 4, SEEK_SET) != writer.DataOffset - 4)
      RaiseAudioText(kTextRiffCannotWrite);
    if (mmioWrite(mmio.Handle, reinterpret_cast<char const*>(field), 4) != 4)
      RaiseAudioText(kTextRiffCannotWrite);
    WriteLE32(field, static_cast<std::uint32_t>(end - 8));
    if (mmioSeek(mmio.Handle, 4, SEEK_SET) != 4 ||
        mmioWrite(mmio.Handle, reinterpret_cast<char const*>(field), 4) != 4)
      RaiseAudioText(kTextRiffCannotWrite);
    MMRESULT const closed = mmio.Close();
    if (closed != MMSYSERR_NOERROR)
      RaiseWithCode(kTextRiffCannotWrite, closed);
    *size = end;
    *sizeField = writer.DataOffset - 4;
    if (factField != nullptr)
      *factField = writer.FactOffset;
  } catch (...) {
    mmio.Close();
    TFile::Delete(name, false, true);
    throw;
  }
}

void PatchWaveSizes(TFile& file, std::int32_t sizeField, std::int32_t factField,
                    std::int64_t dataBytes, std::int64_t frames) {
  long const end = sizeField + 4;
  std::vector<std::uint8_t> start(static_cast<std::size_t>(end), 0);
  file.WaitEndOfCacheWriting();
  file.Seek(0, TFile::SO_Begin, true);
  ReadExact(file, start.data(), end);
  WriteLE32(&start[4], static_cast<std::uint32_t>(end + dataBytes + (dataBytes & 1) - 8));
  WriteLE32(&start[static_cast<std::size_t>(sizeField)], static_cast<std::uint32_t>(dataBytes));
  if (factField >= 12 && factField + 4 <= sizeField)
    WriteLE32(&start[static_cast<std::size_t>(factField)], static_cast<std::uint32_t>(frames));
  OverwriteFileStart(file, start.data(), end);
}

void TAudioFile::PatchRiffSize(std::int64_t dataBytes) {
  if (DataFile == nullptr || SizeFieldPosition < 8)
    return;
  int const frameSize = GetFrameSize();
  std::int64_t const frames = frameSize > 0 ? dataBytes / frameSize : 0;
  // "fact" was written with the frames expected; it counts those written.
  PatchWaveSizes(*DataFile, SizeFieldPosition, FactFieldPosition, dataBytes, frames);
  FrameCount = static_cast<std::int32_t>(frames);
}
