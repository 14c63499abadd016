// The controls' per-thread state: the thread's splash window, the fader grab
// point, the native control modes and the scroller's re-entry mark.
// Kept in the library's thread-local storage rather than in the framework
// record: null on a thread without a record, and reset when the record ends.
#ifndef FRAMEWORK_CONTROLS_CONTROLSTHREADSTATE_H
#define FRAMEWORK_CONTROLS_CONTROLSTHREADSTATE_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"

#include <windows.h>

class SplashWindow;

struct UVELLE_API TControlsThreadState {
  // The thread's splash window, and whether it is ending.
  SplashWindow* Splash = nullptr;
  bool SplashEnding = false;
  // Where a fader's thumb was grabbed, relative to its top-left corner; the
  // faders of both kinds share it (one drag at a time).
  TPoint SliderGrabOffset{0, 0};
  int NativeSliderMode = 0;
  int NativeGaugeMode = 0;
  // Set while a scroller adjusts its window's scroll bars, which calls it back.
  bool ScrollerAdjusting = false;
  int TreeNodeTextSize = 260;
};

// The calling thread's state, null when the thread has no framework record.
UVELLE_API TControlsThreadState* GetControlsThreadState();

#endif
