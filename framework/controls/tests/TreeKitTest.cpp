// The tree kit on its own: a kit window in a plain parent window that records
// the kit's notifications, driven through the kit's functions and through
// real input.
#include "framework/window/ControlKits.h"
#include "framework/window/tests/TestInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace UvelleTest;

// Google Test cases drive the kit along two paths: direct SftTree_ calls whose return values are
// checked, and synthesised mouse and key input whose effects come back as WM_COMMAND messages.
// ParentProc turns those messages into entries in the fixture's TParent, which it reaches through
// gParent, and the tests compare the recorded codes with the expected sequence. The fixture makes
// the parent window first; a test must then call MakeTree before the other helpers, since they
// work on the current Tree handle. Tests that need several clicks or drags clear the record
// between steps and wait out the double-click time. The last tests also look at screen pixels, the
// tooltip window and the mouse capture.
constexpr int kTreeId = 77;

// Shared between a test and ParentProc: the test sets the flags and Editor before it sends input,
// and the procedure appends to the vectors in order of arrival. Codes gets an entry for any
// notification from the tree, DragRows one more for those in the drag range.
struct TParent {
  std::vector<int> Codes;
  // Read at SFTTREE_N_BEGINDRAG alone, so changing it during a running drag has no effect on that
  // drag.
  bool AcceptDrag = false;
  std::vector<int> DragRows;
  // What the parent does when the edit ends: destroy the editor at once, as
  // a careless owner would.
  bool DestroyEditorOnEnd = false;
  HWND Editor = nullptr;
};

// A window procedure has no argument for the fixture, so it finds the current record here. While
// this is null, ParentProc passes WM_COMMAND on to DefWindowProcA.
TParent* gParent = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A control's WM_COMMAND carries its id in the low word of wParam, its code in the high word and
  // its window in lParam. The id test keeps commands from other controls out of the record.
  if (msg == WM_COMMAND && gParent && LOWORD(wParam) == kTreeId) {
    int const code = HIWORD(wParam);
    gParent->Codes.push_back(code);
    HWND const tree = reinterpret_cast<HWND>(lParam);
    // The range test relies on the drag codes being numbered without foreign codes between
    // BEGINDRAG and CANCELDRAG. A new code placed in that range would also be read as a drag and
    // add a row.
    if (code >= SFTTREE_N_BEGINDRAG && code <= SFTTREE_N_CANCELDRAG) {
      SFTTREE_DRAG* const drag = SftTree_GetDragInfo(tree);
      gParent->DragRows.push_back(drag->Row);
      if (code == SFTTREE_N_BEGINDRAG && gParent->AcceptDrag) {
        // The answer goes back through the kit's own drag record, so it has to be written before
        // this message returns.
        drag->Accept = 1;
      }
    }
    // Editor is cleared after the destruction so that a second QUITEDIT can't destroy a handle
    // that is already dead. The code itself was pushed to Codes above, whether or not an editor is
    // destroyed.
    if (code == SFTTREE_N_QUITEDIT && gParent->DestroyEditorOnEnd && gParent->Editor) {
      DestroyWindow(gParent->Editor);
      gParent->Editor = nullptr;
    }
    return 0;
  }
  return DefWindowProcA(window, msg, wParam, lParam);
}

