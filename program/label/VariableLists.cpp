/*
 * Shows the variables of a set as rows of a tree control and writes the user's edits back into
 * that set. Setup makes the columns and ends with a first fill; a later fill deletes the rows and
 * builds them again, so row numbers do not outlast it. The row's item data holds the variable's
 * serial, and lookups go from row to serial to set instead of keeping pointers. An edited
 * description changes the set at once but leaves the sorting and refilling until the cell editor
 * has closed.
 */
#include "program/label/VariableLists.h"

#include "kits/arbolis/SftTree.h"
#include "program/label/TUserVariableSet.h"
#include "program/label/VariableTexts.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

namespace {

// The kit writes into the column chosen last, so the choice comes first; if it is refused, nothing
// is written, or the text would land in another column.
void SetCellText(HWND kit, int row, int column, TString<char> const& text) {
  if (SftTree_SetTextColumn(kit, column) >= 0) {
    SftTree_SetText(kit, row, text.c_str());
  }
}

} // namespace

// The set stays the caller's: the list keeps the bare pointer and does not delete it, so the set
// must live as long as the list uses it.
TVariableListBase::TVariableListBase(TWindow* parent, int id, TUserVariableSet* set, bool userOnly)
    : TTreeControl(parent, nullptr, id, 0, 0, 10, 10, GetCommonRsc()), Set(set),
      UserOnly(userOnly) {
  UseAsTree();
}

TVariableListBase::~TVariableListBase() = default;

void TVariableListBase::OnControlSetup() {
  BeginColumnSetup();
  // The order must match EVariableColumn, because Fill and the edit checks address columns by
  // those numbers.
  struct TColumn {
    char const* Name;
    int Title;
    int Width;
  } const columns[] = {
      {"descr", kTextColumnDescription, 190},
      {"type", kTextColumnType, 70},
      {"code", kTextColumnCode, 120},
      {"value", kTextColumnValue, 160},
  };
  for (TColumn const& column : columns) {
    tagColumnEx record{};
    record.Width = column.Width;
    AddColumn(record, column.Name, ProgramText(column.Title), nullptr, 0, false, false, -1);
  }
  EndColumnSetup();
  RegisterDefaultBitmaps(kVariableLeafBitmap, kVariableClosedBitmap, kVariableOpenBitmap);
  // Rows need finished columns, so the first fill comes last.
  Fill();
}

bool TVariableListBase::IsCellEditable(TUserVariable const&, int) const {
  return false;
}

void TVariableListBase::Fill(int serial, int rowIndex) {
  HWND const kit = GetHandle();
  if (kit == nullptr || Set == nullptr) {
    return;
  }
  SftTree_DeleteAll(kit);
  int selected = -1;
  // Rows are appended in set order and the levels alone shape the tree, so a heading must stand
  // before its variables in the set.
  for (int i = 0; i < Set->GetCount(); ++i) {
    TUserVariable const& variable = (*Set)[i];
    if (!IsListedVariable(variable.FixedId)) {
      continue;
    }
    if (UserOnly && !variable.IsHeading() && variable.Type != kUserText) {
      continue;
    }
    int row = -1;
    if (variable.IsHeading()) {
      row = SftTree_AddString(kit, Set->GetGroupName(variable.Group).c_str());
      SftTree_SetItemLevel(kit, row, 0);
    } else {
      row = SftTree_AddString(kit, variable.Description.to_astr().c_str());
      SftTree_SetItemLevel(kit, row, variable.HasTrack() ? 2 : 1);
      SetCellText(kit, row, kColumnType, GetVariableTypeText(variable));
      SetCellText(kit, row, kColumnCode, variable.Code.to_astr());
      SetCellText(kit, row, kColumnValue, variable.Text.to_astr());
    }
    SftTree_SetItemData(kit, row, static_cast<LONG>(variable.Serial));
    for (int column = kColumnDescription; column <= kColumnValue; ++column) {
      // For the dialog's list this is the test QueryEditType makes too, so the coloured cells are
      // those that open an editor.
      if (IsCellEditable(variable, column)) {
        SftTree_SetCellColors(kit, row, column, -1, static_cast<INT32>(kEditableCellColor));
      }
    }
    if (variable.Serial == serial) {
      selected = row;
    }
  }
  // Headings are opened in a second pass, since a heading's children are added after it.
  int const count = SftTree_GetCount(kit);
  for (int row = 0; row < count; ++row) {
    if (SftTree_GetItemLevel(kit, row) == 0) {
      SftTree_Expand(kit, row, 1, 0);
    }
  }
  // Reached when the serial has no row, for instance after a deletion: with 5 rows, rowIndex 7
  // selects row 4 and rowIndex 2 selects row 2.
  if (selected < 0 && rowIndex >= 0 && count > 0) {
    selected = rowIndex < count ? rowIndex : count - 1;
  }
  if (selected >= 0) {
    SelectRow(selected);
  }
  UpdateLayout(true);
}

