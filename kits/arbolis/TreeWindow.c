/* The tree kit's window: creation and destruction, scrolling, the mouse and
   the keyboard, dragging rows and column borders, the hover tooltip and the
   in-place editor, told to the parent as notifications. */
#include "Tree.h"

#include "KitTip.h"

/* The window property that ties an editor to its tree: EditorProc is handed only the editor's
   window and finds the tree through it. */
#define EDITOR_PROPERTY "QzFlexTreeEditor"

/* Sets only the fields that do not start at zero, so the Tree must be freshly allocated. In the
   row and column fields -1 means none, as 0 is a real row. Colours are read from the system once,
   at creation. */
static void Defaults(Tree* tree) {
  tree->Caret = -1;
  tree->CaretColumn = -1;
  tree->Single = -1;
  tree->Anchor = -1;
  tree->ClickRow = -1;
  tree->ClickColumn = -1;
  tree->DropMark = -1;
  tree->Titles = 1;
  tree->AutoLayout = 1;
  tree->CaretKind = 1;
  tree->ScrollStep = 16;
  tree->DragDistance = 5;
  SFTTREE_COLORS* c = &tree->Colors;
  c->WindowBack = GetSysColor(COLOR_WINDOW);
  c->WindowText = GetSysColor(COLOR_WINDOWTEXT);
  c->SelectionBack = GetSysColor(COLOR_HIGHLIGHT);
  c->SelectionText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  c->SelectionBackNoFocus = GetSysColor(COLOR_BTNFACE);
  c->SelectionTextNoFocus = GetSysColor(COLOR_BTNTEXT);
  c->TitleBack = GetSysColor(COLOR_BTNFACE);
  c->TitleText = GetSysColor(COLOR_BTNTEXT);
  c->RowHeaderBack = GetSysColor(COLOR_BTNFACE);
  c->RowHeaderText = GetSysColor(COLOR_BTNTEXT);
  c->TreeLines = GetSysColor(COLOR_GRAYTEXT);
  c->Buttons = GetSysColor(COLOR_BTNSHADOW);
  c->DropMark = GetSysColor(COLOR_WINDOWTEXT);
  c->VerticalGrid = GetSysColor(COLOR_BTNFACE);
  c->HorizontalGrid = GetSysColor(COLOR_BTNFACE);
  c->CaretFrame = GetSysColor(COLOR_WINDOWTEXT);
  c->TitleBorder = GetSysColor(COLOR_BTNSHADOW);
  c->RowHeaderBorder = GetSysColor(COLOR_BTNSHADOW);
}

static void FreeRows(Tree* tree) {
  /* In a virtual tree Count speaks of the owner's rows and not of entries in Rows, so there is
     nothing to walk. */
  for (int i = 0; i < tree->Count && !tree->Virtual; ++i) {
    Row* row = &tree->Rows[i];
    for (int j = 0; j < row->CellCount; ++j) {
      TreeRelease(row->Cells[j].Text);
    }
    TreeRelease(row->Cells);
  }
  tree->Count = 0;
}

/* Works from the inside out: texts before the arrays that point to them, and the Tree last. The
   caller must have cleared the window's pointer already. */
static void FreeTree(Tree* tree) {
  if (tree->Tip) {
    DestroyWindow(tree->Tip);
  }
  FreeRows(tree);
  TreeRelease(tree->Rows);
  TreeRelease(tree->Selected);
  for (int i = 0; i < tree->ColumnCount; ++i) {
    TreeRelease((void*)tree->Columns[i].Title);
  }
  TreeRelease(tree->Columns);
  TreeRelease(tree->Order);
  TreeRelease(tree->Shown);
  TreeRelease(tree);
}

/* Selection by the user: a click or a key on row, with the modifier keys
   held. Answers whether any row's selection changed. */
static int SelectByUser(Tree* tree, int row, int toggle, int extend) {
  int changed = 0;
  if (!TreeMultiple(tree)) {
    changed = tree->Single != row;
    /* The choice is kept twice, in Single and in the Selected flags, so both must change together.
       Painting reads only the flags. */
    tree->Single = row;
    for (int i = 0; i < tree->Count; ++i) {
      tree->Selected[i] = (unsigned char)(i == row);
    }
    tree->Anchor = row;
  } else if (toggle) {
    /* A toggled row becomes the anchor, so a later Shift click extends from it. */
    tree->Selected[row] = (unsigned char)!tree->Selected[row];
    tree->Anchor = row;
    changed = 1;
  } else {
    int from = row;
    int to = row;
    /* Extending leaves the anchor where it is, so ranges turn about it: with the anchor at 3,
       Shift on row 7 selects 3 to 7, and then Shift on row 1 selects 1 to 3. Without a valid
       anchor the row is selected alone and becomes the anchor. */
    if (extend && TreeValidRow(tree, tree->Anchor)) {
      from = tree->Anchor < row ? tree->Anchor : row;
      to = tree->Anchor < row ? row : tree->Anchor;
    } else {
      tree->Anchor = row;
    }
    /* The range runs over row numbers, so rows hidden in a collapsed parent inside it are selected
       too, and rows outside it are cleared. */
    for (int i = 0; i < tree->Count; ++i) {
      unsigned char const want = (unsigned char)(i >= from && i <= to);
      if (tree->Selected[i] != want) {
        tree->Selected[i] = want;
        changed = 1;
      }
    }
  }
  TreeRepaint(tree);
  return changed;
}