// Owns the parent window and the record behind gParent. Tree names the window the helpers act on;
// it's a child of Window, so destroying the parent in TearDown destroys it too.
class TreeKitTest : public ::testing::Test {
protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "TreeKitTestParent";
    // The result is left unchecked because the class stays registered for the life of the process:
    // from the second test on this call fails and the first registration serves. A real failure
    // shows at the assertion on Window.
    RegisterClassA(&wc);
    gParent = &Parent;
    Window = CreateWindowExA(0, "TreeKitTestParent", "tree kit", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             100, 100, 420, 320, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(Window, nullptr);
  }
  void TearDown() override {
    ReleaseInput();
    DestroyWindow(Window);
    // Cleared after DestroyWindow, so notifications sent while the windows go down still find a
    // living record. Parent is a member of the fixture and dies with it, so the pointer must not
    // outlast the test.
    gParent = nullptr;
    PumpFor(20);
  }
  // Puts the new window in Tree without destroying an earlier one; a test that makes two has to
  // keep the first handle itself. For a WS_CHILD window the menu argument is the control id, which
  // is how kTreeId gets into the parent's WM_COMMAND.
  HWND MakeTree(DWORD style = 0) {
    Tree = CreateWindowExA(0, kTreeKitClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, 0, 0,
                           400, 280, Window, reinterpret_cast<HMENU>(kTreeId),
                           GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(Tree, nullptr);
    return Tree;
  }
  // Three columns of 100 pixels: "Name", "Size", "Kind".
  void AddColumns(int count = 3) {
    // Room for four columns, so count must not exceed 4. The records are zeroed first, which
    // leaves the fields not set below, such as Hidden, at 0.
    SFTTREE_COLUMN columns[4]{};
    char const* const titles[] = {"Name", "Size", "Kind", "Date"};
    for (int i = 0; i < count; ++i) {
      columns[i].Width = 100;
      columns[i].Title = titles[i];
      columns[i].Position = i;
    }
    ASSERT_EQ(SftTree_SetColumns(Tree, count, columns), 0);
  }
  // Selects the text column in the kit and leaves it selected, so later text calls in the same
  // test work on this column until it is set again.
  std::string Text(int row, int column) {
    EXPECT_EQ(SftTree_SetTextColumn(Tree, column), 0);
    int const length = SftTree_GetTextLength(Tree, row);
    // One byte more than the length for the terminating zero. A length of 0 or the -1 of a refused
    // row gives a buffer of one zero byte, which reads as an empty string.
    std::vector<char> buffer(length > 0 ? length + 1 : 1);
    SftTree_GetText(Tree, row, buffer.data());
    return buffer.data();
  }
  // The centre of a cell in screen coordinates.
  POINT CellPoint(int row, int column, int dx = 0) {
    RECT cell{};
    // A hidden row or column has no rectangle and makes this expectation fail. Otherwise dx moves
    // the point sideways from the centre: a cell from 100 to 200 with dx 20 gives x = 170, before
    // the change to screen coordinates that the mouse helpers take.
    EXPECT_EQ(SftTree_GetCellRect(Tree, row, column, 1, &cell, 0), 1);
    POINT p{(cell.left + cell.right) / 2 + dx, (cell.top + cell.bottom) / 2};
    ClientToScreen(Tree, &p);
    return p;
  }
  void Click(POINT p) {
    MoveMouseTo(p);
    LeftButton(true);
    LeftButton(false);
  }
  int CountOf(int code) const {
    int n = 0;
    for (int c : Parent.Codes) {
      n += c == code;
    }
    return n;
  }
  TParent Parent;
  HWND Window = nullptr;
  HWND Tree = nullptr;
};

TEST_F(TreeKitTest, RowsKeepTextsDataAndLevelsUntilAllGoTogether) {
  MakeTree();
  AddColumns();
  EXPECT_EQ(SftTree_GetCount(Tree), 0);
  EXPECT_EQ(SftTree_GetCaretIndex(Tree), -1);
  char const* const names[] = {"alpha", "beta", "gamma"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SftTree_AddString(Tree, names[i]), i);
    // The data become 1000, 1001, 1000, so a search for 1001 has exactly one match, in row 1.
    SftTree_SetItemData(Tree, i, 1000 + i % 2);
  }
  EXPECT_EQ(SftTree_GetCount(Tree), 3);
  EXPECT_EQ(SftTree_GetItemData(Tree, 2), 1000);
  EXPECT_EQ(SftTree_FindItemData(Tree, 0, 1001), 1);
  // The search runs from the start row to the end and does not wrap: from row 2 the match in row 1
  // is not found.
  EXPECT_EQ(SftTree_FindItemData(Tree, 2, 1001), -1);
  // The text column chooses the cell of the text operations.
  ASSERT_EQ(SftTree_SetTextColumn(Tree, 2), 0);
  EXPECT_EQ(SftTree_GetTextLength(Tree, 1), 0);
  EXPECT_EQ(SftTree_SetText(Tree, 1, "folder"), 0);
  EXPECT_EQ(Text(1, 2), "folder");
  EXPECT_EQ(Text(1, 0), "beta");
  EXPECT_EQ(SftTree_SetTextColumn(Tree, 3), -1);
  EXPECT_EQ(SftTree_GetTextLength(Tree, 3), -1);
  EXPECT_EQ(SftTree_SetText(Tree, -1, "x"), -1);
  // Item data is 32 bits on every target.
  SftTree_SetItemData(Tree, 0, LONG(0x80000001u));
  EXPECT_EQ(SftTree_GetItemData(Tree, 0), LONG(0x80000001u));

  struct TDeleted {
    std::vector<std::pair<int, LONG>> Rows;
  } deleted;
  // The unary plus turns the captureless lambda into a plain function pointer, which the cast
  // needs. The second field comes back as the callback's context argument, so the lambda needs no
  // capture to reach deleted.
  SFTTREE_CALLBACK callback{reinterpret_cast<void*>(+[](void* context, int row, LONG data) {
                              static_cast<TDeleted*>(context)->Rows.push_back({row, data});
                            }),
                            &deleted};
  SftTree_SetDeleteCallback(Tree, &callback);
  SftTree_SetCaretIndex(Tree, 2);
  EXPECT_EQ(SftTree_DeleteAll(Tree), 0);
  EXPECT_EQ(SftTree_GetCount(Tree), 0);
  EXPECT_EQ(SftTree_GetCaretIndex(Tree), -1);
  ASSERT_EQ(deleted.Rows.size(), 3u);
  // The second call names row 1, not the 0 it would have if the rows closed up after the first one
  // was reported.
  EXPECT_EQ(deleted.Rows[1], (std::pair<int, LONG>{1, 1001}));
  // A window that is no kit window is refused.
  EXPECT_EQ(SftTree_GetCount(Window), -1);
  EXPECT_EQ(SftTree_AddString(nullptr, "x"), -1);
}

