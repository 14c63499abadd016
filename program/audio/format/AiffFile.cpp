/*
 * Reads and writes the big-endian headers of AIFF files, and rewrites a header in place when the
 * length of the sample data changes. Reading walks the chunks, takes the format from COMM and the
 * sample position from SSND, and keeps the other chunks in the file's list. Writing puts out COMM,
 * then the kept chunks, then SSND last, so the samples directly follow the header. Loop points
 * live in MARK and are referred to by marker ids, which must be assigned before INST is built.
 * Errors leave by exception, and a failed read empties the chunk list.
 */
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/ByteOrder.h"
#include "program/audio/format/HeaderFormats.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// Tells a chunk id from filler: all four bytes must lie between 32 and 126, so zero bytes fail.
// ReadAiffHeader takes such an id as the end of the chunks once it has seen COMM and SSND.
bool IsPrintableChunkId(char const* id) {
  for (int i = 0; i < 4; ++i) {
    auto const c = static_cast<unsigned char>(id[i]);
    if (c < 32 || c > 126)
      return false;
  }
  return true;
}

// The 80-bit extended format by integer arithmetic, so that both targets give
// the same bits: sign, 15-bit exponent (bias 16383), 64-bit mantissa with its
// integer bit.
void ConvertToIeeeExtended(double value, std::uint8_t bytes[10]) {
  std::memset(bytes, 0, 10);
  int sign = 0;
  if (value < 0) {
    sign = 0x8000;
    value = -value;
  }
  // Zero leaves as the ten zero bytes set above, since it has no leading bit to normalize.
  if (value == 0)
    return;
  int exponent = 0;
  double const fraction = std::frexp(value, &exponent); // [0.5, 1)
  std::uint64_t mantissa = 0;
  // The fraction from frexp is half the format's 1.x mantissa, hence the minus 1. For 44100 frexp
  // gives exponent 16, so biased is 16 - 1 + 16383 = 16398 = 0x400E, and the mantissa begins with
  // AC 44.
  int biased = exponent - 1 + 16383;
  // Infinity and values beyond the exponent range become exponent 0x7FFF with a zero mantissa, the
  // format's infinity.
  if (!std::isfinite(value) || biased >= 0x7FFF) {
    biased = 0x7FFF;
  } else if (biased <= 0) {
    // Too small for a normal number: a denormal with exponent 0.
    mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64 + biased - 1));
    biased = 0;
  } else {
    mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  }
  WriteBE16(bytes, static_cast<std::uint16_t>(sign | biased));
  WriteBE32(bytes + 2, static_cast<std::uint32_t>(mantissa >> 32));
  WriteBE32(bytes + 6, static_cast<std::uint32_t>(mantissa));
}

// Undoes the conversion above: the 64-bit mantissa is taken as an integer, so the scale is the
// unbiased exponent less 63. For 44100 that is 0xAC44 * 2^48 scaled by 16398 - 16383 - 63 = -48.
double ConvertFromIeeeExtended(std::uint8_t const bytes[10]) {
  int const exponent = ReadBE16(bytes) & 0x7FFF;
  bool const negative = (bytes[0] & 0x80) != 0;
  std::uint64_t const mantissa = (std::uint64_t(ReadBE32(bytes + 2)) << 32) | ReadBE32(bytes + 6);
  double value;
  if (exponent == 0 && mantissa == 0)
    value = 0;
  else if (exponent == 0x7FFF)
    value = HUGE_VAL;
  else
    value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return negative ? -value : value;
}

// For fields that must be there in full: a short read counts as a corrupt file, so callers can use
// the buffer without checking a count.
void ReadExact(TFile& in, void* dest, long size) {
  long got = 0;
  in.ReadData(dest, size, true, &got);
  if (got != size)
    RaiseAudioText(kTextAudioCorrupt);
}

