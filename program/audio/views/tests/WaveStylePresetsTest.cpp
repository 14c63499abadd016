// The display-style presets: which file a display reads, how a style file's
// sections name and fill the six slots, how the six are written back (one
// section each, in slot order, whatever the names), applying a preset to a
// window, and the save-style dialog worked as a person works it, with the
// style file read back.
#include "program/audio/views/WaveStylePresets.h"

#include "foundation/persistence/TConfig.h"
#include "foundation/system/TSystem.h"
#include "program/audio/views/LevelScale.h"
#include "program/audio/views/SaveStyleDialog.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveStyleSettings.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/WaveStyleTestShell.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string Narrow(TFileName const& name) {
  return name.GetName().to_astr().c_str();
}

bool EndsWith(std::string const& text, std::string const& end) {
  // The size comparison comes first because the subtraction is unsigned and would wrap for a text
  // shorter than the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TConfig FromText(std::string const& text) {
  TConfig config("x", TConfig::M_None);
  config.BuildFromTextBlock(text.data(), static_cast<unsigned int>(text.size()));
  // The reader starts from the current key, so the tree is handed over standing at its root.
  config.MoveToRoot();
  return config;
}

std::vector<std::string> SectionNames(TConfig& config) {
  // This leaves the tree at its root, wherever it stood before; a caller that needs its old
  // position has to move back.
  config.MoveToRoot();
  std::vector<std::string> names;
  for (TConfigKey* key : *config.GetCurrentKey()->ChildKeys())
    names.push_back(key->GetName().c_str());
  return names;
}

// The program's style files are put back as they were, or removed, when a
// test ends: the tests write the ones the program reads.
class TStyleFilesKept {
public:
  TStyleFilesKept() {
    // Both files are kept, because the display's colour count decides which of them the tests
    // write.
    for (char const* name : {"system\\style.set", "system\\style24.set"}) {
      TKept kept{ProgramTest::ProgramRelative(name), false, {}};
      // Whether the file existed is noted apart from its bytes, so that an empty file is written
      // back and an absent one is deleted.
      kept.Existed = ::GetFileAttributesA(kept.Path.c_str()) != INVALID_FILE_ATTRIBUTES;
      if (kept.Existed)
        kept.Bytes = ProgramTest::ReadWholeFile(kept.Path);
      Files.push_back(kept);
    }
  }
  // As a fixture member this runs after TearDown, and also when an ASSERT ends the test early, so
  // the program's own files come back either way.
  ~TStyleFilesKept() {
    for (TKept const& kept : Files) {
      if (kept.Existed)
        ProgramTest::WriteWholeFile(kept.Path, kept.Bytes);
      else
        ::DeleteFileA(kept.Path.c_str());
    }
  }
  // A copy would put the files back a second time, perhaps over what a later test had written.
  TStyleFilesKept(TStyleFilesKept const&) = delete;
  TStyleFilesKept& operator=(TStyleFilesKept const&) = delete;

private:
  struct TKept {
    std::string Path;
    bool Existed;
    std::string Bytes;
  };
  std::vector<TKept> Files;
};

// The file this display's presets live in.
std::string DisplayStyleFile() {
  // The split must match GetWaveStyleFileName, or the tests would write one file while the program
  // reads the other: 256 colours still use style.set, 257 use style24.set.
  return ProgramTest::ProgramRelative(TSystem::GetNumColors() <= 256 ? "system\\style.set"
                                                                     : "system\\style24.set");
}

class WaveStylePresets : public ::testing::Test {
protected:
  // The slots are shared by the whole process, so they are reset on both sides of a test to keep
  // names and colours from leaking into the next.
  void SetUp() override { ResetWaveStylePresets(); }
  void TearDown() override { ResetWaveStylePresets(); }
  TStyleFilesKept Kept;
};

TEST_F(WaveStylePresets, TwoHundredFiftySixColoursReadStyleSetAndMoreReadStyle24) {
  // 256 and 257 stand on either side of the boundary; the other rows check that the choice holds
  // well away from it.
  struct {
    unsigned long Colors;
    char const* File;
  } const cases[] = {{16, "\\system\\style.set"},
                     {256, "\\system\\style.set"},
                     {257, "\\system\\style24.set"},
                     {65536, "\\system\\style24.set"},
                     {0x7FFFFFFFul, "\\system\\style24.set"}};
  for (auto const& c : cases) {
    std::string const name = Narrow(GetWaveStyleFileName(c.Colors));
    EXPECT_TRUE(EndsWith(name, c.File)) << c.Colors << " colours: " << name;
    // Position 0 means the name begins with the program's folder; a match further along would not
    // do.
    EXPECT_EQ(name.find(ProgramTest::ProgramRelative("")), 0u) << "beside the program";
  }
}

