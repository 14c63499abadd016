// Shows the tree control for a person to look at: a tree of four columns with
// titles, the sort picture in the sorted column's title and the corner
// picture, rows on three levels with tree lines and expand buttons, a
// selected row and the focus cell; beside it a grid that runs as a virtual
// list.
#include "framework/composites/TTreeControl.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TApplication.h"
#include "framework/window/TWindow.h"

#include <windows.h>

namespace {

// A tree whose rows are added flat, in display order. The level alone makes the structure: a row
// belongs to the nearest row above it with a lower level, so "Echo" at level 2 lies under
// "Singles" at level 1.
class TFileTree : public TTreeControl {
public:
  TFileTree(TWindow* parent, TTreeControlMemento const* memento)
      : TTreeControl(parent, memento, 201, 10, 10, 430, 300, GetCommonRsc()) {
    UseAsTree();
  }
  void OnControlSetup() override {
    BeginColumnSetup();
    struct TColumn {
      char const* Name;
      char const* Title;
      int Width;
    } const columns[] = {
        {"name", "Name", 170}, {"size", "Size", 60}, {"kind", "Kind", 90}, {"date", "Date", 90}};
    for (TColumn const& c : columns) {
      tagColumnEx record{};
      record.Width = c.Width;
      AddColumn(record, c.Name, c.Title, nullptr, 0, false, false, -1);
    }
    EndColumnSetup();
    RegisterDefaultBitmaps(kTreePicture1, kTreePicture2, kTreePicture2);
    struct TRow {
      char const* Cells[4];
      int Level;
    } const rows[] = {
        {{"Music", "", "Folder", "03/12/2026"}, 0},
        {{"Albums", "", "Folder", "03/12/2026"}, 1},
        {{"First light", "4.2 MB", "Wave", "01/12/2026"}, 2},
        {{"Night drive", "3.9 MB", "Wave", "02/12/2026"}, 2},
        {{"Singles", "", "Folder", "28/11/2026"}, 1},
        {{"Echo", "1.1 MB", "Wave", "28/11/2026"}, 2},
        {{"Labels", "", "Folder", "14/12/2026"}, 0},
        {{"Front", "12 KB", "Label", "14/12/2026"}, 1},
        {{"Notes.txt", "2 KB", "Text", "10/12/2026"}, 0},
    };
    HWND const kit = GetHandle();
    for (TRow const& row : rows) {
      // The first cell comes with the new row. For the others SftTree_SetText writes to the column
      // chosen last with SftTree_SetTextColumn, so the two calls must stay together.
      int const index = SftTree_AddString(kit, row.Cells[0]);
      SftTree_SetItemLevel(kit, index, row.Level);
      for (int c = 1; c < 4; ++c) {
        SftTree_SetTextColumn(kit, c);
        SftTree_SetText(kit, index, row.Cells[c]);
      }
    }
    // Rows count from 0 in the order of the table: 4 is "Singles" and 6 is "Labels". Both have
    // children, which must have been added before this point.
    SftTree_Expand(kit, 4, 0, 0);
    SftTree_Expand(kit, 6, 0, 0);
  }
  // Accepting the click is enough for the control to mark the column as sorted; no row is moved
  // here.
  bool OnSortColumn(int, bool) override { return true; }
};

// A grid of numbered rows whose cells the control asks for as it shows them.
class TGrid : public TTreeControl {
public:
  explicit TGrid(TWindow* parent)
      : TTreeControl(parent, nullptr, 202, 450, 10, 300, 300, GetCommonRsc()) {}
  void OnControlSetup() override {
    BeginColumnSetup();
    for (char const* title : {"A", "B", "C"}) {
      tagColumnEx record{};
      record.Width = 80;
      AddColumn(record, title, title, nullptr, 0, false, false, -1);
    }
    EndColumnSetup();
    UseAsVirtualList(true, true, false);
    SftTree_SetRowNumbers(GetHandle(), 1);
    // Just the number of rows is set; their contents are produced by VL_OnGetItem, so none of the
    // 100000 is stored here.
    VL_SetNumItemNumber(100000);
  }
  void VL_OnGetItem(int row, int, tagCELL* cells, TString<char>* texts, tagROW*, TString<char>*,
                    HBITMAP*, HBITMAP*) override {
    for (int c = 0; c < 3; ++c) {
      char text[32];
      // Rows count from 0 but are labelled from 1: row 4 shows "A5", "B5" and "C5". One letter and
      // at most six digits fit the buffer easily.
      wsprintfA(text, "%c%d", 'A' + c, row + 1);
      texts[c] = text;
    }
    if (row % 4 == 1) {
      cells[1].BackColor = RGB(255, 244, 200);
    }
    // This comes after the tint of the middle cell, so that the selection colour wins on a row
    // that has both.
    if (row == Selected) {
      for (int c = 0; c < 3; ++c) {
        cells[c].BackColor = GetSysColor(COLOR_HIGHLIGHT);
        cells[c].TextColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
      }
    }
  }
  bool VL_OnSoloSelect(int row) override {
    Selected = row;
    return true;
  }
  bool VL_IsItemSelected(int row) const override { return row == Selected; }
  // The selected row is kept here, since a virtual list asks for it through VL_IsItemSelected. It
  // starts at the first row.
  int Selected = 0;
};

class TShowcase : public TWindow {
public:
  TShowcase() : TWindow(static_cast<TWindow*>(nullptr), "Uvelle tree control") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 780;
    Attr.H = 360;
    SetBkgndColor(TColor::Sys3dFace);
    // The memento must be filled before the tree is constructed with its address. It holds no
    // columns, so it gives just the sorted column "Name", the caret row 3, "Night drive", and the
    // focus column "Size".
    Memento.SortColumn = 0;
    Memento.CaretRow = 3;
    Memento.FocusColumn = 1;
    Tree = new TFileTree(this, &Memento);
    Grid = new TGrid(this);
  }

protected:
  void SetupWindow() override {
    TWindow::SetupWindow();
    HWND const kit = Tree->GetHandle();
    SftTree_SetCaretColumn(kit, 1);
    SftTree_SetCaretIndex(Grid->GetHandle(), 2);
    SftTree_SetCaretColumn(Grid->GetHandle(), 1);
    // The tree has the focus: its selection shows in the selection colour.
    Tree->SetFocus();
  }

private:
  TTreeControlMemento Memento;
  TFileTree* Tree;
  TGrid* Grid;
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  {
    TApplication app("TreeControlShowcase");
    // Both trees call GetCommonRsc in their constructors, so the resources must be set up before
    // the showcase. At the end of the block they go in reverse order: showcase, resources,
    // application.
    GraphicsTest::TCommonRscScope resources;
    TShowcase showcase;
    return GraphicsTest::RunShowcase(showcase);
  }
}
