// Placing windows: centred on the screen that holds the mouse cursor, kept
// inside that screen.
#ifndef FRAMEWORK_DIALOGS_CENTERWINDOW_H
#define FRAMEWORK_DIALOGS_CENTERWINDOW_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"

class TWindow;

enum CenterMode {
  // Centred on the screen that holds the mouse cursor.
  CenterOnCursorScreen = 0,
};

// Moves the window without changing its size or z-order.
UVELLE_API void CenterWindow(TWindow& window, CenterMode mode, TPoint const* point = nullptr);

#endif
