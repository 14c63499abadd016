/* The combo-box kit: the window class "QzCombo" and its functions. A box holds
   items (text, 32-bit data, picture, indentation level, enabled state) in one
   column, or in up to MAX_COLUMNS columns with a grid when the caller sets
   several (an item's text then holds its cells separated by tabs, each cell
   with colours of its own). A drop-down list shows the selected item and drops its list into a
   popup window of the class "QzComboDrop"; a box with an edit field shows its
   list below the field, always. The kit has no unregistration: the classes
   live as long as the instance. */
#define COMBRIX_BUILD
#include "SftBox.h"

#include "KitClass.h"

#define DROP_CLASS "QzComboDrop"
#define LEVEL_INDENT 12
#define DROP_ROWS 8
#define TEXT_MARGIN 2
#define PICTURE_GAP 4
#define MAX_COLUMNS 3

/* An item owns Text, a heap copy made by SftBox_AddString_A and freed in WM_NCDESTROY. Bitmap is
   only a borrowed handle: nothing here deletes it, so it has to stay valid while the item refers
   to it. */
typedef struct Item {
  char* Text;
  DWORD Data;
  HBITMAP Bitmap;
  int Level;
  int Enabled;
  INT32 CellText[MAX_COLUMNS]; /* -1: the column's colour */
  INT32 CellBack[MAX_COLUMNS];
} Item;

/* State of one box, allocated in WM_NCCREATE, freed in WM_NCDESTROY and reached through the
   window's extra memory. The popup holds the same pointer, so both windows draw from and change
   this one record. */
typedef struct Box {
  HWND Window;
  HWND Edit;
  /* Non-NULL exactly while the list is dropped down; OpenDrop, CloseDrop and the painting code all
     read the open state from it. */
  HWND Drop;
  Item* Items;
  int Count;
  int Capacity;
  /* Index of the selected item, or -1 for none. */
  int CurSel;
  /* Index of the first row drawn, shared by the popup and by the list under an edit field. */
  int Top;
  /* The row under the mouse in the popup, or -1; while it is -1 the popup highlights CurSel
     instead. */
  int Hot;
  int Lines;
  int Redraw;
  int PictureW;
  int PictureH;
  /* In order: text, background, selected text, selected background. -1 stands for the matching
     system colour. */
  INT32 Colors[4];
  /* 0 until SftBox_SetColumns is called. 0 and 1 both draw the plain row with picture and
     indentation; from 2 on, DrawCells takes over. */
  int Columns;
  SFTBOX_COLUMN Column;
  int Widths[MAX_COLUMNS];
  HFONT Font;
} Box;

static HINSTANCE gInstance;

static void* Allocate(SIZE_T size) {
  return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
}

static void Release(void* block) {
  if (block) {
    HeapFree(GetProcessHeap(), 0, block);
  }
}

/* The way in for the public functions: it turns a window handle into its Box, or NULL. The class
   name is compared first because slot 0 of another class's window would hold something other than
   a Box pointer. A name longer than the buffer is cut to 15 characters and still differs from
   "QzCombo". */
static Box* BoxOf(HWND window) {
  if (window == NULL || !IsWindow(window)) {
    return NULL;
  }
  char name[16];
  if (GetClassNameA(window, name, sizeof name) == 0 || lstrcmpA(name, "QzCombo") != 0) {
    return NULL;
  }
  return (Box*)GetWindowLongPtrA(window, 0);
}

static int Kind(Box const* box) {
  return (int)(GetWindowLongA(box->Window, GWL_STYLE) & SFTBOX_KIND_MASK);
}

/* Accepts a NULL box and answers 0, so callers can pass the result of BoxOf straight in and test
   handle and index in one step. */
static int ValidIndex(Box const* box, int index) {
  return box && index >= 0 && index < box->Count;
}

/* Only marks the windows for painting, and does nothing while WM_SETREDRAW has drawing off.
   Turning drawing on again calls this once, which brings all the changes made meanwhile onto the
   screen. */
static void Repaint(Box* box) {
  if (box->Redraw) {
    InvalidateRect(box->Window, NULL, TRUE);
    if (box->Drop) {
      InvalidateRect(box->Drop, NULL, TRUE);
    }
  }
}

static HFONT FontOf(Box const* box) {
  return box->Font ? box->Font : (HFONT)GetStockObject(DEFAULT_GUI_FONT);
}

static int TextHeight(Box const* box) {
  HDC dc = GetDC(box->Window);
  HGDIOBJ old = SelectObject(dc, FontOf(box));
  TEXTMETRICA metrics;
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(box->Window, dc);
  return metrics.tmHeight;
}

/* A NULL or unreadable bitmap yields 0 by 0, so callers can take maxima over all items without
   testing each handle. */