namespace {

// Compares exactly four bytes, as ids in a file have no terminating zero.
bool IsId(char const* id, char const* name) {
  return std::memcmp(id, name, 4) == 0;
}

// A counted string of a chunk at data[pos]; false when it reaches past end.
bool ReadCountedString(std::uint8_t const* data, long end, long& pos, TString<char>& text) {
  // The count byte is checked before it is read and the text before it is copied; on failure pos
  // and text stay as they were.
  if (pos >= end)
    return false;
  long const count = data[pos];
  if (pos + 1 + count > end)
    return false;
  // The string is built from a C string, so a zero byte inside the text cuts it there, while pos
  // still moves by the full count.
  std::string s(reinterpret_cast<char const*>(data + pos + 1), static_cast<std::size_t>(count));
  text = TString<char>(s.c_str());
  // Count byte and text together fill an even number of bytes. A count of 3 takes 4 bytes; a count
  // of 4 takes 5 and a pad byte, so 6.
  pos += (count + 2) & ~1L;
  return true;
}

// Fills in the loops' positions and names by matching their marker ids against the first MARK
// chunk that has data. The caller must make sure that file.Instrument is not null.
void ApplyMarkers(TAudioFile& file) {
  TAudioChunk* mark = nullptr;
  for (TListElement* e = file.Chunks.GetFirst(); e != nullptr; e = e->GetNext()) {
    auto* chunk = static_cast<TAudioChunk*>(e);
    if (IsId(chunk->Id, "MARK") && chunk->Data != nullptr) {
      mark = chunk;
      break;
    }
  }
  // Without markers the loop ids lead nowhere, so the instrument is dropped instead of being kept
  // with unresolved loops.
  if (mark == nullptr) {
    delete file.Instrument;
    file.Instrument = nullptr;
    return;
  }
  long const end = mark->Size;
  if (end < 2)
    RaiseAudioText(kTextAudioCorrupt);
  int const count = ReadBE16(mark->Data);
  long pos = 2;
  for (int i = 0; i < count; ++i) {
    // The fixed part of a marker is 6 bytes, a 2-byte id and a 4-byte position; the count in the
    // file is not relied on to fit the chunk.
    if (pos + 6 > end)
      RaiseAudioText(kTextAudioCorrupt);
    int const id = static_cast<std::int16_t>(ReadBE16(mark->Data + pos));
    auto const position = static_cast<std::int32_t>(ReadBE32(mark->Data + pos + 2));
    pos += 6;
    TString<char> name;
    if (!ReadCountedString(mark->Data, end, pos, name))
      RaiseAudioText(kTextAudioCorrupt);
    for (TInstrumentLoop& loop : file.Instrument->Loops) {
      // Two separate tests and no early exit, because one marker may begin one loop and end
      // another, or serve several loops.
      if (id == loop.BeginMarker) {
        loop.Begin = position;
        loop.BeginName = name;
      }
      if (id == loop.EndMarker) {
        loop.End = position;
        loop.EndName = name;
      }
    }
  }
}

void ReadComm(TAudioFile& file, TAudioChunk const& chunk, TFileName const& name) {
  // Shorter than the plain AIFF fields: the fields would be read past it.
  if (chunk.Size < 18)
    RaiseAudioText(kTextAudioCorrupt);
  std::uint8_t const* d = chunk.Data;
  // The compression type stands at bytes 18 to 21, so it is looked at only from size 22 on.
  // Anything but uncompressed data is refused, with unprintable id bytes shown as question marks.
  if (chunk.Size >= 22 && !IsId(reinterpret_cast<char const*>(d + 18), "NONE") &&
      !IsId(reinterpret_cast<char const*>(d + 18), "ENON")) {
    char id[5] = {};
    for (int i = 0; i < 4; ++i)
      id[i] = d[18 + i] >= 32 && d[18 + i] <= 126 ? static_cast<char>(d[18 + i]) : '?';
    RaiseAudioUnsupported(kTextAudioCompressionUnsupported, id, name);
  }
  int const channels = static_cast<std::int16_t>(ReadBE16(d));
  int const bits = static_cast<std::int16_t>(ReadBE16(d + 6));
  // Zero or negative values get the general text; the more exact messages below name the number
  // that was found.
  if (channels < 1 || bits < 1)
    RaiseAudioTextWithName(kTextAudioUnsupported, name);
  if (channels > 2)
    RaiseAudioUnsupported(kTextAudioChannelsUnsupported, channels, name);
  if (bits != 8 && bits != 16 && bits != 20 && bits != 24)
    RaiseAudioUnsupported(kTextAudioDepthUnsupported, bits, name);
  file.Channels.SetChannelCount(channels);
  file.Format.SetBitDepth(bits, 2);
  std::uint8_t rate[10];
  std::memcpy(rate, d + 8, 10);
  double value = ConvertFromIeeeExtended(rate);
  // Accepts a rate whose two exponent bytes were stored in the wrong order. 44100 should begin 40
  // 0E; stored as 0E 40 it decodes to almost 0, and swapping the bytes gives 44100 again.
  if ((value < 1000 || value > 100000) && rate[0] != 0x40 && rate[1] == 0x40) {
    std::swap(rate[0], rate[1]);
    value = ConvertFromIeeeExtended(rate);
  }
  // A rate still outside 1000 to 100000 falls back to 44100; a fractional one is cut to whole
  // hertz.
  file.SampleRate = (value < 1000 || value > 100000) ? 44100 : static_cast<std::int32_t>(value);
  std::uint32_t const frames = ReadBE32(d + 2);
  // FrameCount is a signed 32-bit number, so a larger count would turn negative.
  if (frames > 0x7FFFFFFFu)
    RaiseAudioText(kTextAudioCorrupt);
  file.FrameCount = static_cast<std::int32_t>(frames);
  file.TypeCode = kTypeAiff;
}

} // namespace

