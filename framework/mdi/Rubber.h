// The rubber band: a rectangle stretched from the point where the left
// button went down to the pointer while the window holds the capture. It is
// drawn on the whole screen in an inverting mode, so that it can cross child
// windows and drawing it again removes it; it stays inside its bounds and
// may be held to their full width or height. RubberHandle shows the grips
// and hatching of a selection handle instead of a dotted outline.
#ifndef FRAMEWORK_MDI_RUBBER_H
#define FRAMEWORK_MDI_RUBBER_H

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TUIHandle.h"

class TWindow;

class UVELLE_API Rubber {
public:
  // Constraint bits: the band spans the bounds' full width or height.
  enum : int { FullWidth = 0x1, FullHeight = 0x2 };

  Rubber(TWindow& window, int constraint);
  Rubber(Rubber const&) = default;
  Rubber& operator=(Rubber const&) = default;
  // Removes the band, then releases the capture.
  virtual ~Rubber();

  // point: client coordinates of the window; bounds (screen coordinates)
  // replace the window's rectangle when given. Takes the capture.
  void Start(TPoint& point, TRect* bounds);
  // Without the left button in modKeys the window gets the release instead.
  void Track(unsigned modKeys, TPoint& point);
  void Stop();
  // Screen coordinates, normalized.
  TRect& GetRect() { return Rect; }
  bool Contains(TRect& r) const { return Rect.Contains(r); }
  bool Contains(TPoint& p) const { return Rect.Contains(p); }
  bool IsHidden() const { return Hidden != 0; }
  TRect const& GetBounds() const { return Bounds; }

protected:
  void CheckSize(TRect& r) const;
  // Draws Rect once; a second call takes it away.
  virtual void Draw();

  TPoint Anchor;
  TRect Rect;
  TWindow* Window;
  int Hidden;
  int Constraint;
  TRect Bounds;
};

class UVELLE_API RubberHandle : public Rubber, public UIHandle {
public:
  RubberHandle(TWindow& window, int constraint, unsigned style, int thickness);
  // Erases with the handle drawing, not the dotted outline.
  ~RubberHandle() override;

protected:
  void Draw() override;
};

#endif