/* The high bit means the key is down. GetKeyState answers as of the message being handled, so the
   modifiers fit the click or key even if they were let go since. */
static int Held(int key) {
  return (GetKeyState(key) & 0x8000) != 0;
}

static void EndDrag(Tree* tree, int dropped) {
  if (!tree->Dragging && !tree->DragPending) {
    return;
  }
  int const wasDragging = tree->Dragging;
  /* The flags go down before the capture is released, because ReleaseCapture sends
     WM_CAPTURECHANGED, which calls EndDrag again. That inner call then returns at once and the
     parent hears of one ending only. A press that never became a drag ends without a notification. */
  tree->Dragging = 0;
  tree->DragPending = 0;
  if (GetCapture() == tree->Window) {
    ReleaseCapture();
  }
  if (wasDragging) {
    TreeNotify(tree, dropped ? SFTTREE_N_ENDDRAG : SFTTREE_N_CANCELDRAG);
  }
}

/* The hover tooltip. It waits for the pointer to rest on one place (a title,
   a cell, a row header) for the tooltip delay, then shows what
   SftTree_GetToolTip answers there; it goes when the pointer moves to another
   place or leaves, and at any press, key or scroll. */

static void HideTip(Tree* tree) {
  KitHideTip(tree->Window, TIP_TIMER, tree->Tip);
}

/* The pointer is nowhere: the next move starts a new wait. */
static void ForgetTipPlace(Tree* tree) {
  HideTip(tree);
  tree->TipPlace.Kind = HitNothing;
  /* Hit tests use -1 for no row or column, so -2 matches none of them and the next Hover sees a
     new place. */
  tree->TipPlace.Row = -2;
  tree->TipPlace.Column = -2;
}

static int TipDelay(Tree const* tree) {
  /* No delay of its own: the system's, which is the double-click time. */
  return tree->ToolTipDelay > 0 ? tree->ToolTipDelay : (int)GetDoubleClickTime();
}

/* An empty text counts as blank too. */
static int IsBlank(char const* text) {
  for (; *text; ++text) {
    if (*text != ' ' && *text != '\t') {
      return 0;
    }
  }
  return 1;
}

