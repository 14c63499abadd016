/*
 * Drives the format dialog and the format panel as real windows with simulated mouse and keyboard
 * input, then checks the edited macro or format, the box texts and the files written. A test-only
 * type "tcp" supplies both choosers, and global counters tell whether a block came from a default
 * call or from asking. Presets are written below the program's folder before the window opens,
 * since titles and menus are built from them. Answers to popups and modal windows are arranged
 * before the click that opens them, because those windows run their own message loop until they
 * close.
 */
#include "program/audio/saving/FileFormatDialog.h"

#include "framework/controls/TComboBoxEx.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/TestInput.h"
#include "program/audio/document/NewWave.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/tests/AudioTestSupport.h"
#include "program/shell/TPresetBox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace AudioTest;
using ProgramTest::TMenuItemSeen;
using Block = std::vector<std::uint8_t>;

// A writable type whose choosers give a default block without asking and
// another one when they ask.
Block const kDefaultCompression{1, 2, 3};
// Differs from the default in length and bytes, so a comparison shows which branch of the chooser
// supplied a block.
Block const kChosenCompression{7, 7};
Block const kDefaultAttributes{4};
Block const kChosenAttributes{5, 5};
// One counter per value of useDefault. SetUp zeroes both sets, so a test can expect exact counts.
struct TChooserCalls {
  int Defaults = 0;
  int Asks = 0;
} g_compression, g_attributes;

// Shows no window: a nonzero useDefault yields {1, 2, 3}, and zero yields {7, 7} as if a person
// had picked it.
int ChooseCompression(void*, TFormatParameterBlock* block, std::int32_t useDefault) {
  // The conditional gives the counter itself, not a copy, so the increment lands in the one
  // selected.
  ++(useDefault ? g_compression.Defaults : g_compression.Asks);
  SetChooserBlock(*block, kCompressionBlock, useDefault ? kDefaultCompression : kChosenCompression);
  return 0;
}

// Works like the compression chooser but with its own counters, block kind and bytes, so mixing up
// the two would show in the checks.
int ChooseAttributes(void*, TFormatParameterBlock* block, std::int32_t useDefault) {
  ++(useDefault ? g_attributes.Defaults : g_attributes.Asks);
  SetChooserBlock(*block, kAttributeBlock, useDefault ? kDefaultAttributes : kChosenAttributes);
  return 0;
}

// Describes a single type at index 0 and answers 0 for every other index.
int ChooserPluginEntry(int index, TPluginHostRecord const*, TPluginDescriptor* d) {
  if (index != 0)
    return 0;
  d->Flags = kPluginWritable;
  d->TypeCode = kTypePlugin;
  // The tests use "tcp" to look the type up, as the macro's TypeName and as the name of its preset
  // folder, so a change here has to be made there too.
  std::strcpy(d->ShortName, "tcp");
  // The type combo shows this with the extension as "Test choosers (*.tcp)". One test selects the
  // entry by typing its first letter.
  std::strcpy(d->LongName, "Test choosers");
  std::strcpy(d->DefaultExtension, "tcp");
  std::strcpy(d->Extensions, "tcp");
  std::strcpy(d->Description, "A type with both choosers");
  d->CompressionChooser = &ChooseCompression;
  d->AttributeChooser = &ChooseAttributes;
  return 1;
}

// Registered for one test only: the other tests see the program's types.
TFileInputOutputPlugin const* ChooserPlugin() {
  // SetUp calls this first and some tests call it again for the pointer; the lookup keeps the
  // later calls from registering the type twice.
  if (FindPluginByName("tcp") == nullptr)
    RegisterFormatPlugin(&ChooserPluginEntry, nullptr);
  return FindPluginByName("tcp");
}

// The buffer starts empty, so a box without text gives "". Text beyond 255 characters would be
// cut.
std::string BoxText(HWND box) {
  char text[256] = "";
  ::GetWindowTextA(box, text, sizeof text);
  return text;
}

std::string SelectedText(HWND dialog, int id) {
  HWND const combo = ::GetDlgItem(dialog, id);
  // With nothing selected this is CB_ERR, which is -1; the text is then not fetched and the result
  // stays empty.
  LRESULT const index = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  char text[256] = "";
  if (index >= 0)
    ::SendMessageA(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text));
  return text;
}

