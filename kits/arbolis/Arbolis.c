/* The tree-control kit's functions: registration of "QzFlexTree" and what
   the framework asks of a kit window. Every function refuses a window that
   is no kit window with -1 (or 0, null). */
#include "Tree.h"

#include "KitClass.h"
#include "KitTip.h"

/* Declares tree for the rest of the function and returns fail when the window has none. It expands
   to a declaration and a whole if statement, so it goes at the start of a function body and takes
   no semicolon. */
#define TREE_OR(fail)                                                                              \
  Tree* tree = TreeOf(window);                                                                     \
  if (tree == NULL) {                                                                              \
    return fail;                                                                                   \
  }

/* The result speaks for the tree class alone; that of the tip class is not passed on. */
int SftTree_RegisterApp(HINSTANCE instance) {
  int const tree =
      KitRegisterClass(instance, TREE_CLASS, TreeProc, CS_DBLCLKS, sizeof(Tree*), NULL);
  KitRegisterTipClass(instance, TIP_CLASS);
  return tree;
}

int SftTree_UnregisterApp(HINSTANCE instance) {
  KitUnregisterClass(instance, TIP_CLASS);
  return KitUnregisterClass(instance, TREE_CLASS);
}

/* To be called after a change to rows, columns or layout. It marks the list of shown rows stale at
   once, but scroll bars and painting wait when AutoLayout is off, so that many changes can be made
   in a row and finished with SftTree_RecalcLayout. */
static void Changed(Tree* tree) {
  tree->ShownValid = 0;
  if (tree->AutoLayout) {
    TreeUpdateScrollBars(tree);
    TreeRepaint(tree);
  }
}

/* Selected holds one byte a row and has its own capacity, as a virtual tree has selection flags
   but no Rows. The pointer goes through a local because TreeGrow takes a void pointer's address. */
static int GrowSelected(Tree* tree, int count) {
  void* block = tree->Selected;
  if (!TreeGrow(&block, &tree->SelectedCapacity, count, 1)) {
    return 0;
  }
  tree->Selected = (unsigned char*)block;
  return 1;
}

/* The row's cell of a column, made when it is missing. */
static Cell* CellOf(Tree* tree, int row, int column) {
  /* A virtual tree stores no cells. The column is not held against ColumnCount, so cells may be
     filled before the columns are set. */
  if (!TreeValidRow(tree, row) || column < 0 || tree->Virtual) {
    return NULL;
  }
  Row* r = &tree->Rows[row];
  /* Cells are made up to the column asked for: a row with 1 cell asked for column 3 grows to 4.
     The array may move, so a Cell pointer obtained earlier for this row is stale afterwards. If
     growing fails, the old array stays in use. */
  if (column >= r->CellCount) {
    int const count = column + 1;
    Cell* cells = r->Cells ? (Cell*)HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, r->Cells,
                                                (SIZE_T)count * sizeof(Cell))
                           : (Cell*)TreeAllocate((SIZE_T)count * sizeof(Cell));
    if (cells == NULL) {
      return NULL;
    }
    /* New cells need -1 for their colours, since 0 is a valid colour, black. */
    for (int i = r->CellCount; i < count; ++i) {
      cells[i].TextColor = -1;
      cells[i].BackColor = -1;
    }
    r->Cells = cells;
    r->CellCount = count;
  }
  return &r->Cells[column];
}

/* Appends a row at level 0, expanded and unselected, and returns its index. The text goes to
   column 0, whatever the current text column is. */
int SftTree_AddString(HWND window, char const* text) {
  TREE_OR(-1)
  if (tree->Virtual) {
    return -1;
  }
  void* block = tree->Rows;
  if (!TreeGrow(&block, &tree->Capacity, tree->Count + 1, sizeof(Row)) ||
      !GrowSelected(tree, tree->Count + 1)) {
    return -1;
  }
  tree->Rows = (Row*)block;
  int const row = tree->Count;
  Row* r = &tree->Rows[row];
  r->Cells = NULL;
  r->CellCount = 0;
  r->Data = 0;
  r->Level = 0;
  r->Expanded = 1;
  r->Picture = NULL;
  tree->Selected[row] = 0;
  /* Counted before the cell is made, because CellOf refuses a row that is not yet valid; the
     failure path below takes the count back. */
  tree->Count++;
  Cell* cell = CellOf(tree, row, 0);
  char* copy = TreeCopyText(text);
  if (cell == NULL || copy == NULL) {
    TreeRelease(copy);
    TreeRelease(r->Cells);
    tree->Count--;
    return -1;
  }
  cell->Text = copy;
  Changed(tree);
  return row;
}