// Slot n reads the n-th section whatever its name; slot 0 is "Default"
// anyway, and slots without a section are "Default" read from the top level.
TEST_F(WaveStylePresets, AFileWithTwoSectionsNamesSlotsTwoToFiveDefaultAndReadsThemFromTheTop) {
  TConfig config = FromText("Preset Styles\r\n{\r\n"
                            "\tFirst\r\n\t{\r\n\t\tWaveView\r\n\t\t{\r\n\t\t\tAxis=1\r\n\t\t}\r\n"
                            "\t}\r\n"
                            "\tDark\r\n\t{\r\n\t\tWavePane1\r\n\t\t{\r\n\t\t\tColors\r\n"
                            "\t\t\t{\r\n\t\t\t\tBack=0\r\n\t\t\t}\r\n\t\t}\r\n\t}\r\n"
                            "}\r\n");
  TConfigKey* const top = config.GetCurrentKey();
  ReadWaveStylePresets(config);
  EXPECT_EQ(config.GetCurrentKey(), top) << "the reader leaves the tree where it found it";
  EXPECT_STREQ(GetWaveStylePresetName(0).c_str(), "Default");
  EXPECT_EQ(WaveStyleSlotAt(0).View[0].Axis, 1) << "slot 0 reads the first section";
  EXPECT_STREQ(GetWaveStylePresetName(1).c_str(), "Dark");
  // The group WavePane1 fills Colors[1]. The unnumbered WavePane fills Colors[0], which this
  // section does not have, so that entry stays at its white default.
  EXPECT_EQ(WaveStyleSlotAt(1).Colors[1].Back, 0u);
  EXPECT_EQ(WaveStyleSlotAt(1).Colors[0].Back, RGB(255, 255, 255));
  for (int slot = 2; slot < 6; ++slot) {
    EXPECT_STREQ(GetWaveStylePresetName(slot).c_str(), "Default") << slot;
    // 2 is the default axis. The first section's value of 1 must not spill over into slots that
    // have no section.
    EXPECT_EQ(WaveStyleSlotAt(slot).View[0].Axis, 2) << slot;
  }
}

// Damaged style files (a value line among the sections, a bare name that
// opens nothing, values out of range, a cut text) fill what they can and
// give the defaults for the rest; a value line is no section, as a slot
// cannot be read from one.
TEST_F(WaveStylePresets, DamagedStyleFilesGiveTheDefaultsForWhatTheyLack) {
  // In the first case Junk=1 is passed over, so A becomes slot 0 and B slot 1; were it counted,
  // slot 1 would be A. Caret width 0 lies outside 1 to 3 and gives the default of 2. The cut text
  // has opened B but not its view group, so the name survives and the caret is the default. Names
  // without braces open no section at all.
  struct {
    char const* Name;
    char const* Text;
    char const* Slot1Name;
    int Slot1Caret;
  } const cases[] = {
      {"a value line first",
       "Preset Styles\r\n{\r\n\tJunk=1\r\n\tA\r\n\t{\r\n\t\tx=1\r\n\t}\r\n"
       "\tB\r\n\t{\r\n\t\tWaveView\r\n\t\t{\r\n\t\t\tWCaret=1\r\n\t\t}\r\n"
       "\t}\r\n}\r\n",
       "B", 1},
      {"caret width 0",
       "Preset Styles\r\n{\r\n\tA\r\n\t{\r\n\t\tx=1\r\n\t}\r\n"
       "\tB\r\n\t{\r\n\t\tWaveView\r\n\t\t{\r\n\t\t\tWCaret=0\r\n\t\t}\r\n"
       "\t}\r\n}\r\n",
       "B", 2},
      {"a cut text",
       "Preset Styles\r\n{\r\n\tA\r\n\t{\r\n\t\tx=1\r\n\t}\r\n\tB\r\n\t{\r\n\t\tWaveVi", "B", 2},
      {"no braces at all", "Preset Styles\r\nA\r\nB\r\n", "Default", 2},
      {"an empty file", "", "Default", 2},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without this, the slots filled by the previous case could hide what the present text fails
    // to set.
    ResetWaveStylePresets();
    TConfig config = FromText(c.Text);
    ReadWaveStylePresets(config);
    EXPECT_STREQ(GetWaveStylePresetName(1).c_str(), c.Slot1Name);
    EXPECT_EQ(WaveStyleSlotAt(1).View[0].WCaret, c.Slot1Caret);
    for (int slot = 0; slot < 6; ++slot) {
      WaveStyleSlot const& s = WaveStyleSlotAt(slot);
      EXPECT_TRUE(s.View[0].WCaret >= 1 && s.View[0].WCaret <= 3);
      EXPECT_FALSE(GetWaveStylePresetName(slot).IsEmpty());
    }
  }
}

