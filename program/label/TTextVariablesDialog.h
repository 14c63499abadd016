// The dialog in which the user edits a variable set: personal entries, own
// groups and variables, the global set's entries, the display formats, and
// the set as a preset. The dialog works on its own copy; the set changes only
// when the user presses OK.
#ifndef PROGRAM_LABEL_TTEXTVARIABLESDIALOG_H
#define PROGRAM_LABEL_TTEXTVARIABLESDIALOG_H

#include "framework/dialogs/Dialog.h"
#include "program/label/TUserVariableSet.h"

class TPresetBox;
class TTextVariableList;

enum : int {
  kTextVariablesTemplate = 232,
  kVariablesList = 100,
  kVariablesPresetBox = 101,
  kNewGroup = 102,
  kNewVariable = 103,
  kDeleteVariable = 104,
  kTakeGlobalVariables = 105,
  kVariableFormats = 106,
  kHelpButton = 20014,
};

class TTextVariablesDialog : public Dialog {
public:
  TTextVariablesDialog(TWindow* parent, TUserVariableSet const& set, bool global);
  ~TTextVariablesDialog() override;

  TUserVariableSet& GetCopy() { return Copy; }
  TTextVariableList* GetList() const { return List; }
  TPresetBox* GetPresetBox() const { return Box; }

  void CmNewGroup();
  void CmNewVariable();
  void CmDeleteVariable();
  void CmTakeGlobalVariables();
  void CmVariableFormats();
  void CeRowSelected(TCommandEnabler& enabler);
  void CeCustomSelected(TCommandEnabler& enabler);

  void UpdateControls() override;
  void OnIdle() override;

protected:
  void SetupWindow() override;

private:
  void ShowTitle();

  TUserVariableSet Copy;
  TTextVariableList* List;
  TPresetBox* Box;
  bool Global;

  DECLARE_RESPONSE_TABLE(TTextVariablesDialog);
};

// Runs the dialog on set; true when the user pressed OK and the set changed.
// Otherwise the set is as it was before, whatever happened inside.
bool RunTextVariablesDialog(TWindow* parent, TUserVariableSet& set);
// The same for the program's own set, over the main window.
bool RunGlobalTextVariablesDialog();

#endif