std::vector<std::string> g_explored;
// Takes the place of opening the folder: it keeps a narrow copy of the path for the test to
// compare.
bool RecordExplore(unsigned short const* folder) {
  g_explored.push_back(TString<char>(folder).c_str());
  return true;
}

// The save chooser of a raw preset, answered with a name.
void AnswerSaveWith(std::string const& name) {
  // Two control ids are accepted, so the chooser is recognised whichever of them it has. Call this
  // before the menu command that opens the chooser.
  ProgramTest::AnswerWhenShown(
      [](HWND window) {
        return ::GetDlgItem(window, 0x47C) != nullptr || ::GetDlgItem(window, 0x480) != nullptr;
      },
      [name](HWND dialog) {
        // The name goes in before IDOK is posted. Posting rather than sending lets this callback
        // return before the chooser handles the command.
        for (int id : {0x47C, 0x480})
          ::SendMessageA(dialog, CDM_SETCONTROLTEXT, id, reinterpret_cast<LPARAM>(name.c_str()));
        ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      });
}

// Gives each test the chooser type, an empty preset folder, zeroed counters and the recording
// explore function, and undoes all of it afterwards.
class FileFormatEditors : public TAudioFilesTest {
protected:
  void SetUp() override {
    TAudioFilesTest::SetUp();
    ASSERT_NE(ChooserPlugin(), nullptr);
    Folder = ProgramTest::ProgramRelative("Presets\\FileFormat\\tcp");
    // Files left by an interrupted run would appear in the menus and shift the item ids, which
    // count up from the first file.
    ProgramTest::RemoveFolderTree(Folder);
    g_compression = g_attributes = TChooserCalls();
    g_explored.clear();
    // The explore function is shared by all boxes, so the earlier one is kept and put back in
    // TearDown.
    PreviousExplore = TPresetBox::SetExploreFunction(&RecordExplore);
  }
  // FileFormatShown destroys its window before calling this, so no editor is still open on the
  // type when it is unregistered.
  void TearDown() override {
    TPresetBox::SetExploreFunction(PreviousExplore);
    UnregisterFormatPlugin(FindPluginByName("tcp"));
    UvelleTest::ReleaseInput();
    UvelleTest::PumpFor(30);
    ProgramTest::RemoveFolderTree(Folder);
    TAudioFilesTest::TearDown();
  }
  // CreateDirectoryA makes one level per call, so every parent is made in turn, and a folder that
  // exists already does no harm. For "Compression\\sub\\b.cmp" the loop makes Compression and then
  // Compression\\sub; what follows the last backslash is the file's name.
  void WritePreset(std::string const& relative, Block const& bytes) {
    ::CreateDirectoryA(ProgramTest::ProgramRelative("Presets").c_str(), nullptr);
    ::CreateDirectoryA(ProgramTest::ProgramRelative("Presets\\FileFormat").c_str(), nullptr);
    std::string path = Folder;
    std::size_t at = 0;
    ::CreateDirectoryA(path.c_str(), nullptr);
    while ((at = relative.find('\\', at)) != std::string::npos) {
      ::CreateDirectoryA((Folder + "\\" + relative.substr(0, at)).c_str(), nullptr);
      // Steps past the backslash just found; otherwise the search would return the same place
      // forever.
      ++at;
    }
    WriteBytes(Folder + "\\" + relative, bytes);
  }
  // A click on the box with the mouse, then the item with the id from the
  // popup through the keyboard; the popup's items as they were seen.
  static std::vector<TMenuItemSeen> ClickAndChoose(HWND box, UINT id) {
    std::vector<TMenuItemSeen> seen;
    // Not so soon after the last click that the two make a double click.
    UvelleTest::PumpFor(::GetDoubleClickTime() + 50);
    // Has to come before the click, so that the choice is waiting when the popup opens. It fills
    // the local list through its address, which is why the function keeps pumping until the popup
    // has been seen.
    ProgramTest::ChooseFromPopupWhenOpen(id, &seen);
    UvelleTest::MoveMouseTo(UvelleTest::CentreOf(box));
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTUP);
    UvelleTest::PumpUntil([] { return ProgramTest::PopupSeen(); });
    // A popup that was seen need not have had its command carried out yet; this gives the command
    // time to change the box and the macro before the caller checks them.
    UvelleTest::PumpFor(100);
    return seen;
  }

  std::string Folder;
  TPresetBox::TExploreFunction PreviousExplore = nullptr;
};

