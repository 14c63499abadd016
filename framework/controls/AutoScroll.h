// What the framework scroll bar and the scroller bar share of automatic
// scrolling: the watched window and area, the timer, the reference point,
// the cursor shown while it runs, and the judgement of one tick.
#ifndef FRAMEWORK_CONTROLS_AUTOSCROLL_H
#define FRAMEWORK_CONTROLS_AUTOSCROLL_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"

#include <windows.h>

#include <cstdint>

class TWindow;

class UVELLE_API TAutoScrollState {
public:
  enum EKind { Nothing, Stop, Step };
  struct TDecision {
    EKind Kind;
    // MapLinearToExp of the distance, times the multiplier, plus 1.
    int Speed;
    bool Backwards;
    // The countdown has run out: the step is made now.
    bool Now;
  };

  TAutoScrollState();

  // One tick. boundsWindow gives the bounds when there is no reference
  // point; countdown and lastCursor belong to the caller.
  TDecision Tick(bool horizontal, HWND boundsWindow, std::int32_t& countdown, TPoint& lastCursor);
  // Starts watching with a window (a running timer keeps its reference point
  // and countdown), or stops without one.
  void Switch(HWND bar, UINT_PTR timerId, TWindow* window, TRect const* area,
              TPoint const* reference, bool fast, std::int32_t& countdown, TPoint& lastCursor);
  // Shows the cursor of that number, keeping the one shown before the first
  // time.
  void ShowCursor(int number);
  void RestoreCursor();
  void SetModeRefPoint(TPoint const* point);
  bool HasArea() const { return Area.left < Area.right && Area.top < Area.bottom; }
  static int CursorFor(bool horizontal, bool backwards);

  TWindow* Window;
  TRect Area;
  UINT_PTR TimerId;
  TPoint RefPoint;
  HCURSOR SavedCursor;
  std::int32_t CursorId;
  bool Fast;
};

#endif