static void BitmapSize(HBITMAP bitmap, int* width, int* height) {
  BITMAP info;
  *width = 0;
  *height = 0;
  if (bitmap && GetObjectA(bitmap, sizeof info, &info) != 0) {
    *width = info.bmWidth;
    *height = info.bmHeight;
  }
}

/* The room every item keeps for its picture: the declared size or the widest
   picture, so that texts of one level line up. */
static int PictureRoom(Box const* box) {
  int room = box->PictureW;
  for (int i = 0; i < box->Count; ++i) {
    int w, h;
    BitmapSize(box->Items[i].Bitmap, &w, &h);
    if (w > room) {
      room = w;
    }
  }
  return room;
}

/* All rows share one height: the text height times the line count, raised to the declared picture
   height or the tallest item bitmap, plus 2. With 13-pixel text, two lines and a 16-pixel picture
   this gives 26 + 2 = 28. */
static int RowHeight(Box const* box) {
  int height = TextHeight(box) * (box->Lines > 0 ? box->Lines : 1);
  if (box->PictureH > height) {
    height = box->PictureH;
  }
  for (int i = 0; i < box->Count; ++i) {
    int w, h;
    BitmapSize(box->Items[i].Bitmap, &w, &h);
    if (h > height) {
      height = h;
    }
  }
  return height + 2;
}

/* Reports to the parent as a standard combo box does, through WM_COMMAND with a CBN_ code.
   SendMessageA returns only after the parent has handled it, so the box's state must be complete
   before this call. */
static void Notify(Box* box, WORD code) {
  HWND parent = GetParent(box->Window);
  if (parent) {
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box->Window), code),
                 (LPARAM)box->Window);
  }
}

static COLORREF ColumnColor(Box const* box, int which, int systemColor) {
  return box->Colors[which] != -1 ? (COLORREF)box->Colors[which] : GetSysColor(systemColor);
}

/* One row: background, indentation, picture and text; a disabled item's text
   is grey and never highlighted. */
static void DrawCells(Box const* box, HDC dc, RECT const* rect, Item const* item, int lit,
                      int enabled) {
  HGDIOBJ oldFont = SelectObject(dc, FontOf(box));
  SetBkMode(dc, TRANSPARENT);
  char const* cell = item->Text;
  int x = rect->left;
  HPEN grid = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  for (int c = 0; c < box->Columns; ++c) {
    /* Cells are cut at tabs without changing the text. When an item has fewer cells than there are
       columns, the pointer stays on the terminating zero and the remaining cells are drawn empty. */
    char const* end = cell;
    while (*end && *end != '\t') {
      ++end;
    }
    RECT area = *rect;
    area.left = x;
    /* The last column ignores its width and runs to the right edge. In a row from 0 to 200 with
       widths 40, 60 and 50, the cells span 0-40, 40-100 and 100-200. */
    area.right = c + 1 < box->Columns ? x + box->Widths[c] : rect->right;
    /* The highlight wins over the cell's own background, which wins over the column colour. The
       text colour below follows the same order, except that a disabled row is grey before anything
       else counts. */
    COLORREF back = lit                       ? ColumnColor(box, 3, COLOR_HIGHLIGHT)
                    : item->CellBack[c] != -1 ? (COLORREF)item->CellBack[c]
                                              : ColumnColor(box, 1, COLOR_WINDOW);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    COLORREF color = !enabled                  ? GetSysColor(COLOR_GRAYTEXT)
                     : lit                     ? ColumnColor(box, 2, COLOR_HIGHLIGHTTEXT)
                     : item->CellText[c] != -1 ? (COLORREF)item->CellText[c]
                                               : ColumnColor(box, 0, COLOR_WINDOWTEXT);
    SetTextColor(dc, color);
    RECT text = area;
    text.left += TEXT_MARGIN;
    DrawTextA(dc, cell, (int)(end - cell), &text,
              DT_LEFT | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    /* The old pen goes back after each cell, so the grid pen is no longer selected when it is
       deleted after the loop. */
    HGDIOBJ oldPen = SelectObject(dc, grid);
    MoveToEx(dc, area.right - 1, area.top, NULL);
    LineTo(dc, area.right - 1, area.bottom);
    MoveToEx(dc, area.left, area.bottom - 1, NULL);
    LineTo(dc, area.right, area.bottom - 1);
    SelectObject(dc, oldPen);
    x = area.right;
    cell = *end ? end + 1 : end;
  }
  DeleteObject(grid);
  SelectObject(dc, oldFont);
}

static void DrawRow(Box const* box, HDC dc, RECT const* rect, int index, int highlighted) {
  Item const* item = &box->Items[index];
  if (box->Columns > 1) {
    int const enabled = item->Enabled && IsWindowEnabled(box->Window);
    DrawCells(box, dc, rect, item, highlighted && enabled, enabled);
    return;
  }
  int const lit = highlighted && item->Enabled && IsWindowEnabled(box->Window);
  HBRUSH brush = CreateSolidBrush(lit ? ColumnColor(box, 3, COLOR_HIGHLIGHT)
                                      : ColumnColor(box, 1, COLOR_WINDOW));
  FillRect(dc, rect, brush);
  DeleteObject(brush);
  /* A level 2 item in a row starting at 0 begins at 2 + 2 * 12 = 26. If the widest picture is 16
     pixels, its text starts at 26 + 16 + 4 = 46, whether or not this item has a picture. */
  int x = rect->left + TEXT_MARGIN + item->Level * LEVEL_INDENT;
  int pictureW, pictureH;
  BitmapSize(item->Bitmap, &pictureW, &pictureH);
  if (item->Bitmap) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, item->Bitmap);
    int const y = rect->top + (rect->bottom - rect->top - pictureH) / 2;
    BitBlt(dc, x, y, pictureW, pictureH, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  int const room = PictureRoom(box);
  if (room > 0) {
    x += room + PICTURE_GAP;
  }
  RECT text = *rect;
  text.left = x;
  COLORREF color;
  if (!item->Enabled || !IsWindowEnabled(box->Window)) {
    color = GetSysColor(COLOR_GRAYTEXT);
  } else if (lit) {
    color = ColumnColor(box, 2, COLOR_HIGHLIGHTTEXT);
  } else {
    color = ColumnColor(box, 0, COLOR_WINDOWTEXT);
  }
  SetTextColor(dc, color);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, FontOf(box));
  UINT format = DT_LEFT | DT_NOPREFIX;
  /* DT_VCENTER works only together with DT_SINGLELINE, so rows of several lines are wrapped from
     the top, while single lines are centred and shortened with an ellipsis. */
  format |= box->Lines > 1 ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  DrawTextA(dc, item->Text, -1, &text, format);
  SelectObject(dc, oldFont);
}

