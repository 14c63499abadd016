/*
 * Keeps no rows of its own: texts and row data live in the SftTree control, rows are known by the
 * kit's index, and a list without a window answers -1, 0 or an empty text.
 */
#include "program/shell/TPlainList.h"

#include "framework/window/TUIThreadData.h"
#include "kits/arbolis/SftTree.h"

#include <vector>

TPlainList::TPlainList(TWindow* parent, int id)
    : TTreeControl(parent, nullptr, id, 0, 0, 10, 10, GetCommonRsc()) {}

void TPlainList::OnControlSetup() {
  // The framework's list turns the grid lines on at creation.
  SftTree_ShowGridLines(GetHandle(), 0);
  BeginColumnSetup();
  tagColumnEx record{};
  record.Width = -1;
  AddColumn(record, "name", "", nullptr, 0, true, true, -1);
  EndColumnSetup();
}

void TPlainList::OnDoubleClickOnItem(int row, int) {
  // A negative row leaves the dialog open, so only a double click on a row counts as OK.
  if (row >= 0 && GetParentO() != nullptr) {
    GetParentO()->CloseWindow(IDOK);
  }
}

int TPlainList::AddRow(char const* text, long data) {
  HWND const kit = GetHandle();
  if (kit == nullptr) {
    return -1;
  }
  int const row = SftTree_AddString(kit, text);
  SftTree_SetItemData(kit, row, static_cast<LONG>(data));
  return row;
}

void TPlainList::Clear() {
  if (GetHandle() != nullptr) {
    SftTree_DeleteAll(GetHandle());
  }
}

int TPlainList::GetRowCount() const {
  return GetHandle() != nullptr ? SftTree_GetCount(GetHandle()) : 0;
}

int TPlainList::GetSelectedRow() const {
  return GetHandle() != nullptr ? SftTree_GetSelection(GetHandle()) : -1;
}

void TPlainList::SelectRow(int row) {
  SelectItem(row, true, true);
}

long TPlainList::GetRowData(int row) const {
  return GetHandle() != nullptr ? SftTree_GetItemData(GetHandle(), row) : 0;
}

TString<char> TPlainList::GetRowText(int row) const {
  HWND const kit = GetHandle();
  // The range test comes before the kit is asked for a length, because that length sizes the
  // buffer below.
  if (kit == nullptr || row < 0 || row >= SftTree_GetCount(kit)) {
    return TString<char>();
  }
  // One byte more than the length holds the terminating null: a text of 5 characters gets a buffer
  // of 6.
  std::vector<char> text(static_cast<std::size_t>(SftTree_GetTextLength(kit, row)) + 1);
  SftTree_GetText(kit, row, text.data());
  return TString<char>(text.data());
}
