/*
 * Lets the user edit a set of text variables on a private copy and hands the result back only
 * after OK. The list and the preset box are both given the copy's address, so what a command
 * changes there shows up once the list is filled again. Entries are tracked by serial number,
 * because sorting moves them about. RunTextVariablesDialog is the way in: it compares the copy
 * with the caller's set and writes it back only if they differ.
 */
#include "program/label/TTextVariablesDialog.h"

#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "program/label/TVariableFormatsDialog.h"
#include "program/label/VariableLists.h"
#include "program/label/VariableTexts.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/TPresetBox.h"

#include <windows.h>

DEFINE_RESPONSE_TABLE1(TTextVariablesDialog, Dialog)
EV_COMMAND(kNewGroup, CmNewGroup), EV_COMMAND(kNewVariable, CmNewVariable),
    EV_COMMAND(kDeleteVariable, CmDeleteVariable),
    EV_COMMAND(kTakeGlobalVariables, CmTakeGlobalVariables),
    EV_COMMAND(kVariableFormats, CmVariableFormats), EV_CONTROL_RULE(kNewVariable, CeRowSelected),
    EV_CONTROL_RULE(kDeleteVariable, CeCustomSelected), END_RESPONSE_TABLE;

// Copy is declared ahead of List in the class, so it is already filled when its address goes to
// the list. The preset box is given the same address.
TTextVariablesDialog::TTextVariablesDialog(TWindow* parent, TUserVariableSet const& set,
                                           bool global)
    : Dialog(parent, kTextVariablesTemplate, GetLocalizedRsc()), Copy(set),
      List(new TTextVariableList(this, kVariablesList, &Copy)), Box(nullptr), Global(global) {
  SetIdentity("TextVariablesDialog");
  Box = CreatePresetBox(this, kVariablesPresetBox, &Copy, nullptr, false);
  SetSizeHint(kVariablesPresetBox, "yX");
  for (int id :
       {kNewGroup, kNewVariable, kDeleteVariable, kTakeGlobalVariables, kVariableFormats}) {
    CreateButton(id);
  }
  CreateBitmapButton(IDOK, kOkBitmap);
  CreateBitmapButton(IDCANCEL, kCancelBitmap);
  CreateBitmapButton(kHelpButton, kHelpBitmap);
}

TTextVariablesDialog::~TTextVariablesDialog() = default;

void TTextVariablesDialog::SetupWindow() {
  Dialog::SetupWindow();
  // Copy is a separate object even when it was made from the global set, so the identity test in
  // SyncWithGlobal would not notice a set being merged with itself. The button is therefore
  // disabled here.
  if (Global) {
    EnableControl(kTakeGlobalVariables, false);
  }
  ShowTitle();
  ExecuteRules();
}

void TTextVariablesDialog::ShowTitle() {
  if (Box != nullptr) {
    Box->SetComboTitle(Copy.Title.c_str());
  }
}

// The preset box marks the dialog when it saved or loaded; the title then
// follows the copy's current file.
void TTextVariablesDialog::OnIdle() {
  if (ExistUserEvent()) {
    ClearUserEvent();
    ShowTitle();
  }
  Dialog::OnIdle();
}

void TTextVariablesDialog::UpdateControls() {
  List->Fill();
  ShowTitle();
}

// CmNewVariable puts the new entry into the selected row's group, so it needs a selected row; a
// heading will do.
void TTextVariablesDialog::CeRowSelected(TCommandEnabler& enabler) {
  enabler.Enable(List->GetSelectedVariable() != nullptr);
}

void TTextVariablesDialog::CeCustomSelected(TCommandEnabler& enabler) {
  TUserVariable const* variable = List->GetSelectedVariable();
  enabler.Enable(variable != nullptr && variable->FixedId == kCustomVariableId);
}

void TTextVariablesDialog::CmNewGroup() {
  int const id = Copy.NextGroupId();
  TUserVariable heading;
  heading.Type = kGroupHeading;
  heading.FixedId = kCustomVariableId;
  heading.Group = id;
  heading.Description = TString<unsigned short>(ProgramText(kTextNewGroup));
  // The serial is read before the move and goes along with the entry, so Fill can select the new
  // row wherever the sort has put it.
  int const serial = heading.Serial;
  Copy.Append(std::move(heading));
  // The name is kept in Groups as well as in the heading, because GetGroupName looks up the user's
  // groups there and does not read headings.
  Copy.SetGroupName(id, ProgramText(kTextNewGroup));
  Copy.SortCanonical();
  List->Fill(serial);
  NotifyUserEvent();
}

void TTextVariablesDialog::CmNewVariable() {
  TUserVariable const* selected = List->GetSelectedVariable();
  if (selected == nullptr) {
    return;
  }
  TUserVariable variable;
  variable.Type = kUserText;
  variable.FixedId = kCustomVariableId;
  variable.Group = selected->Group;
  int const serial = variable.Serial;
  Copy.Append(std::move(variable));
  Copy.SortCanonical();
  List->Fill(serial);
  NotifyUserEvent();
}

void TTextVariablesDialog::CmDeleteVariable() {
  TUserVariable const* selected = List->GetSelectedVariable();
  if (selected == nullptr || selected->FixedId != kCustomVariableId) {
    return;
  }
  // The row is noted before the removal. Afterwards no serial is left to select by, so Fill gets
  // -1 and this row.
  int const row = List->GetSelectedRow();
  if (selected->IsHeading()) {
    Copy.RemoveGroup(selected->Group);
  } else {
    Copy.RemoveAt(Copy.IndexOfSerial(selected->Serial));
  }
  Copy.SortCanonical();
  List->Fill(-1, row);
  NotifyUserEvent();
}

void TTextVariablesDialog::CmTakeGlobalVariables() {
  // GetKeyState is negative while the key is down: with Ctrl held the copy is replaced by the
  // global set, otherwise the global entries are merged into it.
  Copy.SyncWithGlobal(::GetKeyState(VK_CONTROL) < 0);
  List->Fill();
  NotifyUserEvent();
}

void TTextVariablesDialog::CmVariableFormats() {
  if (RunVariableFormatsDialog(this, Copy.Formats)) {
    // With -1 the serial number keeps its stored value and only its format changes.
    Copy.RefreshFormattedValues(-1);
    List->Fill();
  }
}

bool RunTextVariablesDialog(TWindow* parent, TUserVariableSet& set) {
  TUserVariableSet const backup(set);
  bool changed = false;
  {
    TTextVariablesDialog dialog(parent, set, &set == GetGlobalUserVariables());
    if (dialog.Execute() == IDOK && !dialog.GetCopy().IsEqual(set)) {
      set = dialog.GetCopy();
      changed = true;
    }
  }
  // Assignment replaces the entries, so pointers into the set must be fetched again after this
  // function, whatever it returns.
  if (!changed) {
    set = backup;
  }
  return changed;
}

bool RunGlobalTextVariablesDialog() {
  TUserVariableSet* const global = GetGlobalUserVariables();
  if (global == nullptr) {
    return false;
  }
  TUIThreadData* const thread = GetUIThreadData();
  TApplication* const application = thread != nullptr ? thread->Application : nullptr;
  TWindow* const main = application != nullptr ? application->GetMainWindow() : nullptr;
  return RunTextVariablesDialog(main, *global);
}
