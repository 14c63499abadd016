/* The tab-control kit's programming interface: a window of the class
   "QzTabControl32" holds a row of tabs along one of its edges and is driven
   by messages passed to the exported window procedure SftTabs_WndProc (or
   sent to the window). The records are this header's structs. When the user picks a tab the control
   makes it current and sends its parent WM_COMMAND with the notification
   code SFTTABSN_SWITCHED and the control's window handle. Item data is
   pointer-sized. A tab's tip shows below the pointer once it rests on the
   tab. */
#ifndef KITS_TABRIX_SFTTABS_H
#define KITS_TABRIX_SFTTABS_H

#include <windows.h>

#ifdef TABRIX_BUILD
#define SFTTABS_API
#else
#define SFTTABS_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define SFTTABS_CLASS "QzTabControl32"

/* Messages: wParam, lParam -> result. */
#define SFTTABSM_ADDTAB (WM_USER + 10)         /* 0, text -> index, -1 when out of memory */
#define SFTTABSM_DELETETAB (WM_USER + 13)      /* index, 0 -> non-zero when deleted */
#define SFTTABSM_GETCONTROLINFO (WM_USER + 14) /* 0, SFTTABS_CONTROL* -> non-zero */
#define SFTTABSM_GETCURRENTTAB (WM_USER + 15)  /* 0, 0 -> index, -1 when none */
#define SFTTABSM_GETTABINFO (WM_USER + 16)     /* index, SFTTABS_TAB* -> non-zero */
#define SFTTABSM_SETCONTROLINFO (WM_USER + 26) /* 0, SFTTABS_CONTROL* -> non-zero */
#define SFTTABSM_SETCURRENTTAB (WM_USER + 27)  /* index, 0 -> non-zero; no notification */
#define SFTTABSM_SETTABINFO (WM_USER + 28)     /* index, SFTTABS_TAB* -> non-zero */
#define SFTTABSM_SETTABTEXT (WM_USER + 29)     /* index, text -> non-zero */
#define SFTTABSM_GETTABTEXT (WM_USER + 30)     /* index, buffer or NULL -> length, -1 for none */
#define SFTTABSM_SETTABICON (WM_USER + 31)     /* index, HICON or NULL -> non-zero */
#define SFTTABSM_GETTABICON (WM_USER + 32)     /* index, 0 -> HICON, NULL for none */
#define SFTTABSM_GETTABCOUNT (WM_USER + 102)   /* 0, 0 -> number of tabs */
#define SFTTABSM_SETTABTIP (WM_USER + 106)     /* index, text -> non-zero */
#define SFTTABSM_GETTABTIP (WM_USER + 107)     /* index, buffer or NULL -> length, -1 for none */
#define SFTTABSM_SETOPTION (WM_USER + 109)     /* option, 0 -> non-zero when known */
#define SFTTABSM_GETSCROLLINFO (WM_USER + 110) /* 0, SFTTABS_SCROLL* -> non-zero */

/* The text getters copy the text and its terminator into a buffer that the
   caller sized from the length a first call with NULL answered. */

/* A tab's icon is drawn at the small-icon size before its text (along the
   text's reading direction on the side edges) and makes the row thick
   enough to hold it. The kit only borrows the icon: the caller keeps it
   alive while a tab shows it and destroys it afterwards. */

/* The notification codes of a tab picked by the user: SFTTABSN_SWITCHING
   before the change, while the old tab is still current (a WM_CANCELMODE
   sent to the control meanwhile keeps it), SFTTABSN_SWITCHED after it. */
#define SFTTABSN_SWITCHING 4
#define SFTTABSN_SWITCHED 5

/* The edge of the tab row. */
#define SFTTABS_EDGE_TOP 21
#define SFTTABS_EDGE_LEFT 22
#define SFTTABS_EDGE_RIGHT 23
#define SFTTABS_EDGE_BOTTOM 24

/* Options of SFTTABSM_SETOPTION. */
#define SFTTABS_OPTION_FLAT 22 /* tabs drawn flat, without 3-D edges */

