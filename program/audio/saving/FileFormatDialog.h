// The editors of file-format presets: the file-format dialog, which edits a
// whole format macro with a preset box and a compression box, and the
// file-format panel, three boxes of a dialog that edit an audio file format
// with menus of the type's compression and attribute presets.
#ifndef PROGRAM_AUDIO_SAVING_FILEFORMATDIALOG_H
#define PROGRAM_AUDIO_SAVING_FILEFORMATDIALOG_H

#include "foundation/core/TFlexList.h"
#include "foundation/files/TFileName.h"
#include "foundation/files/TFileNameFilter.h"
#include "framework/controls/TComboBoxEx.h"
#include "framework/dialogs/Dialog.h"
#include "program/audio/document/WaveFileFilters.h"
#include "program/audio/format/TAudioFileFormat.h"
#include "program/audio/saving/FormatPresets.h"

#include <cstdint>
#include <memory>
#include <vector>

class ComboBox;
class TPresetBox;
class TSpeedMenu;
class TFileWritingOptions;
class TWave;

// A format of the type of that name (a plug-in's short name, or "wav",
// "aiff", "au"); WAV for a name no type has.
TAudioFileFormat MakeFormatOfType(TString<char> const& typeName);
// The catalogue entry's name without its folder and extension.
TString<char> PresetTitle(TFormatPresetEntry const& entry);
// The title of a block: the catalogue entry that holds it, or the text that
// says none does; empty for no block.
TString<char> BlockTitle(TFormatPresetCatalogue const& catalogue,
                         std::vector<std::uint8_t> const& block);

// How a catalogue's folder is shown: the system's explorer unless a test
// replaces it (the preset box's own seam).
bool ExploreFormatPresetFolder(TFormatPresetCatalogue const& catalogue);
// Reads a raw preset file whole; the file layer's exception when it cannot.
std::vector<std::uint8_t> ReadRawPreset(TFileName const& name);
// Writes the bytes as the file's whole content, replacing a file only once
// the new one is whole.
void WriteRawPreset(TFileName const& name, std::vector<std::uint8_t> const& bytes);
// The catalogue's files as the popup lists them, in catalogue order.
void CatalogueFiles(TFormatPresetCatalogue const& catalogue, TFlexList<TFileName>& files);

class TFileFormatDialog;

// The compression of the dialog's macro: its title names the catalogue entry
// that holds the macro's block; a click offers the type's chooser, saving
// the block as a raw preset, the catalogue's folder and the catalogue.
class TCompressionBox : public TComboForMenu {
public:
  enum : int {
    kMenuId = 149,
    kCmChoose = 2002,
    kCmSaveAs = 2003,
    kCmOpenFolder = 2004,
    kCmFirstFile = 2005,
  };
  TCompressionBox(TFileFormatDialog* dialog, int resourceId);
  void OnComboClick() override;
  // Reads the catalogue again and builds the popup as a click shows it.
  std::unique_ptr<TSpeedMenu> BuildMenu(TRect const* place, TFlexList<TFileName>& files);
  void Execute(int id, TFlexList<TFileName> const& files);
  void RefreshTitle();

private:
  TFileFormatDialog* Owner;
};

class TFileFormatDialog : public Dialog {
public:
  enum : int {
    kResourceId = 195,
    kTypeCombo = 100,
    kChannelsCombo = 102,
    kResolutionCombo = 104,
    kRateCombo = 106,
    kCompressionBox = 108,
    kPresetBox = 109,
  };
  TFileFormatDialog(TWindow* parent, TFileFormatConfig& macro);
  ~TFileFormatDialog() override;

  // Channels, resolution, rate and type of the controls into the macro, as
  // OK takes them.
  void TakeControls();
  void UpdateControls() override;

  TFileFormatConfig& Macro;
  TFormatPresetCatalogue Catalogue;
  TFileNameFilterSet Types;
  TCompressionBox* Compression = nullptr;
  TPresetBox* Presets = nullptr;

protected:
  void SetupWindow() override;
  void CloseWindow(int retVal) override;
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;

private:
  void SelectMacroValues();
  ComboBox* TypeBox = nullptr;
  ComboBox* ChannelsBox = nullptr;
  ComboBox* ResolutionBox = nullptr;
  ComboBox* RateBox = nullptr;
};

// Runs the dialog modally on the macro; the end code (IDOK on OK).
int RunFileFormatDialog(TWindow* parent, TFileFormatConfig& macro);

// The program's single current format macro.
TFileFormatConfig& CurrentFormatMacro();

class TFileFormatPanel;

// One box of the panel: a click goes to the panel.
class TFormatPanelBox : public TComboForMenu {
public:
  TFormatPanelBox(TWindow* parent, int resourceId, TFileFormatPanel& panel);
  void OnComboClick() override;

private:
  TFileFormatPanel& Panel;
};

class TFileFormatPanel {
public:
  // The dialog's controls the panel uses: the captions of the compression
  // (100) and attribute (104) parts and the three boxes.
  enum : int {
    kCompressionCaption = 100,
    kCompressionCombo = 101,
    kFormatCombo = 103,
    kAttributesCaption = 104,
    kAttributesCombo = 105,
  };
  enum : int {
    kCompressionMenu = 149,
    kAttributesMenu = 150,
    kCmClearAttributes = 2007,
    kCmChooseAttributes = 2008,
    kCmSaveAttributes = 2009,
    kCmOpenAttributesFolder = 2010,
    kCmFirstAttributesFile = 2011,
  };
  // Binds the three boxes to the dialog's controls (before its window).
  explicit TFileFormatPanel(TWindow* dialog);
  // Once the dialog's window exists: the format to edit (kept by the caller).
  void Init(TWindow* dialog, TAudioFileFormat* format);
  void OnControlClick(int control);

  // The popup of a box as its click shows it (catalogue read again).
  std::unique_ptr<TSpeedMenu> BuildMenu(int control, TFlexList<TFileName>& files);
  void Execute(int control, int id, TFlexList<TFileName> const& files);
  void RefreshFormat();
  void RefreshCompression();
  void RefreshAttributes();

  bool OffersCompression() const { return CompressionOffered; }
  bool OffersAttributes() const { return AttributesOffered; }
  TFormatPanelBox* GetBox(int control) const;

  TFormatPresetCatalogue Macros;
  TFormatPresetCatalogue CompressionPresets;
  TFormatPresetCatalogue AttributePresets;

private:
  TString<char> TypeName() const;
  void SaveBlock(int which, TFormatPresetCatalogue& catalogue, char const* extension);

  TWindow* Dialog = nullptr;
  TFormatPanelBox* FormatBox;
  TFormatPanelBox* CompressionBox;
  TFormatPanelBox* AttributesBox;
  TAudioFileFormat* Format = nullptr;
  int Running = 0;
  bool CompressionOffered = false;
  bool AttributesOffered = false;
};

#endif