static void ShowTip(Tree* tree) {
  /* A window timer repeats until it is killed, so it is stopped first: one wait leads to one
     tooltip at most. */
  KillTimer(tree->Window, TIP_TIMER);
  POINT point;
  RECT client;
  /* The pointer is asked for afresh, as it may have left the window during the wait. A drag, a
     sizing, an open editor or a disabled window also keeps the tooltip away. */
  GetCursorPos(&point);
  ScreenToClient(tree->Window, &point);
  GetClientRect(tree->Window, &client);
  if (!PtInRect(&client, point) || tree->Dragging || tree->Sizing || tree->Editor ||
      !IsWindowEnabled(tree->Window)) {
    return;
  }
  char text[SFTTREE_TOOLTIP_SIZE];
  /* A blank answer is how an owner says there is nothing to tell. */
  if (SftTree_GetToolTip(tree->Window, point.x, point.y, text, sizeof text) == 0 || IsBlank(text)) {
    return;
  }
  HFONT const font = tree->Font ? tree->Font : (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  KitShowTip(&tree->Tip, TIP_CLASS, tree->Window, font, text);
}

/* A move of the pointer over the window without a press. */
static void Hover(Tree* tree, int x, int y) {
  KitTrackLeave(tree->Window, &tree->Tracking);
  Hit hit;
  TreeHitTest(tree, x, y, &hit);
  /* One place is one title, or one cell (or row header) of a row. */
  int const title = hit.Kind == HitTitle || hit.Kind == HitBorder || hit.Kind == HitCorner;
  int const wasTitle = tree->TipPlace.Kind == HitTitle || tree->TipPlace.Kind == HitBorder ||
                       tree->TipPlace.Kind == HitCorner;
  /* Title, border and corner count as one kind, so moving from a title onto its own border keeps
     the tooltip or the running wait. Another row or column is a new place. */
  if (title == wasTitle && hit.Row == tree->TipPlace.Row && hit.Column == tree->TipPlace.Column &&
      tree->TipPlace.Kind != HitNothing) {
    return;
  }
  HideTip(tree);
  tree->TipPlace = hit;
  if (hit.Kind == HitNothing) {
    /* Nothing to tell here; a move back onto a place waits afresh. */
    tree->TipPlace.Row = -2;
    return;
  }
  if (tree->ToolTips) {
    /* Setting a timer under the same id replaces the earlier one, so the wait starts again from
       this place. */
    SetTimer(tree->Window, TIP_TIMER, (UINT)TipDelay(tree), NULL);
  }
}

/* Column borders: a press on the right edge of a title drags the edge; the
   column keeps the width it is given as its own, even one that shared the
   room before. */

static void StartSizing(Tree* tree, int column, int x) {
  int left, right;
  if (!TreeColumnSpan(tree, column, &left, &right)) {
    return;
  }
  /* The starting point and width are kept, so SizeTo works out each width from the start of the
     drag and small errors cannot add up. The capture keeps the moves coming when the pointer
     leaves the window. */
  tree->Sizing = 1;
  tree->SizeColumn = column;
  tree->SizeFrom = x;
  tree->SizeWidth = right - left;
  SetCapture(tree->Window);
}

static void SizeTo(Tree* tree, int x) {
  /* A column 80 wide gripped at x 200 becomes 110 wide at x 230. The minimum keeps Width positive,
     since zero would hide the column and a negative value would mean shares. */
  int width = tree->SizeWidth + x - tree->SizeFrom;
  if (width < MIN_DRAGGED_WIDTH) {
    width = MIN_DRAGGED_WIDTH;
  }
  SFTTREE_COLUMN* column = &tree->Columns[tree->SizeColumn];
  if (column->Width == width) {
    return;
  }
  column->Width = width;
  TreeUpdateScrollBars(tree);
  TreeRepaint(tree);
}

static void EndSizing(Tree* tree) {
  if (!tree->Sizing) {
    return;
  }
  /* Cleared before the release for the same reason as in EndDrag: WM_CAPTURECHANGED comes back
     into this function. */
  tree->Sizing = 0;
  if (GetCapture() == tree->Window) {
    ReleaseCapture();
  }
}

/* Corner, title and border presses are settled first. For a row, the caret, selection and pending
   drag are stored before the click notifications go out, from the part hit to the more general
   item and cell, so the parent finds the new state. */
static void LeftDown(Tree* tree, int x, int y) {
  ForgetTipPlace(tree);
  if (GetFocus() != tree->Window) {
    SetFocus(tree->Window);
  }
  Hit hit;
  TreeHitTest(tree, x, y, &hit);
  switch (hit.Kind) {
  case HitBorder:
    StartSizing(tree, hit.Column, x);
    return;
  case HitCorner:
    TreeNotify(tree, SFTTREE_N_CLICKCORNER);
    return;
  case HitTitle:
    tree->CaretColumn = hit.Column;
    TreeRepaint(tree);
    TreeNotify(tree, SFTTREE_N_CLICKTITLE);
    return;
  case HitNothing:
    /* A press beside the last column hits nothing but still has a row, and goes on to select that
       row. */
    if (hit.Row < 0) {
      return;
    }
    break;
  default:
    break;
  }
  int const row = hit.Row;
  tree->Caret = row;
  if (hit.Column >= 0) {
    tree->CaretColumn = hit.Column;
  }
  /* A press on the expand button moves the caret but leaves the selection alone. The row is not
     expanded here; the parent is told through SFTTREE_N_CLICKBUTTON. */
  if (hit.Kind != HitButton) {
    if (SelectByUser(tree, row, Held(VK_CONTROL), Held(VK_SHIFT))) {
      TreeNotify(tree, SFTTREE_N_SELCHANGE);
    }
  }
  TreeRepaint(tree);
  if ((tree->DragOn || (GetWindowLongA(tree->Window, GWL_STYLE) & SFTTREE_STYLE_DRAG)) &&
      hit.Kind != HitButton && hit.Kind != HitRowHeader) {
    /* The drag is only pending: MouseMove starts it once the pointer has gone far enough. The
       capture lets it see moves outside the window. */
    tree->DragPending = 1;
    tree->DragFrom.x = x;
    tree->DragFrom.y = y;
    tree->Drag.Row = row;
    SetCapture(tree->Window);
  }
  /* Compared before ClickRow and ClickColumn are overwritten below. It means a second press on the
     same cell, however much later. */
  int const again = hit.Column >= 0 && row == tree->ClickRow && hit.Column == tree->ClickColumn;
  switch (hit.Kind) {
  case HitRowHeader:
    TreeNotify(tree, SFTTREE_N_CLICKROWHEADER);
    break;
  case HitButton:
    TreeNotify(tree, SFTTREE_N_CLICKBUTTON);
    break;
  case HitTreeLine:
    TreeNotify(tree, SFTTREE_N_CLICKTREELINE);
    break;
  case HitCellPicture:
    TreeNotify(tree, SFTTREE_N_CLICKCELLPICTURE);
    TreeNotify(tree, SFTTREE_N_CLICKITEM);
    break;
  case HitLabel:
    TreeNotify(tree, SFTTREE_N_CLICKLABEL);
    TreeNotify(tree, SFTTREE_N_CLICKITEM);
    TreeNotify(tree, SFTTREE_N_CLICKCELL);
    break;
  case HitPicture:
  case HitCell:
    TreeNotify(tree, SFTTREE_N_CLICKITEM);
    TreeNotify(tree, SFTTREE_N_CLICKCELL);
    break;
  default:
    TreeNotify(tree, SFTTREE_N_CLICKITEM);
    break;
  }
  if (again && (hit.Kind == HitLabel || hit.Kind == HitCell)) {
    TreeNotify(tree, SFTTREE_N_CLICKAGAIN);
  }
  if (hit.Column >= 0) {
    tree->ClickRow = row;
    tree->ClickColumn = hit.Column;
  }
}

/* The press before a double click has already gone through LeftDown, so the selection is not
   touched again here. */
static void DoubleClick(Tree* tree, int x, int y) {
  ForgetTipPlace(tree);
  Hit hit;
  TreeHitTest(tree, x, y, &hit);
  if (hit.Row < 0) {
    if (hit.Kind == HitCorner || hit.Kind == HitTitle || hit.Kind == HitBorder) {
      /* The second of two quick presses on a title, border or corner arrives as a double click.
         Treating it as a plain press keeps it from being lost. */
      LeftDown(tree, x, y);
    }
    return;
  }
  tree->Caret = hit.Row;
  if (hit.Column >= 0) {
    tree->CaretColumn = hit.Column;
  }
  switch (hit.Kind) {
  case HitButton:
    TreeNotify(tree, SFTTREE_N_DBLCLKBUTTON);
    return;
  case HitTreeLine:
    TreeNotify(tree, SFTTREE_N_DBLCLKTREELINE);
    return;
  case HitPicture:
    TreeNotify(tree, SFTTREE_N_DBLCLKPICTURE);
    return;
  case HitRowHeader:
    TreeNotify(tree, SFTTREE_N_CLICKROWHEADER);
    return;
  case HitLabel:
    /* One notification a double click: each of them may toggle the row. */
    TreeNotify(tree, TreeHasChildren(tree, hit.Row) ? SFTTREE_N_DBLCLKLABEL : SFTTREE_N_DBLCLKCELL);
    return;
  case HitCell:
  case HitCellPicture:
    TreeNotify(tree, SFTTREE_N_DBLCLKCELL);
    return;
  default:
    TreeNotify(tree, SFTTREE_N_DBLCLKITEM);
    return;
  }
}

/* Goes by state: a sizing comes first, then plain hovering, then a pending drag that may begin,
   and last a running drag. */
static void MouseMove(Tree* tree, int x, int y) {
  if (tree->Sizing) {
    SizeTo(tree, x);
    return;
  }
  if (!tree->DragPending && !tree->Dragging) {
    Hover(tree, x, y);
    return;
  }
  if (tree->DragPending && !tree->Dragging) {
    int const dx = x - tree->DragFrom.x;
    int const dy = y - tree->DragFrom.y;
    int const distance = tree->DragDistance > 0 ? tree->DragDistance : 1;
    /* Comparing squares needs no root: with a distance of 5, a move of 3 across and 4 down gives
       25, which is not below 25, so the drag begins. */
    if (dx * dx + dy * dy < distance * distance) {
      return;
    }
    tree->Drag.Column = tree->CaretColumn;
    tree->Drag.Point.x = x;
    tree->Drag.Point.y = y;
    /* Accept is cleared before the parent is asked, so the parent must set it to 1 while handling
       SFTTREE_N_BEGINDRAG; otherwise the drag is off. */
    tree->Drag.Accept = 0;
    tree->Dragging = 1;
    TreeNotify(tree, SFTTREE_N_BEGINDRAG);
    if (tree->Drag.Accept != 1) {
      /* Refused: no drag and nothing more to tell. */
      tree->Dragging = 0;
      tree->DragPending = 0;
      if (GetCapture() == tree->Window) {
        ReleaseCapture();
      }
    }
    return;
  }
  if (!tree->Dragging) {
    return;
  }
  Hit hit;
  TreeHitTest(tree, x, y, &hit);
  /* Scrolls one row for each move message while the pointer is above the rows or below the window.
     A pointer held still does not scroll. */
  if (tree->DragScroll) {
    RECT client;
    GetClientRect(tree->Window, &client);
    int const index = TreeShownIndex(tree, tree->Top);
    if (y < TreeTitleHeight(tree) && index > 0) {
      TreeSetTop(tree, tree->Shown[index - 1], 1);
    } else if (y >= client.bottom && index >= 0 && index + 1 < tree->ShownCount) {
      TreeSetTop(tree, tree->Shown[index + 1], 1);
    }
  }
  tree->Drag.Row = hit.Row;
  tree->Drag.Column = hit.Column;
  tree->Drag.Point.x = x;
  tree->Drag.Point.y = y;
  /* Repainted only when the mark moves to another row. Beside the rows hit.Row is -1, which
     matches no row and takes the mark away. */
  if (tree->DropMark != hit.Row) {
    tree->DropMark = hit.Row;
    TreeRepaint(tree);
  }
  TreeNotify(tree, SFTTREE_N_DRAGGING);
}

static void LeftUp(Tree* tree, int x, int y) {
  if (tree->Sizing) {
    /* The release may lie at a point no move reported, so it sets the final width before the
       sizing ends. */
    SizeTo(tree, x);
    EndSizing(tree);
    return;
  }
  if (!tree->Dragging) {
    tree->DragPending = 0;
    if (GetCapture() == tree->Window) {
      ReleaseCapture();
    }
    return;
  }
  Hit hit;
  TreeHitTest(tree, x, y, &hit);
  /* The place of the drop is stored before EndDrag, which notifies the parent at once. */
  tree->Drag.Row = hit.Row;
  tree->Drag.Column = hit.Column;
  tree->Drag.Point.x = x;
  tree->Drag.Point.y = y;
  /* A drop beside every row is no drop. */
  EndDrag(tree, hit.Row >= 0);
}

/* Steps through display positions, not column indexes, and passes over hidden columns. Without a
   caret column a step right starts at -1 and finds the first shown column, and a step left starts
   behind the last. At the edge it answers -1 and the caret stays. */
static int NextShownColumn(Tree* tree, int step) {
  int position = TreeValidColumn(tree, tree->CaretColumn)
                     ? tree->Columns[tree->CaretColumn].Position
                     : (step > 0 ? -1 : tree->ColumnCount);
  for (position += step; position >= 0 && position < tree->ColumnCount; position += step) {
    int const column = tree->Order[position];
    if (TreeColumnWidth(tree, column, 1) > 0) {
      return column;
    }
  }
  return -1;
}

/* Answers 1 if the key was used and 0 to leave it to the system. For the moving keys, target is a
   position in Shown, so rows in collapsed parents are passed over. */
static int KeyDown(Tree* tree, WPARAM key) {
  ForgetTipPlace(tree);
  TreeUpdateShown(tree);
  /* This is -1 when the caret is unset or hidden; Down then goes to the first shown row. */
  int index = TreeShownIndex(tree, tree->Caret);
  int const page = TreeVisibleRows(tree);
  int target = -2;
  switch (key) {
  case VK_UP:
    target = index > 0 ? index - 1 : 0;
    break;
  case VK_DOWN:
    target = index + 1;
    break;
  case VK_PRIOR:
    target = index - page;
    break;
  case VK_NEXT:
    target = index + page;
    break;
  case VK_HOME:
    target = 0;
    break;
  case VK_END:
    target = tree->ShownCount - 1;
    break;
  case VK_LEFT:
  case VK_RIGHT: {
    int const column = NextShownColumn(tree, key == VK_RIGHT ? 1 : -1);
    if (column >= 0) {
      tree->CaretColumn = column;
      TreeRepaint(tree);
    }
    return 1;
  }
  case VK_SPACE:
    if (TreeMultiple(tree) && TreeValidRow(tree, tree->Caret)) {
      SelectByUser(tree, tree->Caret, 1, 0);
      TreeNotify(tree, SFTTREE_N_SELCHANGEKEY);
    }
    return 1;
  case VK_ADD:
  case VK_SUBTRACT:
  case VK_MULTIPLY:
    if (TreeHasChildren(tree, tree->Caret)) {
      /* TreeHasChildren has just shown that the caret is a stored, valid row, so Rows can be read.
         The parent is only asked to act: plus for a collapsed row, minus for an expanded one,
         multiply for both. */
      int const expanded = tree->Rows[tree->Caret].Expanded;
      if ((key == VK_ADD && !expanded) || (key == VK_SUBTRACT && expanded) || key == VK_MULTIPLY) {
        TreeNotify(tree, SFTTREE_N_EXPANDKEY);
      }
    }
    return 1;
  case VK_ESCAPE:
    EndDrag(tree, 0);
    return 1;
  default:
    return 0;
  }
  if (tree->ShownCount == 0) {
    return 1;
  }
  /* Page Up from position 4 with a page of 9 gives -5, which becomes 0. An empty list has returned
     already, so the upper limit is a real position. */
  if (target < 0) {
    target = 0;
  }
  if (target >= tree->ShownCount) {
    target = tree->ShownCount - 1;
  }
  int const row = tree->Shown[target];
  tree->Caret = row;
  TreeMakeVisible(tree, row);
  /* With Control held in a multiple selection tree only the caret moves, so Space can then toggle
     single rows far apart. */
  int const control = Held(VK_CONTROL) && TreeMultiple(tree);
  int changed = 0;
  if (!control) {
    changed = SelectByUser(tree, row, 0, Held(VK_SHIFT));
  }
  TreeRepaint(tree);
  if (changed) {
    TreeNotify(tree, SFTTREE_N_SELCHANGEKEY);
  }
  return 1;
}

/* Serves both bars: a vertical position is an index into Shown and a line is one row, while a
   horizontal position is in pixels and a line is ScrollStep. */
static void Scroll(Tree* tree, int bar, int code) {
  ForgetTipPlace(tree);
  SCROLLINFO info;
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(tree->Window, bar, &info);
  int pos = info.nPos;
  int const page = (int)info.nPage;
  int const line = bar == SB_VERT ? 1 : tree->ScrollStep;
  switch (code) {
  case SB_LINEUP:
    pos -= line;
    break;
  case SB_LINEDOWN:
    pos += line;
    break;
  case SB_PAGEUP:
    pos -= page;
    break;
  case SB_PAGEDOWN:
    pos += page;
    break;
  case SB_THUMBTRACK:
  case SB_THUMBPOSITION:
    /* nTrackPos holds the full 32-bit position, where the scroll message itself carries only 16
       bits. */
    pos = info.nTrackPos;
    break;
  case SB_TOP:
    pos = 0;
    break;
  case SB_BOTTOM:
    pos = info.nMax;
    break;
  default:
    return;
  }
  if (bar == SB_VERT) {
    TreeUpdateShown(tree);
    if (pos >= tree->ShownCount) {
      pos = tree->ShownCount - 1;
    }
    if (pos < 0) {
      pos = 0;
    }
    if (tree->ShownCount > 0) {
      /* TreeSetTop holds the position to the last full page and updates the bars, so limiting pos
         to the list is enough here. */
      TreeSetTop(tree, tree->Shown[pos], 1);
    }
    return;
  }
  /* With nMax 599 and a page of 400 the furthest position is 200, where the content's last pixel
     meets the window's edge. If all of it fits, the result is 0 or less and becomes 0. */
  int const most = info.nMax - page + 1;
  if (pos > most) {
    pos = most;
  }
  if (pos < 0) {
    pos = 0;
  }
  if (pos != tree->ScrollX) {
    tree->ScrollX = pos;
    TreeUpdateScrollBars(tree);
    TreeRepaint(tree);
  }
}

/* The editor's own messages pass here first: Enter takes the text, Escape
   drops it, and losing the focus to a window outside the editor takes it.
   The parent hears of it through a posted message, after the editor's
   message is done. */
static LRESULT CALLBACK EditorProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND treeWindow = (HWND)GetPropA(window, EDITOR_PROPERTY);
  Tree* tree = TreeOf(treeWindow);
  /* Only the editor the tree watches now is handled. The procedure is kept in a local because
     WM_NCDESTROY clears the tree's copy and must still call it. */
  WNDPROC next = tree && tree->Editor == window ? tree->EditorProc : NULL;
  if (next == NULL) {
    return DefWindowProcA(window, msg, wParam, lParam);
  }
  switch (msg) {
  case WM_GETDLGCODE:
    return CallWindowProcA(next, window, msg, wParam, lParam) | DLGC_WANTALLKEYS;
  case WM_KEYDOWN:
    if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
      /* The message carries the serial of this edit, so TreeEndEdit can tell a late message from
         one for the editor of the moment. */
      PostMessageA(treeWindow, TREE_ENDEDIT, (WPARAM)tree->EditSerial, wParam == VK_RETURN);
      return 0;
    }
    break;
  case WM_CHAR:
    /* The key press has been handled above; this keeps its character from reaching the editor as
       well. */
    if (wParam == '\r' || wParam == 27) {
      return 0;
    }
    break;
  case WM_KILLFOCUS: {
    HWND const to = (HWND)wParam;
    /* Focus moving to a child of the editor, such as the edit field of a combo box, is not the end
       of the edit. */
    if (to == NULL || (to != window && !IsChild(window, to))) {
      PostMessageA(treeWindow, TREE_ENDEDIT, (WPARAM)tree->EditSerial, 1);
    }
    break;
  }
  case WM_NCDESTROY:
    /* The editor's own procedure goes back before the window is gone, and the tree forgets the
       editor, so an end message still in the queue finds none. */
    SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)next);
    RemovePropA(window, EDITOR_PROPERTY);
    tree->Editor = NULL;
    tree->EditorProc = NULL;
    TreeRepaint(tree);
    return CallWindowProcA(next, window, msg, wParam, lParam);
  default:
    break;
  }
  return CallWindowProcA(next, window, msg, wParam, lParam);
}

