// Format plug-ins: records of functions with a fixed descriptor, each
// registered by an entry function, which read and write the audio file types
// beyond the built-in readers. The host keeps them in registration order,
// hands each its host record, builds the file filters from them and lets
// them probe files during type detection. Plug-ins report by return values
// only: 0, -1 or null.
#ifndef PROGRAM_AUDIO_FORMAT_FORMATPLUGINS_H
#define PROGRAM_AUDIO_FORMAT_FORMATPLUGINS_H

#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"
#include "program/audio/format/TAudioFileFormat.h"

#include <cstddef>
#include <cstdint>

class TAudioFile;
class TAudioFileWriter;
class TFile;

// The callbacks of the host record. Positions come as two 32-bit words, low
// word first, so that the record is the same on every compiler.
extern "C" {
using TPluginReadAt = int (*)(void* file, std::uint32_t low, std::uint32_t high, void* buffer,
                              std::int32_t size);
using TPluginWriteAt = int (*)(void* writer, std::uint32_t low, std::uint32_t high,
                               void const* buffer, std::int32_t size);
using TPluginFileSize = std::int64_t (*)(void* file);
using TPluginAllocate = void* (*)(std::int32_t size, std::int32_t zero);
using TPluginReallocate = void* (*)(void* block, std::int32_t size);
using TPluginFree = void (*)(void* block);

using TPluginProbe = int (*)(void* fileOrName, void const* bytes, std::int32_t count,
                             char const* extension);
using TPluginReadInfo = int (*)(void* fileOrName, TFormatParameterBlock* block);
// useDefault: give the block a default without asking; else ask the user.
using TPluginChooser = int (*)(void* window, TFormatParameterBlock* block, std::int32_t useDefault);
using TPluginOpenRead = void* (*)(void* fileOrName, TFormatParameterBlock* block);
using TPluginRead = std::int32_t (*)(void* reader, void* buffer, std::int32_t frames,
                                     double* progress);
using TPluginCloseReader = int (*)(void* reader);
using TPluginOpenWrite = void* (*)(void* writer, TFormatParameterBlock* block);
using TPluginWrite = int (*)(void* context, void const* samples, std::int32_t frames,
                             std::int32_t* consumed, std::int64_t* position);
using TPluginCloseWriter = int (*)(void* context, std::int64_t frames);
}

struct TPluginHostRecord {
  char Name[64];
  TPluginReadAt Read;
  TPluginWriteAt Write;
  TPluginFileSize Size;
  TPluginAllocate Allocate;
  TPluginReallocate Reallocate;
  TPluginFree Free;
  std::int32_t Language;
  std::int32_t One;
};

enum EPluginFlag : std::uint32_t {
  kPluginReadable = 0x1,
  kPluginWritable = 0x2,
  kPluginTakesName = 0x4,
  kPluginDepthMask = 0x8,
  kPluginInPlace = 0x10,
  kPluginBigEndian = 0x100,
};

struct TPluginDescriptor {
  std::uint32_t Flags;
  std::uint32_t InPlaceDepths; // 1 float 32, 2 8-bit, 4 16-bit, 0x10 20 and 24-bit
  std::int32_t SampleKind;     // 1 float buffers, 4 16-bit, else 24 bits in 32
  std::int32_t TypeCode;
  char ShortName[32];
  char LongName[64];
  char DefaultExtension[8];
  char Extensions[32];
  char Description[256];
  TPluginProbe Probe;
  TPluginReadInfo ReadInfo;
  void* Reserved[3];
  TPluginChooser CompressionChooser;
  TPluginChooser AttributeChooser;
  TPluginOpenRead OpenRead;
  TPluginRead ReadFrames;
  TPluginCloseReader CloseReader;
  TPluginOpenWrite OpenWrite;
  TPluginWrite WriteFrames;
  TPluginCloseWriter CloseWriter;
};

