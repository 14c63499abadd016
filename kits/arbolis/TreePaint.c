/* The tree kit's drawing: titles with text and picture, the corner cell, row
   headers, cells with their pictures and colours, tree lines and expand
   buttons, grid lines, the selection, the caret cell and the drop mark. */
#include "Tree.h"

static COLORREF Resolve(INT32 own, COLORREF fallback) {
  return own != -1 ? (COLORREF)own : fallback;
}

/* An opaque ExtTextOutA without text fills the rectangle in the background colour and needs no
   brush. It leaves that background colour set in the device context. */
static void Fill(HDC dc, RECT const* rect, COLORREF color) {
  SetBkColor(dc, color);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, rect, NULL, 0, NULL);
}

/* LineTo leaves out its end point, so callers pass an end one pixel beyond the line. The old pen
   goes back first, because a selected pen must not be deleted. */
static void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, NULL);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

/* Tree lines are dotted: every other pixel. */
static void DottedLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF color) {
  /* Dots fall only where x + y is even, so pieces drawn row by row join without a break in the
     pattern. At x 10 a line from y 21 starts at 22. */
  if (x1 == x2) {
    for (int y = y1 + ((x1 + y1) & 1); y < y2; y += 2) {
      SetPixelV(dc, x1, y, color);
    }
  } else {
    for (int x = x1 + ((x1 + y1) & 1); x < x2; x += 2) {
      SetPixelV(dc, x, y1, color);
    }
  }
}