int SftTree_DeleteAll(HWND window) {
  TREE_OR(-1)
  if (tree->OnDelete.Function && !tree->Virtual) {
    for (int i = 0; i < tree->Count; ++i) {
      ((SFTTREE_DELETEPROC)tree->OnDelete.Function)(tree->OnDelete.Context, i, tree->Rows[i].Data);
    }
  }
  if (!tree->Virtual) {
    for (int i = 0; i < tree->Count; ++i) {
      Row* row = &tree->Rows[i];
      for (int j = 0; j < row->CellCount; ++j) {
        TreeRelease(row->Cells[j].Text);
      }
      TreeRelease(row->Cells);
    }
  }
  /* Indexes into the rows are reset together with the count. The row and selection blocks keep
     their capacity for later rows, and the columns stay as they are. */
  tree->Count = 0;
  tree->Caret = -1;
  tree->Single = -1;
  tree->Anchor = -1;
  tree->Top = 0;
  tree->ClickRow = -1;
  tree->DropMark = -1;
  Changed(tree);
  return 0;
}

int SftTree_GetCount(HWND window) {
  TREE_OR(-1)
  return tree->Count;
}

int SftTree_SetItemData(HWND window, int row, LONG data) {
  TREE_OR(-1)
  if (!TreeValidRow(tree, row) || tree->Virtual) {
    return -1;
  }
  tree->Rows[row].Data = data;
  return 0;
}

LONG SftTree_GetItemData(HWND window, int row) {
  TREE_OR(0)
  return TreeValidRow(tree, row) && !tree->Virtual ? tree->Rows[row].Data : 0;
}

/* The search includes first itself, so to go on after a match pass its index plus one; a negative
   first starts at 0. */
int SftTree_FindItemData(HWND window, int first, LONG data) {
  TREE_OR(-1)
  for (int i = first > 0 ? first : 0; i < tree->Count && !tree->Virtual; ++i) {
    if (tree->Rows[i].Data == data) {
      return i;
    }
  }
  return -1;
}

/* Chooses the column that the text functions read and write. Column 0 is accepted even without
   columns, so that a plain list of strings works. */
int SftTree_SetTextColumn(HWND window, int column) {
  TREE_OR(-1)
  if (!TreeValidColumn(tree, column) && !(column == 0 && tree->ColumnCount == 0)) {
    return -1;
  }
  tree->TextColumn = column;
  return 0;
}

/* Null means that no stored row answers, because the index is bad or the tree is virtual; a row
   whose cell is missing or has no text gives an empty string. That is how the callers tell -1 from
   a length of 0. The result points into the tree and lasts until the text is replaced or the row
   deleted. */
static char const* TextOf(Tree* tree, int row) {
  if (!TreeValidRow(tree, row)) {
    return NULL;
  }
  if (tree->Virtual) {
    return NULL;
  }
  Row const* r = &tree->Rows[row];
  if (tree->TextColumn < r->CellCount && r->Cells[tree->TextColumn].Text) {
    return r->Cells[tree->TextColumn].Text;
  }
  return "";
}

int SftTree_GetTextLength(HWND window, int row) {
  TREE_OR(-1)
  char const* text = TextOf(tree, row);
  return text ? lstrlenA(text) : -1;
}

/* The copy has no limit of its own: buffer must hold SftTree_GetTextLength plus one byte for the
   terminator. */
int SftTree_GetText(HWND window, int row, char* buffer) {
  TREE_OR(-1)
  char const* text = TextOf(tree, row);
  if (text == NULL || buffer == NULL) {
    return -1;
  }
  lstrcpyA(buffer, text);
  return lstrlenA(text);
}

int SftTree_SetText(HWND window, int row, char const* text) {
  TREE_OR(-1)
  Cell* cell = CellOf(tree, row, tree->TextColumn);
  char* copy = cell ? TreeCopyText(text) : NULL;
  if (copy == NULL) {
    return -1;
  }
  /* The old text goes after the copy has been made, so a failed copy leaves the cell as it was and
     the caller may pass the cell's own text. */
  TreeRelease(cell->Text);
  cell->Text = copy;
  SftTree_InvalidateRow(window, row);
  return 0;
}

/* The tree's shape is given by levels alone: the rows below a row with a greater level, up to the
   first that has none, are its descendants. A negative level is taken as 0. */
