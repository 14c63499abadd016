/* The tree-control kit's programming interface: a window of the class
   "QzFlexTree" that shows rows of cells under titled columns, as a tree (the
   first shown column holds the levels, tree lines, expand buttons and item
   pictures), a list or a grid, and tells its parent of what the user does as
   WM_COMMAND (its id, one of the SFTTREE_N_ codes, its handle). The kit's
   functions take the kit window first and are exported by ordinal only (the
   ordinal follows each declaration); the names are those of the import
   library. Item data is 32-bit on every target.

   Records the framework fills by byte offset have those offsets on the 32-bit
   target (checked below); on the 64-bit target the same fields hold
   pointer-sized pointers and handles. */
#ifndef KITS_ARBOLIS_SFTTREE_H
#define KITS_ARBOLIS_SFTTREE_H

#include <windows.h>

#include <stddef.h>

#ifdef ARBOLIS_BUILD
#define SFTTREE_API
#else
#define SFTTREE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Window style bits of the kit. */
#define SFTTREE_STYLE_VSCROLL 0x4  /* a vertical scroll bar when the rows need one */
#define SFTTREE_STYLE_MULTISEL 0x8 /* several rows may be selected */
#define SFTTREE_STYLE_DRAG 0x10    /* rows may be dragged */

/* Pixels per tree level; the expand button takes as much room. */
#define SFTTREE_INDENT 16

/* Notification codes (the high word of WM_COMMAND's wParam). */
#define SFTTREE_N_SELCHANGE 4       /* the selection changed by the mouse */
#define SFTTREE_N_SELCHANGEKEY 5    /* the selection changed by the keyboard */
#define SFTTREE_N_NEWTOP 7          /* another row is the top row */
#define SFTTREE_N_BEGINDRAG 8       /* the drag record's row is to be dragged */
#define SFTTREE_N_DRAGGING 9        /* the drag record's row is the target now */
#define SFTTREE_N_ENDDRAG 10        /* dropped on the drag record's row */
#define SFTTREE_N_CANCELDRAG 11     /* the drag ended without a drop */
#define SFTTREE_N_QUITEDIT 14       /* the in-place editor ends */
#define SFTTREE_N_VALIDATEEDIT 15   /* the in-place editor's text is taken */
#define SFTTREE_N_CLICKLABEL 30     /* click on the text of the tree column */
#define SFTTREE_N_CLICKBUTTON 31    /* click on an expand button */
#define SFTTREE_N_CLICKTREELINE 32  /* click left of the expand button */
#define SFTTREE_N_EXPANDKEY 33      /* +, - or * on the number pad */
#define SFTTREE_N_CLICKITEM 34      /* click anywhere on a row */
#define SFTTREE_N_CLICKCELL 35      /* click on a cell */
#define SFTTREE_N_CLICKTITLE 36     /* click on a title; the caret column is its column */
#define SFTTREE_N_CLICKCORNER 37    /* click on the top-left corner */
#define SFTTREE_N_CLICKROWHEADER 38 /* click on a row header */
#define SFTTREE_N_CLICKAGAIN 39     /* a second, slow click on the same cell */
/* A double click gives one of 40 to 45: 40 on the text of a row with
   children, 45 on any other cell text, 44 elsewhere on the row. */
#define SFTTREE_N_DBLCLKLABEL 40
#define SFTTREE_N_DBLCLKBUTTON 41
#define SFTTREE_N_DBLCLKPICTURE 42 /* double click on an item picture */
#define SFTTREE_N_DBLCLKTREELINE 43
#define SFTTREE_N_DBLCLKITEM 44
#define SFTTREE_N_DBLCLKCELL 45
#define SFTTREE_N_RIGHTCLICK 75
#define SFTTREE_N_CLICKCELLPICTURE 101

/* A column. Width 0 hides the column as the hidden bit does; a negative width
   is a share of the room the other columns leave when the fill setting is on
   (SftTree_SetFillColumns), else its magnitude. The kit copies the title. */