/* The rows from the top row down, inside the area; below the last item the
   window colour. */
static void DrawRows(Box* box, HDC dc, RECT const* area, int highlighted) {
  /* RowHeight measures the font and looks at every item's bitmap, so it is asked once before the
     loop rather than for each row. */
  int const rowHeight = RowHeight(box);
  RECT row = *area;
  for (int i = box->Top; i < box->Count && row.top < area->bottom; ++i) {
    row.bottom = row.top + rowHeight;
    DrawRow(box, dc, &row, i, i == highlighted);
    row.top = row.bottom;
  }
  if (row.top < area->bottom) {
    row.bottom = area->bottom;
    FillRect(dc, &row, GetSysColorBrush(COLOR_WINDOW));
  }
}

static int EditHeight(Box const* box) {
  return TextHeight(box) + 6;
}

/* The list takes what lies below the edit field. Without an edit field the area is empty, since
   top is set equal to bottom. */
static void ListArea(Box* box, RECT* area) {
  GetClientRect(box->Window, area);
  area->top = box->Edit ? EditHeight(box) : area->bottom;
}

/* The number of whole rows that fit, at least 1 so that the scrolling arithmetic still works in a
   very low box. A drop-down list answers DROP_ROWS whether or not its popup is open. */
static int VisibleRows(Box* box) {
  int const rowHeight = RowHeight(box);
  if (Kind(box) == SFTBOX_KIND_DROPDOWNLIST) {
    return DROP_ROWS;
  }
  RECT area;
  ListArea(box, &area);
  int const rows = (area.bottom - area.top) / rowHeight;
  return rows > 0 ? rows : 1;
}

/* Scrolls by the least amount that brings the row into view. With 8 visible rows and Top 0, index
   10 gives Top = 10 - 8 + 1 = 3, so rows 3 to 10 show; an index already in view leaves Top alone. */
static void MakeVisible(Box* box, int index) {
  if (!ValidIndex(box, index)) {
    return;
  }
  int const rows = VisibleRows(box);
  if (index < box->Top) {
    box->Top = index;
  } else if (index >= box->Top + rows) {
    box->Top = index - rows + 1;
  }
  Repaint(box);
}

static void CloseDrop(Box* box) {
  if (box->Drop) {
    HWND drop = box->Drop;
    /* Drop is cleared before the capture is released and the window destroyed. Both can send
       WM_CAPTURECHANGED to the popup, and its handler would post another WM_CANCELMODE if Drop
       still named it. */
    box->Drop = NULL;
    if (GetCapture() == drop) {
      ReleaseCapture();
    }
    DestroyWindow(drop);
    InvalidateRect(box->Window, NULL, TRUE);
  }
}

