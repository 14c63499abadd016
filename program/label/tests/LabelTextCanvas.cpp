/*
 * Measures dark pixels on a test canvas and reports them in logical coordinates. Rectangles come
 * in as logical units, PixelRect turns them into a clamped pixel area, and IsInk decides pixel by
 * pixel. InkBounds then maps the result back through the DC, so the mapping must stay unchanged
 * during a call.
 */
#include "program/label/tests/LabelTextCanvas.h"

#include <algorithm>

int THimetricCanvas::UnitsPerPixel() const {
  TPoint p[2] = {TPoint(0, 0), TPoint(100, 0)};
  ::DPtoLP(Handle(), p, 2);
  // Measuring over 100 pixels keeps rounding small; the quotient is cut to a whole number.
  return static_cast<int>(p[1].x - p[0].x) / 100;
}

bool THimetricCanvas::IsInk(int px, int py) const {
  COLORREF const c = AtPixel(px, py);
  // Ink needs a channel sum below 669, so white and very pale smoothing pixels do not count.
  return c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 255 - 96;
}

TRect THimetricCanvas::PixelRect(TRect const& logical) const {
  POINT const a = ToPixel(logical.left, logical.top);
  POINT const b = ToPixel(logical.right, logical.bottom);
  int const ax = static_cast<int>(a.x), ay = static_cast<int>(a.y);
  int const bx = static_cast<int>(b.x), by = static_cast<int>(b.y);
  // Sorting the corners copes with y pointing up. Right and bottom are exclusive, and an area
  // wholly off the bitmap makes the callers' loops run zero times.
  return TRect(std::max(0, std::min(ax, bx)), std::max(0, std::min(ay, by)),
               std::min(Width, std::max(ax, bx)), std::min(Height, std::max(ay, by)));
}

bool THimetricCanvas::InkBounds(TRect* bounds) const {
  TPoint corner(Width, Height);
  ::DPtoLP(Handle(), &corner, 1);
  // Searches from logical (0, 0) to the bitmap's far corner, so ink left of or above that origin
  // is left out.
  return InkBounds(TRect(0, 0, static_cast<int>(corner.x), static_cast<int>(corner.y)), bounds);
}

bool THimetricCanvas::InkBounds(TRect const& within, TRect* bounds) const {
  TRect const area = PixelRect(within);
  int left = Width, top = Height, right = -1, bottom = -1;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (IsInk(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  // right keeps its starting -1 only when no ink was found; bounds is then left untouched.
  if (right < 0) {
    return false;
  }
  // The + 1 makes the far edges exclusive: a single pixel at (10, 5) gives corners (10, 5) and
  // (11, 6).
  TPoint p[2] = {TPoint(left, top), TPoint(right + 1, bottom + 1)};
  ::DPtoLP(Handle(), p, 2);
  *bounds = TRect(p[0].x, p[0].y, p[1].x, p[1].y);
  return true;
}

int THimetricCanvas::CountInk(TRect const& within) const {
  TRect const area = PixelRect(within);
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      count += IsInk(x, y) ? 1 : 0;
    }
  }
  return count;
}
