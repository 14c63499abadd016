// The dialogs of the text variables, run modally and driven from timers as a
// person would: the display formats, the chooser with its number dialogs and
// the variables dialog, each of which changes the set only on OK.
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/TestInput.h"
#include "kits/arbolis/SftTree.h"
#include "program/label/TGetTextVariableDialog.h"
#include "program/label/TTextVariablesDialog.h"
#include "program/label/TVariableFormatsDialog.h"
#include "program/label/VariableLists.h"
#include "program/label/VariableTexts.h"
#include "program/label/tests/VariableTestClock.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using TText = TString<unsigned short>;
using ProgramTest::Answered;
using ProgramTest::AnswerWhenShown;

TText Wide(char const* text) {
  return TText(text);
}
std::string Narrow(TText const& text) {
  return text.to_astr().c_str();
}

using ProgramTest::Titled;

// The click is posted, not sent, so the call returns before the dialog acts on it. The dialog's
// message loop takes it up after the handler has gone on, and several presses keep their order.
void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// An index the combo box does not have leaves the zeroed buffer as it was, so the result is an
// empty string. CB_GETLBTEXT is not told the buffer's size; item texts must stay below 256
// characters.
std::string ComboText(HWND dialog, int id, int index) {
  HWND const box = GetDlgItem(dialog, id);
  char text[256] = {};
  SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

void SelectCombo(HWND dialog, int id, int index) {
  HWND const box = GetDlgItem(dialog, id);
  SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // CB_SETCURSEL does not notify the parent by itself, unlike a choice made by hand. The
  // notification is therefore sent explicitly, and sent rather than posted so the dialog has
  // handled it before a later Press arrives.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
}

// Gives null when the window's object is of another class. EnterNumber checks for that; the other
// callers rely on the dialog title they waited for to name the right class.
template <class T> T* DialogOf(HWND window) {
  return dynamic_cast<T*>(GetWindowPtr(window));
}

// The list row of the first variable with that code, or of the heading of
// the group; -1 when the list does not show it.
int RowOf(TVariableListBase& list, char const* code) {
  int const count = SftTree_GetCount(list.GetHandle());
  for (int row = 0; row < count; ++row) {
    TUserVariable const* variable = list.GetRowVariable(row);
    // Codes are compared in full, so a code with empty pairs must be given with them:
    // "%TrkTitle()%" is found, "%TrkTitle%" is not. Rows without a variable are passed over.
    if (variable != nullptr && Narrow(variable->Code) == code) {
      return row;
    }
  }
  return -1;
}

// Looks for the heading by its group number, not its text, so renaming a group does not disturb
// the search. A result of -1 means no such heading is listed.
int HeadingRow(TVariableListBase& list, int group) {
  int const count = SftTree_GetCount(list.GetHandle());
  for (int row = 0; row < count; ++row) {
    TUserVariable const* variable = list.GetRowVariable(row);
    if (variable != nullptr && variable->IsHeading() && variable->Group == group) {
      return row;
    }
  }
  return -1;
}

void ClickOn(HWND window) {
  UvelleTest::MoveMouseTo(UvelleTest::CentreOf(window));
  UvelleTest::LeftButton(true);
  UvelleTest::LeftButton(false);
}

// A person scrolls the row into view and clicks the middle of its cell.
void ClickCell(TVariableListBase& list, int row, int column) {
  HWND const kit = list.GetHandle();
  SftTree_MakeRowVisible(kit, row);
  // The scrolling has to be worked off before the cell is measured, or the rectangle could belong
  // to the row's old place.
  UvelleTest::Pump();
  RECT cell{};
  SftTree_GetCellRect(kit, row, column, 1, &cell, 0);
  POINT point{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  // The cell rectangle is in the list's client coordinates while the pointer moves in screen
  // coordinates, so the point is converted first.
  ClientToScreen(kit, &point);
  UvelleTest::MoveMouseTo(point);
  UvelleTest::LeftButton(true);
  UvelleTest::LeftButton(false);
}

// Types the number into the number dialog's field and clicks OK.
std::function<void(HWND)> EnterNumber(int number) {
  // The handler runs later, when the number dialog has come up and EnterNumber has long returned.
  // The number is therefore captured by value; a reference to the parameter would dangle.
  return [number](HWND window) {
    TTrackNumberDialog* dialog = DialogOf<TTrackNumberDialog>(window);
    ASSERT_NE(dialog, nullptr);
    HWND const edit = dialog->GetEdit()->GetHandle();
    RECT box{};
    GetClientRect(edit, &box);
    // The point is 4 pixels in from the field's left edge and halfway down, which keeps the click
    // inside the edit control whatever its width.
    POINT point{4, box.bottom / 2};
    ClientToScreen(edit, &point);
    UvelleTest::MoveMouseTo(point);
    UvelleTest::LeftButton(true);
    UvelleTest::LeftButton(false);
    UvelleTest::Type(std::to_string(number).c_str());
    ClickOn(GetDlgItem(window, IDOK));
  };
}

class VariableDialogsTest : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    // The built-in variables must be in the set before their texts are filled in, since the
    // results of FindByCode are used without a null check. The clock is fixed here so that the
    // date examples have known texts.
    TLanguageFilesTest::SetUp();
    VariableTest::UseFixedClock();
    Set.AddBuiltInVariables();
    Set.FindByCode(Wide("%Name%").c_str())->Text = Wide("Ann");
    Set.FindByCode(Wide("%CdTitle%").c_str())->Text = Wide("Live");
    Set.SetVariable(kTrackTitleId, 0, Wide("Intro").c_str(), 0);
    // The number is asked for once, before anything is appended, and then shared by the heading
    // and both variables. That shared number is what ties them together as one group.
    GroupId = Set.NextGroupId();
    TUserVariable heading;
    heading.Type = kGroupHeading;
    heading.FixedId = kCustomVariableId;
    heading.Group = GroupId;
    heading.Description = Wide("Band");
    Set.Append(heading);
    Set.SetGroupName(GroupId, "Band");
    // One plain code and one with two pairs of parentheses, so that the tests have a custom
    // variable that needs two numbers.
    for (char const* code : {"%Drummer%", "%Take()()%"}) {
      TUserVariable variable;
      variable.Type = kUserText;
      variable.FixedId = kCustomVariableId;
      variable.Group = GroupId;
      variable.Code = Wide(code);
      // Skips the leading percent sign, so "%Drummer%" is described as "Drummer%".
      variable.Description = Wide(code + 1);
      variable.Text = Wide("Jo");
      Set.Append(variable);
    }
    // The custom entries were appended at the end; the set is put into its canonical order before
    // a dialog shows it.
    Set.SortCanonical();
  }
  void TearDown() override {
    // Both settings are global and outlive the test. They are cleared while Set still exists, so
    // that no later test reads through a pointer to a destroyed set.
    SetVariableClock(nullptr);
    SetGlobalUserVariables(nullptr);
    TLanguageFilesTest::TearDown();
  }

  // The set the dialogs work on. Tests compare it after a dialog has closed to see what came
  // through.
  TUserVariableSet Set;
  // The number of the custom group "Band". With the built-in groups alone before it, this comes
  // out as 10000, which the deletion test uses directly.
  int GroupId = 0;
};

} // namespace

