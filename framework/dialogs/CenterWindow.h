// Placing windows and rectangles: centred on the screen that holds the mouse
// cursor or on the cursor itself, kept inside the screen.
#ifndef FRAMEWORK_DIALOGS_CENTERWINDOW_H
#define FRAMEWORK_DIALOGS_CENTERWINDOW_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"

class TWindow;

enum CenterMode {
  // Centred on the screen that holds the mouse cursor (a rectangle: on the
  // virtual screen).
  CenterOnCursorScreen = 0,
  // Centred on the mouse cursor.
  CenterOnCursor = 3,
};

// Moves the window without changing its size or z-order.
UVELLE_API void CenterWindow(TWindow& window, CenterMode mode, TPoint const* point = nullptr);
// Moves the rectangle, keeping its size, and keeps it on the virtual screen
// with a margin of two scroll-bar widths.
UVELLE_API void GetCenteredRect(CenterMode mode, TRect& rect, TRect const* within = nullptr);

#endif
