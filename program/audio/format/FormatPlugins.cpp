/*
 * Keeps the list of format plug-ins and finds, probes and decodes through them. A plug-in is an
 * entry function that fills one descriptor per index and is handed a host record with callbacks
 * for files and memory. The built-in plug-ins are registered on the first use of the list, so they
 * stand ahead of those added later. ProbeFormatPlugins picks a plug-in for a file, ReadPluginInfo
 * has it fill a parameter block, and OpenWithFormatPlugin decodes the samples into a TAudioFile.
 */
#include "program/audio/format/FormatPlugins.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/text/StringUtilities.h"
#include "framework/docview/TDocManager.h"
#include "program/audio/format/TAudioFileWriter.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The position comes as two 32-bit halves: high 1 and low 0 mean byte 4294967296.
extern "C" int ReadAtCallback(void* file, std::uint32_t low, std::uint32_t high, void* buffer,
                              std::int32_t size) {
  return HostFileReadAt(static_cast<TFile*>(file),
                        static_cast<std::int64_t>((std::uint64_t(high) << 32) | low), buffer, size);
}
extern "C" int WriteAtCallback(void* writer, std::uint32_t low, std::uint32_t high,
                               void const* buffer, std::int32_t size) {
  return HostWriterWriteAt(static_cast<TAudioFileWriter*>(writer),
                           static_cast<std::int64_t>((std::uint64_t(high) << 32) | low), buffer,
                           size);
}
extern "C" std::int64_t SizeCallback(void* file) {
  return HostFileGetSize(static_cast<TFile*>(file));
}
// One byte more than asked is allocated, so a size of 0 still asks for a real block. The blocks
// come from the C heap and must go back through FreeCallback or ReallocateCallback.
extern "C" void* AllocateCallback(std::int32_t size, std::int32_t zero) {
  if (size < 0)
    return nullptr;
  return zero != 0 ? std::calloc(std::size_t(size) + 1, 1) : std::malloc(std::size_t(size) + 1);
}
extern "C" void* ReallocateCallback(void* block, std::int32_t size) {
  // The extra byte keeps a size of 0 from acting as a free. A negative size returns null and
  // leaves the old block valid.
  return size < 0 ? nullptr : std::realloc(block, std::size_t(size) + 1);
}
extern "C" void FreeCallback(void* block) {
  std::free(block);
}

// Plug-ins that take names get them in the system's code page.
std::string AnsiName(TFileName const& name) {
  unsigned short const* const wide = name.GetName().c_str();
  // The first call measures; the length of -1 makes n include the terminating null, so the buffer
  // can be passed as a C string. If measuring fails, the result holds a single null, an empty
  // name.
  int const n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<wchar_t const*>(wide), -1, nullptr,
                                    0, nullptr, nullptr);
  std::string text(n > 0 ? std::size_t(n) : 1, '\0');
  if (n > 0)
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<wchar_t const*>(wide), -1, &text[0], n, nullptr,
                        nullptr);
  return text;
}

int LanguageCode() {
  switch (TDocManager::GetLanguage()) {
  case 12:
    return 1;
  case 7:
    return 2;
  case 17:
    return 3;
  default:
    return 0;
  }
}

struct TPluginList {
  TDoubleList List{true};
  bool BuiltInDone = false;
};

TPluginList& Plugins() {
  static TPluginList list;
  if (!list.BuiltInDone) {
    // Set before the registrations, because RegisterFormatPlugin calls Plugins itself and would
    // otherwise recurse without end.
    list.BuiltInDone = true;
    RegisterFormatPlugin(&LosslessPluginEntry, nullptr);
    RegisterFormatPlugin(&Sd2PluginEntry, nullptr);
    RegisterFormatPlugin(&ParisPluginEntry, nullptr);
  }
  return list;
}

// Both | and ; separate extensions and empty entries are skipped: wav||aif; becomes *.wav;*.aif.
void AppendPatterns(TString<char>& text, char const* extensions) {
  bool first = true;
  char const* p = extensions;
  while (*p != 0) {
    char const* end = p;
    while (*end != 0 && *end != '|' && *end != ';')
      ++end;
    if (end > p) {
      if (!first)
        text += ";";
      text += "*.";
      text += std::string(p, end).c_str();
      first = false;
    }
    p = *end != 0 ? end + 1 : end;
  }
}

} // namespace

