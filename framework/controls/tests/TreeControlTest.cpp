/*
 * Checks the tree control together with the kit window it wraps, through direct calls, real mouse
 * and key input, and the kit's notifications. TTestTree answers the control's hooks from public
 * fields and logs what reaches them. Make fills in rows, creates the tree in the host window and
 * stores its handle in Kit, which Columns and Notify use, so they refer to the tree made last.
 * Where separate clicks are meant, the tests wait out the double-click time, because two quick
 * ones would count as a double click.
 */
#include "framework/composites/TTreeControl.h"

#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/tests/StringTableTestData.h"
#include "framework/base/UvelleMessages.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/valueedit/TStringEditControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace UvelleTest;

constexpr int kTreeId = 610;

// A tree control whose columns are given by the test and whose hooks record
// what reached them.
class TTestTree : public TTreeControl {
public:
  // A width of 0 makes a column that is not shown, and a picture of 0 one without a picture in its
  // title.
  struct TColumn {
    char const* Name;
    char const* Title;
    int Width;
    int Picture;
    int MaxEditLength = -1;
  };

  TTestTree(TWindow* parent, TTreeControlMemento const* memento, std::vector<TColumn> columns,
            DWORD style = 0)
      : TTreeControl(parent, memento, kTreeId, 10, 10, 380, 260, GetCommonRsc()),
        Columns(std::move(columns)) {
    // The base constructor has set a style already, so this adds to it. It takes effect because
    // the window is made later, by Create.
    Attr.Style |= style;
  }

  void OnControlSetup() override {
    BeginColumnSetup();
    for (TColumn const& c : Columns) {
      tagColumnEx record{};
      record.Width = c.Width;
      // The tip is the title followed by " tip", which the tooltip test expects. The temporary
      // string lives until the call returns.
      AddColumn(record, c.Name, c.Title, (std::string(c.Title) + " tip").c_str(), c.Picture, false,
                false, c.MaxEditLength);
    }
    EndColumnSetup();
    // Rows is read here, while the window is being created, so a test has to fill it before it
    // calls Create.
    for (std::vector<char const*> const& row : Rows) {
      int const index = SftTree_AddString(GetHandle(), row[0]);
      for (size_t c = 1; c < row.size(); ++c) {
        SftTree_SetTextColumn(GetHandle(), static_cast<int>(c));
        SftTree_SetText(GetHandle(), index, row[c]);
      }
    }
  }
  void OnSelectionChange(bool fromKit) override {
    ++SelectionChanges;
    TTreeControl::OnSelectionChange(fromKit);
  }
  // Without a function of the test's own, a cell counts as editable text.
  ECellEditType QueryEditType(int row, int column) const override {
    return EditType ? EditType(row, column) : EditText;
  }
  bool OnNewCellText(int row, int column, TString<char>* text) override {
    // The text is logged before the answer is given, so a refused text would be logged as well.
    NewTexts.push_back({row, column, text->c_str()});
    return AcceptText;
  }
  void OnPostEditing(int row, int column) override { PostEditings.push_back({row, column, ""}); }
  // With MakeEditor unset the editor is left untouched, and the control makes its own.
  bool OnStartEdit(int, int, bool, TEditControl** editor) override {
    if (MakeEditor) {
      *editor = MakeEditor(this);
    }
    return true;
  }
  bool OnValidateEdit(int row, int column, TControl* editor) override {
    // The editor's text is wide and is converted to the program's characters for the log.
    // Something other than a string editor is logged as such instead of being dereferenced.
    auto* const own = dynamic_cast<TStringEditControl*>(editor);
    Validations.push_back(
        {row, column, own ? TString<char>(own->GetText().c_str()).c_str() : "<not an editor>"});
    return true;
  }
  bool OnSortColumn(int, bool) override { return Sorts; }
  // The log entry is used in its own way here: Row is the row dragged, Column is the row it was
  // dropped on and Text tells whether it moved.
  void OnDragEnd(int source, tagDragInfo* info, bool moved) override {
    DragEnds.push_back({source, info->Row, moved ? "moved" : "stayed"});
  }
  bool OnDragStart(tagDragInfo*) override { return true; }
  void OnPressDelete(int row) override { Deletes.push_back(row); }
  void OnPressCellButton(int row, int column) override { Buttons.push_back({row, column, ""}); }
  using TTreeControl::EnableDragAndDrop;

  // One logged hook call; hooks without a text leave it empty. The comparison lets a test check a
  // whole log at once, including its order and length.
  struct TCall {
    int Row;
    int Column;
    std::string Text;
    bool operator==(TCall const& other) const {
      return Row == other.Row && Column == other.Column && Text == other.Text;
    }
  };
  std::vector<TColumn> Columns;
  // These are bare pointers to the cell texts, so the strings must last until the control has been
  // set up; the tests use literals.
  std::vector<std::vector<char const*>> Rows;
  std::function<ECellEditType(int, int)> EditType;
  std::function<TEditControl*(TTreeControl*)> MakeEditor;
  std::vector<TCall> Validations;
  int SelectionChanges = 0;
  bool AcceptText = true;
  bool Sorts = true;
  std::vector<TCall> NewTexts;
  std::vector<TCall> PostEditings;
  std::vector<TCall> DragEnds;
  std::vector<int> Deletes;
  std::vector<TCall> Buttons;
};

// The in-place editor behind a window, and its text as the program's text.
TStringEditControl* EditorOf(HWND window) {
  return dynamic_cast<TStringEditControl*>(GetWindowPtr(window));
}
std::string EditorText(HWND window) {
  TStringEditControl* const editor = EditorOf(window);
  return editor ? std::string(TString<char>(editor->GetText().c_str()).c_str()) : "<none>";
}

std::vector<TTestTree::TColumn> FourColumns() {
  return {{"name", "Name", 100, 0},
          {"size", "Size", 60, 0},
          {"kind", "Kind", 80, 0},
          {"date", "Date", 90, 0}};
}

