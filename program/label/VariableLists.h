// The lists of text variables in the variables dialog and in the chooser:
// a tree under the headings of the set's groups, with the description, the
// type, the code and the value of each variable. Every row carries the
// serial of its variable, so a selection survives a new fill of the list.
#ifndef PROGRAM_LABEL_VARIABLELISTS_H
#define PROGRAM_LABEL_VARIABLELISTS_H

#include "framework/composites/TTreeControl.h"

struct TUserVariable;
class TUserVariableSet;

// The pictures of the rows in the common resource library.
enum : int { kVariableLeafBitmap = 46, kVariableClosedBitmap = 47, kVariableOpenBitmap = 48 };
// The colour of cells the user may edit.
constexpr unsigned long kEditableCellColor = 0xFFFFC8;

enum EVariableColumn : int {
  kColumnDescription = 0,
  kColumnType = 1,
  kColumnCode = 2,
  kColumnValue = 3,
};

class TVariableListBase : public TTreeControl {
public:
  // userOnly: headings and the user's own entries; else every variable.
  TVariableListBase(TWindow* parent, int id, TUserVariableSet* set, bool userOnly);
  ~TVariableListBase() override;

  void SetSet(TUserVariableSet* set) { Set = set; }
  // Fills the list anew and selects the row of serial, else the row at
  // rowIndex (the last row when beyond it), and shows it.
  void Fill(int serial = -1, int rowIndex = -1);
  int GetSelectedRow() const;
  // The variable of the selected row, or null.
  TUserVariable* GetSelectedVariable() const;
  TUserVariable* GetRowVariable(int row) const;
  void SelectRow(int row);

  void OnControlSetup() override;
  void OnSelectionChange(bool fromKit) override;

protected:
  virtual bool IsCellEditable(TUserVariable const& variable, int column) const;

  TUserVariableSet* Set;
  bool UserOnly;
};

// The editable list of the variables dialog.
class TTextVariableList : public TVariableListBase {
public:
  TTextVariableList(TWindow* parent, int id, TUserVariableSet* set);

  ECellEditType QueryEditType(int row, int column) const override;
  bool OnNewCellText(int row, int column, TString<char>* text) override;
  void OnPostEditing(int row, int column) override;

protected:
  bool IsCellEditable(TUserVariable const& variable, int column) const override;

private:
  int RefillSerial;
};

// The read-only list of the chooser.
class TPresetTextList : public TVariableListBase {
public:
  TPresetTextList(TWindow* parent, int id, TUserVariableSet* set);
  ECellEditType QueryEditType(int, int) const override { return EditNone; }
};

#endif