typedef struct SFTTREE_COLUMN {
  INT32 Reserved0[3];
  INT32 Width;
  INT32 Reserved1[2];
  char const* Title;
#if defined(__i386__) || defined(_M_IX86)
  INT32 Reserved2;
#endif
  HBITMAP TitlePicture; /* drawn in the title; the caller keeps it */
  BYTE TitleFlags;      /* SFTTREE_TITLE_ */
  BYTE Reserved3[3];
  INT32 Reserved4[6];
  INT32 Position; /* display position; the kit numbers them 0, 1, ... */
  BYTE Hidden;    /* bit 0: the column is hidden */
  BYTE Reserved5[3];
  INT32 Reserved6[9];
} SFTTREE_COLUMN;

#define SFTTREE_TITLE_PICTURELEFT 0x1  /* the title picture left of the text */
#define SFTTREE_TITLE_PICTURERIGHT 0x2 /* the title picture at the right edge */

/* The kit's colours: COLORREF values the kit draws with. */
typedef struct SFTTREE_COLORS {
  COLORREF WindowBack;
  COLORREF WindowText;
  COLORREF SelectionBack;
  COLORREF SelectionText;
  COLORREF SelectionBackNoFocus;
  COLORREF SelectionTextNoFocus;
  COLORREF TitleBack;
  COLORREF TitleText;
  COLORREF RowHeaderBack;
  COLORREF RowHeaderText;
  COLORREF TreeLines;
  COLORREF Buttons;
  COLORREF DropMark;
  COLORREF Reserved[11];
  COLORREF VerticalGrid;    /* byte 96 */
  COLORREF HorizontalGrid;  /* byte 100 */
  COLORREF CaretFrame;      /* byte 104: the frame of the caret cell */
  COLORREF TitleBorder;     /* byte 108 */
  COLORREF RowHeaderBorder; /* byte 112 */
  COLORREF Reserved2[3];
} SFTTREE_COLORS;

/* A picture for every row header (SftTree_SetRowHeaderPicture) or the
   default cell picture (SftTree_SetCellPicture). */
typedef struct SFTTREE_PICTURE {
  INT32 Kind; /* SFTTREE_PICTURE_BITMAP */
  INT32 Row;  /* -1: every row */
  INT32 Reserved0[4];
  HBITMAP RowHeader;
#if defined(__i386__) || defined(_M_IX86)
  INT32 Reserved1;
#endif
  HBITMAP Cell;
  INT32 Reserved2[4];
} SFTTREE_PICTURE;

#define SFTTREE_PICTURE_BITMAP 4

/* The drag in progress, the kit's own record (SftTree_GetDragInfo). */
typedef struct SFTTREE_DRAG {
  INT32 Reserved0[3];
  INT32 Row;    /* the dragged row at the start, the target row after */
  INT32 Column; /* the column under the pointer */
  POINT Point;  /* the pointer, client coordinates */
  INT32 Reserved1;
  INT32 Accept; /* set to 1 at the start to let the drag go on */
  INT32 Reserved2;
} SFTTREE_DRAG;

/* A cell of a virtual row, filled by the item request. Colours -1 are the
   kit's. */
typedef struct SFTTREE_CELL {
  INT32 TextColor;
  INT32 BackColor;
  INT32 SelectedTextColor;
  INT32 SelectedBackColor;
  HBITMAP Picture;
  INT32 Reserved[4];
} SFTTREE_CELL;

/* The row of a virtual row: colours for every cell without its own. */
typedef struct SFTTREE_ROW {
  INT32 TextColor;
  INT32 BackColor;
  INT32 SelectedTextColor;
  INT32 SelectedBackColor;
  HBITMAP HeaderPicture;
  INT32 Reserved[2];
} SFTTREE_ROW;