TEST_F(TreeKitTest, SingleAndMultipleSelectionAnswerWhatWasSelected) {
  MakeTree();
  for (int i = 0; i < 5; ++i) {
    SftTree_AddString(Tree, "row");
  }
  EXPECT_EQ(SftTree_GetSelection(Tree), -1);
  EXPECT_EQ(SftTree_SetSelection(Tree, 3), 3);
  EXPECT_EQ(SftTree_GetSelection(Tree), 3);
  EXPECT_EQ(SftTree_SetSelection(Tree, -1), -1);
  EXPECT_EQ(SftTree_GetSelection(Tree), -1);

  // MakeTree overwrites Tree, so the first window's handle is kept here to destroy it at the end.
  HWND const single = Tree;
  MakeTree(SFTTREE_STYLE_MULTISEL);
  for (int i = 0; i < 5; ++i) {
    SftTree_AddString(Tree, "row");
  }
  SftTree_SetSelected(Tree, 1, 1);
  SftTree_SetSelected(Tree, 4, 1);
  EXPECT_EQ(SftTree_GetSelectedCount(Tree), 2);
  EXPECT_TRUE(SftTree_IsSelected(Tree, 4));
  EXPECT_FALSE(SftTree_IsSelected(Tree, 2));
  LONG rows[5] = {};
  EXPECT_EQ(SftTree_GetSelectedRows(Tree, 5, rows), 2);
  EXPECT_EQ(rows[0], 1);
  EXPECT_EQ(rows[1], 4);
  // The array size caps the answer: two rows are selected, but with room for one the call returns
  // 1.
  EXPECT_EQ(SftTree_GetSelectedRows(Tree, 1, rows), 1);
  // Row -1 stands for all rows here, whereas a row past the end, such as 9 below, is refused.
  SftTree_SetSelected(Tree, -1, 1);
  EXPECT_EQ(SftTree_GetSelectedCount(Tree), 5);
  SftTree_SetSelected(Tree, -1, 0);
  EXPECT_EQ(SftTree_GetSelectedCount(Tree), 0);
  EXPECT_EQ(SftTree_SetSelected(Tree, 9, 1), -1);
  DestroyWindow(single);
}

TEST_F(TreeKitTest, ColumnRecordsAreCopiedAndNumberedByDisplayPosition) {
  MakeTree();
  SFTTREE_COLUMN columns[3]{};
  char title[3][8] = {"First", "Second", "Third"};
  // Columns 1 and 2 share position 0 and come before column 0 at 2. The display order is therefore
  // 1, 2, 0, and the kit's new numbers are 2 for column 0, 0 for column 1 and 1 for column 2.
  int const positions[] = {2, 0, 0};
  for (int i = 0; i < 3; ++i) {
    columns[i].Width = 80;
    columns[i].Title = title[i];
    columns[i].Position = positions[i];
  }
  ASSERT_EQ(SftTree_SetColumns(Tree, 3, columns), 0);
  // The titles are the kit's own copies.
  std::strcpy(title[0], "Gone");
  SFTTREE_COLUMN const* kit = nullptr;
  ASSERT_EQ(SftTree_GetColumns(Tree, &kit), 3);
  EXPECT_STREQ(kit[0].Title, "First");
  EXPECT_NE(kit[0].Title, title[0]);
  // Equal positions keep the columns' order; the kit numbers them afresh.
  EXPECT_EQ(SftTree_GetColumnAt(Tree, 0), 1);
  EXPECT_EQ(SftTree_GetColumnAt(Tree, 1), 2);
  EXPECT_EQ(SftTree_GetColumnAt(Tree, 2), 0);
  EXPECT_EQ(SftTree_GetDisplayPosition(Tree, 0), 2);
  EXPECT_EQ(SftTree_GetLastPosition(Tree), 2);
  EXPECT_EQ(SftTree_GetColumnAt(Tree, 3), -1);
  // Handing the kit its own records back keeps their titles.
  std::vector<SFTTREE_COLUMN> copy(kit, kit + 3);
  copy[1].Width = 0;
  // The titles in copy point into the kit's own strings, so the kit has to take them over before
  // it lets go of the records being replaced.
  ASSERT_EQ(SftTree_SetColumns(Tree, 3, copy.data()), 0);
  ASSERT_EQ(SftTree_GetColumns(Tree, &kit), 3);
  EXPECT_STREQ(kit[1].Title, "Second");
  SftTree_AddString(Tree, "row");
  RECT cell{};
  // A column of width 0 has no cell rectangle, which the call reports by returning 0.
  EXPECT_EQ(SftTree_GetCellRect(Tree, 0, 1, 1, &cell, 0), 0);
  ASSERT_EQ(SftTree_GetCellRect(Tree, 0, 2, 1, &cell, 0), 1);
  EXPECT_EQ(cell.right - cell.left, 80);
  // The hidden bit hides a column of any width.
  copy[1].Width = 80;
  copy[2].Hidden = 1;
  SftTree_SetColumns(Tree, 3, copy.data());
  EXPECT_EQ(SftTree_GetCellRect(Tree, 0, 2, 1, &cell, 0), 0);
  EXPECT_EQ(SftTree_GetCellRect(Tree, 0, 1, 1, &cell, 0), 1);
}

