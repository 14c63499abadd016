// Sound Designer II files in their MacBinary form: a 128-byte header, the
// data fork of big-endian PCM (read in place by the host) and the resource
// fork whose "STR " resources 1000, 1001 and 1002 give the sample size, the
// rate and the channel count. Every offset and count in the forks comes from
// the file and is checked against it before it is followed.
#include "program/audio/format/ByteOrder.h"
#include "program/audio/format/FormatPlugins.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Filled in Sd2PluginEntry. The reader and writer callbacks get no host of their own, so the entry
// must run before them.
TPluginHostRecord g_host;

constexpr std::int64_t kMacBinaryBytes = 128;

// The range test subtracts instead of adding, so a large n cannot overflow position + n. The host
// takes the position as two 32-bit halves and answers 0 for success.
bool ReadAt(void* file, std::int64_t size, std::int64_t position, void* buffer, std::int64_t n) {
  if (position < 0 || n < 0 || position > size || n > size - position)
    return false;
  return g_host.Read(file, static_cast<std::uint32_t>(position),
                     static_cast<std::uint32_t>(static_cast<std::uint64_t>(position) >> 32), buffer,
                     static_cast<std::int32_t>(n)) == 0;
}

// The MacBinary file type sits at byte 65 and the creator at 69, so the five bytes compared are
// the type and the creator's first letter; 65 + 5 = 70 is the least count that holds them.
extern "C" int Sd2Probe(void*, void const* bytes, std::int32_t count, char const*) {
  return count >= 70 && std::memcmp(static_cast<char const*>(bytes) + 65, "Sd2fS", 5) == 0 ? 1 : 0;
}

extern "C" int Sd2ReadInfo(void* file, TFormatParameterBlock* block) {
  std::int64_t const size = g_host.Size(file);
  std::uint8_t header[kMacBinaryBytes];
  if (size < kMacBinaryBytes || !ReadAt(file, size, 0, header, kMacBinaryBytes))
    return -1;
  std::int64_t const dataLength = ReadBE32(header + 83);
  // The resource fork starts on a 128-byte boundary. For 1000 data bytes, (1000 + 127) / 128 * 128
  // is 1024, which puts it at 1152.
  std::int64_t const fork = kMacBinaryBytes + (dataLength + 127) / 128 * 128;
  std::uint8_t offsets[8];
  if (!ReadAt(file, size, fork, offsets, 8))
    return -1;
  std::int64_t const dataStart = fork + ReadBE32(offsets);
  std::int64_t const map = fork + ReadBE32(offsets + 4);
  std::uint8_t mapHead[30];
  if (!ReadAt(file, size, map, mapHead, 30))
    return -1;
  std::int64_t const typeList = map + ReadBE16(mapHead + 24);
  // Resource maps store counts less one, here and for the references below.
  int const types = ReadBE16(mapHead + 28) + 1;
  // -1 marks a value not found yet; the inner loop stops once all three are in place.
  long values[3] = {-1, -1, -1};
  for (int t = 0; t < types && t < 256; ++t) {
    std::uint8_t entry[8];
    // Entries follow the two-byte count at the start of the type list, but their reference offsets
    // count from the list's own start.
    if (!ReadAt(file, size, typeList + 2 + 8 * t, entry, 8))
      return -1;
    if (std::memcmp(entry, "STR ", 4) != 0)
      continue;
    int const refs = ReadBE16(entry + 4) + 1;
    std::int64_t const refList = typeList + ReadBE16(entry + 6);
    for (int r = 0; r < refs && (values[0] < 0 || values[1] < 0 || values[2] < 0); ++r) {
      std::uint8_t ref[12];
      if (!ReadAt(file, size, refList + 12 * r, ref, 12))
        return -1;
      int const id = ReadBE16(ref);
      if (id < 1000 || id > 1002)
        continue;
      std::int64_t const at = dataStart + ((std::int64_t(ref[5]) << 16) | (ref[6] << 8) | ref[7]);
      std::uint8_t text[4 + 1 + 101] = {};
      // A resource is a four-byte length and then a string led by its own length byte. At most 100
      // characters are taken, so the closing zero lands inside the 106-byte buffer.
      if (!ReadAt(file, size, at, text, 5) || text[4] > 100 ||
          !ReadAt(file, size, at + 5, text + 5, text[4]))
        return -1;
      text[5 + text[4]] = 0;
      // strtol stops at the decimal point, so 44100.000000 reads as 44100.
      values[id - 1000] = std::strtol(reinterpret_cast<char const*>(text + 5), nullptr, 10);
    }
  }
  long const bytes = values[0], rate = values[1], channels = values[2];
  // Sizes the host cannot hold would divide by zero or read past the data.
  if (bytes < 1 || bytes > 4 || channels < 1 || channels > 2 || rate <= 0)
    return -1;
  // A data fork longer than the file is refused, so the frame count below cannot run past the end.
  if (dataLength > size - kMacBinaryBytes)
    return -1;
  block->DataOffset = static_cast<std::int32_t>(kMacBinaryBytes);
  block->BigEndian = 1;
  block->DataBytes = dataLength;
  block->Frames = block->Frames2 = dataLength / (channels * bytes);
  block->BitDepth = static_cast<std::int32_t>(bytes * 8);
  block->SampleRate = static_cast<std::int32_t>(rate);
  block->Channels = static_cast<std::int32_t>(channels);
  block->Compressed = 0;
  return 0;
}