#pragma pack(push, 1)
/* A virtual row as the item request hands it to the kit; the pointers stay
   valid until the release. */
typedef struct SFTTREE_ITEM {
  INT16 Reserved0;
  INT16 Enabled; /* 1 */
  INT16 Lines;   /* 1 */
  BYTE Reserved1[12];
  HBITMAP Picture;         /* the item picture */
  HBITMAP ExpandedPicture; /* not used by a flat list */
  BYTE Reserved2[4];
  SFTTREE_ROW* Row;
  char const* RowHeaderText;
  SFTTREE_CELL* Cells;      /* one per column */
  char const* const* Texts; /* one per column */
  BYTE Reserved3[28];
} SFTTREE_ITEM;
#pragma pack(pop)

/* Callbacks, with the context of their record. */
typedef void (*SFTTREE_DELETEPROC)(void* context, int row, LONG data);
/* Before a row is drawn: the callback may change the colours. */
typedef struct SFTTREE_DRAWINFO {
  int Row;
  HDC Dc;
  RECT Rect;
  COLORREF TextColor;
  COLORREF BackColor;
  int Selected;
} SFTTREE_DRAWINFO;
typedef void (*SFTTREE_DRAWPROC)(void* context, SFTTREE_DRAWINFO* info);
/* A tooltip: text holds the kit's proposal in a buffer of
   SFTTREE_TOOLTIP_SIZE bytes; setting *show to 0 shows none. */
#define SFTTREE_TOOLTIP_SIZE 1024
#define SFTTREE_TIP_ROW 1
#define SFTTREE_TIP_CELL 2
#define SFTTREE_TIP_TITLE 3
typedef void (*SFTTREE_TOOLTIPPROC)(void* context, char* text, int kind, int row, int column,
                                    int* show);
typedef int (*SFTTREE_ITEMPROC)(void* context, int columns, int row, SFTTREE_ITEM** item);
typedef void (*SFTTREE_RELEASEPROC)(void* context, int columns, int row, SFTTREE_ITEM* item);

typedef struct SFTTREE_CALLBACK {
  void* Function; /* one of the procedures above, by the function that takes it */
  void* Context;
} SFTTREE_CALLBACK;

/* The virtual list: the kit asks for each row it shows. */
typedef struct SFTTREE_VIRTUAL {
  INT32 Version; /* 400 */
  void* Context;
  SFTTREE_ITEMPROC Request;
  SFTTREE_RELEASEPROC Release;
  BYTE Reserved[56];
} SFTTREE_VIRTUAL;

#ifdef __cplusplus
#define SFTTREE_STATIC_ASSERT static_assert
#else
#define SFTTREE_STATIC_ASSERT _Static_assert
#endif
#if defined(__i386__) || defined(_M_IX86)
SFTTREE_STATIC_ASSERT(sizeof(SFTTREE_COLUMN) == 108, "the column record is 108 bytes");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_COLUMN, Width) == 12, "width at byte 12");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_COLUMN, Title) == 24, "title at byte 24");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_COLUMN, TitlePicture) == 32, "picture at byte 32");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_COLUMN, TitleFlags) == 36, "flags at byte 36");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_COLUMN, Position) == 64, "position at byte 64");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_COLUMN, Hidden) == 68, "hidden bit at byte 68");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_COLORS, VerticalGrid) == 96, "grid at byte 96");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_COLORS, RowHeaderBorder) == 112, "border at byte 112");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_PICTURE, RowHeader) == 24, "header picture at 24");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_PICTURE, Cell) == 32, "cell picture at 32");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_DRAG, Row) == 12, "drag row at byte 12");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_DRAG, Accept) == 32, "acceptance at byte 32");
SFTTREE_STATIC_ASSERT(sizeof(SFTTREE_CELL) == 36, "the cell record is 36 bytes");
SFTTREE_STATIC_ASSERT(sizeof(SFTTREE_ROW) == 28, "the row record is 28 bytes");
SFTTREE_STATIC_ASSERT(sizeof(SFTTREE_ITEM) == 74, "the item record is 74 bytes");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_ITEM, Enabled) == 2, "1 at byte 2");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_ITEM, Lines) == 4, "1 at byte 4");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_ITEM, Picture) == 18, "pictures at 18 and 22");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_ITEM, Row) == 30, "row record at byte 30");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_ITEM, RowHeaderText) == 34, "header text at byte 34");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_ITEM, Cells) == 38, "cells at byte 38");
SFTTREE_STATIC_ASSERT(offsetof(SFTTREE_ITEM, Texts) == 42, "texts at byte 42");
SFTTREE_STATIC_ASSERT(sizeof(SFTTREE_CALLBACK) == 8, "a callback is function and context");
SFTTREE_STATIC_ASSERT(sizeof(SFTTREE_VIRTUAL) == 72, "400, context, two functions, 56 bytes");
#endif