TEST_F(VariableDialogsTest, FormatsDialogShowsExamplesAndTakesTheChoiceOnOk) {
  TVariableFormats formats;
  std::string date;
  std::string roman;
  std::string frames;
  int trackTimes = 0;
  // The handler must be registered before the dialog is run, because the run call is modal and
  // returns only after the dialog has closed.
  AnswerWhenShown(Titled("Display formats"), [&](HWND dialog) {
    date = ComboText(dialog, kDateFormatList, 0);
    // The lists are addressed by position, the formats by code. Position 2 of the track number
    // list shows the example 4 as "IV", and choosing it stores code 10, as checked below.
    roman = ComboText(dialog, kTrackNumberFormatList, 2);
    trackTimes =
        static_cast<int>(SendMessageA(GetDlgItem(dialog, kTrackTimeFormatList), CB_GETCOUNT, 0, 0));
    frames = ComboText(dialog, kTrackTimeFormatList, 11);
    SelectCombo(dialog, kTrackNumberFormatList, 2);
    SelectCombo(dialog, kTimeFormatList, 1);
    Press(dialog, IDOK);
  });
  EXPECT_TRUE(RunVariableFormatsDialog(nullptr, formats));
  // Without an answered dialog the captured texts would be meaningless, so the test stops here
  // instead of comparing them.
  ASSERT_TRUE(Answered());
  EXPECT_EQ(date, "05 March 2026");
  EXPECT_EQ(roman, "IV");
  EXPECT_EQ(trackTimes, 13);
  // The example time is 71 minutes and 4 seconds: 4264 seconds at 75 frames each give 319800. The
  // unit comes from the program's localized texts, so it is looked up and not written out.
  EXPECT_EQ(frames, std::string("319800 (") + ProgramText(kTextUnitFrames) + ")");
  EXPECT_EQ(formats.TrackNumber, 10);
  EXPECT_EQ(formats.Time, 301);
  // The date list was read but not changed, and the track size was not touched, so both keep the
  // values of a fresh TVariableFormats.
  EXPECT_EQ(formats.Date, 200);
  EXPECT_EQ(formats.TrackSize, 2);

  TVariableFormats const before = formats;
  AnswerWhenShown(Titled("Display formats"), [](HWND dialog) {
    SelectCombo(dialog, kDateFormatList, 3);
    Press(dialog, IDCANCEL);
  });
  // The date was changed in the dialog before Cancel; the comparison with the copy shows that the
  // change stayed inside it.
  EXPECT_FALSE(RunVariableFormatsDialog(nullptr, formats));
  EXPECT_EQ(formats, before);
  AnswerWhenShown(Titled("Display formats"), [](HWND dialog) { Press(dialog, IDOK); });
  // The result tells whether the formats changed, not which button closed the dialog: OK on
  // unchanged formats also gives false.
  EXPECT_FALSE(RunVariableFormatsDialog(nullptr, formats)) << "nothing changed";
}

