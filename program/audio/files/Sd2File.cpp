// Sound Designer II files in their MacBinary form: a 128-byte header, the
// data fork of big-endian PCM (read in place by the host) and the resource
// fork whose "STR " resources 1000, 1001 and 1002 give the sample size, the
// rate and the channel count. Every offset and count in the forks comes from
// the file and is checked against it before it is followed.
#include "program/audio/files/ByteOrder.h"
#include "program/audio/files/FormatPlugins.h"

#include <cstdlib>
#include <cstring>

namespace {

TPluginHostRecord g_host;

constexpr std::int64_t kMacBinaryBytes = 128;

bool ReadAt(void* file, std::int64_t size, std::int64_t position, void* buffer, std::int64_t n) {
  if (position < 0 || n < 0 || position > size || n > size - position)
    return false;
  return g_host.Read(file, static_cast<std::uint32_t>(position),
                     static_cast<std::uint32_t>(static_cast<std::uint64_t>(position) >> 32), buffer,
                     static_cast<std::int32_t>(n)) == 0;
}

extern "C" int Sd2Probe(void*, void const* bytes, std::int32_t count, char const*) {
  return count >= 70 && std::memcmp(static_cast<char const*>(bytes) + 65, "Sd2fS", 5) == 0 ? 1 : 0;
}

extern "C" int Sd2ReadInfo(void* file, TFormatParameterBlock* block) {
  std::int64_t const size = g_host.Size(file);
  std::uint8_t header[kMacBinaryBytes];
  if (size < kMacBinaryBytes || !ReadAt(file, size, 0, header, kMacBinaryBytes))
    return -1;
  std::int64_t const dataLength = ReadBE32(header + 83);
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
  int const types = ReadBE16(mapHead + 28) + 1;
  long values[3] = {-1, -1, -1};
  for (int t = 0; t < types && t < 256; ++t) {
    std::uint8_t entry[8];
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
      if (!ReadAt(file, size, at, text, 5) || text[4] > 100 ||
          !ReadAt(file, size, at + 5, text + 5, text[4]))
        return -1;
      text[5 + text[4]] = 0;
      values[id - 1000] = std::strtol(reinterpret_cast<char const*>(text + 5), nullptr, 10);
    }
  }
  long const bytes = values[0], rate = values[1], channels = values[2];
  // Sizes the host cannot hold would divide by zero or read past the data.
  if (bytes < 1 || bytes > 4 || channels < 1 || channels > 2 || rate <= 0)
    return -1;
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

} // namespace

int Sd2PluginEntry(int index, TPluginHostRecord const* host, TPluginDescriptor* d) {
  if (index != 0)
    return 0;
  g_host = *host;
  // Writable by its format, but its header and resource writer are not built
  // yet: saving lists it only once it is.
  d->Flags = 0x199;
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
  return 1;
}