/* Takes over a direct child of the tree window as its editor by putting EditorProc before the
   child's own procedure. Other windows, and the editor already watched, are left as they are. */
void TreeAdoptEditor(Tree* tree, HWND editor) {
  if (!IsWindow(editor) || GetParent(editor) != tree->Window || tree->Editor == editor) {
    return;
  }
  if (tree->Editor) {
    /* One editor at a time: the older one is no longer watched. */
    SetWindowLongPtrA(tree->Editor, GWLP_WNDPROC, (LONG_PTR)tree->EditorProc);
    RemovePropA(tree->Editor, EDITOR_PROPERTY);
  }
  /* The property and Editor are set before the procedure is swapped, as EditorProc needs both to
     find its tree. */
  SetPropA(editor, EDITOR_PROPERTY, (HANDLE)tree->Window);
  tree->Editor = editor;
  tree->EditorProc = (WNDPROC)SetWindowLongPtrA(editor, GWLP_WNDPROC, (LONG_PTR)EditorProc);
  /* A new serial makes end messages posted for an earlier editor stale. */
  tree->EditSerial++;
  tree->EditEnding = 0;
}

/* Ends an edit once. Enter posts one end message, and the loss of focus as the editor closes can
   post another with the same serial; EditEnding drops the second, and stays set until the next
   editor is adopted. The parent is asked to validate before it is told to quit. */