// The fault the writing had: a repeated name merged two slots into one
// section and a "/" nested one inside others, so that the file no longer
// held six sections in slot order.
TEST_F(WaveStylePresets, SixSectionsInSlotOrderWhateverTheNames) {
  // Slot 0 ignores the name it is given. A repeated name stays as it is in its slot, "/" turns
  // into ":", "}" into ")", and a name of blanks into "Default".
  char const* const names[6] = {"", "Rock", "Rock", "Live/Studio", "}", "  "};
  for (int slot = 0; slot < 6; ++slot) {
    SetWaveStylePresetName(slot, TString<char>(names[slot]));
    // The red part carries the slot's number, so after the round trip a colour shows which slot
    // its section came from.
    WaveStyleSlotAt(slot).Colors[0].Back = RGB(slot, 0, 0);
  }
  EXPECT_STREQ(GetWaveStylePresetName(0).c_str(), "Default") << "slot 0 keeps its name";
  EXPECT_STREQ(GetWaveStylePresetName(3).c_str(), "Live:Studio");
  EXPECT_STREQ(GetWaveStylePresetName(4).c_str(), ")");
  EXPECT_STREQ(GetWaveStylePresetName(5).c_str(), "Default");

  TConfig written(kPresetStylesRoot, TConfig::M_None);
  WriteWaveStylePresets(written);
  // Repeated names are numbered as the sections are written: the second "Rock" becomes "Rock1",
  // and the "Default" of slot 5 becomes "Default1" because slot 0 already has that name.
  std::vector<std::string> const expected = {"Default",     "Rock", "Rock1",
                                             "Live:Studio", ")",    "Default1"};
  EXPECT_EQ(SectionNames(written), expected);

  // Through the file's text and back: every slot finds its own section.
  unsigned int size = 0;
  char* const text = written.GetAsBlock(&size);
  // The string copies the block, so the buffer can be freed right after; it belongs to the caller
  // and goes back through NH_Heap.
  TConfig read = FromText(std::string(text, size));
  NH_Heap::FreeMem(text);
  ResetWaveStylePresets();
  ReadWaveStylePresets(read);
  for (int slot = 0; slot < 6; ++slot)
    EXPECT_EQ(WaveStyleSlotAt(slot).Colors[0].Back, RGB(slot, 0, 0)) << slot;
  EXPECT_STREQ(GetWaveStylePresetName(1).c_str(), "Rock");
  // The number added for the file becomes part of the slot's name once the file is read.
  EXPECT_STREQ(GetWaveStylePresetName(2).c_str(), "Rock1");
  EXPECT_STREQ(GetWaveStylePresetName(4).c_str(), ")");
}

TEST_F(WaveStylePresets, TheSectionsHoldTheirGroupsInTheOrderOfTheFile) {
  TConfig written(kPresetStylesRoot, TConfig::M_None);
  WriteWaveStylePresets(written);
  written.MoveToRoot();
  // Any of the six sections would serve; with index 2 this is the third. Moving to it makes its
  // groups the children listed below.
  written.MoveTo(written.GetKey(2));
  std::vector<std::string> groups;
  for (TConfigKey* key : *written.GetCurrentKey()->ChildKeys())
    groups.push_back(key->GetName().c_str());
  // The first group of a kind has no number and the second has 1: two time rulers, one level
  // scale, four pane colours and two views, as a slot holds them.
  std::vector<std::string> const expected = {"TimeScale", "TimeScale1", "LevelScale",
                                             "WavePane",  "WavePane1",  "WavePane2",
                                             "WavePane3", "WaveView",   "WaveView1"};
  EXPECT_EQ(groups, expected);
}

