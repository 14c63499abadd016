/*
 * Describes audio file formats for the readers and writers: which type an extension or format name
 * means, which plug-in serves it, and the parameter block that travels with it. Each format record
 * has a parameter block of its own, but the memory blocks that block points to are shared between
 * copies through a counter, which ShareBlock raises and ReleaseBlock lowers. The free functions
 * below work on such blocks or on file names. The extension rules rest on one global text, built
 * from a fixed list and the plug-ins' lists when it is first asked for.
 */
#include "program/audio/format/TAudioFileFormat.h"

#include "foundation/text/TString.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/format/TAudioFile.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// Zeroed memory is the valid empty state: null owned pointers mean nothing to free, and a null
// UseCount means that no other record shares the blocks.
TFormatParameterBlock* NewBlock() {
  auto* block = static_cast<TFormatParameterBlock*>(std::calloc(1, sizeof(TFormatParameterBlock)));
  if (block == nullptr)
    throw std::bad_alloc();
  return block;
}

// Folds only ASCII letters, so other characters must match exactly. Both texts must end together:
// "WAV" equals "wav", but "wave" does not. A null first text matches nothing.
bool EqualsNoCase(unsigned short const* a, char const* b) {
  if (a == nullptr)
    return false;
  for (; *a != 0 && *b != 0; ++a, ++b) {
    unsigned short x = *a, y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z')
      x = static_cast<unsigned short>(x + 32);
    if (y >= 'A' && y <= 'Z')
      y = static_cast<unsigned short>(y + 32);
    if (x != y)
      return false;
  }
  return *a == 0 && *b == 0;
}

// Stays empty until BuildKnownExtensions runs, and KnownAudioExtensions takes that emptiness as
// its cue to build.
TString<unsigned short> KnownExtensions;

TString<unsigned short> Wide(char const* text) {
  TString<unsigned short> out;
  for (; *text; ++text)
    out += static_cast<unsigned short>(static_cast<unsigned char>(*text));
  return out;
}

} // namespace

// A format record's blocks are shared: the use counter lives beside them and
// the last record that lets go frees them.
TAudioFileFormat::TAudioFileFormat(int typeCode)
    : TypeCode(typeCode), Plugin(FindPluginByType(typeCode)), Block(NewBlock()) {
  Block->Plugin = Plugin;
}

TAudioFileFormat::TAudioFileFormat(TFileInputOutputPlugin const* plugin)
    : TypeCode(kTypePlugin), Plugin(plugin), Block(NewBlock()) {
  Block->Plugin = plugin;
}

TAudioFileFormat::TAudioFileFormat(char const* formatName)
    : TFileFormat(formatName), Plugin(nullptr), Block(NewBlock()) {
  std::string name = formatName ? formatName : "";
  for (char& c : name)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
  // The lookup gets the name in lower case, and the comparisons with "aiff" and "au" below rely on
  // that too.
  Plugin = FindPluginByName(name.c_str());
  Block->Plugin = Plugin;
  // A plug-in found by name also settles the type code. Without one, names other than "aiff" and
  // "au" become wave.
  if (Plugin != nullptr)
    TypeCode = Plugin->Descriptor.TypeCode;
  else
    TypeCode = name == "aiff" ? kTypeAiff : name == "au" ? kTypeAu : kTypeWave;
}

TAudioFileFormat::TAudioFileFormat(TAudioFileFormat const& other)
    : TFileFormat(other), TypeCode(other.TypeCode), Plugin(other.Plugin), Block(nullptr) {
  ShareBlock(other.Block);
}

TAudioFileFormat& TAudioFileFormat::operator=(TAudioFileFormat const& other) {
  if (this == &other)
    return *this;
  TFileFormat::operator=(other);
  TypeCode = other.TypeCode;
  Plugin = other.Plugin;
  TFormatParameterBlock const* const source = other.Block;
  if (Block != source) {
    // Letting go before sharing works even when both records already share the same blocks: the
    // source still holds its own use, so the counter goes from 2 to 1 and back to 2 and nothing is
    // freed.
    ReleaseBlock();
    ShareBlock(source);
  }
  return *this;
}