TEST_F(TreeKitTest, CollapsingARowHidesItsDescendantsAndTakesTheCaretUp) {
  MakeTree();
  AddColumns();
  // A row's descendants are the rows after it with a deeper level, up to the first that is no
  // deeper. Row 0 thus has rows 1 to 3, row 1 has row 2, and rows 2, 3 and 4 have none.
  int const levels[] = {0, 1, 2, 1, 0};
  for (int i = 0; i < 5; ++i) {
    SftTree_AddString(Tree, "row");
    SftTree_SetItemLevel(Tree, i, levels[i]);
  }
  EXPECT_TRUE(SftTree_HasChildren(Tree, 0, 0));
  EXPECT_TRUE(SftTree_HasChildren(Tree, 1, 0));
  EXPECT_FALSE(SftTree_HasChildren(Tree, 2, 0));
  EXPECT_FALSE(SftTree_HasChildren(Tree, 4, 0));
  EXPECT_TRUE(SftTree_IsExpanded(Tree, 0));
  SftTree_SetCaretIndex(Tree, 2);
  RECT cell{};
  ASSERT_EQ(SftTree_GetCellRect(Tree, 4, 0, 1, &cell, 0), 1);
  // The row height is measured rather than assumed. Collapsing row 1 hides just row 2, so row 4
  // has to move up by exactly this much.
  int const rowH = cell.bottom - cell.top;
  int const lastTop = cell.top;
  SftTree_Expand(Tree, 1, 0, 0);
  EXPECT_FALSE(SftTree_IsExpanded(Tree, 1));
  EXPECT_EQ(SftTree_GetCellRect(Tree, 2, 0, 1, &cell, 0), 0);
  EXPECT_EQ(SftTree_GetCaretIndex(Tree), 1);
  ASSERT_EQ(SftTree_GetCellRect(Tree, 4, 0, 1, &cell, 0), 1);
  EXPECT_EQ(cell.top, lastTop - rowH);
  // Collapsing the root hides every row under it; expanding it again shows
  // the collapsed child collapsed.
  SftTree_Expand(Tree, 0, 0, 0);
  EXPECT_EQ(SftTree_GetCellRect(Tree, 3, 0, 1, &cell, 0), 0);
  SftTree_Expand(Tree, 0, 1, 0);
  EXPECT_EQ(SftTree_GetCellRect(Tree, 3, 0, 1, &cell, 0), 1);
  EXPECT_EQ(SftTree_GetCellRect(Tree, 2, 0, 1, &cell, 0), 0);
  EXPECT_EQ(SftTree_Expand(Tree, 7, 1, 0), -1);
}

// Pumps once more after the windows are gone, so that messages still under way from the
// synthesised input are handled before the next test starts.
class TreeKitInputTest : public TreeKitTest {
protected:
  void TearDown() override {
    TreeKitTest::TearDown();
    PumpFor(30);
  }
};

TEST_F(TreeKitInputTest, ClicksTellTheParentWhatWasHit) {
  MakeTree();
  AddColumns();
  SftTree_ShowButtons(Tree, 1);
  SftTree_ShowTreeLines(Tree, 1);
  SftTree_AddString(Tree, "parent");
  SftTree_AddString(Tree, "child");
  SftTree_SetItemLevel(Tree, 1, 1);
  PumpFor(30);

  struct TCase {
    char const* What;
    int Row;
    int Column;
    int Dx; // from the cell's centre
    std::vector<int> Codes;
  };
  RECT cell{};
  SftTree_GetCellRect(Tree, 0, 0, 1, &cell, 0);
  // The offset from the cell's centre to a point half an indent from its left edge. If the indent
  // were 16, a cell from 0 to 100 would give 0 + 8 - 50 = -42, and CellPoint would land at 8. In
  // row 0 that hits the button, in the deeper row 1 the tree line.
  int const toButton = cell.left + SFTTREE_INDENT / 2 - (cell.left + cell.right) / 2;
  // The order matters, as each case starts from the state the last one left. The second click
  // finds row 0 selected, so SELCHANGE is missing and CLICKAGAIN appears. The button click moves
  // the caret to row 0 but leaves row 1 selected.
  TCase const cases[] = {
      {"a cell", 0, 1, 0, {SFTTREE_N_SELCHANGE, SFTTREE_N_CLICKITEM, SFTTREE_N_CLICKCELL}},
      {"the same cell again",
       0,
       1,
       0,
       {SFTTREE_N_CLICKITEM, SFTTREE_N_CLICKCELL, SFTTREE_N_CLICKAGAIN}},
      {"a label",
       1,
       0,
       20,
       {SFTTREE_N_SELCHANGE, SFTTREE_N_CLICKLABEL, SFTTREE_N_CLICKITEM, SFTTREE_N_CLICKCELL}},
      {"an expand button", 0, 0, toButton, {SFTTREE_N_CLICKBUTTON}},
      // Row 1 is selected already.
      {"a tree line", 1, 0, toButton, {SFTTREE_N_CLICKTREELINE}},
  };
  for (TCase const& c : cases) {
    Parent.Codes.clear();
    Click(CellPoint(c.Row, c.Column, c.Dx));
    PumpFor(30);
    EXPECT_EQ(Parent.Codes, c.Codes) << c.What;
    EXPECT_EQ(SftTree_GetCaretIndex(Tree), c.Row) << c.What;
    EXPECT_EQ(SftTree_GetCaretColumn(Tree), c.Column) << c.What;
    // Clicks slower than a double click.
    Sleep(GetDoubleClickTime() + 20);
  }
  // The title and the corner.
  Parent.Codes.clear();
  SftTree_ShowCornerPicture(Tree, 1);
  RECT corner{};
  SftTree_GetCornerRect(Tree, &corner);
  // With columns of 100 pixels, 150 past the corner is the middle of column 1. The last case left
  // the caret in column 0, so the check below sees a real change.
  POINT p{corner.right + 150, corner.bottom / 2};
  ClientToScreen(Tree, &p);
  Click(p);
  EXPECT_EQ(SftTree_GetCaretColumn(Tree), 1);
  p = {corner.right / 2, corner.bottom / 2};
  ClientToScreen(Tree, &p);
  Click(p);
  EXPECT_EQ(Parent.Codes, (std::vector<int>{SFTTREE_N_CLICKTITLE, SFTTREE_N_CLICKCORNER}));
}

