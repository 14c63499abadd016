/* The combo-box kit's programming interface: a window of the class "QzCombo"
   driven through C functions that take the kit window first. The two lowest
   bits of the window style choose the kind of box: 2, a drop-down list without
   edit field; 0, an edit field with its list shown below it, never dropped.
   The window text is the edit field's text. Item data is 32-bit on every
   target. */
#ifndef KITS_COMBRIX_SFTBOX_H
#define KITS_COMBRIX_SFTBOX_H

#include <windows.h>

#include <stddef.h>

#ifdef COMBRIX_BUILD
#define SFTBOX_API
#else
#define SFTBOX_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Kinds of box in the style's two lowest bits. */
#define SFTBOX_KIND_MASK 0x3
#define SFTBOX_KIND_EDIT 0x0
#define SFTBOX_KIND_DROPDOWNLIST 0x2

/* A column of the box's list. On the 32-bit target the record is 108 bytes
   with the title pointer at byte 40; on the 64-bit target the same fields with
   a pointer-sized title. */
typedef struct SFTBOX_COLUMN {
  INT32 Reserved0[3];
  INT32 Width;        /* pixels */
  INT32 TextColor;    /* -1: the system's colour */
  INT32 BackColor;    /* -1: the system's colour */
  INT32 SelTextColor; /* -1: the system's colour */
  INT32 SelBackColor; /* -1: the system's colour */
  INT32 Reserved1[2];
  char const* Title; /* never null for a valid column */
  INT32 Reserved2[2];
  INT16 Shown; /* 1: the column is shown */
  INT16 Reserved3;
  INT32 Reserved4[13];
} SFTBOX_COLUMN;

#ifdef __cplusplus
#define SFTBOX_STATIC_ASSERT static_assert
#else
#define SFTBOX_STATIC_ASSERT _Static_assert
#endif
#if defined(__i386__) || defined(_M_IX86)
SFTBOX_STATIC_ASSERT(sizeof(SFTBOX_COLUMN) == 108, "the column record is 108 bytes");
SFTBOX_STATIC_ASSERT(offsetof(SFTBOX_COLUMN, Width) == 12, "width at byte 12");
SFTBOX_STATIC_ASSERT(offsetof(SFTBOX_COLUMN, TextColor) == 16, "colours from byte 16");
SFTBOX_STATIC_ASSERT(offsetof(SFTBOX_COLUMN, SelBackColor) == 28, "colours up to byte 28");
SFTBOX_STATIC_ASSERT(offsetof(SFTBOX_COLUMN, Title) == 40, "title at byte 40");
SFTBOX_STATIC_ASSERT(offsetof(SFTBOX_COLUMN, Shown) == 52, "shown at byte 52");
#endif

SFTBOX_API int SftBox_RegisterApp(HINSTANCE instance);
/* Appends an item; answers its index, or -1 when memory is short. */
SFTBOX_API int SftBox_AddString_A(HWND box, char const* text);
SFTBOX_API int SftBox_SetItemData(HWND box, int index, DWORD data);
SFTBOX_API DWORD SftBox_GetItemData(HWND box, int index);
SFTBOX_API int SftBox_GetCount(HWND box);
/* The selected index, negative when no item is selected. */
SFTBOX_API int SftBox_GetCurSel(HWND box);
/* Selects the item; -1 leaves no item selected. */
SFTBOX_API int SftBox_SetCurSel(HWND box, int index);
/* The first item at or after first whose data equals the value, else -1. */
SFTBOX_API int SftBox_FindItem(HWND box, int first, DWORD data);
SFTBOX_API int SftBox_MakeRowVisible(HWND box, int index);
/* The item's picture (the caller keeps it); index -1 declares the picture
   size for which every item reserves room. */
SFTBOX_API int SftBox_SetItemBitmap(HWND box, int index, HBITMAP bitmap);
SFTBOX_API int SftBox_SetItemLevel(HWND box, int index, int level);
/* A disabled item is drawn grey and the user cannot choose it. */
SFTBOX_API int SftBox_SetItemStatus(HWND box, int index, BOOL enabled);
SFTBOX_API int SftBox_SetItemLines(HWND box, int lines);
/* Sorts the items by their text, without regard to case; (-1, 0, 0) sorts
   every item by column 0. */
SFTBOX_API int SftBox_SortItemsEx(HWND box, int column, int first, int last);
/* With more than one column (up to three), an item's text holds its cells
   separated by tabs, drawn in a grid at the columns' widths. */
SFTBOX_API int SftBox_SetColumns(HWND box, int count, SFTBOX_COLUMN const* columns);
/* The colours of one cell (-1: the column's); the cell's text colour stands
   for its item unless the item is selected or disabled. */
SFTBOX_API int SftBox_SetCellColors(HWND box, int index, int column, INT32 text, INT32 back);
SFTBOX_API int SftBox_GetCellColors(HWND box, int index, int column, INT32* text, INT32* back);
/* The number of columns (0 before SftBox_SetColumns) and, when there is one,
   a copy of its record. */
SFTBOX_API int SftBox_GetColumns(HWND box, SFTBOX_COLUMN* column);
SFTBOX_API int SftBox_GetItemLines(HWND box);
/* Drops (1) or closes (0) the list of a drop-down list; nothing for an edit
   field's box, whose list never drops. */
SFTBOX_API int SftBox_ShowDropDown(HWND box, int show);

#ifdef __cplusplus
}
#endif

#endif
