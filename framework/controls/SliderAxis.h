// The axis a slider's thumb travels along: which coordinate of a point and
// which side of a size lie along it, and which end holds the minimum. A
// horizontal and a vertical slider are then one piece of code read through
// two records, the way the decorated frame places its mirrored edges; only
// what really differs (a ruler on one side or on both) stays with each shape.
#ifndef FRAMEWORK_CONTROLS_SLIDERAXIS_H
#define FRAMEWORK_CONTROLS_SLIDERAXIS_H

#include "foundation/core/Geometry.h"

#include <windows.h>

struct SliderAxis {
  bool Vertical;
  // The minimum at the left or top end; else at the right or bottom one.
  bool MinAtStart;

  // Along the travel, and across it.
  int Along(TPoint const& point) const { return Vertical ? point.y : point.x; }
  int Across(TPoint const& point) const { return Vertical ? point.x : point.y; }
  void SetAlong(TPoint& point, int along) const { (Vertical ? point.y : point.x) = along; }
  int Extent(TSize const& size) const { return Vertical ? size.cy : size.cx; }
  int Breadth(TSize const& size) const { return Vertical ? size.cx : size.cy; }
  int Start(TRect const& rect) const { return Vertical ? rect.top : rect.left; }
  int End(TRect const& rect) const { return Vertical ? rect.bottom : rect.right; }
  int AcrossStart(TRect const& rect) const { return Vertical ? rect.left : rect.top; }
  int AcrossEnd(TRect const& rect) const { return Vertical ? rect.right : rect.bottom; }
  TPoint Point(int along, int across) const {
    return Vertical ? TPoint(across, along) : TPoint(along, across);
  }
  TRect Rect(int start, int acrossStart, int end, int acrossEnd) const {
    return Vertical ? TRect(acrossStart, start, acrossEnd, end)
                    : TRect(start, acrossStart, end, acrossEnd);
  }
  // How far a position of 0 ... span lies from the start of the travel, in
  // positions; the same turns such a distance back into a position.
  int FromStart(int position, int span) const { return MinAtStart ? position : span - position; }
  // The scroll message a slider on this axis tells its parent with.
  UINT ScrollMessage() const { return Vertical ? WM_VSCROLL : WM_HSCROLL; }
};

inline constexpr SliderAxis kLeftToRight{false, true};
inline constexpr SliderAxis kTopToBottom{true, true};
inline constexpr SliderAxis kBottomToTop{true, false};

#endif