TEST_F(TreeKitInputTest, KeysMoveTheCaretAndTheSelectionAndAskForExpansion) {
  MakeTree(SFTTREE_STYLE_MULTISEL);
  AddColumns();
  for (int i = 0; i < 4; ++i) {
    SftTree_AddString(Tree, "row");
  }
  // Makes row 3 a child of row 2, which gives the number-pad keys below an expanded row to act on.
  SftTree_SetItemLevel(Tree, 3, 1);
  SetFocus(Tree);
  SftTree_SetCaretIndex(Tree, 0);
  Key(VK_DOWN, true);
  Key(VK_DOWN, false);
  EXPECT_EQ(SftTree_GetCaretIndex(Tree), 1);
  EXPECT_EQ(SftTree_GetSelectedCount(Tree), 1);
  Key(VK_SHIFT, true);
  Key(VK_DOWN, true);
  Key(VK_DOWN, false);
  Key(VK_SHIFT, false);
  EXPECT_EQ(SftTree_GetSelectedCount(Tree), 2);
  // One for the plain Down, which selects row 1, and one for Shift+Down, which extends the
  // selection to rows 1 and 2.
  EXPECT_EQ(CountOf(SFTTREE_N_SELCHANGEKEY), 2);
  // Ctrl moves the caret alone.
  Key(VK_CONTROL, true);
  Key(VK_UP, true);
  Key(VK_UP, false);
  Key(VK_CONTROL, false);
  EXPECT_EQ(SftTree_GetCaretIndex(Tree), 1);
  EXPECT_EQ(SftTree_GetSelectedCount(Tree), 2);
  // The number-pad minus asks the parent to collapse an expanded row.
  SftTree_SetCaretIndex(Tree, 2);
  Key(VK_SUBTRACT, true);
  Key(VK_SUBTRACT, false);
  // ParentProc records the request but collapses nothing, so row 2 is still expanded when plus
  // arrives. There is nothing to expand, and the count stays at 1.
  Key(VK_ADD, true);
  Key(VK_ADD, false);
  EXPECT_EQ(CountOf(SFTTREE_N_EXPANDKEY), 1);
}

TEST_F(TreeKitInputTest, AnEditorChildEndsWithValidateThenQuitOrQuitAlone) {
  MakeTree();
  AddColumns();
  SftTree_AddString(Tree, "row");
  struct TCase {
    WORD Key;
    std::vector<int> Codes;
  } const cases[] = {
      {VK_RETURN, {SFTTREE_N_VALIDATEEDIT, SFTTREE_N_QUITEDIT}},
      {VK_ESCAPE, {SFTTREE_N_QUITEDIT}},
  };
  for (TCase const& c : cases) {
    Parent.Codes.clear();
    // The editor is a child of the tree, not of the parent window; that is how the kit comes to
    // watch its keys and focus.
    HWND const editor = CreateWindowExA(0, "EDIT", "text", WS_CHILD | WS_VISIBLE, 0, 20, 100, 20,
                                        Tree, nullptr, GetModuleHandleA(nullptr), nullptr);
    // The owner destroys the editor when it hears of the end; the kit tells
    // it after the key's message, so the editor is not inside a message then.
    Parent.DestroyEditorOnEnd = true;
    Parent.Editor = editor;
    Pump();
    SetFocus(editor);
    Key(c.Key, true);
    Key(c.Key, false);
    PumpFor(30);
    EXPECT_EQ(Parent.Codes, c.Codes);
    // ParentProc destroyed the window on QUITEDIT, so a dead handle shows that the owner may do
    // this from inside the notification.
    EXPECT_FALSE(IsWindow(editor));
  }
  // Losing the focus takes the text.
  Parent.Codes.clear();
  // The editor has to survive its end this time, so that the focus can be moved through it again.
  // The test destroys it itself afterwards.
  Parent.DestroyEditorOnEnd = false;
  HWND const editor = CreateWindowExA(0, "EDIT", "text", WS_CHILD | WS_VISIBLE, 0, 20, 100, 20,
                                      Tree, nullptr, GetModuleHandleA(nullptr), nullptr);
  Pump();
  SetFocus(editor);
  SetFocus(Tree);
  PumpFor(30);
  EXPECT_EQ(Parent.Codes, (std::vector<int>{SFTTREE_N_VALIDATEEDIT, SFTTREE_N_QUITEDIT}));
  // Ended once: another focus change tells nothing more.
  SetFocus(editor);
  SetFocus(Tree);
  PumpFor(30);
  EXPECT_EQ(Parent.Codes.size(), 2u);
  DestroyWindow(editor);
}

