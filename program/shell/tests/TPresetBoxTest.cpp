/*
 * Exercises the popup menu that a preset box builds from the files in its preset's folder, and
 * what the commands do to the preset and to the dialog around it. The fixture ties a one-number
 * preset on a scratch folder to a dialog and a box. Tests write preset files, then either click
 * through the real popup or build the menu and pass a command to Execute. File commands are
 * positions in the list that building the menu fills, so that same list must go to Execute.
 * Results show in the preset's value and current file, the dialog's update count and its user
 * event.
 */
#include "program/shell/TPresetBox.h"

#include "foundation/persistence/TTaggedStream.h"
#include "framework/dialogs/Dialog.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/TestInput.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/TPresetObject.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using ProgramTest::TBoxRecorder;
using ProgramTest::TMenuItemSeen;
using ProgramTest::TScratchFolder;

constexpr int kPresetDialog = 600;
constexpr int kBoxId = 101;

std::string Narrow(TFileName const& name) {
  return TString<char>(name.GetName().c_str()).c_str();
}

// A preset that holds a single number, so one comparison tells which file was loaded.
class TNumberPreset : public TPresetObject {
public:
  // The kind can be changed to write files with the right extension that the fixture's preset must
  // refuse to load.
  TNumberPreset(std::string const& folder, char const* kind = "NumberPreset")
      : TPresetObject(kind, TFileName(folder.c_str()),
                      reinterpret_cast<unsigned short const*>(u"npr")) {}
  // Reads the file name and then "v" from the group, as WriteState wrote them; the two must change
  // together. A missing group gives false and leaves Value as it was.
  bool RestoreState(TTaggedInputStream& in, long, char const* group, int index) override {
    TGroupVisit const visit(in);
    if (!in.MoveDown(group, index)) {
      return false;
    }
    ReadFileName(in, kBaseGroup, index);
    Value = in.GetValue(Value, "v");
    return true;
  }
  void WriteState(TTaggedOutputStream& out, long, char const* group, int index) const override {
    TGroupVisit const visit(out);
    out.MoveDown(group, index);
    WriteFileName(out, kBaseGroup, index);
    out.SetValue(Value, "v");
  }
  int Value = 0;
};

// The dialog around the box: it counts how often it was asked to show its
// data again.
class TPresetDialog : public Dialog {
public:
  TPresetDialog() : Dialog(nullptr, kPresetDialog, GetDefModule()) {}
  void UpdateControls() override { ++Updates; }
  int Updates = 0;
};

// The save dialog a timer answers: the name typed into its name box, then OK.
std::string gSaveName;
// Cleared by a test before a command, to tell afterwards whether the command opened the save
// dialog.
bool gSaveShown = false;

// Stops at the first visible window of the thread with the class "#32770", the system's class for
// dialogs. A longer class name is cut to 15 characters and cannot match.
BOOL CALLBACK FindSaveDialog(HWND window, LPARAM result) {
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) == "#32770" && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
  }
  return TRUE;
}

// The timer fires again and again until the dialog is there, then ends itself so that the dialog
// is answered once. The dialog's own message loop delivers it while the command under test is
// still waiting.
void CALLBACK AnswerSaveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindSaveDialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) {
    return;
  }
  KillTimer(nullptr, timer);
  gSaveShown = true;
  // The name goes to both control ids, so the answer works whichever of them the dialog uses for
  // its name box.
  for (int box : {0x47C, 0x480}) {
    SendMessageA(dialog, CDM_SETCONTROLTEXT, box, reinterpret_cast<LPARAM>(gSaveName.c_str()));
  }
  // Posted and not sent, so this function returns before the dialog starts to close. An empty name
  // cancels.
  PostMessageA(dialog, WM_COMMAND, gSaveName.empty() ? IDCANCEL : IDOK, 0);
}

std::vector<std::string> g_explored;
// Takes the place of opening a folder window: it notes the folder and reports success.
bool RecordExplore(unsigned short const* folder) {
  g_explored.push_back(TString<char>(folder).c_str());
  return true;
}