class TreeControlTest : public THostTest {
protected:
  void SetUp() override {
    THostTest::SetUp();
    Host.SetCommonRsc(GetCommonRsc());
  }
  void TearDown() override {
    // Both replacements are set on the class and not on a tree, so without this reset they would
    // reach into the following tests.
    TTreeControl::SetDbcsSeam(nullptr);
    TTreeControl::SetColumnMenuRunner(nullptr);
    THostTest::TearDown();
  }
  // Builds a tree of rows that hold a name, "1" in the second column and an empty third cell; the
  // tests rely on these texts. Beyond five rows the names repeat. Kit is set for the helpers, so
  // making a second tree turns them away from the first.
  TTestTree* Make(TTreeControlMemento const* memento = nullptr,
                  std::vector<TTestTree::TColumn> columns = FourColumns(), DWORD style = 0,
                  int rows = 3) {
    auto* const tree = new TTestTree(&Host, memento, std::move(columns), style);
    static char const* const names[] = {"alpha", "beta", "gamma", "delta", "epsilon"};
    for (int i = 0; i < rows; ++i) {
      tree->Rows.push_back({names[i % 5], "1", ""});
    }
    EXPECT_TRUE(tree->Create());
    Kit = tree->GetHandle();
    return tree;
  }
  // Asks the kit for its column array anew on each call. Call it again after a change instead of
  // keeping the pointer.
  SFTTREE_COLUMN const* Columns(int* count = nullptr) {
    SFTTREE_COLUMN const* columns = nullptr;
    int const n = SftTree_GetColumns(Kit, &columns);
    if (count) {
      *count = n;
    }
    return columns;
  }
  void Notify(int code) {
    // Sent and not posted, so the control has dealt with the notification when this returns. The
    // id has to be the one the tree was constructed with.
    Host.SendMessage(WM_COMMAND, MAKEWPARAM(kTreeId, code), reinterpret_cast<LPARAM>(Kit));
  }
  GraphicsTest::TCommonRscScope Resources;
  HWND Kit = nullptr;
};

TEST_F(TreeControlTest, CreationSetsTheKitUpAndBuildsTheNamedColumns) {
  TTestTree* const tree = Make();
  EXPECT_TRUE(IsWindowVisible(Kit));
  int count = 0;
  SFTTREE_COLUMN const* columns = Columns(&count);
  ASSERT_EQ(count, 4);
  EXPECT_STREQ(columns[1].Title, "Size");
  EXPECT_EQ(tree->GetColumnCount(), 4);
  EXPECT_STREQ(tree->GetColumnInfo(2).Name.c_str(), "kind");
  SFTTREE_COLORS colors{};
  SftTree_GetColors(Kit, &colors);
  EXPECT_EQ(colors.CaretFrame, RGB(255, 0, 0));
  EXPECT_EQ(colors.VerticalGrid, GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(colors.TitleBorder, GetSysColor(COLOR_BTNSHADOW));
  for (int ordinal : {425, 443, 457, 458, 462, 497, 438}) {
    EXPECT_EQ(SftTree_GetSetting(Kit, ordinal), 1) << ordinal;
  }
  EXPECT_EQ(SftTree_GetSetting(Kit, 436), 0);
  EXPECT_EQ(SftTree_GetSetting(Kit, 414), 5);
  // The first row is selected and is the caret row.
  EXPECT_EQ(SftTree_GetSelection(Kit), 0);
  EXPECT_EQ(tree->GetFocusRow(), 0);
  EXPECT_STREQ(tree->GetString(1, 0).c_str(), "beta");
  // There is no column 7: the answer is an empty text and not a failure.
  EXPECT_STREQ(tree->GetString(1, 7).c_str(), "");
  EXPECT_TRUE(tree->IsColumnVisible(3));
  EXPECT_FALSE(tree->IsColumnVisible(4));
}

TEST_F(TreeControlTest, TheMementoGivesVisibilityAndOrderButNeverWidths) {
  TTreeControlMemento memento;
  memento.Append(TColumnMemento("name", TColumnMemento::Visible, 3));
  memento.Append(TColumnMemento("size", 0, 0));
  memento.Append(TColumnMemento("kind", TColumnMemento::Visible, 1));
  memento.Append(TColumnMemento("date", TColumnMemento::Visible, 2));
  memento.SortColumn = 2;
  memento.SortFlag = true;
  memento.FocusColumn = 3;
  memento.CaretRow = 2;
  TTestTree* const tree = Make(&memento);
  SFTTREE_COLUMN const* columns = Columns();
  // A column hidden by the memento gets the width 0 and the lowest bit of Hidden. The one after it
  // keeps the 80 of its definition, as a memento holds no widths.
  EXPECT_EQ(columns[1].Width, 0);
  EXPECT_EQ(columns[1].Hidden & 1, 1);
  EXPECT_EQ(columns[2].Width, 80);
  // The saved positions give the order size, kind, date, name. The hidden "size" keeps its place
  // at position 0.
  EXPECT_EQ(SftTree_GetColumnAt(Kit, 0), 1);
  EXPECT_EQ(SftTree_GetColumnAt(Kit, 3), 0);
  EXPECT_EQ(tree->GetSortColumn(), 2);
  EXPECT_EQ(tree->GetFocusColumn(), 3);
  EXPECT_EQ(SftTree_GetCaretIndex(Kit), 2);
  // Saved at clean-up, with the kit's positions.
  tree->Destroy();
  // Destroy ends the window but not the object, so the memento saved on the way out can still be
  // read from it.
  TTreeControlMemento const* saved = tree->GetColumnMemento();
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->GetCount(), 4);
  EXPECT_FALSE((*saved)[1].IsVisible());
  EXPECT_EQ((*saved)[0].Position, 3);
  EXPECT_EQ(saved->CaretRow, 2);
  EXPECT_EQ(saved->SortColumn, 2);
  EXPECT_TRUE(saved->SortFlag);
}