void TreeEndEdit(Tree* tree, int serial, int accept) {
  if (tree->Editor == NULL || serial != tree->EditSerial || tree->EditEnding) {
    return;
  }
  tree->EditEnding = 1;
  if (accept) {
    TreeNotify(tree, SFTTREE_N_VALIDATEEDIT);
  }
  TreeNotify(tree, SFTTREE_N_QUITEDIT);
}

LRESULT CALLBACK TreeProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  Tree* tree = (Tree*)GetWindowLongPtrA(window, 0);
  /* WM_GETMINMAXINFO, for one, can come before WM_NCCREATE, and messages after WM_NCDESTROY find
     the pointer cleared. Neither may reach code that needs a Tree. */
  if (tree == NULL && msg != WM_NCCREATE) {
    return DefWindowProcA(window, msg, wParam, lParam);
  }
  switch (msg) {
  case WM_NCCREATE:
    tree = (Tree*)TreeAllocate(sizeof(Tree));
    if (tree == NULL) {
      /* FALSE stops the creation of the window, so no window lives without its Tree. */
      return FALSE;
    }
    tree->Window = window;
    Defaults(tree);
    SetWindowLongPtrA(window, 0, (LONG_PTR)tree);
    return DefWindowProcA(window, msg, wParam, lParam);
  case WM_SIZE:
    TreeUpdateScrollBars(tree);
    /* A taller window may leave empty space under the last row; setting the same top again pulls
       it back to fill the page. The parent is not told. */
    TreeSetTop(tree, tree->Top, 0);
    TreeRepaint(tree);
    return 0;
  case WM_SETFONT:
    tree->Font = (HFONT)wParam;
    if (LOWORD(lParam)) {
      TreeRepaint(tree);
    }
    return 0;
  case WM_GETFONT:
    return (LRESULT)tree->Font;
  case WM_ERASEBKGND:
    /* Claims the background as erased, because TreePaint covers the whole area itself and a
       separate erase would flicker. */
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    TreePaint(tree, dc, &paint.rcPaint);
    EndPaint(window, &paint);
    return 0;
  }
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    TreeRepaint(tree);
    return 0;
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_LBUTTONDOWN:
    /* The casts to short keep the sign: with the capture held, a point left of or above the window
       has negative coordinates. */
    LeftDown(tree, (short)LOWORD(lParam), (short)HIWORD(lParam));
    return 0;
  case WM_LBUTTONDBLCLK:
    DoubleClick(tree, (short)LOWORD(lParam), (short)HIWORD(lParam));
    return 0;
  case WM_RBUTTONDOWN: {
    ForgetTipPlace(tree);
    Hit hit;
    TreeHitTest(tree, (short)LOWORD(lParam), (short)HIWORD(lParam), &hit);
    if (hit.Row >= 0) {
      /* A right click moves the caret but not the selection. The notification below is sent even
         when no row was hit. */
      tree->Caret = hit.Row;
      if (hit.Column >= 0) {
        tree->CaretColumn = hit.Column;
      }
      TreeRepaint(tree);
    }
    TreeNotify(tree, SFTTREE_N_RIGHTCLICK);
    return 0;
  }
  case WM_MOUSEMOVE:
    MouseMove(tree, (short)LOWORD(lParam), (short)HIWORD(lParam));
    return 0;
  case WM_LBUTTONUP:
    LeftUp(tree, (short)LOWORD(lParam), (short)HIWORD(lParam));
    return 0;
  case WM_CAPTURECHANGED:
    /* The system may end a leave watch while a window holds the capture:
       the next move watches afresh, or a tip shown after a press would stay
       when the pointer leaves. */
    tree->Tracking = 0;
    /* A window that captures the mouse again while it holds it is told so with its own handle, and
       that must not end the drag. */
    if ((HWND)lParam != window) {
      EndDrag(tree, 0);
      EndSizing(tree);
    }
    return 0;
  case WM_CANCELMODE:
    ForgetTipPlace(tree);
    EndDrag(tree, 0);
    EndSizing(tree);
    return 0;
  case WM_MOUSELEAVE:
    tree->Tracking = 0;
    ForgetTipPlace(tree);
    return 0;
  case WM_TIMER:
    if (wParam == TIP_TIMER) {
      ShowTip(tree);
      return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
  case WM_SETCURSOR:
    if (LOWORD(lParam) == HTCLIENT && (HWND)wParam == window) {
      POINT point;
      GetCursorPos(&point);
      ScreenToClient(window, &point);
      /* The cursor shows sizing over a grip in the title strip, and during a sizing wherever the
         pointer is in the client area. */
      if (tree->Sizing || (point.y < TreeTitleHeight(tree) && TreeBorderAt(tree, point.x) >= 0)) {
        SetCursor(LoadCursorA(NULL, (char const*)IDC_SIZEWE));
        return TRUE;
      }
    }
    return DefWindowProcA(window, msg, wParam, lParam);
  case WM_KEYDOWN:
    if (KeyDown(tree, wParam)) {
      return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
  case WM_VSCROLL:
    Scroll(tree, SB_VERT, LOWORD(wParam));
    return 0;
  case WM_HSCROLL:
    Scroll(tree, SB_HORZ, LOWORD(wParam));
    return 0;
  case WM_MOUSEWHEEL:
    /* Each wheel message moves one row, whatever the size of the turn. */
    Scroll(tree, SB_VERT, (short)HIWORD(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN);
    return 0;
  case WM_PARENTNOTIFY:
    /* A child window created inside the tree is taken for an in-place editor; lParam is its
       handle. */
    if (LOWORD(wParam) == WM_CREATE) {
      /* Watched once its creator is done with it. */
      PostMessageA(window, TREE_ADOPT, 0, lParam);
    }
    return 0;
  case TREE_ENDEDIT:
    TreeEndEdit(tree, (int)wParam, (int)lParam);
    return 0;
  case TREE_ADOPT:
    ForgetTipPlace(tree);
    TreeAdoptEditor(tree, (HWND)lParam);
    return 0;
  case WM_NCDESTROY:
    /* Rows that go with the window are not reported: their owner is going. */
    SetWindowLongPtrA(window, 0, 0);
    /* The pointer is cleared first, so a message sent to this window during the teardown, or
       TreeOf called then, finds no Tree instead of a half-freed one. */
    FreeTree(tree);
    return DefWindowProcA(window, msg, wParam, lParam);
  default:
    return DefWindowProcA(window, msg, wParam, lParam);
  }
}
