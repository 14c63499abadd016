/*
 * Keeps an outline on the desktop in step with a mouse drag, in screen coordinates. Start fixes
 * the anchor and draws the first outline, Track swaps the old outline for the new one, and Stop
 * erases the last. Hidden records whether an outline is on screen, so that a repeated Stop, as
 * from the two destructors of a RubberHandle, draws nothing more.
 */
#include "framework/mdi/Rubber.h"

#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TPen.h"
#include "framework/window/TWindow.h"

#include <windows.h>

#include <algorithm>

namespace {

TPoint ToScreen(TWindow const& window, TPoint const& point) {
  POINT screen{point.x, point.y};
  ::ClientToScreen(window.GetHandle(), &screen);
  return TPoint(screen.x, screen.y);
}

} // namespace

Rubber::Rubber(TWindow& window, int constraint)
    : Anchor(0, 0), Rect(0, 0, 0, 0), Window(&window), Hidden(1), Constraint(constraint),
      Bounds(window.GetWindowRect()) {}

Rubber::~Rubber() {
  Stop();
  TWindow::ReleaseCapture();
}

void Rubber::Start(TPoint& point, TRect* bounds) {
  Window->SetCapture();
  if (bounds) {
    Bounds = *bounds;
  }
  Anchor = ToScreen(*Window, point);
  Rect = TRect(Anchor.x, Anchor.y, Anchor.x + 1, Anchor.y + 1);
  CheckSize(Rect);
  Draw();
  Hidden = 0;
}

void Rubber::Track(unsigned modKeys, TPoint& point) {
  if ((modKeys & MK_LBUTTON) == 0) {
    Window->HandleMessage(WM_LBUTTONUP, modKeys,
                          MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    return;
  }
  TPoint const screen = ToScreen(*Window, point);
  // Dragging up or left of the anchor swaps the edges: anchor (100, 100) and pointer (40, 130)
  // give left 40, top 100, right 100, bottom 130.
  TRect next = TRect(Anchor, screen).Normalized();
  CheckSize(next);
  if (next == Rect) {
    return;
  }
  // This call erases the old outline, so Rect must not change before it.
  Draw();
  Rect = next;
  Draw();
}

void Rubber::Stop() {
  if (Hidden == 0) {
    Draw();
  }
  Hidden = 1;
}

void Rubber::CheckSize(TRect& r) const {
  r.left = std::max<LONG>(r.left, Bounds.left);
  r.top = std::max<LONG>(r.top, Bounds.top);
  r.right = std::min<LONG>(r.right, Bounds.right);
  r.bottom = std::min<LONG>(r.bottom, Bounds.bottom);
  if (Constraint & FullWidth) {
    r.left = Bounds.left;
    r.right = Bounds.right;
  }
  if (Constraint & FullHeight) {
    r.top = Bounds.top;
    r.bottom = Bounds.bottom;
  }
}

void Rubber::Draw() {
  TDesktopDC dc;
  TPen const pen(TColor::Black, 3, PS_DOT);
  dc.Select(pen);
  dc.SelectStockObject(NULL_BRUSH);
  dc.SetROP2(R2_NOTXORPEN);
  dc.Rectangle(Rect);
  dc.RestoreObjects();
}

RubberHandle::RubberHandle(TWindow& window, int constraint, unsigned style, int thickness)
    : Rubber(window, constraint), UIHandle(TRect(0, 0, 0, 0), style, thickness) {}

// Inside ~Rubber a virtual call reaches only Rubber::Draw, so the grips must be erased here, while
// RubberHandle::Draw is still in force.
RubberHandle::~RubberHandle() {
  Stop();
}

void RubberHandle::Draw() {
  TDesktopDC dc;
  dc.SetROP2(R2_NOTXORPEN);
  // Both bases have a Rect, and UIHandle paints from its own.
  UIHandle::Rect = Rubber::Rect;
  UIHandle::Paint(dc);
}
