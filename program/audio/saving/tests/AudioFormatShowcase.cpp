// Shows the editors of audio file formats as a person sees them. The first
// argument chooses the scene: "format" the file-format dialog with its
// compression box, "panel" the file-format panel in a dialog with its
// compression menu open, "wma-type" and "wma-texts" the two pages of the WMA
// export options for a 48000 Hz document (the type grid dropped open).
#include "framework/dialogs/Dialog.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/propsheets/PropertyDialog.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "kits/combrix/SftBox.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/saving/FileFormatDialog.h"
#include "program/audio/saving/WmaOptionsDialog.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Block = std::vector<std::uint8_t>;

// A type of the showcase's own whose choosers give the block that the
// catalogue holds as "Speech".
int ChooseCompression(void*, TFormatParameterBlock* block, std::int32_t) {
  // The bytes must stay equal to those WinMain writes to Speech.cmp, or the chosen block no longer
  // matches that preset.
  SetChooserBlock(*block, kCompressionBlock, Block{1, 2, 3});
  return 0;
}
int ChooseAttributes(void*, TFormatParameterBlock* block, std::int32_t) {
  SetChooserBlock(*block, kAttributeBlock, Block{4});
  return 0;
}
// Offers a single type: index 0 fills the descriptor and returns 1, and other indices return 0.
int ShowcasePluginEntry(int index, TPluginHostRecord const*, TPluginDescriptor* d) {
  if (index != 0)
    return 0;
  d->Flags = kPluginWritable;
  d->TypeCode = kTypePlugin;
  // This short name ties the parts together: the preset folder, the lookup in the panel scene and
  // the format dialog's type name all use "dmo".
  std::strcpy(d->ShortName, "dmo");
  std::strcpy(d->LongName, "Demo compressed audio");
  std::strcpy(d->DefaultExtension, "dmo");
  std::strcpy(d->Extensions, "dmo");
  std::strcpy(d->Description, "A type with both choosers");
  d->CompressionChooser = &ChooseCompression;
  d->AttributeChooser = &ChooseAttributes;
  return 1;
}

// The folders are made from the outside in, because CreateDirectoryA creates just the last level
// of a path. Its failure on a folder that already exists does no harm and is ignored.
void WritePreset(std::string const& relative, Block const& bytes) {
  std::string const root = Showcase::ProgramFolder() + "Presets\\FileFormat\\dmo\\Compression";
  std::string path = root;
  ::CreateDirectoryA((Showcase::ProgramFolder() + "Presets").c_str(), nullptr);
  ::CreateDirectoryA((Showcase::ProgramFolder() + "Presets\\FileFormat").c_str(), nullptr);
  ::CreateDirectoryA((Showcase::ProgramFolder() + "Presets\\FileFormat\\dmo").c_str(), nullptr);
  ::CreateDirectoryA(root.c_str(), nullptr);
  // One subfolder at most is made. "Music\High.cmp" creates Music first, while "Speech.cmp" has no
  // separator and goes straight into the root.
  std::size_t const slash = relative.find('\\');
  if (slash != std::string::npos)
    ::CreateDirectoryA((root + "\\" + relative.substr(0, slash)).c_str(), nullptr);
  // Binary mode keeps a byte such as 10 from being expanded on writing.
  std::ofstream out(root + "\\" + relative, std::ios::binary);
  out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
}

// --- The panel ---

class TPanelShowcase : public Dialog {
public:
  // The format is held by reference and must outlive the dialog.
  explicit TPanelShowcase(TAudioFileFormat& format)
      : Dialog(nullptr, 700, GetDefModule()), Panel(this), Format(format) {}
  TFileFormatPanel Panel;

protected:
  void SetupWindow() override {
    Dialog::SetupWindow();
    Panel.Init(this, &Format);
    ShowWindow(SW_SHOW);
    ::SetTimer(nullptr, 0, 800, &OpenMenu);
  }

private:
  // A timer callback gets no object, hence the static Current. The timer repeats until it is
  // killed, so that is done before the click that opens the menu.
  static void CALLBACK OpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    Current->Panel.OnControlClick(TFileFormatPanel::kCompressionCombo);
  }
  TAudioFileFormat& Format;

public:
  // Has to be set before the dialog runs, as the timer callback uses it without a check.
  static TPanelShowcase* Current;
};
TPanelShowcase* TPanelShowcase::Current = nullptr;

// --- The WMA pages ---

bool g_texts = false;

// Until the active window is the WMA dialog this returns with the timer still running and tries
// again 800 ms later.
void CALLBACK ArrangeWmaDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND const window = ::GetActiveWindow();
  auto* const dialog = dynamic_cast<TWmfExportOptionsMain*>(GetWindowPtr(window));
  if (dialog == nullptr)
    return;
  ::KillTimer(nullptr, timer);
  // Tab 1 is the page with the texts and page 0 the one with the type grid, in the order the
  // dialog adds them.
  if (g_texts) {
    dialog->SelectTab(1);
    return;
  }
  auto* const page = dynamic_cast<TWmfEncodingType*>(dialog->GetPageRef(0));
  if (page != nullptr)
    SftBox_ShowDropDown(page->GetBox()->GetHandle(), 1);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TApplication app("AudioFormatShowcase");
  Showcase::TLanguage language;
  // Without an argument the scene is "format", and an unknown scene name also ends at the format
  // dialog below.
  std::string const scene = __argc > 1 ? __argv[1] : "format";
  // Registered before the scenes, since both the panel's lookup and the format dialog need the
  // type by name.
  RegisterFormatPlugin(&ShowcasePluginEntry, nullptr);
  // Only this preset equals the block from ChooseCompression. The other two hold different bytes
  // and sit in a subfolder.
  WritePreset("Speech.cmp", Block{1, 2, 3});
  WritePreset("Music\\High.cmp", Block{9, 9});
  WritePreset("Music\\Medium.cmp", Block{8, 8});

  if (scene == "panel") {
    // Declared ahead of the dialog, which refers to it until the end of the scene.
    TAudioFileFormat format(FindPluginByName("dmo"));
    format.SetSampleLayout(TSamplePattern(kSfInt16LE, 2, true, 44100), false);
    TPanelShowcase showcase(format);
    TPanelShowcase::Current = &showcase;
    return GraphicsTest::RunShowcase(showcase);
  }
  if (scene == "wma-type" || scene == "wma-texts") {
    // Set before the timer starts, because the callback reads it to decide which page to show.
    g_texts = scene == "wma-texts";
    TWmaEncodingOptions start;
    // The casts are needed because char16_t and unsigned short are distinct types, though both are
    // 16 bits wide here.
    start.Title = TString<unsigned short>(reinterpret_cast<unsigned short const*>(u"Night Drive"));
    start.Author = TString<unsigned short>(reinterpret_cast<unsigned short const*>(u"The Quiet"));
    start.Copyright = TString<unsigned short>(reinterpret_cast<unsigned short const*>(u"2026"));
    ::SetTimer(nullptr, 0, 800, &ArrangeWmaDialog);
    TWmaEncodingOptions out;
    // The call returns when the dialog closes, so the timer that arranges it has to be running
    // already. The 48000 Hz document makes rows of other rates show a greyed rate cell.
    RunWmaExportOptionsDialog(nullptr, TSamplePattern(kSfInt16LE, 2, true, 48000), &start, out);
    return 0;
  }
  TFileFormatConfig macro;
  macro.TypeName = "dmo";
  macro.Channels = 2;
  macro.Resolution = 16;
  macro.SampleRate = 44100;
  macro.Title = "Podcast";
  RunFileFormatDialog(nullptr, macro);
  return 0;
}