TFileInputOutputPlugin::TFileInputOutputPlugin() {
  std::memset(&Descriptor, 0, sizeof Descriptor);
}

TFileInputOutputPlugin::~TFileInputOutputPlugin() {
  // RegisterFormatPlugin gives the module just to the first plug-in of a library, so the library
  // is freed once however many formats it brings.
  if (Module != nullptr)
    FreeLibrary(static_cast<HMODULE>(Module));
}

TPluginHostRecord const& PluginHostRecord() {
  static TPluginHostRecord record = [] {
    TPluginHostRecord r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.Name, "Orvelle");
    r.Read = &ReadAtCallback;
    r.Write = &WriteAtCallback;
    r.Size = &SizeCallback;
    r.Allocate = &AllocateCallback;
    r.Reallocate = &ReallocateCallback;
    r.Free = &FreeCallback;
    r.One = 1;
    return r;
  }();
  // The rest of the record is built once, but the language is looked up again at each call.
  record.Language = LanguageCode();
  return record;
}

// Asks the entry for index 0, 1, 2 and so on until it answers 0, and returns how many plug-ins
// were added. It takes over the module: the first plug-in keeps it, or it is unloaded here if
// there was none, so the caller must not free it.
int RegisterFormatPlugin(TPluginEntry entry, void* module) {
  TPluginList& list = Plugins();
  int registered = 0;
  for (int index = 0;; ++index) {
    auto* plugin = new TFileInputOutputPlugin;
    plugin->Entry = entry;
    if (entry(index, &PluginHostRecord(), &plugin->Descriptor) == 0) {
      delete plugin;
      break;
    }
    TPluginDescriptor& d = plugin->Descriptor;
    // The texts come from outside: they end within their fields.
    d.ShortName[sizeof d.ShortName - 1] = 0;
    d.LongName[sizeof d.LongName - 1] = 0;
    d.DefaultExtension[sizeof d.DefaultExtension - 1] = 0;
    d.Extensions[sizeof d.Extensions - 1] = 0;
    d.Description[sizeof d.Description - 1] = 0;
    TString<char> patterns;
    AppendPatterns(patterns, d.Extensions);
    // For the extensions a and b this builds {ShortName}LongName (*.a;*.b)|*.a;*.b, the label and
    // the patterns parted by a bar.
    plugin->FilterText = "{";
    plugin->FilterText += d.ShortName;
    plugin->FilterText += "}";
    plugin->FilterText += d.LongName;
    plugin->FilterText += " (";
    plugin->FilterText += patterns;
    plugin->FilterText += ")|";
    plugin->FilterText += patterns;
    if (registered == 0)
      plugin->Module = module;
    list.List.Append(plugin);
    ++registered;
  }
  if (registered == 0 && module != nullptr)
    FreeLibrary(static_cast<HMODULE>(module));
  return registered;
}

void UnregisterFormatPlugin(TFileInputOutputPlugin const* plugin) {
  TPluginList& list = Plugins();
  for (TListElement* e = list.List.GetFirst(); e != nullptr; e = e->GetNext())
    if (e == plugin) {
      list.List.Delete(e);
      return;
    }
}

// An index below 0 or past the end gives null, which is what ends the loops of the search
// functions below.
TFileInputOutputPlugin const* PluginAt(int index) {
  int i = 0;
  for (TListElement* e = Plugins().List.GetFirst(); e != nullptr; e = e->GetNext(), ++i)
    if (i == index)
      return static_cast<TFileInputOutputPlugin const*>(e);
  return nullptr;
}

int PluginCount() {
  return static_cast<int>(Plugins().List.GetCount());
}

TFileInputOutputPlugin const* FindPluginByType(int typeCode) {
  for (int i = 0; TFileInputOutputPlugin const* p = PluginAt(i); ++i)
    if (p->Descriptor.TypeCode == typeCode)
      return p;
  return nullptr;
}