void ReadAiffHeader(TAudioFile& file, TFile& in, bool checkSize) {
  TFileName const name = in.GetName();
  try {
    long const fileSize = in.GetSize();
    in.SeekStart(true);
    std::uint8_t head[12];
    long got = 0;
    in.ReadData(head, 12, true, &got);
    char const* h = reinterpret_cast<char const*>(head);
    if (got != 12 || !IsId(h, "FORM") || (!IsId(h + 8, "AIFF") && !IsId(h + 8, "AIFC")))
      RaiseAudioText(kTextAudioNotAiff);
    bool comm = false, ssnd = false;
    long pos = 12;
    for (;;) {
      // Fewer than 8 bytes cannot hold another chunk header. This also ends the walk when a
      // chunk's size or pad byte takes pos past the end, and it keeps the subtraction in the size
      // check below from going negative.
      if (fileSize - pos < 8) {
        if (comm && ssnd)
          break;
        RaiseAudioText(comm ? kTextAudioNoSampleData : kTextAudioCorrupt);
      }
      std::uint8_t header[8];
      in.Seek(pos, TFile::SO_Begin, true);
      ReadExact(in, header, 8);
      if (!IsPrintableChunkId(reinterpret_cast<char const*>(header))) {
        if (comm && ssnd)
          break;
        RaiseAudioText(kTextAudioCorrupt);
      }
      std::uint32_t const size = ReadBE32(header + 4);
      // A chunk longer than the rest of the file is a lie: refuse it rather
      // than read beyond the file or allocate what it claims.
      bool const isSsnd = IsId(reinterpret_cast<char const*>(header), "SSND");
      // With checkSize off, SSND alone may claim more than the file holds; the other chunks are
      // read into memory and must fit.
      if (size > static_cast<std::uint32_t>(fileSize - pos - 8) && (checkSize || !isSsnd))
        RaiseAudioText(kTextAudioCorrupt);
      auto* chunk = new TAudioChunk;
      std::memcpy(chunk->Id, header, 4);
      std::memcpy(chunk->Form, head + 8, 4);
      chunk->Size = static_cast<std::int32_t>(size);
      // Appended before its data is read, so that the cleanup in the catch block reaches it if a
      // later step throws.
      file.Chunks.Append(chunk);
      if (IsId(chunk->Id, "SSND")) {
        // The samples stay in the file and this chunk gets no data block, so it must not claim a
        // size.
        chunk->Size = 0;
        if (size < 8)
          RaiseAudioText(kTextAudioCorrupt);
        std::uint8_t offsets[8];
        ReadExact(in, offsets, 8);
        std::uint32_t const offset = ReadBE32(offsets);
        // The offset counts from behind the two 4-byte fields, hence size - 8 and pos + 16. With
        // SSND at 38 and an offset of 458 the samples start at 38 + 16 + 458 = 512.
        if (offset > size - 8 || (checkSize && pos + 16 + static_cast<long>(offset) > fileSize))
          RaiseAudioText(kTextAudioCorrupt);
        file.DataOffset = static_cast<std::int32_t>(pos + 16 + offset);
        file.SsndBlockSize = static_cast<std::int32_t>(ReadBE32(offsets + 4));
        // SSND and COMM leave the list once they are read, because WriteAiffHeader writes both
        // itself and would otherwise put them out twice.
        file.Chunks.Delete(chunk);
        ssnd = true;
      } else {
        // An empty chunk still gets one byte, so a null pointer can mean nothing but failed
        // allocation.
        chunk->Data = static_cast<std::uint8_t*>(std::malloc(size > 0 ? size : 1));
        if (chunk->Data == nullptr)
          RaiseAudioText(kTextAudioCorrupt);
        ReadExact(in, chunk->Data, static_cast<long>(size));
        if (IsId(chunk->Id, "COMM")) {
          ReadComm(file, *chunk, name);
          file.Chunks.Delete(chunk);
          comm = true;
        }
      }
      // Chunks start at even positions, and the pad byte is not part of the size: a chunk of size
      // 5 at 12 is followed by one at 12 + 8 + 5 + 1 = 26.
      pos += 8 + static_cast<long>(size) + static_cast<long>(size & 1);
    }
    // Done after the walk, since MARK may come anywhere among the chunks.
    if (file.Instrument != nullptr)
      ApplyMarkers(file);
  } catch (...) {
    // The caller's file object outlives the error, so partly read chunks and the instrument are
    // removed from it before the exception goes on.
    file.Chunks.DeleteAll();
    delete file.Instrument;
    file.Instrument = nullptr;
    throw;
  }
}