TEST_F(VariableDialogsTest, ChoosingAPerTrackCodeAsksItsTrackNumber) {
  AnswerWhenShown(Titled("Insert a text variable"), [](HWND window) {
    auto* chooser = DialogOf<TGetTextVariableDialog>(window);
    ClickCell(*chooser->GetList(), RowOf(*chooser->GetList(), "%TrkTitle()%"), kColumnDescription);
    // The handler for the number dialog is set up before the insert button is pressed, because
    // that press is what opens the number dialog.
    AnswerWhenShown(Titled("Track number"), EnterNumber(3));
    Press(window, kInsertCode);
  });
  TString<char> text;
  EXPECT_TRUE(ChooseTextVariable(nullptr, text, Set, true, true));
  EXPECT_STREQ(text.c_str(), "%TrkTitle(3)%");

  AnswerWhenShown(Titled("Insert a text variable"), [](HWND window) {
    auto* chooser = DialogOf<TGetTextVariableDialog>(window);
    chooser->GetList()->SelectRow(RowOf(*chooser->GetList(), "%TrkTitle()%"));
    // Cancelling the number makes the whole choice fail. The call gives false and the caller's
    // text stays "kept", with no half-finished code such as "%TrkTitle()%" written to it.
    AnswerWhenShown(Titled("Track number"), [](HWND number) { Press(number, IDCANCEL); });
    Press(window, kInsertCode);
  });
  TString<char> cancelled("kept");
  EXPECT_FALSE(ChooseTextVariable(nullptr, cancelled, Set, true, true));
  EXPECT_STREQ(cancelled.c_str(), "kept");
}

TEST_F(VariableDialogsTest, ACodeWithTwoPairsAsksTheSecondNumberInItsOwnDialog) {
  AnswerWhenShown(Titled("Insert a text variable"), [](HWND window) {
    auto* chooser = DialogOf<TGetTextVariableDialog>(window);
    ClickCell(*chooser->GetList(), RowOf(*chooser->GetList(), "%Take()()%"), kColumnDescription);
    AnswerWhenShown(Titled("Track number"), [](HWND first) {
      // The handlers nest in the order the dialogs appear. The one for the second number is
      // registered before OK is clicked in the first, since that click leads on to the second
      // dialog.
      AnswerWhenShown(Titled("Index number"), EnterNumber(5));
      EnterNumber(2)(first);
    });
    Press(window, kInsertCode);
  });
  TString<char> text;
  EXPECT_TRUE(ChooseTextVariable(nullptr, text, Set, true, true));
  // The numbers fill the pairs from left to right: 2 from the track dialog goes into the first, 5
  // from the index dialog into the second.
  EXPECT_STREQ(text.c_str(), "%Take(2)(5)%");
}