/* Registration. */
SFTTREE_API int SftTree_RegisterApp(HINSTANCE instance);   /* 130 */
SFTTREE_API int SftTree_UnregisterApp(HINSTANCE instance); /* 131 */

/* Rows. Text operations answer -1 for a row or column the kit lacks. */
SFTTREE_API int SftTree_AddString(HWND tree, char const* text);     /* 180: the new row */
SFTTREE_API int SftTree_DeleteAll(HWND tree);                       /* 251 */
SFTTREE_API int SftTree_GetCount(HWND tree);                        /* 289 */
SFTTREE_API int SftTree_SetItemData(HWND tree, int row, LONG data); /* 427 */
SFTTREE_API LONG SftTree_GetItemData(HWND tree, int row);           /* 317 */
/* The first row at or after first with that data, else -1. */
SFTTREE_API int SftTree_FindItemData(HWND tree, int first, LONG data); /* 242 */
SFTTREE_API int SftTree_SetTextColumn(HWND tree, int column);          /* 400 */
SFTTREE_API int SftTree_GetTextLength(HWND tree, int row);             /* 372 */
/* Copies the text of the text column with its NUL; the buffer holds at
   least SftTree_GetTextLength + 1 bytes. */
SFTTREE_API int SftTree_GetText(HWND tree, int row, char* buffer);     /* 186 */
SFTTREE_API int SftTree_SetText(HWND tree, int row, char const* text); /* 193 */
SFTTREE_API int SftTree_SetItemLevel(HWND tree, int row, int level);   /* 600 */
SFTTREE_API int SftTree_GetItemLevel(HWND tree, int row);              /* 601 */
/* The row's item picture (the caller keeps it); null: the default ones. */
SFTTREE_API int SftTree_SetItemPicture(HWND tree, int row, HBITMAP picture); /* 602 */
/* A cell's colours; -1 is the kit's. */
SFTTREE_API int SftTree_SetCellColors(HWND tree, int row, int column, INT32 text,
                                      INT32 back);                                         /* 603 */
SFTTREE_API int SftTree_SetCellPictureOf(HWND tree, int row, int column, HBITMAP picture); /* 604 */

/* Caret, top row and cells. */
SFTTREE_API int SftTree_GetCaretIndex(HWND tree);              /* 284 */
SFTTREE_API int SftTree_SetCaretIndex(HWND tree, int row);     /* 405 */
SFTTREE_API int SftTree_GetCaretColumn(HWND tree);             /* 283 */
SFTTREE_API int SftTree_SetCaretColumn(HWND tree, int column); /* 245 */
SFTTREE_API int SftTree_MakeRowVisible(HWND tree, int row);    /* 247 */
SFTTREE_API int SftTree_GetTopIndex(HWND tree);                /* 374 */
SFTTREE_API int SftTree_SetTopIndex(HWND tree, int row);       /* 465 */
SFTTREE_API int SftTree_InvalidateRow(HWND tree, int row);     /* 506 */
/* The cell's rectangle in client coordinates; 0 when the cell is not shown. */
SFTTREE_API int SftTree_GetCellRect(HWND tree, int row, int column, int client, RECT* rect,
                                    int textOnly);                      /* 295 */
