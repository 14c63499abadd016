/*
 * Edits how audio is saved, either as a TFileFormatConfig in a modal dialog or as a
 * TAudioFileFormat through three boxes of a host dialog. Compression and attribute settings travel
 * as raw bytes: the type's chooser works on the format's block, GetChooserBlock and
 * SetChooserBlock move the bytes out and in, and preset files hold the same bytes. A click on a
 * preset box rereads the catalogue, builds the popup together with a file list, and passes the
 * chosen id and that list to Execute. Titles are found by looking the current bytes up in the
 * loaded catalogue, so catalogues are loaded before titles are refreshed.
 */
#include "program/audio/saving/FileFormatDialog.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "framework/controls/ComboBox.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/NewWave.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/saving/WaveSaving.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/TPresetBox.h"

#include <cstring>
#include <string>

namespace {

// Placed below the box, its right edge on the box's, as the preset box's.
constexpr long kPopupFlags = TSpeedMenu::BelowRect | TSpeedMenu::AtRightEdge;
// The sample-format dialog as the panel runs it.
constexpr unsigned kLayoutDialogFlags = 0x7a000;

using WString = TString<unsigned short>;

// Widens byte by byte, without a code page. The step through unsigned char keeps high bytes from
// being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9. The text must not be null.
WString Widen(char const* text) {
  WString out;
  for (; *text; ++text)
    out += static_cast<unsigned short>(static_cast<unsigned char>(*text));
  return out;
}

// Entry is the number of the text shown in the resolution box, Bits the value the box returns and
// the macro stores.
struct TResolution {
  int Entry;
  int Bits;
};
// The order here is the order in the box. Bits is signed, and the negative value goes unchanged
// into Macro.Resolution and the block's BitDepth.
TResolution const kResolutions[] = {{1858, 8}, {1859, 16}, {1860, 20}, {1861, 24}, {1857, -32}};
// A rate's position also picks its text: entry i uses text kFirstRateEntry + i, so 44100 at
// position 5 shows text 1869. A rate inserted in the middle would shift the texts of those after
// it.
int const kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 64000, 88200, 96000, 192000};
constexpr int kFirstRateEntry = 1864;

TFileInputOutputPlugin const* PluginOf(TAudioFileFormat const& format) {
  return format.Plugin;
}

// The type's chooser of that block, or null.
TPluginChooser ChooserOf(TAudioFileFormat const& format, int which) {
  TFileInputOutputPlugin const* const plugin = PluginOf(format);
  // A format without a plug-in has no chooser; the panel takes that null as the sign that the
  // block is not offered.
  if (plugin == nullptr)
    return nullptr;
  // Every value of which other than kCompressionBlock selects the attribute chooser.
  return which == kCompressionBlock ? plugin->Descriptor.CompressionChooser
                                    : plugin->Descriptor.AttributeChooser;
}

// Does nothing when the type has no chooser. The chooser gets the address of the format's own
// block and its return value is not looked at, so callers read the outcome from the format
// afterwards.
void RunChooser(TAudioFileFormat& format, int which, HWND owner, bool useDefault) {
  if (TPluginChooser const chooser = ChooserOf(format, which))
    chooser(owner, &format.GetBlock(), useDefault ? 1 : 0);
}

// The focus goes to the box while its menu is open, and back afterwards.
class TFocusVisit {
public:
  // Previous is set in the initializer list, before the body moves the focus; the other way round
  // it would record the box itself.
  explicit TFocusVisit(HWND box) : Previous(::GetFocus()) { ::SetFocus(box); }
  // The earlier window may have been destroyed while the menu was open, so the handle is tested
  // before it gets the focus back.
  ~TFocusVisit() {
    if (Previous != nullptr && ::IsWindow(Previous))
      ::SetFocus(Previous);
  }
  // A copy would set the focus back a second time when it is destroyed, hence no copying.
  TFocusVisit(TFocusVisit const&) = delete;
  TFocusVisit& operator=(TFocusVisit const&) = delete;

private:
  HWND Previous;
};