class PresetBox : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    // The box is attached before the window is created, and afterwards it is ready to take its
    // title.
    Box = CreatePresetBox(&Window, kBoxId, &Preset, nullptr, false);
    ASSERT_TRUE(Window.Create());
    Box->SetComboTitle(Preset.Title.c_str());
    Window.ShowWindow(SW_SHOW);
    UvelleTest::PumpFor(30);
    // Drops any event left from creating and showing, so that a test sees only what its own
    // command raised.
    Window.ClearUserEvent();
  }
  void TearDown() override {
    Window.Destroy(IDCANCEL);
    UvelleTest::ReleaseInput();
    UvelleTest::PumpFor(30);
    TLanguageFilesTest::TearDown();
  }

  // Saves through a preset of its own, so the fixture's Preset keeps its value and has no current
  // file.
  void Write(std::string const& relative, int value, bool hidden = false,
             char const* kind = "NumberPreset") {
    TNumberPreset file(Folder.Path(), kind);
    file.Value = value;
    file.Save(TFileName((Folder / relative).c_str()), hidden, false);
  }

  // Reads the menu without opening it. The menu is gone on return; the copied items and the filled
  // list remain for the test.
  std::vector<TMenuItemSeen> Menu(TPresetBox& box, TFlexList<TFileName>& files) {
    TRect const place = box.GetWindowRect();
    std::unique_ptr<TSpeedMenu> const menu = box.BuildMenu(&place, files);
    return ProgramTest::ReadMenu(menu->Handle());
  }

  // The person clicks the box and, in the popup, the item with the id.
  std::vector<TMenuItemSeen> ClickAndChoose(UINT id) {
    // The choice is arranged before the click, since the popup runs its own loop once open. Seen
    // is filled through its address, so the function stays until the popup was seen; the last pump
    // lets the chosen command arrive.
    std::vector<TMenuItemSeen> seen;
    ProgramTest::ChooseFromPopupWhenOpen(id, &seen);
    UvelleTest::MoveMouseTo(UvelleTest::CentreOf(Box->GetHandle()));
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTUP);
    UvelleTest::PumpUntil([] { return ProgramTest::PopupSeen(); });
    UvelleTest::PumpFor(100);
    return seen;
  }

  // Members are made in this order, and Preset needs the path of Folder.
  TScratchFolder Folder{"presetbox"};
  TNumberPreset Preset{Folder.Path()};
  TPresetDialog Window;
  TPresetBox* Box = nullptr;
  TBoxRecorder Boxes;
};

TEST_F(PresetBox, WithoutFilesOnlyTheCommandsShowWithoutSeparator) {
  TFlexList<TFileName> files;
  std::vector<TMenuItemSeen> const items = Menu(*Box, files);
  // Three commands and nothing else: the separator comes only with files. Save is grayed because
  // there is no current file yet.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Id, UINT(TPresetBox::kCmSave));
  EXPECT_TRUE(items[0].Grayed);
  EXPECT_EQ(items[1].Id, UINT(TPresetBox::kCmSaveAs));
  EXPECT_FALSE(items[1].Grayed);
  EXPECT_EQ(items[2].Id, UINT(TPresetBox::kCmOpenFolder));
  EXPECT_EQ(files.GetFirst(), nullptr);

  // A current file enables saving to it.
  Preset.Save(TFileName((Folder / "Now.npr").c_str()), false, true);
  // The list is used again, so the entries of the first menu are cleared before the second is
  // built.
  files.DeleteAll();
  std::vector<TMenuItemSeen> const again = Menu(*Box, files);
  EXPECT_FALSE(again[0].Grayed);
}