// The writer context that Sd2OpenWrite hands to the host and Sd2CloseWriter frees. The header is
// kept because the data length goes into it at the close.
struct TSd2Writer {
  void* Writer;
  std::uint8_t Header[kMacBinaryBytes];
  int Bits;
  int Channels;
  std::int32_t Rate;
};

bool WriteAt(void* writer, std::int64_t position, void const* data, std::int64_t n) {
  return g_host.Write(writer, static_cast<std::uint32_t>(position),
                      static_cast<std::uint32_t>(static_cast<std::uint64_t>(position) >> 32), data,
                      static_cast<std::int32_t>(n)) == 0;
}

extern "C" void* Sd2OpenWrite(void* writer, TFormatParameterBlock* block) {
  if (block == nullptr || block->Channels < 1 || block->Channels > 2)
    return nullptr;
  auto* w = static_cast<TSd2Writer*>(g_host.Allocate(sizeof(TSd2Writer), 1));
  if (w == nullptr)
    return nullptr;
  w->Writer = writer;
  w->Bits = block->BitDepth < 0 ? -block->BitDepth : block->BitDepth;
  w->Channels = block->Channels;
  w->Rate = block->SampleRate;
  std::uint8_t* h = w->Header;
  char const* name = block->WrittenName != nullptr ? block->WrittenName : "";
  std::size_t const length = std::min<std::size_t>(std::strlen(name), 30);
  h[1] = static_cast<std::uint8_t>(length);
  std::memcpy(h + 2, name, length);
  std::memcpy(h + 65, "Sd2fSd2a", 8);
  h[73] = 0x01;
  std::memset(h + 75, 0xFF, 4);
  // The resource fork's length: BuildResourceFork puts the map at 0x120 and states 0x6C bytes for
  // it, and the sum is 0x18C.
  WriteBE32(h + 87, 0x18C);
  WriteBE32(h + 91, 0xAB91FCA3u);
  WriteBE32(h + 95, 0xAD78BBBDu);
  h[122] = h[123] = 0x81;
  h[124] = h[125] = '?';
  // On failure the host gets null and so has no context to close; the record is freed here
  // instead.
  if (!WriteAt(writer, 0, h, kMacBinaryBytes)) {
    g_host.Free(w);
    return nullptr;
  }
  return w;
}

