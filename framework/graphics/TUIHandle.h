// The handles of a selected rectangle: an optional frame, eight square grips
// at the corners and edge middles and an optional hatched border or body.
// Everything is drawn by inversion, so painting the same handle twice in the
// same place takes it away again. HitTest and GetCursorId let a window offer
// moving and sizing of the object under the pointer.
#ifndef FRAMEWORK_GRAPHICS_TUIHANDLE_H
#define FRAMEWORK_GRAPHICS_TUIHANDLE_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"

#include <cstdint>

class TDC;

class UVELLE_API TUIHandle {
public:
  enum TStyle : unsigned {
    HandlesOutside = 0x01,
    Framed = 0x02,
    DashFramed = 0x04,
    Grips = 0x08,
    HatchBorder = 0x10,
    HatchRect = 0x20,
    TextInside = 0x40,
  };
  enum TWhere {
    Outside = -1,
    TextArea = -2,
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Inside = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
  };

  TUIHandle(TRect const& rect, unsigned style, int thickness);

  void Move(int dx, int dy);
  void MoveTo(int x, int y);
  void Size(int w, int h);
  TRect GetBoundingRect() const;
  TWhere HitTest(TPoint const& point) const;
  // The system cursor for the place (0 outside).
  static std::uint16_t GetCursorId(TWhere where);
  // The frame is drawn in exclusive-or, whatever raster operation the
  // context had.
  void Paint(TDC& dc) const;

  TRect Rect;
  unsigned Style;
  TSize HandleSize;
};

// The same handle, but its frame is drawn in the raster operation the caller
// set (the rubber band with handles sets its own).
class UVELLE_API UIHandle : public TUIHandle {
public:
  UIHandle(TRect const& rect, unsigned style, int thickness) : TUIHandle(rect, style, thickness) {}
  void Paint(TDC& dc) const;
};

#endif
