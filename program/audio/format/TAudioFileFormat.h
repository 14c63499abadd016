// Audio file type codes, the extension rules, the known audio extensions and
// the format record every audio file and save request carries: the file
// selector's format entry with the type code, the format plug-in that handles
// it and a parameter block whose owned blocks all copies share.
#ifndef PROGRAM_AUDIO_FORMAT_TAUDIOFILEFORMAT_H
#define PROGRAM_AUDIO_FORMAT_TAUDIOFILEFORMAT_H

#include "foundation/files/TFileName.h"
#include "foundation/system/TFileSelector.h"
#include "foundation/text/TString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TAudioFile;
class TSamplePattern;
struct TFileInputOutputPlugin;

enum EAudioFileType : int {
  kTypeUnknown = 0,
  kTypeRaw = 1,
  kTypePlugin = 2,
  kTypeWave = 3,
  kTypeAiff = 4,
  kTypeAu = 5,
  kTypeParis = 6,
  kTypeMp2 = 7,
  kTypeMp3 = 8,
  kTypeRealAudio = 9,
  kTypeWma = 10,
  kTypeAvi = 11,
  kTypeSd2 = 12,
  kTypeLossless = 13,
  kTypeWaveLike = 14,
};

// The record the readers and the format plug-ins fill. Its layout is an
// interface of the plug-ins: on i686 the offsets below hold (static_assert);
// on x86_64 the same fields in order, pointers of pointer size.
struct TFormatParameterBlock {
  std::int32_t Channels;
  std::int32_t SampleRate;
  std::int64_t DataBytes;
  std::int64_t Frames;
  std::int64_t Frames2;
  std::int32_t Reserved32;
  std::int32_t DataOffset;
  std::int32_t BlockLength;
  std::int32_t BitDepth; // negative for float
  std::int32_t Compressed;
  std::int32_t BigEndian; // 8-bit data: signed
  std::int32_t Reserved56;
  void* OwnedBlock;
  std::int32_t Reserved64;
  void* Header;
  std::int32_t HeaderSize;
  void* Trailer;
  std::int32_t TrailerSize;
  void** SixBlocks;
  char* WrittenName;
  std::uint8_t Reserved[252];
  std::int32_t* UseCount;
  TFileInputOutputPlugin const* Plugin;
};
#if defined(__i386__)
static_assert(sizeof(TFormatParameterBlock) == 352, "the plug-ins' block is 352 bytes");
static_assert(offsetof(TFormatParameterBlock, OwnedBlock) == 60, "plug-in interface offset");
static_assert(offsetof(TFormatParameterBlock, Header) == 68, "plug-in interface offset");
static_assert(offsetof(TFormatParameterBlock, Trailer) == 76, "plug-in interface offset");
static_assert(offsetof(TFormatParameterBlock, SixBlocks) == 84, "plug-in interface offset");
static_assert(offsetof(TFormatParameterBlock, WrittenName) == 88, "plug-in interface offset");
static_assert(offsetof(TFormatParameterBlock, UseCount) == 344, "plug-in interface offset");
static_assert(offsetof(TFormatParameterBlock, Plugin) == 348, "plug-in interface offset");
#endif

class TAudioFileFormat : public TFileFormat {
public:
  explicit TAudioFileFormat(int typeCode = kTypeWave);
  explicit TAudioFileFormat(TFileInputOutputPlugin const* plugin);
  explicit TAudioFileFormat(char const* formatName);
  TAudioFileFormat(TAudioFileFormat const& other);
  TAudioFileFormat& operator=(TAudioFileFormat const& other);
  ~TAudioFileFormat() override;

  void SetSampleLayout(TSamplePattern const& pattern, bool bigEndian);
  void AssignFromFile(TAudioFile const& file);
  TFormatParameterBlock& GetBlock() { return *Block; }
  TFormatParameterBlock const& GetBlock() const { return *Block; }

  std::int32_t TypeCode;
  TFileInputOutputPlugin const* Plugin;

private:
  void ShareBlock(TFormatParameterBlock const* other);
  void ReleaseBlock();
  TFormatParameterBlock* Block;
};

// Frees the old block and stores a copy of source (nothing when null).
void SetBlockCopy(void const* source, int size, void** block, std::int32_t* sizeField);
bool SameStoredHeader(TFormatParameterBlock const& a, TFormatParameterBlock const& b);

// The blocks a type's choosers make, kept among the six owned blocks of the
// parameter block (so shared by the copies of a format), each a 32-bit
// byte count followed by the bytes.
enum EFormatChooserBlock : int { kCompressionBlock = 0, kAttributeBlock = 1 };
std::vector<std::uint8_t> GetChooserBlock(TFormatParameterBlock const& block, int which);
// Empty bytes remove the block.
void SetChooserBlock(TFormatParameterBlock& block, int which,
                     std::vector<std::uint8_t> const& bytes);

bool IsSameFileType(TAudioFileFormat const& a, TAudioFileFormat const& b);
void ApplyFormatToPattern(TAudioFileFormat const& format, TSamplePattern& pattern);
bool CanReadInPlace(TAudioFileFormat const& format, int bitDepth);
bool IsWaveLikeType(TAudioFileFormat const& format);

int TypeCodeFromExtension(unsigned short const* extension, bool pcmOnly);
bool IsRawExtension(unsigned short const* extension);
// "wav|aif|au|snd|paf|mp2|mp3|wma|raw|pcm|$$$" and the plug-ins' extensions.
void BuildKnownExtensions();
void EndAudioFileFormats();
unsigned short const* KnownAudioExtensions();
void EnsureAllowedExtension(TFileName& name, char const* extensionList);
void SetExtensionForType(TFileName& name, int typeCode);
char const* FileTypeShortName(int typeCode);
std::uint32_t CRC32(void const* bytes, std::size_t length);

#endif
