/*
 * Keeps file formats as presets on disk, in two shapes. A format object writes itself into a
 * tagged group and reads it back, taking over only values that pass a range check, and it compares
 * itself with a copy loaded from its file to tell whether it was changed. A catalogue holds raw
 * preset files: each loading function picks a folder and an extension, and one recursive walk
 * fills the entries with names and bytes. The lookup matches a block of bytes against those
 * entries, so it finds only what was loaded before.
 */
#include "program/audio/saving/FormatPresets.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/text/StringUtilities.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr char kKindName[] = "FileFormat";
constexpr char kMacroFolder[] = "Presets\\FileFormat\\Macro";
// A compression block is a type's own small record; anything larger comes
// from a damaged or foreign file.
constexpr long kMostBlockBytes = 1 << 20;

// The strings hold unsigned short while u"" literals are char16_t; both are 16 bits wide on
// Windows, so a cast of the pointer is enough.
unsigned short const* Wide(char16_t const* text) {
  return reinterpret_cast<unsigned short const*>(text);
}

bool PlausibleResolution(int bits) {
  return bits == 8 || bits == 16 || bits == 20 || bits == 24 || bits == 32 || bits == -32;
}

// Each byte goes through unsigned char first, or a byte from 0x80 up would be sign-extended: 0xE9
// becomes 0x00E9, not 0xFFE9.
TString<unsigned short> Widen(char const* text) {
  TString<unsigned short> out;
  for (; *text; ++text)
    out += static_cast<unsigned short>(static_cast<unsigned char>(*text));
  return out;
}

// Only A to Z are folded, by adding 32 ('M', 77, becomes 'm', 109); other letters must match
// exactly.
bool EqualsNoCase(TString<unsigned short> const& a, TString<unsigned short> const& b) {
  if (a.GetLength() != b.GetLength())
    return false;
  for (unsigned long i = 0; i < a.GetLength(); ++i) {
    unsigned short x = a.c_str()[i], y = b.c_str()[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<unsigned short>(x + 32);
    if (y >= 'A' && y <= 'Z')
      y = static_cast<unsigned short>(y + 32);
    if (x != y)
      return false;
  }
  return true;
}

// Adds the matching files of one folder, then calls itself for subfolders; relative is the path
// below the catalogue's folder and is empty at the top.
void ReadFolder(TFormatPresetCatalogue& catalogue, TString<unsigned short> const& relative,
                TString<unsigned short> const& extension, bool top) {
  TString<unsigned short> folder = catalogue.Folder.GetName();
  if (!relative.IsEmpty()) {
    folder += Wide(u"\\");
    folder += relative;
  }
  TString<unsigned short> pattern = folder;
  pattern += Wide(u"\\*");
  WIN32_FIND_DATAW data;
  HANDLE const find = FindFirstFileW(reinterpret_cast<wchar_t const*>(pattern.c_str()), &data);
  // A folder that is missing or can't be listed adds no entries and raises nothing.
  if (find == INVALID_HANDLE_VALUE)
    return;
  TString<unsigned short> last = Wide(u"__last__.");
  last += extension;
  // Closes the search on every way out, also when reading a file below throws.
  struct TClose {
    HANDLE Find;
    ~TClose() { FindClose(Find); }
  } close{find};
  do {
    TString<unsigned short> const name(reinterpret_cast<unsigned short const*>(data.cFileName));
    if (AreEqual(name.c_str(), Wide(u".")) || AreEqual(name.c_str(), Wide(u"..")))
      continue;
    TString<unsigned short> inside = relative;
    if (!inside.IsEmpty())
      inside += Wide(u"\\");
    inside += name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ReadFolder(catalogue, inside, extension, false);
      continue;
    }
    TString<unsigned short> dotted = Wide(u".");
    dotted += extension;
    // The name must be longer than the dotted extension, so a file called just ".mff" is no
    // preset.
    if (name.GetLength() <= dotted.GetLength())
      continue;
    TString<unsigned short> tail;
    // For "Loud.mff" and ".mff" the tail starts at 8 - 4 = 4 and is ".mff".
    for (unsigned long i = name.GetLength() - dotted.GetLength(); i < name.GetLength(); ++i)
      tail += name.c_str()[i];
    if (!EqualsNoCase(tail, dotted) || (top && EqualsNoCase(name, last)))
      continue;
    TString<unsigned short> full = folder;
    full += Wide(u"\\");
    full += name;
    TFile file(TFileName(full), TFile::OF_Read | TFile::OF_ShareRead);
    long const size = file.GetSize();
    TFormatPresetEntry entry;
    entry.Name = inside;
    // An empty file still becomes an entry, with empty content.
    entry.Content.resize(static_cast<std::size_t>(size > 0 ? size : 0));
    if (size > 0)
      file.ReadSecure(entry.Content.data(), size, true);
    catalogue.Entries.push_back(std::move(entry));
  } while (FindNextFileW(find, &data));
}

void LoadCatalogue(TFormatPresetCatalogue& catalogue, TString<unsigned short> const& folder,
                   char16_t const* extension) {
  catalogue.Entries.clear();
  TFileName const place = TFileName::CreateApplicationRelative(folder);
  // Read again, a catalogue keeps the folder last saved into.
  if (place.Compare(catalogue.Folder, 0) != 0)
    catalogue.LastSaveFolder = TFileName();
  catalogue.Folder = place;
  ReadFolder(catalogue, TString<unsigned short>(), TString<unsigned short>(Wide(extension)), true);
}