static void Picture(HDC dc, HBITMAP bitmap, int x, RECT const* rect) {
  int w, h;
  TreeBitmapSize(bitmap, &w, &h);
  if (w == 0) {
    return;
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  /* Centred by height: a picture of 16 in a row from 40 to 58 starts at 41. A taller one starts
     above the rectangle, and only a clip region would cut it. */
  int const y = rect->top + (rect->bottom - rect->top - h) / 2;
  BitBlt(dc, x, y, w, h, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

/* The empty-width test matters because callers take margins and pictures off the box, which can
   leave a narrow column with no room. DT_NOPREFIX keeps an ampersand as text. */
static void Text(HDC dc, char const* text, RECT const* rect, COLORREF color, UINT align) {
  if (text == NULL || text[0] == 0 || rect->right <= rect->left) {
    return;
  }
  SetTextColor(dc, color);
  SetBkMode(dc, TRANSPARENT);
  RECT box = *rect;
  DrawTextA(dc, text, -1, &box, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

static void HeaderEdge(Tree* tree, HDC dc, RECT const* rect, COLORREF border) {
  if (tree->FlatLook) {
    Line(dc, rect->right - 1, rect->top, rect->right - 1, rect->bottom, border);
    Line(dc, rect->left, rect->bottom - 1, rect->right, rect->bottom - 1, border);
  } else {
    RECT edge = *rect;
    DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    /* The border lines go over the raised edge on the right and bottom, so they must be drawn
       after it. They lie just inside the rectangle and do not touch the next header. */
    Line(dc, rect->right - 1, rect->top, rect->right - 1, rect->bottom, border);
    Line(dc, rect->left, rect->bottom - 1, rect->right, rect->bottom - 1, border);
  }
}

static void PaintTitles(Tree* tree, HDC dc, RECT const* client) {
  int const titleH = TreeTitleHeight(tree);
  int const headerW = TreeRowHeaderWidth(tree);
  if (titleH == 0) {
    return;
  }
  /* The corner is drawn before the clip is set; the titles come after it, so a column scrolled to
     the left cannot paint over the corner. */
  if (headerW > 0) {
    RECT corner = {0, 0, headerW, titleH};
    Fill(dc, &corner, tree->Colors.TitleBack);
    HeaderEdge(tree, dc, &corner, tree->Colors.TitleBorder);
    if (tree->ShowCorner && tree->Corner) {
      int w, h;
      TreeBitmapSize(tree->Corner, &w, &h);
      Picture(dc, tree->Corner, (headerW - w) / 2, &corner);
    }
  }
  RECT rest = {headerW, 0, client->right, titleH};
  /* Filling the whole strip also covers the part to the right of the last column. */
  Fill(dc, &rest, tree->Colors.TitleBack);
  HRGN clip = CreateRectRgn(headerW, 0, client->right, titleH);
  SelectClipRgn(dc, clip);
  for (int i = 0; i < tree->ColumnCount; ++i) {
    int const column = tree->Order[i];
    int left, right;
    if (!TreeColumnSpan(tree, column, &left, &right) || right <= headerW) {
      continue;
    }
    SFTTREE_COLUMN const* record = &tree->Columns[column];
    RECT title = {left, 0, right, titleH};
    HeaderEdge(tree, dc, &title, tree->Colors.TitleBorder);
    RECT inside = {left + TEXT_MARGIN, 0, right - TEXT_MARGIN, titleH};
    if (record->TitlePicture) {
      int w, h;
      TreeBitmapSize(record->TitlePicture, &w, &h);
      /* The picture takes its width out of the inside box on its own side, so the title text never
         starts under it. */
      if (record->TitleFlags & SFTTREE_TITLE_PICTURERIGHT) {
        Picture(dc, record->TitlePicture, inside.right - w, &title);
        inside.right -= w + PICTURE_GAP;
      } else {
        Picture(dc, record->TitlePicture, inside.left, &title);
        inside.left += w + PICTURE_GAP;
      }
    }
    Text(dc, record->Title, &inside, tree->Colors.TitleText, DT_LEFT);
  }
  /* The device context works with a copy of the region, so the region is still this function's to
     delete. Dropping the clip lets the rows draw their headers. */
  SelectClipRgn(dc, NULL);
  DeleteObject(clip);
}

/* Whether a row after this one, before the level drops below the given one,
   lies at that level: the line at that level goes on down. */
static int LineGoesOn(Tree const* tree, int row, int level) {
  /* The first later row at this level or above it decides. With levels 0, 1, 2, 1, 0 the line at
     level 1 goes on from row 1, because row 3 matches, but ends at row 3, because row 4 lies at
     level 0. */
  for (int i = row + 1; i < tree->Count; ++i) {
    int const other = tree->Rows[i].Level;
    if (other <= level) {
      return other == level;
    }
  }
  return 0;
}

/* The cell passed here is only the strip of indent and button room. The lines come first, as the
   button's box is then painted over their crossing. */
static void PaintTreePart(Tree* tree, HDC dc, RowView const* view, RECT const* cell) {
  int const mid = (cell->top + cell->bottom) / 2;
  COLORREF const color = tree->Colors.TreeLines;
  int const level = view->Level;
  if (tree->TreeLines && !tree->Virtual) {
    for (int k = 0; k < level; ++k) {
      /* Lines of the ancestors that have siblings further down. */
      if (LineGoesOn(tree, view->Row, k)) {
        int const x = cell->left + k * LEVEL_INDENT + LEVEL_INDENT / 2;
        DottedLine(dc, x, cell->top, x, cell->bottom, color);
      }
    }
    int const x = cell->left + level * LEVEL_INDENT + BUTTON_ROOM / 2;
    /* Only the first row at level 0 has nothing above it, so its line starts at the middle. A row
       without a later sibling ends its line there, which makes a corner instead of a branch. */
    int const above = level > 0 || view->Row > 0;
    DottedLine(dc, x, above ? cell->top : mid, x,
               LineGoesOn(tree, view->Row, level) ? cell->bottom : mid, color);
    DottedLine(dc, x, mid, x + BUTTON_ROOM / 2 + 1, mid, color);
  }
  if (tree->Buttons && TreeHasChildren(tree, view->Row)) {
    int const x = cell->left + level * LEVEL_INDENT + BUTTON_ROOM / 2;
    RECT box = {x - 4, mid - 4, x + 5, mid + 5};
    Fill(dc, &box, tree->Colors.WindowBack);
    HBRUSH frame = CreateSolidBrush(tree->Colors.Buttons);
    FrameRect(dc, &box, frame);
    DeleteObject(frame);
    Line(dc, x - 2, mid, x + 3, mid, tree->Colors.WindowText);
    /* The level stroke is drawn for each button; the upright one turns it into a plus for a
       collapsed row. */
    if (!tree->Rows[view->Row].Expanded) {
      Line(dc, x, mid - 2, x, mid + 3, tree->Colors.WindowText);
    }
  }
}

/* Draws the row in layers: header, background, then each cell with its picture, text, grid and
   caret frame, and last the row's focus rectangle and drop mark. Later layers cover earlier ones,
   so the order matters. */
static void PaintRow(Tree* tree, HDC dc, int row, int y, RECT const* client) {
  int const rowH = TreeRowHeight(tree);
  int const headerW = TreeRowHeaderWidth(tree);
  /* Focus in the in-place editor counts as the tree's own, so a selected row keeps its focused
     colours during an edit. */
  int const focused = GetFocus() == tree->Window || (tree->Editor && GetFocus() == tree->Editor);
  int const selected = tree->Selected && tree->Selected[row];
  SFTTREE_DRAWINFO info;
  info.Row = row;
  info.Dc = dc;
  SetRect(&info.Rect, 0, y, client->right, y + rowH);
  info.Selected = selected;
  info.TextColor = selected
                       ? (focused ? tree->Colors.SelectionText : tree->Colors.SelectionTextNoFocus)
                       : tree->Colors.WindowText;
  info.BackColor = selected
                       ? (focused ? tree->Colors.SelectionBack : tree->Colors.SelectionBackNoFocus)
                       : tree->Colors.WindowBack;
  /* The callback runs before the row is painted, so what it draws inside the row is covered by the
     fills below. The colours in info are read after the call, so a change to them reaches the
     cells. */
  if (tree->OnDraw.Function) {
    ((SFTTREE_DRAWPROC)tree->OnDraw.Function)(tree->OnDraw.Context, &info);
  }
  RowView view;
  TreeViewRow(tree, row, &view);
  if (headerW > 0) {
    RECT header = {0, y, headerW, y + rowH};
    Fill(dc, &header, tree->Colors.RowHeaderBack);
    HeaderEdge(tree, dc, &header, tree->Colors.RowHeaderBorder);
    char number[16];
    char const* text = view.Header;
    /* Header text comes first, then the number, then the picture; with RowNumbers on the picture
       is therefore not reached. Numbers start at 1 for row 0. */
    if ((text == NULL || text[0] == 0) && tree->RowNumbers) {
      wsprintfA(number, "%d", row + 1);
      text = number;
    }
    if (text && text[0]) {
      RECT inside = {TEXT_MARGIN, y, headerW - TEXT_MARGIN, y + rowH};
      Text(dc, text, &inside, tree->Colors.RowHeaderText, DT_RIGHT);
    } else if (view.HeaderPicture) {
      int w, h;
      TreeBitmapSize(view.HeaderPicture, &w, &h);
      Picture(dc, view.HeaderPicture, (headerW - w) / 2, &header);
    }
  }
  /* The header is finished, so the clip now keeps cells scrolled to the left from painting over
     it. */
  HRGN clip = CreateRectRgn(headerW, y, client->right, y + rowH);
  SelectClipRgn(dc, clip);
  RECT rest = {headerW, y, client->right, y + rowH};
  Fill(dc, &rest, tree->Colors.WindowBack);
  int const treeColumn = TreeTreeColumn(tree);
  for (int i = 0; i < tree->ColumnCount; ++i) {
    int const column = tree->Order[i];
    int left, right;
    if (!TreeColumnSpan(tree, column, &left, &right) || right <= headerW) {
      continue;
    }
    CellView cell;
    TreeViewCell(tree, &view, column, &cell);
    RECT box = {left, y, right, y + rowH};
    /* With LabelSelection only the tree column is lit. A lit cell gives up its own colours for
       those of the row. */
    int const lit = selected && (!tree->LabelSelection || column == treeColumn);
    COLORREF const back = lit ? info.BackColor : Resolve(cell.BackColor, info.BackColor);
    COLORREF const fore = lit ? info.TextColor : Resolve(cell.TextColor, info.TextColor);
    int x = left + TEXT_MARGIN;
    if (column == treeColumn) {
      /* The indent and button strip is split from the rest of the cell, so it stays unlit when the
         row is selected. */
      RECT plain = box;
      x = left + view.Level * LEVEL_INDENT;
      if (tree->Buttons || tree->TreeLines) {
        x += BUTTON_ROOM;
      }
      plain.right = x;
      Fill(dc, &plain, Resolve(cell.BackColor, tree->Colors.WindowBack));
      box.left = x;
      Fill(dc, &box, back);
      PaintTreePart(tree, dc, &view, &plain);
      /* The room is the larger of LabelW and the picture's own width, so a row without a picture
         still lines up with its neighbours when LabelW is set. */
      int w = tree->LabelW;
      int h;
      if (view.Picture) {
        int own;
        TreeBitmapSize(view.Picture, &own, &h);
        Picture(dc, view.Picture, x, &box);
        if (own > w) {
          w = own;
        }
      }
      if (w > 0) {
        x += w + PICTURE_GAP;
      }
    } else {
      Fill(dc, &box, back);
    }
    if (cell.Picture) {
      int w, h;
      TreeBitmapSize(cell.Picture, &w, &h);
      Picture(dc, cell.Picture, x, &box);
      x += w + PICTURE_GAP;
    }
    RECT text = {x, y, right - TEXT_MARGIN, y + rowH};
    Text(dc, cell.Text, &text, fore, DT_LEFT);
    if (tree->GridLines) {
      Line(dc, right - 1, y, right - 1, y + rowH, tree->Colors.VerticalGrid);
      Line(dc, left, y + rowH - 1, right, y + rowH - 1, tree->Colors.HorizontalGrid);
    }
    if (row == tree->Caret && column == tree->CaretColumn) {
      RECT frame = {left, y, right, y + rowH};
      HBRUSH brush = CreateSolidBrush(tree->Colors.CaretFrame);
      FrameRect(dc, &frame, brush);
      /* Shrinking the rectangle by one pixel and framing it again makes the caret frame two pixels
         thick. It comes after the grid lines so that they do not cross it. */
      InflateRect(&frame, -1, -1);
      FrameRect(dc, &frame, brush);
      DeleteObject(brush);
    }
  }
  if (row == tree->Caret && tree->CaretColumn < 0 && focused) {
    RECT frame = {headerW, y, client->right, y + rowH};
    DrawFocusRect(dc, &frame);
  }
  if (row == tree->DropMark) {
    RECT mark = {headerW, y, client->right, y + 2};
    Fill(dc, &mark, tree->Colors.DropMark);
  }
  SelectClipRgn(dc, NULL);
  DeleteObject(clip);
  /* The cells' texts and pictures may belong to the view's item, so it is given back only when all
     drawing is done. */
  TreeEndView(tree, &view);
}

/* The buffer has the size of the client area, so all drawing uses client coordinates. Only rows
   that touch area are drawn, and only area is copied to the target. */
void TreePaint(Tree* tree, HDC target, RECT const* area) {
  RECT client;
  GetClientRect(tree->Window, &client);
  if (client.right <= 0 || client.bottom <= 0) {
    return;
  }
  /* Drawn off screen and copied at once, so that rows never flicker. */
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  /* This is the choice of font that TreeTextHeight makes, so the text fits the heights measured
     there. */
  HGDIOBJ oldFont = SelectObject(dc, tree->Font ? tree->Font : GetStockObject(DEFAULT_GUI_FONT));
  Fill(dc, &client, tree->Colors.WindowBack);
  PaintTitles(tree, dc, &client);
  TreeUpdateShown(tree);
  int const rowH = TreeRowHeight(tree);
  int const top = TreeShownIndex(tree, tree->Top);
  int y = TreeTitleHeight(tree);
  for (int i = top < 0 ? 0 : top; i < tree->ShownCount && y < client.bottom; ++i) {
    if (y + rowH > area->top && y < area->bottom) {
      PaintRow(tree, dc, tree->Shown[i], y, &client);
    }
    /* A row outside the area is not drawn, but it still takes up its height. */
    y += rowH;
  }
  BitBlt(target, area->left, area->top, area->right - area->left, area->bottom - area->top, dc,
         area->left, area->top, SRCCOPY);
  /* The font and bitmap are swapped out first, because a bitmap still selected in a device context
     cannot be deleted. */
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