TEST_F(WaveStylePresets, ThePresetsAreReadFromTheDisplaysFileOncePerRun) {
  std::string const file = DisplayStyleFile();
  // The section A only fills slot 0, so that "Bright" lands in slot 1, whose name can come from
  // the file.
  ASSERT_TRUE(ProgramTest::WriteWholeFile(
      file,
      "Preset Styles\r\n{\r\n\tA\r\n\t{\r\n\t\tx=1\r\n\t}\r\n\tBright\r\n\t{\r\n\t\tWaveView\r\n"
      "\t\t{\r\n\t\t\tAxis=1\r\n\t\t}\r\n\t}\r\n}\r\n"));
  LoadWaveStylePresets();
  EXPECT_STREQ(GetWaveStylePresetName(1).c_str(), "Bright");
  EXPECT_EQ(WaveStyleSlotAt(1).View[0].Axis, 1);
  EXPECT_STREQ(GetWaveStylePresetMenuText(1).c_str(), "Bright");

  // The file now names slot 1 "Other". A second load that read it again would show that name.
  ASSERT_TRUE(ProgramTest::WriteWholeFile(file,
                                          "Preset Styles\r\n{\r\n\tA\r\n\t{\r\n\t\tx=1\r\n\t}\r\n"
                                          "\tOther\r\n\t{\r\n\t}\r\n}\r\n"));
  LoadWaveStylePresets();
  EXPECT_STREQ(GetWaveStylePresetName(1).c_str(), "Bright") << "read once per run";

  ::DeleteFileA(file.c_str());
  // The reset also forgets that the presets were loaded; without it the next load would do nothing
  // and "Bright" would stay.
  ResetWaveStylePresets();
  LoadWaveStylePresets();
  EXPECT_STREQ(GetWaveStylePresetName(1).c_str(), "Default") << "no file: the defaults";
  EXPECT_EQ(WaveStyleSlotAt(1).View[0].Axis, 2);
}

// A write that cannot replace the file leaves it byte for byte and throws;
// the slots keep what they were given.
TEST_F(WaveStylePresets, AFailedSaveLeavesTheStyleFileAsItWas) {
  std::string const file = DisplayStyleFile();
  std::string const before = "Preset Styles\r\n{\r\n\tOld\r\n\t{\r\n\t}\r\n}\r\n";
  ASSERT_TRUE(ProgramTest::WriteWholeFile(file, before));
  SetWaveStylePresetName(2, TString<char>("New"));
  // Share mode 0 refuses every other open of the file while the handle lives, which makes the save
  // fail. The file can be read back only after the handle is closed.
  HANDLE const held =
      ::CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_THROW(SaveWaveStylePresets(GetWaveStyleFileName(TSystem::GetNumColors())), AException);
  ::CloseHandle(held);
  EXPECT_EQ(ProgramTest::ReadWholeFile(file), before);
  EXPECT_STREQ(GetWaveStylePresetName(2).c_str(), "New");

  // With the file free again the same call succeeds, and the old single section gives way to six.
  SaveWaveStylePresets(GetWaveStyleFileName(TSystem::GetNumColors()));
  TConfig saved(kPresetStylesRoot, TConfig::M_None);
  saved.Load(TFileName(file.c_str()));
  EXPECT_EQ(SectionNames(saved).size(), 6u);
}

// The processors cannot be run yet and "Monitor" is skipped on restore:
// none of these captions opens anything.
TEST(ToolWindowCaptions, MonitorProcessorsAndUnknownCaptionsOpenNothing) {
  // The list ends with an empty and a null caption, which must be turned down like the unknown
  // ones.
  char const* const captions[] = {"Monitor",        "Normalize Processor", "Gain Processor",
                                  "Fade Processor", "XFade Processor",     "Dynamics Processor",
                                  "EQ Processor",   "Disk space",          "",
                                  nullptr};
  for (char const* caption : captions) {
    WINDOWPLACEMENT placement{};
    // Windows expects a WINDOWPLACEMENT to state its own size.
    placement.length = sizeof placement;
    EXPECT_FALSE(RestoreToolWindowByCaption(caption, &placement, true))
        << (caption != nullptr ? caption : "(null)");
  }
}

// --- Windows ---------------------------------------------------------------------

using WaveStyleTest::TStyleShell;