int SftTree_SetItemLevel(HWND window, int row, int level) {
  TREE_OR(-1)
  if (!TreeValidRow(tree, row) || tree->Virtual) {
    return -1;
  }
  tree->Rows[row].Level = level > 0 ? level : 0;
  Changed(tree);
  return 0;
}

int SftTree_GetItemLevel(HWND window, int row) {
  TREE_OR(-1)
  return TreeValidRow(tree, row) && !tree->Virtual ? tree->Rows[row].Level : -1;
}

int SftTree_SetItemPicture(HWND window, int row, HBITMAP picture) {
  TREE_OR(-1)
  if (!TreeValidRow(tree, row) || tree->Virtual) {
    return -1;
  }
  /* Only the handle is stored and nothing here deletes it, so the bitmap must live as long as the
     row shows it. */
  tree->Rows[row].Picture = picture;
  SftTree_InvalidateRow(window, row);
  return 0;
}

/* Makes the cell when it is missing, so colours can be set before any text. */
int SftTree_SetCellColors(HWND window, int row, int column, INT32 text, INT32 back) {
  TREE_OR(-1)
  Cell* cell = CellOf(tree, row, column);
  if (cell == NULL) {
    return -1;
  }
  cell->TextColor = text;
  cell->BackColor = back;
  SftTree_InvalidateRow(window, row);
  return 0;
}

int SftTree_SetCellPictureOf(HWND window, int row, int column, HBITMAP picture) {
  TREE_OR(-1)
  Cell* cell = CellOf(tree, row, column);
  if (cell == NULL) {
    return -1;
  }
  cell->Picture = picture;
  SftTree_InvalidateRow(window, row);
  return 0;
}

int SftTree_GetCaretIndex(HWND window) {
  TREE_OR(-1)
  return TreeValidRow(tree, tree->Caret) ? tree->Caret : -1;
}

/* Moves the caret alone: the selection stays as it is, and bringing the row into view is left to
   SftTree_MakeRowVisible. */
int SftTree_SetCaretIndex(HWND window, int row) {
  TREE_OR(-1)
  if (!TreeValidRow(tree, row)) {
    return -1;
  }
  tree->Caret = row;
  TreeRepaint(tree);
  return 0;
}

int SftTree_GetCaretColumn(HWND window) {
  TREE_OR(-1)
  return TreeValidColumn(tree, tree->CaretColumn) ? tree->CaretColumn : -1;
}

/* Here -1 is valid and means no caret column. */
int SftTree_SetCaretColumn(HWND window, int column) {
  TREE_OR(-1)
  if (!TreeValidColumn(tree, column) && column != -1) {
    return -1;
  }
  tree->CaretColumn = column;
  TreeRepaint(tree);
  return 0;
}

int SftTree_MakeRowVisible(HWND window, int row) {
  TREE_OR(-1)
  if (!TreeValidRow(tree, row)) {
    return -1;
  }
  TreeMakeVisible(tree, row);
  return 0;
}

/* Top stays 0 in an empty tree, so the count decides whether there is a top row to report. */
int SftTree_GetTopIndex(HWND window) {
  TREE_OR(-1)
  return tree->Count > 0 ? tree->Top : -1;
}

int SftTree_SetTopIndex(HWND window, int row) {
  TREE_OR(-1)
  if (!TreeValidRow(tree, row)) {
    return -1;
  }
  TreeSetTop(tree, row, 0);
  return 0;
}

/* Marks the strip across the whole client width: a row at 40 with a height of 18 covers 40 to 58.
   A top under -1000 is taken to mean that the row has no place in the window; smaller negative
   values are rows partly or just above the edge. */
int SftTree_InvalidateRow(HWND window, int row) {
  TREE_OR(-1)
  int const top = TreeRowTop(tree, row);
  if (top < -1000) {
    return -1;
  }
  RECT client;
  GetClientRect(window, &client);
  RECT rect = {0, top, client.right, top + TreeRowHeight(tree)};
  InvalidateRect(window, &rect, FALSE);
  return 0;
}

int SftTree_GetCellRect(HWND window, int row, int column, int client, RECT* rect, int textOnly) {
  TREE_OR(-1)
  (void)client;
  (void)textOnly;
  int left, right;
  int const top = TreeRowTop(tree, row);
  /* TreeColumnSpan stands last so that it runs just for a valid column; left and right have values
     only once it has succeeded. */
  if (rect == NULL || !TreeValidRow(tree, row) || !TreeValidColumn(tree, column) || top < -1000 ||
      !TreeColumnSpan(tree, column, &left, &right)) {
    return 0;
  }
  SetRect(rect, left, top, right, top + TreeRowHeight(tree));
  return 1;
}