void ReadAiffHeader(TAudioFile& file, TFileName const& name) {
  // Sharing for reading and writing lets the header be read while the file is open elsewhere.
  TFile in(name, TFile::OF_Read | TFile::OF_ShareRead | TFile::OF_ShareWrite);
  ReadAiffHeader(file, in);
}

namespace {

void Put(std::vector<std::uint8_t>& out, void const* data, std::size_t size) {
  auto const* p = static_cast<std::uint8_t const*>(data);
  out.insert(out.end(), p, p + size);
}
void PutBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t b[4];
  WriteBE32(b, v);
  Put(out, b, 4);
}
void PutBE16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  std::uint8_t b[2];
  WriteBE16(b, v);
  Put(out, b, 2);
}
void PutCountedString(std::vector<std::uint8_t>& out, TString<char> const& text) {
  std::size_t count = text.GetLength();
  // The count is a single byte, so longer names are cut to 255 characters.
  if (count > 255)
    count = 255;
  out.push_back(static_cast<std::uint8_t>(count));
  Put(out, text.c_str(), count);
  // The pad byte is not included in the count; ReadCountedString skips it by the same rule.
  if (((count + 1) & 1) != 0)
    out.push_back(0);
}

// Copies the data into a block from malloc, as the reader does for its chunks. The caller owns the
// result until it is appended to a list.
TAudioChunk* NewChunk(char const* id, std::vector<std::uint8_t> const& data) {
  auto* chunk = new TAudioChunk;
  std::memcpy(chunk->Id, id, 4);
  std::memcpy(chunk->Form, "AIFF", 4);
  chunk->Size = static_cast<std::int32_t>(data.size());
  chunk->Data = static_cast<std::uint8_t*>(std::malloc(data.empty() ? 1 : data.size()));
  if (chunk->Data == nullptr) {
    delete chunk;
    throw std::bad_alloc();
  }
  std::memcpy(chunk->Data, data.data(), data.size());
  return chunk;
}

