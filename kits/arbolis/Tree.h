/* What the parts of the tree kit share: the state of one kit window, its
   geometry and its drawing. Rows are appended and removed all at once, so a
   row's index never changes while it lives. */
#ifndef KITS_ARBOLIS_TREE_H
#define KITS_ARBOLIS_TREE_H

#define ARBOLIS_BUILD
#include "SftTree.h"

#define TREE_CLASS "QzFlexTree"
/* The hover tooltip's window class. */
#define TIP_CLASS "QzFlexTreeTip"
#define LEVEL_INDENT SFTTREE_INDENT
#define BUTTON_ROOM SFTTREE_INDENT
#define TEXT_MARGIN 3
#define PICTURE_GAP 2
#define CORNER_MARGIN 6
#define MIN_ROW_HEADER 22
#define WHOLE_COLUMN_WIDTH 10
/* Posted to the kit window when its in-place editor ends (wParam the edit's
   serial number, lParam 1 when the text is taken): the parent hears of it
   after the editor's own message, never inside it. */
#define TREE_ENDEDIT (WM_APP + 0x3A0)
/* Posted when a child is made (lParam): it is watched as the editor once its
   creator is done with it. */
#define TREE_ADOPT (WM_APP + 0x3A1)
/* The timer after which the pointer has rested long enough for a tooltip. */
#define TIP_TIMER 0x3A2
/* Pixels on either side of a title's right edge that grip its border. */
#define BORDER_GRIP 3
/* The narrowest a column is dragged. */
#define MIN_DRAGGED_WIDTH 8

typedef struct Cell {
  char* Text;
  INT32 TextColor;
  INT32 BackColor;
  HBITMAP Picture;
} Cell;

typedef struct Row {
  Cell* Cells;
  int CellCount;
  LONG Data;
  int Level;
  int Expanded;
  HBITMAP Picture;
} Row;

/* What lies under a point. */
typedef enum HitKind {
  HitNothing,
  HitCorner,
  HitTitle,
  HitRowHeader,
  HitTreeLine,
  HitButton,
  HitPicture,
  HitCellPicture,
  HitLabel,
  HitCell,
  HitBorder /* the right edge of a column's title */
} HitKind;

typedef struct Hit {
  HitKind Kind;
  int Row;
  int Column;
} Hit;

typedef struct Tree {
  HWND Window;
  HFONT Font;

  Row* Rows;
  int Count;
  int Capacity;
  unsigned char* Selected; /* one flag per row, stored or virtual */
  int SelectedCapacity;

  SFTTREE_COLUMN* Columns;
  int ColumnCount;
  int* Order; /* the columns by display position */
  int TextColumn;

  int Caret;
  int CaretColumn;
  int Single; /* the selected row without the multiple-selection style */
  int Anchor;
  int Top;
  int ScrollX;
  int ClickRow;
  int ClickColumn;

  int* Shown; /* the rows not inside a collapsed one, in order */
  int ShownCount;
  int ShownCapacity;
  int ShownValid;

  int Virtual;
  SFTTREE_VIRTUAL List;

  HBITMAP Defaults[3];
  int LabelW;
  int LabelH;
  HBITMAP Corner;
  int ShowCorner;
  HBITMAP RowHeaderPicture;
  HBITMAP CellPicture;
  SFTTREE_COLORS Colors;

  SFTTREE_CALLBACK OnDelete;
  SFTTREE_CALLBACK OnDraw;
  SFTTREE_CALLBACK OnToolTip;

  int Titles;
  int GridLines;
  int TreeLines;
  int Buttons;
  int RowHeaders;
  int RowNumbers;
  int FlatLook;
  int Fill;
  int HeaderWidth;
  int AutoLayout;
  int CaretKind;
  int ScrollStep;
  int LabelSelection;
  int ToolTips;
  int ToolTipDelay;
  int WholeRows;
  int RowHeaderKind;
  int Options;

  int DragOn;
  int DragScroll;
  int DragDistance;
  int DragPending;
  int Dragging;
  POINT DragFrom;
  SFTTREE_DRAG Drag;
  int DropMark;

  int Sizing; /* a column border is being dragged */
  int SizeColumn;
  int SizeFrom;  /* the pointer's x at the press */
  int SizeWidth; /* the column's width at the press */

  HWND Tip;     /* the hover tooltip, made on first use */
  Hit TipPlace; /* where the pointer rests */
  int Tracking; /* the system tells when the pointer leaves */

  HWND Editor;
  WNDPROC EditorProc;
  int EditSerial;
  int EditEnding;
} Tree;

/* Memory from the process heap, zeroed. */
void* TreeAllocate(SIZE_T size);
void TreeRelease(void* block);
/* Grows a block to hold count elements of size bytes; false when memory is short. */
int TreeGrow(void** block, int* capacity, int count, SIZE_T size);
char* TreeCopyText(char const* text);

Tree* TreeOf(HWND window);
int TreeValidRow(Tree const* tree, int row);
int TreeValidColumn(Tree const* tree, int column);
int TreeMultiple(Tree const* tree);
void TreeNotify(Tree* tree, WORD code);
void TreeRepaint(Tree* tree);

/* Rows shown and their order. */
void TreeUpdateShown(Tree* tree);
int TreeShownIndex(Tree* tree, int row);
int TreeHasChildren(Tree const* tree, int row);
/* Column order by display position, the positions renumbered. */
void TreeOrderColumns(Tree* tree);
int TreeColumnWidth(Tree const* tree, int column, int fillShare);

/* Geometry (client coordinates). */
int TreeTextHeight(Tree const* tree);
int TreeRowHeight(Tree const* tree);
int TreeTitleHeight(Tree const* tree);
int TreeRowHeaderWidth(Tree const* tree);
int TreeVisibleRows(Tree* tree);
/* The column's left and right edge; false when the column is not shown. */
int TreeColumnSpan(Tree* tree, int column, int* left, int* right);
int TreeTotalWidth(Tree* tree);
int TreeTreeColumn(Tree const* tree);
int TreeRowTop(Tree* tree, int row);
void TreeHitTest(Tree* tree, int x, int y, Hit* hit);
/* The shown column whose title border lies under x, else -1. */
int TreeBorderAt(Tree* tree, int x);
void TreeUpdateScrollBars(Tree* tree);
int TreeSetTop(Tree* tree, int row, int notify);
void TreeMakeVisible(Tree* tree, int row);

/* Cell contents, stored or asked of the virtual list. */
typedef struct CellView {
  char const* Text;
  INT32 TextColor;
  INT32 BackColor;
  HBITMAP Picture;
} CellView;
typedef struct RowView {
  SFTTREE_ITEM* Item; /* the virtual row, to release after use */
  int Row;
  int Level;
  HBITMAP Picture;
  char const* Header;
  HBITMAP HeaderPicture;
} RowView;
void TreeViewRow(Tree* tree, int row, RowView* view);
void TreeViewCell(Tree* tree, RowView const* view, int column, CellView* cell);
void TreeEndView(Tree* tree, RowView* view);

void TreePaint(Tree* tree, HDC dc, RECT const* area);
void TreeBitmapSize(HBITMAP bitmap, int* width, int* height);

/* The in-place editor: a child window made while the kit window lives. */
void TreeAdoptEditor(Tree* tree, HWND editor);
void TreeEndEdit(Tree* tree, int serial, int accept);

LRESULT CALLBACK TreeProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

#endif