// Fills files and the menu from the same catalogue. The handlers later take id minus firstId as a
// position in files, so the list must reach them unchanged: with firstId 2005, id 2007 means
// position 2.
void AppendCatalogue(TSpeedMenu& menu, TFormatPresetCatalogue const& catalogue,
                     TFlexList<TFileName>& files, int firstId, char const* extension) {
  CatalogueFiles(catalogue, files);
  // With no presets the menu ends at its fixed commands, without a separator that has nothing
  // below it.
  if (files.GetFirst() == nullptr)
    return;
  menu.AppendSeparator();
  WString const ending = Widen(".") + Widen(extension);
  menu.AppendFileTree(files, firstId, ending.c_str());
}

// The catalogue file a popup id from firstId stands for, read whole.
bool LoadChosen(TFormatPresetCatalogue const& catalogue, TFlexList<TFileName> const& files,
                int index, std::vector<std::uint8_t>& bytes) {
  // A null element means the list has no file at that position; bytes is then left untouched and
  // the callers keep their present block.
  TFileName const* const file = files.Element(index);
  if (file == nullptr)
    return false;
  // Entry names are relative to the catalogue's folder, so the full path is put together here. A
  // read failure leaves as an exception, which the Execute methods catch and show.
  TFileName full(catalogue.Folder);
  full.Append(file->GetName().c_str());
  bytes = ReadRawPreset(full);
  return true;
}

void ShowFailure(AException const& error) {
  WarnAudioUser(error.why().c_str());
}

// Created by the first call of CurrentFormatMacro and replaced by every TFileFormatPanel::Init. A
// reference obtained before an Init must not be used after it.
std::unique_ptr<TFileFormatConfig> g_currentMacro;

} // namespace

// ---------------------------------------------------------------------------

TAudioFileFormat MakeFormatOfType(TString<char> const& typeName) {
  // Plug-ins are searched first, so a plug-in's short name wins over a built-in type of the same
  // name.
  if (TFileInputOutputPlugin const* plugin = FindPluginByName(typeName.c_str()))
    return TAudioFileFormat(plugin);
  return TAudioFileFormat(typeName.c_str());
}

TString<char> PresetTitle(TFormatPresetEntry const& entry) {
  std::string name = TString<char>(entry.Name.c_str()).c_str();
  // The folder is cut off before the extension, so a dot in a folder name does no harm: "v1.2\Low"
  // gives "Low", whereas cutting at the dot first would leave "v1". Only the last dot counts, so
  // "Low.rate.cmp" becomes "Low.rate".
  std::size_t const slash = name.find_last_of('\\');
  if (slash != std::string::npos)
    name = name.substr(slash + 1);
  std::size_t const dot = name.find_last_of('.');
  if (dot != std::string::npos)
    name = name.substr(0, dot);
  return TString<char>(name.c_str());
}

TString<char> BlockTitle(TFormatPresetCatalogue const& catalogue,
                         std::vector<std::uint8_t> const& block) {
  // Tested before the lookup so that a missing block gives an empty title rather than the text for
  // an unknown one.
  if (block.empty())
    return TString<char>();
  if (TFormatPresetEntry const* entry = FindFormatPreset(catalogue, block, nullptr))
    return PresetTitle(*entry);
  return TString<char>(ProgramText(kTextNoMatchingPreset));
}

bool ExploreFormatPresetFolder(TFormatPresetCatalogue const& catalogue) {
  TFile::EnsurePath(catalogue.Folder, false);
  return TPresetBox::Explore(catalogue.Folder.GetName().c_str());
}

std::vector<std::uint8_t> ReadRawPreset(TFileName const& name) {
  TFile file(name, TFile::OF_Read | TFile::OF_ShareRead);
  long const size = file.GetSize();
  // A size of zero or below gives an empty vector and skips the read; callers then treat the
  // result as no block.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size > 0 ? size : 0));
  if (size > 0)
    file.ReadSecure(bytes.data(), size, true);
  return bytes;
}