/* Both outputs are written even when the result is -1 for no clicked row, so the result must be
   checked before they are used. Either pointer may be null. */
int SftTree_GetLastClick(HWND window, int* row, int* column) {
  TREE_OR(-1)
  if (row) {
    *row = tree->ClickRow;
  }
  if (column) {
    *column = tree->ClickColumn;
  }
  return tree->ClickRow >= 0 ? 0 : -1;
}

int SftTree_GetCornerRect(HWND window, RECT* rect) {
  TREE_OR(-1)
  if (rect == NULL) {
    return -1;
  }
  SetRect(rect, 0, 0, TreeRowHeaderWidth(tree), TreeTitleHeight(tree));
  return 0;
}

/* With multiple selection this is the lowest selected row, found from the flags; otherwise it is
   the one in Single. */
int SftTree_GetSelection(HWND window) {
  TREE_OR(-1)
  if (TreeMultiple(tree)) {
    for (int i = 0; i < tree->Count; ++i) {
      if (tree->Selected[i]) {
        return i;
      }
    }
    return -1;
  }
  return TreeValidRow(tree, tree->Single) ? tree->Single : -1;
}

/* Sets Single and rewrites each flag, so the two agree afterwards. An invalid row becomes -1,
   which matches no index and so clears everything, while the anchor keeps its place. Returns the
   row now selected, or -1. */
int SftTree_SetSelection(HWND window, int row) {
  TREE_OR(-1)
  tree->Single = TreeValidRow(tree, row) ? row : -1;
  for (int i = 0; i < tree->Count; ++i) {
    tree->Selected[i] = (unsigned char)(i == tree->Single);
  }
  if (tree->Single >= 0) {
    tree->Anchor = row;
  }
  TreeRepaint(tree);
  return tree->Single;
}

int SftTree_SetSelected(HWND window, int row, int select) {
  TREE_OR(-1)
  if (row == -1) {
    for (int i = 0; i < tree->Count; ++i) {
      tree->Selected[i] = (unsigned char)(select != 0);
    }
    if (!select) {
      tree->Single = -1;
    }
  } else if (TreeValidRow(tree, row)) {
    tree->Selected[row] = (unsigned char)(select != 0);
    if (select) {
      tree->Anchor = row;
    }
  } else {
    return -1;
  }
  TreeRepaint(tree);
  return 0;
}

int SftTree_IsSelected(HWND window, int row) {
  TREE_OR(0)
  return TreeValidRow(tree, row) && tree->Selected[row];
}

int SftTree_GetSelectedCount(HWND window) {
  TREE_OR(-1)
  int count = 0;
  for (int i = 0; i < tree->Count; ++i) {
    count += tree->Selected[i] != 0;
  }
  return count;
}

/* Writes at most count indexes in rising order and returns how many: with rows 2, 5 and 9 selected
   and room for 2, it gives 2 and 5. SftTree_GetSelectedCount tells the room needed. */
int SftTree_GetSelectedRows(HWND window, int count, LONG* rows) {
  TREE_OR(-1)
  int found = 0;
  for (int i = 0; i < tree->Count && found < count && rows; ++i) {
    if (tree->Selected[i]) {
      rows[found++] = i;
    }
  }
  return found;
}

/* Hands out the tree's own array, which SftTree_SetColumns releases; the pointer must not be kept
   across that call. */
int SftTree_GetColumns(HWND window, SFTTREE_COLUMN const** columns) {
  TREE_OR(-1)
  if (columns) {
    *columns = tree->Columns;
  }
  return tree->ColumnCount;
}