TEST_F(TreeControlTest, AMementoOfOtherColumnsIsIgnoredForTheColumnsOnly) {
  struct TCase {
    char const* What;
    std::vector<TColumnMemento> Entries;
    std::vector<TTestTree::TColumn> Columns;
    std::vector<int> Order; // the columns by display position
  };
  // Five columns against four saved ones: the saved order is dropped, and so is the saved hiding
  // of "size".
  std::vector<TTestTree::TColumn> five = FourColumns();
  five.push_back({"extra", "Extra", 40, 0});
  // Two columns share a name, so the name cannot tell them apart. "solo" moves to the front as
  // saved, while the twins stay in the order of their definition although their entries say 2 and
  // 1.
  std::vector<TTestTree::TColumn> twins = {
      {"twin", "A", 50, 0}, {"twin", "B", 50, 0}, {"solo", "C", 50, 0}};
  TCase const cases[] = {
      {"four saved for five",
       {{"name", 1, 3}, {"size", 0, 2}, {"kind", 1, 1}, {"date", 1, 0}},
       five,
       {0, 1, 2, 3, 4}},
      {"two columns of one name",
       {{"twin", 1, 2}, {"twin", 1, 1}, {"solo", 1, 0}},
       twins,
       {2, 0, 1}},
      {"a position beyond the columns",
       {{"name", 1, 3}, {"size", 1, 9}, {"kind", 1, 1}, {"date", 1, 0}},
       FourColumns(),
       {0, 1, 2, 3}},
  };
  for (TCase const& c : cases) {
    TTreeControlMemento memento;
    for (TColumnMemento const& entry : c.Entries) {
      memento.Append(entry);
    }
    // Sort and focus column are set in each case, to show that they are taken over even when the
    // column entries are not.
    memento.SortColumn = 1;
    memento.FocusColumn = 2;
    TTestTree* const tree = Make(&memento, c.Columns);
    for (size_t p = 0; p < c.Order.size(); ++p) {
      EXPECT_EQ(SftTree_GetColumnAt(Kit, static_cast<int>(p)), c.Order[p]) << c.What << " " << p;
    }
    EXPECT_NE(Columns()[1].Width, 0) << c.What;
    EXPECT_EQ(tree->GetSortColumn(), 1) << c.What;
    EXPECT_EQ(tree->GetFocusColumn(), 2) << c.What;
    // The tree is destroyed and deleted before the next case makes another one with the same id in
    // the same host.
    tree->Destroy();
    delete tree;
  }
}

TEST_F(TreeControlTest, SelectionOperationsOfBothStyles) {
  TTestTree* const multi = Make(nullptr, FourColumns(), SFTTREE_STYLE_MULTISEL, 5);
  multi->SelectItem(1, true, false);
  multi->SelectItem(3, true, false);
  EXPECT_EQ(SftTree_GetCaretIndex(Kit), 3);
  long* rows = nullptr;
  // Row 0 has been selected since creation, so adding 1 and 3 gives the three rows 0, 1 and 3. The
  // array belongs to the caller, who frees it with delete[].
  ASSERT_EQ(multi->GetSelectedIndexes(&rows), 3);
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[2], 3);
  delete[] rows;
  SftTree_SetItemData(Kit, 3, 333);
  long* data = nullptr;
  ASSERT_EQ(multi->GetSelectedItemData(&data), 3);
  EXPECT_EQ(data[2], 333);
  delete[] data;
  // Row -1 unselected clears the whole selection and keeps the caret.
  int const changes = multi->SelectionChanges;
  multi->SelectItem(-1, false, false);
  EXPECT_EQ(SftTree_GetSelectedCount(Kit), 0);
  EXPECT_EQ(SftTree_GetCaretIndex(Kit), 3);
  EXPECT_EQ(multi->SelectionChanges, changes);
  // An arbitrary pointer value that is compared but not followed. It shows that an empty selection
  // leaves the output alone, so a caller must look at the count before using or freeing the array.
  long* untouched = reinterpret_cast<long*>(0x1234);
  EXPECT_EQ(multi->GetSelectedIndexes(&untouched), 0);
  EXPECT_EQ(untouched, reinterpret_cast<long*>(0x1234));
  multi->SelectItemData(333, true, true);
  EXPECT_TRUE(multi->IsSelected(3));
  // The last argument decides whether the change hook runs. The calls before passed false and left
  // the count alone; this one passes true and adds one.
  EXPECT_EQ(multi->SelectionChanges, changes + 1);

  // With no rows there is nothing to select, so the hook stays silent even when asked for, during
  // creation as well.
  TTestTree* const empty = Make(nullptr, FourColumns(), 0, 0);
  EXPECT_EQ(empty->SelectionChanges, 0);
  empty->SelectItem(0, true, true);
  empty->SelectItem(-1, false, true);
  EXPECT_EQ(empty->SelectionChanges, 0);

  TTestTree* const single = Make(nullptr, FourColumns(), 0, 3);
  single->SelectItem(2, true, true);
  EXPECT_TRUE(single->IsSelected(2));
  EXPECT_FALSE(single->IsSelected(0));
  // Row 7 does not exist among three rows, so the selection stays where it was.
  single->SelectItem(7, true, true);
  EXPECT_TRUE(single->IsSelected(2));
  single->DelectedItems();
  EXPECT_EQ(SftTree_GetSelection(Kit), -1);
}