static void OpenDrop(Box* box) {
  if (box->Drop || Kind(box) != SFTBOX_KIND_DROPDOWNLIST) {
    return;
  }
  RECT rect;
  GetWindowRect(box->Window, &rect);
  /* The popup is as high as its items need, between one row and DROP_ROWS. Three items of 15
     pixels give 3 * 15 + 2 = 47, the 2 leaving room for the border above and below. */
  int const rows = box->Count < DROP_ROWS ? (box->Count > 0 ? box->Count : 1) : DROP_ROWS;
  int const height = rows * RowHeight(box) + 2;
  box->Hot = -1;
  if (box->CurSel >= 0) {
    MakeVisible(box, box->CurSel);
  }
  box->Drop = CreateWindowExA(WS_EX_TOOLWINDOW, DROP_CLASS, "", WS_POPUP | WS_BORDER, rect.left,
                              rect.bottom, rect.right - rect.left, height, box->Window, NULL,
                              gInstance, box);
  if (box->Drop) {
    /* The popup is shown without being activated, so the focus and the keyboard stay with the box,
       whose WM_KILLFOCUS closes the list. */
    ShowWindow(box->Drop, SW_SHOWNOACTIVATE);
    UpdateWindow(box->Drop);
    /* With the capture, the popup also receives button presses outside its area, which DropProc
       takes as a request to close. */
    SetCapture(box->Drop);
    InvalidateRect(box->Window, NULL, TRUE);
  }
}

/* The user's choice: refused for a disabled item. */
static void Choose(Box* box, int index) {
  if (!ValidIndex(box, index) || !box->Items[index].Enabled) {
    return;
  }
  /* The selection is stored before the edit text changes, because a single-line edit control
     answers the new text with EN_CHANGE. The parent thus gets CBN_EDITCHANGE first and
     CBN_SELCHANGE after it, and finds the new CurSel in both. */
  box->CurSel = index;
  if (box->Edit) {
    SetWindowTextA(box->Edit, box->Items[index].Text);
  }
  Repaint(box);
  Notify(box, CBN_SELCHANGE);
}

/* Steps over disabled items and returns -1 at either end, without wrapping. From 2 going down with
   item 3 disabled it returns 4; from -1 going down it starts at item 0. The step must not be 0. */
static int NextEnabled(Box const* box, int from, int step) {
  for (int i = from + step; i >= 0 && i < box->Count; i += step) {
    if (box->Items[i].Enabled) {
      return i;
    }
  }
  return -1;
}

/* Gives the item under a y coordinate, or -1 above the area or below the last item. With Top 3,
   rows of 15 pixels and the area starting at 20, y = 50 gives 3 + 30 / 15 = 5. */
static int RowAt(Box* box, int y, int areaTop) {
  if (y < areaTop) {
    return -1;
  }
  int const row = box->Top + (y - areaTop) / RowHeight(box);
  return row < box->Count ? row : -1;
}

static LRESULT CALLBACK DropProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  Box* box = (Box*)GetWindowLongPtrA(window, 0);
  switch (msg) {
  case WM_NCCREATE:
    /* OpenDrop passes the Box as creation parameter. Messages that arrive before this one find a
       zero slot, hence the tests for box in the cases below. */
    SetWindowLongPtrA(window, 0, (LONG_PTR)((CREATESTRUCTA*)lParam)->lpCreateParams);
    return DefWindowProcA(window, msg, wParam, lParam);
  case WM_MOUSEACTIVATE:
    /* Keeps a click in the list from activating the popup, which would take the focus from the box
       and close the list before the choice is made. */
    return MA_NOACTIVATE;
  case WM_ERASEBKGND:
    /* DrawRows covers the whole client area, so erasing first would only cause flicker. */
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (box) {
      RECT area;
      GetClientRect(window, &area);
      DrawRows(box, dc, &area, box->Hot >= 0 ? box->Hot : box->CurSel);
    }
    EndPaint(window, &paint);
    return 0;
  }
  case WM_MOUSEMOVE:
    if (box) {
      int const hot = RowAt(box, (short)HIWORD(lParam), 0);
      if (hot != box->Hot) {
        box->Hot = hot;
        InvalidateRect(window, NULL, FALSE);
      }
    }
    return 0;
  case WM_LBUTTONDOWN:
    if (box) {
      RECT client;
      GetClientRect(window, &client);
      /* The coordinates are read as signed, since with the capture set they can be negative, left
         of or above the popup. */
      POINT const point = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
      if (!PtInRect(&client, point)) {
        CloseDrop(box);
        return 0;
      }
      int const row = RowAt(box, point.y, 0);
      /* A click on a disabled row or below the last item leaves the list open. For an enabled row
         the popup is closed before Choose tells the parent, so the parent's handler runs with the
         list already gone. */
      if (row >= 0 && box->Items[row].Enabled) {
        CloseDrop(box);
        Choose(box, row);
      }
    }
    return 0;
  case WM_MOUSEWHEEL:
    if (box) {
      int const step = (short)HIWORD(wParam) > 0 ? -1 : 1;
      int const top = box->Top + step;
      /* Scrolling stops when the last item reaches the bottom row: with 10 items and 8 rows, Top
         goes no further than 2. */
      if (top >= 0 && top + DROP_ROWS <= box->Count) {
        box->Top = top;
        InvalidateRect(window, NULL, FALSE);
      }
    }
    return 0;
  case WM_CAPTURECHANGED:
    /* Another window has taken the capture. The close is posted rather than done here, so that the
       popup is not destroyed in the middle of handling its own message. During CloseDrop, Drop is
       already NULL and nothing is posted. */
    if (box && box->Drop == window && (HWND)lParam != window) {
      PostMessageA(box->Window, WM_CANCELMODE, 0, 0);
    }
    return 0;
  default:
    return DefWindowProcA(window, msg, wParam, lParam);
  }
}

