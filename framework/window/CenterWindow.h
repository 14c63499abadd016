// Placing windows and rectangles on the screen: centred on the screen under
// the mouse cursor, on the parent, on a point or on the cursor, or with the
// top-left corner on a point; always kept a margin of two scroll-bar widths
// inside the screen.
#ifndef FRAMEWORK_WINDOW_CENTERWINDOW_H
#define FRAMEWORK_WINDOW_CENTERWINDOW_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"

class TWindow;

// What each mode means for a window (CenterWindow) and for a rectangle
// (GetCenteredRect); other values put the top-left corner at (0, 0).
enum CenterMode {
  // Window: centred on the screen under the mouse cursor. Rectangle: centred
  // on the virtual screen.
  CenterOnCursorScreen = 0,
  // Window: centred on its parent (without one, as mode 0). Rectangle: at
  // (0, 0).
  CenterOnParent = 1,
  // Window: centred on the point. Rectangle: centred on its own top-left
  // corner.
  CenterOnPoint = 2,
  // Both: centred on the mouse cursor.
  CenterOnCursor = 3,
  // Window: top-left corner on the point. Rectangle: kept where it is.
  TopLeftAtPoint = 4,
  // Window: at (0, 0). Rectangle: centred on the reference rectangle.
  CenterOnReference = 5,
};

// Moves the window without changing its size, redrawing or activating it; a
// null point counts as (0, 0).
UVELLE_API void CenterWindow(TWindow& window, CenterMode mode, TPoint const* point = nullptr);
// Moves the rectangle, keeping its size, inside the virtual screen.
UVELLE_API void GetCenteredRect(CenterMode mode, TRect& rect, TRect const* reference = nullptr);

#endif