#if defined(__i386__)
static_assert(sizeof(TPluginHostRecord) == 96, "the host record is 96 bytes");
static_assert(offsetof(TPluginHostRecord, Read) == 64, "plug-in interface offset");
static_assert(offsetof(TPluginHostRecord, Free) == 84, "plug-in interface offset");
static_assert(offsetof(TPluginHostRecord, Language) == 88, "plug-in interface offset");
static_assert(sizeof(TPluginDescriptor) == 460, "the descriptor is 460 bytes");
static_assert(offsetof(TPluginDescriptor, Description) == 152, "plug-in interface offset");
static_assert(offsetof(TPluginDescriptor, Probe) == 408, "plug-in interface offset");
static_assert(offsetof(TPluginDescriptor, CompressionChooser) == 428, "plug-in interface offset");
static_assert(offsetof(TPluginDescriptor, OpenRead) == 436, "plug-in interface offset");
static_assert(offsetof(TPluginDescriptor, CloseWriter) == 456, "plug-in interface offset");
#endif

// index, host record, descriptor: non-zero while the entry has a plug-in of
// that index.
using TPluginEntry = int (*)(int index, TPluginHostRecord const* host,
                             TPluginDescriptor* descriptor);

struct TFileInputOutputPlugin : public TListElement {
  TFileInputOutputPlugin();
  ~TFileInputOutputPlugin() override;
  TFileInputOutputPlugin(TFileInputOutputPlugin const&) = delete;
  TFileInputOutputPlugin& operator=(TFileInputOutputPlugin const&) = delete;

  TPluginDescriptor Descriptor;
  TPluginEntry Entry = nullptr;
  TString<char> FilterText;
  void* Module = nullptr; // freed with the record; null for the built-in ones
};

// The host record handed to every entry.
TPluginHostRecord const& PluginHostRecord();
// Registers the plug-ins of the entry; the number registered.
int RegisterFormatPlugin(TPluginEntry entry, void* module);
// Takes a registered plug-in out of the list and deletes its record (a test
// plug-in, say); other plug-ins keep their places.
void UnregisterFormatPlugin(TFileInputOutputPlugin const* plugin);
// The registered plug-ins in order: the built-in ones first (registered on
// first use), null past the end.
TFileInputOutputPlugin const* PluginAt(int index);
int PluginCount();
TFileInputOutputPlugin const* FindPluginByType(int typeCode);
TFileInputOutputPlugin const* FindPluginByName(char const* name);
bool PluginReadsInPlace(TFileInputOutputPlugin const* plugin, int bitDepth);
bool PluginSupportsDepth(TFileInputOutputPlugin const* plugin, int signedBitDepth);
// "|" and the filter text of every plug-in readable (open) or writable.
TString<char> PluginFilters(bool save);
// The first readable plug-in whose probe claims the file.
TFileInputOutputPlugin const* ProbeFormatPlugins(TFile& file, TFileName const& name,
                                                 void const* bytes, long count,
                                                 char const* extension);
// The plug-in's read info over the file (or its name); 0 on success.
int ReadPluginInfo(TFileInputOutputPlugin const& plugin, TFileName const& name,
                   TFormatParameterBlock& block);

// Decodes the file through its format's plug-in into a WAV file (the target,
// or a temporary one), registered and still naming the plug-in's format; null
// when the plug-in fails.
TAudioFile* OpenWithFormatPlugin(TFileName const& name, TAudioFileFormat const& format,
                                 TFileName const* target);

// The host services (also the callbacks of the host record).
std::int64_t HostFileGetSize(TFile* file);
int HostFileReadAt(TFile* file, std::int64_t position, void* buffer, std::int32_t size);
int HostWriterWriteAt(TAudioFileWriter* writer, std::int64_t position, void const* buffer,
                      std::int32_t size);

// The built-in entries.
int LosslessPluginEntry(int index, TPluginHostRecord const* host, TPluginDescriptor* descriptor);
int Sd2PluginEntry(int index, TPluginHostRecord const* host, TPluginDescriptor* descriptor);
int ParisPluginEntry(int index, TPluginHostRecord const* host, TPluginDescriptor* descriptor);

#endif