TEST_F(TreeControlTest, ASecondClickClearsTheSingleSelectionOnlyWhenItIsRemovable) {
  for (bool removable : {false, true}) {
    TTestTree* const tree = Make();
    tree->SetSingleSelectionRemovable(removable);
    PumpFor(30);
    RECT cell{};
    SftTree_GetCellRect(Kit, 1, 1, 1, &cell, 0);
    POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    ClientToScreen(Kit, &p);
    MoveMouseTo(p);
    LeftButton(true);
    LeftButton(false);
    EXPECT_EQ(SftTree_GetSelection(Kit), 1) << removable;
    // Without the wait the second press would arrive as a double click and not as a second single
    // one.
    Sleep(GetDoubleClickTime() + 20);
    LeftButton(true);
    LeftButton(false);
    EXPECT_EQ(SftTree_GetSelection(Kit), removable ? -1 : 1) << removable;
    tree->Destroy();
    delete tree;
    // The next tree appears at the same place, so its first click must not pair up with the last
    // one here.
    Sleep(GetDoubleClickTime() + 20);
  }
}

TEST_F(TreeControlTest, ClicksAndKeysReachExpansionButtonCellsAndTheDeleteHook) {
  TTestTree* const tree = Make(nullptr, FourColumns(), 0, 3);
  // Row 1 becomes a child of row 0, which gives row 0 an expand button.
  SftTree_SetItemLevel(Kit, 1, 1);
  tree->EditType = [](int, int column) {
    return column == 2 ? TTreeControl::EditClickButton : TTreeControl::EditText;
  };
  PumpFor(30);
  // Clicks a cell at the given distance from its left edge, or in its middle when x is negative,
  // and then waits so that the next click stands alone.
  auto click = [&](int row, int column, int x) {
    RECT cell{};
    SftTree_GetCellRect(Kit, row, column, 1, &cell, 0);
    POINT p{x < 0 ? (cell.left + cell.right) / 2 : cell.left + x, (cell.top + cell.bottom) / 2};
    ClientToScreen(Kit, &p);
    MoveMouseTo(p);
    LeftButton(true);
    LeftButton(false);
    Sleep(GetDoubleClickTime() + 20);
  };
  // The expand button of row 0, then again with expansion locked.
  click(0, 0, SFTTREE_INDENT / 2);
  // The row starts open. The first click closes it, the one under the lock changes nothing, and
  // the last one opens it again.
  EXPECT_FALSE(SftTree_IsExpanded(Kit, 0));
  tree->LockExpansion(true);
  click(0, 0, SFTTREE_INDENT / 2);
  EXPECT_FALSE(SftTree_IsExpanded(Kit, 0));
  tree->LockExpansion(false);
  click(0, 0, SFTTREE_INDENT / 2);
  EXPECT_TRUE(SftTree_IsExpanded(Kit, 0));
  // A single click on a button cell presses it and makes it the focus column.
  click(2, 2, -1);
  EXPECT_EQ(tree->Buttons, (std::vector<TTestTree::TCall>{{2, 2, ""}}));
  EXPECT_EQ(tree->GetFocusColumn(), 2);
  EXPECT_FALSE(tree->NowEditing());
  // Delete reaches its hook with the caret row.
  Key(VK_DELETE, true);
  Key(VK_DELETE, false);
  // The click on row 2 made it the caret row, which is why the hook is given 2.
  EXPECT_EQ(tree->Deletes, (std::vector<int>{2}));
}

TEST_F(TreeControlTest, ADoubleClickTogglesATreeRowOnceAndEditsAListCell) {
  // The two presses follow each other without a wait, so they make a double click; pumping
  // afterwards lets what they posted run.
  auto doubleClick = [&](int row, int column, int x) {
    RECT cell{};
    SftTree_GetCellRect(Kit, row, column, 1, &cell, 0);
    POINT p{cell.left + x, (cell.top + cell.bottom) / 2};
    ClientToScreen(Kit, &p);
    MoveMouseTo(p);
    for (int i = 0; i < 2; ++i) {
      LeftButton(true);
      LeftButton(false);
    }
    PumpFor(30);
  };
  TTestTree* const tree = Make();
  tree->UseAsTree();
  SftTree_SetItemLevel(Kit, 1, 1);
  PumpFor(30);
  // The offset of two indents and 10 pixels lands beyond the expand button, so it is the double
  // click on the row that toggles.
  doubleClick(0, 0, 2 * SFTTREE_INDENT + 10);
  // The row was open, so one toggle leaves it closed; a second one for the same double click would
  // have opened it again.
  EXPECT_FALSE(SftTree_IsExpanded(Kit, 0));
  EXPECT_FALSE(tree->NowEditing());
  tree->Destroy();
  delete tree;
  Sleep(GetDoubleClickTime() + 20);

  TTestTree* const list = Make();
  PumpFor(30);
  doubleClick(1, 1, 10);
  EXPECT_TRUE(list->NowEditing());
  // The edit is ended through the kit's notification, so that no editor is open when the fixture
  // is taken down.
  Notify(SFTTREE_N_QUITEDIT);
  EXPECT_FALSE(list->NowEditing());
}

TEST_F(TreeControlTest, TheFocusColumnWalksTheShownColumnsByDisplayPosition) {
  std::vector<TTestTree::TColumn> columns = FourColumns();
  // The third column is not shown, so a step to the right from column 1 has to land on 3, and the
  // step back on 1.
  columns[2].Width = 0;
  TTestTree* const tree = Make(nullptr, columns);
  EXPECT_EQ(tree->GetFocusColumn(), 0);
  EXPECT_TRUE(tree->MoveToRight());
  EXPECT_EQ(tree->GetFocusColumn(), 1);
  EXPECT_TRUE(tree->MoveToRight());
  EXPECT_EQ(tree->GetFocusColumn(), 3);
  EXPECT_EQ(SftTree_GetCaretColumn(Kit), 3);
  // At the last shown column the move answers false and the focus column stays; the same holds at
  // the left end.
  EXPECT_FALSE(tree->MoveToRight());
  EXPECT_EQ(tree->GetFocusColumn(), 3);
  EXPECT_TRUE(tree->MoveToLeft());
  EXPECT_EQ(tree->GetFocusColumn(), 1);
  EXPECT_TRUE(tree->MoveToLeft());
  EXPECT_FALSE(tree->MoveToLeft());
  EXPECT_EQ(tree->GetFocusColumn(), 0);
}

