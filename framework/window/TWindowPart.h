// A part that a window owns and calls at fixed points of its life: its
// scroller, its fold button. The window core knows its parts only through
// this interface, so the classes that implement one live in the folders above
// it. Each call's default leaves the window's own behaviour as it is.
#ifndef FRAMEWORK_WINDOW_TWINDOWPART_H
#define FRAMEWORK_WINDOW_TWINDOWPART_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"

#include <windows.h>

class TDC;

class UVELLE_API TWindowPart {
public:
  TWindowPart() = default;
  TWindowPart(TWindowPart const&) = default;
  TWindowPart& operator=(TWindowPart const&) = default;
  virtual ~TWindowPart() = default;

  // The window has its handle: set-up, before its children are made.
  virtual void SetupPart() {}
  // Around Paint: the part may move the origin and change the area.
  virtual void BeginPartPaint(TDC&, TRect&) {}
  virtual void EndPartPaint() {}
  // A message of the window's own scroll bar; true when the part took it.
  virtual bool ScrollPart(bool /*vertical*/, unsigned /*code*/, int /*thumb*/) { return false; }
  // The client area has a new size, not minimized.
  virtual void SizePart() {}
  // The part's hit-test code at a screen point, 0 when the point is not on
  // it; a press in the frame on that code, true when the part took it.
  virtual unsigned PartHitTest(TPoint const&) { return 0; }
  virtual bool PressPart(unsigned /*hitTest*/) { return false; }
  // Whether the part paints in the window's frame: the frame is painted again
  // when the caption changes or the window activates.
  virtual bool PaintsFrame() const { return false; }
  // The frame's painting: the region the system paints instead (the caller
  // deletes it), and the part's own painting after the system's.
  virtual HRGN FrameRegion(HRGN region) { return region; }
  virtual void PaintFrame() {}
};

#endif