class WaveStylePresetWindow : public WaveStyleTest::TStyleWindowTest {
protected:
  void SetUp() override {
    WaveStyleTest::TStyleWindowTest::SetUp();
    // The slots are reset once the base fixture is ready, and in TearDown before it is taken down.
    ResetWaveStylePresets();
  }
  void TearDown() override {
    ResetWaveStylePresets();
    WaveStyleTest::TStyleWindowTest::TearDown();
  }
  TStyleFilesKept Kept;
};

// Slot 2 shows the rulers and scales in other units and looks: applying it
// builds them in both views, and the panes paint its colours.
TEST_F(WaveStylePresetWindow, APresetGivesBothViewsItsRulersScalesAndColours) {
  // View[0] and TimeRuler[0] belong to the main view and index 1 to the overview. The colours run
  // by view and then by pane, so Colors[0] is the main view's first pane and Colors[2] the
  // overview's first.
  WaveStyleSlot& slot = WaveStyleSlotAt(2);
  slot.View[0].ShowTimeScale = 1;
  slot.View[0].ShowLevelScale = 1;
  slot.View[1].ShowTimeScale = 0;
  slot.TimeRuler[0].Unit = kTimeUnitSamples;
  slot.TimeRuler[0].Font.lfHeight = -20;
  slot.LevelScale.Unit = kLevelUnitDecibels;
  slot.Colors[0].Back = RGB(0, 0, 64);
  slot.Colors[2].Back = RGB(0, 64, 0);
  TWave* const wave = MakeWave("preset.wav", 2, 44100);
  InWindow([&](TStyleShell& shell) {
    DoubleView* const window = shell.Open(wave, RECT{10, 10, 610, 400});
    ASSERT_NE(window, nullptr);
    WaveView* const main = window->GetMainView();
    WaveView* const overview = window->GetOverview();
    ASSERT_NE(overview, nullptr);
    // Both rulers are shown beforehand, so that applying the slot has one to keep and one to
    // remove.
    overview->ShowTimeRuler(true);
    main->ShowTimeRuler(true);
    TimeScale const* const ruler = main->GetTimeRuler();
    ASSERT_NE(ruler, nullptr);
    // The height is noted before the preset brings its larger font. The ruler object stays the
    // same, so it has to measure itself again to pass the check below.
    int const smallRuler = ruler->GetPreferredHeight();
    ApplyWaveStylePreset(*window, 2);
    // Lets the windows lay themselves out and paint before the screen is read.
    UvelleTest::PumpFor(60);
    ASSERT_EQ(main->GetTimeRuler(), ruler) << "a ruler shown before stays";
    EXPECT_EQ(main->GetTimeRuler()->GetStyle().Unit, kTimeUnitSamples);
    EXPECT_GT(main->GetTimeRuler()->GetPreferredHeight(), smallRuler)
        << "a ruler that stays measures its new font";
    ASSERT_NE(main->GetLevelScale(0), nullptr);
    // The wave has two channels, and each has a level scale of its own.
    ASSERT_NE(main->GetLevelScale(1), nullptr);
    EXPECT_EQ(main->GetLevelScale(1)->GetStyle().Unit, kLevelUnitDecibels);
    EXPECT_EQ(overview->GetTimeRuler(), nullptr) << "the overview's ruler goes";
    EXPECT_EQ(main->GetPane(0)->GetColors().Back, RGB(0, 0, 64));
    EXPECT_EQ(overview->GetPane(0)->GetColors().Back, RGB(0, 64, 0));
    // A slot holds a single level-scale style, yet it must reach the display settings of the
    // second view as well.
    EXPECT_EQ(window->GetMemento().Display.Styles[1].LevelScale.Unit, kLevelUnitDecibels)
        << "the level-scale style is shared";
    RECT pane{};
    ::GetClientRect(main->GetPane(0)->GetHandle(), &pane);
    // The point lies 3 pixels in from the pane's lower left corner, and is read from the screen
    // rather than from the settings.
    EXPECT_EQ(UvelleTest::ScreenPixel(main->GetPane(0)->GetHandle(), 3, pane.bottom - 3),
              RGB(0, 0, 64))
        << "the pane paints the preset's background";
  });
}