// The editors in a window of their own: shown by the test, found by their
// ids, and destroyed when the test ends.
template <class TShownWindow> class FileFormatShown : public FileFormatEditors {
protected:
  // Takes ownership of the window and pumps messages for a moment, so that it is up before the
  // test sends input to it.
  void Show(std::unique_ptr<TShownWindow> window) {
    Shown = std::move(window);
    ASSERT_TRUE(Shown->Create());
    Shown->ShowWindow(SW_SHOW);
    UvelleTest::PumpFor(30);
  }
  // The window may never have been created or may be gone already, hence both checks. The object
  // is released before the base class removes the type and the folder.
  void TearDown() override {
    if (Shown && Shown->GetHandle())
      Shown->Destroy(IDCANCEL);
    Shown.reset();
    FileFormatEditors::TearDown();
  }
  // Needs the window that Show created, since the id is looked up among its children.
  HWND Control(int id) const { return ::GetDlgItem(Shown->GetHandle(), id); }
  std::unique_ptr<TShownWindow> Shown;
};

// --- The dialog ---------------------------------------------------------------

class FileFormatDialogTest : public FileFormatShown<TFileFormatDialog> {
protected:
  // The dialog edits the caller's macro in place, which is how a test sees a change while the
  // window is still open.
  void Open(TFileFormatConfig& macro) { Show(std::make_unique<TFileFormatDialog>(nullptr, macro)); }
};

// Uses the modal call instead of Open: the prepared answer reads the controls, changes two of them
// and clicks OK, and only then does the call return.
TEST_F(FileFormatDialogTest, ShowsTheMacroAndOkTakesTheControlsAsChanged) {
  TFileFormatConfig macro;
  macro.TypeName = "wav";
  macro.Channels = 2;
  macro.Resolution = 16;
  macro.SampleRate = 44100;
  std::vector<std::string> shown;
  // A text the box would not show, so the later comparison with "" proves that the answer really
  // read the box.
  std::string compression = "unread";
  ProgramTest::AnswerWhenShown(
      [](HWND window) { return ::GetDlgItem(window, TFileFormatDialog::kCompressionBox); },
      [&](HWND dialog) {
        // The order of these ids is the order of the expected texts compared after the dialog
        // closes.
        for (int id : {100, 102, 104, 106})
          shown.push_back(SelectedText(dialog, id));
        compression = BoxText(::GetDlgItem(dialog, TFileFormatDialog::kCompressionBox));
        // The person steps the rate one down the list and the channels one up.
        ::SetFocus(::GetDlgItem(dialog, TFileFormatDialog::kRateCombo));
        // One step down the rate list from 44100 is 48000, and one step up from stereo is mono;
        // these are the values expected after OK.
        UvelleTest::Key(VK_DOWN, true);
        UvelleTest::Key(VK_DOWN, false);
        // Keys go to the window that has the focus, so they are handled here before the focus
        // moves to the channels.
        UvelleTest::PumpFor(50);
        ::SetFocus(::GetDlgItem(dialog, TFileFormatDialog::kChannelsCombo));
        UvelleTest::Key(VK_UP, true);
        UvelleTest::Key(VK_UP, false);
        UvelleTest::PumpFor(50);
        UvelleTest::MoveMouseTo(UvelleTest::CentreOf(::GetDlgItem(dialog, IDOK)));
        UvelleTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
        UvelleTest::MouseButton(MOUSEEVENTF_LEFTUP);
      });
  EXPECT_EQ(RunFileFormatDialog(nullptr, macro), IDOK);
  ASSERT_TRUE(ProgramTest::Answered());
  EXPECT_EQ(shown,
            (std::vector<std::string>{"Wave (*.wav)", Text(kTextStereo), Text(1859), Text(1869)}));
  // The built-in types have no chooser: the compression shows nothing.
  EXPECT_EQ(compression, "");
  EXPECT_EQ(macro.Channels, 1);
  // The resolution and the type were not touched, so OK has to hand them back as they came in.
  EXPECT_EQ(macro.Resolution, 16);
  EXPECT_EQ(macro.SampleRate, 48000);
  EXPECT_STREQ(macro.TypeName.c_str(), "wav");
}