TAudioFileFormat::~TAudioFileFormat() {
  ReleaseBlock();
}

// Overwrites Block without freeing it, so a record that already has one must call ReleaseBlock
// first. The byte copy takes over the owned pointers as they are, and the counter then has to
// account for the second holder.
void TAudioFileFormat::ShareBlock(TFormatParameterBlock const* other) {
  Block = NewBlock();
  std::memcpy(Block, other, sizeof *Block);
  bool const hasOwned = Block->OwnedBlock || Block->Header || Block->Trailer || Block->SixBlocks;
  // With nothing owned there is nothing to count, and the two records go their separate ways.
  if (!hasOwned) {
    Block->UseCount = nullptr;
    return;
  }
  // The first copy creates the counter the original then shares too.
  auto* original = const_cast<TFormatParameterBlock*>(other);
  // An original that was never copied has no counter. It gets one set to 1 for itself, and the
  // increment below makes it 2 for the new copy.
  if (original->UseCount == nullptr) {
    original->UseCount = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t)));
    if (original->UseCount == nullptr) {
      std::free(Block);
      Block = nullptr;
      throw std::bad_alloc();
    }
    *original->UseCount = 1;
  }
  Block->UseCount = original->UseCount;
  ++*Block->UseCount;
}

// The parameter block belongs to this record alone and always goes. What it points to goes only
// with the last holder, which is either a record without a counter or the one that brings the
// counter to zero.
void TAudioFileFormat::ReleaseBlock() {
  if (Block == nullptr)
    return;
  bool last = true;
  if (Block->UseCount != nullptr) {
    last = --*Block->UseCount == 0;
    if (last)
      std::free(Block->UseCount);
  }
  if (last) {
    std::free(Block->OwnedBlock);
    std::free(Block->Header);
    std::free(Block->Trailer);
    // Both levels were allocated: first the up to six blocks go, then the array that holds them.
    if (Block->SixBlocks != nullptr) {
      for (int i = 0; i < 6; ++i)
        std::free(Block->SixBlocks[i]);
      std::free(Block->SixBlocks);
    }
  }
  std::free(Block);
  Block = nullptr;
}

void TAudioFileFormat::SetSampleLayout(TSamplePattern const& pattern, bool bigEndian) {
  Block->Channels = pattern.Channels.Count;
  Block->SampleRate = pattern.SampleRate;
  Block->BitDepth = pattern.Format.GetSignedBitDepth();
  Block->BigEndian = bigEndian ? 1 : 0;
}

void TAudioFileFormat::AssignFromFile(TAudioFile const& file) {
  *this = file.FileFormat;
}

// The old block is freed before the copy is made, so source must not point into it, and size must
// not be negative. A non-null source of size 0 still yields a non-null one-byte block with the
// size field at 0.
void SetBlockCopy(void const* source, int size, void** block, std::int32_t* sizeField) {
  std::free(*block);
  *block = nullptr;
  *sizeField = 0;
  if (source == nullptr)
    return;
  *block = std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
  if (*block == nullptr)
    throw std::bad_alloc();
  std::memcpy(*block, source, static_cast<std::size_t>(size));
  *sizeField = size;
}

// An index outside 0 to 5, an empty slot and a stored count of zero or less all give an empty
// result, so callers cannot tell them apart.
std::vector<std::uint8_t> GetChooserBlock(TFormatParameterBlock const& block, int which) {
  if (block.SixBlocks == nullptr || which < 0 || which >= 6 || block.SixBlocks[which] == nullptr)
    return {};
  auto const* bytes = static_cast<std::uint8_t const*>(block.SixBlocks[which]);
  std::int32_t size = 0;
  std::memcpy(&size, bytes, sizeof size);
  if (size <= 0)
    return {};
  return std::vector<std::uint8_t>(bytes + sizeof size, bytes + sizeof size + size);
}