static void Layout(Box* box) {
  if (box->Edit) {
    RECT client;
    GetClientRect(box->Window, &client);
    MoveWindow(box->Edit, 0, 0, client.right, EditHeight(box), TRUE);
  }
}

static void PaintBox(Box* box, HDC dc) {
  RECT client;
  GetClientRect(box->Window, &client);
  if (Kind(box) == SFTBOX_KIND_DROPDOWNLIST) {
    RECT button = client;
    button.left = client.right - GetSystemMetrics(SM_CXVSCROLL);
    UINT state = DFCS_SCROLLCOMBOBOX;
    if (box->Drop) {
      state |= DFCS_PUSHED;
    }
    if (!IsWindowEnabled(box->Window)) {
      state |= DFCS_INACTIVE;
    }
    DrawFrameControl(dc, &button, DFC_SCROLL, state);
    RECT field = client;
    field.right = button.left;
    /* The field is highlighted only while the list is closed; once it is open, the highlight is
       shown in the popup. */
    int const focused = GetFocus() == box->Window && !box->Drop;
    if (ValidIndex(box, box->CurSel)) {
      DrawRow(box, dc, &field, box->CurSel, focused);
    } else {
      FillRect(dc, &field, GetSysColorBrush(COLOR_WINDOW));
    }
    if (focused) {
      DrawFocusRect(dc, &field);
    }
    return;
  }
  RECT area;
  ListArea(box, &area);
  DrawRows(box, dc, &area, box->CurSel);
}