TEST_F(VariableDialogsTest, TheValueIsInsertedOnlyWhereAllowed) {
  bool headingDisabled = false;
  AnswerWhenShown(Titled("Insert a text variable"), [&](HWND window) {
    auto* chooser = DialogOf<TGetTextVariableDialog>(window);
    chooser->GetList()->SelectRow(HeadingRow(*chooser->GetList(), 2));
    // The button states are read or used right after a selection made by code, so the rules are
    // run by hand to bring them up to date.
    chooser->ExecuteRules();
    headingDisabled = !IsWindowEnabled(GetDlgItem(window, kInsertCode)) &&
                      !IsWindowEnabled(GetDlgItem(window, kInsertValue));
    chooser->GetList()->SelectRow(RowOf(*chooser->GetList(), "%Name%"));
    chooser->ExecuteRules();
    Press(window, kInsertValue);
  });
  TString<char> text;
  EXPECT_TRUE(ChooseTextVariable(nullptr, text, Set, true, true));
  EXPECT_STREQ(text.c_str(), "Ann");
  EXPECT_TRUE(headingDisabled);

  // Starts as true, so the expectation of false also fails if the handler did not run.
  bool valueShown = true;
  AnswerWhenShown(Titled("Insert a text variable"), [&](HWND window) {
    auto* chooser = DialogOf<TGetTextVariableDialog>(window);
    valueShown = IsWindowVisible(GetDlgItem(window, kInsertValue)) != FALSE;
    chooser->GetList()->SelectRow(RowOf(*chooser->GetList(), "%Name%"));
    // The value button is hidden here, yet its click is posted first. It must have no effect: had
    // it worked, the text would be "Ann" again and not "%Name%".
    Press(window, kInsertValue);
    Press(window, kInsertCode);
  });
  EXPECT_TRUE(ChooseTextVariable(nullptr, text, Set, false, true));
  EXPECT_FALSE(valueShown);
  EXPECT_STREQ(text.c_str(), "%Name%");
}

// The chooser's hover tip, as a person meets it with the pointer: it shows
// while the pointer rests on a variable and goes when the pointer moves on to
// the dialog's buttons or off the dialog, also after a row was chosen.
HWND ChooserTip() {
  // The tip is searched for among the top-level windows by its class; the null title accepts
  // whatever text it holds at the moment.
  return FindWindowA("QzFlexTreeTip", nullptr);
}

bool ChooserTipShows() {
  HWND const tip = ChooserTip();
  char text[64] = {};
  // A visible window alone does not count as a tip; it must also carry text.
  return tip != nullptr && IsWindowVisible(tip) && GetWindowTextA(tip, text, sizeof text) > 0;
}

bool ChooserTipHidden() {
  // A tip window that does not exist counts as hidden, so the wait also ends when the window is
  // destroyed instead of hidden.
  return ChooserTip() == nullptr || !IsWindowVisible(ChooserTip());
}

// A point on the cell's text: the last column runs on under the list's
// scroll bar, so its middle can lie outside the list.
POINT CellTextPoint(TVariableListBase& list, int row, int column) {
  HWND const kit = list.GetHandle();
  SftTree_MakeRowVisible(kit, row);
  UvelleTest::Pump();
  RECT cell{};
  SftTree_GetCellRect(kit, row, column, 1, &cell, 0);
  POINT point{cell.left + 12, (cell.top + cell.bottom) / 2};
  ClientToScreen(kit, &point);
  return point;
}

