/*
 * Lets the user pick a text variable and hands back its code or its current text.
 * ChooseTextVariable drives the sequence: the chooser runs first and keeps a copy of the choice,
 * then up to two number dialogs fill the empty "()" pairs of the code. The caller's text is
 * assigned only at the very end, so a cancel on the way leaves it untouched.
 */
#include "program/label/TGetTextVariableDialog.h"

#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TUIThreadData.h"
#include "program/label/TTextVariablesDialog.h"
#include "program/label/TVariableFormatsDialog.h"
#include "program/label/VariableLists.h"

DEFINE_RESPONSE_TABLE1(TGetTextVariableDialog, Dialog)
EV_COMMAND(kInsertCode, CmInsertCode), EV_COMMAND(kInsertValue, CmInsertValue),
    EV_COMMAND(kEditVariables, CmEditVariables), EV_CONTROL_RULE(kInsertCode, CeVariableChosen),
    EV_CONTROL_RULE(kInsertValue, CeVariableChosen), END_RESPONSE_TABLE;

TGetTextVariableDialog::TGetTextVariableDialog(TWindow* parent, TUserVariableSet& set,
                                               bool allowValue)
    : Dialog(parent, kChooserTemplate, GetLocalizedRsc()), Set(set), CodeChosen(false),
      AllowValue(allowValue), List(new TPresetTextList(this, kChooserList, &set)) {
  SetIdentity("GetTextVariableDialog");
  CreateButton(kInsertCode);
  CreateButton(kInsertValue);
  CreateButton(kEditVariables);
}

TGetTextVariableDialog::~TGetTextVariableDialog() = default;

void TGetTextVariableDialog::SetupWindow() {
  Dialog::SetupWindow();
  if (!AllowValue) {
    ShowControl(kInsertValue, false);
  }
  // Gives the insert buttons their first state, before the user has selected anything.
  ExecuteRules();
}

// One rule serves both insert buttons: a heading cannot be inserted, and the value button also
// needs AllowValue.
void TGetTextVariableDialog::CeVariableChosen(TCommandEnabler& enabler) {
  TUserVariable const* variable = List->GetSelectedVariable();
  enabler.Enable(variable != nullptr && !variable->IsHeading() &&
                 (enabler.GetId() != kInsertValue || AllowValue));
}

// Tests the same conditions as CeVariableChosen, so the result does not depend on the buttons'
// state being up to date.
void TGetTextVariableDialog::Choose(bool code) {
  TUserVariable const* variable = List->GetSelectedVariable();
  if (variable == nullptr || variable->IsHeading() || (!code && !AllowValue)) {
    return;
  }
  // Kept by value, because ChooseTextVariable reads it after the window has closed.
  Chosen = *variable;
  CodeChosen = code;
  CloseWindow(IDOK);
}

void TGetTextVariableDialog::CmInsertCode() {
  Choose(true);
}

void TGetTextVariableDialog::CmInsertValue() {
  Choose(false);
}

// The editor is given the caller's set itself, and cancelling the chooser afterwards does not take
// its changes back. The list is filled anew because its variables may have changed, and the rules
// run again for the new selection.
void TGetTextVariableDialog::CmEditVariables() {
  RunTextVariablesDialog(this, Set);
  List->Fill();
  ExecuteRules();
}

// --- Track and index numbers ----------------------------------------------------

TTrackNumberDialog::TTrackNumberDialog(TWindow* parent, bool second)
    : Dialog(parent, second ? kIndexNumberTemplate : kTrackNumberTemplate, GetLocalizedRsc()),
      Edit(TRealNumberEditControl::New(this, kTrackNumberEdit, nullptr, 1, 1, 99, 0)), Number(-1) {
  SetIdentity("TrackNumberDialog");
  Edit->AllowHistory("Number", 10, false);
  CreateBitmapButton(IDOK, kOkBitmap);
  CreateBitmapButton(IDCANCEL, kCancelBitmap);
}

// Number stays -1 until OK. The edit field was made for 1 to 99 without decimals, so the cast has
// no fraction to drop.
void TTrackNumberDialog::CmOk() {
  double value = 0;
  Edit->GetValue(&value, true);
  Number = static_cast<int>(value);
  Dialog::CmOk();
}

int AskTrackNumber(TWindow* owner, bool second) {
  TTrackNumberDialog dialog(owner, second);
  return dialog.Execute() == IDOK ? dialog.GetNumber() : -1;
}

namespace {

// Writes number after the "(" of the first "()" from position 1 on; false
// when the code holds none.
bool WriteNumber(TString<unsigned short>& code, int number) {
  // With "T()()" and the numbers 3 and 2, the first call finds the pair at 1 and makes "T(3)()".
  // That pair no longer matches, so the second call finds the one at 4 and makes "T(3)(2)".
  long const pair = code.Find(TString<unsigned short>("()").c_str(), 1);
  if (pair < 0) {
    return false;
  }
  code.Insert(static_cast<unsigned long>(pair + 1),
              TString<unsigned short>(TString<char>(number).c_str()));
  return true;
}

} // namespace

bool ChooseTextVariable(TWindow* owner, TString<char>& text, TUserVariableSet& set, bool allowValue,
                        bool askNumbers) {
  TGetTextVariableDialog chooser(owner, set, allowValue);
  if (chooser.Execute() != IDOK) {
    return false;
  }
  TUserVariable const& chosen = chooser.GetChosen();
  TString<unsigned short> code = chosen.Code;
  if (askNumbers && code.Find(TString<unsigned short>("()").c_str(), 1) >= 0) {
    int const track = AskTrackNumber(owner, false);
    if (track <= 0) {
      return false;
    }
    WriteNumber(code, track);
    // Only a code with a second empty pair asks for an index number; a third pair would stay
    // empty.
    if (code.Find(TString<unsigned short>("()").c_str(), 1) >= 0) {
      int const index = AskTrackNumber(owner, true);
      if (index <= 0) {
        return false;
      }
      WriteNumber(code, index);
    }
  }
  text = chooser.IsCodeChosen() ? code.to_astr() : chosen.Text.to_astr();
  return true;
}