TEST_F(TreeControlTest, TooltipsComeFromTheColumnsAndTheTooltipColumn) {
  TTestTree* const tree = Make();
  tree->SetToolTipColumn(2);
  RECT cell{};
  char text[SFTTREE_TOOLTIP_SIZE];
  // The row's third cell is empty: a single blank.
  SftTree_GetCellRect(Kit, 1, 0, 1, &cell, 0);
  // The point lies in the first cell of row 1, but the text comes from column 2, the one set as
  // tooltip column.
  EXPECT_EQ(SftTree_GetToolTip(Kit, cell.right - 5, cell.top + 3, text, sizeof text),
            SFTTREE_TIP_ROW);
  EXPECT_STREQ(text, " ");
  SftTree_SetTextColumn(Kit, 2);
  SftTree_SetText(Kit, 1, "file");
  SftTree_GetToolTip(Kit, cell.right - 5, cell.top + 3, text, sizeof text);
  EXPECT_STREQ(text, "file");
  SftTree_GetCellRect(Kit, 0, 1, 1, &cell, 0);
  // A height of 3 lies in the titles above the rows, so the column's own tip is returned; the
  // cell's rectangle serves just for the horizontal place.
  EXPECT_EQ(SftTree_GetToolTip(Kit, cell.left + 5, 3, text, sizeof text), SFTTREE_TIP_TITLE);
  EXPECT_STREQ(text, "Size tip");
}

TEST_F(TreeControlTest, AnInPlaceEditEndsOnceAndTakesAChangedText) {
  TTestTree* const tree = Make();
  PumpFor(30);
  ASSERT_TRUE(tree->StartEdit(1, 1, false));
  EXPECT_TRUE(tree->NowEditing());
  // The focus is read after pumping, so that the editor has had time to take it.
  Pump();
  HWND const editor = GetFocus();
  ASSERT_NE(editor, Kit);
  EXPECT_TRUE(IsChild(Kit, editor));
  // The cell's text, all selected: typing replaces it.
  EXPECT_EQ(EditorText(editor), "1");
  Type("22");
  EXPECT_EQ(EditorText(editor), "22");
  // Validating already ends the edit and takes the text. The quit notification after it must not
  // end it a second time, which is why PostEditings holds a single entry.
  Notify(SFTTREE_N_VALIDATEEDIT);
  Notify(SFTTREE_N_QUITEDIT);
  EXPECT_FALSE(tree->NowEditing());
  EXPECT_EQ(tree->NewTexts, (std::vector<TTestTree::TCall>{{1, 1, "22"}}));
  EXPECT_EQ(tree->PostEditings, (std::vector<TTestTree::TCall>{{1, 1, ""}}));
  EXPECT_STREQ(tree->GetString(1, 1).c_str(), "22");
  // The editor's window is not expected to be gone before the messages have been pumped.
  Pump();
  EXPECT_FALSE(IsWindow(editor));

  // Unchanged: no new text, but the edit ends.
  ASSERT_TRUE(tree->StartEdit(0, 1, false));
  Pump();
  Key(VK_RETURN, true);
  Key(VK_RETURN, false);
  PumpFor(30);
  EXPECT_FALSE(tree->NowEditing());
  // A text left as it was is not offered to OnNewCellText, but OnPostEditing still runs, so the
  // two counts part here: 1 and 2.
  EXPECT_EQ(tree->NewTexts.size(), 1u);
  EXPECT_EQ(tree->PostEditings.size(), 2u);

  // Escape drops the text.
  ASSERT_TRUE(tree->StartEdit(2, 1, false));
  Pump();
  Type("9");
  Key(VK_ESCAPE, true);
  Key(VK_ESCAPE, false);
  PumpFor(30);
  EXPECT_FALSE(tree->NowEditing());
  EXPECT_STREQ(tree->GetString(2, 1).c_str(), "1");
  EXPECT_EQ(tree->PostEditings.size(), 3u);
  EXPECT_EQ(GetFocus(), Kit);

  // Refused requests change nothing.
  tree->EditType = [](int, int) { return TTreeControl::EditNone; };
  EXPECT_FALSE(tree->StartEdit(0, 1, false));
  tree->EditType = nullptr;
  // The tree has three rows and four columns, so row 5 and column 9 do not exist. Like the
  // uneditable cell, they are refused without opening an editor.
  EXPECT_FALSE(tree->StartEdit(5, 1, false));
  EXPECT_FALSE(tree->StartEdit(0, 9, false));
  EXPECT_FALSE(tree->NowEditing());
}

TEST_F(TreeControlTest, TheEditorKeepsTheColumnsLimitOrIsTheHooksOwn) {
  std::vector<TTestTree::TColumn> columns = FourColumns();
  columns[1].MaxEditLength = 3;
  TTestTree* const tree = Make(nullptr, columns);
  PumpFor(30);
  ASSERT_TRUE(tree->StartEdit(1, 1, false));
  Pump();
  Type("12345");
  // The limit of 3 drops the last two of the five characters typed.
  EXPECT_EQ(EditorText(GetFocus()), "123");
  Key(VK_RETURN, true);
  Key(VK_RETURN, false);
  PumpFor(30);
  EXPECT_STREQ(tree->GetString(1, 1).c_str(), "123");

  // An editor of the hook's is given no text and is validated by the hook;
  // the kit's text is the hook's business.
  tree->MakeEditor = [](TTreeControl* parent) {
    return new TSimpleEditControl(parent, 0, TString<unsigned short>());
  };
  ASSERT_TRUE(tree->StartEdit(2, 1, false));
  Pump();
  EXPECT_EQ(EditorText(GetFocus()), "");
  Type("7");
  Key(VK_RETURN, true);
  Key(VK_RETURN, false);
  PumpFor(30);
  EXPECT_FALSE(tree->NowEditing());
  // The text goes to OnValidateEdit. OnNewCellText is not called, so its count stays at the 1 of
  // the first edit, and the cell keeps its "1" because the hook here does not store anything.
  EXPECT_EQ(tree->Validations, (std::vector<TTestTree::TCall>{{2, 1, "7"}}));
  EXPECT_EQ(tree->NewTexts.size(), 1u);
  EXPECT_STREQ(tree->GetString(2, 1).c_str(), "1");
  EXPECT_EQ(tree->PostEditings.size(), 2u);
}

