// The chooser of text variables that the label text dialogs offer: the user
// picks a variable of the label's set and inserts its code, with the track
// and index numbers asked for, or its current value.
#ifndef PROGRAM_LABEL_TGETTEXTVARIABLEDIALOG_H
#define PROGRAM_LABEL_TGETTEXTVARIABLEDIALOG_H

#include "framework/dialogs/Dialog.h"
#include "program/label/TUserVariableSet.h"

class TPresetTextList;
class TRealNumberEditControl;

enum : int {
  kChooserTemplate = 231,
  kChooserList = 100,
  kInsertCode = 101,
  kInsertValue = 102,
  kEditVariables = 103,
  kTrackNumberTemplate = 233,
  kIndexNumberTemplate = 240,
  kTrackNumberEdit = 100,
};

class TGetTextVariableDialog : public Dialog {
public:
  TGetTextVariableDialog(TWindow* parent, TUserVariableSet& set, bool allowValue);
  ~TGetTextVariableDialog() override;

  TUserVariable const& GetChosen() const { return Chosen; }
  bool IsCodeChosen() const { return CodeChosen; }
  TPresetTextList* GetList() const { return List; }

  void CmInsertCode();
  void CmInsertValue();
  void CmEditVariables();
  void CeVariableChosen(TCommandEnabler& enabler);

protected:
  void SetupWindow() override;

private:
  void Choose(bool code);

  TUserVariableSet& Set;
  TUserVariable Chosen;
  bool CodeChosen;
  bool AllowValue;
  TPresetTextList* List;

  DECLARE_RESPONSE_TABLE(TGetTextVariableDialog);
};

// Asks a track number (second false, dialog 233) or an index number (dialog
// 240) from 1 to 99.
class TTrackNumberDialog : public Dialog {
public:
  TTrackNumberDialog(TWindow* parent, bool second);
  void CmOk() override;
  int GetNumber() const { return Number; }
  TRealNumberEditControl* GetEdit() const { return Edit; }

private:
  TRealNumberEditControl* Edit;
  int Number;
};

// The number entered, or -1 when cancelled.
int AskTrackNumber(TWindow* owner, bool second);
// Runs the chooser; text receives the code (numbers written in when asked
// for) or the value. False when the chooser or a number was cancelled.
bool ChooseTextVariable(TWindow* owner, TString<char>& text, TUserVariableSet& set, bool allowValue,
                        bool askNumbers);

#endif