TEST_F(VariableDialogsTest, TheTipOverAVariableGoesWithThePointer) {
  int shown = 0;
  int gone = 0;
  std::string steps;
  // The dialog is cancelled whatever the walk found.
  auto const walkTip = [&](HWND window) {
    auto* chooser = DialogOf<TGetTextVariableDialog>(window);
    TVariableListBase& list = *chooser->GetList();
    int const name = RowOf(list, "%Name%");
    int const drummer = RowOf(list, "%Drummer%");
    // A failed ASSERT returns from this lambda alone. The caller then still presses Cancel, so the
    // modal dialog does not stay open.
    ASSERT_GE(name, 0);
    ASSERT_GE(drummer, 0);
    RECT dialog{};
    GetWindowRect(window, &dialog);
    // A point 30 pixels beyond the lower right corner, outside the dialog's frame.
    POINT const outside{dialog.right + 30, dialog.bottom + 30};
    POINT const button = UvelleTest::CentreOf(GetDlgItem(window, kInsertCode));
    // Each step names the row to rest on, whether to press there first, and where the pointer goes
    // next. The four steps combine both ways of leaving with and without a press.
    struct TStep {
      char const* Name;
      int Row;
      bool Press;
      POINT Away;
    } const walk[] = {
        {"off the dialog", name, false, outside},
        {"onto a button", drummer, false, button},
        {"off the dialog after a press", name, true, outside},
        {"onto a button after a press", drummer, true, button},
    };
    for (TStep const& step : walk) {
      POINT const cell = CellTextPoint(list, step.Row, kColumnValue);
      UvelleTest::MoveMouseTo(cell);
      if (step.Press) {
        UvelleTest::LeftButton(true);
        UvelleTest::LeftButton(false);
        // After the click the pointer moves on by 3 pixels within the row, and the tip is awaited
        // from this new position.
        UvelleTest::MoveMouseTo(POINT{cell.x + 3, cell.y});
      }
      bool const showed = UvelleTest::PumpUntil(ChooserTipShows, 3000);
      shown += showed ? 1 : 0;
      UvelleTest::MoveMouseTo(step.Away);
      bool const went = UvelleTest::PumpUntil(ChooserTipHidden, 2000);
      gone += went ? 1 : 0;
      // Both outcomes are noted for each step, so that a wrong count can be traced to the step
      // that caused it.
      steps += std::string(step.Name) + (showed ? " shown" : " not shown") +
               (went ? ", gone; " : ", stayed; ");
    }
  };
  AnswerWhenShown(Titled("Insert a text variable"), [&](HWND window) {
    walkTip(window);
    Press(window, IDCANCEL);
  });
  TString<char> text;
  EXPECT_FALSE(ChooseTextVariable(nullptr, text, Set, true, true));
  // One for each step of the walk.
  EXPECT_EQ(4, shown) << steps;
  EXPECT_EQ(4, gone) << steps;
}

TEST_F(VariableDialogsTest, TheListsShowHeadingsAndUserEntriesButNoProgramValues) {
  // Starts at -1 and is set to 0 inside the handler, so the expected 0 cannot come from a dialog
  // that was not answered.
  int programRows = -1;
  int chooserProgramRows = 0;
  bool audioHeading = false;
  AnswerWhenShown(Titled("Text variables"), [&](HWND window) {
    auto* dialog = DialogOf<TTextVariablesDialog>(window);
    TVariableListBase& list = *dialog->GetList();
    programRows = 0;
    int const count = SftTree_GetCount(list.GetHandle());
    for (int row = 0; row < count; ++row) {
      TUserVariable const* variable = list.GetRowVariable(row);
      programRows += variable != nullptr && variable->Type == kProgramValue ? 1 : 0;
    }
    // The heading of group 12 has to be listed although the variables dialog shows no program
    // values.
    audioHeading = HeadingRow(list, 12) >= 0;
    Press(window, IDCANCEL);
  });
  RunTextVariablesDialog(nullptr, Set);
  EXPECT_EQ(programRows, 0);
  EXPECT_TRUE(audioHeading);

  AnswerWhenShown(Titled("Insert a text variable"), [&](HWND window) {
    auto* chooser = DialogOf<TGetTextVariableDialog>(window);
    chooserProgramRows = RowOf(*chooser->GetList(), "%CdTitle%") >= 0 ? 1 : 0;
    // Two findings share one number: the title counts 1 and the index code 10. A result of 1 means
    // the title alone is listed, 11 would mean both, 10 the index code alone and 0 neither.
    chooserProgramRows += RowOf(*chooser->GetList(), "%IndexName()()%") >= 0 ? 10 : 0;
    Press(window, IDCANCEL);
  });
  TString<char> text;
  EXPECT_FALSE(ChooseTextVariable(nullptr, text, Set, true, true));
  EXPECT_EQ(chooserProgramRows, 1) << "the chooser lists program values, not index codes";
}