TFileInputOutputPlugin const* FindPluginByName(char const* name) {
  for (int i = 0; TFileInputOutputPlugin const* p = PluginAt(i); ++i)
    if (AreEqual(p->Descriptor.ShortName, name))
      return p;
  return nullptr;
}

// Without a plug-in the answer is true. The plug-in named paf is judged by the depth alone; its
// flag is not consulted.
bool PluginReadsInPlace(TFileInputOutputPlugin const* plugin, int bitDepth) {
  if (plugin == nullptr)
    return true;
  if (AreEqual(plugin->Descriptor.ShortName, "paf", false))
    return bitDepth == 16;
  return (plugin->Descriptor.Flags & kPluginInPlace) != 0;
}

// The plug-in must not be null here. Depths 20 and 24 share one mask bit, -32 has a case while 32
// has none, and a depth without a case is refused.
bool PluginSupportsDepth(TFileInputOutputPlugin const* plugin, int signedBitDepth) {
  std::uint32_t const mask = plugin->Descriptor.InPlaceDepths;
  switch (signedBitDepth) {
  case 8:
    return (mask & 2) != 0;
  case 16:
    return (mask & 4) != 0;
  case 20:
  case 24:
    return (mask & 0x10) != 0;
  case -32:
    return (mask & 1) != 0;
  default:
    return false;
  }
}

// Each filter is led by a bar, so the result can be appended to a filter list that already has an
// entry. It stays empty when no plug-in has the flag.
TString<char> PluginFilters(bool save) {
  TString<char> text;
  std::uint32_t const flag = save ? kPluginWritable : kPluginReadable;
  for (int i = 0; TFileInputOutputPlugin const* p = PluginAt(i); ++i)
    if (p->Descriptor.Flags & flag) {
      text += "|";
      text += p->FilterText;
    }
  return text;
}

TFileInputOutputPlugin const* ProbeFormatPlugins(TFile& file, TFileName const& name,
                                                 void const* bytes, long count,
                                                 char const* extension) {
  std::string nameText = AnsiName(name);
  for (int i = 0; TFileInputOutputPlugin const* p = PluginAt(i); ++i) {
    TPluginDescriptor const& d = p->Descriptor;
    if (!(d.Flags & kPluginReadable) || d.Probe == nullptr)
      continue;
    // The flag decides what the plug-in gets: the converted name, or the TFile that the host
    // callbacks cast back to. The first to answer nonzero wins, so registration order decides when
    // two accept the same bytes.
    void* const handle =
        (d.Flags & kPluginTakesName) ? static_cast<void*>(&nameText[0]) : static_cast<void*>(&file);
    if (d.Probe(handle, bytes, static_cast<std::int32_t>(count), extension) != 0)
      return p;
  }
  return nullptr;
}

// Returns the plug-in's own result, or -1 when it has no ReadInfo or the file cannot be opened. A
// plug-in that takes names gets the name, and no file is opened here.
int ReadPluginInfo(TFileInputOutputPlugin const& plugin, TFileName const& name,
                   TFormatParameterBlock& block) {
  TPluginDescriptor const& d = plugin.Descriptor;
  if (d.ReadInfo == nullptr)
    return -1;
  if (d.Flags & kPluginTakesName) {
    std::string text = AnsiName(name);
    return d.ReadInfo(&text[0], &block);
  }
  TFile file;
  if (!file.Open(name, TFile::OF_Read | TFile::OF_ShareRead | TFile::OF_ShareWrite))
    return -1;
  return d.ReadInfo(&file, &block);
}

std::int64_t HostFileGetSize(TFile* file) {
  if (file == nullptr)
    return -1;
  // The size callback is called from plug-in code through a C interface, which an exception must
  // not cross, so it becomes -1.
  try {
    return file->GetSize();
  } catch (AException const&) {
    return -1;
  }
}

