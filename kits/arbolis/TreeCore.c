/* The tree kit's state and geometry: memory, rows shown under expanded
   parents, the order of the columns, where rows, columns and cells lie, and
   what lies under a point. */
#include "Tree.h"

/* Blocks come back zero-filled, and the kit leans on that: a new Tree starts with NULL pointers
   and zero counts, so Defaults sets only what starts at another value. NULL means the heap had no
   room. */
void* TreeAllocate(SIZE_T size) {
  return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
}

/* NULL is taken as nothing to free, so teardown can pass pointers that were never filled. Other
   blocks must come from the process heap, as those of TreeAllocate do. */
void TreeRelease(void* block) {
  if (block) {
    HeapFree(GetProcessHeap(), 0, block);
  }
}

/* Makes room for at least count elements of size bytes by doubling from the present capacity, or
   from 16: with capacity 16 and count 40 the steps are 32 and 64, and 64 is kept. On failure it
   answers 0 and leaves *block and *capacity as they were. The array may move, so pointers into it
   must be read again after a call. */
int TreeGrow(void** block, int* capacity, int count, SIZE_T size) {
  if (count <= *capacity) {
    return 1;
  }
  int wanted = *capacity ? *capacity : 16;
  while (wanted < count) {
    wanted *= 2;
  }
  /* HeapReAlloc keeps the old elements and zeroes the added tail. The result is held apart from
     *block, because a failed call leaves the old block allocated and its address must not be lost. */
  void* grown = *block
                    ? HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, *block, (SIZE_T)wanted * size)
                    : TreeAllocate((SIZE_T)wanted * size);
  if (grown == NULL) {
    return 0;
  }
  *block = grown;
  *capacity = wanted;
  return 1;
}

/* NULL is copied as an empty string, so a NULL answer means only that memory ran out. The caller
   owns the copy and gives it back with TreeRelease. */
char* TreeCopyText(char const* text) {
  if (text == NULL) {
    text = "";
  }
  char* copy = (char*)TreeAllocate((SIZE_T)lstrlenA(text) + 1);
  if (copy) {
    lstrcpyA(copy, text);
  }
  return copy;
}

/* The Tree lies in the window's extra bytes at offset 0, stored by TreeProc on WM_NCCREATE and
   cleared on WM_NCDESTROY. The class is compared first, since those bytes mean something else in
   another class's window. Callers must be ready for NULL. */
Tree* TreeOf(HWND window) {
  if (window == NULL || !IsWindow(window)) {
    return NULL;
  }
  char name[16];
  if (GetClassNameA(window, name, sizeof name) == 0 || lstrcmpA(name, TREE_CLASS) != 0) {
    return NULL;
  }
  return (Tree*)GetWindowLongPtrA(window, 0);
}

/* Count includes rows hidden in a collapsed parent, so a valid row need not be a shown one;
   TreeShownIndex answers that. */
int TreeValidRow(Tree const* tree, int row) {
  return tree && row >= 0 && row < tree->Count;
}

int TreeValidColumn(Tree const* tree, int column) {
  return tree && column >= 0 && column < tree->ColumnCount;
}

int TreeMultiple(Tree const* tree) {
  return (GetWindowLongA(tree->Window, GWL_STYLE) & SFTTREE_STYLE_MULTISEL) != 0;
}

/* The parent handles the notification before SendMessageA returns, so it may have changed the tree
   by then. State the parent should see must be stored before the call, and state read earlier may
   be stale after it. */
void TreeNotify(Tree* tree, WORD code) {
  HWND parent = GetParent(tree->Window);
  if (parent) {
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(tree->Window), code),
                 (LPARAM)tree->Window);
  }
}

void TreeRepaint(Tree* tree) {
  InvalidateRect(tree->Window, NULL, FALSE);
}

/* Rows form a flat list in which the children follow their parent at once with a greater level, so
   the next row decides. With levels 0, 1, 1, 0 only row 0 has children. Rows of a virtual tree
   count as having none. */