void SetChooserBlock(TFormatParameterBlock& block, int which,
                     std::vector<std::uint8_t> const& bytes) {
  if (which < 0 || which >= 6)
    return;
  if (block.SixBlocks == nullptr) {
    if (bytes.empty())
      return;
    // The array is made only when there is something to store. Its zeroed slots read as empty and
    // can be passed to free as they are.
    block.SixBlocks = static_cast<void**>(std::calloc(6, sizeof(void*)));
    if (block.SixBlocks == nullptr)
      throw std::bad_alloc();
  }
  std::free(block.SixBlocks[which]);
  block.SixBlocks[which] = nullptr;
  if (bytes.empty())
    return;
  // The count goes in front of the bytes in the machine's own byte order, as GetChooserBlock reads
  // it: 5 bytes of data take 9 bytes, the first four holding 5.
  auto* const copy = static_cast<std::uint8_t*>(std::malloc(sizeof(std::int32_t) + bytes.size()));
  if (copy == nullptr)
    throw std::bad_alloc();
  std::int32_t const size = static_cast<std::int32_t>(bytes.size());
  std::memcpy(copy, &size, sizeof size);
  std::memcpy(copy + sizeof size, bytes.data(), bytes.size());
  block.SixBlocks[which] = copy;
}

// Two formats without a stored header do not count as the same, and the sizes are compared first
// so that memcmp stays within both headers.
bool SameStoredHeader(TFormatParameterBlock const& a, TFormatParameterBlock const& b) {
  return a.Header != nullptr && b.Header != nullptr && a.HeaderSize == b.HeaderSize &&
         std::memcmp(a.Header, b.Header, static_cast<std::size_t>(a.HeaderSize)) == 0;
}

bool IsSameFileType(TAudioFileFormat const& a, TAudioFileFormat const& b) {
  return a.TypeCode == b.TypeCode;
}

void ApplyFormatToPattern(TAudioFileFormat const& format, TSamplePattern& pattern) {
  TFormatParameterBlock const& block = format.GetBlock();
  pattern.Channels.SetChannelCount(block.Channels);
  pattern.SampleRate = block.SampleRate;
  pattern.Format.SetBitDepth(block.BitDepth, block.BigEndian ? 2 : 1);
}

// Types served by a plug-in are refused whatever the second argument, which has no influence.
bool CanReadInPlace(TAudioFileFormat const& format, int) {
  return format.Plugin == nullptr;
}

bool IsWaveLikeType(TAudioFileFormat const& format) {
  return format.TypeCode == kTypeWave || format.TypeCode == kTypeLossless ||
         format.TypeCode == kTypeWaveLike;
}

// With pcmOnly set, the compressed entries are passed over, so "mp3" then gives kTypeUnknown, as
// does any extension the table lacks, such as "aiff".
int TypeCodeFromExtension(unsigned short const* extension, bool pcmOnly) {
  static struct {
    char const* ext;
    int code;
    bool pcm;
  } const table[] = {{"wav", kTypeWave, true}, {"aif", kTypeAiff, true},  {"au", kTypeAu, true},
                     {"snd", kTypeAu, true},   {"paf", kTypeParis, true}, {"raw", kTypeRaw, true},
                     {"pcm", kTypeRaw, true},  {"$$$", kTypeRaw, true},   {"bin", kTypeRaw, true},
                     {"mp2", kTypeMp2, false}, {"mp3", kTypeMp3, false},  {"wma", kTypeWma, false}};
  for (auto const& e : table)
    if ((e.pcm || !pcmOnly) && EqualsNoCase(extension, e.ext))
      return e.code;
  return kTypeUnknown;
}

bool IsRawExtension(unsigned short const* extension) {
  return TypeCodeFromExtension(extension, true) == kTypeRaw;
}