// Writes under a second name and puts that file in place of the target only after the write has
// finished, so a failure while writing leaves an existing preset as it was.
void WriteRawPreset(TFileName const& name, std::vector<std::uint8_t> const& bytes) {
  TFileName const written = WriteNameBeside(name);
  try {
    {
      // The inner braces close this file before it is put in place, and also before the handler
      // deletes it.
      TFile file(written, TFile::OF_Write | TFile::OF_Create);
      // An empty vector may have a null data pointer, so nothing is written and the created file
      // stays empty.
      if (!bytes.empty())
        file.Write(bytes.data(), static_cast<unsigned long>(bytes.size()), false);
      file.WaitEndOfCacheWriting();
    }
    PutWrittenInPlace(written, name);
  } catch (AException const&) {
    // Removes the partly written file, then lets the exception travel on to the caller, whose
    // handler tells the user.
    TFile::Delete(written, false, true);
    throw;
  }
}

void CatalogueFiles(TFormatPresetCatalogue const& catalogue, TFlexList<TFileName>& files) {
  // Old entries would shift the positions, and a menu id would then pick the wrong file.
  files.DeleteAll();
  for (TFormatPresetEntry const& entry : catalogue.Entries)
    files.Append(new TFileName(entry.Name));
}

TFileFormatConfig& CurrentFormatMacro() {
  if (!g_currentMacro)
    g_currentMacro = std::make_unique<TFileFormatConfig>();
  return *g_currentMacro;
}

// ---------------------------------------------------------------------------
// The compression box.

TCompressionBox::TCompressionBox(TFileFormatDialog* dialog, int resourceId)
    : TComboForMenu(dialog, resourceId), Owner(dialog) {}

std::unique_ptr<TSpeedMenu> TCompressionBox::BuildMenu(TRect const* place,
                                                       TFlexList<TFileName>& files) {
  // The type may have changed since the last click, and files may have come or gone in the folder,
  // so the catalogue is read for the macro's present type each time.
  LoadCompressionPresetCatalogue(Owner->Catalogue, Owner->Macro.TypeName);
  auto menu = std::make_unique<TSpeedMenu>(kMenuId, this, kPopupFlags, place);
  AppendCatalogue(*menu, Owner->Catalogue, files, kCmFirstFile, "cmp");
  return menu;
}

void TCompressionBox::OnComboClick() {
  TRect const place = GetWindowRect();
  // Declared outside the block because Execute still needs the list once the menu is gone. At the
  // closing brace the focus goes back first, then the menu is destroyed, so a chooser or file
  // dialog opened by Execute starts with both settled.
  TFlexList<TFileName> files;
  int id = 0;
  {
    std::unique_ptr<TSpeedMenu> const menu = BuildMenu(&place, files);
    TFocusVisit const focus(GetHandle());
    id = menu->ExecutePopupMenu(false, false, false);
  }
  Execute(id, files);
}

void TCompressionBox::Execute(int id, TFlexList<TFileName> const& files) {
  // Id 0 means that no command was chosen.
  if (id == 0)
    return;
  TFileFormatConfig& macro = Owner->Macro;
  // The boxes may hold values the macro has not taken yet; the format built below must describe
  // what the user sees.
  Owner->TakeControls();
  // A temporary format for the chooser to work on. Only its compression bytes are copied back, so
  // other changes a chooser makes to the block do not reach the macro.
  TAudioFileFormat format = MakeFormatOfType(macro.TypeName);
  format.GetBlock().Channels = macro.Channels;
  format.GetBlock().SampleRate = macro.SampleRate;
  format.GetBlock().BitDepth = macro.Resolution;
  SetChooserBlock(format.GetBlock(), kCompressionBlock, macro.Compression);
  TFormatPresetCatalogue& catalogue = Owner->Catalogue;
  try {
    if (id == kCmChoose) {
      if (ChooserOf(format, kCompressionBlock) != nullptr) {
        RunChooser(format, kCompressionBlock, Owner->GetHandle(), false);
        macro.Compression = GetChooserBlock(format.GetBlock(), kCompressionBlock);
        RefreshTitle();
      }
    } else if (id == kCmSaveAs) {
      std::vector<std::uint8_t> const block = GetChooserBlock(format.GetBlock(), kCompressionBlock);
      // Nothing to save, so the user is not asked for a name.
      if (block.empty())
        return;
      TFileName const name =
          AskPresetSaveFileName(Owner, "cmp", catalogue.Folder, catalogue.LastSaveFolder);
      if (name.IsEmpty())
        return;
      WriteRawPreset(name, block);
      // Read again so that the lookup in RefreshTitle can find the new file and show its name.
      LoadCompressionPresetCatalogue(catalogue, macro.TypeName);
      RefreshTitle();
    } else if (id == kCmOpenFolder) {
      ExploreFormatPresetFolder(catalogue);
    } else if (id >= kCmFirstFile) {
      std::vector<std::uint8_t> bytes;
      if (LoadChosen(catalogue, files, id - kCmFirstFile, bytes)) {
        // The file's bytes become the macro's block as they are, without running the chooser.
        macro.Compression = bytes;
        RefreshTitle();
      }
    }
  } catch (AException const& error) {
    ShowFailure(error);
  }
}