TEST_F(TreeKitInputTest, ADragReportsItsRowsAndEndsAsDropOrCancel) {
  MakeTree(SFTTREE_STYLE_DRAG);
  AddColumns();
  for (int i = 0; i < 4; ++i) {
    SftTree_AddString(Tree, "row");
  }
  PumpFor(30);
  // Refused: no drag goes on.
  Parent.AcceptDrag = false;
  MoveMouseTo(CellPoint(0, 1));
  LeftButton(true);
  DragTo(Tree, CellPoint(2, 1));
  LeftButton(false);
  // The press selects and clicks as usual, and BEGINDRAG is the last code: without Accept, neither
  // the remaining move nor the release reports anything.
  EXPECT_EQ(Parent.Codes, (std::vector<int>{SFTTREE_N_SELCHANGE, SFTTREE_N_CLICKITEM,
                                            SFTTREE_N_CLICKCELL, SFTTREE_N_BEGINDRAG}));
  // Accepted: moves report the target, the drop its row.
  Sleep(GetDoubleClickTime() + 20);
  Parent.Codes.clear();
  Parent.DragRows.clear();
  Parent.AcceptDrag = true;
  MoveMouseTo(CellPoint(1, 1));
  LeftButton(true);
  // A short move inside row 1 starts the drag there, and the next goes straight to row 3. DragRows
  // is then 1 for the start, 3 for at least one move and 3 for the drop, hence the minimum of
  // three entries.
  DragTo(Tree, CellPoint(1, 1, 20));
  DragTo(Tree, CellPoint(3, 1));
  LeftButton(false);
  // The start names the dragged row; every move after it and the drop the
  // target (the display may echo a move).
  ASSERT_GE(Parent.DragRows.size(), 3u);
  EXPECT_EQ(Parent.DragRows.front(), 1);
  for (size_t i = 1; i < Parent.DragRows.size(); ++i) {
    EXPECT_EQ(Parent.DragRows[i], 3) << i;
  }
  EXPECT_EQ(CountOf(SFTTREE_N_ENDDRAG), 1);
  EXPECT_EQ(CountOf(SFTTREE_N_CANCELDRAG), 0);
  // Escape cancels.
  Sleep(GetDoubleClickTime() + 20);
  Parent.Codes.clear();
  MoveMouseTo(CellPoint(0, 1));
  LeftButton(true);
  DragTo(Tree, CellPoint(2, 1));
  Key(VK_ESCAPE, true);
  Key(VK_ESCAPE, false);
  // The button is still down when Escape ends the drag. This release must not be reported as a
  // drop as well, which the ENDDRAG count of 0 checks.
  LeftButton(false);
  EXPECT_EQ(CountOf(SFTTREE_N_CANCELDRAG), 1);
  EXPECT_EQ(CountOf(SFTTREE_N_ENDDRAG), 0);
}

TEST_F(TreeKitTest, TheSelectionAndTheCaretCellArePaintedInTheirColours) {
  MakeTree();
  AddColumns();
  SftTree_ShowGridLines(Tree, 1);
  for (int i = 0; i < 3; ++i) {
    SftTree_AddString(Tree, "");
  }
  SFTTREE_COLORS colors{};
  // The current colours are read first so that those not changed below keep their values;
  // WindowBack is compared with the screen later.
  SftTree_GetColors(Tree, &colors);
  // Both selection colours get the same value, so the result does not depend on whether the tree
  // has the focus.
  colors.SelectionBack = colors.SelectionBackNoFocus = RGB(0, 0, 200);
  colors.CaretFrame = RGB(255, 0, 0);
  colors.VerticalGrid = RGB(0, 160, 0);
  ASSERT_EQ(SftTree_SetColors(Tree, &colors), 0);
  SftTree_SetSelection(Tree, 1);
  SftTree_SetCaretIndex(Tree, 2);
  SftTree_SetCaretColumn(Tree, 1);
  SftTree_SetCellColors(Tree, 0, 2, -1, RGB(250, 250, 0));
  UpdateWindow(Tree);
  PumpFor(30);
  RECT cell{};
  SftTree_GetCellRect(Tree, 1, 1, 1, &cell, 0);
  EXPECT_EQ(ScreenPixel(Tree, cell.left + 20, cell.top + 4), RGB(0, 0, 200));
  SftTree_GetCellRect(Tree, 2, 1, 1, &cell, 0);
  // The top pixel line of the caret cell shows the frame, and 4 pixels lower the plain background,
  // since the selection is on row 1 and not on the caret's row.
  EXPECT_EQ(ScreenPixel(Tree, cell.left + 20, cell.top), RGB(255, 0, 0));
  EXPECT_EQ(ScreenPixel(Tree, cell.left + 20, cell.top + 4), colors.WindowBack);
  SftTree_GetCellRect(Tree, 0, 2, 1, &cell, 0);
  EXPECT_EQ(ScreenPixel(Tree, cell.left + 20, cell.top + 4), RGB(250, 250, 0));
  // The right edge of a RECT lies outside it, so right - 1 is the cell's last pixel column. The
  // grid line is drawn there even over a cell with its own colour.
  EXPECT_EQ(ScreenPixel(Tree, cell.right - 1, cell.top + 4), RGB(0, 160, 0));
}