/* A colour field's value for "the kit's own choice". */
#define SFTTABS_COLOR_DEFAULT ((COLORREF)0xFF000000)

/* The control as a whole. SFTTABSM_SETCONTROLINFO reads Edge and Dialog;
   the thickness and the tab count are the kit's answer. */
typedef struct SFTTABS_CONTROL {
  INT32 Edge;         /* SFTTABS_EDGE_... */
  INT32 RowThickness; /* pixels across the tab row */
  INT32 TabCount;
  HWND Dialog; /* the window that hosts the tabs' pages, or NULL */
} SFTTABS_CONTROL;

/* One tab. SFTTABSM_SETTABINFO writes ItemData, the colours and Flags; the
   rectangle is the kit's answer in the control's client coordinates. */
typedef struct SFTTABS_TAB {
  /* The caller's, pointer-sized. */
  LPARAM ItemData;
  /* The text and the mark line of the tab while it is current;
     SFTTABS_COLOR_DEFAULT: the system's text colour and no mark line. */
  COLORREF CurrentTextColor;
  COLORREF MarkColor;
  /* SFTTABS_TAB_... */
  INT32 Flags;
  /* The caller's page object of the tab and a window of its choice, both
     pointer-sized; written by SFTTABSM_SETTABINFO too. */
  LPARAM Page;
  HWND Window;
  INT32 Left;
  INT32 Top;
  INT32 Width;
  INT32 Height;
} SFTTABS_TAB;

/* The scrolling of the row. When the tabs, shrunk to their least length, do
   not fit, two arrow buttons at the row's end scroll it by a tab; making a
   tab current scrolls it into view. A tab scrolled away reports an empty
   rectangle, one partly shown the part that shows. */
typedef struct SFTTABS_SCROLL {
  INT32 First;     /* the first tab shown */
  INT32 Scrolling; /* non-zero while the arrows show */
  RECT Back;       /* towards the first tab; empty while not scrolling */
  RECT Forward;
} SFTTABS_SCROLL;

#define SFTTABS_TAB_ENABLED 0x1
#define SFTTABS_TAB_SHOWN 0x2

SFTTABS_API int SftTabs_RegisterApp(HINSTANCE instance);
SFTTABS_API int SftTabs_UnregisterApp(HINSTANCE instance);
/* The control's window procedure, with the C calling convention of the kit's
   functions (the class itself is registered with a system-convention one
   that calls it). */
SFTTABS_API LRESULT SftTabs_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* Tabbed dialogs: a dialog window registered here hosts tab controls whose
   tabs own page windows. The kit knows which page is active on each control
   and moves the keyboard between pages: Tab and Shift+Tab step through the
   active page's controls, Ctrl+Tab and Ctrl+Shift+Tab pick the next or
   previous tab as a click would. */
SFTTABS_API BOOL SftTabs_RegisterDialog(HWND dialog);
SFTTABS_API BOOL SftTabs_UnregisterDialog(HWND dialog);
SFTTABS_API BOOL SftTabs_IsRegisteredDialog(HWND window);
SFTTABS_API BOOL SftTabs_IsTabControl(HWND window);
/* A tab control with a hosting dialog or a tab that holds a page. */
SFTTABS_API BOOL SftTabs_IsTabControlWithDialog(HWND window);
SFTTABS_API BOOL SftTabs_SetPageActive(HWND page, HWND tabControl, LPARAM pageObject);
SFTTABS_API BOOL SftTabs_SetPageInactive(HWND page);
/* Gives target the page's title when the page has one. */
SFTTABS_API BOOL SftTabs_CopyWindowTitle(HWND page, HWND target);
/* Offers a message of a registered dialog or an active page to the kit;
   TRUE when the kit handled it, with its result in *result. */
SFTTABS_API BOOL SftTabs_HandleWindowMessage(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, LRESULT* result);

#ifdef __cplusplus
}
#endif

#endif