void TCompressionBox::RefreshTitle() {
  TFileFormatConfig& macro = Owner->Macro;
  TAudioFileFormat format = MakeFormatOfType(macro.TypeName);
  SetChooserBlock(format.GetBlock(), kCompressionBlock, macro.Compression);
  // An empty macro block is shown as the chooser's default. The default is written to the
  // temporary format only, so Macro.Compression stays empty.
  if (macro.Compression.empty() && ChooserOf(format, kCompressionBlock) != nullptr)
    RunChooser(format, kCompressionBlock, Owner->GetHandle(), true);
  SetComboTitle(
      BlockTitle(Owner->Catalogue, GetChooserBlock(format.GetBlock(), kCompressionBlock)).c_str());
}

// ---------------------------------------------------------------------------
// The dialog.

TFileFormatDialog::TFileFormatDialog(TWindow* parent, TFileFormatConfig& macro)
    : Dialog(parent, kResourceId, GetLocalizedRsc()), Macro(macro),
      Types(BuildWaveFilterSet(1, nullptr)) {
  LoadCompressionPresetCatalogue(Catalogue, Macro.TypeName);
  // Each item's value is its index in Types, which TakeControls and EvCommand use to get back to
  // the internal name.
  TypeBox = CreateComboBox(kTypeCombo);
  for (int i = 0; i < Types.GetNumBusySlots(); ++i)
    TypeBox->AddItem(TString<char>(Types[i].GetUserName().c_str()).c_str(), i);
  ChannelsBox = CreateComboBox(kChannelsCombo);
  ChannelsBox->AddItem(ProgramText(kTextMono), 1);
  ChannelsBox->AddItem(ProgramText(kTextStereo), 2);
  ResolutionBox = CreateComboBox(kResolutionCombo);
  for (TResolution const& r : kResolutions)
    ResolutionBox->AddItem(ProgramText(r.Entry), r.Bits);
  RateBox = CreateComboBox(kRateCombo);
  for (int i = 0; i < int(sizeof kRates / sizeof kRates[0]); ++i)
    RateBox->AddItem(ProgramText(kFirstRateEntry + i), kRates[i]);
  // Must follow the filling of the four boxes, since it selects among their items.
  SelectMacroValues();
  CreateStaticText(101);
  CreateStaticText(103);
  CreateStaticText(105);
  Compression = new TCompressionBox(this, kCompressionBox);
  // The preset box gets the address of the same macro that TakeControls writes and UpdateControls
  // shows.
  Presets = CreatePresetBox(this, kPresetBox, &Macro, nullptr, true);
  CreateBitmapButton(IDOK, 22100);
  CreateBitmapButton(IDCANCEL, 22101);
}

TFileFormatDialog::~TFileFormatDialog() = default;

void TFileFormatDialog::SelectMacroValues() {
  // Matches the internal name exactly, including case, while the box shows the user name. If no
  // type matches, the type box keeps its selection.
  for (int i = 0; i < Types.GetNumBusySlots(); ++i)
    if (std::strcmp(Types[i].GetIntName().c_str(), Macro.TypeName.c_str()) == 0)
      TypeBox->SelectValue(i);
  ChannelsBox->SelectValue(Macro.Channels);
  ResolutionBox->SelectValue(Macro.Resolution);
  RateBox->SelectValue(Macro.SampleRate);
}