TEST_F(TreeKitTest, AVirtualListAsksForTheRowsItShows) {
  MakeTree();
  AddColumns(2);
  // Holds the answer to a request, because the kit gets pointers into it and reads them after the
  // callback has returned. There is one set of buffers, so each request overwrites the previous
  // row's answer.
  struct TList {
    std::vector<int> Asked;
    SFTTREE_ITEM Item{};
    SFTTREE_CELL Cells[2]{};
    SFTTREE_ROW Row{};
    char const* Texts[2] = {"", ""};
    std::string Header;
  } list;
  SFTTREE_VIRTUAL record{};
  record.Version = 400;
  record.Context = &list;
  record.Request = [](void* context, int columns, int row, SFTTREE_ITEM** item) {
    auto* const l = static_cast<TList*>(context);
    l->Asked.push_back(row);
    EXPECT_EQ(columns, 2);
    l->Item = SFTTREE_ITEM{};
    for (SFTTREE_CELL& c : l->Cells) {
      c = SFTTREE_CELL{-1, -1, -1, -1, nullptr, {}};
    }
    l->Row = SFTTREE_ROW{-1, -1, -1, -1, nullptr, {}};
    l->Texts[0] = row == 1 ? "second" : "other";
    l->Header = row == 2 ? "H" : "";
    l->Item.Row = &l->Row;
    l->Item.Cells = l->Cells;
    l->Item.Texts = l->Texts;
    // Taken after Header is assigned, since an assignment can move the string's buffer.
    l->Item.RowHeaderText = l->Header.c_str();
    *item = &l->Item;
    return 0;
  };
  ASSERT_EQ(SftTree_SetVirtual(Tree, &record), 0);
  // Stored rows have no place in a virtual list.
  EXPECT_EQ(SftTree_AddString(Tree, "x"), -1);
  ASSERT_EQ(SftTree_SetVirtualCount(Tree, 100000, 100000, 0), 0);
  EXPECT_EQ(SftTree_GetCount(Tree), 100000);
  UpdateWindow(Tree);
  ASSERT_FALSE(list.Asked.empty());
  // Only the rows on the screen.
  for (int row : list.Asked) {
    // The window is 280 pixels high, so 30 rows would fit only if they were under 10 pixels each.
    // Asking for all 100000 rows would fail here at once.
    EXPECT_LT(row, 30);
  }
  char text[SFTTREE_TOOLTIP_SIZE];
  POINT p = CellPoint(1, 0);
  // CellPoint answers in screen coordinates, but the tooltip query takes client ones.
  ScreenToClient(Tree, &p);
  EXPECT_EQ(SftTree_GetToolTip(Tree, p.x, p.y, text, sizeof text), SFTTREE_TIP_ROW);
  EXPECT_STREQ(text, "second");
  // Selection works by row number even for a row the list has not been asked to show. Shrinking
  // the list to 10 rows then drops it, as row 99999 no longer exists.
  SftTree_SetSelected(Tree, 99999, 1);
  EXPECT_TRUE(SftTree_IsSelected(Tree, 99999));
  EXPECT_EQ(SftTree_SetVirtualCount(Tree, 10, 10, 0), 0);
  EXPECT_EQ(SftTree_GetSelectedCount(Tree), 0);
  // The list goes with this test: the window goes first.
  DestroyWindow(Tree);
}

} // namespace

namespace {

// The kit's hover tooltip window, shown or hidden, if one was made.
HWND TipWindow() {
  return FindWindowA("QzFlexTreeTip", nullptr);
}

// A hidden tip counts as not showing, even if the window still holds the expected text from an
// earlier place.
bool TipShows(char const* text) {
  HWND const tip = TipWindow();
  if (tip == nullptr || !IsWindowVisible(tip)) {
    return false;
  }
  char shown[SFTTREE_TOOLTIP_SIZE] = {};
  GetWindowTextA(tip, shown, sizeof shown);
  return std::strcmp(shown, text) == 0;
}

bool TipHidden() {
  return TipWindow() == nullptr || !IsWindowVisible(TipWindow());
}

} // namespace