// Replaces the list's MARK and INST chunks with new ones built from info, and stores the new
// marker ids in its loops.
void AddInstrumentChunks(TDoubleList& chunks, TInstrumentInfo& info) {
  for (TListElement* e = chunks.GetFirst(); e != nullptr;) {
    // Fetched first, because the element may be deleted before the loop moves on.
    TListElement* const next = e->GetNext();
    auto* chunk = static_cast<TAudioChunk*>(e);
    if (IsId(chunk->Id, "INST") || IsId(chunk->Id, "MARK"))
      chunks.Delete(chunk);
    e = next;
  }
  std::vector<std::uint8_t> mark;
  // The marker count precedes the markers, so the used loops are counted in a pass of their own. A
  // negative Begin means an unused loop; a used one takes two markers.
  int present = 0;
  for (TInstrumentLoop const& loop : info.Loops)
    if (loop.Begin >= 0)
      ++present;
  PutBE16(mark, static_cast<std::uint16_t>(present * 2));
  int id = 1;
  for (TInstrumentLoop& loop : info.Loops) {
    if (loop.Begin < 0) {
      loop.BeginMarker = loop.EndMarker = -1;
      continue;
    }
    // Ids run on from 1: the first used loop gets 1 and 2, the next 3 and 4. Unused loops got -1,
    // which the INST part below writes with play mode 0.
    loop.BeginMarker = id++;
    PutBE16(mark, static_cast<std::uint16_t>(loop.BeginMarker));
    PutBE32(mark, static_cast<std::uint32_t>(loop.Begin));
    PutCountedString(mark, loop.BeginName);
    loop.EndMarker = id++;
    PutBE16(mark, static_cast<std::uint16_t>(loop.EndMarker));
    PutBE32(mark, static_cast<std::uint32_t>(loop.End));
    PutCountedString(mark, loop.EndName);
  }
  chunks.Append(NewChunk("MARK", mark));
  std::vector<std::uint8_t> inst = {info.BaseNote,
                                    static_cast<std::uint8_t>(info.Detune),
                                    info.LowNote,
                                    info.HighNote,
                                    info.LowVelocity,
                                    info.HighVelocity,
                                    static_cast<std::uint8_t>(info.Gain),
                                    0};
  for (TInstrumentLoop const& loop : info.Loops) {
    PutBE16(inst, loop.BeginMarker >= 0 ? 1 : 0);
    PutBE16(inst, static_cast<std::uint16_t>(loop.BeginMarker));
    PutBE16(inst, static_cast<std::uint16_t>(loop.EndMarker));
  }
  chunks.Append(NewChunk("INST", inst));
}

} // namespace

// On entry size holds the number of frames, on return the size of the whole file with its samples.
// With both an instrument and a list, the caller's list is changed as well.
void WriteAiffHeader(std::vector<std::uint8_t>& out, TSamplePattern const& pattern,
                     TDoubleList* chunks, std::int64_t* size, TInstrumentInfo* instrument,
                     int alignment) {
  if (instrument != nullptr && chunks != nullptr)
    AddInstrumentChunks(*chunks, *instrument);
  out.clear();
  Put(out, "FORM", 4);
  // A placeholder for the FORM size, which is known only when the chunks and padding are laid out;
  // it is filled in at the end.
  PutBE32(out, 0);
  Put(out, "AIFF", 4);
  Put(out, "COMM", 4);
  PutBE32(out, 18);
  PutBE16(out, static_cast<std::uint16_t>(pattern.Channels.Count));
  std::int64_t const frames = *size;
  PutBE32(out, static_cast<std::uint32_t>(frames));
  PutBE16(out, static_cast<std::uint16_t>(pattern.Format.BitDepth));
  std::uint8_t rate[10];
  ConvertToIeeeExtended(pattern.SampleRate, rate);
  Put(out, rate, 10);
  if (chunks != nullptr)
    for (TListElement* e = chunks->GetFirst(); e != nullptr; e = e->GetNext()) {
      auto const* chunk = static_cast<TAudioChunk const*>(e);
      Put(out, chunk->Id, 4);
      PutBE32(out, static_cast<std::uint32_t>(chunk->Size));
      if (chunk->Size > 0)
        Put(out, chunk->Data, static_cast<std::size_t>(chunk->Size));
      // The pad byte keeps the next chunk at an even position and is left out of the chunk's
      // written size.
      if (chunk->Size & 1)
        out.push_back(0);
    }
  std::int64_t const p = static_cast<std::int64_t>(out.size());
  std::int64_t pad = 0;
  // Pads so that the first sample, 16 bytes behind the start of SSND, falls on a multiple of
  // alignment. Without extra chunks p is 38, so an alignment of 512 gives 512 - 54 = 458 bytes.
  if (alignment > 0)
    pad = (alignment - (p + 16) % alignment) % alignment;
  // Depths that are not whole bytes are rounded up, so a 20-bit sample takes 3 bytes.
  std::int64_t const dataBytes =
      frames * pattern.Channels.Count * ((pattern.Format.BitDepth + 7) / 8);
  Put(out, "SSND", 4);
  // The SSND size covers its two 4-byte fields and the padding as well as the samples.
  PutBE32(out, static_cast<std::uint32_t>(dataBytes + pad + 8));
  PutBE32(out, static_cast<std::uint32_t>(pad));
  PutBE32(out, static_cast<std::uint32_t>(alignment > 0 ? alignment : 0));
  out.insert(out.end(), static_cast<std::size_t>(pad), 0);
  std::int64_t total = p + 16 + dataBytes + pad;
  // An odd end is rounded up for the final pad byte. The FORM size leaves out its own 8-byte
  // header: 100 mono 16-bit frames give 38 + 16 + 200 = 254 in total and 246 in the field.
  total += total & 1;
  WriteBE32(out.data() + 4, static_cast<std::uint32_t>(total - 8));
  *size = total;
}