void TFileFormatDialog::SetupWindow() {
  Dialog::SetupWindow();
  // Titles wait until the window exists because RefreshTitle may hand the dialog's handle to a
  // chooser as owner.
  Compression->RefreshTitle();
  Presets->SetComboTitle(Macro.Title.c_str());
}

void TFileFormatDialog::TakeControls() {
  // Without a window there are no controls to read, and the macro keeps its values.
  if (GetHandle() == nullptr)
    return;
  Macro.Channels = ChannelsBox->GetSelectedValue();
  Macro.Resolution = ResolutionBox->GetSelectedValue();
  Macro.SampleRate = RateBox->GetSelectedValue();
  int const type = TypeBox->GetSelectedValue();
  // A value outside the list, as when nothing is selected, leaves the type name unchanged.
  if (type >= 0 && type < Types.GetNumBusySlots())
    Macro.TypeName = Types[type].GetIntName();
}

// The counterpart of TakeControls, for a macro changed from outside the controls. The catalogue is
// reloaded before the title because the title is looked up in it.
void TFileFormatDialog::UpdateControls() {
  SelectMacroValues();
  LoadCompressionPresetCatalogue(Catalogue, Macro.TypeName);
  Compression->RefreshTitle();
  Presets->SetComboTitle(Macro.Title.c_str());
}

void TFileFormatDialog::CloseWindow(int retVal) {
  // Done before the base class closes the window, as TakeControls reads nothing once the handle is
  // gone.
  if (retVal == IDOK)
    TakeControls();
  Dialog::CloseWindow(retVal);
}

LRESULT TFileFormatDialog::EvCommand(UINT id, HWND control, UINT code) {
  LRESULT const result = Dialog::EvCommand(id, control, code);
  // Presets belong to a type, so a new type needs its own catalogue before the compression title
  // can be looked up again.
  if (id == kTypeCombo && code == CBN_SELCHANGE) {
    int const type = TypeBox->GetSelectedValue();
    if (type >= 0 && type < Types.GetNumBusySlots()) {
      Macro.TypeName = Types[type].GetIntName();
      LoadCompressionPresetCatalogue(Catalogue, Macro.TypeName);
      Compression->RefreshTitle();
    }
  }
  return result;
}

int RunFileFormatDialog(TWindow* parent, TFileFormatConfig& macro) {
  TFileFormatDialog dialog(parent, macro);
  return dialog.Execute();
}

// ---------------------------------------------------------------------------
// The panel.

TFormatPanelBox::TFormatPanelBox(TWindow* parent, int resourceId, TFileFormatPanel& panel)
    : TComboForMenu(parent, resourceId), Panel(panel) {}

void TFormatPanelBox::OnComboClick() {
  Panel.OnControlClick(static_cast<int>(GetId()));
}

TFileFormatPanel::TFileFormatPanel(TWindow* dialog)
    : Dialog(dialog), FormatBox(new TFormatPanelBox(dialog, kFormatCombo, *this)),
      CompressionBox(new TFormatPanelBox(dialog, kCompressionCombo, *this)),
      AttributesBox(new TFormatPanelBox(dialog, kAttributesCombo, *this)) {}

// BuildMenu uses the result unchecked, so it must be called with the id of one of the boxes.
TFormatPanelBox* TFileFormatPanel::GetBox(int control) const {
  return control == kFormatCombo        ? FormatBox
         : control == kCompressionCombo ? CompressionBox
         : control == kAttributesCombo  ? AttributesBox
                                        : nullptr;
}

// Names the type whose presets are loaded: the plug-in's short name, else the name of the type
// code, and "wav" while no format is bound.
TString<char> TFileFormatPanel::TypeName() const {
  TFileInputOutputPlugin const* const plugin = Format != nullptr ? Format->Plugin : nullptr;
  if (plugin != nullptr)
    return TString<char>(plugin->Descriptor.ShortName);
  return TString<char>(Format != nullptr ? FileTypeShortName(Format->TypeCode) : "wav");
}