TEST_F(PresetBox, FilesFollowAsATreeWithoutTheLastUsedFile) {
  Write("b.npr", 2);
  Write("a.npr", 1);
  Write("sub\\c.npr", 3);
  Write("__last__.npr", 4, true);
  Write("other.txt", 5);
  TFlexList<TFileName> files;
  std::vector<TMenuItemSeen> const items = Menu(*Box, files);
  // Three commands, the separator, "a", "b" and the submenu "sub" make seven. The file "c" is
  // inside the submenu and not counted here.
  ASSERT_EQ(items.size(), 7u);
  EXPECT_TRUE(items[3].Separator);
  std::vector<std::string> names;
  for (TFileName* file = files.GetFirst(); file; file = files.GetNext(file)) {
    names.push_back(Narrow(*file));
  }
  // Written as b, a, c but listed by name, with the files of the folder before those of its
  // sub-folder. The last-used file and the one with another extension are left out.
  EXPECT_EQ(names, (std::vector<std::string>{"a.npr", "b.npr", "sub\\c.npr"}));
  // Names without extension, ids in list order, the sub-folder a submenu.
  TMenuItemSeen const* a = ProgramTest::FindMenuItem(items, TPresetBox::kCmFirstFile);
  // The id is the first file's id plus the position in the list: "sub\c" is third, so plus 2.
  TMenuItemSeen const* c = ProgramTest::FindMenuItem(items, TPresetBox::kCmFirstFile + 2);
  ASSERT_TRUE(a && c);
  EXPECT_EQ(a->Text, "a");
  EXPECT_EQ(c->Text, "c");
  bool subMenu = false;
  for (TMenuItemSeen const& item : items) {
    if (item.Text == "sub") {
      subMenu = item.Sub.size() == 1 && item.Sub[0].Id == UINT(TPresetBox::kCmFirstFile + 2);
    }
  }
  EXPECT_TRUE(subMenu);
}

TEST_F(PresetBox, ChoosingAFileLoadsItAndMarksTheDialog) {
  Write("a.npr", 11);
  Write("sub\\c.npr", 33);
  // The list is "a" at 0 and "sub\c" at 1, so this chooses the file with 33.
  std::vector<TMenuItemSeen> const seen = ClickAndChoose(TPresetBox::kCmFirstFile + 1);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(Preset.Value, 33);
  EXPECT_EQ(Narrow(Preset.CurrentFile), Folder / "sub\\c.npr");
  EXPECT_STREQ(Preset.Title.c_str(), "c");
  EXPECT_EQ(Window.Updates, 1);
  EXPECT_TRUE(Window.ExistUserEvent());

  // A dismissed menu does nothing.
  Window.ClearUserEvent();
  // With 0 no item is chosen. The update count stays at 1 from the load above, and no new event is
  // raised.
  ClickAndChoose(0);
  EXPECT_EQ(Window.Updates, 1);
  EXPECT_FALSE(Window.ExistUserEvent());
}