TFile* CreateAiffFile(TFileName const& name, TSamplePattern const& pattern, TDoubleList* chunks,
                      std::int64_t* size, TInstrumentInfo* instrument, int alignment) {
  std::vector<std::uint8_t> header;
  WriteAiffHeader(header, pattern, chunks, size, instrument, alignment);
  // Held by a smart pointer so that the file object is destroyed if the write throws; on success
  // it passes to the caller.
  std::unique_ptr<TFile> file(new TFile(name, 0x118));
  file->Write(header.data(), static_cast<unsigned long>(header.size()), false);
  return file.release();
}

// Brings the frame count and sizes in the header up to date for dataBytes of samples; without an
// open data file it does nothing.
void RewriteAiffHeader(TAudioFile& file, std::int64_t dataBytes, TInstrumentInfo* instrument) {
  if (file.DataFile == nullptr)
    return;
  int const frameSize = file.GetFrameSize();
  // A frame that is not complete is left out: 203 bytes at 2 bytes a frame count as 101 frames.
  std::int64_t size = frameSize > 0 ? dataBytes / frameSize : 0;
  std::vector<std::uint8_t> header;
  // The block size read from SSND serves as alignment again, so the padding comes out as before;
  // values outside 1 to 0x100000 give no padding. The call also turns size from frames into a file
  // size, which is why FrameCount is worked out from dataBytes below.
  WriteAiffHeader(header, file, &file.Chunks, &size, instrument,
                  file.SsndBlockSize > 0 && file.SsndBlockSize <= 0x100000 ? file.SsndBlockSize
                                                                           : 0);
  // A header of another length would shift the samples under it.
  if (static_cast<std::int64_t>(header.size()) != file.DataOffset)
    RaiseAudioText(kTextAudioCorrupt);
  OverwriteFileStart(*file.DataFile, header.data(), static_cast<long>(header.size()));
  file.FrameCount = static_cast<std::int32_t>(dataBytes / (frameSize > 0 ? frameSize : 1));
}

// Replaces the first length bytes and leaves the rest of the file as it is. Pending cached writes
// are waited for first, so that the block read back is current.
void OverwriteFileStart(TFile& file, void const* bytes, long length) {
  file.WaitEndOfCacheWriting();
  // Rounded up to whole blocks of 4096: a header of 54 bytes reads 4096, which takes in the first
  // samples too.
  long const n = (length + 4095) & ~4095L;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(n), 0);
  file.Seek(0, TFile::SO_Begin, true);
  long got = 0;
  file.ReadData(buffer.data(), n, true, &got);
  std::memcpy(buffer.data(), bytes, static_cast<std::size_t>(length));
  file.Seek(0, TFile::SO_Begin, true);
  // Writes back what was read, so samples behind the header go out unchanged. A 254-byte file with
  // a 54-byte header is written as 254 bytes, not grown to 4096; a file shorter than the header
  // grows to the header's length.
  file.Write(buffer.data(), static_cast<unsigned long>(got > length ? got : length), false);
}