TEST_F(TreeKitInputTest, ThePointerRestingOnAPlaceShowsItsTooltip) {
  MakeTree();
  AddColumns();
  SftTree_AddString(Tree, "alpha");
  SftTree_AddString(Tree, "beta");
  struct TOwner {
    bool Blank = false;
  } owner;
  SFTTREE_CALLBACK callback{
      reinterpret_cast<void*>(+[](void* context, char* text, int kind, int row, int column, int*) {
        if (static_cast<TOwner*>(context)->Blank) {
          std::strcpy(text, " ");
        } else if (kind == SFTTREE_TIP_TITLE) {
          // For a title, the buffer arrives holding the title text, so appending gives "Size tip".
          // The row branch overwrites whatever is there.
          std::strcat(text, " tip");
        } else {
          std::sprintf(text, "row %d column %d", row, column);
        }
      }),
      &owner};
  SftTree_SetToolTipCallback(Tree, &callback);
  // Off, nothing shows however long the pointer rests.
  MoveMouseTo(CellPoint(1, 0));
  PumpFor(150);
  EXPECT_TRUE(TipHidden());

  // With a delay of 40 milliseconds, a wait of 150 is long enough for a tip to have come, which
  // the checks for no tip need. The checks for a tip poll instead, for up to 1000.
  SftTree_SetToolTips(Tree, 1, 40);
  RECT title{};
  SftTree_GetCellRect(Tree, 0, 1, 1, &title, 0);
  // Row 0's cell supplies only the horizontal place of column 1; y = 4 lies in the title row above
  // it.
  POINT p{title.left + 30, 4};
  ClientToScreen(Tree, &p);
  MoveMouseTo(p);
  EXPECT_TRUE(PumpUntil([] { return TipShows("Size tip"); }, 1000));
  // Another place: the tip goes and the new one comes after the delay.
  MoveMouseTo(CellPoint(1, 2));
  EXPECT_TRUE(PumpUntil([] { return TipShows("row 1 column 2"); }, 1000));
  // A press takes it away.
  LeftButton(true);
  LeftButton(false);
  EXPECT_TRUE(TipHidden());
  // Leaving the window takes it away.
  MoveMouseTo(CellPoint(0, 0));
  EXPECT_TRUE(PumpUntil([] { return TipShows("row 0 column 0"); }, 1000));
  RECT window{};
  GetWindowRect(Window, &window);
  MoveMouseTo(POINT{window.right + 40, window.bottom + 40});
  EXPECT_TRUE(PumpUntil(TipHidden, 1000));
  // After a press on a row (choosing it), the tip that comes back still goes
  // with the pointer.
  POINT const row = CellPoint(0, 1);
  MoveMouseTo(row);
  LeftButton(true);
  LeftButton(false);
  MoveMouseTo(POINT{row.x + 3, row.y});
  EXPECT_TRUE(PumpUntil([] { return TipShows("row 0 column 1"); }, 1000));
  MoveMouseTo(POINT{window.right + 40, window.top - 20});
  EXPECT_TRUE(PumpUntil(TipHidden, 1000));
  // A blank answer shows no tip.
  owner.Blank = true;
  MoveMouseTo(CellPoint(1, 1));
  PumpFor(150);
  EXPECT_TRUE(TipHidden());
}

TEST_F(TreeKitInputTest, DraggingATitleBorderSizesItsColumn) {
  MakeTree();
  AddColumns();
  SftTree_AddString(Tree, "alpha");
  PumpFor(30);
  // Gives a point in the title row beside a column's right border. With dx -1 it is the last pixel
  // inside the column, with 1 just past it; the test grips the border from both sides, and either
  // sizes the column to its left.
  auto edge = [&](int column, int dx) {
    RECT cell{};
    SftTree_GetCellRect(Tree, 0, column, 1, &cell, 0);
    POINT p{cell.right + dx, 5};
    ClientToScreen(Tree, &p);
    return p;
  };
  auto width = [&](int column) {
    SFTTREE_COLUMN const* columns = nullptr;
    SftTree_GetColumns(Tree, &columns);
    return columns[column].Width;
  };
  RECT before{};
  SftTree_GetCellRect(Tree, 0, 2, 1, &before, 0);
  // Wider by the drag; the columns right of it move along.
  POINT const from = edge(1, -1);
  MoveMouseTo(from);
  LeftButton(true);
  // The capture keeps the mouse messages coming to the tree when the pointer leaves the border or
  // the window. It has to be gone again after the release.
  EXPECT_EQ(GetCapture(), Tree);
  DragTo(Tree, POINT{from.x + 40, from.y});
  LeftButton(false);
  EXPECT_EQ(width(1), 140);
  EXPECT_EQ(width(0), 100);
  RECT after{};
  SftTree_GetCellRect(Tree, 0, 2, 1, &after, 0);
  EXPECT_EQ(after.left, before.left + 40);
  EXPECT_NE(GetCapture(), Tree);
  // Never narrower than a grip's room, never hidden by a drag.
  Sleep(GetDoubleClickTime() + 20);
  POINT const first = edge(0, 1);
  MoveMouseTo(first);
  LeftButton(true);
  // Taken literally, the drag would leave a width of 100 - 300 = -200. The kit stops at a small
  // positive width, since at 0 the column would be hidden.
  DragTo(Tree, POINT{first.x - 300, first.y});
  LeftButton(false);
  EXPECT_GT(width(0), 0);
  EXPECT_LT(width(0), 20);
  // A press on a border is no title click.
  EXPECT_EQ(CountOf(SFTTREE_N_CLICKTITLE), 0);
}