static LRESULT CALLBACK BoxProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  Box* box = (Box*)GetWindowLongPtrA(window, 0);
  /* Windows sends some messages before WM_NCCREATE, and others may follow once WM_NCDESTROY has
     cleared the slot; both go to the default handling. */
  if (box == NULL && msg != WM_NCCREATE) {
    return DefWindowProcA(window, msg, wParam, lParam);
  }
  switch (msg) {
  case WM_NCCREATE:
    box = (Box*)Allocate(sizeof(Box));
    if (box == NULL) {
      return FALSE;
    }
    box->Window = window;
    /* Scroll bars belong to the list, never to the box itself. */
    SetWindowLongA(window, GWL_STYLE,
                   GetWindowLongA(window, GWL_STYLE) & ~(LONG)(WS_HSCROLL | WS_VSCROLL));
    /* The block arrives zeroed, so only the fields whose starting value is not 0 are set here. */
    box->CurSel = -1;
    box->Hot = -1;
    box->Lines = 1;
    box->Redraw = 1;
    for (int i = 0; i < 4; ++i) {
      box->Colors[i] = -1;
    }
    SetWindowLongPtrA(window, 0, (LONG_PTR)box);
    return DefWindowProcA(window, msg, wParam, lParam);
  case WM_CREATE:
    if (Kind(box) == SFTBOX_KIND_EDIT) {
      CREATESTRUCTA const* create = (CREATESTRUCTA const*)lParam;
      /* The box's window title becomes the first text of the edit field. Identifier 1 belongs to
         the child window alone; the parent sees the box's own identifier through Notify. */
      box->Edit = CreateWindowExA(0, "EDIT", create->lpszName,
                                  WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 0, 0,
                                  window, (HMENU)1, gInstance, NULL);
      SendMessageA(box->Edit, WM_SETFONT, (WPARAM)FontOf(box), FALSE);
      Layout(box);
    }
    return 0;
  case WM_SIZE:
    Layout(box);
    InvalidateRect(window, NULL, TRUE);
    return 0;
  case WM_SETFONT:
    /* The font remains the caller's: it is stored, never deleted. NULL makes FontOf fall back to
       the default GUI font, while WM_GETFONT then answers NULL. */
    box->Font = (HFONT)wParam;
    if (box->Edit) {
      SendMessageA(box->Edit, WM_SETFONT, wParam, lParam);
    }
    Layout(box);
    if (LOWORD(lParam)) {
      Repaint(box);
    }
    return 0;
  case WM_GETFONT:
    return (LRESULT)box->Font;
  case WM_SETREDRAW:
    box->Redraw = wParam != 0;
    if (box->Edit) {
      SendMessageA(box->Edit, WM_SETREDRAW, wParam, 0);
    }
    Repaint(box);
    return 0;
  case WM_SETTEXT:
  case WM_GETTEXT:
  case WM_GETTEXTLENGTH:
    /* With an edit field, the text of the box is the text of that field, so the caller can read
       what was typed from the box's own handle. */
    if (box->Edit) {
      return SendMessageA(box->Edit, msg, wParam, lParam);
    }
    return DefWindowProcA(window, msg, wParam, lParam);
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT: {
    PAINTSTRUCT paint;
    /* BeginPaint runs even with drawing off: it marks the area as painted, without which Windows
       would go on sending WM_PAINT. */
    HDC dc = BeginPaint(window, &paint);
    if (box->Redraw) {
      PaintBox(box, dc);
    }
    EndPaint(window, &paint);
    return 0;
  }
  case WM_ENABLE:
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    if (msg == WM_SETFOCUS && box->Edit) {
      SetFocus(box->Edit);
    }
    if (msg == WM_KILLFOCUS) {
      CloseDrop(box);
    }
    InvalidateRect(window, NULL, TRUE);
    return 0;
  case WM_GETDLGCODE:
    /* In a dialog, the arrow keys would otherwise move the focus to the next control and never
       reach WM_KEYDOWN. */
    return DLGC_WANTARROWS;
  case WM_CANCELMODE:
    CloseDrop(box);
    return 0;
  case WM_LBUTTONDOWN:
    if (Kind(box) == SFTBOX_KIND_DROPDOWNLIST) {
      SetFocus(window);
      if (box->Drop) {
        CloseDrop(box);
      } else {
        OpenDrop(box);
      }
    } else {
      RECT area;
      ListArea(box, &area);
      /* A click below the last item gives -1, which Choose turns away. */
      Choose(box, RowAt(box, (short)HIWORD(lParam), area.top));
    }
    return 0;
  case WM_MOUSEWHEEL:
    if (Kind(box) == SFTBOX_KIND_EDIT) {
      int const step = (short)HIWORD(wParam) > 0 ? -1 : 1;
      int const top = box->Top + step;
      if (top >= 0 && top + VisibleRows(box) <= box->Count) {
        box->Top = top;
        Repaint(box);
      }
    }
    return 0;
  case WM_KEYDOWN:
    switch (wParam) {
    case VK_DOWN:
    case VK_UP: {
      /* The arrow keys change the selection at once and notify the parent for each step, whether
         or not the list is open. */
      int const next = NextEnabled(box, box->CurSel, wParam == VK_DOWN ? 1 : -1);
      if (next >= 0) {
        Choose(box, next);
        MakeVisible(box, next);
      }
      return 0;
    }
    case VK_F4:
      if (box->Drop) {
        CloseDrop(box);
      } else {
        OpenDrop(box);
      }
      return 0;
    case VK_ESCAPE:
    case VK_RETURN:
      CloseDrop(box);
      return 0;
    default:
      return DefWindowProcA(window, msg, wParam, lParam);
    }
  case WM_COMMAND:
    if ((HWND)lParam == box->Edit && HIWORD(wParam) == EN_CHANGE) {
      Notify(box, CBN_EDITCHANGE);
    }
    return 0;
  case WM_DESTROY:
    /* The popup uses the Box for painting and mouse input, so it has to go before WM_NCDESTROY
       frees the Box. */
    CloseDrop(box);
    return 0;
  case WM_NCDESTROY:
    for (int i = 0; i < box->Count; ++i) {
      Release(box->Items[i].Text);
    }
    Release(box->Items);
    /* The slot is cleared before the Box is freed, so a later message, or a public function called
       with this handle, finds NULL and no freed memory. */
    SetWindowLongPtrA(window, 0, 0);
    Release(box);
    return DefWindowProcA(window, msg, wParam, lParam);
  default:
    return DefWindowProcA(window, msg, wParam, lParam);
  }
}

/* The pointer-sized extra memory is the slot at offset 0 in which both window procedures keep
   their Box. */
static int RegisterOne(HINSTANCE instance, char const* name, WNDPROC procedure, UINT style) {
  return KitRegisterClass(instance, name, procedure, style, sizeof(Box*),
                          (HBRUSH)(COLOR_WINDOW + 1));
}

