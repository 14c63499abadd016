// Presets of file formats for saving audio: a whole format (type name,
// channels, resolution, rate and the type's opaque compression block) kept
// as a preset file, called a macro, and the catalogues of raw preset files
// that hold one compression or attribute block of a type each.
#ifndef PROGRAM_AUDIO_SAVING_FORMATPRESETS_H
#define PROGRAM_AUDIO_SAVING_FORMATPRESETS_H

#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "program/shell/TPresetObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class TFileFormatConfig : public TPresetObject {
public:
  TFileFormatConfig();
  // Copies the format; the preset base and the file copy stay empty.
  TFileFormatConfig(TFileFormatConfig const& other);
  TFileFormatConfig& operator=(TFileFormatConfig const&) = delete;
  ~TFileFormatConfig() override;

  bool IsModified() override;
  void DiscardFileCopy() override;
  // Missing tags, and values no format can have, keep the current values.
  bool RestoreState(TTaggedInputStream& in, long context, char const* group, int index) override;
  void WriteState(TTaggedOutputStream& out, long context, char const* group,
                  int index) const override;
  bool IsSameFormat(TFileFormatConfig const& other) const;

  TString<char> TypeName;
  std::vector<std::uint8_t> Compression;
  int Channels = 0;
  int Resolution = 0; // bits; -32 for 32-bit float
  int SampleRate = 0;

private:
  std::unique_ptr<TFileFormatConfig> FileCopy;
};

struct TFormatPresetEntry {
  TString<unsigned short> Name; // relative to the catalogue's folder
  std::vector<std::uint8_t> Content;
};

struct TFormatPresetCatalogue {
  TFileName Folder;
  TFileName LastSaveFolder; // empty: the save chooser starts in Folder
  std::vector<TFormatPresetEntry> Entries;
};

// Each empties the catalogue and reads every file of its extension in its
// folder and below, but "__last__" in the folder itself; a file that cannot
// be read raises the file layer's exception.
void LoadCompressionPresetCatalogue(TFormatPresetCatalogue& catalogue, TString<char> const& type);
void LoadAttributePresetCatalogue(TFormatPresetCatalogue& catalogue, TString<char> const& type);
void LoadMacroPresetCatalogue(TFormatPresetCatalogue& catalogue);
// The entry of that name when its content is the block, else the first
// entry whose content is the block; null when none is.
TFormatPresetEntry const* FindFormatPreset(TFormatPresetCatalogue const& catalogue,
                                           std::vector<std::uint8_t> const& block,
                                           TString<unsigned short> const* name);

#endif
