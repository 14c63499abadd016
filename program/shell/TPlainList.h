// A one-column list on the tree kit with the plain look (no grid lines)
// whose double click on a row ends its dialog as OK does; the document
// chooser and the label templates dialog list their rows in it. Rows carry
// the caller's texts and 32-bit row data.
#ifndef PROGRAM_SHELL_TPLAINLIST_H
#define PROGRAM_SHELL_TPLAINLIST_H

#include "framework/composites/TTreeControl.h"

class TPlainList : public TTreeControl {
public:
  TPlainList(TWindow* parent, int id);

  int AddRow(char const* text, long data);
  void Clear();
  int GetRowCount() const;
  // The first selected row, -1 when none.
  int GetSelectedRow() const;
  void SelectRow(int row);
  long GetRowData(int row) const;
  TString<char> GetRowText(int row) const;

  void OnControlSetup() override;
  void OnDoubleClickOnItem(int row, int column) override;
};

#endif