SFTTREE_API int SftTree_GetLastClick(HWND tree, int* row, int* column); /* 286 */
SFTTREE_API int SftTree_GetCornerRect(HWND tree, RECT* rect);           /* 343 */

/* Selection. */
SFTTREE_API int SftTree_GetSelection(HWND tree);                           /* 291 */
SFTTREE_API int SftTree_SetSelection(HWND tree, int row);                  /* 410: -1 none */
SFTTREE_API int SftTree_SetSelected(HWND tree, int row, int select);       /* 450: -1 every row */
SFTTREE_API int SftTree_IsSelected(HWND tree, int row);                    /* 352 */
SFTTREE_API int SftTree_GetSelectedCount(HWND tree);                       /* 353 */
SFTTREE_API int SftTree_GetSelectedRows(HWND tree, int count, LONG* rows); /* 354 */

/* Columns. The array answered stays the kit's until the next change. */
SFTTREE_API int SftTree_GetColumns(HWND tree, SFTTREE_COLUMN const** columns);           /* 288 */
SFTTREE_API int SftTree_SetColumns(HWND tree, int count, SFTTREE_COLUMN const* columns); /* 408 */
SFTTREE_API int SftTree_GetDisplayPosition(HWND tree, int column);                       /* 297 */
SFTTREE_API int SftTree_GetColumnAt(HWND tree, int position);                            /* 337 */
SFTTREE_API int SftTree_GetLastPosition(HWND tree);                                      /* 330 */
/* Columns of negative width share the room the others leave. */
SFTTREE_API int SftTree_SetFillColumns(HWND tree, int on); /* 438 */
SFTTREE_API int SftTree_GetFillColumns(HWND tree);         /* 334 */

/* Layout: the steps the kit takes after columns or expansion change. */
SFTTREE_API int SftTree_SetAutoLayout(HWND tree, int on);        /* 404 */
SFTTREE_API int SftTree_MeasureRows(HWND tree, int row);         /* 403 */
SFTTREE_API int SftTree_MeasureColumns(HWND tree, int column);   /* 244 */
SFTTREE_API int SftTree_GetRowHeaderNeed(HWND tree);             /* 235 */
SFTTREE_API int SftTree_SetRowHeaderWidth(HWND tree, int width); /* 448 */
SFTTREE_API int SftTree_RecalcLayout(HWND tree);                 /* 250 */

/* Expansion. */
SFTTREE_API int SftTree_HasChildren(HWND tree, int row, int flags);      /* 293 */
SFTTREE_API int SftTree_IsExpanded(HWND tree, int row);                  /* 318 */
SFTTREE_API int SftTree_Expand(HWND tree, int row, int expand, int all); /* 428 */

/* Dragging. */
SFTTREE_API int SftTree_EnableDrag(HWND tree, int on);          /* 413 */
SFTTREE_API int SftTree_SetDragScroll(HWND tree, int on);       /* 417 */
SFTTREE_API int SftTree_SetDragDistance(HWND tree, int pixels); /* 414 */
SFTTREE_API SFTTREE_DRAG* SftTree_GetDragInfo(HWND tree);       /* 300 */
/* The drop mark above the row; -1 removes it. */
SFTTREE_API int SftTree_SetDropMark(HWND tree, int row, int flags); /* 416 */

/* Pictures and colours. */
SFTTREE_API int SftTree_SetDefaultPictures(HWND tree, HBITMAP leaf, HBITMAP collapsed,
                                           HBITMAP expanded); /* 401 */