int SftBox_RegisterApp(HINSTANCE instance) {
  /* Has to be set before any box is created, because the edit field and the popup are created with
     this instance. */
  gInstance = instance;
  int const box = RegisterOne(instance, "QzCombo", BoxProc, CS_DBLCLKS);
  RegisterOne(instance, DROP_CLASS, DropProc, 0);
  return box;
}

/* Appends a copy of the text and returns its index, or -1 if the handle is not a box or memory
   runs out. NULL counts as empty text. */
int SftBox_AddString_A(HWND window, char const* text) {
  Box* box = BoxOf(window);
  if (box == NULL) {
    return -1;
  }
  if (box->Count == box->Capacity) {
    /* Room grows from 16 to 32, 64 and so on. The array may move when it grows, so an Item pointer
       must not be kept across a call to this function. If growing fails, the old array and its
       items remain as they were. */
    int const capacity = box->Capacity ? box->Capacity * 2 : 16;
    Item* items = box->Items ? (Item*)HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, box->Items,
                                                  (SIZE_T)capacity * sizeof(Item))
                             : (Item*)Allocate((SIZE_T)capacity * sizeof(Item));
    if (items == NULL) {
      return -1;
    }
    box->Items = items;
    box->Capacity = capacity;
  }
  if (text == NULL) {
    text = "";
  }
  char* copy = (char*)Allocate((SIZE_T)lstrlenA(text) + 1);
  if (copy == NULL) {
    return -1;
  }
  lstrcpyA(copy, text);
  Item* item = &box->Items[box->Count];
  item->Text = copy;
  item->Data = 0;
  item->Bitmap = NULL;
  item->Level = 0;
  item->Enabled = 1;
  for (int c = 0; c < MAX_COLUMNS; ++c) {
    item->CellText[c] = -1;
    item->CellBack[c] = -1;
  }
  Repaint(box);
  /* Count rises only once the item is complete; a failed text allocation above leaves at most
     unused room behind. */
  return box->Count++;
}

int SftBox_SetItemData(HWND window, int index, DWORD data) {
  Box* box = BoxOf(window);
  if (!ValidIndex(box, index)) {
    return -1;
  }
  box->Items[index].Data = data;
  return 0;
}

DWORD SftBox_GetItemData(HWND window, int index) {
  Box* box = BoxOf(window);
  /* 0 is also the answer for a bad handle or index, so it cannot be told from stored data of 0. */
  return ValidIndex(box, index) ? box->Items[index].Data : 0;
}

int SftBox_GetCount(HWND window) {
  Box* box = BoxOf(window);
  return box ? box->Count : -1;
}

int SftBox_GetCurSel(HWND window) {
  Box* box = BoxOf(window);
  return box ? box->CurSel : -1;
}

int SftBox_SetCurSel(HWND window, int index) {
  Box* box = BoxOf(window);
  if (box == NULL) {
    return -1;
  }
  /* An index out of range clears the selection but leaves the edit text alone. Unlike Choose, this
     accepts a disabled item and sends no CBN_SELCHANGE. */
  box->CurSel = ValidIndex(box, index) ? index : -1;
  if (box->Edit && box->CurSel >= 0) {
    SetWindowTextA(box->Edit, box->Items[index].Text);
  }
  Repaint(box);
  return box->CurSel;
}

int SftBox_FindItem(HWND window, int first, DWORD data) {
  Box* box = BoxOf(window);
  if (box == NULL) {
    return -1;
  }
  /* The search includes the item at first, so the next match is found by passing the last result
     plus 1. New items carry data 0 and are found when 0 is searched for. */
  for (int i = first > 0 ? first : 0; i < box->Count; ++i) {
    if (box->Items[i].Data == data) {
      return i;
    }
  }
  return -1;
}

int SftBox_MakeRowVisible(HWND window, int index) {
  Box* box = BoxOf(window);
  if (!ValidIndex(box, index)) {
    return -1;
  }
  MakeVisible(box, index);
  return 0;
}

int SftBox_SetItemBitmap(HWND window, int index, HBITMAP bitmap) {
  Box* box = BoxOf(window);
  /* Index -1 addresses no item: the bitmap is only measured, to set the least picture size for all
     rows, and its handle is not kept. NULL takes that size back to 0. */
  if (box && index == -1) {
    BitmapSize(bitmap, &box->PictureW, &box->PictureH);
    Repaint(box);
    return 0;
  }
  if (!ValidIndex(box, index)) {
    return -1;
  }
  box->Items[index].Bitmap = bitmap;
  Repaint(box);
  return 0;
}

int SftBox_SetItemLevel(HWND window, int index, int level) {
  Box* box = BoxOf(window);
  if (!ValidIndex(box, index)) {
    return -1;
  }
  box->Items[index].Level = level > 0 ? level : 0;
  Repaint(box);
  return 0;
}