int SftTree_SetColumns(HWND window, int count, SFTTREE_COLUMN const* columns) {
  TREE_OR(-1)
  if (count < 0 || (count > 0 && columns == NULL)) {
    return -1;
  }
  /* Built whole before the old ones go: the records given may be the kit's
     own, titles and all. */
  SFTTREE_COLUMN* made = count ? (SFTTREE_COLUMN*)TreeAllocate((SIZE_T)count * sizeof *made) : NULL;
  int* order = count ? (int*)TreeAllocate((SIZE_T)count * sizeof *order) : NULL;
  if (count && (made == NULL || order == NULL)) {
    TreeRelease(made);
    TreeRelease(order);
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    /* The record is copied whole and its title then replaced by a copy, so that releasing the old
       titles below cannot touch the new ones. */
    made[i] = columns[i];
    made[i].Title = TreeCopyText(columns[i].Title);
  }
  for (int i = 0; i < tree->ColumnCount; ++i) {
    TreeRelease((void*)tree->Columns[i].Title);
  }
  TreeRelease(tree->Columns);
  TreeRelease(tree->Order);
  tree->Columns = made;
  tree->Order = order;
  tree->ColumnCount = count;
  /* Must follow the swap of all three fields, as it works from the tree alone; until it has run,
     the new order array does not describe these columns. */
  TreeOrderColumns(tree);
  /* Column indexes kept by the tree must not point past the new end. Going from 5 columns to 3, a
     caret in column 4 becomes -1 and a text column 4 falls back to 0, which is accepted even with
     no columns. */
  if (tree->CaretColumn >= count) {
    tree->CaretColumn = -1;
  }
  if (tree->TextColumn >= count) {
    tree->TextColumn = 0;
  }
  Changed(tree);
  return 0;
}

int SftTree_GetDisplayPosition(HWND window, int column) {
  TREE_OR(-1)
  return TreeValidColumn(tree, column) ? tree->Columns[column].Position : -1;
}

/* The inverse of SftTree_GetDisplayPosition: from a place on the screen to the column's index in
   the array. */
int SftTree_GetColumnAt(HWND window, int position) {
  TREE_OR(-1)
  return position >= 0 && position < tree->ColumnCount ? tree->Order[position] : -1;
}

/* Gives -1 when there are no columns, the same value as for a refused window. */
int SftTree_GetLastPosition(HWND window) {
  TREE_OR(-1)
  return tree->ColumnCount - 1;
}

int SftTree_SetFillColumns(HWND window, int on) {
  TREE_OR(-1)
  tree->Fill = on != 0;
  Changed(tree);
  return 0;
}

int SftTree_GetFillColumns(HWND window) {
  TREE_OR(-1)
  return tree->Fill;
}

/* Switching it on does not catch up on changes made while it was off; SftTree_RecalcLayout does
   that. */
int SftTree_SetAutoLayout(HWND window, int on) {
  TREE_OR(-1)
  tree->AutoLayout = on != 0;
  return 0;
}

/* Measures nothing at once: the list of shown rows is marked stale for all rows, whichever one is
   named. */
int SftTree_MeasureRows(HWND window, int row) {
  TREE_OR(-1)
  (void)row;
  tree->ShownValid = 0;
  return 0;
}

int SftTree_MeasureColumns(HWND window, int column) {
  TREE_OR(-1)
  (void)column;
  if (tree->ColumnCount > 0) {
    TreeOrderColumns(tree);
  }
  return 0;
}

/* Returns the width that the row headers need without applying it; SftTree_SetRowHeaderWidth does
   that. The need is the larger of the number's width and the picture's, each with its margin. */