void TVariableListBase::SelectRow(int row) {
  HWND const kit = GetHandle();
  SftTree_SetSelection(kit, row);
  SftTree_SetCaretIndex(kit, row);
  SftTree_MakeRowVisible(kit, row);
}

int TVariableListBase::GetSelectedRow() const {
  HWND const kit = GetHandle();
  return kit == nullptr ? -1 : SftTree_GetSelection(kit);
}

TUserVariable* TVariableListBase::GetRowVariable(int row) const {
  HWND const kit = GetHandle();
  // The -1 that GetSelectedRow gives without a window ends here as null.
  if (kit == nullptr || Set == nullptr || row < 0 || row >= SftTree_GetCount(kit)) {
    return nullptr;
  }
  return Set->FindBySerial(static_cast<int>(SftTree_GetItemData(kit, row)));
}

TUserVariable* TVariableListBase::GetSelectedVariable() const {
  return GetRowVariable(GetSelectedRow());
}

// The dialog's buttons follow the selection at its next idle time.
void TVariableListBase::OnSelectionChange(bool fromKit) {
  TTreeControl::OnSelectionChange(fromKit);
  if (Parent != nullptr) {
    Parent->NotifyUserEvent();
  }
}

// --- The variables dialog's list ----------------------------------------------------

TTextVariableList::TTextVariableList(TWindow* parent, int id, TUserVariableSet* set)
    : TVariableListBase(parent, id, set, true), RefillSerial(-1) {}

// A heading or variable with the custom id can be renamed; for other entries a user text offers
// its value alone. The type is never editable.
bool TTextVariableList::IsCellEditable(TUserVariable const& variable, int column) const {
  bool const custom = variable.FixedId == kCustomVariableId;
  if (variable.IsHeading()) {
    return custom && column == kColumnDescription;
  }
  switch (column) {
  case kColumnDescription:
  case kColumnCode:
    return custom;
  case kColumnValue:
    return variable.Type == kUserText || custom;
  default:
    return false;
  }
}

TTreeControl::ECellEditType TTextVariableList::QueryEditType(int row, int column) const {
  TUserVariable const* variable = GetRowVariable(row);
  return variable != nullptr && IsCellEditable(*variable, column) ? EditText : EditNone;
}

bool TTextVariableList::OnNewCellText(int row, int column, TString<char>* text) {
  TUserVariable* variable = GetRowVariable(row);
  if (variable == nullptr || !IsCellEditable(*variable, column)) {
    return false;
  }
  TString<unsigned short> const value(text->c_str());
  switch (column) {
  case kColumnDescription:
    if (variable->IsHeading()) {
      // Fill shows a heading by its group's name, so changing the description alone would not
      // show.
      Set->SetGroupName(variable->Group, text->c_str());
    }
    variable->Description = value;
    // The order depends on the description: the list is filled anew once
    // the editor is gone.
    RefillSerial = variable->Serial;
    break;
  case kColumnCode:
    variable->Code = value;
    break;
  case kColumnValue:
    variable->Text = value;
    break;
  default:
    return false;
  }
  if (Parent != nullptr) {
    Parent->NotifyUserEvent();
  }
  return true;
}

void TTextVariableList::OnPostEditing(int row, int column) {
  TVariableListBase::OnPostEditing(row, column);
  if (RefillSerial >= 0) {
    int const serial = RefillSerial;
    // Cleared before the refill so that one edit sorts once; -1 means nothing is pending, so a
    // negative serial would not be refilled.
    RefillSerial = -1;
    Set->SortCanonical();
    Fill(serial);
  }
}

// --- The chooser's list -------------------------------------------------------------

TPresetTextList::TPresetTextList(TWindow* parent, int id, TUserVariableSet* set)
    : TVariableListBase(parent, id, set, false) {}