TEST_F(FileFormatDialogTest, ATypeChosenSetsTheMacroAtOnceAndTitlesItsCompression) {
  // Holds the same bytes as the chooser's default, {1, 2, 3}, so the box can find its title by
  // content.
  WritePreset("Compression\\Loud.cmp", kDefaultCompression);
  TFileFormatConfig macro;
  macro.TypeName = "wav";
  macro.Channels = 2;
  macro.Resolution = 16;
  macro.SampleRate = 44100;
  Open(macro);
  ::SetFocus(Control(TFileFormatDialog::kTypeCombo));
  UvelleTest::Type("T");
  UvelleTest::PumpFor(50);
  EXPECT_EQ(SelectedText(Shown->GetHandle(), TFileFormatDialog::kTypeCombo),
            "Test choosers (*.tcp)");
  EXPECT_STREQ(macro.TypeName.c_str(), "tcp");
  // No block yet: the chooser's default, which the catalogue holds as Loud.
  EXPECT_EQ(g_compression.Defaults, 1);
  EXPECT_EQ(g_compression.Asks, 0);
  EXPECT_EQ(BoxText(Control(TFileFormatDialog::kCompressionBox)), "Loud");
  // The default block served only to find a title; it is not stored in the macro.
  EXPECT_TRUE(macro.Compression.empty());
  // A block no preset holds.
  macro.Compression = Block{9};
  // The field was set behind the box's back, so the box has to be told to look its title up again.
  Shown->Compression->RefreshTitle();
  EXPECT_EQ(BoxText(Control(TFileFormatDialog::kCompressionBox)), Text(kTextNoMatchingPreset));
}

TEST_F(FileFormatDialogTest, TheCompressionMenuOffersTheCommandsAndLoadsAChosenPreset) {
  // With braces this is one byte of value 5, not five zero bytes. Each preset gets a different
  // byte, so the loaded block tells which file was read.
  WritePreset("Compression\\a.cmp", Block{5});
  WritePreset("Compression\\sub\\b.cmp", Block{6});
  WritePreset("Compression\\__last__.cmp", Block{8});
  TFileFormatConfig macro;
  macro.TypeName = "tcp";
  macro.Channels = 2;
  macro.Resolution = 16;
  macro.SampleRate = 44100;
  Open(macro);
  HWND const box = Control(TFileFormatDialog::kCompressionBox);
  // Files are numbered in menu order: a is kCmFirstFile and sub\\b is the next id, so this choice
  // has to load {6}.
  std::vector<TMenuItemSeen> const items = ClickAndChoose(box, TCompressionBox::kCmFirstFile + 1);
  // Fatal, because the items are indexed directly below. Three commands, a separator and two
  // presets are expected.
  ASSERT_GE(items.size(), 5u);
  EXPECT_EQ(items[0].Id, UINT(TCompressionBox::kCmChoose));
  EXPECT_EQ(items[1].Id, UINT(TCompressionBox::kCmSaveAs));
  EXPECT_EQ(items[2].Id, UINT(TCompressionBox::kCmOpenFolder));
  EXPECT_TRUE(items[3].Separator);
  TMenuItemSeen const* a = ProgramTest::FindMenuItem(items, TCompressionBox::kCmFirstFile);
  TMenuItemSeen const* b = ProgramTest::FindMenuItem(items, TCompressionBox::kCmFirstFile + 1);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Text, "a");
  EXPECT_EQ(b->Text, "b");
  // A third listed preset would have taken this id.
  EXPECT_EQ(ProgramTest::FindMenuItem(items, TCompressionBox::kCmFirstFile + 2), nullptr)
      << "__last__ is never listed";
  EXPECT_EQ(macro.Compression, Block{6});
  EXPECT_EQ(BoxText(box), "b");
}

