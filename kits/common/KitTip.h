/* The kits' hover tip: a small popup that shows a text, wrapped, in the
   tooltip colours below the pointer. The pointer passes through it to the
   control below and it never takes the activation. Each kit registers the
   tip's class under a name of its own and keeps one tip window a control. */
#ifndef KITS_COMMON_KITTIP_H
#define KITS_COMMON_KITTIP_H

#include <windows.h>

int KitRegisterTipClass(HINSTANCE instance, char const* name);

/* Shows text in *tip, made of the class on first use and owned by the
   control's top-level window, in font, below the pointer and kept on the
   screen the pointer is on. Leaves *tip null and shows nothing when the
   window cannot be made. While the tip shows, a timer of the control watches
   the pointer and posts the control WM_MOUSELEAVE once it has left the
   control's client area. */
void KitShowTip(HWND* tip, char const* className, HWND control, HFONT font, char const* text);

/* Ends the control's wait for the tip (its timer) and hides the tip. */
void KitHideTip(HWND control, UINT_PTR timer, HWND tip);

/* Asks once for the WM_MOUSELEAVE that ends a hover; *tracking is kept set
   while it is asked, and the control clears it when the message comes. */
void KitTrackLeave(HWND control, int* tracking);

#endif