int SftBox_SetItemStatus(HWND window, int index, BOOL enabled) {
  Box* box = BoxOf(window);
  if (!ValidIndex(box, index)) {
    return -1;
  }
  box->Items[index].Enabled = enabled != 0;
  Repaint(box);
  return 0;
}

int SftBox_SetItemLines(HWND window, int lines) {
  Box* box = BoxOf(window);
  if (box == NULL || lines < 1) {
    return -1;
  }
  box->Lines = lines;
  Repaint(box);
  return 0;
}

int SftBox_SortItemsEx(HWND window, int column, int first, int last) {
  (void)column;
  (void)first;
  (void)last;
  Box* box = BoxOf(window);
  if (box == NULL) {
    return -1;
  }
  /* Insertion sort keeps items of equal text in their order, and the
     selection follows its item. */
  for (int i = 1; i < box->Count; ++i) {
    Item moving = box->Items[i];
    /* Noted before the shifting starts, since CurSel would otherwise no longer tell whether the
       moving item was the selected one. */
    int const movingSelected = box->CurSel == i;
    int j = i;
    while (j > 0 && lstrcmpiA(box->Items[j - 1].Text, moving.Text) > 0) {
      box->Items[j] = box->Items[j - 1];
      /* The selected item has just moved one place down, so CurSel goes with it. With texts C, A
         and C selected, A moves to 0 and CurSel goes from 0 to 1. */
      if (box->CurSel == j - 1) {
        box->CurSel = j;
      }
      --j;
    }
    if (movingSelected) {
      box->CurSel = j;
    }
    box->Items[j] = moving;
  }
  Repaint(box);
  return 0;
}

int SftBox_SetColumns(HWND window, int count, SFTBOX_COLUMN const* columns) {
  Box* box = BoxOf(window);
  if (box == NULL || count < 1 || columns == NULL) {
    return -1;
  }
  /* One column is shown; the record is kept for its reader, without its
     title, which the caller owns. */
  BYTE const* from = (BYTE const*)columns;
  BYTE* to = (BYTE*)&box->Column;
  for (unsigned i = 0; i < sizeof(SFTBOX_COLUMN); ++i) {
    to[i] = from[i];
  }
  box->Column.Title = "";
  box->Columns = count < MAX_COLUMNS ? count : MAX_COLUMNS;
  for (int c = 0; c < box->Columns; ++c) {
    /* The caller's array must hold at least as many records as are kept here: with a count of 5,
       the first three widths are read. */
    box->Widths[c] = columns[c].Width;
  }
  /* These four colours come from the first record and serve every column; differences between
     cells come from SftBox_SetCellColors. */
  box->Colors[0] = columns->TextColor;
  box->Colors[1] = columns->BackColor;
  box->Colors[2] = columns->SelTextColor;
  box->Colors[3] = columns->SelBackColor;
  Repaint(box);
  return 0;
}

int SftBox_GetColumns(HWND window, SFTBOX_COLUMN* column) {
  Box* box = BoxOf(window);
  if (box == NULL) {
    return -1;
  }
  /* Before SftBox_SetColumns has been called the result is 0 and the caller's record is left
     untouched. */
  if (column && box->Columns > 0) {
    BYTE const* from = (BYTE const*)&box->Column;
    BYTE* to = (BYTE*)column;
    for (unsigned i = 0; i < sizeof(SFTBOX_COLUMN); ++i) {
      to[i] = from[i];
    }
  }
  return box->Columns;
}

int SftBox_GetItemLines(HWND window) {
  Box* box = BoxOf(window);
  return box ? box->Lines : -1;
}

int SftBox_ShowDropDown(HWND window, int show) {
  Box* box = BoxOf(window);
  if (box == NULL) {
    return -1;
  }
  if (show) {
    OpenDrop(box);
  } else {
    CloseDrop(box);
  }
  return 0;
}

int SftBox_SetCellColors(HWND window, int index, int column, INT32 text, INT32 back) {
  Box* box = BoxOf(window);
  /* The column is checked against MAX_COLUMNS, not the columns in use, so cell colours can be set
     before the columns are. */
  if (!ValidIndex(box, index) || column < 0 || column >= MAX_COLUMNS) {
    return -1;
  }
  box->Items[index].CellText[column] = text;
  box->Items[index].CellBack[column] = back;
  Repaint(box);
  return 0;
}

int SftBox_GetCellColors(HWND window, int index, int column, INT32* text, INT32* back) {
  Box* box = BoxOf(window);
  if (!ValidIndex(box, index) || column < 0 || column >= MAX_COLUMNS) {
    return -1;
  }
  /* Either output pointer may be NULL when its colour is not wanted. A result of -1 in a colour
     means that the column's colour applies. */
  if (text) {
    *text = box->Items[index].CellText[column];
  }
  if (back) {
    *back = box->Items[index].CellBack[column];
  }
  return 0;
}