// The resource fork: the three "STR " resources and a map that names them.
void BuildResourceFork(std::uint8_t fork[512], int bytes, std::int32_t rate, int channels) {
  std::memset(fork, 0, 512);
  WriteBE32(fork, 0x100);
  WriteBE32(fork + 4, 0x120);
  // The three resources take 6 + 17 + 6 = 29 bytes, inside the 0x20 stated; the map with its names
  // takes 74 + 33 = 107, inside 0x6C. A longer text or name needs new numbers here and in
  // Sd2OpenWrite.
  WriteBE32(fork + 8, 0x20);
  WriteBE32(fork + 12, 0x6C);
  char rateText[16];
  std::snprintf(rateText, sizeof rateText, "%ld.", static_cast<long>(rate));
  // Padding to twelve characters keeps the resource the same size for every rate: 44100 becomes
  // 44100.000000.
  while (std::strlen(rateText) < 12)
    std::strcat(rateText, "0");
  rateText[12] = 0;
  char const* texts[3] = {nullptr, rateText, nullptr};
  char digits[2][2] = {{static_cast<char>('0' + bytes), 0}, {static_cast<char>('0' + channels), 0}};
  texts[0] = digits[0];
  texts[2] = digits[1];
  std::uint8_t* data = fork + 0x100;
  std::uint32_t offsets[3];
  std::uint32_t at = 0;
  for (int i = 0; i < 3; ++i) {
    offsets[i] = at;
    std::size_t const n = std::strlen(texts[i]);
    WriteBE32(data + at, static_cast<std::uint32_t>(n + 1));
    data[at + 4] = static_cast<std::uint8_t>(n);
    std::memcpy(data + at + 5, texts[i], n);
    at += static_cast<std::uint32_t>(5 + n);
  }
  std::uint8_t* map = fork + 0x120;
  std::memcpy(map, fork, 16);
  // The type list at 28 has one type, its count stored as 0, and the 2 below stands for three
  // references. They begin 10 bytes into the list, at 28 + 10 = 38, and end at 38 + 3 * 12 = 74,
  // where the names start.
  WriteBE16(map + 24, 28);
  WriteBE16(map + 26, 74);
  WriteBE16(map + 28, 0);
  std::memcpy(map + 30, "STR ", 4);
  WriteBE16(map + 34, 2);
  WriteBE16(map + 36, 10);
  char const* names[3] = {"sample-size", "sample-rate", "channels"};
  std::uint16_t nameAt = 0;
  for (int i = 0; i < 3; ++i) {
    std::uint8_t* ref = map + 38 + 12 * i;
    WriteBE16(ref, static_cast<std::uint16_t>(1000 + i));
    WriteBE16(ref + 2, nameAt);
    ref[5] = static_cast<std::uint8_t>(offsets[i] >> 16);
    ref[6] = static_cast<std::uint8_t>(offsets[i] >> 8);
    ref[7] = static_cast<std::uint8_t>(offsets[i]);
    std::size_t const n = std::strlen(names[i]);
    map[74 + nameAt] = static_cast<std::uint8_t>(n);
    std::memcpy(map + 74 + nameAt + 1, names[i], n);
    nameAt = static_cast<std::uint16_t>(nameAt + 1 + n);
  }
}

extern "C" int Sd2CloseWriter(void* context, std::int64_t frames) {
  auto* w = static_cast<TSd2Writer*>(context);
  if (w == nullptr)
    return -1;
  // A negative count abandons the file: the record is freed and neither the header nor the
  // resource fork is completed.
  if (frames < 0) {
    g_host.Free(w);
    return 0;
  }
  int const bytes = w->Bits / 8;
  std::int64_t const length = frames * bytes * w->Channels;
  WriteBE32(w->Header + 83, static_cast<std::uint32_t>(length));
  // For 1001 mono 16-bit frames the data is 2002 bytes, the fork starts at 128 + 2048 = 2176 and
  // 46 zeros fill the gap. The gap stays below 128, so one block of zeros is enough.
  std::int64_t const fork = kMacBinaryBytes + (length + 127) / 128 * 128;
  static std::uint8_t const zeros[128] = {};
  std::uint8_t resources[512];
  BuildResourceFork(resources, bytes, w->Rate, w->Channels);
  bool ok = WriteAt(w->Writer, 0, w->Header, kMacBinaryBytes);
  std::int64_t const end = kMacBinaryBytes + length;
  if (ok && fork > end)
    ok = WriteAt(w->Writer, end, zeros, fork - end);
  ok = ok && WriteAt(w->Writer, fork, resources, 512);
  g_host.Free(w);
  return ok ? 0 : -1;
}

} // namespace

int Sd2PluginEntry(int index, TPluginHostRecord const* host, TPluginDescriptor* d) {
  if (index != 0)
    return 0;
  g_host = *host;
  d->Flags = 0x19B;
  d->InPlaceDepths = 20;
  d->SampleKind = 0;
  d->TypeCode = kTypeSd2;
  std::strcpy(d->ShortName, "sd2");
  std::strcpy(d->LongName, "Sound Designer II");
  std::strcpy(d->DefaultExtension, "sd2");
  std::strcpy(d->Extensions, "sd2");
  std::strcpy(d->Description, "Sound Designer II");
  d->Probe = &Sd2Probe;
  d->ReadInfo = &Sd2ReadInfo;
  d->OpenWrite = &Sd2OpenWrite;
  d->CloseWriter = &Sd2CloseWriter;
  return 1;
}