// A preset of another kind is still listed, as its extension fits; it is refused only on loading,
// without a message box. The user event comes even so, but the dialog's data is not shown again.
TEST_F(PresetBox, FileOfAnotherKindLoadsNothingButMarksTheDialog) {
  Write("foreign.npr", 7, false, "OtherKind");
  TFlexList<TFileName> files;
  Menu(*Box, files);
  Box->Execute(TPresetBox::kCmFirstFile, files);
  EXPECT_EQ(Preset.Value, 0);
  EXPECT_TRUE(Preset.CurrentFile.IsEmpty());
  EXPECT_EQ(Window.Updates, 0);
  EXPECT_TRUE(Window.ExistUserEvent());
  EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(PresetBox, StoringASlotEnablesItsRecall) {
  // The last argument turns on the slots, which add the store and recall submenus: two and the
  // three commands make the five items below.
  TPresetBox* const slots = new TPresetBox(&Window, 0, 10, 40, 120, 100, &Preset, nullptr, true);
  ASSERT_TRUE(slots->Create());
  TFlexList<TFileName> files;
  std::vector<TMenuItemSeen> items = Menu(*slots, files);
  // Store and recall submenus, then the commands.
  ASSERT_EQ(items.size(), 5u);
  for (int id = TPresetBox::kCmRecallFirst; id < TPresetBox::kCmRecallFirst + 5; ++id) {
    ASSERT_NE(ProgramTest::FindMenuItem(items, id), nullptr);
    EXPECT_TRUE(ProgramTest::FindMenuItem(items, id)->Grayed) << id;
  }
  Preset.Value = 42;
  // Stores into the slot with index 2. This ungrays recall item 1981 and leaves its neighbour 1980
  // gray.
  slots->Execute(TPresetBox::kCmStoreFirst + 2, files);
  EXPECT_TRUE(Preset.CurrentFile.IsEmpty());
  items = Menu(*slots, files);
  EXPECT_FALSE(ProgramTest::FindMenuItem(items, 1981)->Grayed);
  EXPECT_TRUE(ProgramTest::FindMenuItem(items, 1980)->Grayed);
  // Temporary files are hidden and never the current file.
  EXPECT_NE(GetFileAttributesA((Folder / "__temp__2.npr").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

  // Reset, so that the 42 below must come from the slot's file.
  Preset.Value = 0;
  slots->Execute(1981, files);
  EXPECT_EQ(Preset.Value, 42);
  EXPECT_TRUE(Preset.CurrentFile.IsEmpty());
  // The recall alone asks the dialog to show its data again; storing changes nothing on display.
  EXPECT_EQ(Window.Updates, 1);
}

TEST_F(PresetBox, SaveWithoutCurrentFileAsksForAName) {
  Preset.Value = 5;
  gSaveName = Folder / "sub\\Chosen.npr";
  // The sub-folder has to exist before the save dialog is given a path inside it.
  CreateDirectoryA((Folder / "sub").c_str(), nullptr);
  gSaveShown = false;
  // Started before the command, because Execute does not return until the save dialog has been
  // answered.
  SetTimer(nullptr, 0, 100, &AnswerSaveDialog);
  TFlexList<TFileName> files;
  Box->Execute(TPresetBox::kCmSave, files);
  EXPECT_TRUE(gSaveShown);
  EXPECT_EQ(Narrow(Preset.CurrentFile), Folder / "sub\\Chosen.npr");
  EXPECT_EQ(Narrow(Box->LastSaveFolder), Folder / "sub");
  EXPECT_TRUE(Window.ExistUserEvent());
  // A second preset loads the file, so the check covers what was written and not what the first
  // still holds in memory.
  TNumberPreset reader(Folder.Path());
  EXPECT_TRUE(reader.Load(TFileName((Folder / "sub\\Chosen.npr").c_str()), false));
  EXPECT_EQ(reader.Value, 5);

  // With a current file, save writes there without asking.
  Preset.Value = 6;
  // No timer is set this time: the save must finish without a dialog that someone would have to
  // answer.
  gSaveShown = false;
  Box->Execute(TPresetBox::kCmSave, files);
  EXPECT_FALSE(gSaveShown);
  EXPECT_TRUE(reader.Load(TFileName((Folder / "sub\\Chosen.npr").c_str()), false));
  EXPECT_EQ(reader.Value, 6);
}

TEST_F(PresetBox, SaveAsOutsideThePresetFolderIsRefused) {
  TScratchFolder elsewhere("presetbox-elsewhere");
  gSaveName = elsewhere / "Stray.npr";
  gSaveShown = false;
  SetTimer(nullptr, 0, 100, &AnswerSaveDialog);
  TFlexList<TFileName> files;
  Box->Execute(TPresetBox::kCmSaveAs, files);
  EXPECT_TRUE(gSaveShown);
  // Invalid attributes mean that the file was not made.
  EXPECT_EQ(GetFileAttributesA((elsewhere / "Stray.npr").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(Preset.CurrentFile.IsEmpty());
  ASSERT_EQ(Boxes.Boxes.size(), 1u);
  EXPECT_TRUE(Boxes.Boxes[0].Type & MB_ICONSTOP);
  // The message has to name the preset folder, so the user learns where saving is possible. The
  // folder offered for the next save stays there too.
  EXPECT_NE(Boxes.Boxes[0].Text.find(Folder.Path()), std::string::npos) << Boxes.Boxes[0].Text;
  EXPECT_EQ(Narrow(Box->LastSaveFolder), Folder.Path());
}

TEST_F(PresetBox, OpeningThePresetFolderCreatesIt) {
  // Neither level of this path exists, so the command has to create both.
  TNumberPreset missing(Folder / "not\\yet");
  TPresetBox* const box = new TPresetBox(&Window, 0, 10, 40, 120, 100, &missing, nullptr, false);
  ASSERT_TRUE(box->Create());
  g_explored.clear();
  TPresetBox::TExploreFunction const previous = TPresetBox::SetExploreFunction(&RecordExplore);
  TFlexList<TFileName> files;
  box->Execute(TPresetBox::kCmOpenFolder, files);
  // Put back straight after the command and ahead of the first ASSERT, which could leave the test
  // with the recorder still set.
  TPresetBox::SetExploreFunction(previous);
  ASSERT_EQ(g_explored.size(), 1u);
  EXPECT_EQ(g_explored[0], Folder / "not\\yet");
  EXPECT_NE(GetFileAttributesA((Folder / "not\\yet").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

} // namespace