int TreeHasChildren(Tree const* tree, int row) {
  if (tree->Virtual || !TreeValidRow(tree, row) || row + 1 >= tree->Count) {
    return 0;
  }
  return tree->Rows[row + 1].Level > tree->Rows[row].Level;
}

/* Rebuilds Shown, the rising list of rows not hidden in a collapsed parent, unless ShownValid says
   it still holds; a change to rows, levels or expansion shows only once that flag is cleared.
   Levels 0, 1, 2, 0 with row 0 collapsed give Shown {0, 3}. */
void TreeUpdateShown(Tree* tree) {
  if (tree->ShownValid) {
    return;
  }
  void* block = tree->Shown;
  /* Asking for one more than Count gives even an empty tree an array. On failure ShownValid stays
     0, so the next call tries again. */
  if (!TreeGrow(&block, &tree->ShownCapacity, tree->Count + 1, sizeof(int))) {
    tree->ShownCount = 0;
    return;
  }
  tree->Shown = (int*)block;
  int shown = 0;
  if (tree->Virtual) {
    for (int i = 0; i < tree->Count; ++i) {
      tree->Shown[shown++] = i;
    }
  } else {
    int hiddenBelow = -1; /* rows deeper than this level lie in a collapsed row */
    for (int i = 0; i < tree->Count; ++i) {
      Row const* row = &tree->Rows[i];
      /* A collapsed row at level 1 hides the rows at level 2 and deeper that follow it. The first
         row at level 1 or less ends the hiding, and may start its own. */
      if (hiddenBelow >= 0 && row->Level > hiddenBelow) {
        continue;
      }
      hiddenBelow = -1;
      tree->Shown[shown++] = i;
      if (!row->Expanded && TreeHasChildren(tree, i)) {
        hiddenBelow = row->Level;
      }
    }
  }
  tree->ShownCount = shown;
  tree->ShownValid = 1;
}

/* A binary search, which works because TreeUpdateShown fills Shown in rising order. The answer is
   a position among the shown rows, the unit of scrolling and row placement; -1 means hidden or no
   such row. */