// What the person at the modal editor does once it is up: types, then ends
// with a key.
struct TModalAnswer {
  char const* Typed;
  WORD EndKey;
};
// Global because a timer procedure is given no data of the caller's; the test sets it before it
// starts the timer.
TModalAnswer gModalAnswer{};

// Runs from the message loop of the modal dialog, while StartEdit has not returned yet. The timer
// is stopped first, so the answer is given once.
void CALLBACK AnswerModalEditor(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  for (char const* c = gModalAnswer.Typed; *c; ++c) {
    // A character can serve as the key code because digits have the same value in both; the texts
    // typed here are digits.
    SendKey(static_cast<WORD>(*c), true);
    SendKey(static_cast<WORD>(*c), false);
  }
  SendKey(gModalAnswer.EndKey, true);
  SendKey(gModalAnswer.EndKey, false);
}

TEST_F(TreeControlTest, OnADoubleByteSystemTheCellIsEditedInAModalDialog) {
  // Makes the control behave as on a double-byte system whatever the machine; TearDown takes it
  // back.
  TTreeControl::SetDbcsSeam([] { return true; });
  TTestTree* const tree = Make();
  PumpFor(30);
  // The cases share one tree, so the two counts are running totals. Unlike the editor in the cell,
  // the dialog reports no end of editing when it is cancelled or left unchanged; only the last
  // case raises the counts.
  struct TCase {
    char const* What;
    TModalAnswer Answer;
    char const* Text;
    size_t NewTexts;
    size_t PostEditings;
  } const cases[] = {
      {"cancelled", {"77", VK_ESCAPE}, "1", 0, 0},
      {"unchanged", {"", VK_RETURN}, "1", 0, 0},
      {"taken", {"5", VK_RETURN}, "5", 1, 1},
  };
  for (TCase const& c : cases) {
    gModalAnswer = c.Answer;
    // The timer has to be set before StartEdit, which does not return until the dialog has been
    // answered.
    SetTimer(nullptr, 0, 150, &AnswerModalEditor);
    // The modal path ends inside the call and answers false.
    EXPECT_FALSE(tree->StartEdit(1, 1, false)) << c.What;
    PumpFor(20);
    EXPECT_FALSE(tree->NowEditing()) << c.What;
    EXPECT_STREQ(tree->GetString(1, 1).c_str(), c.Text) << c.What;
    EXPECT_EQ(tree->NewTexts.size(), c.NewTexts) << c.What;
    EXPECT_EQ(tree->PostEditings.size(), c.PostEditings) << c.What;
  }
}

TEST_F(TreeControlTest, AnEditEndedInsideTheEditorsOwnKeyLeavesItForLater) {
  // A parent that ends the edit while the editor handles its key: the editor
  // must outlive that message.
  TTestTree* const tree = Make();
  ASSERT_TRUE(tree->StartEdit(0, 1, false));
  Pump();
  HWND const editor = GetFocus();
  ASSERT_TRUE(IsChild(Kit, editor));
  ASSERT_NE(EditorOf(editor), nullptr);
  // The text is changed so that ending the edit has something to store.
  EditorOf(editor)->SetText(TString<unsigned short>("x"), true, false, false);
  // The notification arrives while the editor's window procedure runs.
  struct TInside {
    HWND Kit;
    HWND Editor;
    bool Alive;
  } inside{Kit, editor, false};
  // The new window procedure cannot capture anything, so it finds its state and the former
  // procedure as properties of the window.
  SetPropA(editor, "TreeTestInside", &inside);
  auto const proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(editor, GWLP_WNDPROC));
  SetPropA(editor, "TreeTestProc", reinterpret_cast<HANDLE>(proc));
  // Puts a procedure in front of the editor's own. The plus sign turns the lambda into a plain
  // function pointer, which the cast needs.
  SetWindowLongPtrA(editor, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(+[](HWND w, UINT msg, WPARAM wp, LPARAM lp) {
                      auto* const state = static_cast<TInside*>(GetPropA(w, "TreeTestInside"));
                      auto const next = reinterpret_cast<WNDPROC>(GetPropA(w, "TreeTestProc"));
                      if (msg == WM_USER + 7 && state) {
                        // The host gets the notification while this procedure is still on the
                        // stack. Were the editor destroyed at once, the procedure would return
                        // into a dead window; Alive notes whether it is still there.
                        SendMessageA(GetParent(state->Kit), WM_COMMAND,
                                     MAKEWPARAM(kTreeId, SFTTREE_N_VALIDATEEDIT),
                                     reinterpret_cast<LPARAM>(state->Kit));
                        state->Alive = IsWindow(w) != FALSE;
                        return LRESULT(0);
                      }
                      // Other messages go on to the former procedure, so the editor works as
                      // before.
                      return CallWindowProcA(next, w, msg, wp, lp);
                    }));
  SendMessageA(editor, WM_USER + 7, 0, 0);
  EXPECT_TRUE(inside.Alive);
  EXPECT_FALSE(tree->NowEditing());
  EXPECT_STREQ(tree->GetString(0, 1).c_str(), "x");
  // The editor is hidden at once, though its window goes away later, when messages are pumped.
  EXPECT_FALSE(IsWindowVisible(editor));
  PumpFor(30);
  EXPECT_FALSE(IsWindow(editor));
}