// Runs the save-style dialog of the window; act works it once it shows,
// then it ends with OK or Cancel.
void RunDialog(DoubleView& window, std::function<void(HWND)> act, bool ok) {
  // The answer is arranged first, because RunSaveStyleDialog does not return until the dialog has
  // closed. The lambda copies act and ok since it runs later, from inside that modal loop. The
  // closing command is posted rather than sent, so the callback can return before the dialog ends.
  ProgramTest::AnswerWhenShown(ProgramTest::Titled("Save Display Style"), [act, ok](HWND dialog) {
    UvelleTest::PumpFor(60);
    act(dialog);
    ::PostMessageA(dialog, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
  });
  RunSaveStyleDialog(window);
  // Catches a dialog that did not show, in which case act would not have run and the later checks
  // would mean little.
  EXPECT_TRUE(ProgramTest::Answered());
}

// The edit's text replaced as the keys would arrive, from the timer that
// answers the dialog.
void TypeInto(HWND dialog, int id, char const* text) {
  HWND const edit = ::GetDlgItem(dialog, id);
  ::SetFocus(edit);
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  // The whole text was selected above, so the first character replaces it; an empty text would
  // send nothing and leave the old one. The cast through unsigned char keeps characters above 127
  // from becoming huge values.
  for (char const* c = text; *c != '\0'; ++c)
    ::SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*c)), 1);
}