int TreeShownIndex(Tree* tree, int row) {
  TreeUpdateShown(tree);
  int low = 0;
  int high = tree->ShownCount - 1;
  while (low <= high) {
    int const middle = (low + high) / 2;
    if (tree->Shown[middle] == row) {
      return middle;
    }
    if (tree->Shown[middle] < row) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return -1;
}

/* Order lists column indexes from left to right, and Position is the reverse mapping. Positions 2,
   0, 0 give Order {1, 2, 0} and become 2, 0, 1. */
void TreeOrderColumns(Tree* tree) {
  /* A stable order by (position, index): positions may repeat when a caller
     resets them all, and the kit numbers them afresh. */
  for (int i = 0; i < tree->ColumnCount; ++i) {
    tree->Order[i] = i;
  }
  for (int i = 1; i < tree->ColumnCount; ++i) {
    int const moving = tree->Order[i];
    int j = i;
    /* The strict comparison stops at an equal position, which keeps the lower index first. */
    while (j > 0 && tree->Columns[tree->Order[j - 1]].Position > tree->Columns[moving].Position) {
      tree->Order[j] = tree->Order[j - 1];
      --j;
    }
    tree->Order[j] = moving;
  }
  for (int i = 0; i < tree->ColumnCount; ++i) {
    tree->Columns[tree->Order[i]].Position = i;
  }
}

/* A fresh device context carries the system font, so the tree's font must be selected before
   measuring. Nothing is cached: row and title heights follow a font change at once. */
int TreeTextHeight(Tree const* tree) {
  HDC dc = GetDC(tree->Window);
  HGDIOBJ old = SelectObject(dc, tree->Font ? tree->Font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA metrics;
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(tree->Window, dc);
  return metrics.tmHeight;
}

void TreeBitmapSize(HBITMAP bitmap, int* width, int* height) {
  BITMAP info;
  *width = 0;
  *height = 0;
  if (bitmap && GetObjectA(bitmap, sizeof info, &info) != 0) {
    *width = info.bmWidth;
    *height = info.bmHeight;
  }
}

/* All rows share one height, so a row's place is a plain multiplication. Text height 13 gives 17
   and LabelH 16 gives 18, so 18 is used; LabelH 20 gives 22. */
int TreeRowHeight(Tree const* tree) {
  int height = TreeTextHeight(tree) + 4;
  int const pictureH = tree->LabelH + 2;
  if (pictureH > height) {
    height = pictureH;
  }
  return height < 18 ? 18 : height;
}

int TreeTitleHeight(Tree const* tree) {
  return tree->Titles ? TreeTextHeight(tree) + 8 : 0;
}

int TreeRowHeaderWidth(Tree const* tree) {
  if (!tree->ShowCorner && !tree->RowHeaders) {
    return 0;
  }
  int width = tree->HeaderWidth > MIN_ROW_HEADER ? tree->HeaderWidth : MIN_ROW_HEADER;
  if (tree->ShowCorner) {
    int w, h;
    TreeBitmapSize(tree->Corner, &w, &h);
    if (w + CORNER_MARGIN > width) {
      width = w + CORNER_MARGIN;
    }
  }
  return width;
}

/* Counts whole rows only: a client height of 200 with a title of 21 and rows of 18 gives 9. The
   floor of 1 keeps paging moving in a very low window. */
int TreeVisibleRows(Tree* tree) {
  RECT client;
  GetClientRect(tree->Window, &client);
  int const rows = (client.bottom - TreeTitleHeight(tree)) / TreeRowHeight(tree);
  return rows > 0 ? rows : 1;
}

/* A positive Width is in pixels and zero hides the column. A negative one is a number of shares
   when Fill is on, and pixels with the sign dropped when it is off: -2 with a share of 50 gives
   100 or 2. */
int TreeColumnWidth(Tree const* tree, int column, int fillShare) {
  SFTTREE_COLUMN const* record = &tree->Columns[column];
  if ((record->Hidden & 1) || record->Width == 0) {
    return 0;
  }
  if (record->Width > 0) {
    return record->Width;
  }
  return tree->Fill ? fillShare * -record->Width : -record->Width;
}

/* The width of one share of the room left by the columns of fixed width. */
static int FillShare(Tree* tree) {
  if (!tree->Fill) {
    return 0;
  }
  RECT client;
  GetClientRect(tree->Window, &client);
  int room = client.right - TreeRowHeaderWidth(tree);
  int shares = 0;
  for (int i = 0; i < tree->ColumnCount; ++i) {
    SFTTREE_COLUMN const* record = &tree->Columns[i];
    if ((record->Hidden & 1) || record->Width == 0) {
      continue;
    }
    if (record->Width > 0) {
      room -= record->Width;
    } else {
      /* Width is negative here, so subtracting adds its shares: -1 and -3 make 4. */
      shares -= record->Width;
    }
  }
  if (shares == 0) {
    return 0;
  }
  /* A room of 400 for 4 shares gives 100 each. If the fixed columns leave too little, or less than
     nothing, the floor applies and the columns may run past the window's edge. */
  int const share = room / shares;
  return share > WHOLE_COLUMN_WIDTH ? share : WHOLE_COLUMN_WIDTH;
}

/* Gives client coordinates with ScrollX taken off, so a span may lie under the row headers or left
   of the window. An unknown column answers 0 and leaves left and right unset, so the answer must
   be tested before they are used. */
int TreeColumnSpan(Tree* tree, int column, int* left, int* right) {
  int const share = FillShare(tree);
  int x = TreeRowHeaderWidth(tree) - tree->ScrollX;
  for (int i = 0; i < tree->ColumnCount; ++i) {
    int const c = tree->Order[i];
    int const width = TreeColumnWidth(tree, c, share);
    if (c == column) {
      *left = x;
      *right = x + width;
      return width > 0;
    }
    x += width;
  }
  return 0;
}

int TreeTotalWidth(Tree* tree) {
  int const share = FillShare(tree);
  int width = TreeRowHeaderWidth(tree);
  for (int i = 0; i < tree->ColumnCount; ++i) {
    width += TreeColumnWidth(tree, i, share);
  }
  return width;
}

/* The tree column is the leftmost shown one, so moving or hiding columns can change it. A share of
   1 is enough, as only a width above zero matters. */
int TreeTreeColumn(Tree const* tree) {
  for (int i = 0; i < tree->ColumnCount; ++i) {
    int const c = tree->Order[i];
    if (TreeColumnWidth(tree, c, 1) > 0) {
      return c;
    }
  }
  return -1;
}

/* With a title of 21, rows of 18, the row at position 5 and the top at 3, the answer is 57. Rows
   above the top get smaller values, and a hidden row gets one far above the window. */
int TreeRowTop(Tree* tree, int row) {
  int const index = TreeShownIndex(tree, row);
  int const top = TreeShownIndex(tree, tree->Top);
  if (index < 0 || top < 0) {
    return -100000;
  }
  return TreeTitleHeight(tree) + (index - top) * TreeRowHeight(tree);
}

/* The room the item pictures take in the tree column. */
static int PictureRoom(Tree const* tree, HBITMAP own) {
  int w, h;
  /* LabelW and then the first default picture decide ahead of the row's own picture, so that room
     is the same for every row where either is set. */
  if (tree->LabelW > 0) {
    return tree->LabelW;
  }
  TreeBitmapSize(tree->Defaults[0], &w, &h);
  if (w > 0) {
    return w;
  }
  TreeBitmapSize(own, &w, &h);
  return w;
}

static int TreeRoom(Tree const* tree) {
  return tree->Buttons || tree->TreeLines ? BUTTON_ROOM : 0;
}

/* The grip reaches to both sides of a border. Where the grips of narrow columns overlap, the
   leftmost column wins. */
int TreeBorderAt(Tree* tree, int x) {
  int const headerW = TreeRowHeaderWidth(tree);
  for (int i = 0; i < tree->ColumnCount; ++i) {
    int const column = tree->Order[i];
    int left, right;
    /* A border scrolled under the row headers cannot be gripped. */
    if (TreeColumnSpan(tree, column, &left, &right) && right > headerW &&
        x >= right - BORDER_GRIP && x <= right + BORDER_GRIP) {
      return column;
    }
  }
  return -1;
}

/* Finds the column from x, then settles the title strip, then finds the row from y and walks the
   cell from left to right until a part claims the point. Row can be set while Kind is HitNothing:
   that is a point beside the last column. */
void TreeHitTest(Tree* tree, int x, int y, Hit* hit) {
  hit->Kind = HitNothing;
  hit->Row = -1;
  hit->Column = -1;
  int const titleH = TreeTitleHeight(tree);
  int const headerW = TreeRowHeaderWidth(tree);
  int column = -1;
  int left = 0;
  int right = 0;
  if (x >= headerW) {
    for (int i = 0; i < tree->ColumnCount; ++i) {
      int l, r;
      if (TreeColumnSpan(tree, tree->Order[i], &l, &r) && x >= l && x < r) {
        column = tree->Order[i];
        left = l;
        right = r;
        break;
      }
    }
  }
  (void)right;
  if (y < titleH) {
    /* The border is tried first because its grip lies over the titles on both sides of it. */
    int const border = TreeBorderAt(tree, x);
    if (border >= 0) {
      hit->Kind = HitBorder;
      hit->Column = border;
    } else if (x < headerW) {
      hit->Kind = HitCorner;
    } else if (column >= 0) {
      hit->Kind = HitTitle;
      hit->Column = column;
    }
    return;
  }
  TreeUpdateShown(tree);
  int const top = TreeShownIndex(tree, tree->Top);
  /* With a title of 21, rows of 18, y 60 and the top at position 3, this is 3 + 39 / 18, position
     5. */
  int const index = (top < 0 ? 0 : top) + (y - titleH) / TreeRowHeight(tree);
  if (index < 0 || index >= tree->ShownCount) {
    return;
  }
  int const row = tree->Shown[index];
  hit->Row = row;
  if (x < headerW) {
    hit->Kind = HitRowHeader;
    return;
  }
  if (column < 0) {
    return;
  }
  hit->Column = column;
  RowView view;
  /* A virtual row may be borrowed from its owner here, so each path from this point on must reach
     TreeEndView. */
  TreeViewRow(tree, row, &view);
  CellView cell;
  TreeViewCell(tree, &view, column, &cell);
  int cx = left + TEXT_MARGIN;
  if (column == TreeTreeColumn(tree)) {
    cx = left + view.Level * LEVEL_INDENT;
    int const room = TreeRoom(tree);
    /* The button room of a row without children counts as tree line, since there is no button to
       press. */
    if (x < cx || (x < cx + room && !TreeHasChildren(tree, row))) {
      hit->Kind = HitTreeLine;
    } else if (x < cx + room) {
      hit->Kind = HitButton;
    }
    cx += room;
    int const pictures = PictureRoom(tree, view.Picture);
    if (hit->Kind == HitNothing && pictures > 0 && x < cx + pictures + PICTURE_GAP) {
      hit->Kind = HitPicture;
    }
    cx += pictures > 0 ? pictures + PICTURE_GAP : 0;
  }
  if (hit->Kind == HitNothing && cell.Picture) {
    int w, h;
    TreeBitmapSize(cell.Picture, &w, &h);
    if (x < cx + w + PICTURE_GAP) {
      hit->Kind = HitCellPicture;
    }
  }
  if (hit->Kind == HitNothing) {
    hit->Kind = column == TreeTreeColumn(tree) ? HitLabel : HitCell;
  }
  TreeEndView(tree, &view);
}

/* The vertical bar counts shown rows and the horizontal one pixels. nMax is inclusive: 50 rows
   give 0 to 49, and with a page of 10 the thumb stops at 40. */
void TreeUpdateScrollBars(Tree* tree) {
  RECT client;
  GetClientRect(tree->Window, &client);
  TreeUpdateShown(tree);
  int const rows = TreeVisibleRows(tree);
  int const top = TreeShownIndex(tree, tree->Top);
  SCROLLINFO info;
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  LONG const style = GetWindowLongA(tree->Window, GWL_STYLE);
  if (style & (SFTTREE_STYLE_VSCROLL | WS_VSCROLL)) {
    info.nMin = 0;
    info.nMax = tree->ShownCount > 0 ? tree->ShownCount - 1 : 0;
    info.nPage = (UINT)rows;
    info.nPos = top > 0 ? top : 0;
    SetScrollInfo(tree->Window, SB_VERT, &info, TRUE);
  }
  if (style & WS_HSCROLL) {
    info.nMin = 0;
    info.nMax = TreeTotalWidth(tree) - 1;
    info.nPage = (UINT)(client.right > 0 ? client.right : 0);
    info.nPos = tree->ScrollX;
    SetScrollInfo(tree->Window, SB_HORZ, &info, TRUE);
  }
}

/* Answers whether the top row really changed; bars, repainting and the notification follow only
   then. */
int TreeSetTop(Tree* tree, int row, int notify) {
  TreeUpdateShown(tree);
  if (tree->ShownCount == 0) {
    tree->Top = 0;
    return 0;
  }
  int index = TreeShownIndex(tree, row);
  if (index < 0) {
    /* A row inside a collapsed one: the nearest shown row above it. */
    index = 0;
    while (index + 1 < tree->ShownCount && tree->Shown[index + 1] <= row) {
      ++index;
    }
  }
  /* With 20 shown rows and 9 visible, last is 11, which keeps the final page full. With 5 shown
     rows last is -4, so the test against zero must come second. */
  int const last = tree->ShownCount - TreeVisibleRows(tree);
  if (index > last) {
    index = last;
  }
  if (index < 0) {
    index = 0;
  }
  int const top = tree->Shown[index];
  if (top == tree->Top) {
    return 0;
  }
  tree->Top = top;
  TreeUpdateScrollBars(tree);
  TreeRepaint(tree);
  if (notify) {
    TreeNotify(tree, SFTTREE_N_NEWTOP);
  }
  return 1;
}

/* Scrolls no further than needed: a row above the view becomes the top one, a row below it the
   last. For position 20 with 9 visible rows the new top is position 12. A hidden row is left
   alone. */
void TreeMakeVisible(Tree* tree, int row) {
  int const index = TreeShownIndex(tree, row);
  int const top = TreeShownIndex(tree, tree->Top);
  if (index < 0) {
    return;
  }
  int const rows = TreeVisibleRows(tree);
  if (top < 0 || index < top) {
    TreeSetTop(tree, row, 1);
  } else if (index >= top + rows) {
    TreeSetTop(tree, tree->Shown[index - rows + 1], 1);
  }
}

/* Each view must be closed with TreeEndView. Texts and pictures taken from a virtual item belong
   to that item, so they are to be used before the view is closed. */
void TreeViewRow(Tree* tree, int row, RowView* view) {
  view->Item = NULL;
  view->Row = row;
  view->Level = 0;
  view->Picture = NULL;
  view->Header = NULL;
  view->HeaderPicture = tree->RowHeaderPicture;
  if (tree->Virtual) {
    SFTTREE_ITEM* item = NULL;
    if (tree->List.Request) {
      tree->List.Request(tree->List.Context, tree->ColumnCount, row, &item);
    }
    view->Item = item;
    if (item) {
      view->Picture = item->Picture;
      view->Header = item->RowHeaderText;
      if (item->Row && item->Row->HeaderPicture) {
        view->HeaderPicture = item->Row->HeaderPicture;
      }
    }
    return;
  }
  if (TreeValidRow(tree, row)) {
    Row const* stored = &tree->Rows[row];
    view->Level = stored->Level;
    view->Picture = stored->Picture;
    if (view->Picture == NULL) {
      /* Kind 0 is a row without children, 1 a collapsed parent and 2 an expanded one. An empty
         slot falls back on the first. */
      int const kind = !TreeHasChildren(tree, row) ? 0 : stored->Expanded ? 2 : 1;
      view->Picture = tree->Defaults[kind] ? tree->Defaults[kind] : tree->Defaults[0];
    }
  }
}

/* Text is never left NULL, and a colour of -1 means none of its own, so the painter falls back on
   the row's. In a virtual tree the row's colours are laid down first and a cell's colours replace
   them where set. */
void TreeViewCell(Tree* tree, RowView const* view, int column, CellView* cell) {
  cell->Text = "";
  cell->TextColor = -1;
  cell->BackColor = -1;
  cell->Picture = NULL;
  if (tree->Virtual) {
    SFTTREE_ITEM const* item = view->Item;
    if (item && column >= 0 && column < tree->ColumnCount) {
      if (item->Texts && item->Texts[column]) {
        cell->Text = item->Texts[column];
      }
      if (item->Row) {
        cell->TextColor = item->Row->TextColor;
        cell->BackColor = item->Row->BackColor;
      }
      if (item->Cells) {
        SFTTREE_CELL const* own = &item->Cells[column];
        if (own->TextColor != -1) {
          cell->TextColor = own->TextColor;
        }
        if (own->BackColor != -1) {
          cell->BackColor = own->BackColor;
        }
        cell->Picture = own->Picture;
      }
    }
    return;
  }
  if (TreeValidRow(tree, view->Row)) {
    Row const* row = &tree->Rows[view->Row];
    /* A row may hold fewer cells than there are columns; columns beyond them keep the blank
       defaults. */
    if (column >= 0 && column < row->CellCount) {
      Cell const* own = &row->Cells[column];
      if (own->Text) {
        cell->Text = own->Text;
      }
      cell->TextColor = own->TextColor;
      cell->BackColor = own->BackColor;
      cell->Picture = own->Picture;
    }
  }
}

/* Stored rows have no Item, so this does nothing for them. Clearing Item keeps a second call from
   releasing it twice. */
void TreeEndView(Tree* tree, RowView* view) {
  if (view->Item && tree->List.Release) {
    tree->List.Release(tree->List.Context, tree->ColumnCount, view->Row, view->Item);
  }
  view->Item = NULL;
}