TEST_F(TreeControlTest, SortPicturesFollowTheTitleClicks) {
  std::vector<TTestTree::TColumn> columns = FourColumns();
  columns[3].Picture = kTreeCornerPicture;
  TTestTree* const tree = Make(nullptr, columns);
  HBITMAP const flag = tree->GetRegisteredBitmapHandle(kTreeSortFlagPicture);
  HBITMAP const plain = tree->GetRegisteredBitmapHandle(kTreeSortPicture);
  HBITMAP const own = tree->GetRegisteredBitmapHandle(kTreeCornerPicture);
  ASSERT_NE(flag, nullptr);
  ASSERT_NE(plain, nullptr);
  // Reads the title pictures of the four columns afresh, so that one comparison shows where the
  // sort picture is and that it has left the other titles.
  auto pictures = [&] {
    std::vector<HBITMAP> shown;
    for (int i = 0; i < 4; ++i) {
      shown.push_back(Columns()[i].TitlePicture);
    }
    return shown;
  };
  tree->OnClickOnColumnTitle(1);
  // The first click on a title sorts by it and shows the plain picture; a second click on the same
  // title turns the sort flag and shows the other one. Moving to another column starts with the
  // plain picture again.
  EXPECT_EQ(pictures(), (std::vector<HBITMAP>{nullptr, plain, nullptr, own}));
  EXPECT_EQ(Columns()[1].TitleFlags & 3, SFTTREE_TITLE_PICTURERIGHT);
  tree->OnClickOnColumnTitle(1);
  EXPECT_EQ(pictures(), (std::vector<HBITMAP>{nullptr, flag, nullptr, own}));
  EXPECT_TRUE(tree->GetSortFlag());
  tree->OnClickOnColumnTitle(2);
  EXPECT_EQ(pictures(), (std::vector<HBITMAP>{nullptr, nullptr, plain, own}));
  // A column with its own picture keeps it.
  tree->OnClickOnColumnTitle(3);
  // Column 3 is now the sorted one, but no title shows a sort picture, because its own picture
  // stays.
  EXPECT_EQ(pictures(), (std::vector<HBITMAP>{nullptr, nullptr, nullptr, own}));
  EXPECT_EQ(tree->GetSortColumn(), 3);
  // A class that does not sort changes nothing.
  tree->Sorts = false;
  tree->OnClickOnColumnTitle(0);
  EXPECT_EQ(tree->GetSortColumn(), 3);
  EXPECT_EQ(pictures(), (std::vector<HBITMAP>{nullptr, nullptr, nullptr, own}));
  // A real click on a title.
  tree->Sorts = true;
  RECT cell{};
  SftTree_GetCellRect(Kit, 0, 1, 1, &cell, 0);
  // The height of 4 lies in the titles; column 1 supplies the horizontal place.
  POINT p{cell.left + 10, 4};
  ClientToScreen(Kit, &p);
  MoveMouseTo(p);
  LeftButton(true);
  LeftButton(false);
  EXPECT_EQ(tree->GetSortColumn(), 1);
  EXPECT_EQ(pictures(), (std::vector<HBITMAP>{nullptr, plain, nullptr, own}));
}

TEST_F(TreeControlTest, TheColumnMenuShowsAndHidesColumns) {
  // The menu takes its last two texts from this table. The table is local, so it is unregistered
  // again before the test ends.
  std::vector<char> const table =
      MakeStringTable({{kTreeShowAllColumnsText, "Show all"}, {kTreeRefreshLayoutText, "Refresh"}});
  ASSERT_TRUE(NotifyStringTable(reinterpret_cast<TStringEntry const*>(table.data()), table.size()));
  TTestTree* const tree = Make();
  struct TMenuSeen {
    std::vector<std::string> Texts;
    std::vector<bool> Checked;
    bool AllGreyed = false;
    int Answer = 0;
    int Runs = 0;
  };
  // Static, so that the runner can use it without a capture. It is emptied on entry because it
  // would keep its contents if the test ran again.
  static TMenuSeen seen;
  seen = TMenuSeen();
  // Takes the place of showing the menu: it notes the entries and returns the command that a
  // person would have chosen.
  TTreeControl::SetColumnMenuRunner([](TSpeedMenu& menu) {
    ++seen.Runs;
    seen.Texts.clear();
    seen.Checked.clear();
    HMENU const handle = menu.Handle();
    for (int i = 0; i < GetMenuItemCount(handle); ++i) {
      char text[64] = {};
      GetMenuStringA(handle, i, text, sizeof text, MF_BYPOSITION);
      seen.Texts.push_back(text);
      seen.Checked.push_back((GetMenuState(handle, i, MF_BYPOSITION) & MF_CHECKED) != 0);
    }
    // The columns have the commands 1 to 4 and "Show all" has 5. It is greyed as long as no column
    // is hidden.
    seen.AllGreyed = (GetMenuState(handle, 5, MF_BYCOMMAND) & MF_GRAYED) != 0;
    return seen.Answer;
  });
  seen.Answer = 2;
  Notify(SFTTREE_N_CLICKCORNER);
  EXPECT_EQ(seen.Texts,
            (std::vector<std::string>{"Name", "Size", "Kind", "Date", "", "Show all", "Refresh"}));
  EXPECT_TRUE(seen.AllGreyed);
  // Command 2 stands for the second column, "Size", which was shown and is therefore hidden now.
  EXPECT_EQ(Columns()[1].Width, 0);
  EXPECT_EQ(Columns()[1].Hidden & 1, 1);
  // A click within 200 ms of the menu's closing does nothing.
  Notify(SFTTREE_N_CLICKCORNER);
  EXPECT_EQ(seen.Runs, 1);
  // Waits past the 200 ms, so that this notification opens the menu again.
  Sleep(220);
  seen.Answer = 5;
  Notify(SFTTREE_N_CLICKCORNER);
  EXPECT_EQ(seen.Runs, 2);
  EXPECT_FALSE(seen.AllGreyed);
  EXPECT_FALSE(seen.Checked[1]);
  // The column comes back with a width of 10 and not with the 60 it was defined with.
  EXPECT_EQ(Columns()[1].Width, 10);
  EXPECT_EQ(Columns()[1].Hidden & 1, 0);
  NotifyStringTable(nullptr, 0);
  (void)tree;
}