/* Row -1 declares the room every item picture takes; else the row's picture. */
SFTTREE_API int SftTree_SetLabelPicture(HWND tree, int row, HBITMAP picture);           /* 430 */
SFTTREE_API int SftTree_GetRowHeaderPicture(HWND tree, SFTTREE_PICTURE* picture);       /* 350 */
SFTTREE_API int SftTree_SetRowHeaderPicture(HWND tree, SFTTREE_PICTURE const* picture); /* 449 */
SFTTREE_API int SftTree_SetCellPicture(HWND tree, SFTTREE_PICTURE const* picture);      /* 406 */
SFTTREE_API int SftTree_GetColors(HWND tree, SFTTREE_COLORS* colors);                   /* 290 */
SFTTREE_API int SftTree_SetColors(HWND tree, SFTTREE_COLORS const* colors);             /* 409 */
/* The flat look: titles and row headers without raised edges. */
SFTTREE_API int SftTree_GetFlatLook(HWND tree);                       /* 376 */
SFTTREE_API int SftTree_SetFlatLook(HWND tree, int on);               /* 606 */
SFTTREE_API int SftTree_ShowCornerPicture(HWND tree, int on);         /* 443 */
SFTTREE_API int SftTree_SetCornerPicture(HWND tree, HBITMAP picture); /* 442 */

/* Callbacks: the kit copies the record; null removes the callback. */
SFTTREE_API int SftTree_SetDeleteCallback(HWND tree, SFTTREE_CALLBACK const* callback);  /* 411 */
SFTTREE_API int SftTree_SetDrawCallback(HWND tree, SFTTREE_CALLBACK const* callback);    /* 415 */
SFTTREE_API int SftTree_SetToolTipCallback(HWND tree, SFTTREE_CALLBACK const* callback); /* 508 */
/* The tooltip for a client point as the kit would show it: its kind, 0 for
   none, and the text. */
SFTTREE_API int SftTree_GetToolTip(HWND tree, int x, int y, char* text, int size); /* 607 */

/* Virtual list. */
SFTTREE_API int SftTree_SetVirtual(HWND tree, SFTTREE_VIRTUAL const* list);             /* 505 */
SFTTREE_API int SftTree_SetVirtualCount(HWND tree, int count, int capacity, int flags); /* 504 */
/* Rows without header text show their 1-based number. */
SFTTREE_API int SftTree_GetRowNumbers(HWND tree);         /* 367 */
SFTTREE_API int SftTree_SetRowNumbers(HWND tree, int on); /* 605 */
/* 0: the caret marks one cell (a grid); 1: the caret marks the row. */
SFTTREE_API int SftTree_SetCaretKind(HWND tree, int kind); /* 510 */

/* Settings. */
SFTTREE_API int SftTree_ShowTitles(HWND tree, int on);             /* 425 */
SFTTREE_API int SftTree_SetScrollStep(HWND tree, int pixels);      /* 445 */
SFTTREE_API int SftTree_ShowGridLines(HWND tree, int on);          /* 457 */
SFTTREE_API int SftTree_ShowTreeLines(HWND tree, int on);          /* 458 */
SFTTREE_API int SftTree_ShowButtons(HWND tree, int on);            /* 462 */
SFTTREE_API int SftTree_SetLabelSelection(HWND tree, int on);      /* 436 */
SFTTREE_API int SftTree_SetToolTips(HWND tree, int on, int delay); /* 497 */
SFTTREE_API int SftTree_SetWholeRows(HWND tree, int on);           /* 460 */
SFTTREE_API int SftTree_SetRowHeaderKind(HWND tree, int kind);     /* 420 */
SFTTREE_API int SftTree_SetOptions(HWND tree, int options);        /* 447 */
SFTTREE_API int SftTree_ShowRowHeaders(HWND tree, int on);         /* 456 */
/* The value a setting of the list above holds, by its ordinal. */
SFTTREE_API int SftTree_GetSetting(HWND tree, int ordinal); /* 608 */

#ifdef __cplusplus
}
#endif

#endif