// Starts afresh each time, so calling it again takes in plug-ins that have changed. Their lists
// may be split by '|' or ';' and empty pieces are dropped: "ogg;;flac" adds "|ogg|flac". Repeated
// extensions are not filtered out.
void BuildKnownExtensions() {
  TString<unsigned short> text = Wide("wav|aif|au|snd|paf|mp2|mp3|wma|raw|pcm|$$$");
  for (int i = 0; TFileInputOutputPlugin const* p = PluginAt(i); ++i) {
    char const* e = p->Descriptor.Extensions;
    while (*e != 0) {
      char const* end = e;
      while (*end != 0 && *end != '|' && *end != ';')
        ++end;
      if (end > e) {
        text += static_cast<unsigned short>('|');
        for (char const* c = e; c < end; ++c)
          text += static_cast<unsigned short>(static_cast<unsigned char>(*c));
      }
      // Steps over a separator but stays on the terminating zero, which ends the outer loop.
      e = *end != 0 ? end + 1 : end;
    }
  }
  KnownExtensions = text;
}

void EndAudioFileFormats() {}

// The pointer leads into the global text and holds only until the next BuildKnownExtensions.
unsigned short const* KnownAudioExtensions() {
  if (KnownExtensions.IsEmpty())
    BuildKnownExtensions();
  return KnownExtensions.c_str();
}

// Keeps a name whose extension is in the list, whatever its case, and otherwise gives it the
// list's first usable entry. Entries may be patterns: with "*.wav;*.aif", "x.AIF" stays as it is
// and "x.mp3" takes "wav". An empty list changes nothing.
void EnsureAllowedExtension(TFileName& name, char const* extensionList) {
  TString<unsigned short> const extension = name.GetName().GetExtension();
  std::string list = extensionList ? extensionList : "";
  std::string first;
  std::size_t pos = 0;
  // For "wav|aif" the search starts at 0, then at 4, and ends at 8, one past the length of 7.
  while (pos <= list.size()) {
    std::size_t end = list.find_first_of("|;", pos);
    if (end == std::string::npos)
      end = list.size();
    std::string entry = list.substr(pos, end - pos);
    std::size_t const dot = entry.find('.');
    if (dot != std::string::npos)
      entry = entry.substr(dot + 1);
    if (!entry.empty()) {
      if (first.empty())
        first = entry;
      if (EqualsNoCase(extension.c_str(), entry.c_str()))
        return;
    }
    pos = end + 1;
  }
  if (first.empty())
    return;
  TString<unsigned short> text = name.GetName();
  text.SetExtension(Wide(first.c_str()).c_str(), KnownAudioExtensions());
  name = text;
}

// Types without a case of their own, such as kTypeAvi or kTypeSd2, fall back to "wav".
char const* FileTypeShortName(int typeCode) {
  switch (typeCode) {
  case kTypeRaw:
    return "pcm";
  case kTypeAiff:
    return "aif";
  case kTypeAu:
    return "au";
  case kTypeParis:
    return "paf";
  case kTypeMp2:
    return "mp2";
  case kTypeMp3:
    return "mp3";
  case kTypeRealAudio:
    return "ra";
  case kTypeWma:
    return "wma";
  default:
    return "wav";
  }
}

void SetExtensionForType(TFileName& name, int typeCode) {
  // RealAudio is the exception to the short names: its files are named "wav" here, not "ra".
  char const* ext = typeCode == kTypeRealAudio ? "wav" : FileTypeShortName(typeCode);
  TString<unsigned short> text = name.GetName();
  text.SetExtension(Wide(ext).c_str(), KnownAudioExtensions());
  name = text;
}

// The common reflected CRC-32, one byte at a time through a table filled on the first call. The
// text "123456789" gives 0xCBF43926, and zero bytes give 0.
std::uint32_t CRC32(void const* bytes, std::size_t length) {
  static std::uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  std::uint32_t crc = 0xFFFFFFFFu;
  auto const* p = static_cast<std::uint8_t const*>(bytes);
  for (std::size_t i = 0; i < length; ++i)
    crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