void ClickOn(HWND dialog, int id) {
  ::SendMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

TEST_F(WaveStylePresetWindow, RenamingSlotThreeAndSavingIntoSlotOneWritesSixSections) {
  TWave* const wave = MakeWave("saved.wav", 2, 44100);
  std::string const file = DisplayStyleFile();
  ::DeleteFileA(file.c_str());
  InWindow([&](TStyleShell& shell) {
    DoubleView* const window = shell.Open(wave, RECT{10, 10, 610, 400});
    ASSERT_NE(window, nullptr);
    WaveView* const main = window->GetMainView();
    main->ShowTimeRuler(true);
    // The changes are made to the open window and not to a slot, so they can reach slot 1 only
    // through the dialog.
    main->GetTimeRuler()->GetStyle().Unit = kTimeUnitTimecode;
    // Colour 1 of view 1 is entry 2 * 1 + 1 = 3 in a slot, which is where the checks below look
    // for it.
    window->GetMemento().Display.Styles[1].Colors[1].Wave = RGB(1, 2, 3);
    bool firstChecked = false;
    std::string shownName;
    RunDialog(
        *window,
        [&](HWND dialog) {
          firstChecked = ::SendDlgItemMessageA(dialog, 100, BM_GETCHECK, 0, 0) == BST_CHECKED;
          char text[64] = {};
          ::GetDlgItemTextA(dialog, 201, text, sizeof text);
          shownName = text;
          // The choices start at 100 for slot 0, so 101 stores into slot 1. The name fields run
          // one behind: 201 belongs to slot 2 and 202 to slot 3.
          TypeInto(dialog, 202, "Mellow");
          ClickOn(dialog, 101);
        },
        true);
    EXPECT_TRUE(firstChecked) << "the first choice starts selected";
    EXPECT_EQ(shownName, "Default");
  });
  EXPECT_STREQ(GetWaveStylePresetName(3).c_str(), "Mellow");
  EXPECT_EQ(WaveStyleSlotAt(1).TimeRuler[0].Unit, kTimeUnitTimecode);
  EXPECT_EQ(WaveStyleSlotAt(1).Colors[3].Wave, RGB(1, 2, 3));
  EXPECT_EQ(WaveStyleSlotAt(0).TimeRuler[0].Unit, kTimeUnitTime) << "other slots keep theirs";

  TConfig saved(kPresetStylesRoot, TConfig::M_None);
  saved.Load(TFileName(file.c_str()));
  // The five slots still called "Default" are numbered as they are met, and "Mellow" in slot 3
  // does not use up a number: slot 4 gets "Default3" and slot 5 "Default4".
  std::vector<std::string> const expected = {"Default", "Default1", "Default2",
                                             "Mellow",  "Default3", "Default4"};
  EXPECT_EQ(SectionNames(saved), expected);
  saved.MoveToRoot();
  // Section 1 is slot 1, since the sections stand in slot order.
  saved.MoveTo(saved.GetKey(1));
  saved.MoveDown("TimeScale");
  EXPECT_EQ(saved.GetValue(-1, "Unit"), kTimeUnitTimecode);
  // Emptying the slots first makes the checks below depend on the file rather than on what is
  // still in memory.
  ResetWaveStylePresets();
  // The tree still stands inside the TimeScale group, from which the reader would find no
  // sections.
  saved.MoveToRoot();
  ReadWaveStylePresets(saved);
  EXPECT_EQ(WaveStyleSlotAt(1).Colors[3].Wave, RGB(1, 2, 3));
  EXPECT_STREQ(GetWaveStylePresetName(3).c_str(), "Mellow");
}

TEST_F(WaveStylePresetWindow, CancelLeavesNamesSlotsAndFileAndTheDialogReturnsWhereItStood) {
  TWave* const wave = MakeWave("cancel.wav", 2, 44100);
  std::string const file = DisplayStyleFile();
  ::DeleteFileA(file.c_str());
  SetWaveStylePresetName(2, TString<char>("Kept"));
  // A copy of the whole slot, so that the comparison at the end notices a change in any of its
  // fields.
  WaveStyleSlot const before = WaveStyleSlotAt(1);
  InWindow([&](TStyleShell& shell) {
    DoubleView* const window = shell.Open(wave, RECT{10, 10, 610, 400});
    ASSERT_NE(window, nullptr);
    // The window now differs from slot 1, so a Cancel that stored the style anyway would show.
    window->GetMemento().Display.Styles[0].View.Axis = 1;
    RECT moved{};
    RunDialog(
        *window,
        [&](HWND dialog) {
          // Field 201 is the name of slot 2, so "Kept" would become "Gone" if Cancel took the
          // names over.
          TypeInto(dialog, 201, "Gone");
          ClickOn(dialog, 101);
          ::SetWindowPos(dialog, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
          ::GetWindowRect(dialog, &moved);
        },
        false);
    RECT again{};
    // A second run with nothing changed, just to see where the new dialog appears.
    RunDialog(
        *window, [&](HWND dialog) { ::GetWindowRect(dialog, &again); }, false);
    EXPECT_EQ(again.left, moved.left) << "the dialog comes back where it was left";
    EXPECT_EQ(again.top, moved.top);
  });
  EXPECT_STREQ(GetWaveStylePresetName(1).c_str(), "Default");
  EXPECT_STREQ(GetWaveStylePresetName(2).c_str(), "Kept");
  EXPECT_EQ(0, std::memcmp(&WaveStyleSlotAt(1), &before, sizeof before));
  // The file was deleted at the start, so its absence shows that Cancel did not write one.
  EXPECT_EQ(::GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing written";
}

// With the style file held by another program, OK still renames and stores
// the slot, the user hears of the failure, and the file is left whole.
TEST_F(WaveStylePresetWindow, AFailedWriteIsReportedAndTheSlotsKeepTheirNewContent) {
  TWave* const wave = MakeWave("held.wav", 2, 44100);
  std::string const file = DisplayStyleFile();
  std::string const before = "Preset Styles\r\n{\r\n\tOld\r\n\t{\r\n\t}\r\n}\r\n";
  ASSERT_TRUE(ProgramTest::WriteWholeFile(file, before));
  // The recorder is in place before the window opens and outlives it, so the report is caught
  // whenever it arrives.
  ProgramTest::TBoxRecorder boxes;
  InWindowServingMain([&](TStyleShell& shell) {
    DoubleView* const window = shell.Open(wave, RECT{10, 10, 610, 400});
    ASSERT_NE(window, nullptr);
    // Marks the window's style, so that the last check can tell that slot 5 received it although
    // the file could not be written.
    window->GetMemento().Display.Styles[0].View.EOF_ = 0;
    HANDLE const held =
        ::CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RunDialog(
        *window,
        [&](HWND dialog) {
          // Field 204 and choice 105 both belong to slot 5, so the new name and the stored style
          // meet in one slot.
          TypeInto(dialog, 204, "Late");
          ClickOn(dialog, 105);
        },
        true);
    // The report may come by way of messages after the dialog has closed, so they are pumped while
    // the file is still held.
    UvelleTest::PumpFor(100);
    ::CloseHandle(held);
  });
  ASSERT_EQ(boxes.Boxes.size(), 1u) << "the failure is reported once";
  // The check looks for one word, so the rest of the message can be reworded freely.
  EXPECT_NE(boxes.Boxes[0].Text.find("style"), std::string::npos) << boxes.Boxes[0].Text;
  EXPECT_EQ(ProgramTest::ReadWholeFile(file), before);
  EXPECT_STREQ(GetWaveStylePresetName(5).c_str(), "Late");
  EXPECT_EQ(WaveStyleSlotAt(5).View[0].EOF_, 0);
}

} // namespace