// The steps build on one another: the block chosen first is the one saved, and saving gives it a
// title.
TEST_F(FileFormatDialogTest, ChooseAsksTheTypeSaveAsWritesTheBlockAndTheFolderOpens) {
  TFileFormatConfig macro;
  macro.TypeName = "tcp";
  macro.Channels = 1;
  macro.Resolution = 24;
  macro.SampleRate = 48000;
  Open(macro);
  HWND const box = Control(TFileFormatDialog::kCompressionBox);
  ClickAndChoose(box, TCompressionBox::kCmChoose);
  EXPECT_EQ(g_compression.Asks, 1);
  EXPECT_EQ(macro.Compression, kChosenCompression);
  // The folder is still empty, so no preset matches the chosen block.
  EXPECT_EQ(BoxText(box), Text(kTextNoMatchingPreset));

  // Only the bare name is typed, yet the file is expected as Compression\\Mine.cmp. The block
  // itself does not change; the box finds a title because a file with its bytes now exists.
  AnswerSaveWith("Mine");
  ClickAndChoose(box, TCompressionBox::kCmSaveAs);
  EXPECT_TRUE(ProgramTest::Answered());
  EXPECT_EQ(ReadBytes(Folder + "\\Compression\\Mine.cmp"), kChosenCompression);
  EXPECT_EQ(BoxText(box), "Mine");

  ClickAndChoose(box, TCompressionBox::kCmOpenFolder);
  ASSERT_EQ(g_explored.size(), 1u);
  EXPECT_EQ(g_explored[0], Folder + "\\Compression");
  // Closing with the mouse away from every item leaves the macro as it is.
  ClickAndChoose(box, 0);
  EXPECT_EQ(macro.Compression, kChosenCompression);
}

// --- The panel ----------------------------------------------------------------

class TPanelDialog : public Dialog {
public:
  explicit TPanelDialog(TAudioFileFormat& format)
      : Dialog(nullptr, 700, GetDefModule()), Panel(this), Format(format) {}
  void SetupWindow() override {
    Dialog::SetupWindow();
    // The panel is built with the dialog but connected to the format only here, after the base
    // class has set up the window.
    Panel.Init(this, &Format);
  }
  TFileFormatPanel Panel;
  // A reference, so the panel's changes reach the format object that the test inspects.
  TAudioFileFormat& Format;
};

class FileFormatPanelTest : public FileFormatShown<TPanelDialog> {
protected:
  void Open(TAudioFileFormat& format) { Show(std::make_unique<TPanelDialog>(format)); }
  void TearDown() override {
    // The asker is global; clearing it keeps one test's answer from reaching the next.
    SetNewWaveAsker(nullptr);
    FileFormatShown<TPanelDialog>::TearDown();
  }
};

TEST_F(FileFormatPanelTest, ATypeWithoutChoosersLeavesBothPartsEmptyAndDisabled) {
  TAudioFileFormat format(kTypeWave);
  format.SetSampleLayout(TSamplePattern(kSfInt16LE, 2, true, 44100), false);
  Open(format);
  EXPECT_FALSE(Shown->Panel.OffersCompression());
  EXPECT_FALSE(Shown->Panel.OffersAttributes());
  for (int id : {TFileFormatPanel::kCompressionCaption, TFileFormatPanel::kCompressionCombo,
                 TFileFormatPanel::kAttributesCaption, TFileFormatPanel::kAttributesCombo})
    EXPECT_FALSE(::IsWindowEnabled(Control(id))) << id;
  EXPECT_EQ(BoxText(Control(TFileFormatPanel::kCompressionCombo)), "");
  EXPECT_EQ(BoxText(Control(TFileFormatPanel::kAttributesCombo)), "");
  // The layout box does not depend on choosers and still shows its text.
  EXPECT_EQ(BoxText(Control(TFileFormatPanel::kFormatCombo)),
            TSamplePattern(kSfInt16LE, 2, true, 44100).GetChannelText(true).c_str());
}