int HostFileReadAt(TFile* file, std::int64_t position, void* buffer, std::int32_t size) {
  // Seek is given a long, which has 32 bits on Windows, so positions past 0x7FFFFFFF are refused
  // rather than cut.
  if (file == nullptr || position < 0 || size < 0 || position > 0x7FFFFFFF)
    return -1;
  try {
    if (file->GetCurrentPos() != position)
      file->Seek(static_cast<long>(position), TFile::SO_Begin, true);
    return file->ReadSecure(buffer, size, false) ? 0 : -1;
  } catch (AException const&) {
    return -1;
  }
}

int HostWriterWriteAt(TAudioFileWriter* writer, std::int64_t position, void const* buffer,
                      std::int32_t size) {
  // Tested first, so an empty write succeeds even without a writer.
  if (size == 0)
    return 0;
  if (writer == nullptr || size < 0 || position < 0)
    return -1;
  return writer->WriteRawAt(position, buffer, size);
}

namespace {

struct TDecodeSource {
  TPluginRead Read;
  void* Reader;
  std::int64_t Total;
};

// Adapts the plug-in's read function to the callback that DecodeToAudioFile takes. Answers of 0 or
// less are passed on unchanged and leave Total as it is.
std::int32_t ReadThroughPlugin(void* data, void* buffer, std::int32_t frames) {
  auto* source = static_cast<TDecodeSource*>(data);
  double progress = 0;
  std::int32_t const got = source->Read(source->Reader, buffer, frames, &progress);
  if (got > 0)
    source->Total += got;
  return got;
}

} // namespace

TAudioFile* OpenWithFormatPlugin(TFileName const& name, TAudioFileFormat const& format,
                                 TFileName const* target) {
  TFileInputOutputPlugin const* const plugin = format.Plugin;
  if (plugin == nullptr)
    return nullptr;
  TPluginDescriptor const& d = plugin->Descriptor;
  if (d.OpenRead == nullptr || d.ReadFrames == nullptr || d.CloseReader == nullptr)
    return nullptr;
  // The reader is opened on either this file or the name below, so both are declared at function
  // level and outlive it.
  TFile file;
  std::string text = AnsiName(name);
  bool const byName = (d.Flags & kPluginTakesName) != 0;
  if (!byName && !file.Open(name, TFile::OF_Read | TFile::OF_ShareRead | TFile::OF_ShareWrite))
    return nullptr;
  // The plug-in gets the parameter block of a copy; the result carries the caller's own format at
  // the end.
  TAudioFileFormat copy(format);
  TFormatParameterBlock& block = copy.GetBlock();
  void* const reader = d.OpenRead(byName ? static_cast<void*>(&text[0]) : &file, &block);
  if (reader == nullptr)
    return nullptr;
  // Depths of 8, 20 and 24 are kept; another one, such as 32, is decoded as 16.
  int const depth =
      block.BitDepth == 8 || block.BitDepth == 20 || block.BitDepth == 24 ? block.BitDepth : 16;
  if (block.Channels < 1 || block.Channels > 2 || block.SampleRate <= 0) {
    d.CloseReader(reader);
    return nullptr;
  }
  TSamplePattern const pattern(MakeSampleFormatCode(depth, 1), block.Channels, true,
                               block.SampleRate);
  TDecodeSource source{d.ReadFrames, reader, 0};
  TStoredWaveBytes stored;
  if (d.TypeCode == kTypeLossless) {
    stored.Header = block.Header;
    stored.HeaderSize = block.HeaderSize;
    stored.Trailer = block.Trailer;
    stored.TrailerSize = block.TrailerSize;
  }
  TAudioFile* decoded =
      DecodeToAudioFile(pattern, &ReadThroughPlugin, &source, target, kTypeWave, &stored);
  // CloseReader stands first in the condition so that it runs even when decoding gave null. A
  // nonzero answer rejects the decoded file, which must be marked temporary before it is detached
  // and the released files are closed.
  if (d.CloseReader(reader) != 0 && decoded != nullptr) {
    decoded->Temporary = 1; // goes with its release
    decoded->DetachOwner();
    CloseReleasedAudioFiles();
    return nullptr;
  }
  if (decoded != nullptr)
    decoded->FileFormat = format;
  return decoded;
}