// For a type "X" and the leaf "Attributes" this gives Presets\FileFormat\X\Attributes, so each
// type has folders of its own.
TString<unsigned short> TypeFolder(TString<char> const& type, char const* leaf) {
  TString<unsigned short> folder = Widen("Presets\\FileFormat\\");
  folder += Widen(type.c_str());
  folder += Wide(u"\\");
  folder += Widen(leaf);
  return folder;
}

} // namespace

TFileFormatConfig::TFileFormatConfig()
    : TPresetObject(kKindName, TFileName(kMacroFolder), Wide(u"mff")) {}

TFileFormatConfig::TFileFormatConfig(TFileFormatConfig const& other)
    : TPresetObject(), TypeName(other.TypeName), Compression(other.Compression),
      Channels(other.Channels), Resolution(other.Resolution), SampleRate(other.SampleRate) {}

TFileFormatConfig::~TFileFormatConfig() = default;

// The type name is compared with case and the compression block byte by byte; the preset's own
// name plays no part.
bool TFileFormatConfig::IsSameFormat(TFileFormatConfig const& other) const {
  return std::strcmp(TypeName.c_str(), other.TypeName.c_str()) == 0 && Channels == other.Channels &&
         Resolution == other.Resolution && SampleRate == other.SampleRate &&
         Compression == other.Compression;
}

bool TFileFormatConfig::IsModified() {
  if (!FileCopy && !CurrentFile.IsEmpty()) {
    try {
      // The copy is filled before it is kept, so a load that throws leaves FileCopy null and the
      // next call tries again.
      auto copy = std::make_unique<TFileFormatConfig>();
      LoadCurrentFileInto(*copy);
      FileCopy = std::move(copy);
    } catch (AException const&) {
      // Without a copy of the file the macro counts as unchanged; the load
      // has told the user what was wrong with the file.
    }
  }
  return FileCopy && !FileCopy->CurrentFile.IsEmpty() && !IsSameFormat(*FileCopy);
}

// Makes the next IsModified read the file again, which is needed once the file or the current name
// has changed.
void TFileFormatConfig::DiscardFileCopy() {
  FileCopy.reset();
}

void TFileFormatConfig::WriteState(TTaggedOutputStream& out, long, char const* group,
                                   int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(group, index);
  WriteFileName(out, kBaseGroup, index);
  out.SetValue(TypeName.c_str(), "typ");
  out.SetValue(Channels, "ch");
  out.SetValue(Resolution, "bit");
  out.SetValue(SampleRate, "sr");
  // An empty block writes no tag, and RestoreState then leaves the reader's block as it is.
  if (!Compression.empty())
    out.SetBinary(Compression.data(), static_cast<int>(Compression.size()), "cmp");
}

bool TFileFormatConfig::RestoreState(TTaggedInputStream& in, long, char const* group, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(group, index))
    return false;
  ReadFileName(in, kBaseGroup, index);
  TypeName = in.GetValue(TypeName.c_str(), "typ");
  int const channels = in.GetValue(Channels, "ch");
  if (channels == 1 || channels == 2)
    Channels = channels;
  int const resolution = in.GetValue(Resolution, "bit");
  if (PlausibleResolution(resolution))
    Resolution = resolution;
  int const rate = in.GetValue(SampleRate, "sr");
  if (rate > 0 && rate <= 1000000)
    SampleRate = rate;
  long const size = in.GetBinarySize("cmp");
  // The size comes from the file, so it is bounded before memory is taken for it.
  if (size > 0 && size <= kMostBlockBytes) {
    std::vector<std::uint8_t> block(static_cast<std::size_t>(size));
    // Only a block read in full replaces the current one.
    if (in.GetBinary(block.data(), nullptr, 0, "cmp") == size)
      Compression = std::move(block);
  }
  return true;
}

void LoadCompressionPresetCatalogue(TFormatPresetCatalogue& catalogue, TString<char> const& type) {
  LoadCatalogue(catalogue, TypeFolder(type, "Compression"), u"cmp");
}

void LoadAttributePresetCatalogue(TFormatPresetCatalogue& catalogue, TString<char> const& type) {
  LoadCatalogue(catalogue, TypeFolder(type, "Attributes"), u"att");
}

void LoadMacroPresetCatalogue(TFormatPresetCatalogue& catalogue) {
  LoadCatalogue(catalogue, Widen(kMacroFolder), u"mff");
}

TFormatPresetEntry const* FindFormatPreset(TFormatPresetCatalogue const& catalogue,
                                           std::vector<std::uint8_t> const& block,
                                           TString<unsigned short> const* name) {
  // Several presets may hold the same bytes; the name lets the caller keep the one it had. The
  // result points into Entries and ends with the next load.
  if (name != nullptr)
    for (TFormatPresetEntry const& entry : catalogue.Entries)
      if (AreEqual(entry.Name.c_str(), name->c_str())) {
        if (entry.Content == block)
          return &entry;
        // That name now holds other bytes, so the search goes on by content alone.
        break;
      }
  for (TFormatPresetEntry const& entry : catalogue.Entries)
    if (entry.Content == block)
      return &entry;
  return nullptr;
}