void TFileFormatPanel::Init(TWindow* dialog, TAudioFileFormat* format) {
  Dialog = dialog;
  Format = format;
  g_currentMacro = std::make_unique<TFileFormatConfig>();
  LoadMacroPresetCatalogue(Macros);
  RefreshFormat();
  HWND const window = Dialog->GetHandle();
  // Determined once per Init and kept in the flag, which also guards the refresh and click
  // methods. If the format's type changes, Init has to run again.
  CompressionOffered = ChooserOf(*Format, kCompressionBlock) != nullptr;
  if (CompressionOffered)
    LoadCompressionPresetCatalogue(CompressionPresets, TypeName());
  ::EnableWindow(::GetDlgItem(window, kCompressionCaption), CompressionOffered);
  ::EnableWindow(CompressionBox->GetHandle(), CompressionOffered);
  // Comes after the flag and the catalogue are set, since it relies on both.
  RefreshCompression();
  AttributesOffered = ChooserOf(*Format, kAttributeBlock) != nullptr;
  if (AttributesOffered)
    LoadAttributePresetCatalogue(AttributePresets, TypeName());
  ::EnableWindow(::GetDlgItem(window, kAttributesCaption), AttributesOffered);
  ::EnableWindow(AttributesBox->GetHandle(), AttributesOffered);
  RefreshAttributes();
}

void TFileFormatPanel::RefreshFormat() {
  TSamplePattern pattern;
  ApplyFormatToPattern(*Format, pattern);
  FormatBox->SetComboTitle(pattern.GetChannelText(true).c_str());
}

void TFileFormatPanel::RefreshCompression() {
  if (!CompressionOffered) {
    CompressionBox->SetComboTitle("");
    return;
  }
  // Unlike the dialog's compression box, this fills the edited format itself: merely showing the
  // panel gives a format without a compression block the chooser's default.
  if (GetChooserBlock(Format->GetBlock(), kCompressionBlock).empty())
    RunChooser(*Format, kCompressionBlock, Dialog->GetHandle(), true);
  CompressionBox->SetComboTitle(
      BlockTitle(CompressionPresets, GetChooserBlock(Format->GetBlock(), kCompressionBlock))
          .c_str());
}

void TFileFormatPanel::RefreshAttributes() {
  if (!AttributesOffered) {
    AttributesBox->SetComboTitle("");
    return;
  }
  // An empty attribute block is a valid state with its own text, so no default is requested here.
  std::vector<std::uint8_t> const block = GetChooserBlock(Format->GetBlock(), kAttributeBlock);
  // The string from BlockTitle lives until the end of the full statement, so its c_str pointer
  // holds for the whole call.
  AttributesBox->SetComboTitle(block.empty() ? ProgramText(kTextNoAttributes)
                                             : BlockTitle(AttributePresets, block).c_str());
}

std::unique_ptr<TSpeedMenu> TFileFormatPanel::BuildMenu(int control, TFlexList<TFileName>& files) {
  TFormatPanelBox* const box = GetBox(control);
  TRect const place = box->GetWindowRect();
  if (control == kCompressionCombo) {
    LoadCompressionPresetCatalogue(CompressionPresets, TypeName());
    auto menu = std::make_unique<TSpeedMenu>(kCompressionMenu, box, kPopupFlags, &place);
    AppendCatalogue(*menu, CompressionPresets, files, TCompressionBox::kCmFirstFile, "cmp");
    return menu;
  }
  // Any control other than the compression box is handled as the attribute box.
  LoadAttributePresetCatalogue(AttributePresets, TypeName());
  auto menu = std::make_unique<TSpeedMenu>(kAttributesMenu, box, kPopupFlags, &place);
  AppendCatalogue(*menu, AttributePresets, files, kCmFirstAttributesFile, "att");
  return menu;
}