TEST_F(TreeControlTest, ADragReportsWhetherTheRowMoved) {
  TTestTree* const tree = Make(nullptr, FourColumns(), 0, 4);
  tree->EnableDragAndDrop();
  PumpFor(30);
  // Gives the middle of the row's second cell in screen coordinates, which is what the mouse
  // helpers take.
  auto centre = [&](int row) {
    RECT cell{};
    SftTree_GetCellRect(Kit, row, 1, 1, &cell, 0);
    POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    ClientToScreen(Kit, &p);
    return p;
  };
  MoveMouseTo(centre(1));
  LeftButton(true);
  DragTo(Kit, centre(3));
  LeftButton(false);
  Sleep(GetDoubleClickTime() + 20);
  MoveMouseTo(centre(2));
  LeftButton(true);
  DragTo(Kit, centre(3));
  DragTo(Kit, centre(2));
  LeftButton(false);
  // The first drag goes from row 1 to 3. The second leaves row 2 for 3 but is released over 2
  // again, so it counts as not moved.
  EXPECT_EQ(tree->DragEnds, (std::vector<TTestTree::TCall>{{1, 3, "moved"}, {2, 2, "stayed"}}));
  EXPECT_EQ(SftTree_GetSetting(Kit, 413), 1);
}

// A virtual list whose selection the derived class keeps.
class TVirtualTree : public TTestTree {
public:
  using TTestTree::TTestTree;
  void OnControlSetup() override {
    // The base class builds the columns; Rows is empty here, so it adds no rows. The number of
    // rows is set after the switch to a virtual list.
    TTestTree::OnControlSetup();
    UseAsVirtualList(false, true, true);
    VL_SetNumItemNumber(50);
  }
  void VL_OnGetItem(int row, int focusColumn, tagCELL*, TString<char>* texts, tagROW*,
                    TString<char>* header, HBITMAP*, HBITMAP*) override {
    // The log entry's Column holds the focus column that the control asked with, which the paint
    // check further down reads.
    Requests.push_back({row, focusColumn, ""});
    texts[0] = TString<char>(row);
    if (row == 4) {
      *header = "four";
    }
  }
  bool VL_OnAtomicSelect(int row, bool select) override {
    // Answers true just for a real change: a row outside the list or one already in the wanted
    // state gives false.
    if (row < 0 || row >= 50 || Selected[row] == select) {
      return false;
    }
    Selected[row] = select;
    return true;
  }
  bool VL_OnSoloSelect(int row) override {
    // Clears the whole list before setting the one row, so nothing of an earlier selection
    // remains.
    for (bool& s : Selected) {
      s = false;
    }
    Selected[row] = true;
    return true;
  }
  bool VL_IsItemSelected(int row) const override { return row >= 0 && row < 50 && Selected[row]; }
  std::vector<TCall> Requests;
  bool Selected[50] = {};
};

TEST_F(TreeControlTest, AVirtualListSelectsThroughItsHooks) {
  // Make builds a TTestTree, so this tree is created by hand and Kit has to be set here for the
  // helpers.
  auto* const tree = new TVirtualTree(&Host, nullptr, FourColumns(), SFTTREE_STYLE_MULTISEL);
  ASSERT_TRUE(tree->Create());
  Kit = tree->GetHandle();
  EXPECT_EQ(SftTree_GetCount(Kit), 50);
  // Shift with no selected row: the caret row alone.
  for (bool& s : tree->Selected) {
    s = false;
  }
  SftTree_SetCaretIndex(Kit, 6);
  // The key is held down around the call because the control looks at the keyboard to tell that a
  // range is wanted.
  Key(VK_SHIFT, true);
  tree->OnSelectionChange(true);
  Key(VK_SHIFT, false);
  int selected = 0;
  for (bool s : tree->Selected) {
    selected += s;
  }
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(tree->Selected[6]);
  // The kit's own selection stays empty; the selected rows are known to the derived class alone.
  EXPECT_EQ(SftTree_GetSelectedCount(Kit), 0);
  // Shift from a selected row above: the range, nothing below.
  tree->Selected[20] = true;
  SftTree_SetCaretIndex(Kit, 9);
  Key(VK_SHIFT, true);
  tree->OnSelectionChange(true);
  Key(VK_SHIFT, false);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(tree->Selected[i], i >= 6 && i <= 9) << i;
  }

  // Rows other than the caret row are asked for with focus column -1.
  SetFocus(Kit);
  tree->Requests.clear();
  InvalidateRect(Kit, nullptr, FALSE);
  // Paints at once, so the requests for the visible rows are in the log when this returns.
  UpdateWindow(Kit);
  ASSERT_FALSE(tree->Requests.empty());
  for (TTestTree::TCall const& call : tree->Requests) {
    EXPECT_EQ(call.Column, call.Row == 9 ? tree->GetFocusColumn() : -1) << call.Row;
  }
  // Header texts: the row's number only with the kit's setting on.
  tagITEM* item = nullptr;
  tree->VL_GetItem(4, 3, &item);
  EXPECT_STREQ(item->RowHeaderText, "");
  SftTree_SetRowNumbers(Kit, 1);
  tree->VL_GetItem(4, 3, &item);
  // The second argument is the row: row 3, counted from 0, gets the number 4. For row 4 the hook
  // gives a header of its own, and "four" takes the place of the number.
  EXPECT_STREQ(item->RowHeaderText, "4");
  tree->VL_GetItem(4, 4, &item);
  EXPECT_STREQ(item->RowHeaderText, "four");
  EXPECT_STREQ(item->Texts[0], "4");
  // The hook sets no colours, and -1 is what the cell then holds.
  EXPECT_EQ(item->Cells[1].TextColor, -1);
}

} // namespace