TEST_F(FileFormatPanelTest, TheAttributesMenuChoosesClearsAndLoadsAndTheFocusComesBack) {
  // Holds the bytes the attribute chooser returns when it asks, {5, 5}, so a block that was chosen
  // and not loaded still gets this title.
  WritePreset("Attributes\\Tagged.att", kChosenAttributes);
  TAudioFileFormat format(ChooserPlugin());
  format.SetSampleLayout(TSamplePattern(kSfInt16LE, 2, true, 44100), false);
  Open(format);
  ASSERT_TRUE(Shown->Panel.OffersCompression());
  ASSERT_TRUE(Shown->Panel.OffersAttributes());
  EXPECT_TRUE(::IsWindowEnabled(Control(TFileFormatPanel::kAttributesCaption)));
  // The compression got the type's default; the attributes have none.
  EXPECT_EQ(g_compression.Defaults, 1);
  EXPECT_EQ(GetChooserBlock(format.GetBlock(), kCompressionBlock), kDefaultCompression);
  // This test writes no compression preset, so the default block has nothing to match.
  EXPECT_EQ(BoxText(Control(TFileFormatPanel::kCompressionCombo)), Text(kTextNoMatchingPreset));
  HWND const attributes = Control(TFileFormatPanel::kAttributesCombo);
  EXPECT_EQ(BoxText(attributes), Text(kTextNoAttributes));

  ::SetFocus(Control(106));
  std::vector<TMenuItemSeen> const items =
      ClickAndChoose(attributes, TFileFormatPanel::kCmChooseAttributes);
  ASSERT_GE(items.size(), 6u);
  EXPECT_EQ(items[0].Id, UINT(TFileFormatPanel::kCmClearAttributes));
  EXPECT_EQ(items[3].Id, UINT(TFileFormatPanel::kCmOpenAttributesFolder));
  TMenuItemSeen const* tagged =
      ProgramTest::FindMenuItem(items, TFileFormatPanel::kCmFirstAttributesFile);
  ASSERT_NE(tagged, nullptr);
  EXPECT_EQ(tagged->Text, "Tagged");
  EXPECT_EQ(g_attributes.Asks, 1);
  EXPECT_EQ(BoxText(attributes), "Tagged");
  EXPECT_EQ(::GetFocus(), Control(106)) << "the focus returns where it was";

  // Emptying the block first means that the {5, 5} expected after the next choice can only have
  // come from the file.
  ClickAndChoose(attributes, TFileFormatPanel::kCmClearAttributes);
  EXPECT_TRUE(GetChooserBlock(format.GetBlock(), kAttributeBlock).empty());
  EXPECT_EQ(BoxText(attributes), Text(kTextNoAttributes));

  ClickAndChoose(attributes, TFileFormatPanel::kCmFirstAttributesFile);
  EXPECT_EQ(GetChooserBlock(format.GetBlock(), kAttributeBlock), kChosenAttributes);

  AnswerSaveWith("Copy");
  ClickAndChoose(attributes, TFileFormatPanel::kCmSaveAttributes);
  EXPECT_EQ(ReadBytes(Folder + "\\Attributes\\Copy.att"), kChosenAttributes);
}

TEST_F(FileFormatPanelTest, TheCompressionMenuLoadsAPresetAndTheFormatBoxRunsTheLayoutDialog) {
  WritePreset("Compression\\Small.cmp", kChosenCompression);
  TAudioFileFormat format(ChooserPlugin());
  format.SetSampleLayout(TSamplePattern(kSfInt16LE, 2, true, 44100), false);
  Open(format);
  HWND const compression = Control(TFileFormatPanel::kCompressionCombo);
  // Opening the panel filled in the default {1, 2, 3}; the preset has to replace it with {7, 7}.
  ClickAndChoose(compression, TCompressionBox::kCmFirstFile);
  EXPECT_EQ(GetChooserBlock(format.GetBlock(), kCompressionBlock), kChosenCompression);
  EXPECT_EQ(BoxText(compression), "Small");

  // Static, so that the lambda can write to it without a capture.
  static unsigned s_flags = 0;
  // Answers in place of the layout dialog: it checks that the current layout is passed in,
  // replaces it with mono at 22050 and returns true, after which the format has to carry the new
  // values.
  SetNewWaveAsker([](HWND, TSamplePattern& pattern, unsigned flags) {
    s_flags = flags;
    EXPECT_EQ(pattern.SampleRate, 44100);
    pattern = TSamplePattern(kSfInt16LE, 1, true, 22050);
    return true;
  });
  HWND const layout = Control(TFileFormatPanel::kFormatCombo);
  // Clicked directly and not through ClickAndChoose, as this box opens no popup to wait for.
  UvelleTest::MoveMouseTo(UvelleTest::CentreOf(layout));
  UvelleTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
  UvelleTest::MouseButton(MOUSEEVENTF_LEFTUP);
  UvelleTest::PumpFor(50);
  EXPECT_EQ(s_flags, 0x7a000u);
  EXPECT_EQ(format.GetBlock().Channels, 1);
  EXPECT_EQ(format.GetBlock().SampleRate, 22050);
  EXPECT_EQ(BoxText(layout),
            TSamplePattern(kSfInt16LE, 1, true, 22050).GetChannelText(true).c_str());
}

} // namespace