// A person edits a cell: a click selects it, a second click once the
// double-click time has passed opens its editor, Enter takes the text.
void EditCell(TTextVariableList& list, int row, int column, char const* text) {
  ClickCell(list, row, column);
  // Waits past the double-click time; two clicks closer together would be taken as a double click.
  // The pointer has not moved, so the second click lands on the same cell.
  Sleep(GetDoubleClickTime() + 50);
  UvelleTest::LeftButton(true);
  UvelleTest::LeftButton(false);
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return list.NowEditing(); }))
      << "row " << row << ", column " << column;
  UvelleTest::Type(text);
  UvelleTest::Key(VK_RETURN, true);
  UvelleTest::Key(VK_RETURN, false);
  // The editor must be closed before the next step, or a following click or key would still meet
  // the open editor.
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return !list.NowEditing(); }));
}

TEST_F(VariableDialogsTest, NewGroupsAndVariablesReachTheSetOnOk) {
  AnswerWhenShown(Titled("Text variables"), [](HWND window) {
    auto* dialog = DialogOf<TTextVariablesDialog>(window);
    TTextVariableList& list = *dialog->GetList();
    ClickOn(GetDlgItem(window, kNewGroup));
    // The new group's heading is the selected row after the click, so its name is edited there.
    EditCell(list, list.GetSelectedRow(), kColumnDescription, "Crew");
    ClickOn(GetDlgItem(window, kNewVariable));
    // The row is read once, after the variable was added, and used for both edits, so code and
    // value go to the same entry.
    int const row = list.GetSelectedRow();
    EditCell(list, row, kColumnCode, "%Light%");
    EditCell(list, row, kColumnValue, "Max");
    ClickOn(GetDlgItem(window, IDOK));
  });
  EXPECT_TRUE(RunTextVariablesDialog(nullptr, Set));
  EXPECT_TRUE(Answered());
  TUserVariable const* light = Set.FindByCode(Wide("%Light%").c_str());
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(Narrow(light->Text), "Max");
  // The new group takes the next number after "Band", and the variable added while its heading was
  // selected belongs to it.
  EXPECT_EQ(light->Group, GroupId + 1);
  EXPECT_STREQ(Set.GetGroupName(light->Group).c_str(), "Crew");
  // Looks the group up the other way round, from its name to its number.
  EXPECT_EQ(Set.FindGroupId(Wide("Crew").c_str()), GroupId + 1);
}

TEST_F(VariableDialogsTest, DeletingACustomGroupRemovesItsVariables) {
  // Starts as true, so the built-in variable counts as protected only once the handler has read a
  // disabled button.
  bool builtInDeletable = true;
  AnswerWhenShown(Titled("Text variables"), [&](HWND window) {
    auto* dialog = DialogOf<TTextVariablesDialog>(window);
    TTextVariableList& list = *dialog->GetList();
    list.SelectRow(RowOf(list, "%Name%"));
    dialog->ExecuteRules();
    builtInDeletable = IsWindowEnabled(GetDlgItem(window, kDeleteVariable)) != FALSE;
    list.SelectRow(HeadingRow(list, 10000));
    dialog->ExecuteRules();
    // Sent, not posted: the group is deleted before the click on OK is even queued.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(kDeleteVariable, BN_CLICKED), 0);
    Press(window, IDOK);
  });
  EXPECT_TRUE(RunTextVariablesDialog(nullptr, Set));
  EXPECT_FALSE(builtInDeletable);
  // Selecting the heading alone was enough: both variables of the group went with it, while the
  // built-in "%Name%" below remains.
  EXPECT_EQ(Set.FindByCode(Wide("%Drummer%").c_str()), nullptr);
  EXPECT_EQ(Set.FindByCode(Wide("%Take()()%").c_str()), nullptr);
  EXPECT_NE(Set.FindByCode(Wide("%Name%").c_str()), nullptr);
}