void TFileFormatPanel::OnControlClick(int control) {
  // Drops clicks that arrive while a menu or dialog of this panel is still open, and clicks before
  // Init has bound a format.
  if (Running > 0 || Format == nullptr)
    return;
  ++Running;
  // Lowers the count on every way out, early returns and exceptions included; a missed decrement
  // would leave the panel deaf to clicks.
  struct TDone {
    int& Running;
    ~TDone() { --Running; }
  } done{Running};
  if (control == kFormatCombo) {
    TSamplePattern pattern;
    ApplyFormatToPattern(*Format, pattern);
    // The dialog edits a separate pattern, so the format stays untouched unless the call returns
    // true.
    if (RunNewWaveDialog(Dialog->GetHandle(), pattern, true, true, true, false,
                         kLayoutDialogFlags)) {
      // Passes the block's present byte order along, so that changing the layout does not change
      // it.
      Format->SetSampleLayout(pattern, Format->GetBlock().BigEndian != 0);
      RefreshFormat();
    }
    return;
  }
  // The boxes are disabled in this case too, but the method can also be called directly.
  if ((control == kCompressionCombo && !CompressionOffered) ||
      (control == kAttributesCombo && !AttributesOffered))
    return;
  TFlexList<TFileName> files;
  int id = 0;
  {
    std::unique_ptr<TSpeedMenu> const menu = BuildMenu(control, files);
    TFocusVisit const focus(GetBox(control)->GetHandle());
    id = menu->ExecutePopupMenu(false, false, false);
  }
  Execute(control, id, files);
}

void TFileFormatPanel::SaveBlock(int which, TFormatPresetCatalogue& catalogue,
                                 char const* extension) {
  std::vector<std::uint8_t> const block = GetChooserBlock(Format->GetBlock(), which);
  if (block.empty())
    return;
  TFileName const name =
      AskPresetSaveFileName(Dialog, extension, catalogue.Folder, catalogue.LastSaveFolder);
  if (name.IsEmpty())
    return;
  WriteRawPreset(name, block);
  // The reload must match the kind of block saved; the refresh that follows in Execute then finds
  // the new file's name.
  if (which == kCompressionBlock)
    LoadCompressionPresetCatalogue(catalogue, TypeName());
  else
    LoadAttributePresetCatalogue(catalogue, TypeName());
}

// files must be the list BuildMenu filled for the same control. An exception skips the refresh, so
// the box then keeps its old title.
void TFileFormatPanel::Execute(int control, int id, TFlexList<TFileName> const& files) {
  if (id == 0)
    return;
  HWND const owner = Dialog->GetHandle();
  try {
    if (control == kCompressionCombo) {
      // Fixed ids are compared one by one before the open range from kCmFirstFile up; an id below
      // that range that matches none of them changes nothing.
      if (id == TCompressionBox::kCmChoose) {
        RunChooser(*Format, kCompressionBlock, owner, false);
      } else if (id == TCompressionBox::kCmSaveAs) {
        SaveBlock(kCompressionBlock, CompressionPresets, "cmp");
      } else if (id == TCompressionBox::kCmOpenFolder) {
        ExploreFormatPresetFolder(CompressionPresets);
      } else if (id >= TCompressionBox::kCmFirstFile) {
        std::vector<std::uint8_t> bytes;
        if (LoadChosen(CompressionPresets, files, id - TCompressionBox::kCmFirstFile, bytes))
          SetChooserBlock(Format->GetBlock(), kCompressionBlock, bytes);
      }
      RefreshCompression();
    } else if (control == kAttributesCombo) {
      if (id == kCmClearAttributes) {
        // Storing an empty vector removes the attributes, and the refresh below shows the text for
        // none.
        SetChooserBlock(Format->GetBlock(), kAttributeBlock, {});
      } else if (id == kCmChooseAttributes) {
        RunChooser(*Format, kAttributeBlock, owner, false);
      } else if (id == kCmSaveAttributes) {
        SaveBlock(kAttributeBlock, AttributePresets, "att");
      } else if (id == kCmOpenAttributesFolder) {
        ExploreFormatPresetFolder(AttributePresets);
      } else if (id >= kCmFirstAttributesFile) {
        // Attribute files count from their own first id: 2013 minus 2011 picks position 2.
        std::vector<std::uint8_t> bytes;
        if (LoadChosen(AttributePresets, files, id - kCmFirstAttributesFile, bytes))
          SetChooserBlock(Format->GetBlock(), kAttributeBlock, bytes);
      }
      RefreshAttributes();
    }
  } catch (AException const& error) {
    ShowFailure(error);
  }
}