int SftTree_GetRowHeaderNeed(HWND window) {
  TREE_OR(-1)
  int need = 0;
  if (tree->RowHeaders && tree->RowNumbers) {
    char number[16];
    /* The last row has the longest number, so it stands for all: 1200 rows measure "1200". An
       empty tree measures "1" to keep room for a first row. */
    wsprintfA(number, "%d", tree->Count > 0 ? tree->Count : 1);
    HDC dc = GetDC(window);
    /* The text must be measured in the font it is drawn with. The former font is put back before
       the device context is released. */
    HGDIOBJ old = SelectObject(dc, tree->Font ? tree->Font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size;
    GetTextExtentPoint32A(dc, number, lstrlenA(number), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    need = size.cx + 2 * TEXT_MARGIN + 2;
  }
  int w, h;
  TreeBitmapSize(tree->RowHeaderPicture, &w, &h);
  if (w + CORNER_MARGIN > need) {
    need = w + CORNER_MARGIN;
  }
  return need;
}

int SftTree_SetRowHeaderWidth(HWND window, int width) {
  TREE_OR(-1)
  tree->HeaderWidth = width > 0 ? width : 0;
  Changed(tree);
  return 0;
}

/* Does the whole update whatever AutoLayout says. The order matters: the shown rows are rebuilt
   first, the top row is fitted to them, and the scroll bars and painting then follow from both. */
int SftTree_RecalcLayout(HWND window) {
  TREE_OR(-1)
  tree->ShownValid = 0;
  TreeUpdateShown(tree);
  TreeSetTop(tree, tree->Top, 0);
  TreeUpdateScrollBars(tree);
  TreeRepaint(tree);
  return 0;
}

int SftTree_HasChildren(HWND window, int row, int flags) {
  TREE_OR(0)
  (void)flags;
  return TreeHasChildren(tree, row);
}

int SftTree_IsExpanded(HWND window, int row) {
  TREE_OR(0)
  return TreeValidRow(tree, row) && !tree->Virtual && tree->Rows[row].Expanded;
}

/* Expands or collapses one row and, with all set, its descendants too. */
int SftTree_Expand(HWND window, int row, int expand, int all) {
  TREE_OR(-1)
  if (!TreeValidRow(tree, row) || tree->Virtual) {
    return -1;
  }
  int const level = tree->Rows[row].Level;
  tree->Rows[row].Expanded = expand != 0;
  /* The descendants are the unbroken run of deeper rows: with levels 0, 1, 2, 1, 0 and row 0, rows
     1 to 3 change and the loop stops at row 4. */
  for (int i = row + 1; all && i < tree->Count && tree->Rows[i].Level > level; ++i) {
    tree->Rows[i].Expanded = expand != 0;
  }
  tree->ShownValid = 0;
  /* A caret that the collapse has hidden moves up to the collapsed row. The list of shown rows had
     to be marked stale first, or TreeShownIndex would answer from the state before. Rows above the
     collapsed one cannot be hidden by it. */
  if (!expand && tree->Caret > row && TreeShownIndex(tree, tree->Caret) < 0) {
    tree->Caret = row;
  }
  /* The former top row may itself be hidden now, so the top is set again from the new list. */
  TreeSetTop(tree, tree->Top, 0);
  Changed(tree);
  return 0;
}

int SftTree_EnableDrag(HWND window, int on) {
  TREE_OR(-1)
  tree->DragOn = on != 0;
  return 0;
}

int SftTree_SetDragScroll(HWND window, int on) {
  TREE_OR(-1)
  tree->DragScroll = on != 0;
  return 0;
}

int SftTree_SetDragDistance(HWND window, int pixels) {
  /* At least one pixel, so that a press without movement stays a click. */
  TREE_OR(-1)
  tree->DragDistance = pixels > 0 ? pixels : 1;
  return 0;
}

/* Points into the tree itself, so it is good only while the window's tree exists, and changes made
   through it act on the tree directly. */
SFTTREE_DRAG* SftTree_GetDragInfo(HWND window) {
  TREE_OR(NULL)
  return &tree->Drag;
}

int SftTree_SetDropMark(HWND window, int row, int flags) {
  TREE_OR(-1)
  (void)flags;
  /* Any row outside the tree, such as -1, takes the mark away. */
  tree->DropMark = TreeValidRow(tree, row) ? row : -1;
  TreeRepaint(tree);
  return 0;
}

int SftTree_SetDefaultPictures(HWND window, HBITMAP leaf, HBITMAP collapsed, HBITMAP expanded) {
  TREE_OR(-1)
  tree->Defaults[0] = leaf;
  tree->Defaults[1] = collapsed;
  tree->Defaults[2] = expanded;
  int w, h;
  TreeBitmapSize(leaf, &w, &h);
  /* The label height only grows here: a leaf 20 high raises 16 to 20, while one 12 high leaves it
     at 16. SftTree_SetLabelPicture with row -1 can lower it. */
  if (h > tree->LabelH) {
    tree->LabelH = h;
  }
  Changed(tree);
  return 0;
}

int SftTree_SetLabelPicture(HWND window, int row, HBITMAP picture) {
  TREE_OR(-1)
  if (row == -1) {
    TreeBitmapSize(picture, &tree->LabelW, &tree->LabelH);
    Changed(tree);
    return 0;
  }
  return SftTree_SetItemPicture(window, row, picture);
}

int SftTree_GetRowHeaderPicture(HWND window, SFTTREE_PICTURE* picture) {
  TREE_OR(-1)
  if (picture == NULL) {
    return -1;
  }
  picture->RowHeader = tree->RowHeaderPicture;
  return 0;
}

int SftTree_SetRowHeaderPicture(HWND window, SFTTREE_PICTURE const* picture) {
  /* Kind must be set by the caller before the call; the handle is read for bitmaps only. */
  TREE_OR(-1)
  if (picture == NULL || picture->Kind != SFTTREE_PICTURE_BITMAP) {
    return -1;
  }
  tree->RowHeaderPicture = picture->RowHeader;
  Changed(tree);
  return 0;
}

int SftTree_SetCellPicture(HWND window, SFTTREE_PICTURE const* picture) {
  TREE_OR(-1)
  if (picture == NULL || picture->Kind != SFTTREE_PICTURE_BITMAP) {
    return -1;
  }
  tree->CellPicture = picture->Cell;
  return 0;
}

int SftTree_GetColors(HWND window, SFTTREE_COLORS* colors) {
  TREE_OR(-1)
  if (colors == NULL) {
    return -1;
  }
  *colors = tree->Colors;
  return 0;
}

int SftTree_SetColors(HWND window, SFTTREE_COLORS const* colors) {
  TREE_OR(-1)
  if (colors == NULL) {
    return -1;
  }
  tree->Colors = *colors;
  TreeRepaint(tree);
  return 0;
}

int SftTree_GetFlatLook(HWND window) {
  TREE_OR(-1)
  return tree->FlatLook;
}

int SftTree_SetFlatLook(HWND window, int on) {
  TREE_OR(-1)
  tree->FlatLook = on != 0;
  TreeRepaint(tree);
  return 0;
}

int SftTree_ShowCornerPicture(HWND window, int on) {
  TREE_OR(-1)
  tree->ShowCorner = on != 0;
  Changed(tree);
  return 0;
}

int SftTree_SetCornerPicture(HWND window, HBITMAP picture) {
  TREE_OR(-1)
  tree->Corner = picture;
  Changed(tree);
  return 0;
}

/* Copies the record, so the caller's may go away, but what Context points to must live as long as
   the callback is set. A null record removes the callback. */
static int SetCallback(SFTTREE_CALLBACK* own, SFTTREE_CALLBACK const* given) {
  if (given) {
    *own = *given;
  } else {
    own->Function = NULL;
    own->Context = NULL;
  }
  return 0;
}

int SftTree_SetDeleteCallback(HWND window, SFTTREE_CALLBACK const* callback) {
  TREE_OR(-1)
  return SetCallback(&tree->OnDelete, callback);
}

int SftTree_SetDrawCallback(HWND window, SFTTREE_CALLBACK const* callback) {
  TREE_OR(-1)
  SetCallback(&tree->OnDraw, callback);
  TreeRepaint(tree);
  return 0;
}

int SftTree_SetToolTipCallback(HWND window, SFTTREE_CALLBACK const* callback) {
  TREE_OR(-1)
  return SetCallback(&tree->OnToolTip, callback);
}

/* Finds what lies at the point, takes its text, lets the callback change or refuse it, and copies
   the outcome to the caller. Returns the kind of place, or 0 when there is nothing to show. */
int SftTree_GetToolTip(HWND window, int x, int y, char* text, int size) {
  TREE_OR(0)
  if (text == NULL || size <= 0) {
    return 0;
  }
  Hit hit;
  TreeHitTest(tree, x, y, &hit);
  int kind = 0;
  char buffer[SFTTREE_TOOLTIP_SIZE];
  buffer[0] = 0;
  if (hit.Kind == HitTitle) {
    kind = SFTTREE_TIP_TITLE;
    lstrcpynA(buffer, tree->Columns[hit.Column].Title, SFTTREE_TOOLTIP_SIZE);
  } else if (hit.Row >= 0 && hit.Column >= 0) {
    kind = hit.Kind == HitLabel ? SFTTREE_TIP_ROW : SFTTREE_TIP_CELL;
    RowView view;
    TreeViewRow(tree, hit.Row, &view);
    CellView cell;
    TreeViewCell(tree, &view, hit.Column, &cell);
    /* The text is copied before TreeEndView, since it may belong to the view and not last beyond
       it. */
    lstrcpynA(buffer, cell.Text, SFTTREE_TOOLTIP_SIZE);
    TreeEndView(tree, &view);
  }
  if (kind == 0) {
    return 0;
  }
  /* Showing is the default; the callback has to clear this to suppress the tip. */
  int show = 1;
  if (tree->OnToolTip.Function) {
    ((SFTTREE_TOOLTIPPROC)tree->OnToolTip.Function)(tree->OnToolTip.Context, buffer, kind, hit.Row,
                                                    hit.Column, &show);
    /* The callback writes into the buffer freely, so the last byte is made a terminator before the
       text is copied on. */
    buffer[SFTTREE_TOOLTIP_SIZE - 1] = 0;
  }
  if (!show) {
    return 0;
  }
  /* Cuts the text to the caller's size, terminator included. */
  lstrcpynA(text, buffer, size);
  return kind;
}

int SftTree_SetVirtual(HWND window, SFTTREE_VIRTUAL const* list) {
  TREE_OR(-1)
  if (list == NULL || list->Request == NULL) {
    return -1;
  }
  /* Has to come while Virtual still has its former value: rows stored so far are then freed and
     reported to the delete callback. After the switch, SftTree_DeleteAll would pass them by. */
  SftTree_DeleteAll(window);
  TreeRelease(tree->Rows);
  tree->Rows = NULL;
  tree->Capacity = 0;
  /* The record is copied; the row count starts at 0 and comes through SftTree_SetVirtualCount. */
  tree->List = *list;
  tree->Virtual = 1;
  Changed(tree);
  return 0;
}

int SftTree_SetVirtualCount(HWND window, int count, int capacity, int flags) {
  TREE_OR(-1)
  (void)capacity;
  (void)flags;
  if (!tree->Virtual || count < 0 || !GrowSelected(tree, count)) {
    return -1;
  }
  /* Flags of rows that stay are kept and those of added rows start clear, even where a longer list
     had used the same bytes before. */
  for (int i = tree->Count; i < count; ++i) {
    tree->Selected[i] = 0;
  }
  tree->Count = count;
  /* Shrinking from 100 rows to 40 drops a caret or single selection at row 60 but keeps one at row
     10; a top row past the end returns to 0. */
  if (!TreeValidRow(tree, tree->Caret)) {
    tree->Caret = -1;
  }
  if (!TreeValidRow(tree, tree->Single)) {
    tree->Single = -1;
  }
  if (!TreeValidRow(tree, tree->Top)) {
    tree->Top = 0;
  }
  Changed(tree);
  return 0;
}

int SftTree_GetRowNumbers(HWND window) {
  TREE_OR(-1)
  return tree->RowNumbers;
}

int SftTree_SetRowNumbers(HWND window, int on) {
  TREE_OR(-1)
  tree->RowNumbers = on != 0;
  TreeRepaint(tree);
  return 0;
}

/* Settings kept and used as their names say. */
#define SETTING(name, field, ordinal)                                                              \
  int name(HWND window, int value) {                                                               \
    TREE_OR(-1)                                                                                    \
    tree->field = value;                                                                           \
    Changed(tree);                                                                                 \
    return 0;                                                                                      \
  }

/* The macro does not use the third argument; it repeats the ordinal under which SftTree_GetSetting
   returns the same field, and the two lists must be kept in step. Values are stored as given, not
   reduced to 0 or 1. */
SETTING(SftTree_SetCaretKind, CaretKind, 510)
SETTING(SftTree_ShowTitles, Titles, 425)
SETTING(SftTree_SetScrollStep, ScrollStep, 445)
SETTING(SftTree_ShowGridLines, GridLines, 457)
SETTING(SftTree_ShowTreeLines, TreeLines, 458)
SETTING(SftTree_ShowButtons, Buttons, 462)
SETTING(SftTree_SetLabelSelection, LabelSelection, 436)
SETTING(SftTree_SetWholeRows, WholeRows, 460)
SETTING(SftTree_SetRowHeaderKind, RowHeaderKind, 420)
SETTING(SftTree_SetOptions, Options, 447)
SETTING(SftTree_ShowRowHeaders, RowHeaders, 456)

int SftTree_SetToolTips(HWND window, int on, int delay) {
  TREE_OR(-1)
  tree->ToolTips = on != 0;
  tree->ToolTipDelay = delay;
  return 0;
}

/* Reads a setting by its ordinal. An unknown ordinal gives -1, which looks the same as a setting
   stored as -1. */
int SftTree_GetSetting(HWND window, int ordinal) {
  TREE_OR(-1)
  switch (ordinal) {
  case 510:
    return tree->CaretKind;
  case 425:
    return tree->Titles;
  case 445:
    return tree->ScrollStep;
  case 457:
    return tree->GridLines;
  case 458:
    return tree->TreeLines;
  case 462:
    return tree->Buttons;
  case 436:
    return tree->LabelSelection;
  case 460:
    return tree->WholeRows;
  case 420:
    return tree->RowHeaderKind;
  case 447:
    return tree->Options;
  case 456:
    return tree->RowHeaders;
  /* The ordinals from here on belong to fields with setters written out above, most of which store
     0 or 1. */
  case 497:
    return tree->ToolTips;
  case 443:
    return tree->ShowCorner;
  case 413:
    return tree->DragOn;
  case 417:
    return tree->DragScroll;
  case 414:
    return tree->DragDistance;
  case 438:
    return tree->Fill;
  case 404:
    return tree->AutoLayout;
  case 448:
    return tree->HeaderWidth;
  default:
    return -1;
  }
}