TEST_F(VariableDialogsTest, CancelRestoresTheSetEvenAfterAPresetWasLoadedInside) {
  ProgramTest::TScratchFolder folder("VariablesDialogCancel");
  TFileName const file((folder / "other.dat").c_str());
  {
    // This set exists just long enough to be saved. It differs from Set in a name and a date
    // format, so a leak from the loaded file would show.
    TUserVariableSet other;
    other.AddBuiltInVariables();
    other.FindByCode(Wide("%Name%").c_str())->Text = Wide("Bob");
    other.Formats.Date = 206;
    other.Save(file, false, true);
  }
  TUserVariableSet const before(Set);
  std::string title;
  AnswerWhenShown(Titled("Text variables"), [&](HWND window) {
    auto* dialog = DialogOf<TTextVariablesDialog>(window);
    // The preset is loaded into the dialog's own copy, which is why Cancel can drop it without
    // touching Set.
    dialog->GetCopy().Load(file, true);
    dialog->UpdateControls();
    title = dialog->GetCopy().Title.c_str();
    Press(window, IDCANCEL);
  });
  EXPECT_FALSE(RunTextVariablesDialog(nullptr, Set));
  // Shows that the load really took place: the copy's title has become the file's name without its
  // extension.
  EXPECT_EQ(title, "other");
  EXPECT_TRUE(Set.IsEqual(before));
  // The title is compared separately in addition to IsEqual.
  EXPECT_STREQ(Set.Title.c_str(), before.Title.c_str());
  EXPECT_EQ(Narrow(Set.FindByCode(Wide("%Name%").c_str())->Text), "Ann");
  EXPECT_EQ(Narrow(Set.FindByCode(Wide("%CdTitle%").c_str())->Text), "Live");
}

TEST_F(VariableDialogsTest, TheGlobalSetCannotTakeItsOwnVariables) {
  // The set being edited is itself the global one here, so there is nothing to take over and the
  // button has to be disabled.
  SetGlobalUserVariables(&Set);
  bool enabled = true;
  AnswerWhenShown(Titled("Text variables"), [&](HWND window) {
    enabled = IsWindowEnabled(GetDlgItem(window, kTakeGlobalVariables)) != FALSE;
    Press(window, IDCANCEL);
  });
  EXPECT_FALSE(RunGlobalTextVariablesDialog());
  EXPECT_FALSE(enabled);
  SetGlobalUserVariables(nullptr);

  TUserVariableSet global;
  global.AddBuiltInVariables();
  global.FindByCode(Wide("%Fax%").c_str())->Text = Wide("555");
  global.FindByCode(Wide("%Name%").c_str())->Text = Wide("Bea");
  SetGlobalUserVariables(&global);
  AnswerWhenShown(Titled("Text variables"), [&](HWND window) {
    enabled = IsWindowEnabled(GetDlgItem(window, kTakeGlobalVariables)) != FALSE;
    // Sent so that the values are taken over before OK is posted.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(kTakeGlobalVariables, BN_CLICKED), 0);
    Press(window, IDOK);
  });
  EXPECT_TRUE(RunTextVariablesDialog(nullptr, Set));
  EXPECT_TRUE(enabled);
  EXPECT_EQ(Narrow(Set.FindByCode(Wide("%Fax%").c_str())->Text), "555");
  EXPECT_EQ(Narrow(Set.FindByCode(Wide("%Name%").c_str())->Text), "Bea");
  // The global set has no "%Drummer%", so the custom variable keeps its text instead of being
  // removed.
  EXPECT_EQ(Narrow(Set.FindByCode(Wide("%Drummer%").c_str())->Text), "Jo");
  // The title is a built-in variable that the global set left unfilled; the live text stays in
  // place.
  EXPECT_EQ(Narrow(Set.FindByCode(Wide("%CdTitle%").c_str())->Text), "Live");
  // The global set is a local of this test, destroyed at its end and thus before TearDown. The
  // pointer to it is cleared while it still exists.
  SetGlobalUserVariables(nullptr);
}
